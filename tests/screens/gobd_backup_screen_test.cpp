/*
 * Checks the screen that verifies the audit log's checksums, writes backups and restores them.
 * Loading and actions may finish after the triggering call returns, so waitForLoad() and
 * runAction() wait for the screen's signals before anything is compared. File and folder dialogs
 * are answered from queues in a fake platform, where an empty queue means cancelled. A restore
 * also asks in a modal dialog, so answerConfirmation() has to be called before the click. The last
 * test repeats a restore inside the main window to see its data reloaded.
 */
#include "screens/gobd_backup_screen.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "main/main_window_test_support.h"
#include "widgets/fake_platform_services.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

// Amounts fit together: 100 net plus 19 percent tax is 119 gross. Only the document number differs
// between calls, so tests tell bookings apart by it.
JournalEntry booking(const QString& docNumber) {
    JournalEntry e;
    e.docNumber = docNumber;
    e.bookingDate = QStringLiteral("2025-05-01");
    e.documentDate = e.bookingDate;
    e.accountChannel = QStringLiteral("BANK");
    e.debitAccount = QStringLiteral("4930");
    e.creditAccount = QStringLiteral("1200");
    e.grossAmount = 119.0;
    e.netAmount = 100.0;
    e.taxAmount = 19.0;
    e.taxRate = 19.0;
    e.taxCase = QStringLiteral("STANDARD");
    e.description = QStringLiteral("Büromaterial");
    e.createdAt = QStringLiteral("2025-05-01T10:00:00.000");
    return e;
}

