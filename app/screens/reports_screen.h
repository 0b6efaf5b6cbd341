#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "screens/section_screen.h"
#include "services/reports_results.h"
#include "widgets/background_work.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kassolto {

class KpiMetricCard;
class ReportsBwaView;
class ReportsElsterSheet;
class ReportsEuerView;
class ReportsSusaView;
class ReportsUstvaView;

// Section 6: the reports and tax returns of the fiscal year. It loads settings, bookings,
// accounts and assets (on a worker thread; only the newest load is applied), lets the user pick
// report, period and the GoBD filter, and recomputes every report from the loaded lists at each
// change. It writes nothing itself but the exports and the sample data.
class ReportsScreen : public SectionScreen {
    Q_OBJECT
  public:
    explicit ReportsScreen(SectionArgs args, QWidget* parent = nullptr);
    ~ReportsScreen() override;

    bool isLoading() const { return m_isLoading; }
    QString selectedReport() const { return m_selectedReport; }
    QString selectedPeriod() const { return m_selectedPeriod; }
    bool onlyLocked() const { return m_onlyLocked; }
    bool euerDetailView() const { return m_euerDetailView; }
    QString susaSearch() const { return m_susaSearch; }
    std::optional<QString> lastCopiedFieldKey() const { return m_lastCopiedFieldKey; }
    // The results of the last rebuild.
    const ReportResults& results() const { return *m_results; }
    QList<KpiMetricCard*> keyFigureCards() const;

    void selectReport(const QString& code);
    void selectPeriod(const QString& code);
    void setOnlyLocked(bool on);
    void setEuerDetailView(bool detail);
    void setSusaSearch(const QString& trimmed);

    // Starts a load and returns at once.
    void loadData();
    // Recomputes every report from the loaded lists and refreshes what is shown.
    void rebuild();

    // The five exports, each on the results of the rebuild in which it was started.
    void exportDatevCsv(const std::shared_ptr<const ReportResults>& results);
    void exportCurrentSummaryCsv(const std::shared_ptr<const ReportResults>& results);
    void exportElsterXml(const std::shared_ptr<const ReportResults>& results);
    void exportTaxAdvisorReportPdf(const std::shared_ptr<const ReportResults>& results);
    void exportAnnualEuerPdf(const std::shared_ptr<const ReportResults>& results);
    void seedRealisticDemoData();
    void deleteTestEntries();
    void copyElsterValue(const ElsterFormField& field);

  signals:
    // A load finished and its outcome is shown (also when it failed).
    void dataLoaded();

  protected:
    void setFiscalYear(int fiscalYear) override;

  private:
    struct LoadOutcome;

    void finishLoad(const std::shared_ptr<LoadOutcome>& outcome);
    QWidget* buildToolbar();
    void refreshCards();
    void refreshToolbar();
    void refreshBody();
    QPushButton* toolbarButton(const QString& text, const QString& name, bool outlined);
    QString periodLabel() const;

    std::optional<CompanySettings> m_settings;
    std::shared_ptr<const std::vector<JournalEntry>> m_entries =
        std::make_shared<const std::vector<JournalEntry>>();
    std::vector<AccountItem> m_accounts;
    std::vector<AssetItem> m_assets;
    QString m_selectedReport = QStringLiteral("EUR");
    QString m_selectedPeriod = QStringLiteral("YEAR");
    QString m_susaSearch;
    bool m_onlyLocked = false;
    bool m_euerDetailView = true;
    bool m_isLoading = true;
    std::optional<QString> m_lastCopiedFieldKey;
    std::shared_ptr<const ReportResults> m_results;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_page = nullptr;
    QHBoxLayout* m_cardRow = nullptr;
    std::vector<QPushButton*> m_reportSegments;
    QComboBox* m_periodCombo = nullptr;
    QPushButton* m_gobdChip = nullptr;
    QPushButton* m_sampleButton = nullptr;
    QStackedWidget* m_body = nullptr;
    ReportsEuerView* m_euerView = nullptr;
    ReportsUstvaView* m_ustvaView = nullptr;
    ReportsElsterSheet* m_elsterSheet = nullptr;
    ReportsBwaView* m_bwaView = nullptr;
    ReportsSusaView* m_susaView = nullptr;

    // Last, so its threads are joined before anything they read goes.
    BackgroundWork m_work{this};
};

}  // namespace kassolto
