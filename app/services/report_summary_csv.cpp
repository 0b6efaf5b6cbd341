/*
 * Turns report rows that are already calculated into a semicolon-separated CSV and saves it. The
 * report code selects one branch of build, which writes a heading and then one line per row of its
 * own list; the other lists are ignored. Lines are gathered as Unicode text and encoded once at
 * the end, and write hands those bytes to the file helper. Within a branch, heading and rows must
 * keep the same column order, since nothing checks it.
 */
#include "services/report_summary_csv.h"

#include <QStringList>

#include "models/money.h"
#include "services/file_text.h"

namespace kassolto {

QByteArray ReportSummaryCsv::build(const QString& reportCode,
                                   const std::vector<EuerAccountDetailRow>& euerRows,
                                   const std::vector<BwaMonthRow>& bwaMonths,
                                   const std::vector<ElsterFormField>& elsterFields,
                                   const std::vector<SusaAccountRow>& susaRows,
                                   const std::vector<UstvaLineSummary>& ustvaLines,
                                   double reverseChargeNetSum, double reverseChargeTaxSum) {
    using money::commaAmount;
    QStringList lines;
    // Joins the fields as they come, without escaping. A text that may hold a semicolon, a quote
    // or a line break must pass through quoted first, or it would shift the columns.
    auto add = [&lines](const QStringList& fields) { lines.append(fields.join(QLatin1Char(';'))); };
    if (reportCode == QLatin1String("EUR")) {
        add({QStringLiteral("Kategorie"), QStringLiteral("Konto"),
             QStringLiteral("Kontobezeichnung"), QStringLiteral("Anlage EÜR Zeile"),
             QStringLiteral("Anzahl Buchungen"), QStringLiteral("Netto EUR"),
             QStringLiteral("Steuer EUR"), QStringLiteral("Brutto EUR")});
        for (const EuerAccountDetailRow& row : euerRows) {
            // Any category other than INCOME is labelled as an expense. The amounts can stay
            // unquoted because their decimal comma does not clash with the semicolon.
            add({row.category == QLatin1String("INCOME") ? QStringLiteral("Betriebseinnahme")
                                                         : QStringLiteral("Betriebsausgabe"),
                 row.accountNumber, quoted(row.accountName), quoted(row.euerLine),
                 QString::number(row.count), commaAmount(row.net), commaAmount(row.tax),
                 commaAmount(row.gross)});
        }
    } else if (reportCode == QLatin1String("USTVA")) {
        add({QStringLiteral("Kennzahl"), QStringLiteral("Bezeichnung"),
             QStringLiteral("Bemessungsgrundlage Netto EUR"), QStringLiteral("Steuerbetrag EUR")});
        for (const UstvaLineSummary& line : ustvaLines) {
            add({QStringLiteral("KZ ") + line.code, quoted(line.description),
                 commaAmount(line.base), commaAmount(line.tax)});
        }
        // This closing row is written even when both sums are zero. It is the only place where the
        // two reverse-charge arguments are used.
        add({QStringLiteral("§ 13b RC"), quoted(QStringLiteral("Reverse Charge (19 % USt / VSt)")),
             commaAmount(reverseChargeNetSum), commaAmount(reverseChargeTaxSum)});
    } else if (reportCode == QLatin1String("ELSTER")) {
        add({QStringLiteral("Formularbereich"), QStringLiteral("Kennzahl/Zeile"),
             QStringLiteral("Bezeichnung"), QStringLiteral("Wert ELSTER EUR"),
             QStringLiteral("Hinweis")});
        for (const ElsterFormField& field : elsterFields) {
            // valueText is already text and goes out unchanged, so unlike the amounts of the other
            // reports it does not pass through commaAmount.
            add({field.sectionKey, quoted(field.codeLabel), quoted(field.label), field.valueText,
                 quoted(field.hint)});
        }
    } else if (reportCode == QLatin1String("SUSA")) {
        add({QStringLiteral("Konto"), QStringLiteral("Kontobezeichnung"),
             QStringLiteral("Soll-Summe EUR"), QStringLiteral("Haben-Summe EUR"),
             QStringLiteral("Saldo EUR")});
        for (const SusaAccountRow& row : susaRows) {
            // The balance is taken from the row and not recalculated from the two totals.
            add({row.accountNumber, quoted(row.accountName), commaAmount(row.debitTotal),
                 commaAmount(row.creditTotal), commaAmount(row.balance)});
        }
    } else {
        // BWA is the fallback: an unknown report code produces this table and no error. With no
        // months, the heading is still written.
        add({QStringLiteral("Monat"), QStringLiteral("Umsatzerlöse Netto EUR"),
             QStringLiteral("Wareneinsatz Netto EUR"), QStringLiteral("Rohertrag EUR"),
             QStringLiteral("Betriebskosten Netto EUR"), QStringLiteral("Betriebsergebnis EUR")});
        for (const BwaMonthRow& month : bwaMonths) {
            add({month.monthName, commaAmount(month.revenue), commaAmount(month.materialCost),
                 commaAmount(month.grossProfit), commaAmount(month.operatingCosts),
                 commaAmount(month.operatingResult)});
        }
    }
    QString text = lines.join(QLatin1Char('\n'));
    // join puts breaks only between lines, so this one ends the last row; a heading with twelve
    // months gives 13 line feeds.
    text += QLatin1Char('\n');
    return filetext::singleByteEncoded(text);
}

QString ReportSummaryCsv::write(const QString& path, const QString& reportCode,
                                const std::vector<EuerAccountDetailRow>& euerRows,
                                const std::vector<BwaMonthRow>& bwaMonths,
                                const std::vector<ElsterFormField>& elsterFields,
                                const std::vector<SusaAccountRow>& susaRows,
                                const std::vector<UstvaLineSummary>& ustvaLines,
                                double reverseChargeNetSum, double reverseChargeTaxSum) {
    // build finishes before the file helper is called, so an exception while building leaves an
    // existing file untouched.
    filetext::writeFileAtomically(
        path, build(reportCode, euerRows, bwaMonths, elsterFields, susaRows, ustvaLines,
                    reverseChargeNetSum, reverseChargeTaxSum));
    return path;
}

QString ReportSummaryCsv::quoted(const QString& text) {
    QString inner = text;
    // Doubling has to come before the outer quotes are added, or those would be doubled too. The
    // text 5" Rohr becomes "5"" Rohr", and an empty text becomes a bare pair of quotes.
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace kassolto
