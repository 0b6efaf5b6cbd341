#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

#include "database/database_helper.h"
#include "main/accounting_main_screen.h"
#include "models/clock.h"
#include "support/test_support.h"

namespace kassolto::test {

// A main window over a fresh database in a temporary folder, with the clock fixed at
// 2025-06-15 10:30.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest()
        : m_clock(std::make_shared<FixedClock>(fixedNow())),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        m_db->database();
    }

    DatabaseHelper& db() { return *m_db; }
    FixedClock& clock() { return *m_clock; }

    AccountingMainScreen& openWindow() {
        m_window = std::make_unique<AccountingMainScreen>(*m_db, m_clock);
        m_window->setUpdateCheckEnabled(false);
        m_window->resize(1280, 720);
        m_window->show();
        return *m_window;
    }
    AccountingMainScreen& window() { return *m_window; }

    // Waits until the next load has been applied.
    static bool waitForLoad(AccountingMainScreen& window) {
        QSignalSpy spy(&window, &AccountingMainScreen::dataLoaded);
        return spy.wait(20000);
    }

  private:
    QTemporaryDir m_root;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<AccountingMainScreen> m_window;  // goes before the database
};

}  // namespace kassolto::test
