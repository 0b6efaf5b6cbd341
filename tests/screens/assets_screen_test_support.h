/*
 * Runs the real screen against a temporary database and lets tests drive it through its widgets. A
 * test usually fills the database first, then calls openScreen(), which shows the screen and waits
 * until its load is over; the widget helpers work on the screen opened last. Database and fixture
 * share one clock object, so setting the clock moves the date for both. Dialogs block the click
 * that opens them, so they are answered from a timer queued beforehand.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "database/database_helper.h"
#include "models/clock.h"
#include "screens/assets_recurring_screen.h"
#include "support/test_support.h"

namespace kassolto::test {

// The assets and recurring screen in a 1280 x 720 window over a fresh database; today is
// 2025-05-15 unless a test sets the clock.
class AssetsScreenTest : public ::testing::Test {
  protected:
    AssetsScreenTest()
        : m_clock(std::make_shared<FixedClock>(QDateTime(QDate(2025, 5, 15), QTime(9, 0)))),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        m_db->database();
    }
    ~AssetsScreenTest() override {
        // The window goes first because the screen inside it holds a plain pointer to the
        // database, which is still alive here. Events left over are then run before the other
        // members are destroyed.
        m_window.reset();
        QApplication::processEvents();
    }

    DatabaseHelper& db() { return *m_db; }
    FixedClock& clock() { return *m_clock; }
    std::shared_ptr<const Clock> sharedClock() const { return m_clock; }
    int reloads() const { return m_reloads; }
    QWidget& window() { return *m_window; }

    // Opens the section as the main window would and waits for its opening sequence.
    AssetsRecurringScreen& openScreen(int fiscalYear = 2025) {
        // Closing the previous window also deletes its screen, so references from an earlier
        // openScreen() end here. The reload count is not reset and adds up over several openings.
        m_window.reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        SectionArgs args;
        args.fiscalYear = fiscalYear;
        args.db = m_db.get();
        args.onDataChanged = [this] { ++m_reloads; };
        // The window owns the screen; m_screen only borrows it. The geometry leaves 16 pixels on
        // each side: 16 + 1248 + 16 = 1280 and 16 + 688 + 16 = 720.
        m_screen = new AssetsRecurringScreen(args, m_window.get());
        m_screen->setGeometry(16, 16, 1248, 688);
        m_window->show();
        if (!m_openWithoutWaiting) {
            EXPECT_TRUE(waitUntil([this] { return !m_screen->isLoading(); }));
        }
        return *m_screen;
    }
    AssetsRecurringScreen& screen() { return *m_screen; }

    // Tests the condition before the time, so one that already holds returns at once. qWait() runs
    // the event loop between checks, which lets timers and queued calls make progress.
    static bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms) return false;
            QTest::qWait(5);
        }
        return true;
    }

    // Runs trigger; answer gets the modal dialog it opens.
    static void withModal(const std::function<void()>& trigger,
                          const std::function<void(QWidget*)>& answer) {
        bool answered = false;
        // Queued before trigger() because that call does not return while the dialog is open; the
        // timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) answer(modal);
            answered = true;
            // A dialog the answer left open would keep trigger() from returning.
            if (modal && modal->isVisible()) modal->close();
        });
        trigger();
        EXPECT_TRUE(answered);
    }

    template <typename T = QWidget>
    T* find(const char* name) {
        return m_screen->findChild<T*>(QString::fromLatin1(name));
    }

    void click(const char* name) {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    // Reads the settings first and changes one field, so the others are written back as they were.
    void setLockedUntil(const QString& date) {
        CompanySettings settings = db().getCompanySettings();
        settings.lockedUntilDate = date;
        db().saveCompanySettings(settings);
    }

    static RecurringBookingItem monthly(const QString& title, const QString& due,
                                        const QString& interval = QStringLiteral("MONTHLY")) {
        RecurringBookingItem t;
        t.title = title;
        t.interval = interval;
        t.nextDueDate = due;
        t.counterAccount = QStringLiteral("4920");
        t.grossAmount = 119.0;
        t.netAmount = 100.0;
        return t;
    }

    static AssetItem asset(const QString& number, const QString& name, const QString& date,
                           double net, const QString& method = QStringLiteral("LINEAR")) {
        AssetItem a;
        a.assetNumber = number;
        a.name = name;
        a.purchaseDate = date;
        a.acquisitionNet = net;
        a.depreciationMethod = method;
        return a;
    }

    // Set before openScreen() by a test that wants to see the screen while it is still loading.
    bool m_openWithoutWaiting = false;

  private:
    // The order of these members matters: the database is built from the directory and the clock,
    // and since destruction runs backwards it is gone before the directory is removed.
    QTemporaryDir m_root;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<QWidget> m_window;
    AssetsRecurringScreen* m_screen = nullptr;
    int m_reloads = 0;
};

}  // namespace kassolto::test