// Answers the next confirmation with its confirming button or with "Abbrechen".
void answerConfirmation(bool confirm, bool* asked = nullptr) {
    // The zero timer fires on the next turn of the event loop, which is the confirmation's own
    // when the click opens it directly. Call this before the click, and keep asked alive until the
    // timer has run.
    QTimer::singleShot(0, [confirm, asked] {
        QWidget* dialog = QApplication::activeModalWidget();
        // The name is checked so that some other modal dialog is reported as a failure and not
        // clicked.
        if (!dialog || dialog->objectName() != QLatin1String("confirmDialog")) {
            ADD_FAILURE() << "no confirmation";
            return;
        }
        if (asked) *asked = true;
        auto* button = dialog->findChild<QPushButton*>(confirm ? QStringLiteral("confirmAccept")
                                                               : QStringLiteral("confirmCancel"));
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

class GobdBackupScreenTest : public ::testing::Test {
  protected:
    GobdBackupScreenTest()
        : m_clock(std::make_shared<FixedClock>(fixedNow())),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        m_db->database();
    }
    // The screen holds a pointer to the database, so it is removed while the rest of the fixture
    // is intact.
    ~GobdBackupScreenTest() override { m_window.reset(); }

    DatabaseHelper& db() { return *m_db; }
    FixedClock& clock() { return *m_clock; }
    FakePlatformServices& platform() { return *m_platform; }
    // A folder apart from the database's own, so listing it shows nothing but what a test or a
    // backup put there.
    QString backupFolder() { return m_backups.path(); }

    // The reference is valid until the next open() or the end of the fixture, as the window owns
    // the screen. It returns after the first load, so tests see the filled table.
    GobdBackupScreen& open() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        auto* layout = new QVBoxLayout(m_window.get());
        SectionArgs args;
        args.db = m_db.get();
        args.onDataChanged = [this] { ++m_reloads; };
        m_screen = new GobdBackupScreen(args, m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        waitForLoad();
        return *m_screen;
    }

    void waitForLoad() {
        // A load that is already over would not send its signal again, and waiting for it would
        // run into the timeout.
        if (!m_screen->isLoading()) return;
        QSignalSpy spy(m_screen, &GobdBackupScreen::loadFinished);
        ASSERT_TRUE(spy.wait(20000));
    }
    // Clicks a button and waits for the action to give the buttons back.
    void runAction(const char* button) {
        // The spy is set up before the click because an action can finish within it. Then the
        // signal is already recorded, and waiting for another one would time out.
        QSignalSpy spy(m_screen, &GobdBackupScreen::actionFinished);
        QTest::mouseClick(this->button(button), Qt::LeftButton);
        if (spy.isEmpty()) {
            ASSERT_TRUE(spy.wait(20000));
        }
        EXPECT_FALSE(m_screen->isBusy());
        EXPECT_TRUE(this->button(button)->isEnabled());
    }
    QPushButton* button(const char* name) {
        return m_screen->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString logHeader() {
        return m_screen->findChild<QLabel*>(QStringLiteral("auditLogHeader"))->text();
    }
    // Counts the rows the model holds, not those that fit into view.
    int tableRows() {
        return m_screen->findChild<QTableView*>(QStringLiteral("auditLogTable"))
            ->model()
            ->rowCount();
    }
    // Reads the display text of the first row, which is the newest entry.
    QString topCell(int column) {
        auto* model = m_screen->findChild<QTableView*>(QStringLiteral("auditLogTable"))->model();
        return model->data(model->index(0, column)).toString();
    }
    QString barText() { return MessageBar::currentText(m_screen); }
    QColor barColor() { return MessageBar::currentColor(m_screen); }

    // Counts the screen's reports of changed data: a backup or a refused restore must leave it at
    // 0.
    int m_reloads = 0;
    GobdBackupScreen* m_screen = nullptr;

  private:
    // Members are destroyed from the bottom up: window, fake platform, database, clock, then the
    // folders. The database is thus closed before its folder is removed.
    QTemporaryDir m_root;
    QTemporaryDir m_backups;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    ScopedFakePlatformServices m_platform;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(GobdBackupScreenTest, EveryActionChipIsShownInFull) {
    // Labels of very different length, so the column has to be wide enough for
    // BLOCKED_LOCKED_PERIOD and not just for INSERT.
    for (const char* action : {"INSERT", "PAYMENT", "BLOCKED_LOCKED_PERIOD", "RESTORE"}) {
        db().writeAuditLog(QString::fromLatin1(action), QStringLiteral("Test"), QStringLiteral("1"),
                           QStringLiteral("journal_entries"));
    }
    open();
    auto* table = m_screen->findChild<QTableView*>(QStringLiteral("auditLogTable"));
    ASSERT_NE(table, nullptr);
    constexpr int kAction = 3;
    const int cell = table->columnWidth(kAction);
    // The log may hold further entries from setting up the database; the loop checks those as
    // well.
    ASSERT_GE(tableRows(), 4);
    for (int row = 0; row < tableRows(); ++row) {
        const QString action = table->model()->data(table->model()->index(row, kAction)).toString();
        SCOPED_TRACE(action.toStdString());
        // The chip as the cell draws it: as wide as its label, within the cell.
        StatusChip chip(GobdBackupScreen::actionChipLook(action));
        // Set before the size is asked for, since the wanted width depends on the font.
        chip.setFont(table->font());
        // The chip gets the width it wants unless the cell less its inset is narrower. In that
        // case the label would be cut and differ from the action below.
        const int width =
            qMin(chip.sizeHint().width(), cell - GobdBackupScreen::kActionChipInset);
        chip.resize(width, chip.sizeHint().height());
        EXPECT_EQ(chip.shownText(), action);
    }
}

TEST_F(GobdBackupScreenTest, AnEmptyLogIsShownAsAllClear) {
    // Runs after the constructor has opened the database, so entries written by that are gone too.
    // With nothing to check, the log counts as intact.
    db().database().exec("DELETE FROM audit_log");
    GobdBackupScreen& screen = open();
    EXPECT_TRUE(screen.integrityValid());
    EXPECT_EQ(screen.integrityMessage(),
              QStringLiteral("Alle 0 SHA-256-Prüfsummen im GoBD-Protokoll sind unverändert."));
    EXPECT_EQ(logHeader(),
              QStringLiteral("Unveränderliches GoBD-Änderungsprotokoll (letzte 0 Einträge)"));
    EXPECT_EQ(screen.databasePath(), db().getDatabaseFilePath());
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("databasePathLine"))->text(),
              QStringLiteral("Lokale Datenbank: ") + db().getDatabaseFilePath());
}

TEST_F(GobdBackupScreenTest, ALongLogShowsTheNewest200AndChecksThemAll) {
    {
        // One transaction covers all the inserts. Without the commit its destructor would roll
        // them back, and the screen would not find them.
        SQLite::Transaction transaction(db().database());
        // These 249 and the one entry already in the log make the 250 of the message.
        for (int i = 0; i < 249; ++i) {
            db().writeAuditLog(QStringLiteral("LOCK"), QStringLiteral("Zeile %1").arg(i),
                               QString::number(i), QStringLiteral("journal_entries"));
        }
        transaction.commit();
    }
    GobdBackupScreen& screen = open();
    EXPECT_EQ(screen.integrityMessage(),
              QStringLiteral("Alle 250 SHA-256-Prüfsummen im GoBD-Protokoll sind unverändert."));
    // The table stops at 200 rows, while the message above counts all 250: the check is not
    // limited to what is shown.
    EXPECT_EQ(tableRows(), 200);
    EXPECT_EQ(topCell(0), QStringLiteral("#250"));
    EXPECT_EQ(topCell(3), QStringLiteral("LOCK"));
    EXPECT_EQ(topCell(5).size(), 23);  // 20 digits and "..."
    EXPECT_TRUE(topCell(5).endsWith(QLatin1String("...")));
    EXPECT_EQ(logHeader(),
              QStringLiteral("Unveränderliches GoBD-Änderungsprotokoll (letzte 200 Einträge)"));
}

TEST_F(GobdBackupScreenTest, ATamperedRowTurnsTheResultRedWithItsId) {
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0001")));
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0002")));
    // Plain SQL changes the text but leaves the stored checksum as it was. Two rows are altered,
    // and the message has to name the lower ID.
    db().database().exec("UPDATE audit_log SET details = 'geändert' WHERE id IN (2, 3)");
    GobdBackupScreen& screen = open();
    EXPECT_FALSE(screen.integrityValid());
    EXPECT_EQ(screen.integrityMessage(),
              QStringLiteral("Abweichung in Protokoll-ID #2 festgestellt!"));
    EXPECT_TRUE(screen.findChild<QFrame*>(QStringLiteral("integrityCard"))
                    ->styleSheet()
                    .contains(QLatin1String("#b91c1c")));

    // The button checks again.
    db().database().exec("DELETE FROM audit_log WHERE id IN (2, 3)");
    // This button starts a load and not an action, so runAction() does not fit here and
    // loadFinished is the signal to wait for.
    QSignalSpy spy(&screen, &GobdBackupScreen::loadFinished);
    QTest::mouseClick(button("checkIntegrityButton"), Qt::LeftButton);
    ASSERT_TRUE(spy.wait(20000));
    EXPECT_TRUE(screen.integrityValid());
}

TEST_F(GobdBackupScreenTest, OnlyDbFilesReachTheQuestion) {
    open();
    const QString upper = QDir(backupFolder()).filePath(QStringLiteral("SICHERUNG.DB"));
    // A real copy of the database, so nothing but the capital letters in its name could get it
    // turned away.
    QFile::copy(db().getDatabaseFilePath(), upper);
    const qint64 auditBefore =
        db().database().execAndGet("SELECT COUNT(*) FROM audit_log").getInt64();

    // This file is never created, because the ending alone must stop it. No confirmation answer is
    // prepared either, as the question must not come up.
    platform().openAnswers.push_back(QDir(backupFolder()).filePath(QStringLiteral("alt.sqlite")));
    runAction("restoreBackupButton");
    EXPECT_EQ(
        barText(),
        QStringLiteral("Bitte wählen Sie eine gültige Sicherungsdatei mit der Endung .db aus."));
    EXPECT_EQ(barColor(), MessageBar::errorColor());
    ASSERT_EQ(platform().dialogs.size(), 1u);
    EXPECT_EQ(platform().dialogs[0].title, QStringLiteral("Sicherungsdatei (.db) auswählen"));
    EXPECT_EQ(platform().dialogs[0].extensions, QStringList({QStringLiteral("db")}));

    // Capitals pass; answering "Abbrechen" changes nothing and shows nothing.
    MessageBar::showInfo(m_screen, QString(), 0);
    platform().openAnswers.push_back(upper);
    bool asked = false;
    answerConfirmation(false, &asked);
    runAction("restoreBackupButton");
    EXPECT_TRUE(asked);
    EXPECT_EQ(barText(), QString());
    // The log has not grown either, so a declined restore leaves no entry.
    EXPECT_EQ(db().database().execAndGet("SELECT COUNT(*) FROM audit_log").getInt64(), auditBefore);
    EXPECT_EQ(m_reloads, 0);

    // A cancelled file dialog shows nothing either.
    runAction("restoreBackupButton");
    EXPECT_EQ(barText(), QString());
}

TEST_F(GobdBackupScreenTest, ABackupGoesIntoTheChosenFolderAndOnTopOfTheLog) {
    open();
    runAction("createBackupButton");  // the folder dialog is cancelled
    EXPECT_EQ(barText(), QString());
    EXPECT_TRUE(QDir(backupFolder()).entryList(QDir::Files).isEmpty());

    // The backup name is built from this clock: 9:05:07 becomes T09-05-07, with hyphens in place
    // of colons.
    clock().set(QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7)));
    platform().folderAnswers.push_back(backupFolder());
    runAction("createBackupButton");
    const QString expected =
        QDir(backupFolder()).filePath(QStringLiteral("backup_kassolto_2025-03-14T09-05-07.db"));
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(barText(), QStringLiteral("Backup erstellt: ") + expected);
    EXPECT_EQ(barColor(), QColor::fromRgba(0xFF15803D));
    // The table has been refreshed by the time the action reports its end, with the backup's own
    // entry on top.
    EXPECT_EQ(topCell(3), QStringLiteral("BACKUP"));
    EXPECT_EQ(platform().dialogs.back().kind, QStringLiteral("folder"));
    // A backup leaves the books as they are, so the rest of the application is not told to reload.
    EXPECT_EQ(m_reloads, 0);

    // A folder that does not exist is reported.
    platform().folderAnswers.push_back(QDir(backupFolder()).filePath(QStringLiteral("fehlt")));
    runAction("createBackupButton");
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Backup fehlgeschlagen: DatabaseException: ")))
        << barText().toStdString();
}

