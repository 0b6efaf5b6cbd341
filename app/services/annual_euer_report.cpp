/*
 * Builds the annual report from top to bottom through one PDF builder. The address, tax and footer
 * lines are put together first because the builder takes them when it is constructed; the summary
 * box and the four numbered sections follow in printing order, and buildPdfBytes comes last.
 * Income and expense totals are taken from the EuerResult, while the asset totals are added up
 * here. The figures arrive already computed: nothing is filtered by period or by locked state.
 */
#include "services/annual_euer_report.h"

#include "models/money.h"
#include "services/native_report_pdf_builder.h"

namespace kassolto {
namespace {

// Turns "2024-03-15" into "15.03.2024". Text that doesn't split into exactly three parts is
// returned unchanged; the parts themselves are not checked, so a plain date is expected.
QString deDate(const QString& iso) {
    const QStringList parts = iso.split(QLatin1Char('-'));
    if (parts.size() != 3) return iso;
    return parts.at(2) + QLatin1Char('.') + parts.at(1) + QLatin1Char('.') + parts.at(0);
}

// Leaves out empty parts so that no separator dangles: "A", "" and "C" give "A · C". White space
// counts as content, which is why the callers trim first.
QString joinedNonEmpty(const QStringList& parts) {
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty()) kept.append(part);
    }
    return kept.join(QStringLiteral(" · "));
}

// Draws the rows whose category matches exactly, in their given order; a row with a category other
// than the two used below appears in neither section. The total is passed in rather than added up
// from the rows, so the subtotal is the same figure as in the summary box. With no matching row
// the notice takes their place, and the subtotal is still drawn.
void drawAccountSection(NativeReportPdfBuilder& pdf,
                        const std::vector<EuerAccountDetailRow>& accountDetails,
                        const QString& category, const QString& taxLabel, const QString& notice,
                        const QString& subtotalLabel, double total, ReportPdfColour colour) {
    pdf.drawAccountTableHeader(taxLabel);
    bool any = false;
    for (const EuerAccountDetailRow& row : accountDetails) {
        if (row.category != category) continue;
        any = true;
        pdf.drawAccountDetailRow(
            row.accountNumber, row.accountName,
            row.euerLine + QStringLiteral(" (") + QString::number(row.count) + QStringLiteral("x)"),
            money::groupedEuroAmount(row.net), money::groupedEuroAmount(row.tax),
            money::groupedEuroAmount(row.gross));
    }
    if (!any) pdf.drawEmptyNotice(notice);
    pdf.drawSubtotalRow(subtotalLabel, money::groupedEuroAmount(total), colour);
}

}  // namespace

