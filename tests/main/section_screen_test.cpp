/*
 * Checks how a section screen takes in new arguments and how the registry builds the screen for
 * each navigation index. A recording subclass counts the hooks that applyArgs() calls when the
 * year, settings or accounts differ from those it held, and notes whether args() was already up to
 * date at that moment. In the other direction, notifyDataChanged() has to reach the callback given
 * in the arguments. The registry test builds real screens over a temporary database.
 */
#include "screens/section_screen.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>

#include "database/database_helper.h"
#include "screens/assets_recurring_screen.h"
#include "screens/contacts_screen.h"
#include "screens/gobd_backup_screen.h"
#include "screens/import_export_screen.h"
#include "screens/invoices_screen.h"
#include "screens/journal_screen.h"
#include "screens/overview_screen.h"
#include "screens/reports_screen.h"
#include "screens/section_registry.h"
#include "screens/settings_screen.h"
#include "widgets/navigation_section.h"

namespace kassolto {
namespace {

// Records the calls of the hooks. The first using declaration makes notifyDataChanged() callable
// from the tests, the second takes over the base constructors.
class RecordingScreen : public SectionScreen {
  public:
    using SectionScreen::notifyDataChanged;
    using SectionScreen::SectionScreen;
    std::vector<int> years;
    int settingsCalls = 0;
    int rebuilds = 0;
    // Starts true and is only ever combined with "and", so a single hook that sees old arguments
    // leaves it false for good.
    bool argsCurrentInHook = true;

  protected:
    void setFiscalYear(int year) override {
        years.push_back(year);
        argsCurrentInHook = argsCurrentInHook && args().fiscalYear == year;
    }
    void setSettings(const std::shared_ptr<const CompanySettings>& settings,
                     const std::shared_ptr<const std::vector<AccountItem>>& accounts) override {
        ++settingsCalls;
        // Compares the shared pointers and not what they point to: the hook must see the very
        // objects it was handed.
        argsCurrentInHook =
            argsCurrentInHook && args().settings == settings && args().accounts == accounts;
    }
    void mainDataRebuilt() override { ++rebuilds; }
};

// Every call creates new settings and accounts objects, so the results of two calls differ even
// for the same year. The database is left to the caller.
SectionArgs argsFor(int year) {
    SectionArgs args;
    args.fiscalYear = year;
    args.settings = std::make_shared<const CompanySettings>();
    args.accounts = std::make_shared<const std::vector<AccountItem>>();
    return args;
}

TEST(SectionScreenTest, ApplyArgsCallsOnlyTheHooksOfWhatChanged) {
    SectionArgs args = argsFor(2025);
    RecordingScreen screen(args);

    screen.applyArgs(args);  // a rebuild with nothing new
    // Also shows that the constructor calls none of the year hooks. mainDataRebuilt() runs even
    // though nothing changed.
    EXPECT_TRUE(screen.years.empty());
    EXPECT_EQ(screen.settingsCalls, 0);
    EXPECT_EQ(screen.rebuilds, 1);

    args.fiscalYear = 2024;
    screen.applyArgs(args);
    EXPECT_EQ(screen.years, std::vector<int>{2024});
    EXPECT_EQ(screen.settingsCalls, 0);

    // A new settings object counts as new even when its content is equal.
    args.settings = std::make_shared<const CompanySettings>(*args.settings);
    screen.applyArgs(args);
    EXPECT_EQ(screen.settingsCalls, 1);

    args.accounts = std::make_shared<const std::vector<AccountItem>>();
    screen.applyArgs(args);
    // Settings and accounts share one hook, so new accounts alone raise the count from 1 to 2.
    EXPECT_EQ(screen.settingsCalls, 2);
    EXPECT_EQ(screen.years, std::vector<int>{2024});
    // One for each of the four applyArgs() calls, whatever they changed.
    EXPECT_EQ(screen.rebuilds, 4);
    EXPECT_TRUE(screen.argsCurrentInHook);
}

TEST(SectionScreenTest, DataChangedReachesTheCallbackAndIsSafeWithoutOne) {
    SectionArgs args = argsFor(2025);
    RecordingScreen without(args);
    without.notifyDataChanged();

    int calls = 0;
    // Set before the second screen is built, since the screen gets its arguments in the
    // constructor.
    args.onDataChanged = [&calls] { ++calls; };
    RecordingScreen with(args);
    with.notifyDataChanged();
    EXPECT_EQ(calls, 1);
}

TEST(SectionRegistryTest, EverySectionGetsItsScreenAndOtherIndexesAnEmptyOne) {
    QTemporaryDir root;
    // Declared ahead of the screens, which are destroyed at the end of each pass, so the database
    // outlives them.
    DatabaseHelper db(root.path());
    SectionArgs args = argsFor(2025);
    args.db = &db;
    for (int index = 0; index < NavigationSection::kCount; ++index) {
        SCOPED_TRACE(index);
        std::unique_ptr<SectionScreen> screen(SectionRegistry::createScreen(index, args));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->objectName(), QStringLiteral("section%1").arg(index));
        EXPECT_EQ(screen->fiscalYear(), 2025);
        const QObject* object = screen.get();
        // Makes all nine casts and picks the one at index, so their order has to follow the
        // navigation order. If kCount grows without a new line here, the added entries are false
        // and the test fails; if it shrinks, the list no longer compiles.
        const bool expectedType = std::array<bool, NavigationSection::kCount>{
            qobject_cast<const OverviewScreen*>(object) != nullptr,
            qobject_cast<const JournalScreen*>(object) != nullptr,
            qobject_cast<const AssetsRecurringScreen*>(object) != nullptr,
            qobject_cast<const InvoicesScreen*>(object) != nullptr,
            qobject_cast<const ContactsScreen*>(object) != nullptr,
            qobject_cast<const ImportExportScreen*>(object) != nullptr,
            qobject_cast<const ReportsScreen*>(object) != nullptr,
            qobject_cast<const GobdBackupScreen*>(object) != nullptr,
            qobject_cast<const SettingsScreen*>(object) != nullptr,
        }[index];
        EXPECT_TRUE(expectedType);
    }
    // The neighbours of the valid range 0 to 8. They must yield a screen without children rather
    // than null.
    for (int index : {-1, 9}) {
        std::unique_ptr<SectionScreen> screen(SectionRegistry::createScreen(index, args));
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->children().isEmpty());
    }
}

}  // namespace
}  // namespace kassolto
