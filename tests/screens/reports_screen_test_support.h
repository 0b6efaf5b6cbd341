/*
 * Builds a reports screen over a temporary database and gives tests the means to drive it and read
 * it back. Tests call open() first, since the lookups, changeYear() and waitForLoad() go through
 * the screen pointer it sets. The arguments handed to the screen are kept, so a later year change
 * reuses the same database pointer and reload callback. Loading and confirmations both depend on
 * the event loop, which is why the helpers poll or queue a timer instead of checking once.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "database/database_helper.h"
#include "models/clock.h"
#include "screens/reports_screen.h"
#include "screens/sample_data.h"
#include "support/test_support.h"
#include "widgets/fake_platform_services.h"
#include "widgets/kpi_metric_card.h"

namespace kassolto::test {

// A reports screen in a 1280 × 720 window over a fresh database with the clock at 2025-06-15.
class ReportsScreenTest : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, so m_root and m_clock exist before m_db is
    // built from them.
    ReportsScreenTest()
        : m_clock(std::make_shared<FixedClock>(fixedNow())),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        m_db->database();
    }
    ~ReportsScreenTest() override { m_window.reset(); }

    DatabaseHelper& db() { return *m_db; }
    FakePlatformServices& platform() { return *m_platform; }
    int reloads() const { return m_reloads; }
    QString folder() const { return m_files.path(); }

    int seedSampleData(int year = 2025) {
        const CompanySettings settings = db().getCompanySettings();
        return SampleData::seedRealisticDemoData(db(), settings,
                                                 db().getAccounts(settings.chartOfAccounts), year);
    }

    // The window owns the screen as its child, so m_screen is only borrowed. A second call
    // replaces the window and with it the screen, which leaves earlier references dangling.
    ReportsScreen& open(int year = 2025) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        auto* layout = new QVBoxLayout(m_window.get());
        m_args.fiscalYear = year;
        m_args.db = m_db.get();
        m_args.onDataChanged = [this] { ++m_reloads; };
        m_screen = new ReportsScreen(m_args, m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(waitForLoad());
        return *m_screen;
    }
    ReportsScreen& screen() { return *m_screen; }
    QWidget& window() { return *m_window; }

    // Does not wait for a load that the new arguments may start; a test that reads results
    // afterwards calls waitForLoad() next.
    void changeYear(int year) {
        m_args.fiscalYear = year;
        m_screen->applyArgs(m_args);
    }

    bool waitForLoad() {
        return waitUntil([this] { return !m_screen->isLoading(); });
    }

    static bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms) return false;
            // Waiting through qWait keeps the event loop running; a plain sleep would hold back
            // queued work the condition may depend on.
            QTest::qWait(5);
        }
        return true;
    }

    // Answers the next confirmation with its confirming button or with "Abbrechen"; returns
    // the dialog's title and text through the pointers.
    static void answerConfirmation(bool confirm, QString* title = nullptr, QString* text = nullptr) {
        // Call this before the action that opens the dialog: the zero timer fires once an event
        // loop runs, which is then the dialog's own. The pointers are captured as they are, so
        // their targets must outlive that moment.
        QTimer::singleShot(0, [confirm, title, text] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QLatin1String("confirmDialog")) {
                ADD_FAILURE() << "no confirmation";
                return;
            }
            if (title) *title = dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text();
            if (text) *text = dialog->findChild<QLabel*>(QStringLiteral("confirmText"))->text();
            auto* button = dialog->findChild<QPushButton*>(
                confirm ? QStringLiteral("confirmAccept") : QStringLiteral("confirmCancel"));
            QTest::mouseClick(button, Qt::LeftButton);
        });
    }

    template <typename T = QWidget>
    T* find(const QString& name) {
        return m_screen->findChild<T*>(name);
    }
    void click(const QString& name) {
        auto* b = find<QAbstractButton>(name);
        // A failed ASSERT leaves only this helper, so the calling test carries on without the
        // click.
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }
    QString labelText(const QString& name) {
        auto* l = find<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    QStringList cardValues() {
        QStringList values;
        for (KpiMetricCard* card : m_screen->keyFigureCards()) values << card->value();
        return values;
    }

    std::vector<Row> auditRows(const QString& action) {
        return queryRows(db().database(),
                         QStringLiteral("SELECT action, record_id, details, table_name FROM "
                                        "audit_log WHERE action = '%1' ORDER BY id")
                             .arg(action));
    }

  private:
    QTemporaryDir m_root;
    QTemporaryDir m_files;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    ScopedFakePlatformServices m_platform;
    SectionArgs m_args;
    std::unique_ptr<QWidget> m_window;
    ReportsScreen* m_screen = nullptr;
    int m_reloads = 0;
};

}  // namespace kassolto::test
