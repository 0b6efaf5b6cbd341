/*
 * Checks the German text of euro amounts: grouping, rounding to cents, sign and the space before
 * the euro sign.
 */
#include <gtest/gtest.h>

#include <limits>

#include "models/money.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

TEST(GroupedEuroAmountTest, GermanGroupingWithAPlainSpace) {
    // Amounts that round to zero lose their minus sign. The double nearest 2.675 lies just below
    // it, hence 2,67.
    const std::vector<std::pair<double, const char*>> cases = {
        {1234.5, "1.234,50 €"},
        {0.0, "0,00 €"},
        {-0.0, "0,00 €"},
        {-1e-13, "0,00 €"},
        {-0.004, "0,00 €"},
        {-0.01, "-0,01 €"},
        {999.995, "1.000,00 €"},
        {-1234567.891, "-1.234.567,89 €"},
        {100.0, "100,00 €"},
        {2.675, "2,67 €"},
        {1000000.0, "1.000.000,00 €"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(money::groupedEuroAmount(value), QString::fromUtf8(text));
    }
    // U+00A0 looks like a plain space when printed, so it is excluded explicitly.
    EXPECT_FALSE(money::groupedEuroAmount(1.0).contains(QChar(0x00A0)));
}

}  // namespace
}  // namespace kassolto::test
