#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "screens/section_screen.h"
#include "services/journal_key_figures.h"
#include "widgets/background_work.h"

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace kassolto {

class JournalEntryCard;
class JournalFormController;
class JournalTableCard;
class KpiMetricCard;

// Section 1: journal, cash book and bank journal. The key figures of the fiscal year, the
// booking entry card and the journal table. It loads its data itself (on a worker thread;
// only the newest load is applied) and shows only a progress indicator while a load runs.
class JournalScreen : public SectionScreen {
    Q_OBJECT
  public:
    explicit JournalScreen(SectionArgs args, QWidget* parent = nullptr);
    ~JournalScreen() override;

    bool isLoading() const { return m_loading; }
    // The text shown instead of the progress indicator after a failed load, '' otherwise.
    QString loadFailure() const;
    JournalFormController& form() const { return *m_form; }
    JournalEntryCard* entryCard() const { return m_entryCard; }
    JournalTableCard* tableCard() const { return m_tableCard; }
    const JournalKeyFigures& keyFigures() const { return m_keyFigures; }
    QList<KpiMetricCard*> keyFigureCards() const;

    // Starts a load and returns at once.
    void loadData();
    // "Buchen" and Enter in the amount field.
    void saveNewBooking();
    // The receipt button.
    void pickAndArchiveReceiptForNewBooking();

  signals:
    // A load finished and its outcome is shown (also when it failed).
    void dataLoaded();

  protected:
    void setFiscalYear(int fiscalYear) override;

  private:
    struct LoadOutcome;
    struct PendingSave {
        QString docNumber;
        qint64 id = 0;
        bool locked = false;
    };

    void finishLoad(const std::shared_ptr<LoadOutcome>& outcome);
    void finishSave(const std::optional<QString>& loadError);
    void showKeyFigures();
    void setLoading(bool loading);

    std::unique_ptr<JournalFormController> m_form;
    bool m_loading = true;
    std::optional<PendingSave> m_pendingSave;
    JournalKeyFigures m_keyFigures;
    // The lists of the shown load and the table's search texts, shared with the form and the
    // table: kept here so that the last reference goes to a thread of its own when the load is
    // replaced or the screen goes (freeing 100,000 bookings takes about 20 ms).
    std::shared_ptr<const void> m_shownLoad;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QLabel* m_loadError = nullptr;
    QWidget* m_spinner = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_keyFigureRow = nullptr;
    JournalEntryCard* m_entryCard = nullptr;
    JournalTableCard* m_tableCard = nullptr;

    // Last, so its threads are joined before anything they read goes.
    BackgroundWork m_work{this};
};

}  // namespace kassolto
