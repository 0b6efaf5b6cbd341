// Screenshots of the five reports and the overview for looking at, written only when
// KASSOLTO_SCREENSHOT_DIR is set.
#include <QApplication>
#include <QTest>

#include "main/kassolto_app.h"
#include "main/main_window_test_support.h"
#include "screens/reports_screen.h"
#include "screens/sample_data.h"

namespace kassolto::test {
namespace {

TEST_F(MainWindowTest, ReportsAndOverviewScreenshots) {
    const QString dir = qEnvironmentVariable("KASSOLTO_SCREENSHOT_DIR");
    // The skip returns from the test at once, so a run without the variable seeds nothing and
    // writes no pictures.
    if (dir.isEmpty()) GTEST_SKIP() << "KASSOLTO_SCREENSHOT_DIR not set";
    const CompanySettings settings = db().getCompanySettings();
    SampleData::seedRealisticDemoData(db(), settings, db().getAccounts(settings.chartOfAccounts),
                                      2025);
    AssetItem laptop;
    laptop.assetNumber = QStringLiteral("ANL-101");
    laptop.name = QStringLiteral("Laptop Entwicklung");
    laptop.purchaseDate = QStringLiteral("2024-10-01");
    laptop.acquisitionNet = 1299.0;
    db().insertAsset(laptop);
    // The theme goes on before the window is opened, so the first picture already shows it.
    KassoltoApp::applyTheme(*static_cast<QApplication*>(QCoreApplication::instance()));

    AccountingMainScreen& main = openWindow();
    ASSERT_TRUE(waitForLoad(main));
    // Gives pending layout and paint events time to run before the window is grabbed.
    QTest::qWait(50);
    main.grab().save(dir + QStringLiteral("/overview.png"));

    main.setSelectedSection(6);
    // The cast yields null if section 6 shows some other screen, which the next check turns into a
    // failure.
    auto* reports = qobject_cast<ReportsScreen*>(main.currentScreen());
    ASSERT_NE(reports, nullptr);
    QElapsedTimer timer;
    // Running out of the ten seconds is no failure here; the pictures are then taken of whatever
    // is shown.
    timer.start();
    while (reports->isLoading() && timer.elapsed() < 10000) QTest::qWait(5);
    if (qEnvironmentVariableIsSet("KASSOLTO_DEBUG_WIDTHS")) {
        for (QWidget* w : reports->findChildren<QWidget*>()) {
            // Lists the widgets that ask for more than 700 pixels of width, by size hint or by
            // explicit minimum.
            if (w->minimumSizeHint().width() > 700 || w->minimumWidth() > 700)
                std::printf("%s %s %d %d\n", w->metaObject()->className(),
                            qPrintable(w->objectName()), w->minimumSizeHint().width(),
                            w->minimumWidth());
        }
    }
    for (const char* code : {"EUR", "USTVA", "ELSTER", "BWA", "SUSA"}) {
        reports->selectReport(QString::fromLatin1(code));
        QTest::qWait(50);
        main.grab().save(dir + QStringLiteral("/reports_%1.png").arg(QString::fromLatin1(code)));
    }
    reports->selectReport(QStringLiteral("EUR"));
    // A second EUR picture with the detail view off, under its own name so that reports_EUR.png
    // from the loop stays.
    reports->setEuerDetailView(false);
    QTest::qWait(50);
    main.grab().save(dir + QStringLiteral("/reports_EUR_lines.png"));
}

}  // namespace
}  // namespace kassolto::test
