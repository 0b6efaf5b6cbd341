/*
 * Sets up the database in a temporary folder, builds the journal screen over it on request and
 * gives tests short ways to work both. A test fills the database, calls open() and then uses
 * screen(), card() and form(), which are valid only after that call. Loading ends later with the
 * dataLoaded signal, so the helpers wait for it, ten seconds at most, before a test reads results.
 */
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "database/database_helper.h"
#include "models/clock.h"
#include "screens/journal_entry_card.h"
#include "screens/journal_screen.h"
#include "screens/searchable_account_field.h"
#include "services/journal_form_controller.h"
#include "support/test_support.h"
#include "widgets/message_bar.h"

namespace kassolto::test {

// A journal screen in a 1280 × 720 window over a fresh database with the clock at
// 2025-06-15 10:30.
class JournalScreenTest : public ::testing::Test {
  protected:
    // The folder and the clock are declared before the database helper, so they exist when it is
    // built. Destruction runs in reverse, so the helper goes before its folder is removed.
    JournalScreenTest()
        : m_clock(std::make_shared<FixedClock>(fixedNow())),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        m_db->database();
    }
    // The window owns the screen. It goes first, while the database and the call counter that the
    // screen refers to still exist.
    ~JournalScreenTest() override { m_window.reset(); }

    DatabaseHelper& db() { return *m_db; }
    FixedClock& clock() { return *m_clock; }
    const QString& rootPath() const { return m_rootPath; }

    // May be called again within a test: the new window replaces the old one, which takes its
    // screen along, so references from an earlier call are then invalid.
    JournalScreen& open(int fiscalYear = 2025, MainWindowData* mainData = nullptr) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        SectionArgs args;
        args.fiscalYear = fiscalYear;
        args.db = m_db.get();
        args.mainData = mainData;
        args.onDataChanged = [this] { ++dataChangedCalls; };
        m_screen = new JournalScreen(args, m_window.get());
        m_screen->setGeometry(0, 0, 1280, 720);
        m_window->show();
        EXPECT_TRUE(waitForLoad());
        return *m_screen;
    }
    JournalScreen& screen() { return *m_screen; }
    JournalEntryCard& card() { return *m_screen->entryCard(); }
    JournalFormController& form() { return m_screen->form(); }

    // Returns at once when nothing is loading, since a spy created then would wait for a signal
    // that has already passed.
    bool waitForLoad() {
        if (!m_screen->isLoading()) return true;
        QSignalSpy spy(m_screen, &JournalScreen::dataLoaded);
        return spy.wait(10000);
    }
    // The screen's own reload, awaited.
    void reload() {
        // The spy must exist before loadData(), or the signal could be missed.
        QSignalSpy spy(m_screen, &JournalScreen::dataLoaded);
        m_screen->loadData();
        ASSERT_TRUE(spy.wait(10000));
    }
    // Clicks "Buchen" and waits for the reload that follows a stored booking.
    void clickSave() {
        QTest::mouseClick(card().saveButton(), Qt::LeftButton);
        // A refused save starts no load, and waiting for one would only run into the time limit.
        if (m_screen->isLoading()) {
            ASSERT_TRUE(waitForLoad());
        }
    }
    QString message() const { return MessageBar::currentText(m_window.get()); }
    QColor messageColor() const { return MessageBar::currentColor(m_window.get()); }

    qint64 store(JournalEntry e) {
        // Fills in only what the caller left empty and returns the id of the new row.
        if (e.documentDate.isEmpty()) e.documentDate = e.bookingDate;
        if (e.createdAt.isEmpty()) e.createdAt = QStringLiteral("2025-01-01T08:00:00.000");
        return db().insertJournalEntry(e);
    }
    // Leaves net and tax amount unset; tests that check tax figures set them.
    static JournalEntry booking(const char* number, const char* date, const char* debit,
                                const char* credit, double gross, const char* taxCase,
                                const char* text, const char* channel = "BANK") {
        JournalEntry e;
        e.docNumber = QString::fromUtf8(number);
        e.bookingDate = QString::fromUtf8(date);
        e.debitAccount = QString::fromUtf8(debit);
        e.creditAccount = QString::fromUtf8(credit);
        e.grossAmount = gross;
        e.taxCase = QString::fromUtf8(taxCase);
        e.description = QString::fromUtf8(text);
        e.accountChannel = QString::fromUtf8(channel);
        return e;
    }

    // Runs act on the next modal dialog as soon as it is shown (up to two seconds).
    static void whenModal(std::function<void(QWidget*)> act) {
        auto* timer = new QTimer(qApp);
        // Shared through a pointer because the lambda may be copied.
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, qApp, [timer, act, tries] {
            QWidget* modal = QApplication::activeModalWidget();
            // Looks every 10 ms, so 200 empty looks make the two seconds.
            if (!modal && ++*tries <= 200) return;
            // Stopped before act runs, as act may process events and would otherwise be called
            // again.
            timer->stop();
            timer->deleteLater();
            if (!modal) {
                ADD_FAILURE() << "no modal dialog";
                return;
            }
            act(modal);
        });
        timer->start(10);
    }

    // Counts the screen's change reports over the whole test.
    int dataChangedCalls = 0;

  private:
    QTemporaryDir m_root;
    QString m_rootPath = m_root.path();
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<QWidget> m_window;
    JournalScreen* m_screen = nullptr;
};

}  // namespace kassolto::test
