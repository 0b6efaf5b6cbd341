#include "widgets/app_format.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kassolto {
namespace {

TEST(AppFormatTest, EurRoundsGroupsAndPlacesTheEuroSignAfterANoBreakSpace) {
    struct Case {
        double amount;
        const char* expected;  // "_" stands for the no-break space
    };
    const Case cases[] = {
        {1234.5, "1.234,50_€"},
        {0, "0,00_€"},
        {-12.3, "-12,30_€"},
        {7, "7,00_€"},
        {1234567.891, "1.234.567,89_€"},
        {-1234567.5, "-1.234.567,50_€"},
        {100, "100,00_€"},
        {1000, "1.000,00_€"},
        {999999.999, "1.000.000,00_€"},  // rounding carries into a new group
        {0.125, "0,13_€"},               // exact half, away from zero
        {-0.125, "-0,13_€"},
        {2.675, "2,67_€"},   // the binary value lies below the half
        {-0.001, "0,00_€"},  // no "-0,00"
        {-0.004, "0,00_€"},
    };
    for (const Case& c : cases) {
        QString expected = QString::fromUtf8(c.expected);
        expected.replace(QLatin1Char('_'), QChar(0x00A0));
        EXPECT_EQ(AppFormat::eur(c.amount), expected) << c.amount;
    }
}

TEST(AppFormatTest, EurDoesNotFollowTheProcessLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString text = AppFormat::eur(1234.5);
    QLocale::setDefault(before);
    EXPECT_EQ(text, QStringLiteral("1.234,50") + QChar(0x00A0) + QChar(0x20AC));
}

}  // namespace
}  // namespace kassolto
