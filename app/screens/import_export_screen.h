#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/invoice_record.h"
#include "models/journal_entry.h"
#include "screens/section_screen.h"
#include "services/bank_statement.h"
#include "services/csv_reading.h"
#include "widgets/background_work.h"

class QStackedWidget;
class QTabWidget;

namespace kassolto {

class ImportExportBankTab;
class ImportExportCsvTab;
class ImportExportExportTab;

// What the three tabs of the data exchange share. Lists are replaced as a whole by each load.
struct ImportExportState {
    CompanySettings settings;
    std::vector<AccountItem> accounts;
    std::vector<JournalEntry> journalEntries;
    std::vector<InvoiceRecord> openInvoices;
    std::vector<ContactRecord> contacts;
    bool isLoading = true;

    std::optional<QString> csvFilePath;
    QString delimiter = QStringLiteral(";");
    bool hasHeaderRow = true;
    QStringList csvHeaders;
    std::vector<QStringList> csvRows;
    csv::ColumnMapping mapping;
    QString importMode = QStringLiteral("AUTO_SIGN");
    QString defaultChannel = QStringLiteral("BANK");
    QString defaultIncomeAccount = QStringLiteral("4400");
    QString defaultExpenseAccount = QStringLiteral("4930");
    double defaultTaxRate = 19.0;
    bool isImporting = false;
    int csvLoad = 0;           // counts the readings of a CSV file
    int csvImportedLoad = -1;  // the reading whose rows were imported last
    nlohmann::ordered_json templates = nlohmann::ordered_json::object();
    std::optional<QString> selectedTemplate;

    std::optional<QString> bankCsvPath;
    QString bankChannel = QStringLiteral("BANK");
    std::vector<bank::BankStatementRow> bankRows;
    int bankSkippedWithoutAmount = 0;
    int bankSkippedBadDate = 0;
    bool isBookingBank = false;
};

// Section 5: bank statements with open-item matching, the mass CSV import and the export
// centre. Loads and bookings run on worker threads; only their outcome touches the screen.
class ImportExportScreen : public SectionScreen {
    Q_OBJECT
  public:
    explicit ImportExportScreen(SectionArgs args, QWidget* parent = nullptr);
    ~ImportExportScreen() override;

    ImportExportState& state() { return m_state; }
    const ImportExportState& state() const { return m_state; }
    QTabWidget* tabs() const { return m_tabs; }
    ImportExportBankTab* bankTab() const { return m_bankTab; }
    ImportExportCsvTab* csvTab() const { return m_csvTab; }
    ImportExportExportTab* exportTab() const { return m_exportTab; }

    // Reads everything anew off the UI thread; then runs after the data are stored (or the
    // load failed: ok false).
    // reportFailure false: a reload after a committed booking, whose failure is no error.
    void loadInitialData(std::function<void(bool ok)> then = {}, bool reportFailure = true);
    // The main window's reload, posted.
    void notifyDataChangedPublic() const { notifyDataChanged(); }
    QString templateFilePath();

    // Runs work on its own thread, then done on the UI thread while the screen exists.
    void runInBackground(std::function<void()> work, std::function<void()> done);

  signals:
    void loadFinished();
    // A mass import, a bank booking or an export has ended (tests).
    void actionFinished();

  protected:
    // Nothing is reloaded; only the export card's count follows the year.
    void setFiscalYear(int fiscalYear) override;

  private:
    struct LoadOutcome;
    void applyLoad(const LoadOutcome& outcome, bool reportFailure);
    void render();

    ImportExportState m_state;
    quint64 m_loadGeneration = 0;

    QStackedWidget* m_pages = nullptr;
    QTabWidget* m_tabs = nullptr;
    ImportExportBankTab* m_bankTab = nullptr;
    ImportExportCsvTab* m_csvTab = nullptr;
    ImportExportExportTab* m_exportTab = nullptr;

    // Last, so its threads are joined before anything they read goes.
    BackgroundWork m_work{this};
};

// The text of a file picked in the CSV or bank tab; nullopt after the reason was shown in
// screen's message bar (it cannot be opened, is empty or is no text file).
std::optional<QString> readImportText(QWidget* screen, const QString& path);

}  // namespace kassolto
