#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "models/row.h"
#include "screens/section_screen.h"
#include "widgets/background_work.h"
#include "widgets/status_chip.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kassolto {

class AuditLogTableModel;

// Section 7: the digest check of the audit log, the newest 200 audit rows, a backup into a
// chosen folder and the restore of a chosen backup. Checks, backups and restores run on worker
// threads; only their outcome touches the screen, and only while it exists.
class GobdBackupScreen : public SectionScreen {
    Q_OBJECT
  public:
    explicit GobdBackupScreen(SectionArgs args, QWidget* parent = nullptr);
    ~GobdBackupScreen() override;

    bool isLoading() const { return m_isLoading; }
    bool isBusy() const { return m_isBusy; }
    bool integrityValid() const { return m_integrityValid; }
    QString integrityMessage() const { return m_integrityMessage; }
    QString databasePath() const { return m_databasePath; }
    const std::vector<Row>& auditRows() const { return m_auditRows; }

    // The "Aktion" cells: a chip of the action, kActionChipInset from the cell's left edge.
    static constexpr int kActionChipInset = 6;
    static StatusChipLook actionChipLook(const QString& action);
    // The width that shows the widest action chip of rows in full, its insets included.
    static int actionColumnWidth(const std::vector<Row>& rows, const QFont& font);

  signals:
    // A check's outcome is shown (tests).
    void loadFinished();
    // A backup or restore has ended and the buttons are free again (tests).
    void actionFinished();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct LoadOutcome;

    void buildContent(QWidget* page);
    void loadData(std::function<void()> then = {});
    void applyLoad(const LoadOutcome& outcome);
    void createBackup();
    void restoreBackup();
    void finishAction();
    void render();
    void fitActionColumn();
    // Runs work on its own thread, then done on the UI thread while the screen exists, or
    // orphaned when it is gone.
    void runInBackground(std::function<void()> work, std::function<void()> done,
                         std::function<void()> orphaned = {});

    std::vector<Row> m_auditRows;
    QString m_databasePath;
    bool m_integrityValid = true;
    QString m_integrityMessage;
    bool m_isLoading = true;
    bool m_isBusy = false;
    quint64 m_loadGeneration = 0;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QWidget* m_contentPage = nullptr;
    QFrame* m_resultCard = nullptr;
    QBoxLayout* m_resultLayout = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_pathLine = nullptr;
    QPushButton* m_checkButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_backupButton = nullptr;
    QLabel* m_logHeader = nullptr;
    QTableView* m_table = nullptr;
    AuditLogTableModel* m_model = nullptr;

    // Last, so its threads are joined before anything they read goes.
    BackgroundWork m_work{this};
};

}  // namespace kassolto