TEST_F(GobdBackupScreenTest, AFailedRestoreIsReportedAndKeepsTheBooks) {
    open();
    const QString bad = QDir(backupFolder()).filePath(QStringLiteral("kaputt.db"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Kein SQLite");
    }
    platform().openAnswers.push_back(bad);
    // The ending is right, so the question does come up and is accepted; only the content makes
    // the restore fail.
    answerConfirmation(true);
    runAction("restoreBackupButton");
    EXPECT_EQ(barText(), QStringLiteral("Wiederherstellung fehlgeschlagen: FormatException: Die "
                                        "ausgewählte Datei ist keine gültige SQLite-Datenbank "
                                        "(.db)."));
    EXPECT_EQ(m_reloads, 0);
}

// Takes the main window fixture, because the reload after a restore concerns the data that window
// holds.
class GobdRestoreWindowTest : public MainWindowTest {};

TEST_F(GobdRestoreWindowTest, ARestorePutsItsRowOnTopAndReloadsTheWindow) {
    // Installed before the window opens and removed when this test ends.
    ScopedFakePlatformServices platform;
    QTemporaryDir backups;
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0001")));
    // Taken between the two bookings: the backup holds the first one, the running database both.
    // Going from two entries to one is what proves the restore.
    const QString backup = db().createDatabaseBackup(backups.path());
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0002")));

    AccountingMainScreen& main = openWindow();
    ASSERT_TRUE(waitForLoad(main));
    EXPECT_EQ(main.data().journalEntries->size(), 2u);
    main.setSelectedSection(7);
    auto* screen = qobject_cast<GobdBackupScreen*>(main.currentScreen());
    ASSERT_NE(screen, nullptr);
    // The section loads its own data after it is selected, so the click has to wait for that.
    if (screen->isLoading()) {
        QSignalSpy loaded(screen, &GobdBackupScreen::loadFinished);
        ASSERT_TRUE(loaded.wait(20000));
    }

    platform->openAnswers.push_back(backup);
    answerConfirmation(true);
    // Both spies exist before the click, since either signal may be sent while the click is still
    // being handled.
    QSignalSpy done(screen, &GobdBackupScreen::actionFinished);
    QSignalSpy windowLoaded(&main, &AccountingMainScreen::dataLoaded);
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("restoreBackupButton")),
                      Qt::LeftButton);
    if (done.isEmpty()) {
        ASSERT_TRUE(done.wait(20000));
    }
    EXPECT_EQ(MessageBar::currentText(screen),
              QStringLiteral("Datenbank erfolgreich aus Backup wiederhergestellt."));
    ASSERT_FALSE(screen->auditRows().empty());
    // The backup was made before the restore, so this entry can only have been added to the
    // restored database afterwards.
    EXPECT_EQ(screen->auditRows().front().value(u"action").toString(), QStringLiteral("RESTORE"));
    EXPECT_TRUE(screen->integrityValid());

    // The window's reload may already have happened during the wait above, in which case there is
    // nothing left to wait for.
    if (windowLoaded.isEmpty()) {
        ASSERT_TRUE(windowLoaded.wait(20000));
    }
    // Stops the test when the count is wrong, before front() is used on the list.
    ASSERT_EQ(main.data().journalEntries->size(), 1u);
    EXPECT_EQ(main.data().journalEntries->front().docNumber, QStringLiteral("BU-2025-0001"));
    EXPECT_EQ(main.currentScreen(), screen);  // the section stays and is handed the new data
}

}  // namespace
}  // namespace kassolto::test