QByteArray buildDetailedAnnualEuerPdf(const EuerResult& euer, const std::vector<AssetItem>& assets,
                                      bool onlyLocked, const QString& periodLabel,
                                      const CompanySettings& settings, int bookingCount,
                                      const std::vector<UstvaLineSummary>& ustvaLines, int year,
                                      const QDateTime& createdAt) {
    const QString yearText = QString::number(year);
    // The outer trim removes the joining blank when one side is missing: no zip code and "Berlin"
    // give "Berlin". With both missing the result is empty and drops out of the address line.
    const QString zipCity =
        (settings.zipCode.trimmed() + QLatin1Char(' ') + settings.city.trimmed()).trimmed();
    const QString addressLine =
        joinedNonEmpty({settings.ownerName.trimmed(), settings.street.trimmed(), zipCity});
    const QString taxNumber = settings.taxNumber.trimmed();
    const QString vatId = settings.vatId.trimmed();
    // The labels are added only to numbers that exist, since a bare "St.-Nr.: " would count as a
    // non-empty part. Any tax mode other than KLEINUNTERNEHMER_19 is printed as Regelbesteuerung.
    const QString taxInfoLine =
        joinedNonEmpty({taxNumber.isEmpty() ? QString() : QStringLiteral("St.-Nr.: ") + taxNumber,
                        vatId.isEmpty() ? QString() : QStringLiteral("USt-IdNr.: ") + vatId,
                        QStringLiteral("Kontenrahmen: ") + settings.chartOfAccounts,
                        settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19")
                            ? QStringLiteral("Kleinunternehmer § 19 UStG")
                            : QStringLiteral("Regelbesteuerung")});
    // onlyLocked chooses just this wording; the caller must pass figures computed on the same
    // basis.
    const QString basis = onlyLocked ? QStringLiteral("nur GoBD-festgeschriebene Buchungen")
                                     : QStringLiteral("alle ") + QString::number(bookingCount) +
                                           QStringLiteral(" Buchungen");
    // The time comes from the caller, not from the clock, so the same input gives the same footer.
    const QString footer = QStringLiteral("Erstellt mit Kassolto am ") +
                           createdAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")) +
                           QStringLiteral(" (") + basis + QLatin1Char(')');

    NativeReportPdfBuilder pdf(
        settings.companyName, addressLine, taxInfoLine,
        QStringLiteral("Jahresauswertung (Anlage EÜR ") + yearText + QLatin1Char(')'),
        QStringLiteral("Zeitraum: ") + periodLabel, footer);

    // The colour follows the printed figure: a profit that rounds to 0,00 is not a loss.
    pdf.drawSummaryBox(money::groupedEuroAmount(euer.totalIncomeNet),
                       money::groupedEuroAmount(euer.totalExpenseNet),
                       money::groupedEuroAmount(euer.profitNet),
                       money::roundCents(euer.profitNet) >= 0.0);

    pdf.drawSectionTitle(QStringLiteral("1. Betriebseinnahmen – Aufschlüsselung nach Sachkonten"));
    // The category text must match the rows' code exactly; a different spelling would print the
    // notice above an unchanged total.
    drawAccountSection(pdf, euer.accountDetails, QStringLiteral("INCOME"), QStringLiteral("USt"),
                       QStringLiteral("Keine Betriebseinnahmen im gewählten Zeitraum verbucht."),
                       QStringLiteral("Summe Betriebseinnahmen"), euer.totalIncomeNet,
                       NativeReportPdfBuilder::kIncomeGreen);

    pdf.drawSectionTitle(QStringLiteral(
        "2. Betriebsausgaben – Aufschlüsselung nach Sachkonten (Büromaterial, Waren, AfA, "
        "Kosten)"));
    drawAccountSection(pdf, euer.accountDetails, QStringLiteral("EXPENSE"),
                       QStringLiteral("Steuer / VSt"),
                       QStringLiteral("Keine Betriebsausgaben im gewählten Zeitraum verbucht."),
                       QStringLiteral("Summe Betriebsausgaben"), euer.totalExpenseNet,
                       NativeReportPdfBuilder::kExpenseRed);

    pdf.drawSectionTitle(
        QStringLiteral("3. Anlagenverzeichnis / Inventar & Büroausstattung (Anlage AVEÜR ") +
        yearText + QLatin1Char(')'));
    // Drawn before the check for an empty register, so the column heads also stand above the
    // notice.
    pdf.drawAssetTableHeader(year);
    if (assets.empty()) {
        pdf.drawEmptyNotice(QStringLiteral(
            "Keine Anlagegüter / Inventar-Posten im Anlagenverzeichnis hinterlegt."));
    } else {
        double costSum = 0.0;
        double afaSum = 0.0;
        double restSum = 0.0;
        // Every asset is listed and its cost added, whatever its purchase date. The year decides
        // the depreciation and the book value; it isn't compared with periodLabel, so the caller
        // has to keep the two in step.
        for (const AssetItem& asset : assets) {
            const double afa = asset.annualAfaForYear(year);
            const double rest = asset.bookValueAtEndOfYear(year);
            costSum += asset.acquisitionNet;
            afaSum += afa;
            restSum += rest;
            pdf.drawAssetRow(asset.assetNumber,
                             asset.name + QStringLiteral(" (") + asset.category + QLatin1Char(')'),
                             deDate(asset.purchaseDate),
                             money::groupedEuroAmount(asset.acquisitionNet),
                             money::groupedEuroAmount(afa), money::groupedEuroAmount(rest));
        }
        // The sums add the values as returned, not the formatted texts of the rows. This row is
        // drawn only when there are assets.
        pdf.drawAssetTotalRow(money::groupedEuroAmount(costSum), money::groupedEuroAmount(afaSum),
                              money::groupedEuroAmount(restSum));
    }

    pdf.drawSectionTitle(QStringLiteral("4. Umsatzsteuer-Übersicht (ELSTER-Kennzahlen)"));
    // With no lines the section consists of its title alone. The last argument is true just for
    // the codes 83 and 46.
    for (const UstvaLineSummary& line : ustvaLines) {
        pdf.drawUstvaRow(QStringLiteral("KZ ") + line.code, line.description,
                         QStringLiteral("BMG: ") + money::groupedEuroAmount(line.base),
                         money::groupedEuroAmount(line.tax),
                         line.code == QLatin1String("83") || line.code == QLatin1String("46"));
    }
    return pdf.buildPdfBytes();
}

}  // namespace kassolto
