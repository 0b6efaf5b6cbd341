/*
 * Puts assets through annualAfaForYear and bookValueAtEndOfYear and compares both with worked
 * figures for chosen years. The asset helper builds each input, a Case joins it with the years to
 * ask for, and one loop checks the whole table. Each year is asked on its own, so a book value has
 * to account for earlier years that were not asked for.
 */
#include <vector>

#include "models/asset_item.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Sets just the four inputs the cases vary; the other fields keep the defaults of AssetItem.
AssetItem asset(const char* purchaseDate, double net, qint64 life, const char* method) {
    AssetItem a;
    a.purchaseDate = QString::fromUtf8(purchaseDate);
    a.acquisitionNet = net;
    a.usefulLifeYears = life;
    a.depreciationMethod = QString::fromUtf8(method);
    return a;
}

// For a year before the purchase both figures are 0, so the book value does not start at the net
// cost.
struct YearValue {
    int year;
    double afa;
    double bookValue;
};

struct Case {
    const char* name;
    AssetItem asset;
    std::vector<YearValue> years;
};

// 1200.00 over 3 years is 400 a year. From July, 6 of 12 months count, so 2024 gets 200 and the
// missing 200 falls in 2027, a fourth calendar year.
TEST(DepreciationTest, AmountsAndBookValuesPerYear) {
    const std::vector<Case> cases = {
        {"linear from July",
         asset("2024-07-15", 1200.00, 3, "LINEAR"),
         {{2023, 0, 0}, {2024, 200, 1000}, {2025, 400, 600}, {2026, 400, 200}, {2027, 200, 0},
          {2028, 0, 0}}},
        {"linear from October",
         asset("2024-10-01", 1299.00, 3, "LINEAR"),
         {{2023, 0, 0}, {2024, 108.25, 1190.75}, {2025, 433, 757.75}, {2026, 433, 324.75},
          {2027, 324.75, 0}, {2028, 0, 0}}},
        {"GWG in the purchase year only",
         asset("2024-03-01", 799.00, 3, "GWG"),
         {{2023, 0, 0}, {2024, 799, 0}, {2025, 0, 0}}},
        {"pool, a fifth a year whatever the month",
         asset("2024-11-30", 1000.00, 3, "POOL_5Y"),
         {{2023, 0, 0}, {2024, 200, 800}, {2026, 200, 400}, {2028, 200, 0}, {2029, 0, 0}}},
        {"rounding residue stays",
         asset("2025-01-10", 100.00, 3, "LINEAR"),
         {{2025, 33.33, 66.67}, {2026, 33.33, 33.34}, {2027, 33.33, 0.01}, {2028, 0, 0.01},
          {2035, 0, 0.01}}},
        {"overshoot ends at 0, never negative",
         asset("2025-01-01", 200.00, 3, "LINEAR"),
         {{2025, 66.67, 133.33}, {2026, 66.67, 66.66}, {2027, 66.67, 0}}},
        {"life 0 counts as one year",
         asset("2025-01-01", 120.00, 0, "LINEAR"),
         {{2025, 120, 0}, {2026, 0, 0}}},
        {"month above 12 is December",
         asset("2025-14-01", 120.00, 1, "LINEAR"),
         {{2025, 10, 110}, {2026, 110, 0}}},
        {"month below 1 is January",
         asset("2025-00-01", 120.00, 1, "LINEAR"),
         {{2025, 120, 0}}},
        {"method in lower case is linear",
         asset("2025-01-01", 300.00, 3, "gwg"),
         {{2025, 100, 200}}},
        {"no net cost",
         asset("2025-01-01", 0.0, 3, "GWG"),
         {{2025, 0, 0}, {2026, 0, 0}}},
        {"negative net cost",
         asset("2025-01-01", -50.0, 3, "LINEAR"),
         {{2025, 0, 0}}},
        {"unreadable year is the asked year",
         asset("xxxx-04-01", 1200.00, 3, "LINEAR"),
         {{2020, 300, 900}, {2031, 300, 900}}},
        {"unreadable year with GWG",
         asset("", 500.00, 3, "GWG"),
         {{2024, 500, 0}, {2030, 500, 0}}},
    };
    for (const Case& c : cases) {
        for (const YearValue& y : c.years) {
            SCOPED_TRACE(testing::Message() << c.name << " " << y.year);
            // The comparison allows only a few units in the last place, so an unrounded 33.3333
            // would fail against 33.33.
            EXPECT_DOUBLE_EQ(c.asset.annualAfaForYear(y.year), y.afa);
            EXPECT_DOUBLE_EQ(c.asset.bookValueAtEndOfYear(y.year), y.bookValue);
        }
    }
}

}  // namespace
}  // namespace kassolto::test
