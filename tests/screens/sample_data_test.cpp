/*
 * Checks the demo data that SampleData writes into a database: nine bookings per run with their
 * partners, the accounts chosen for them, and their later removal. Seeding goes through the stored
 * company settings, so chart, tax mode and lock date must be saved before seed() is called.
 * Bookings are mostly read back in id order, which lets a test address one by its index. Two tests
 * also cover runs that stop midway and what these leave in the database.
 */
#include "screens/sample_data.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cmath>

#include "models/errors.h"
#include "models/money.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Decodes as UTF-8 because some expected texts hold umlauts, such as "Büro & Technik Großhandel
// AG".
QString s(const char* text) { return QString::fromUtf8(text); }

class SampleDataTest : public StorageTest {
  protected:
    // Starts from the stored settings, so fields other than these three are written back
    // unchanged.
    void useSettings(const char* chart, const char* taxMode, const char* lockedUntil = "") {
        CompanySettings settings = db().getCompanySettings();
        settings.chartOfAccounts = s(chart);
        settings.taxMode = s(taxMode);
        settings.lockedUntilDate = s(lockedUntil);
        db().saveCompanySettings(settings);
    }
    // The account list belongs to the chart stored at this moment, so a useSettings() call has to
    // come first.
    int seed(int year = 2025) {
        const CompanySettings settings = db().getCompanySettings();
        return SampleData::seedRealisticDemoData(db(), settings,
                                                 db().getAccounts(settings.chartOfAccounts), year);
    }
    // The bookings in insertion order.
    std::vector<JournalEntry> bookings() {
        std::vector<JournalEntry> entries = db().getJournalEntries();
        // The store lists bookings by another order, newest date first, so they are sorted by id
        // to make index 0 the first one inserted. The ids are dereferenced unchecked, which holds
        // for entries read from the database.
        std::sort(entries.begin(), entries.end(),
                  [](const JournalEntry& a, const JournalEntry& b) { return *a.id < *b.id; });
        return entries;
    }
    qint64 contactCount() { return scalarInt(QStringLiteral("SELECT COUNT(*) FROM contacts")); }
};

