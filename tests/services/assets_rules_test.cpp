/*
 * Checks the fixed-asset rules on plain values: what a depreciation method sets by default, how a
 * useful life is read from text, how dialog input becomes an asset, and which assets are due in a
 * year. Table rows are named in the failure trace. The last test feeds the chosen candidates into
 * the total, so both calls need the same year.
 */
#include "services/assets_rules.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kassolto {
namespace {

// In these cases the chart changes only the accounts, while the life follows the method: GWG has
// 0480 and 4855 under SKR03, 0670 and 6260 under SKR04, and life 1 under both.
TEST(AssetsRulesTest, MethodDefaultsPerChart) {
    struct Case {
        const char* method;
        bool skr04;
        const char* assetAccount;
        const char* expenseAccount;
        const char* life;  // nullptr: unchanged
    };
    const std::vector<Case> cases = {
        {"LINEAR", false, "0420", "4830", nullptr}, {"GWG", false, "0480", "4855", "1"},
        {"POOL_5Y", false, "0485", "4862", "5"},    {"LINEAR", true, "0650", "6220", nullptr},
        {"GWG", true, "0670", "6260", "1"},         {"POOL_5Y", true, "0675", "6264", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.skr04 ? " SKR04" : " SKR03"));
        const auto d = AssetsRules::defaultsForMethod(QString::fromLatin1(c.method), c.skr04);
        EXPECT_EQ(d.assetAccount, QString::fromLatin1(c.assetAccount));
        EXPECT_EQ(d.expenseAccount, QString::fromLatin1(c.expenseAccount));
        EXPECT_EQ(d.usefulLifeText.has_value(), c.life != nullptr);
        if (c.life) {
            EXPECT_EQ(*d.usefulLifeText, QString::fromLatin1(c.life));
        }
    }
}

TEST(AssetsRulesTest, CategoryLivesAndLifeClamp) {
    EXPECT_EQ(AssetsRules::categoryLife(QStringLiteral("EDV")), 3);
    EXPECT_EQ(AssetsRules::categoryLife(QStringLiteral("SOFTWARE")), 3);
    EXPECT_EQ(AssetsRules::categoryLife(QStringLiteral("FAHRZEUG")), 6);
    EXPECT_EQ(AssetsRules::categoryLife(QStringLiteral("MASCHINEN")), 5);
    EXPECT_EQ(AssetsRules::categoryLife(QStringLiteral("BUERO")), 5);
    struct Case {
        const char* text;
        qint64 years;
    };
    // Text that is not a whole number gives 3, so 2.5 is not cut to 2. Whole numbers may have
    // blanks around them and are held between 1 and 50: -4 becomes 1, 99 becomes 50.
    for (const Case& c : std::vector<Case>{{"abc", 3},
                                           {"", 3},
                                           {"2.5", 3},
                                           {" 7 ", 7},
                                           {"0", 1},
                                           {"-4", 1},
                                           {"99", 50},
                                           {"50", 50}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AssetsRules::usefulLifeFromText(QString::fromLatin1(c.text)), c.years);
    }
}

TEST(AssetsRulesTest, BuiltAssetFromTheDialogValues) {
    struct Case {
        const char* net;
        const char* number;
        bool valid;
        double storedNet;
        const char* storedNumber;
    };
    // Comma or dot may mark the decimals, but a thousands dot beside a decimal comma is refused.
    // Net is rounded to cents, so 99,999 is stored as 100.00. Zero, inf and nan give no asset. An
    // empty number takes the suggested ANL-104; a typed one is trimmed and kept.
    const std::vector<Case> cases = {
        {"1299,00", "", true, 1299.0, "ANL-104"},
        {"1299.00", " ANL-0500 ", true, 1299.0, "ANL-0500"},
        {"99,999", "", true, 100.0, "ANL-104"},
        {"1.299,00", "", false, 0, ""},
        {"inf", "", false, 0, ""},
        {"nan", "", false, 0, ""},
        {"0", "", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        AssetsForm form;
        form.number = QString::fromLatin1(c.number);
        form.name = QStringLiteral(" Laptop ");
        form.category = QStringLiteral("EDV");
        form.purchaseDate = QStringLiteral("2025-05-15");
        form.netText = QString::fromLatin1(c.net);
        // Lies above the limit so that the 50 expected below proves the clamp applies here too.
        form.usefulLifeText = QStringLiteral("99");
        form.method = QStringLiteral("LINEAR");
        form.assetAccount = QStringLiteral("0420");
        form.expenseAccount = QStringLiteral("4830");
        form.notes = QStringLiteral(" SN 1 ");
        const auto built = AssetsRules::buildAsset(form, QStringLiteral("ANL-104"));
        ASSERT_EQ(built.has_value(), c.valid);
        if (!built) continue;
        EXPECT_EQ(built->assetNumber, QString::fromLatin1(c.storedNumber));
        EXPECT_EQ(built->name, QStringLiteral("Laptop"));
        EXPECT_DOUBLE_EQ(built->acquisitionNet, c.storedNet);
        EXPECT_EQ(built->usefulLifeYears, 50);
        EXPECT_EQ(built->notes, QStringLiteral("SN 1"));
        EXPECT_EQ(built->lastBookedYear, 0);
        EXPECT_FALSE(built->id.has_value());
    }
    AssetsForm unnamed;
    unnamed.netText = QStringLiteral("100");
    EXPECT_FALSE(AssetsRules::buildAsset(unnamed, QStringLiteral("ANL-101")).has_value());
}

TEST(AssetsRulesTest, CandidatesAndTotal) {
    // Leaves the useful life at the AssetItem default; the sums noted below correspond to three
    // years.
    auto make = [](const char* date, double net, qint64 booked, const char* method = "LINEAR") {
        AssetItem a;
        a.purchaseDate = QString::fromLatin1(date);
        a.acquisitionNet = net;
        a.lastBookedYear = booked;
        a.depreciationMethod = QString::fromLatin1(method);
        return a;
    };
    const std::vector<AssetItem> assets = {
        make("2025-07-15", 1200, 0),        // 200.00
        make("2024-10-01", 1299, 2024),     // 433.00
        make("2024-10-01", 1299, 2025),     // booked already
        make("2024-03-01", 799, 0, "GWG"),  // nothing in a later year
        make("2022-01-01", 100, 2024),      // residue 0.01 only
    };
    // 1200 over three years is 400 a year, and July to December is 6 of 12 months: 200. The second
    // asset takes a full 1299 / 3 = 433. For the last, three bookings of 33.33 leave one cent, too
    // little to make it a candidate.
    const auto candidates = AssetsRules::depreciationCandidates(assets, 2025);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].purchaseDate, QStringLiteral("2025-07-15"));
    EXPECT_DOUBLE_EQ(AssetsRules::depreciationTotal(candidates, 2025), 633.0);
    EXPECT_EQ(AssetsRules::registerMethodLabel(QStringLiteral("gwg")),
              QStringLiteral("Linear (zeitanteilig nach Monaten)"));
    EXPECT_EQ(AssetsRules::registerMethodLabel(QStringLiteral("POOL_5Y")),
              QStringLiteral("Sammelposten (5 Jahre Pool-AfA)"));
}

}  // namespace
}  // namespace kassolto
