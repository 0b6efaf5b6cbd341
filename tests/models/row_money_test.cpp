/*
 * Checks rows with ordered columns and typed reads, and the money helpers that round, print and
 * parse amounts. The row tests build a small row by hand and read it back: a missing or null value
 * leads to the fallback, a stored type that does not fit to a TypeError. Rounding is tested twice,
 * first against a table of known results, then against roundCentsByText as the reference for many
 * generated values. The tests share no state, only the string helper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <limits>

#include "models/errors.h"
#include "models/money.h"
#include "models/row.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

TEST(RowTest, SetKeepsColumnOrderAndReplacesInPlace) {
    Row row{{s("b"), 1}, {s("a"), 2}};
    row.set(s("c"), 3);
    row.set(s("b"), s("neu"));
    // Replacing b keeps its first place, even though the value changes from a number to a string;
    // the new column c goes to the end.
    EXPECT_EQ(row.columns(), (QStringList{s("b"), s("a"), s("c")}));
    EXPECT_EQ(row.value(u"b"), QVariant(s("neu")));
    EXPECT_FALSE(row.value(u"fehlt").isValid());
    EXPECT_FALSE(row.contains(u"fehlt"));
    row.remove(u"a");
    EXPECT_EQ(row.columns(), (QStringList{s("b"), s("c")}));
}

TEST(RowReadTest, TypedReadsFollowTheColumnRules) {
    // Column n exists but holds null, while "absent" is not in the row at all; both have to lead
    // to the fallback. The columns i and small cover two integer widths, qint64 and int.
    const Row row{{s("t"), s("Text")},
                  {s("i"), QVariant::fromValue<qint64>(5)},
                  {s("small"), int{7}},
                  {s("r"), 2.5},
                  {s("n"), QVariant()}};
    EXPECT_EQ(rowread::text(row, u"t"), s("Text"));
    EXPECT_EQ(rowread::text(row, u"n", s("Standard")), s("Standard"));
    EXPECT_EQ(rowread::text(row, u"absent", s("Standard")), s("Standard"));
    EXPECT_EQ(rowread::number(row, u"r", 9.0), 2.5);
    EXPECT_EQ(rowread::number(row, u"i", 9.0), 5.0);
    EXPECT_EQ(rowread::number(row, u"n", 9.0), 9.0);
    EXPECT_EQ(rowread::integer(row, u"small", 0), 7);
    EXPECT_EQ(rowread::optionalInteger(row, u"n"), std::nullopt);
    EXPECT_EQ(rowread::optionalInteger(row, u"i"), 5);
    EXPECT_TRUE(rowread::flag(row, u"n", true));
    // The fallback is true here, so false can come only from the stored 5.
    EXPECT_FALSE(rowread::flag(row, u"i", true));  // 5 is not 1

    // A wrong type throws instead of being converted or replaced by the fallback: 5 does not
    // become "5", and 2.5 is not cut to 2.
    EXPECT_THROW(rowread::text(row, u"i"), TypeError);
    EXPECT_THROW(rowread::number(row, u"t", 0.0), TypeError);
    EXPECT_THROW(rowread::integer(row, u"r", 0), TypeError);
    EXPECT_THROW(rowread::integer(row, u"t", 0), TypeError);
    EXPECT_THROW(rowread::flag(row, u"r", false), TypeError);
    // Bool is not one of SQLite's types; a caller that put one in made a mistake.
    EXPECT_THROW(rowread::flag(Row{{s("b"), true}}, u"b", false), TypeError);
    EXPECT_THROW(rowread::text(Row{{s("blob"), QByteArray("x")}}, u"blob"), TypeError);
}

TEST(MoneyTest, RoundCentsRoundsTheBinaryValueHalvesAwayFromZero) {
    // What counts is the stored double, not the decimal as written: 1.005 and 2.675 are held
    // slightly below the half and go down, 0.115 slightly above and goes up. 0.125 is held
    // exactly, a true half, and goes away from zero.
    const std::vector<std::pair<double, double>> cases = {
        {0.125, 0.13},    {-0.125, -0.13},      {1.005, 1.00},
        {2.675, 2.67},    {0.115, 0.12},        {1.0 / 3, 0.33},
        {-2.5e-3, -0.0},  {119.994999, 119.99}, {1e12 + 0.5, 1e12 + 0.5},
        {0.1 + 0.2, 0.3},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        // This comparison treats -0.0 and 0.0 as equal, so the sign of the zero for -2.5e-3 is not
        // checked here; the byte comparison in the next test covers signs.
        EXPECT_EQ(money::roundCents(value), expected);
    }
    // NaN is unequal even to itself, so it cannot stand in the table above.
    EXPECT_TRUE(std::isnan(money::roundCents(std::numeric_limits<double>::quiet_NaN())));
}

TEST(MoneyTest, RoundCentsGivesTheSameDoubleAsTheTextRoute) {
    // Bit for bit, the sign of zero included: near halves, cent sums, wide magnitudes.
    auto same = [](double v) {
        const double fast = money::roundCents(v);
        const double text = money::roundCentsByText(v);
        return std::memcmp(&fast, &text, sizeof fast) == 0;
    };
    // The fixed seed makes the engine repeat its sequence, so a reported difference can be
    // reproduced with the same standard library.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<qint64> cents(-100000000, 100000000);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 14);
    int failures = 0;
    // The limit is checked once per round, so a round that starts with four failures can still add
    // up to seven.
    for (int i = 0; i < 100000 && failures < 5; ++i) {
        const double c = static_cast<double>(cents(random));
        // For c = 1234 this gives 12.34, the half 12.345, its two neighbouring doubles and 1.234,
        // among others. The neighbours matter because a rounding shortcut is most likely to slip
        // one step beside a half.
        const std::vector<double> values = {
            c / 100.0,
            (c + 0.5) / 100.0,
            std::nextafter((c + 0.5) / 100.0, 1e300),
            std::nextafter((c + 0.5) / 100.0, -1e300),
            c / 100.0 + 0.1 + 0.2,
            unit(random) * std::pow(10.0, exponent(random)),
            c / 1000.0,
        };
        for (double v : values) {
            if (!same(v)) {
                ADD_FAILURE() << "differs for " << std::setprecision(17) << v;
                ++failures;
            }
        }
    }
    for (double v : {0.0, -0.0, 0.005, -0.005, 0.004999, -0.004, 1e-310, -1e-310, 9.2e13,
                     -9.3e13, 1e300, std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(same(v)) << std::setprecision(17) << v;
    }
}

TEST(MoneyTest, TextFormsHaveTwoDecimalsAndNoNegativeZero) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    // Negative amounts that round to zero lose their sign, while -0.005 is still rounded away from
    // zero to -0.01. Thousands are not grouped in either form.
    const std::vector<Case> cases = {
        {1234.5, "1234.50", "1234,50"},
        {-3.1, "-3.10", "-3,10"},
        {-0.001, "0.00", "0,00"},
        {-0.004999, "0.00", "0,00"},
        {-0.005, "-0.01", "-0,01"},
        {0.0, "0.00", "0,00"},
        {1234567.891, "1234567.89", "1234567,89"},
        {2.675, "2.67", "2,67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(money::pointAmount(c.value), s(c.point));
        EXPECT_EQ(money::commaAmount(c.value), s(c.comma));
    }
}

TEST(MoneyTest, ParseUserAmountReadsCommaOrPointDecimals) {
    // Outer spaces are ignored, and parsing does not round: "0,005" stays 0.005.
    const std::vector<std::pair<const char*, double>> accepted = {
        {"1234,56", 1234.56}, {"1234.56", 1234.56}, {" 12,5 ", 12.5}, {"49.90", 49.9},
        {" -119 ", -119.0},   {"-3,10", -3.1},      {"0,005", 0.005}, {"7", 7.0},
    };
    for (const auto& [text, expected] : accepted) {
        SCOPED_TRACE(text);
        const std::optional<double> value = money::parseUserAmount(s(text));
        // Reading an empty optional below would be undefined, so a refused text ends the test
        // here.
        ASSERT_TRUE(value.has_value());
        EXPECT_DOUBLE_EQ(*value, expected);
    }
    const std::vector<const char*> rejected = {
        "", "   ", "inf", "-inf", "nan", "NaN", "infinity", "abc", "12a", "1,2,3", "1.2.3",
        "--1", "-", ",",
        // Grouped forms would otherwise read as a wrong amount.
        "1.234,56", "1,234.56", "1.234.567,8", "99 €",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(money::parseUserAmount(s(text)), std::nullopt);
    }
    // Too large for a double: reads as infinity, which is no amount.
    EXPECT_EQ(money::parseUserAmount(s("1") + QString(400, QLatin1Char('0'))), std::nullopt);
}

}  // namespace
}  // namespace kassolto::test