TEST_F(SampleDataTest, RegularSkr03BookingsCarryTheNetsTaxesAndTotals) {
    EXPECT_EQ(seed(), 9);
    const std::vector<JournalEntry> entries = bookings();
    ASSERT_EQ(entries.size(), 9u);
    // The four arrays run in parallel by booking index. Index 0 is 1200.00 net with 228.00 tax at
    // 19 percent, from debit 1200 to credit 8400; index 5 is 500.00 with 35.00 at 7 percent.
    const double nets[] = {1200.00, 300.00, 50.00, 200.00, 40.00, 500.00, 80.00, 1800.00, 14.90};
    const double taxes[] = {228.00, 57.00, 9.50, 38.00, 7.60, 35.00, 15.20, 342.00, 0.00};
    const char* debits[] = {"1200", "3400", "4920", "1000", "4930", "1200", "4530", "1200", "4970"};
    const char* credits[] = {"8400", "1200", "1200", "8400", "1000",
                             "8300", "1200", "8400", "1200"};
    double incomeGross = 0, outputTax = 0, expenseGross = 0, inputTax = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        SCOPED_TRACE(e.description.toStdString());
        EXPECT_EQ(e.netAmount, nets[i]);
        EXPECT_EQ(e.taxAmount, taxes[i]);
        EXPECT_EQ(e.debitAccount, s(debits[i]));
        EXPECT_EQ(e.creditAccount, s(credits[i]));
        // The number is padded with zeros to four digits, so i = 0 gives BU-2025-0001.
        EXPECT_EQ(e.docNumber, QStringLiteral("BU-2025-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(e.documentDate, e.bookingDate);
        EXPECT_FALSE(e.isLocked);
        EXPECT_TRUE(e.description.startsWith(QStringLiteral("[TEST] ")));
        // In these nine bookings only income credits an account starting with 8 (8400 or 8300), so
        // the credit side splits income from expenses. Income gross is 1428 + 238 + 535 + 2142 =
        // 4343.
        const bool income = e.creditAccount.startsWith(QLatin1Char('8'));
        (income ? incomeGross : expenseGross) += e.grossAmount;
        (income ? outputTax : inputTax) += e.taxAmount;
    }
    // Sums of doubles can drift by tiny fractions, so they are rounded to cents before the exact
    // comparison.
    EXPECT_EQ(money::roundCents(incomeGross), 4343.00);
    EXPECT_EQ(money::roundCents(outputTax), 643.00);
    EXPECT_EQ(money::roundCents(expenseGross), 574.20);
    EXPECT_EQ(money::roundCents(inputTax), 89.30);
    EXPECT_EQ(entries[0].bookingDate, s("2025-01-12"));
    EXPECT_EQ(entries[5].taxCase, s("REDUCED"));
    EXPECT_EQ(entries[5].taxRate, 7.0);
    EXPECT_EQ(entries[8].taxCase, s("EXEMPT"));
    EXPECT_EQ(entries[3].accountChannel, s("CASH"));

    // Partners: K-1001 on bookings 1, 6 and 8, L-7001 on 2 and 5, K-1002 on none.
    const std::vector<ContactRecord> contacts = db().getContacts();
    ASSERT_EQ(contacts.size(), 3u);
    auto idOf = [&](const char* number) {
        for (const ContactRecord& c : contacts) {
            if (c.contactNumber == s(number)) return *c.id;
        }
        // An unknown number gives -1, so the comparison with a contact id fails instead of reading
        // past the list.
        return qint64{-1};
    };
    EXPECT_EQ(entries[0].contactId, idOf("K-1001"));
    EXPECT_EQ(entries[1].contactId, idOf("L-7001"));
    EXPECT_FALSE(entries[2].contactId.has_value());
    for (const ContactRecord& c : contacts) {
        EXPECT_EQ(c.paymentTermDays, 14);
        EXPECT_FALSE(c.email.isEmpty());
        if (c.contactNumber == s("L-7001")) {
            EXPECT_EQ(c.contactType, s("SUPPLIER"));
            EXPECT_EQ(c.name, s("Büro & Technik Großhandel AG"));
            EXPECT_EQ(c.vatId, s("DE112233445"));
        }
    }
}

TEST_F(SampleDataTest, ASecondRunAddsNineBookingsAndFindsThePartnersByNumber) {
    ContactRecord own;
    own.contactNumber = QStringLiteral("K-1001");
    own.name = QStringLiteral("Eigener Kunde");
    // The user's contact takes the number K-1001 before the first run, so that run adds only the
    // two other partners and the count is three, not four.
    const qint64 ownId = db().insertContact(own);
    seed();
    EXPECT_EQ(contactCount(), 3);
    seed();
    EXPECT_EQ(contactCount(), 3);
    const std::vector<JournalEntry> entries = bookings();
    ASSERT_EQ(entries.size(), 18u);
    // The second run continues the numbering at 0010 instead of starting again, so its last
    // booking is 0018.
    EXPECT_EQ(entries[17].docNumber, s("BU-2025-0018"));
    EXPECT_EQ(entries[9].contactId, ownId);  // the user's own K-1001 receives the bookings
    // The own contact was inserted first but does not lead the list, so contacts do not come back
    // in insertion order.
    EXPECT_EQ(db().getContacts().front().name, s("Autohaus Havelblick e.K."));
}

TEST_F(SampleDataTest, ChartAndTaxModeChooseTheAccounts) {
    struct Case {
        const char* chart;
        const char* taxMode;
        const char* bank;
        const char* cash;
        const char* revenue19;
        const char* revenue7;
        const char* fees;
    };
    // With KLEINUNTERNEHMER_19 both revenue columns name the same account, 8195 in SKR03 and 4185
    // in SKR04, because no rate has to be told apart.
    const std::vector<Case> cases = {
        {"SKR04", "REGEL", "1800", "1600", "4400", "4300", "6855"},
        {"SKR03", "KLEINUNTERNEHMER_19", "1200", "1000", "8195", "8195", "4970"},
        {"SKR04", "KLEINUNTERNEHMER_19", "1800", "1600", "4185", "4185", "6855"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chart << " " << c.taxMode);
        // Clearing the journal lets the indexes 0 to 8 mean this case's own bookings; otherwise
        // the next case would find 18 entries.
        db().database().exec("DELETE FROM journal_entries");
        useSettings(c.chart, c.taxMode);
        seed();
        const std::vector<JournalEntry> entries = bookings();
        ASSERT_EQ(entries.size(), 9u);
        EXPECT_EQ(entries[0].debitAccount, s(c.bank));
        EXPECT_EQ(entries[3].debitAccount, s(c.cash));
        EXPECT_EQ(entries[0].creditAccount, s(c.revenue19));
        EXPECT_EQ(entries[5].creditAccount, s(c.revenue7));
        EXPECT_EQ(entries[8].debitAccount, s(c.fees));
        // In this mode no tax is split off, so net equals gross on income and expenses alike. The
        // tax case still differs: income carries KLEINUNTERNEHMER, the expense at index 1 carries
        // EXEMPT.
        if (QLatin1String(c.taxMode) == QLatin1String("KLEINUNTERNEHMER_19")) {
            for (const JournalEntry& e : entries) {
                EXPECT_EQ(e.netAmount, e.grossAmount);
                EXPECT_EQ(e.taxAmount, 0.0);
                EXPECT_EQ(e.taxRate, 0.0);
            }
            EXPECT_EQ(entries[0].taxCase, s("KLEINUNTERNEHMER"));
            EXPECT_EQ(entries[5].taxCase, s("KLEINUNTERNEHMER"));
            EXPECT_EQ(entries[1].taxCase, s("EXEMPT"));
        }
    }
}

// The choice narrows in steps: the exact number, then type with the preferred tax case, then type
// alone, then the first account of the list.
TEST_F(SampleDataTest, PickAccountFallsBackByTypeAndTaxCase) {
    auto account = [](const char* number, const char* type, const char* taxCase) {
        AccountItem a;
        a.accountNumber = s(number);
        a.accountType = s(type);
        a.taxCase = s(taxCase);
        return a;
    };
    // The order matters: 4000 stands before 4100, so the exempt case can reach 4100 only through
    // its tax case and not as the first expense account.
    const std::vector<AccountItem> accounts = {
        account("1200", "BANK", "EXEMPT"), account("4000", "EXPENSE", "STANDARD"),
        account("4100", "EXPENSE", "EXEMPT"), account("4970", "REVENUE", "STANDARD")};
    const std::optional<QString> exempt = QStringLiteral("EXEMPT");
    struct Case {
        const char* type;
        const char* number;
        std::optional<QString> preferred;
        const char* expected;
    };
    // No expense account here is REDUCED, so that case falls back to the first of its type, 4000,
    // just as the case without a preference does.
    const std::vector<Case> cases = {
        {"EXPENSE", "4970", exempt, "4970"},  // the number wins whatever its type
        {"EXPENSE", "4999", exempt, "4100"},
        {"EXPENSE", "4999", std::nullopt, "4000"},
        {"EXPENSE", "4999", QStringLiteral("REDUCED"), "4000"},
        {"CASH", "1000", std::nullopt, "1200"},  // no such type: the first account
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(
            SampleData::pickAccount(accounts, s(c.type), s(c.number), c.preferred).accountNumber,
            s(c.expected));
    }
}

TEST_F(SampleDataTest, ErrorsStopTheRunAndKeepWhatWasMade) {
    EXPECT_THROW(
        {
            try {
                // The empty account list is refused. The handler checks the text and rethrows, so
                // that EXPECT_THROW can still check the type.
                SampleData::seedRealisticDemoData(db(), db().getCompanySettings(), {}, 2025);
            } catch (const AppError& e) {
                EXPECT_EQ(e.textForm(),
                          s("Exception: Kein Kontenplan geladen. Bitte zuerst Einstellungen "
                            "prüfen."));
                throw;
            }
        },
        AppError);
    // The refusal comes before any partner is written, unlike the locked period below.
    EXPECT_EQ(contactCount(), 0);

    // The lock reaches past the first booking's date, 2025-01-12, so the run is refused at its
    // first booking.
    useSettings("SKR03", "REGEL", "2025-01-31");
    try {
        seed();
        FAIL() << "no refusal";
    } catch (const StateError& e) {
        EXPECT_TRUE(
            e.textForm().startsWith(s("Bad state: GoBD-Sperre: Buchungsdatum (2025-01-12)")))
            << e.textForm().toStdString();
    }
    // The partners were stored before that booking and are not rolled back. The refusal itself
    // leaves an audit entry.
    EXPECT_EQ(contactCount(), 3);
    EXPECT_TRUE(db().getJournalEntries().empty());
    EXPECT_EQ(text(lastAudit(), "action"), s("BLOCKED_LOCKED_PERIOD"));
}

TEST_F(SampleDataTest, RemovalTakesOpenTestBookingsOfEveryYearAndKeepsLockedOnes) {
    seed(2024);
    seed(2025);
    JournalEntry own;
    own.docNumber = QStringLiteral("BU-2025-0100");
    own.bookingDate = QStringLiteral("2025-07-01");
    own.documentDate = own.bookingDate;
    own.debitAccount = QStringLiteral("4930");
    own.creditAccount = QStringLiteral("1200");
    // The marker stands at the end here; only a description that starts with it makes a booking a
    // candidate for removal.
    own.description = QStringLiteral("Echte Buchung [TEST]");
    db().insertJournalEntry(own);
    std::vector<JournalEntry> all = db().getJournalEntries();
    const qint64 lockedId = *all.back().id;  // the oldest: 2024-01-12
    db().lockJournalEntry(lockedId);
    // Loaded again so that the list carries the new lock; the candidates are picked from the list
    // passed in, not from the database.
    all = db().getJournalEntries();

    const std::vector<JournalEntry> candidates = SampleData::testEntryCandidates(all);
    // Two runs give 18 test bookings, less the locked one; the own booking does not count.
    EXPECT_EQ(candidates.size(), 17u);
    EXPECT_EQ(candidates.front().bookingDate, s("2025-06-30"));  // the loaded order
    EXPECT_EQ(SampleData::deleteTestEntries(db(), all), 17);

    const std::vector<JournalEntry> left = db().getJournalEntries();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].description, s("Echte Buchung [TEST]"));
    EXPECT_EQ(*left[1].id, lockedId);
    EXPECT_EQ(contactCount(), 3);
    // Numbering goes on from the highest number left in the year: 0100 leads to 0101 in 2025,
    // while 2024 keeps only the locked 0001 and goes on with 0002.
    EXPECT_EQ(db().getNextBookingDocNumber(2025), s("BU-2025-0101"));
    EXPECT_EQ(db().getNextBookingDocNumber(2024), s("BU-2024-0002"));
    EXPECT_EQ(text(lastAudit(), "action"), s("DELETE"));

    // A candidate locked after loading: the store refuses and the run ends there.
    seed(2026);
    all = db().getJournalEntries();
    // The list was loaded before this lock, so the entry still counts as a candidate when the
    // removal runs.
    db().lockJournalEntry(*SampleData::testEntryCandidates(all)[1].id);
    EXPECT_THROW(SampleData::deleteTestEntries(db(), all), StateError);
    // Of the nine new bookings the first was deleted before the refusal and the second is now
    // locked, which leaves 9 - 1 - 1 = 7.
    EXPECT_EQ(SampleData::testEntryCandidates(db().getJournalEntries()).size(), 7u);
}

}  // namespace
}  // namespace kassolto::test
