#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "models/clock.h"
#include "screens/section_screen.h"
#include "widgets/background_work.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kassolto {

class BusySpinner;
class DatabaseHelper;
class ElidedLabel;
class SectionTile;

// The one main window: side navigation of the nine sections, fiscal-year choice, refresh, and
// the shown section's screen. It holds the data the program shows at a glance; each load reads
// it on a worker thread and replaces it as a whole. Only the newest started load is applied: an
// older one that finishes later (it may have read before a save) is dropped.
class AccountingMainScreen : public QWidget {
    Q_OBJECT
  public:
    // On DatabaseHelper::instance() with the system clock.
    explicit AccountingMainScreen(QWidget* parent = nullptr);
    AccountingMainScreen(DatabaseHelper& db, std::shared_ptr<const Clock> clock,
                         QWidget* parent = nullptr);
    ~AccountingMainScreen() override;

    // Starts a reload and returns at once.
    void loadData();

    // The raw selection; a value outside 0..8 shows section 0.
    int selectedSection() const { return m_selectedSection; }
    void setSelectedSection(int index);
    int shownSection() const;

    int fiscalYear() const { return m_fiscalYear; }
    void setFiscalYear(int year);
    // The years the drop-down offers, in order.
    QList<int> fiscalYearChoices() const { return m_yearChoices; }

    bool isLoading() const { return m_isLoading; }
    const MainWindowData& data() const { return m_data; }
    // The shown section's screen; null while the first load runs.
    SectionScreen* currentScreen() const { return m_screen; }
    // Loads started so far (tests: a fiscal-year change must not start one).
    int loadsStarted() const { return static_cast<int>(m_work.loadsStarted()); }
    // Loads whose worker has not been handled yet.
    int loadsRunning() const { return m_work.running(); }
    // Tests: called on a load's worker thread after its reads, with the load's number.
    void setLoadProbe(std::function<void(int loadNumber)> probe) { m_loadProbe = std::move(probe); }
    // The one update check after the first frame (tests and tools turn it off before show()).
    void setUpdateCheckEnabled(bool enabled) { m_updateCheckEnabled = enabled; }

    // The texts of the sidebar's second line and footer for the given settings.
    static QString chartLine(const CompanySettings& settings);
    static QString taxModeText(const CompanySettings& settings);

  signals:
    // A load has completed and its outcome is shown (also when it failed).
    void dataLoaded();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct LoadOutcome;

    QWidget* buildSidebar();
    QWidget* buildMainColumn();
    void rebuild();
    void rebuildYearChoices();
    // Without show, the caller shows it (showing a widget styles it first).
    void buildCurrentScreen(int index, bool show = true);
    SectionArgs currentArgs();
    void finishLoad(const std::shared_ptr<LoadOutcome>& outcome);
    void runUpdateCheck();

    DatabaseHelper& m_db;
    std::shared_ptr<const Clock> m_clock;

    int m_selectedSection = 0;
    int m_fiscalYear;
    bool m_isLoading = true;
    bool m_hasLoaded = false;
    bool m_refreshRequested = false;  // "Aktualisieren" started a load that has not ended yet
    MainWindowData m_data;
    std::function<void(int)> m_loadProbe;
    bool m_firstFrameSeen = false;
    bool m_updateCheckEnabled = true;

    QList<SectionTile*> m_tiles;
    QScrollArea* m_sectionScroll = nullptr;
    int m_revealedTile = 0;
    QLabel* m_logo = nullptr;
    ElidedLabel* m_companyName = nullptr;
    QLabel* m_chartLine = nullptr;
    QLabel* m_taxMode = nullptr;
    ElidedLabel* m_sectionTitle = nullptr;
    QComboBox* m_yearCombo = nullptr;
    QList<int> m_yearChoices;
    QPushButton* m_refreshButton = nullptr;
    QStackedWidget* m_body = nullptr;
    BusySpinner* m_spinner = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QWidget* m_screenPage = nullptr;
    QVBoxLayout* m_screenLayout = nullptr;
    QPointer<SectionScreen> m_screen;
    int m_screenIndex = -1;

    // Last, so its threads are joined before the storage they read through goes.
    BackgroundWork m_work{this};
};

}  // namespace kassolto
