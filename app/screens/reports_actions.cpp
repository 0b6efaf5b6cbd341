// The reports screen's exports and sample-data actions.
#include <QPointer>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/reports_screen.h"
#include "screens/sample_data.h"
#include "services/annual_euer_report.h"
#include "services/file_text.h"
#include "services/report_summary_csv.h"
#include "services/reporting_service.h"
#include "services/tax_advisor_report.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// What an export needs of the screen, taken before its dialog: the screen may be gone after it.
struct ExportContext {
    // Not owned. The write after the save dialog goes through this pointer, so the database must
    // outlive the screen.
    DatabaseHelper* db = nullptr;
    // May be empty. The exports that dereference it return early when the screen has no settings.
    std::optional<CompanySettings> settings;
    std::vector<AccountItem> accounts;
    std::vector<AssetItem> assets;
    int year = 0;
    QString periodCode;
    QString periodLabel;
    QString reportCode;
    bool onlyLocked = false;
};

// One export: the save dialog, the write (file and audit row), then, for a PDF, the viewer, and
// the confirmation. A failed write shows the red bar and no confirmation. A written PDF is
// confirmed in green whatever the viewer does; a missing viewer is said on a second line.
template <typename Write>
void runExport(QWidget* screen, const QString& title, const QString& proposedName,
               const QString& extension, Write&& write, bool openAfterwards,
               const QString& successPrefix) {
    // Becomes null if the screen is destroyed while the save dialog is open, so it is tested
    // before each message. The write itself goes ahead even without the screen.
    QPointer<QWidget> self(screen);
    const auto path =
        PlatformServices::current().saveFile(screen, title, proposedName, {extension});
    // Cancelling ends the export with no file, no audit row and no message.
    if (!path) return;
    try {
        // An exception from the file or from the audit row ends in the same handler. If the audit
        // row is what fails, the file has already been written, yet the export is reported as
        // failed.
        write(*path);
    } catch (...) {
        if (self) {
            MessageBar::showError(self, QStringLiteral("Export fehlgeschlagen: ") +
                                            textFormOf(std::current_exception()));
        }
        return;
    }
    // Files that are not opened afterwards, here CSV and XML, get the info bar instead of the
    // green one.
    if (!openAfterwards) {
        if (self) MessageBar::showInfo(self, successPrefix + *path);
        return;
    }
    QString text = successPrefix + *path;
    if (!PlatformServices::current().openLocalFile(*path)) {
        text += QStringLiteral("\nKein Programm zum Öffnen der Datei gefunden: ") + *path;
    }
    if (self) MessageBar::showSuccess(self, text);
}

}  // namespace

// Declares ctx and fills it from the screen's members, so it works only inside a ReportsScreen
// method and has to stand before runExport(). The values are copies, except for the database
// pointer. The last line has no semicolon because the place of use supplies it.
#define KASSOLTO_EXPORT_CONTEXT(ctx)   \
    ExportContext ctx;                 \
    ctx.db = &database();              \
    ctx.settings = m_settings;         \
    ctx.accounts = m_accounts;         \
    ctx.assets = m_assets;             \
    ctx.year = fiscalYear();           \
    ctx.periodCode = m_selectedPeriod; \
    ctx.periodLabel = periodLabel();   \
    ctx.reportCode = m_selectedReport; \
    ctx.onlyLocked = m_onlyLocked

void ReportsScreen::exportDatevCsv(const std::shared_ptr<const ReportResults>& results) {
    // The write dereferences the settings, so without them no dialog is opened at all.
    if (!m_settings) return;
    KASSOLTO_EXPORT_CONTEXT(ctx);
    // Counted once, so the audit row and the message on screen give the same number.
    const int n = static_cast<int>(results->filtered.size());
    runExport(
        this, QStringLiteral("DATEV Buchungsstapel (EXTF CSV) exportieren"),
        QStringLiteral("EXTF_Buchungsstapel_%1_%2.csv").arg(ctx.year).arg(ctx.periodCode),
        QStringLiteral("csv"),
        [&](const QString& path) {
            // Works on ctx, results and n and not on members of the screen, which may be gone by
            // now. Capturing by reference is enough because runExport() calls the lambda before it
            // returns.
            ReportingService::exportDatevBuchungsstapelCsv(results->filteredCopy(), ctx.accounts,
                                                           *ctx.settings, path, ctx.year,
                                                           ctx.db->clock().now());
            // Written after the file, so an export that failed on writing leaves no audit row.
            ctx.db->writeAuditLog(QStringLiteral("DATEV_EXPORT"),
                                  QStringLiteral("DATEV-Buchungsstapel CSV (%1 Buchungen, Jahr %2) "
                                                 "exportiert.")
                                      .arg(n)
                                      .arg(ctx.year),
                                  path, QStringLiteral("export"));
        },
        false, QStringLiteral("DATEV-Buchungsstapel (%1 Buchungen) gespeichert: ").arg(n));
}

