// Screenshots of both tabs for looking at, written only when KASSOLTO_SCREENSHOT_DIR is set.
#include <QAbstractItemView>
#include <QComboBox>

#include "assets_screen_test_support.h"
#include "main/accounting_main_screen.h"
#include "main/kassolto_app.h"

namespace kassolto::test {
namespace {

// Builds its own main window instead of calling openScreen(), so the fixture's find() and click()
// have no screen to work on and widgets are looked up from section. The rows are chosen for
// variety: three depreciation methods, three intervals, an inactive template and an income.
TEST_F(AssetsScreenTest, ScreenshotsOfBothTabs) {
    const QString dir = qEnvironmentVariable("KASSOLTO_SCREENSHOT_DIR");
    // Skipping leaves the test before anything is inserted or shown.
    if (dir.isEmpty()) GTEST_SKIP() << "KASSOLTO_SCREENSHOT_DIR not set";
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("Laptop Entwicklung"),
                           QStringLiteral("2024-10-01"), 1299.0));
    AssetItem plotter = asset(QStringLiteral("ANL-102"), QStringLiteral("Schneideplotter"),
                              QStringLiteral("2025-02-12"), 2400.0);
    plotter.category = QStringLiteral("MASCHINEN");
    plotter.usefulLifeYears = 5;
    plotter.notes = QStringLiteral("SN 4711-XK");
    db().insertAsset(plotter);
    db().insertAsset(asset(QStringLiteral("ANL-103"), QStringLiteral("Bürostuhl"),
                           QStringLiteral("2025-03-03"), 649.0, QStringLiteral("GWG")));
    db().insertAsset(asset(QStringLiteral("ANL-104"), QStringLiteral("Monitor-Set"),
                           QStringLiteral("2024-06-20"), 900.0, QStringLiteral("POOL_5Y")));
    // monthly() presets 119 gross over 100 net. Rent has equal amounts, so the rate is set to 0
    // along with them to keep the three consistent.
    RecurringBookingItem rent = monthly(QStringLiteral("Miete Büro"), QStringLiteral("2025-06-01"));
    rent.counterAccount = QStringLiteral("4210");
    rent.grossAmount = 850.0;
    rent.netAmount = 850.0;
    rent.taxRate = 0;
    db().insertRecurringBooking(rent);
    db().insertRecurringBooking(
        monthly(QStringLiteral("Internet & Mobilfunk"), QStringLiteral("2025-05-28")));
    // Its date, 2025-03-10, is before the fixture's today of 2025-05-15, but the template is
    // inactive.
    RecurringBookingItem hosting = monthly(
        QStringLiteral("Cloud-Hosting"), QStringLiteral("2025-03-10"), QStringLiteral("QUARTERLY"));
    hosting.isActive = false;
    hosting.accountChannel = QStringLiteral("CASH");
    db().insertRecurringBooking(hosting);
    RecurringBookingItem income = monthly(QStringLiteral("Wartungsvertrag Kunde"),
                                          QStringLiteral("2025-01-05"), QStringLiteral("YEARLY"));
    income.isIncome = true;
    income.counterAccount = QStringLiteral("8400");
    db().insertRecurringBooking(income);
    // The due date 2025-01-05 lies inside the locked period; the other three templates are due
    // after it.
    setLockedUntil(QStringLiteral("2025-01-31"));  // keeps the yearly one due

    // Applied before the main window is built, so its widgets are created under the theme.
    KassoltoApp::applyTheme(*static_cast<QApplication*>(QCoreApplication::instance()));
    AccountingMainScreen main(db(), sharedClock());
    main.setUpdateCheckEnabled(false);
    main.setSelectedSection(2);
    main.resize(1280, 720);
    main.show();
    // The main window and its section load separately, so both must be done. Until the right
    // section is current the cast gives null, and the code below dereferences it without another
    // check.
    ASSERT_TRUE(waitUntil([&] {
        auto* shown = qobject_cast<AssetsRecurringScreen*>(main.currentScreen());
        return !main.isLoading() && shown && !shown->isLoading();
    }));
    auto* section = qobject_cast<AssetsRecurringScreen*>(main.currentScreen());
    // Lets pending layout and paint events run before the picture is taken.
    QTest::qWait(50);
    main.grab().save(dir + QStringLiteral("/assets_tab.png"));
    section->findChild<QAbstractButton*>(QStringLiteral("tabRecurring"))->click();
    QTest::qWait(50);
    main.grab().save(dir + QStringLiteral("/recurring_tab.png"));
    // The picture has to be taken inside the answer, while the dialog is open; withModal() closes
    // it afterwards without saving.
    withModal(
        [&] {
            section->findChild<QAbstractButton*>(QStringLiteral("newRecurringButton"))->click();
        },
        [&](QWidget* dialog) {
            QTest::qWait(50);
            dialog->grab().save(dir + QStringLiteral("/template_dialog.png"));
        });
    section->findChild<QAbstractButton*>(QStringLiteral("tabAssets"))->click();
    QTest::qWait(20);
    withModal(
        [&] { section->findChild<QAbstractButton*>(QStringLiteral("newAssetButton"))->click(); },
        [&](QWidget* dialog) {
            QTest::qWait(50);
            dialog->grab().save(dir + QStringLiteral("/asset_dialog.png"));
            auto* box = dialog->findChild<QComboBox*>(QStringLiteral("assetExpenseAccountBox"));
            // The list opens as a window of its own and is not part of the dialog's picture, hence
            // the grab through the view's window.
            box->showPopup();
            QTest::qWait(50);
            box->view()->window()->grab().save(dir + QStringLiteral("/account_list.png"));
            box->hidePopup();
        });
}

}  // namespace
}  // namespace kassolto::test
