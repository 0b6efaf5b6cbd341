/*
 * Loads the data the three tabs share on a worker thread, stores it in one state object and
 * redraws the tabs from it. The constructor builds a spinner page and the tab page, renders once
 * while the state still counts as loading, then starts the first load. Each load fills an outcome
 * of its own, which applyLoad copies into the state on the UI thread before render() shows the
 * tabs. A generation number drops the outcome of a load that a later one has overtaken.
 */
#include "screens/import_export_screen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "database/database_helper.h"
#include "models/errors.h"
#include "models/money.h"
#include "screens/import_export_bank_tab.h"
#include "screens/import_export_csv_tab.h"
#include "screens/import_export_export_tab.h"
#include "services/data_exchange_import.h"
#include "widgets/busy_spinner.h"
#include "widgets/message_bar.h"

namespace kassolto {

// Carries one load from the worker to the UI thread. ok starts false and is set after the last
// read, so a partly filled outcome counts as failed.
struct ImportExportScreen::LoadOutcome {
    bool ok = false;
    QString error;
    CompanySettings settings;
    std::vector<AccountItem> accounts;
    std::vector<JournalEntry> journal;
    std::vector<InvoiceRecord> invoices;
    std::vector<ContactRecord> contacts;
    nlohmann::ordered_json templates;
};

ImportExportScreen::ImportExportScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent) {
    setObjectName(QStringLiteral("importExportScreen"));
    m_pages = new QStackedWidget(this);
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    auto* spinner = new BusySpinner;
    spinner->setObjectName(QStringLiteral("importExportSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("importExportTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setUsesScrollButtons(true);
    m_bankTab = new ImportExportBankTab(*this);
    m_csvTab = new ImportExportCsvTab(*this);
    m_exportTab = new ImportExportExportTab(*this);
    m_tabs->addTab(m_bankTab, QStringLiteral("Bank-CSV && OPOS-Abgleich (Kontoauszug)"));
    m_tabs->addTab(m_csvTab, QStringLiteral("Massenimport / CSV"));
    m_tabs->addTab(m_exportTab, QStringLiteral("Export-Center (DATEV && Steuerberater)"));

    // The order matters: render() picks page 0 for the spinner and page 1 for the tabs.
    m_pages->addWidget(spinnerPage);
    m_pages->addWidget(m_tabs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // All three tabs must exist by now, since render() refreshes each of them. The state is still
    // marked as loading, so the spinner is what shows first.
    render();
    loadInitialData();
}

// A booking that has begun runs to its end; its outcome is dropped.
ImportExportScreen::~ImportExportScreen() = default;

// The loading worker puts the same path together itself, to stay clear of the screen object; a new
// file name has to be changed in both places.
QString ImportExportScreen::templateFilePath() {
    return database().getAppDataDirectoryPath() + QStringLiteral("/ameise_import_templates.json");
}

void ImportExportScreen::runInBackground(std::function<void()> work, std::function<void()> done) {
    m_work.run(std::move(work), std::move(done));
}

void ImportExportScreen::loadInitialData(std::function<void(bool)> then, bool reportFailure) {
    // With two loads under way, numbered 1 and 2, the member holds 2: the outcome of 1 is dropped
    // whenever it arrives, even after that of 2.
    const quint64 generation = ++m_loadGeneration;
    DatabaseHelper* db = &database();
    auto outcome = std::make_shared<LoadOutcome>();
    // The worker captures the database pointer and the outcome but not the screen, so it cannot
    // touch widgets or state. The outcome needs no lock, because done reads it only after work has
    // ended.
    runInBackground(
        [db, outcome] {
            try {
                outcome->settings = db->getCompanySettings();
                // The settings have to be read first, as they name the chart whose accounts are
                // fetched.
                outcome->accounts = db->getAccounts(outcome->settings.chartOfAccounts);
                outcome->journal = db->getJournalEntries();
                outcome->invoices = db->getInvoices();
                outcome->contacts = db->getContacts();
                QFile file(db->getAppDataDirectoryPath() +
                           QStringLiteral("/ameise_import_templates.json"));
                // A missing or unreadable template file is no failure: no templates.
                outcome->templates = file.open(QIODevice::ReadOnly)
                                         ? dataexchange::parseTemplatesFile(file.readAll())
                                         : nlohmann::ordered_json::object();
                outcome->ok = true;
            } catch (const std::exception& error) {
                outcome->error = textFormOf(error);
            } catch (...) {
                // Catches what does not derive from std::exception, so that every failure reaches
                // done as text instead of leaving the worker.
                outcome->error = textFormOf(std::current_exception());
            }
        },
        [this, generation, outcome, then, reportFailure] {
            if (generation == m_loadGeneration) applyLoad(*outcome, reportFailure);
            // Runs for an overtaken load too, with that load's own result. loadFinished, by
            // contrast, comes from applyLoad and is not emitted for such a load.
            if (then) then(outcome->ok);
        });
}

// A failed load leaves the state untouched, so data from an earlier load stay in use. loadFinished
// is emitted on both paths.
void ImportExportScreen::applyLoad(const LoadOutcome& o, bool reportFailure) {
    if (!o.ok) {
        if (reportFailure)
            MessageBar::showError(this, QStringLiteral("Daten konnten nicht geladen werden: ") + o.error);
        emit loadFinished();
        return;
    }
    ImportExportState& s = m_state;
    s.settings = o.settings;
    s.accounts = o.accounts;
    s.journalEntries = o.journal;
    // The state outlives each load and this list is filled by appending; without the clear a
    // reload would list every open invoice twice.
    s.openInvoices.clear();
    for (const InvoiceRecord& inv : o.invoices) {
        const bool payable = inv.docType == QLatin1String("INVOICE") ||
                             inv.docType == QLatin1String("INCOMING_INVOICE");
        // Both tests are needed: an invoice not marked PAID but with 0.00 open is left out, as is
        // one whose rest is no more than the tolerance.
        if (payable && inv.status != QLatin1String("PAID") &&
            inv.openAmount() > money::kWideTolerance)
            s.openInvoices.push_back(inv);
    }
    s.contacts = o.contacts;
    // Keeps templates a JSON object even if the file held, say, an array.
    s.templates = o.templates.is_object() ? o.templates : nlohmann::ordered_json::object();
    // Each successful load sets the default accounts again, over any chosen before. Only the
    // income account depends on the tax mode: SKR04 gives 4185 for KLEINUNTERNEHMER_19 and 4400
    // otherwise, with 6815 for expenses in both. Any other chart gets the second number of each
    // pair.
    const bool skr04 = s.settings.chartOfAccounts == QLatin1String("SKR04");
    if (s.settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19")) {
        s.defaultIncomeAccount = skr04 ? QStringLiteral("4185") : QStringLiteral("8195");
        s.defaultExpenseAccount = skr04 ? QStringLiteral("6815") : QStringLiteral("4930");
        s.defaultTaxRate = 0.0;
    } else {
        s.defaultIncomeAccount = skr04 ? QStringLiteral("4400") : QStringLiteral("8400");
        s.defaultExpenseAccount = skr04 ? QStringLiteral("6815") : QStringLiteral("4930");
    }
    // Has to precede render(), which chooses the page by this flag; the signal follows last, so
    // listeners find the tabs filled.
    s.isLoading = false;
    render();
    emit loadFinished();
}

// The argument is unused because the export tab asks the screen for the year itself.
void ImportExportScreen::setFiscalYear(int) { m_exportTab->refresh(); }

void ImportExportScreen::render() {
    m_pages->setCurrentIndex(m_state.isLoading ? 0 : 1);
    m_bankTab->refresh();
    m_csvTab->refresh();
    m_exportTab->refresh();
}

std::optional<QString> readImportText(QWidget* screen, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Built only for its text form and never thrown; the caller sees nullopt, not an
        // exception.
        const FileSystemError error(QStringLiteral("Datei kann nicht geöffnet werden: ") +
                                        file.errorString(),
                                    path);
        MessageBar::showError(screen, QStringLiteral("Datei konnte nicht gelesen werden: ") +
                                          error.textForm());
        return std::nullopt;
    }
    try {
        return csv::decodeCsvFile(file.readAll());
    } catch (const FormatError& error) {
        MessageBar::showError(screen, error.message());
        return std::nullopt;
    }
}

}  // namespace kassolto