// Needs no settings and so does not check for them. Unlike the other four exports, it writes no
// audit row.
void ReportsScreen::exportCurrentSummaryCsv(const std::shared_ptr<const ReportResults>& results) {
    KASSOLTO_EXPORT_CONTEXT(ctx);
    runExport(
        this, QStringLiteral("Auswertung als CSV speichern"),
        QStringLiteral("Auswertung_%1_%2_%3.csv")
            .arg(ctx.reportCode)
            .arg(ctx.year)
            .arg(ctx.periodCode),
        QStringLiteral("csv"),
        [&](const QString& path) {
            // The report code goes along with the figures of several reports. The same code is in
            // the proposed name: code BWA, year 2025 and period code X give
            // Auswertung_BWA_2025_X.csv.
            ReportSummaryCsv::write(path, ctx.reportCode, results->euer.accountDetails,
                                    results->bwa, results->elsterFields, results->susa,
                                    results->ustva.lines, results->reverseCharge.netSum,
                                    results->reverseCharge.taxSum);
        },
        false, QStringLiteral("Auswertung gespeichert: "));
}

void ReportsScreen::exportElsterXml(const std::shared_ptr<const ReportResults>& results) {
    if (!m_settings) return;
    KASSOLTO_EXPORT_CONTEXT(ctx);
    runExport(
        this, QStringLiteral("ELSTER-XML-Transferdatei speichern"),
        QStringLiteral("ELSTER_Transfer_%1_%2.xml").arg(ctx.year).arg(ctx.periodCode),
        QStringLiteral("xml"),
        [&](const QString& path) {
            // Receives the whole elsterFields list, and the audit row below counts that same list.
            ReportingService::exportElsterXml(results->elsterFields, ctx.periodCode,
                                              ctx.periodLabel, *ctx.settings, path, ctx.year,
                                              ctx.db->clock().now());
            ctx.db->writeAuditLog(
                QStringLiteral("ELSTER_XML_EXPORT"),
                QStringLiteral("ELSTER-XML (%1 Formularfelder, Jahr %2, Periode %3) "
                               "exportiert.")
                    .arg(results->elsterFields.size())
                    .arg(ctx.year)
                    .arg(ctx.periodCode),
                path, QStringLiteral("export"));
        },
        false, QStringLiteral("ELSTER-XML erfolgreich gespeichert: "));
}

void ReportsScreen::exportTaxAdvisorReportPdf(const std::shared_ptr<const ReportResults>& results) {
    if (!m_settings) return;
    KASSOLTO_EXPORT_CONTEXT(ctx);
    runExport(
        this, QStringLiteral("Steuerberater-Komplettbericht (EÜR, SuSa & BWA) als PDF speichern"),
        QStringLiteral("Steuerberater_Bericht_%1_%2.pdf").arg(ctx.year).arg(ctx.periodCode),
        QStringLiteral("pdf"),
        [&](const QString& path) {
            // The PDF is complete in memory before the target path is touched, so an error while
            // building it leaves an existing file there as it was.
            const QByteArray bytes = buildTaxAdvisorBundlePdfBytes(
                results->euer, results->bwa, ctx.periodLabel, *ctx.settings, results->susa,
                results->reverseCharge, ctx.year, ctx.db->clock().now());
            filetext::writeFileAtomically(path, bytes);
            ctx.db->writeAuditLog(
                QStringLiteral("TAX_ADVISOR_PDF_EXPORT"),
                QStringLiteral("Steuerberater-Komplettbericht (EÜR, SuSa & BWA) für "
                               "%1 erzeugt.")
                    .arg(ctx.year),
                path, QStringLiteral("export"));
        },
        true, QStringLiteral("Steuerberaterbericht gespeichert: "));
}

