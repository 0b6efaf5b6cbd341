/*
 * Covers recurring booking templates from the dialog to the overview figures. Form values are
 * turned into a template with parsed amounts, the template's due date and active flag give its
 * status, and the figures count those states next to the asset sums. Accounts, rates and labels
 * that the dialog offers are checked separately. The functions get the day, chart and tax mode as
 * arguments, so each case is self-contained.
 */
#include "services/recurring_rules.h"

#include <gtest/gtest.h>

#include "services/assets_recurring_figures.h"
#include "support/test_support.h"

namespace kassolto {
namespace {

AccountItem account(const char* number, const char* type) {
    AccountItem a;
    a.accountNumber = QString::fromLatin1(number);
    a.accountType = QString::fromLatin1(type);
    return a;
}

// Sets just the two fields that decide the status, and the rest keeps its defaults.
RecurringBookingItem templateDue(const char* due, bool active = true) {
    RecurringBookingItem t;
    t.nextDueDate = QString::fromLatin1(due);
    t.isActive = active;
    return t;
}

TEST(RecurringRulesTest, DueAndRowStatus) {
    struct Case {
        const char* due;
        bool active;
        RecurringRules::RowStatus status;
    };
    const QString today = QStringLiteral("2025-05-15");
    // The due day itself already counts as due. Pausing outranks the date, so the overdue template
    // of January reads Paused.
    const std::vector<Case> cases = {
        {"2025-05-14", true, RecurringRules::RowStatus::Due},
        {"2025-05-15", true, RecurringRules::RowStatus::Due},
        {"2025-05-16", true, RecurringRules::RowStatus::Active},
        {"2025-01-01", false, RecurringRules::RowStatus::Paused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        const RecurringBookingItem t = templateDue(c.due, c.active);
        EXPECT_EQ(RecurringRules::rowStatus(t, today), c.status);
        // isDue has to agree with the status in both directions, so a paused template is not due
        // either.
        EXPECT_EQ(RecurringRules::isDue(t, today), c.status == RecurringRules::RowStatus::Due);
    }
}

TEST(RecurringRulesTest, BuiltTemplateFromTheDialogValues) {
    struct Case {
        const char* gross;
        bool smallBusiness;
        double rate;
        bool valid;
        double net, storedGross, storedRate;
    };
    // The entered amount is gross, and the net is rounded to cents: 49.90 / 1.19 = 41.9327…
    // becomes 41.93. A comma or a dot may mark the decimals and outer blanks are ignored, but a
    // thousands dot together with a comma is refused. "inf" and "nan" need their own rejection,
    // because Qt's number parsing accepts them. Zero and negative amounts give no template.
    const std::vector<Case> cases = {
        {"49,90", false, 19, true, 41.93, 49.90, 19},
        {" 49.90 ", false, 19, true, 41.93, 49.90, 19},
        {"119", false, 19, true, 100.0, 119.0, 19},
        {"107", false, 7, true, 100.0, 107.0, 7},
        {"50", false, 0, true, 50.0, 50.0, 0},
        {"119", true, 19, true, 119.0, 119.0, 0},  // § 19: rate 0, net = gross
        {"1.234,56", false, 19, false, 0, 0, 0},
        {"inf", false, 19, false, 0, 0, 0},
        {"nan", false, 19, false, 0, 0, 0},
        {"0", false, 19, false, 0, 0, 0},
        {"-5", false, 19, false, 0, 0, 0},
        {"abc", false, 19, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gross);
        RecurringTemplateForm form;
        form.title = QStringLiteral("  Internet  ");
        form.grossText = QString::fromLatin1(c.gross);
        form.interval = QStringLiteral("QUARTERLY");
        form.firstDueDate = QStringLiteral("2025-03-15");
        form.channel = QStringLiteral("CASH");
        form.income = true;
        form.rate = c.rate;
        form.account = QStringLiteral("8400");
        const auto built = RecurringRules::buildTemplate(form, c.smallBusiness);
        // An invalid amount gives no template at all, so the field checks are skipped for those
        // rows.
        ASSERT_EQ(built.has_value(), c.valid);
        if (!built) continue;
        // The title loses its outer blanks.
        EXPECT_EQ(built->title, QStringLiteral("Internet"));
        EXPECT_DOUBLE_EQ(built->netAmount, c.net);
        EXPECT_DOUBLE_EQ(built->grossAmount, c.storedGross);
        // The stored rate can differ from the form's: with § 19 the 19 becomes 0.
        EXPECT_DOUBLE_EQ(built->taxRate, c.storedRate);
        EXPECT_EQ(built->interval, QStringLiteral("QUARTERLY"));
        EXPECT_EQ(built->nextDueDate, QStringLiteral("2025-03-15"));
        EXPECT_EQ(built->accountChannel, QStringLiteral("CASH"));
        EXPECT_TRUE(built->isIncome);
        EXPECT_EQ(built->counterAccount, QStringLiteral("8400"));
        EXPECT_TRUE(built->isActive);
        // A template built from the form has no id yet.
        EXPECT_FALSE(built->id.has_value());
    }
    // The amount is valid here, so the refusal comes from the title, which is empty once trimmed.
    RecurringTemplateForm blank;
    blank.title = QStringLiteral("   ");
    blank.grossText = QStringLiteral("10");
    EXPECT_FALSE(RecurringRules::buildTemplate(blank, false).has_value());
}

TEST(RecurringRulesTest, StartAndFallbackAccount) {
    // The preferred account is second in both lists, so simply taking the first entry would fail.
    const std::vector<AccountItem> skr03 = {account("3000", "EXPENSE"), account("4920", "EXPENSE")};
    const std::vector<AccountItem> skr04 = {account("5100", "EXPENSE"), account("6805", "EXPENSE")};
    const std::vector<AccountItem> other = {account("4100", "EXPENSE")};
    EXPECT_EQ(RecurringRules::startAccount(QStringLiteral("SKR03"), skr03), QStringLiteral("4920"));
    EXPECT_EQ(RecurringRules::startAccount(QStringLiteral("SKR04"), skr04), QStringLiteral("6805"));
    // 6805 is not offered here, so the first choice takes its place.
    EXPECT_EQ(RecurringRules::startAccount(QStringLiteral("SKR04"), other), QStringLiteral("4100"));
    // No choices: the preferred number stays.
    EXPECT_EQ(RecurringRules::startAccount(QStringLiteral("SKR03"), {}), QStringLiteral("4920"));
    // A number that is not among the choices is replaced in the same way.
    EXPECT_EQ(RecurringRules::accountAmongChoices(QStringLiteral("4920"), other),
              QStringLiteral("4100"));
}

TEST(RecurringRulesTest, RateChoicesAndLabels) {
    const auto small = RecurringRules::taxRateChoices(true);
    // The size is asserted first, since the labels are then read by position. The order is fixed
    // too, with 19 % in front.
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].label, QStringLiteral("0 % (§ 19 UStG)"));
    const auto regular = RecurringRules::taxRateChoices(false);
    ASSERT_EQ(regular.size(), 3u);
    EXPECT_EQ(regular[0].label, QStringLiteral("19 % USt/VSt"));
    EXPECT_EQ(regular[1].label, QStringLiteral("7 % USt/VSt"));
    EXPECT_EQ(regular[2].label, QStringLiteral("0 % steuerfrei"));
    EXPECT_EQ(RecurringRules::intervalLabel(QStringLiteral("HALF_YEARLY")),
              QStringLiteral("Halbjährlich"));
    // An unknown interval falls back to monthly, and a channel other than CASH reads as Bank.
    EXPECT_EQ(RecurringRules::intervalLabel(QStringLiteral("WEEKLY")), QStringLiteral("Monatlich"));
    EXPECT_EQ(RecurringRules::channelWord(QStringLiteral("CASH")), QStringLiteral("Kasse"));
    EXPECT_EQ(RecurringRules::channelWord(QStringLiteral("GENERAL")), QStringLiteral("Bank"));
}

TEST(AssetsRecurringFiguresTest, SumsEveryAssetAndCountsDueActiveTemplates) {
    // Useful life and method keep their defaults, and the expected figures match three years: 1200
    // / 3 = 400 for 2025. The purchase year takes the six months from July, 200, so 1200 - 200 -
    // 400 = 600 remain.
    AssetItem linear;
    linear.purchaseDate = QStringLiteral("2024-07-15");
    linear.acquisitionNet = 1200.0;
    AssetItem later;  // bought after the year: counts only in the acquisition sum
    later.purchaseDate = QStringLiteral("2026-02-01");
    later.acquisitionNet = 500.0;
    // Against 15 May the first template is due, the second is active but not yet due, and the
    // third is paused. That makes three templates, two active and one due.
    const std::vector<RecurringBookingItem> templates = {
        templateDue("2025-05-01"), templateDue("2025-05-20"), templateDue("2025-01-01", false)};
    const auto f = AssetsRecurringFigures::compute({linear, later}, templates, 2025,
                                                   QStringLiteral("2025-05-15"));
    EXPECT_EQ(f.assetCount, 2);
    EXPECT_DOUBLE_EQ(f.acquisition, 1700.0);
    EXPECT_DOUBLE_EQ(f.depreciation, 400.0);
    // The later asset adds nothing to the book value, although its 500 is in the acquisition sum.
    EXPECT_DOUBLE_EQ(f.bookValue, 600.0);
    EXPECT_EQ(f.templateCount, 3);
    EXPECT_EQ(f.active, 2);
    EXPECT_EQ(f.due, 1);
}

}  // namespace
}  // namespace kassolto
