/*
 * Tests for the rows of the journal table: which bookings of a fiscal year are shown, in what
 * order and with which labels. A JournalTableIndex is loaded once with year, entries and accounts;
 * after that, rows takes a filter, a column and a direction and returns positions into the
 * entries, which the tests turn back into bookings. The fixture covers labels, filters and sorting
 * on seven bookings. The sort tests build their own lists and compare the result with std::sort or
 * with the index's own less.
 */
#include "services/journal_table_rows.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <random>

#include "support/test_support.h"

namespace kassolto {
namespace {

// The texts are read as UTF-8, so that expected values with umlauts would match.
QStringList L(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list << QString::fromUtf8(t);
    return list;
}

// The document date follows the booking date, and net and tax are split at 19 % without rounding,
// so a gross amount of 119 gives about 100 and 19.
JournalEntry booking(qint64 id, QAnyStringView number, QAnyStringView date, QAnyStringView channel,
                     QAnyStringView debit, QAnyStringView credit, QAnyStringView text,
                     bool locked = false, double gross = 119) {
    JournalEntry e;
    e.id = id;
    e.docNumber = number.toString();
    e.bookingDate = date.toString();
    e.documentDate = e.bookingDate;
    e.accountChannel = channel.toString();
    e.debitAccount = debit.toString();
    e.creditAccount = credit.toString();
    e.description = text.toString();
    e.isLocked = locked;
    e.grossAmount = gross;
    e.netAmount = gross / 1.19;
    e.taxAmount = gross - e.netAmount;
    return e;
}

AccountItem account(QAnyStringView number, QAnyStringView name, QAnyStringView type) {
    AccountItem a;
    a.accountNumber = number.toString();
    a.name = name.toString();
    a.accountType = type.toString();
    return a;
}

class JournalTableRowsTest : public ::testing::Test {
  protected:
    // The first and last bookings belong to 2026 and 2024 and must not appear in any result for
    // 2025. Bookings 6 and 5 share a date, which makes the order of equal dates visible.
    JournalTableRowsTest() {
        // Loaded order: booking date descending, then id descending.
        auto list = std::make_shared<std::vector<JournalEntry>>(std::vector<JournalEntry>{
            booking(7, "BU-2026-0001", "2026-01-04", "BANK", "1200", "8400",
                    "Januar nächstes Jahr"),
            booking(6, "BU-2025-0005", "2025-03-20", "CASH", "1000", "8400", "Barverkauf MIETE"),
            booking(5, "BU-2025-0004", "2025-03-20", "GENERAL", "4930", "1600", "Umbuchung", true),
            booking(4, "BU-2025-0003", "2025-03-02", "BANK", "4210", "1200", "Miete Büro März",
                    true),
            booking(3, "BU-2025-0002", "2025-02-10", "BANK", "4930", "1200", "Porto"),
            booking(2, "BU-2025-0001", "2025-01-15", "CASH", "4930", "1000", "Briefmarken"),
            booking(1, "BU-2024-0099", "2024-12-30", "BANK", "4930", "1200", "Vorjahr März"),
        });
        m_entries = list;
        // Account 4930 is listed twice, and the name of its first entry is UTF-8 text that was
        // read as Latin-1, so both the choice of the entry and the repair of the name can be
        // tested. Account 1600, used by booking 5, is not in the list.
        m_accounts = {account("1000", "Kasse", "CASH"),
                      account("1200", "Bank", "BANK"),
                      account("4210", "Miete", "EXPENSE"),
                      account("4930", "BÃ¼robedarf", "EXPENSE"),
                      account("4930", "Zweiter Eintrag", "EXPENSE"),
                      account("8400", "Erlöse 19 % USt", "REVENUE")};
        // The index has to be loaded before rows or accountLabel give results for these bookings.
        // Each test gets its own fixture object and so its own index.
        m_index.load(2025, m_entries, m_accounts);
    }

    // The defaults are the table's first sort, by number in descending order.
    QStringList numbers(const JournalTableFilter& filter, int column = 0, bool ascending = false) {
        QStringList list;
        for (int position : m_index.rows(filter, column, ascending)) {
            // Drops the first eight characters, so BU-2025-0005 becomes 0005. The year is lost by
            // this, so the expected lists name bookings by their last four digits only.
            list << m_index.entries()[static_cast<size_t>(position)].docNumber.mid(8);
        }
        return list;
    }

    static JournalTableFilter query(const QString& q) {
        JournalTableFilter f;
        f.query = q;
        return f;
    }

