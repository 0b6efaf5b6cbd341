/*
 * Checks the conversions between ISO and German date text with tables of inputs and expected
 * results. The two text conversions only trim, pad and reorder, so they let impossible days
 * through. parseIsoOrNow() needs a day that exists and otherwise takes the date of the clock it is
 * given.
 */
#include "widgets/german_date_formatter.h"

#include <gtest/gtest.h>

#include "models/clock.h"
#include "support/test_support.h"

namespace kassolto {
namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(GermanDateFormatterTest, IsoToGermanPadsAndReordersWithoutChecking) {
    // Exactly three parts are needed: two or four come back unchanged. Short parts are filled with
    // zeros, so 24-3-7 becomes day 07, month 03 and year 0024.
    const TextCase cases[] = {
        {"2024-03-07", "07.03.2024"},
        {"2024-3-7", "07.03.2024"},
        {"  2024-3-7 \t", "07.03.2024"},
        {"24-3-7", "07.03.0024"},
        {"2024-003-07", "07.003.2024"},  // longer parts stay as they are
        {"2024-02-31", "31.02.2024"},
        {"2024-03", "2024-03"},
        {"2024-03-07-01", "2024-03-07-01"},
        {"07.03.2024", "07.03.2024"},
        {"", ""},
        {"   ", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(GermanDateFormatter::isoToGerman(QString::fromUtf8(c.input)),
                  QString::fromUtf8(c.expected))
            << c.input;
    }
}

TEST(GermanDateFormatterTest, GermanToIsoKeepsIsoTextAndPadsGermanParts) {
    // The first part is the day: 1.2.24 gives year 0024, month 02, day 01. Text that fits neither
    // form is returned as it is.
    const TextCase cases[] = {
        {"7.3.2024", "2024-03-07"},
        {" 07.03.2024 ", "2024-03-07"},
        {"2024-03-07", "2024-03-07"},
        {"07.03.24", "0024-03-07"},  // no widening to a century
        {"1.2.24", "0024-02-01"},
        {"31.02.2024", "2024-02-31"},
        {"07/03/2024", "07/03/2024"},
        {"20240307", "20240307"},
        {"2024-3-7", "2024-3-7"},  // neither the ISO pattern nor three dotted parts
        {"7.3", "7.3"},
        {"", ""},
        {"  ", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(GermanDateFormatter::germanToIso(QString::fromUtf8(c.input)),
                  QString::fromUtf8(c.expected))
            << c.input;
    }
}

TEST(GermanDateFormatterTest, DateFormsPadYearMonthAndDay) {
    EXPECT_EQ(GermanDateFormatter::dateToIso(QDate(2024, 3, 7)), QStringLiteral("2024-03-07"));
    EXPECT_EQ(GermanDateFormatter::dateToGerman(QDate(2024, 3, 7)), QStringLiteral("07.03.2024"));
    // A year of three digits shows that years are padded to four.
    EXPECT_EQ(GermanDateFormatter::dateToIso(QDate(987, 12, 31)), QStringLiteral("0987-12-31"));
    EXPECT_EQ(GermanDateFormatter::dateToGerman(QDate(987, 12, 31)), QStringLiteral("31.12.0987"));
}

TEST(GermanDateFormatterTest, ParseIsoOrNowFallsBackToTheClocksToday) {
    // With a fixed clock the fallback is known in advance, whatever day the test runs on.
    const FixedClock clock(test::fixedNow());
    const QDate today(2025, 6, 15);
    const struct {
        const char* input;
        QDate expected;
    } cases[] = {
        {"07.03.2024", QDate(2024, 3, 7)},
        {"7.3.2024", QDate(2024, 3, 7)},
        {"2024-03-07", QDate(2024, 3, 7)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"07.03.24", QDate(24, 3, 7)},
        {"", today},
        {"31.02.2024", today},  // no such day
        {"kein Datum", today},
        {"07/03/2024", today},
    };
    // 29.02.2024 is kept because 2024 is a leap year. 31.02.2024 could be reordered as text, but
    // no such day exists, so the result is the clock's 15 June 2025.
    for (const auto& c : cases) {
        EXPECT_EQ(GermanDateFormatter::parseIsoOrNow(QString::fromUtf8(c.input), clock), c.expected)
            << c.input;
    }
}

}  // namespace
}  // namespace kassolto
