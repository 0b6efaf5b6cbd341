/*
 * Checks how journal entries are picked by year, period and lock state, and which labels, sums and
 * overview figures come out. Each test builds its records in memory, mostly with entry(), and
 * compares what the reports functions or OverviewFigures::compute return. Filter results are
 * pointers to entries; dates() turns them into booking dates, so one comparison covers both the
 * choice and the order.
 */
#include "services/reports_filters.h"

#include <gtest/gtest.h>

#include "services/overview_figures.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

JournalEntry entry(const QString& date, bool locked = false, const QString& text = QString()) {
    JournalEntry e;
    e.bookingDate = date;
    e.isLocked = locked;
    e.description = text.isEmpty() ? date : text;
    return e;
}

// Reads through the pointers, so the entries behind them must still exist; the tests keep them in
// a local vector.
QStringList dates(const JournalEntryRefs& entries) {
    QStringList out;
    for (const JournalEntry* e : entries) out << e->bookingDate;
    return out;
}

TEST(ReportsFilters, PeriodsKeepTheirMonthsAndOnlyTheYear) {
    // The odd dates mark the edges: 2025-3-05 counts as March despite its one-digit month,
    // 2025-xx-01 and 2025- have no readable month, and 20255-03-10 must not pass as 2025 just
    // because it starts with those digits.
    const std::vector<JournalEntry> all = {
        entry(QStringLiteral("2025-12-31")), entry(QStringLiteral("2025-3-05")),
        entry(QStringLiteral("2025-03-01")), entry(QStringLiteral("2025-04-30")),
        entry(QStringLiteral("2025-xx-01")), entry(QStringLiteral("2025-")),
        entry(QStringLiteral("2024-03-10")), entry(QStringLiteral("20255-03-10")),
    };
    struct Case {
        const char* period;
        std::vector<const char*> kept;
    } cases[] = {
        {"YEAR",
         {"2025-12-31", "2025-3-05", "2025-03-01", "2025-04-30", "2025-xx-01", "2025-"}},
        {"Q1", {"2025-3-05", "2025-03-01"}},
        {"Q2", {"2025-04-30"}},
        {"Q3", {}},
        {"Q4", {"2025-12-31"}},
        {"M03", {"2025-3-05", "2025-03-01"}},
        {"M12", {"2025-12-31"}},
        {"M1x", {"2025-xx-01", "2025-"}},  // an unreadable month number is 0
        {"OTHER",
         {"2025-12-31", "2025-3-05", "2025-03-01", "2025-04-30", "2025-xx-01", "2025-"}},
    };
    // The expected dates stand in the order of the input, so a filter that sorted its result would
    // fail. The code OTHER keeps the same entries as YEAR.
    for (const Case& c : cases) {
        QStringList kept;
        for (const char* d : c.kept) kept << QString::fromLatin1(d);
        EXPECT_EQ(dates(reports::filteredEntries(all, 2025, false, QString::fromLatin1(c.period))),
                  kept)
            << c.period;
    }
}

TEST(ReportsFilters, LockedFilterAndBwaYearIgnorePeriod) {
    const std::vector<JournalEntry> all = {
        entry(QStringLiteral("2025-01-10"), true), entry(QStringLiteral("2025-07-10"), false),
        entry(QStringLiteral("2025-08-10"), true), entry(QStringLiteral("2024-08-10"), true)};
    // January lies outside the quarter, July is open and the other August belongs to 2024, so one
    // entry is left.
    EXPECT_EQ(dates(reports::filteredEntries(all, 2025, true, QStringLiteral("Q3"))),
              QStringList{QStringLiteral("2025-08-10")});
    // No period is passed, so the locked January entry returns. The extra parentheses keep the
    // macro from splitting the braced list at its comma.
    EXPECT_EQ(dates(reports::bwaYearEntries(all, 2025, true)),
              (QStringList{QStringLiteral("2025-01-10"), QStringLiteral("2025-08-10")}));
    EXPECT_EQ(reports::bwaYearEntries(all, 2025, false).size(), 3u);
}

TEST(ReportsFilters, PeriodLabels) {
    struct Case {
        const char* code;
        QString label;
    } cases[] = {
        {"YEAR", QStringLiteral("Gesamtes Jahr 2025")},
        {"Q1", QStringLiteral("1. Quartal (Jan–Mär) 2025")},
        {"Q4", QStringLiteral("4. Quartal (Okt–Dez) 2025")},
        {"M03", QStringLiteral("M03 / 2025")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reports::periodHumanLabel(QString::fromLatin1(c.code), 2025), c.label);
    }
    // With the year first, then four quarters and twelve months, March has index 1 + 4 + 2 = 7.
    EXPECT_EQ(reports::periodChoices().size(), 17u);
    EXPECT_EQ(reports::periodChoices()[7].label, QStringLiteral("März (03)"));
}