    std::shared_ptr<const std::vector<JournalEntry>> m_entries;
    std::vector<AccountItem> m_accounts;
    JournalTableIndex m_index;
};

TEST_F(JournalTableRowsTest, AccountLabelTakesTheFirstAccountAndRepairsItsName) {
    EXPECT_EQ(JournalTableRules::accountLabel(m_accounts, QStringLiteral("4930")),
              QStringLiteral("4930 Bürobedarf"));
    // An unknown account is shown by its number alone.
    EXPECT_EQ(JournalTableRules::accountLabel(m_accounts, QStringLiteral("9999")),
              QStringLiteral("9999"));
    // The index must give the same labels as the rule that searches the account list directly.
    EXPECT_EQ(m_index.accountLabel(QStringLiteral("4930")), QStringLiteral("4930 Bürobedarf"));
    EXPECT_EQ(m_index.accountLabel(QStringLiteral("9999")), QStringLiteral("9999"));
    EXPECT_TRUE(m_index.isMoneyAccount(QStringLiteral("1000")));
    EXPECT_FALSE(m_index.isMoneyAccount(QStringLiteral("4930")));
}

TEST_F(JournalTableRowsTest, FiltersTheFiscalYearByJournalStatusAndSearch) {
    struct Case {
        const char* name;
        const char* channel;
        const char* status;
        const char* query;
        QStringList expected;  // default sort: number descending
    };
    // The search covers dates in both forms, numbers, texts and account labels. "BÜRO" finds 0004,
    // 0002 and 0001 only through the repaired name of account 4930. "Z" must not find them, as it
    // occurs only in the second entry for 4930, which is not used. Every booking has a gross
    // amount of 119, yet "9" leaves out 0003, so amounts are not searched.
    const std::vector<Case> cases = {
        {"year only", "ALL", "ALL", "", L({"0005", "0004", "0003", "0002", "0001"})},
        {"GENERAL only under Alle", "BANK", "ALL", "", L({"0003", "0002"})},
        {"cash", "CASH", "ALL", "", L({"0005", "0001"})},
        {"open", "ALL", "OPEN", "", L({"0005", "0002", "0001"})},
        {"locked", "ALL", "LOCKED", "", L({"0004", "0003"})},
        {"blanks filter nothing", "ALL", "ALL", "   ", L({"0005", "0004", "0003", "0002", "0001"})},
        {"German date", "ALL", "ALL", "03.2025", L({"0005", "0004", "0003"})},
        {"stored date", "ALL", "ALL", "2025-03", L({"0005", "0004", "0003"})},
        {"text in any case", "ALL", "ALL", "miete", L({"0005", "0003"})},
        {"umlauts lower-cased", "ALL", "ALL", "BÜRO", L({"0004", "0003", "0002", "0001"})},
        {"account name on the credit side", "ALL", "ALL", "kasse", L({"0005", "0001"})},
        {"account number", "ALL", "ALL", " 4210 ", L({"0003"})},
        {"number", "ALL", "ALL", "bu-2025-000", L({"0005", "0004", "0003", "0002", "0001"})},
        {"search and journal", "BANK", "OPEN", "1200", L({"0002"})},
        {"nothing", "ALL", "ALL", "xyz", QStringList()},
        {"one letter", "ALL", "ALL", "Z", L({"0003"})},
        {"one digit", "ALL", "ALL", "9", L({"0005", "0004", "0002", "0001"})},
        {"one umlaut, which shares its mark with the blank", "ALL", "ALL", "ä", L({"0003"})},
        {"one sign", "ALL", "ALL", "%", L({"0005"})},
        {"letters all there, not in a row", "ALL", "ALL", "otrop", QStringList()},
    };
    for (const Case& c : cases) {
        JournalTableFilter f;
        f.channel = QString::fromLatin1(c.channel);
        f.status = QString::fromLatin1(c.status);
        // The query may hold umlauts and is read as UTF-8; channel and status are plain ASCII
        // codes.
        f.query = QString::fromUtf8(c.query);
        EXPECT_EQ(numbers(f), c.expected) << c.name;
    }
}

TEST_F(JournalTableRowsTest, SortsEachColumnByItsKeyInBothDirections) {
    struct Case {
        int column;
        bool ascending;
        QStringList expected;
    };
    // Column 4 sorts by the booking text: Barverkauf, Briefmarken, Miete, Porto, Umbuchung. The
    // two bookings of 2025-03-20 are 0004 with id 5 and 0005 with id 6, so ascending order puts
    // 0004 first.
    const std::vector<Case> cases = {
        {0, true, L({"0001", "0002", "0003", "0004", "0005"})},
        // Equal dates by id: ascending lower id first, descending higher id first.
        {1, true, L({"0001", "0002", "0003", "0004", "0005"})},
        {1, false, L({"0005", "0004", "0003", "0002", "0001"})},
        // Codes in text order: BANK, CASH, GENERAL (not the labels' order).
        {2, true, L({"0003", "0002", "0005", "0001", "0004"})},
        {4, true, L({"0005", "0001", "0003", "0002", "0004"})},
    };
    for (const Case& c : cases) {
        QStringList got = numbers({}, c.column, c.ascending);
        // The expected numbers for this column show one possible order only and are not compared.
        if (c.column == 2) {
            // Within one journal the order is not defined; compare the journals only.
            QStringList channels;
            for (int p : m_index.rows({}, c.column, c.ascending)) {
                channels << m_index.entries()[static_cast<size_t>(p)].accountChannel;
            }
            EXPECT_EQ(channels, L({"BANK", "BANK", "CASH", "CASH", "GENERAL"}));
            continue;
        }
        EXPECT_EQ(got, c.expected) << c.column << c.ascending;
    }
}

TEST_F(JournalTableRowsTest, ASelectedSortIsKeptAcrossSearchesWithoutSortingAgain) {
    // The filtered call comes first on purpose. An index that kept only its four hits as the
    // sorted order would lack 0005 in the second call, which asks for the whole year.
    const QStringList first = numbers(query(QStringLiteral("büro")), 4, true);
    EXPECT_EQ(first, L({"0001", "0003", "0002", "0004"}));
    EXPECT_EQ(numbers(query(QStringLiteral("")), 4, true),
              L({"0005", "0001", "0003", "0002", "0004"}));
}

// Text keys that agree on a long shared start, are prefixes of one another or differ only far
// behind it must still come out in plain text order (code unit by code unit).
TEST(JournalTableSortTest, TextKeysSortLikeTheWholeTexts) {
    struct Case {
        const char* name;
        QStringList numbers;
    };
    // Longer numbers are not sorted by value: BU-2025-10000 comes before BU-2025-9999, because 1
    // is less than 9. The emoji is stored as a surrogate pair starting with D83D, so by code units
    // it comes before U+FFFF, although its code point is higher.
    const std::vector<Case> cases = {
        {"more digits", L({"BU-2025-9999", "BU-2025-10000", "BU-2025-1000", "BU-2025-100"})},
        {"differ late", L({"BU-2025-0001b", "BU-2025-0001a", "BU-2025-0001", "BU-2025-00019"})},
        {"no shared start", L({"Z", "", "a", "BU-1", "\u00fc", "\U0001F600", "\uFFFF"})},
        {"one shared text", L({"X-1", "X-1", "X-1"})},
        {"differ in the second four", L({"K-12345678b", "K-1234x", "K-12345678a", "K-1234567"})},
        {"differ past eight", L({"K-123456789b", "K-123456789a", "K-123456789", "K-12345678"})},
        // Already in one direction's order, with and without equal or swapped neighbours.
        {"shown order", L({"BU-0004", "BU-0003", "BU-0002", "BU-0001"})},
        {"shown order, equal pair", L({"BU-0004", "BU-0003", "BU-0003", "BU-0001"})},
        {"shown order but one", L({"BU-0004", "BU-0003", "BU-0001", "BU-0002"})},
    };
    for (const Case& c : cases) {
        std::vector<JournalEntry> list;
        for (int i = 0; i < c.numbers.size(); ++i) {
            // All bookings share one date in 2025, so none is filtered out and only the number can
            // decide the order.
            list.push_back(booking(i + 1, c.numbers[i], "2025-05-05", "BANK", "4930", "1200",
                                   "Text"));
        }
        JournalTableIndex index;
        // The index gets a copy of the list. The local list keeps the same order, so the returned
        // positions can be looked up in it.
        index.load(2025, std::make_shared<const std::vector<JournalEntry>>(list), {});
        for (bool ascending : {true, false}) {
            QStringList got;
            for (int p : index.rows({}, 0, ascending)) got << list[static_cast<size_t>(p)].docNumber;
            QStringList expected = c.numbers;
            // QString compares by code units, which makes std::sort the reference here. Texts are
            // compared and not positions, so the order among equal numbers is left open, and
            // reversing the list is enough for the descending case.
            std::sort(expected.begin(), expected.end());
            if (!ascending) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(got, expected) << c.name << ascending;
        }
    }
}

// Many equal keys in every column, both directions: the comparison must stay a strict weak
// ordering (a negated comparison would call equal keys "less" both ways).
TEST(JournalTableSortTest, EqualKeysInEveryColumnKeepAStrictWeakOrdering) {
    std::vector<JournalEntry> list;
    // The fixed seed gives the same bookings on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 600; ++i) {
        // With only three values for 600 bookings, long runs of equal keys arise. Number, date,
        // journal, debit account, text, lock and amount all depend on the same value.
        const int k = static_cast<int>(random() % 3);
        JournalEntry e = booking(i % 5 == 0 ? 0 : i + 1, QStringLiteral("BU-2025-000%1").arg(k),
                                 QStringLiteral("2025-0%1-01").arg(k + 1),
                                 QString::fromLatin1(k == 0   ? "BANK"
                                                     : k == 1 ? "CASH"
                                                              : "GENERAL"),
                                 QStringLiteral("40%1").arg(k), QStringLiteral("1200"),
                                 QStringLiteral("Text %1").arg(k), k == 1, 10.0 * k);
        if (i % 5 == 0) e.id.reset();  // a missing id counts as 0
        list.push_back(e);
    }
    JournalTableIndex index;
    index.load(2025, std::make_shared<const std::vector<JournalEntry>>(list), {});
    const int n = static_cast<int>(list.size());
    // The actions column is left out, as it holds no key to sort by.
    for (int column = 0; column < JournalTableRules::kActionsColumn; ++column) {
        for (int a = 0; a < n; a += 7) {
            // No row may come before itself; std::sort has undefined behaviour with a comparison
            // that breaks this.
            EXPECT_FALSE(index.less(column, a, a)) << column;
            // The steps of 7 and 11 take a sample of the 360,000 possible pairs and still meet
            // many with equal keys.
            for (int b = 0; b < n; b += 11) {
                EXPECT_FALSE(index.less(column, a, b) && index.less(column, b, a)) << column;
            }
        }
        for (bool ascending : {true, false}) {
            const std::vector<int> rows = index.rows({}, column, ascending);
            // The loops below index by n, so a wrong size must end the test here.
            ASSERT_EQ(static_cast<int>(rows.size()), n) << column;
            std::vector<int> sortedRows = rows;
            std::sort(sortedRows.begin(), sortedRows.end());
            // After sorting, the positions must be exactly 0 to n - 1, which proves that no row
            // was lost or returned twice.
            for (int i = 0; i < n; ++i) ASSERT_EQ(sortedRows[static_cast<size_t>(i)], i);
            // Entry positions equal year positions here: every row belongs to 2025.
            for (size_t i = 1; i < rows.size(); ++i) {
                // Only a real inversion counts as an error: ascending, a row that is less than the
                // one before it; descending, a row that is greater. Neighbours with equal keys
                // pass in both directions.
                const bool outOfOrder = ascending ? index.less(column, rows[i], rows[i - 1])
                                                  : index.less(column, rows[i - 1], rows[i]);
                EXPECT_FALSE(outOfOrder) << column << ascending << i;
            }
        }
    }
}

TEST(JournalTableRulesTest, LabelsOfJournalAndTaxCase) {
    EXPECT_EQ(JournalTableRules::channelLabel(QStringLiteral("CASH")), QStringLiteral("Kasse"));
    EXPECT_EQ(JournalTableRules::channelLabel(QStringLiteral("BANK")), QStringLiteral("Bank"));
    // A journal code other than CASH or BANK gets the general label, and an unknown tax case below
    // gets the exempt one, so neither is left blank.
    EXPECT_EQ(JournalTableRules::channelLabel(QStringLiteral("OPOS")), QStringLiteral("Allgemein"));
    EXPECT_EQ(JournalTableRules::taxLabel(QStringLiteral("REDUCED")),
              QStringLiteral("7 % Ermäßigt"));
    EXPECT_EQ(JournalTableRules::taxLabel(QStringLiteral("KLEINUNTERNEHMER")),
              QStringLiteral("0 % § 19 UStG"));
    EXPECT_EQ(JournalTableRules::taxLabel(QStringLiteral("XYZ")),
              QStringLiteral("0 % Steuerfrei / Ohne"));
}

}  // namespace
}  // namespace kassolto
