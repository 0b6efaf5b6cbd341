/*
 * Checks the date and counting rules behind closing a period. Month ends feed the cut-off dates,
 * which come either from the current day or from a chosen preset, and the cut-off then decides
 * which journal entries would be locked. Dates travel as ISO strings throughout. The rules are
 * plain functions, so the tests need neither a database nor a clock and pass "today" in.
 */
#include "services/period_close_rules.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kassolto {
namespace {

TEST(PeriodCloseRulesTest, EndOfMonthFollowsLeapYearsAndStaysInTheYear) {
    struct Case {
        int year, month;
        const char* expected;
    };
    // Century years are the trap: 2000 is divisible by 400 and has a 29 February, 1900 is not and
    // has none. December must not roll over into January of the next year.
    for (const Case& c :
         {Case{2024, 2, "2024-02-29"}, Case{2025, 2, "2025-02-28"}, Case{2025, 12, "2025-12-31"},
          Case{2025, 4, "2025-04-30"}, Case{2000, 2, "2000-02-29"}, Case{1900, 2, "1900-02-28"}}) {
        EXPECT_EQ(PeriodCloseRules::endOfMonthIso(c.year, c.month),
                  QString::fromLatin1(c.expected));
    }
}

TEST(PeriodCloseRulesTest, StartCutOffIsTodayInTheCurrentYearElseTheYearsEnd) {
    // The year of the given day decides. In 2025 the day itself is the cut-off, while 2024 is over
    // and takes its last day.
    EXPECT_EQ(PeriodCloseRules::startCutOff(2025, QStringLiteral("2025-06-15")),
              QStringLiteral("2025-06-15"));
    EXPECT_EQ(PeriodCloseRules::startCutOff(2024, QStringLiteral("2025-06-15")),
              QStringLiteral("2024-12-31"));
}

TEST(PeriodCloseRulesTest, PresetsCarryGermanMonthNamesAndSetTheirCutOff) {
    const std::vector<PeriodCloseRules::Preset> presets = PeriodCloseRules::presets(2024);
    // One free choice, four quarters and twelve months make 17. The position matters: month n sits
    // at index 4 + n, so M2 is 6 and M12 is 16. A wrong size stops the test before the list is
    // indexed.
    ASSERT_EQ(presets.size(), 17u);
    struct Case {
        size_t index;
        const char* value;
        const char* label;
        const char* cutOff;  // nullptr: unchanged
    };
    const std::vector<Case> cases = {
        {0, "CUSTOM", "Freier Stichtag (unten wählen)", nullptr},
        {1, "Q1", "1. Quartal 2024 (bis 31.03.2024)", "2024-03-31"},
        {3, "Q3", "3. Quartal 2024 (bis 30.09.2024)", "2024-09-30"},
        {4, "Q4", "Gesamtes Jahr 2024 (bis 31.12.2024)", "2024-12-31"},
        {6, "M2", "Bis Ende Februar 2024 (29.02.2024)", "2024-02-29"},
        {7, "M3", "Bis Ende März 2024 (31.03.2024)", "2024-03-31"},
        {16, "M12", "Bis Ende Dezember 2024 (31.12.2024)", "2024-12-31"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(presets[c.index].value, QString::fromLatin1(c.value));
        EXPECT_EQ(presets[c.index].label, QString::fromUtf8(c.label));
        // The cut-off is looked up by the preset's value, so value and label have to name the same
        // date.
        const auto cutOff = PeriodCloseRules::cutOffForPreset(presets[c.index].value, 2024);
        if (c.cutOff) {
            EXPECT_EQ(cutOff, std::optional<QString>(QString::fromLatin1(c.cutOff))) << c.value;
        } else {
            // The free choice yields no date, which leaves the date already entered in place.
            EXPECT_FALSE(cutOff);
        }
    }
    // A month that is no number is treated as January instead of giving no date.
    EXPECT_EQ(PeriodCloseRules::cutOffForPreset(QStringLiteral("Mx"), 2024),
              std::optional<QString>(QStringLiteral("2024-01-31")));
}

TEST(PeriodCloseRulesTest, CountsOpenBookingsOfTheYearAndJournalUpToTheCutOff) {
    // Without a receipt the documentId stays unset, which is what withoutReceipt counts.
    const auto e = [](const char* date, const char* channel, bool locked, bool receipt) {
        JournalEntry entry;
        entry.bookingDate = QString::fromLatin1(date);
        entry.accountChannel = QString::fromLatin1(channel);
        entry.isLocked = locked;
        if (receipt) entry.documentId = 1;
        return entry;
    };
    const std::vector<JournalEntry> entries = {
        e("2026-01-02", "BANK", false, false),  // later year
        e("2025-03-31", "BANK", false, true),   // on the cut-off
        e("2025-03-10", "CASH", false, false), e("2025-02-01", "GENERAL", false, false),
        e("2025-01-05", "BANK", true, false),   // already locked
        e("2025-04-01", "BANK", false, false),  // after the cut-off
    };
    struct Case {
        const char* channel;
        const char* cutOff;
        int affected, withoutReceipt;
    };
    // An entry counts if it is unlocked, in the given year, not later than the cut-off and on the
    // channel. For ALL up to 2025-03-31 that leaves 03-31, 03-10 and 02-01, two of them without a
    // receipt. GENERAL entries have no row of their own and appear in the ALL figures.
    const std::vector<Case> cases = {
        {"ALL", "2025-03-31", 3, 2}, {"BANK", "2025-03-31", 1, 0}, {"CASH", "2025-03-31", 1, 1},
        {"ALL", "2025-01-31", 0, 0}, {"ALL", "2026-12-31", 4, 3},  // a later cut-off locks nothing
                                                                   // of the later year
    };
    for (const Case& c : cases) {
        const auto counts = PeriodCloseRules::counts(entries, 2025, QString::fromLatin1(c.channel),
                                                     QString::fromLatin1(c.cutOff));
        EXPECT_EQ(counts.affected, c.affected) << c.channel << c.cutOff;
        EXPECT_EQ(counts.withoutReceipt, c.withoutReceipt) << c.channel << c.cutOff;
    }
}

}  // namespace
}  // namespace kassolto