TEST(ReportsFilters, ReverseChargeSumsAreRawAndSigned) {
    JournalEntry a = entry(QStringLiteral("2025-01-01"));
    a.taxCase = QStringLiteral("REVERSE_CHARGE");
    a.netAmount = 0.1;
    a.taxAmount = 0.019;
    JournalEntry b = a;
    b.netAmount = 0.2;
    JournalEntry reversal = a;
    reversal.netAmount = -0.3;
    reversal.taxAmount = -0.038;
    JournalEntry other = entry(QStringLiteral("2025-01-01"));
    other.taxCase = QStringLiteral("STANDARD");
    other.netAmount = 100;
    // The 100 of the STANDARD entry would show in the net sum if it were counted. The expected sum
    // is added in list order, because another order can leave another remainder.
    const auto totals = reports::reverseChargeTotals({&a, &b, &reversal, &other});
    EXPECT_DOUBLE_EQ(totals.netSum, 0.1 + 0.2 - 0.3);  // not rounded: a tiny remainder stays
    EXPECT_NE(totals.netSum, 0.0);
    EXPECT_DOUBLE_EQ(totals.taxSum, 0.019 + 0.019 - 0.038);
}

// The marker has to start the description, and a locked entry does not count even with it. No year
// is passed, so the 2019 entry is enough.
TEST(ReportsFilters, TestDataIsAnyOpenTestBookingOfAnyYear) {
    EXPECT_FALSE(reports::hasTestData({entry(QStringLiteral("2025-01-01"), true,
                                             QStringLiteral("[TEST] gesperrt"))}));
    EXPECT_FALSE(reports::hasTestData({entry(QStringLiteral("2025-01-01"), false,
                                             QStringLiteral(" [TEST] davor Leerzeichen"))}));
    EXPECT_TRUE(reports::hasTestData({entry(QStringLiteral("2019-01-01"), false,
                                            QStringLiteral("[TEST] alt"))}));
}

TEST(OverviewFigures, YearFilterSearchAndReceivables) {
    std::vector<JournalEntry> entries;
    // Even numbers are locked, which gives 60 locked and 60 open entries. Only number 7 gets the
    // credit account 1842, which the last search looks for.
    for (int i = 0; i < 120; ++i) {
        JournalEntry e = entry(QStringLiteral("2025-05-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                               i % 2 == 0, QStringLiteral("Büromaterial %1").arg(i));
        e.docNumber = QStringLiteral("BU-2025-%1").arg(i, 4, 10, QLatin1Char('0'));
        e.debitAccount = QStringLiteral("4930");
        e.creditAccount = i == 7 ? QStringLiteral("1842") : QStringLiteral("1200");
        entries.push_back(e);
    }
    entries.push_back(entry(QStringLiteral("2024-05-01"), false, QStringLiteral("BÜRO alt")));
    std::vector<InvoiceRecord> invoices(4);
    for (auto& inv : invoices) {
        inv.issueDate = QStringLiteral("2025-02-01");
        inv.grossAmount = 100;
    }
    invoices[1].paidAmount = 40;
    invoices[1].status = QStringLiteral("PARTIAL");
    invoices[2].status = QStringLiteral("PAID");
    invoices[2].paidAmount = 100;
    invoices[3].docType = QStringLiteral("QUOTE");

    // The year has 120 entries, but the list stops at 50. Receivables are 100 for the untouched
    // invoice plus 100 - 40 for the partial one; the paid invoice and the quote add nothing.
    auto f = OverviewFigures::compute(2025, {}, entries, invoices, QStringLiteral("ALL"), QString());
    EXPECT_EQ(f.yearBookings, 120);
    EXPECT_EQ(f.lockedBookings, 60);
    EXPECT_EQ(f.listed.size(), 50u);
    EXPECT_DOUBLE_EQ(f.openReceivables, 100 + 60);

    // The hits need the blanks around the search text dropped and letter case ignored, Ü included.
    // Even numbers such as 10 or 100 match the text but are locked.
    f = OverviewFigures::compute(2025, {}, entries, invoices, QStringLiteral("OPEN"),
                                 QStringLiteral("  BÜROMATERIAL 1 "));
    for (const JournalEntry* e : f.listed) {
        EXPECT_FALSE(e->isLocked);
        EXPECT_TRUE(e->description.startsWith(QStringLiteral("Büromaterial 1")));
    }
    EXPECT_EQ(f.listed.size(), 16u);  // 1, 11 … 19, 101 … 119
    f = OverviewFigures::compute(2025, {}, entries, invoices, QStringLiteral("ALL"),
                                 QStringLiteral("1842"));
    ASSERT_EQ(f.listed.size(), 1u);
    EXPECT_EQ(f.listed[0]->docNumber, QStringLiteral("BU-2025-0007"));
}

}  // namespace
}  // namespace kassolto::test
