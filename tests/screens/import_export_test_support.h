/*
 * Fixture for tests that run the import/export screen against a real database in a temporary
 * folder, with a fixed clock and fake platform services. A test first fills the database through
 * db(), then calls open(), and only then uses the helpers that need m_screen or m_window. Files to
 * import or export live in a second temporary folder, apart from the database. Helpers for
 * waiting, for answering modal dialogs and for reading the message bar keep the tests free of
 * event loop details.
 */
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "main/main_window_test_support.h"
#include "screens/import_export_bank_tab.h"
#include "screens/import_export_csv_tab.h"
#include "screens/import_export_export_tab.h"
#include "screens/import_export_screen.h"
#include "widgets/fake_platform_services.h"
#include "widgets/message_bar.h"

namespace kassolto::test {

class ImportExportScreenTest : public ::testing::Test {
  protected:
    ImportExportScreenTest()
        : m_clock(std::make_shared<FixedClock>(fixedNow())),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        m_db->database();
    }
    // Destroys the window first, while the database its screen points to still exists.
    ~ImportExportScreenTest() override { m_window.reset(); }

    DatabaseHelper& db() { return *m_db; }
    FakePlatformServices& platform() { return *m_platform; }

    // Builds a new window and waits until the screen has loaded. A second call destroys the
    // earlier window together with its screen, so references from the first call end there.
    ImportExportScreen& open(int fiscalYear = 2025) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        auto* layout = new QVBoxLayout(m_window.get());
        SectionArgs args;
        args.fiscalYear = fiscalYear;
        args.db = m_db.get();
        args.onDataChanged = [this] { ++m_reloads; };
        m_screen = new ImportExportScreen(args, m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        // Waits only while loading: if the load had already ended, the signal would not come again
        // and the wait would run into its 20 seconds.
        if (m_screen->state().isLoading) {
            QSignalSpy spy(m_screen, &ImportExportScreen::loadFinished);
            EXPECT_TRUE(spy.wait(20000));
        }
        return *m_screen;
    }
    // Runs action and waits for the screen to report it ended.
    template <typename Fn>
    void runAction(Fn&& action) {
        // The spy exists before the action starts, so a signal sent during action() is counted as
        // well and no wait follows.
        QSignalSpy spy(m_screen, &ImportExportScreen::actionFinished);
        action();
        if (spy.isEmpty()) {
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_TRUE(spy.wait(20000));
        }
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_files.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile destructor closes the file on return, so the bytes are written out before the
        // caller uses the path.
        return path;
    }
    QString filePath(const QString& name) const { return m_files.path() + QLatin1Char('/') + name; }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void setLockedUntil(const QString& date) {
        CompanySettings settings = db().getCompanySettings();
        settings.lockedUntilDate = date;
        db().saveCompanySettings(settings);
    }
    // The statement must return a row with a number in its first column, such as SELECT COUNT(*).
    qint64 count(const char* sql) {
        SQLite::Statement q(db().database(), sql);
        q.executeStep();
        return q.getColumn(0).getInt64();
    }
    // Answers the next confirmation dialog once it shows; text receives its question.
    void answerNextConfirm(bool yes, QString* text = nullptr) {
        // Call this before the action that opens the dialog: the modal dialog blocks its caller,
        // and only the timer still runs inside its event loop. The window owns the timer, so
        // open() must come first.
        auto* timer = new QTimer(m_window.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, yes, text] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Not shown yet: the timer looks again 5 ms later.
            if (!dialog || !dialog->isVisible()) return;
            // Stopped before the click so that one call answers one dialog. deleteLater is needed
            // because the timer is still sending its own signal here.
            timer->stop();
            timer->deleteLater();
            if (text) *text = dialog->findChild<QLabel*>(QStringLiteral("confirmText"))->text();
            auto* button = dialog->findChild<QPushButton*>(
                yes ? QStringLiteral("confirmAccept") : QStringLiteral("confirmCancel"));
            if (button) {
                button->click();
            } else {
                // Without the expected button the dialog is closed anyway, so the test does not
                // hang in it.
                dialog->reject();
            }
        });
        timer->start();
    }
    QString barText() { return MessageBar::currentText(m_screen); }
    QColor barColor() { return MessageBar::currentColor(m_screen); }
    void screenshot(const QString& name) {
        m_window->resize(1280, 720);
        // Lets the resize and the layout take effect before the picture is taken.
        QApplication::processEvents();
        m_window->grab().save(QDir::tempPath() + QLatin1Char('/') + name);
    }

    int m_reloads = 0;
    ImportExportScreen* m_screen = nullptr;

  private:
    // The constructor uses the folder and the clock to build the database, so both must stay
    // declared before m_db.
    QTemporaryDir m_root;
    QTemporaryDir m_files;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    ScopedFakePlatformServices m_platform;
    std::unique_ptr<QWidget> m_window;
};

}  // namespace kassolto::test