// The only export that uses the asset list and the locked-only setting from the context. Both were
// copied before the dialog, so the report matches what was selected when the export began.
void ReportsScreen::exportAnnualEuerPdf(const std::shared_ptr<const ReportResults>& results) {
    if (!m_settings) return;
    KASSOLTO_EXPORT_CONTEXT(ctx);
    runExport(
        this, QStringLiteral("Detaillierte Jahresauswertung (EÜR & Inventar) als PDF speichern"),
        QStringLiteral("Jahresauswertung_EUER_%1_%2.pdf").arg(ctx.year).arg(ctx.periodCode),
        QStringLiteral("pdf"),
        [&](const QString& path) {
            const QByteArray bytes = buildDetailedAnnualEuerPdf(
                results->euer, ctx.assets, ctx.onlyLocked, ctx.periodLabel, *ctx.settings,
                static_cast<int>(results->filtered.size()), results->ustva.lines, ctx.year,
                ctx.db->clock().now());
            filetext::writeFileAtomically(path, bytes);
            ctx.db->writeAuditLog(
                QStringLiteral("EUER_PDF_EXPORT"),
                QStringLiteral("Detaillierte Jahresauswertung (EÜR & Inventar) PDF für "
                               "%1 erzeugt.")
                    .arg(ctx.year),
                path, QStringLiteral("export"));
        },
        true, QStringLiteral("Jahresauswertung als PDF gespeichert: "));
}

#undef KASSOLTO_EXPORT_CONTEXT

void ReportsScreen::seedRealisticDemoData() {
    // Read before the question, so the year the user confirms is also the year that gets the
    // entries.
    const int year = fiscalYear();
    QPointer<ReportsScreen> self(this);
    const bool confirmed = ConfirmDialog::ask(
        this, QStringLiteral("Realistische Testdaten anlegen?"),
        QStringLiteral("Es werden Musterkunden, Lieferanten und 9 realistische Testbuchungen "
                       "(Erlöse 19 % & 7 %, Wareneinkauf, Telekommunikation, Büromaterial, "
                       "Kraftstoff, Bank & Kasse) für das Wirtschaftsjahr %1 angelegt, damit Sie "
                       "EÜR, UStVA, BWA und SuSa sofort testen können.\n\nAlle Testbuchungen sind "
                       "mit „[TEST]“ gekennzeichnet und bleiben zunächst offen, sodass Sie sie "
                       "jederzeit wieder löschen können.")
            .arg(year),
        QStringLiteral("Testdaten jetzt erzeugen"), ConfirmStyle{QColor(), Symbol::Flask});
    // The question runs its own event loop, in which the screen can be destroyed. From here on
    // members are used, so the check must come first.
    if (!confirmed || !self) return;
    int created = 0;
    try {
        // Seeding also works without stored settings, as the defaults step in; most exports above
        // stop in that case.
        created = SampleData::seedRealisticDemoData(
            database(), m_settings.value_or(CompanySettings::defaults()), m_accounts, year);
    } catch (...) {
        MessageBar::showError(this,
                              QStringLiteral("Fehler beim Erzeugen der Testdaten: ") +
                                  textFormOf(std::current_exception()),
                              8000);
        return;
    }
    // Reached only when seeding succeeded. The screen reloads its own data first and then tells
    // the others, so it is already up to date when they react.
    loadData();
    notifyDataChanged();
    MessageBar::showInfo(this,
                         QStringLiteral("%1 Testbuchungen für %2 wurden erfolgreich angelegt.")
                             .arg(created)
                             .arg(year));
}

void ReportsScreen::deleteTestEntries() {
    // Determined once before the question. The count shown and the entries deleted come from the
    // same list, even if the journal changes while the question is open.
    const auto candidates = SampleData::testEntryCandidates(*m_entries);
    // Nothing to remove, so the user is not asked.
    if (candidates.empty()) return;
    QPointer<ReportsScreen> self(this);
    const bool confirmed = ConfirmDialog::ask(
        this, QStringLiteral("Alle offenen [TEST]-Buchungen entfernen?"),
        QStringLiteral("Es werden %1 offene Testbuchungen wieder aus dem Journal entfernt.")
            .arg(candidates.size()),
        QStringLiteral("Testbuchungen löschen"),
        ConfirmStyle{QColor::fromRgba(AppTheme::kError), Symbol::Delete});
    if (!confirmed || !self) return;
    try {
        SampleData::deleteTestEntries(database(), candidates);
    } catch (...) {
        MessageBar::showError(this, QStringLiteral("Fehler beim Entfernen der Testdaten: ") +
                                        textFormOf(std::current_exception()));
        return;
    }
    // The same order as after seeding: reload, then notify. There is no success message here; a
    // failure has already returned with the red bar.
    loadData();
    notifyDataChanged();
}

}  // namespace kassolto
