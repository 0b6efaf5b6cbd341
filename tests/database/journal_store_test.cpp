/*
 * Checks how the database helper stores, numbers, locks, reverses and deletes journal bookings,
 * and what it writes to the audit log while doing so. Tests build entries with booking(), send
 * them through db(), then read back both the journal and the audit table, so a change without its
 * log row, or the reverse, shows up. Raw SQL on the same or a second connection produces states
 * that the public calls would refuse or not know about. Saving settings and storing bookings write
 * audit rows themselves, so an audit count used as a baseline has to be taken after that setup.
 * Several case tables build on the state left by the case before, so their order matters.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <limits>
#include <map>

#include "database/database_helper_p.h"
#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class JournalStoreTest : public StorageTest {
  protected:
    // The entry has no id, and the document date equals the booking date. A test that needs the
    // two to differ has to set documentDate afterwards.
    static JournalEntry booking(const QString& docNumber, const QString& bookingDate,
                                double gross = 119.0,
                                const QString& channel = QStringLiteral("BANK")) {
        JournalEntry e;
        e.docNumber = docNumber;
        e.bookingDate = bookingDate;
        e.documentDate = bookingDate;
        e.accountChannel = channel;
        e.debitAccount = QStringLiteral("4930");
        e.creditAccount = QStringLiteral("1200");
        e.grossAmount = gross;
        // Net is backed out of gross at 19 percent and tax is the remainder, so 119.0 gives about
        // 100 and 19. Nothing is rounded to cents, which is why the reversal test sets its own net
        // and tax before comparing amounts.
        e.netAmount = gross / 1.19;
        e.taxAmount = gross - e.netAmount;
        e.taxRate = 19.0;
        e.taxCase = QStringLiteral("STANDARD");
        e.description = QStringLiteral("Büromaterial");
        // A constant timestamp lets a stored entry be compared whole with the one passed in,
        // without depending on the clock.
        e.createdAt = QStringLiteral("2025-06-15T10:30:00.000");
        return e;
    }

    // Loads the settings and changes one field, so the other settings survive the save. The save
    // writes an audit row of its own, so take auditCount() after calling this. An empty date means
    // that no period is locked.
    void setLockedUntil(const QString& date) {
        CompanySettings settings = db().getCompanySettings();
        settings.lockedUntilDate = date;
        db().saveCompanySettings(settings);
    }

    qint64 journalCount() {
        return scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries"));
    }
};

TEST_F(JournalStoreTest, NextDocNumberRunsOnFromTheHighestNumberOfTheYear) {
    struct Case {
        std::vector<const char*> stored;
        int year;
        const char* expected;
    };
    // Four digits are a minimum width, not a limit: 12 + 1 becomes 0013, while 9999 + 1 becomes
    // 10000. Numbers of other years are left out, so 0050 of 2024 and 0900 of 2026 do not disturb
    // the 0003 of 2025, and the draw is 0004. Text that is not a usable number counts as 0 and
    // gives 0001.
    const std::vector<Case> cases = {
        {{}, 2025, "BU-2025-0001"},
        {{"BU-2025-0007", "BU-2025-0012"}, 2025, "BU-2025-0013"},
        // Stored out of order: the highest number counts, not the last row or the text order.
        {{"BU-2025-0012", "BU-2025-0003", "BU-2025-0007"}, 2025, "BU-2025-0013"},
        {{"BU-2025-10000", "BU-2025-9999"}, 2025, "BU-2025-10001"},
        {{"BU-2025-9999"}, 2025, "BU-2025-10000"},
        {{"BU-2025-ABC"}, 2025, "BU-2025-0001"},
        {{"BU-2024-0050", "BU-2025-0003", "BU-2026-0900"}, 2025, "BU-2025-0004"},
        // Lower case matches LIKE but not the prefix, so it reads as 0.
        {{"bu-2025-0042"}, 2025, "BU-2025-0001"},
        {{"BU-2025-99999999999999999999"}, 2025, "BU-2025-0001"},  // overflows
        {{"BU-2025-9223372036854775807"}, 2025, "BU-2025-0001"},   // +1 would overflow
        {{"BU-2025-9223372036854775806"}, 2025, "BU-2025-9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Empties the journal past the store's own delete call, so a count remembered from the
        // previous case must not survive it. Otherwise BU-2025-ABC, which follows the 9999 case,
        // would draw 10000 instead of 0001.
        db().database().exec("DELETE FROM journal_entries");
        for (const char* number : c.stored) {
            // The booking date stays in 2025 even for numbers of 2024 and 2026, which shows that
            // the year is taken from the document number and not from the date.
            db().insertJournalEntry(
                booking(QString::fromLatin1(number), QStringLiteral("2025-05-01")));
        }
        EXPECT_EQ(db().getNextBookingDocNumber(c.year), QString::fromLatin1(c.expected));
    }
}

// Once a year is counted, every later change must give what a fresh read of the journal gives.
TEST_F(JournalStoreTest, CountedDrawFollowsEveryChangeMadeThroughThisConnection) {
    const auto store = [this](const char* number) {
        return db().insertJournalEntry(
            booking(QString::fromLatin1(number), QStringLiteral("2025-05-01")));
    };
    // The update is given a complete entry, and the id alone selects the row, so the number can
    // change while the row stays the same.
    const auto renumber = [this](qint64 id, const char* number) {
        JournalEntry edited = booking(QString::fromLatin1(number), QStringLiteral("2025-05-01"));
        edited.id = id;
        db().updateUnlockedJournalEntry(edited);
    };
    const qint64 first = store("BU-2025-0007");
    qint64 high = 0;
    // Both years are drawn once before any change. Without these two calls the first case would
    // merely test a fresh read and not a year that has already been counted.
    ASSERT_EQ(db().getNextBookingDocNumber(2025), QStringLiteral("BU-2025-0008"));
    ASSERT_EQ(db().getNextBookingDocNumber(2024), QStringLiteral("BU-2024-0001"));

    // Both years are drawn after each change, so a case also proves that a change in one year
    // leaves the other alone.
    struct Case {
        const char* change;
        std::function<void()> apply;
        const char* next2025;
        const char* next2024;
    };
    // The cases run on one growing journal, and each expects what the earlier ones left behind.
    // Moving or removing a case changes the numbers after it: the raw insert of 0080 makes the
    // reversal take 0081, and the next draw is then 0082.
    const std::vector<Case> cases = {
        {"typed number", [&] { store("BU-2025-0050"); }, "BU-2025-0051", "BU-2024-0001"},
        {"lower case counts as 0", [&] { store("bu-2025-0099"); }, "BU-2025-0051",
         "BU-2024-0001"},
        {"suffix counts as 0", [&] { store("BU-2025-0060a"); }, "BU-2025-0051", "BU-2024-0001"},
        {"other year", [&] { store("BU-2024-0500"); }, "BU-2025-0051", "BU-2024-0501"},
        {"four digits end", [&] { high = store("BU-2025-9999"); }, "BU-2025-10000",
         "BU-2024-0501"},
        // Sorted as text this would come before 9999.
        {"past 9999", [&] { store("BU-2025-10000"); }, "BU-2025-10001", "BU-2024-0501"},
        {"highest deleted",
         [&] {
             // The highest number has to fall as well as rise. With 10000 gone, 9999 is the
             // maximum again and the draw returns to 10000, so a count that merely keeps the
             // largest number ever seen would fail here.
             db().deleteUnlockedJournalEntry(
                 scalarInt(QStringLiteral("SELECT id FROM journal_entries WHERE doc_number = "
                                          "'BU-2025-10000'")));
         },
         "BU-2025-10000", "BU-2024-0501"},
        {"highest renumbered down", [&] { renumber(high, "BU-2025-0070"); }, "BU-2025-0071",
         "BU-2024-0501"},
        {"raw insert on the helper's connection",
         [&] {
             db().database().exec(
                 "INSERT INTO journal_entries (doc_number, booking_date, document_date, "
                 "debit_account, credit_account, net_amount, tax_amount, gross_amount, "
                 "description, created_at) VALUES ('BU-2025-0080', '2025-05-01', '2025-05-01', "
                 "'4930', '1200', 1, 0, 1, 'x', '2025-05-01T00:00:00.000')");
         },
         "BU-2025-0081", "BU-2024-0501"},
        {"reversal numbers itself",
         [&] {
             // The reversal draws and stores its own number, 0081, without the test asking for
             // one. The following draw must therefore already be 0082.
             db().lockJournalEntry(first);
             db().reverseLockedJournalEntry(first);
         },
         "BU-2025-0082", "BU-2024-0501"},
        {"rolled back insert",
         [&] {
             // The two inserts raise both years to 900 inside the transaction before the exception
             // undoes them. The draws afterwards must be 0082 and 0501 again, not 0901, so a count
             // changed during a transaction has to be dropped or restored on rollback.
             EXPECT_THROW(db().write([&](SQLite::Database&) {
                 store("BU-2025-0900");
                 store("BU-2024-0900");
                 throw StateError(QStringLiteral("abgebrochen"));
             }),
                          StateError);
         },
         "BU-2025-0082", "BU-2024-0501"},
        {"gap stays", [&] { store("BU-2025-0200"); }, "BU-2025-0201", "BU-2024-0501"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        // Drawing a number reserves nothing. The rolled back case expects the same 0082 that was
        // already drawn one case earlier.
        EXPECT_EQ(db().getNextBookingDocNumber(2025), QString::fromLatin1(c.next2025));
        EXPECT_EQ(db().getNextBookingDocNumber(2024), QString::fromLatin1(c.next2024));
    }
}

// SQLite's update and commit hooks report the changes of their own connection, so a count kept
// current by hooks alone would miss what is written here. The draw has to notice commits that come
// from outside.
TEST_F(JournalStoreTest, CountedDrawSeesWhatAnotherConnectionCommitted) {
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0007"), QStringLiteral("2025-05-01")));
    // Makes the helper count 2025 before the second connection writes, so a stale count would show
    // in the first case.
    ASSERT_EQ(db().getNextBookingDocNumber(2025), QStringLiteral("BU-2025-0008"));

    SQLite::Database other(db().getDatabaseFilePath().toStdString(), SQLite::OPEN_READWRITE);
    struct Case {
        const char* sql;
        const char* next;
    };
    // Again one case builds on the other: 0500 is added, renamed to 0300 and then deleted. The
    // last draw falls back to the 0007 stored at the start and gives 0008.
    const std::vector<Case> cases = {
        {"INSERT INTO journal_entries (doc_number, booking_date, document_date, debit_account, "
         "credit_account, net_amount, tax_amount, gross_amount, description, created_at) VALUES "
         "('BU-2025-0500', '2025-05-01', '2025-05-01', '4930', '1200', 1, 0, 1, 'x', "
         "'2025-05-01T00:00:00.000')",
         "BU-2025-0501"},
        {"UPDATE journal_entries SET doc_number = 'BU-2025-0300' WHERE doc_number = "
         "'BU-2025-0500'",
         "BU-2025-0301"},
        {"DELETE FROM journal_entries WHERE doc_number = 'BU-2025-0300'", "BU-2025-0008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // There is no open transaction on this connection, so each statement commits by itself
        // before the draw below.
        other.exec(c.sql);
        EXPECT_EQ(db().getNextBookingDocNumber(2025), QString::fromLatin1(c.next));
    }
}

TEST_F(JournalStoreTest, InsertStoresTheEntryAndWritesItsAuditRow) {
    const JournalEntry entry =
        booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-05-01"));
    const qint64 id = db().insertJournalEntry(entry);

    const std::vector<JournalEntry> stored = db().getJournalEntries();
    ASSERT_EQ(stored.size(), 1u);
    // The id is the one difference allowed between the entry passed in and the entry read back.
    // The amounts must return as the same doubles, including the unrounded net and tax.
    JournalEntry expected = entry;
    expected.id = id;
    EXPECT_EQ(stored.front(), expected);

    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("INSERT"));
    EXPECT_EQ(text(audit, "record_id"), QString::number(id));
    EXPECT_EQ(text(audit, "table_name"), QStringLiteral("journal_entries"));
    // The gross amount is written with a dot and two decimals whatever the double holds, so 119.0
    // appears as 119.00.
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("Beleg BU-2025-0001: Soll 4930 an Haben 1200, Brutto 119.00 EUR "
                             "(Büromaterial)."));
}

TEST_F(JournalStoreTest, ReadKeepsTheRecordRulesForOddlyTypedColumns) {
    // What JournalEntry::fromMap makes of the same rows is the rule the read must keep.
    const auto throughRecords = [this] {
        std::vector<JournalEntry> entries;
        // The order is part of the comparison: newest booking date first, and the higher id first
        // on the same day. The three rows below therefore come back as 3, 2, 1.
        for (const Row& row : rows(QStringLiteral(
                 "SELECT * FROM journal_entries ORDER BY booking_date DESC, id DESC"))) {
            entries.push_back(JournalEntry::fromMap(row));
        }
        return entries;
    };
    SQLite::Database& raw = db().database();
    // Raw SQL can write what booking() cannot: an account given as a number, whole-number amounts,
    // an empty document date and a lock flag of 2. Both ways of reading must turn these into equal
    // entries.
    raw.exec(
        "INSERT INTO journal_entries (doc_number, booking_date, document_date, account_channel, "
        "debit_account, credit_account, net_amount, tax_amount, gross_amount, tax_rate, tax_case, "
        "description, contact_id, is_locked, created_at) VALUES "
        "('BU-2025-0001', '2025-05-01', '', 'CASH', 4930, '1200', 100, 19, 119, 19, 'STANDARD', "
        "'Ganzzahlen', NULL, 2, '2025-05-01T08:00:00.000'), "
        "('BU-2025-0002', '2025-05-01', '2025-04-30', 'BANK', '4930', '1200', 10.5, 0.0, 10.5, "
        "0.0, 'EXEMPT', 'Büro', NULL, 1, '2025-05-01T08:00:00.000'), "
        "('BU-2025-0003', '2025-05-02', '2025-05-02', 'GENERAL', '4930', '1200', -3.25, -0.52, "
        "-3.77, 16.0, 'STANDARD', 'Bank', NULL, 0, '2025-05-02T08:00:00.000')");
    const std::vector<JournalEntry> stored = db().getJournalEntries();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored, throughRecords());

    // A value of another type is refused by both with the same message (one spoilt row at a
    // time: with several, the read may meet another one first).
    const std::pair<const char*, const char*> spoils[] = {
        {"UPDATE journal_entries SET description = x'4869' WHERE id = 3",
         "UPDATE journal_entries SET description = 'Bank' WHERE id = 3"},
        {"UPDATE journal_entries SET net_amount = 'abc' WHERE id = 2",
         "UPDATE journal_entries SET net_amount = 10.5 WHERE id = 2"},
    };
    for (const auto& [spoil, repair] : spoils) {
        SCOPED_TRACE(spoil);
        raw.exec(spoil);
        std::string viaRecords;
        std::string viaStore;
        try {
            throughRecords();
        } catch (const TypeError& e) {
            viaRecords = e.what();
        }
        try {
            db().getJournalEntries();
        } catch (const TypeError& e) {
            viaStore = e.what();
        }
        // Two empty strings would also be equal, so without this check the comparison below would
        // pass if neither reader had thrown.
        EXPECT_FALSE(viaStore.empty());
        EXPECT_EQ(viaStore, viaRecords);
        raw.exec(repair);
    }
}

TEST_F(JournalStoreTest, PeriodLockRefusesBookingsOnOrBeforeTheLockDate) {
    struct Case {
        const char* lock;
        const char* bookingDate;
        const char* documentDate;  // only the booking date counts
        bool refused;
    };
    // The lock date itself belongs to the locked period: with a lock of 2025-03-31, a booking on
    // that day is refused and one on 2025-04-01 is accepted. An empty lock date refuses nothing,
    // not even 1999. The last two cases put the document date on the other side of the lock from
    // the booking date.
    const std::vector<Case> cases = {
        {"2025-03-31", "2025-03-31", "2025-03-31", true},
        {"2025-03-31", "2025-04-01", "2025-04-01", false},
        {"2025-03-31", "2024-12-31", "2024-12-31", true},
        {"", "1999-01-01", "1999-01-01", false},
        {"2025-03-31", "2025-04-01", "2025-03-15", false},
        {"2025-03-31", "2025-03-31", "2025-04-02", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lock) + " / " + c.bookingDate + " / " + c.documentDate);
        setLockedUntil(QString::fromLatin1(c.lock));
        db().database().exec("DELETE FROM journal_entries");
        // Taken after setLockedUntil(), because saving the settings adds an audit row that would
        // otherwise be counted as part of the refusal.
        const qint64 auditBefore = auditCount();
        JournalEntry entry =
            booking(QStringLiteral("BU-2025-0005"), QString::fromLatin1(c.bookingDate));
        entry.documentDate = QString::fromLatin1(c.documentDate);
        if (!c.refused) {
            db().insertJournalEntry(entry);
            EXPECT_EQ(journalCount(), 1);
            EXPECT_EQ(text(lastAudit(), "action"), QStringLiteral("INSERT"));
            continue;
        }
        try {
            db().insertJournalEntry(entry);
            ADD_FAILURE() << "not refused";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("GoBD-Sperre: Buchungsdatum (%1) liegt im festgeschriebenen "
                                     "Zeitraum bis %2.")
                          .arg(QString::fromLatin1(c.bookingDate), QString::fromLatin1(c.lock)));
        }
        EXPECT_EQ(journalCount(), 0);
        // A refused attempt leaves no booking but exactly one audit row, so the log shows that
        // someone tried.
        EXPECT_EQ(auditCount(), auditBefore + 1);
        const Row audit = lastAudit();
        EXPECT_EQ(text(audit, "action"), QStringLiteral("BLOCKED_LOCKED_PERIOD"));
        // The refused booking never received an id, so the document number takes its place in
        // record_id.
        EXPECT_EQ(text(audit, "record_id"), QStringLiteral("BU-2025-0005"));
        EXPECT_EQ(text(audit, "details"),
                  QStringLiteral("Buchungsversuch in festgeschriebenem Zeitraum bis %1.")
                      .arg(QString::fromLatin1(c.lock)));
    }
}

TEST_F(JournalStoreTest, BookingDateThatIsNotARealIsoDateIsRefusedInsideAndOutsideTheLock) {
    struct Case {
        const char* bookingDate;
        bool refused;
    };
    // The text must have the exact form of year, month and day with leading zeros and must also
    // exist in the calendar: 2024-02-29 passes as a leap day, 2025-02-29 does not. Spaces, a line
    // feed or a time after the date are refused and not trimmed away.
    const std::vector<Case> cases = {
        {"2025-06-15", false}, {"2024-02-29", false}, {"2025-6-15", true},  {"30.06.2025", true},
        {"2025-02-29", true},  {"2025-13-01", true},  {"2025-06-31", true}, {"", true},
        {" 2025-06-15", true}, {"2025-06-15 ", true}, {"2025/06/15", true}, {"20250615", true},
        {"0000-01-01", true},  {"2025-06-15T10:00", true}, {"2025-06-15\n", true},
        {"２０２５-06-15", true},
    };
    // Lies one day after the lock date used below, so the open booking can be stored under both
    // lock settings.
    const QString original = QStringLiteral("2025-07-01");
    // Running with and without a lock pins the order of the checks. An empty or malformed date
    // must be reported as invalid even where it would compare as earlier than the lock date.
    for (const char* lock : {"2025-06-30", ""}) {
        setLockedUntil(QString::fromLatin1(lock));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(lock) + " / '" + c.bookingDate + "'");
            db().database().exec("DELETE FROM journal_entries");
            const qint64 openId =
                db().insertJournalEntry(booking(QStringLiteral("BU-2025-0001"), original));
            const qint64 auditBefore = auditCount();
            const QString date = QString::fromLatin1(c.bookingDate);
            JournalEntry entry = booking(QStringLiteral("BU-2025-0002"), date);
            JournalEntry edit = booking(QStringLiteral("BU-2025-0001"), date);
            edit.id = openId;
            if (!c.refused) {
                // Both valid dates fall on or before 2025-06-30, so under that lock an insert
                // would be refused for a different reason and is left out. With an empty lock
                // every non-empty date compares greater and the insert runs. Comparing text works
                // because ISO dates sort in calendar order.
                if (date > QLatin1String(lock)) db().insertJournalEntry(entry);
                db().updateUnlockedJournalEntry(edit);
                continue;
            }
            // Insert and update have to refuse the date with the same message, so both run through
            // the same block.
            for (const auto& store : std::vector<std::function<void()>>{
                     [&] { db().insertJournalEntry(entry); },
                     [&] { db().updateUnlockedJournalEntry(edit); }}) {
                try {
                    store();
                    ADD_FAILURE() << "not refused";
                } catch (const StateError& e) {
                    EXPECT_EQ(e.message(), QStringLiteral("Ungültiges Buchungsdatum: ") + date);
                }
            }
            EXPECT_EQ(journalCount(), 1);
            EXPECT_EQ(scalarText(QStringLiteral("SELECT booking_date FROM journal_entries")),
                      original);
            // Unlike an attempt to book into a locked period, an invalid date is refused without
            // an audit row.
            EXPECT_EQ(auditCount(), auditBefore);
        }
    }
}

TEST_F(JournalStoreTest, AmountOrRateThatIsNotFiniteIsRefused) {
    struct Case {
        const char* field;
        // A pointer to member lets one loop spoil any of the four numbers while the rest of the
        // entry stays valid.
        double JournalEntry::*member;
    };
    const std::vector<Case> cases = {
        {"net", &JournalEntry::netAmount},
        {"tax", &JournalEntry::taxAmount},
        {"gross", &JournalEntry::grossAmount},
        {"rate", &JournalEntry::taxRate},
    };
    const qint64 openId = db().insertJournalEntry(
        booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-05-01")));
    const std::vector<JournalEntry> before = db().getJournalEntries();
    const qint64 auditBefore = auditCount();
    for (const Case& c : cases) {
        // NaN needs its own case because every ordered comparison with it is false, so a plain
        // range check would let it through. SQLite would also store it as NULL instead of a
        // number.
        for (const double bad : {std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
            SCOPED_TRACE(std::string(c.field) + " " + std::to_string(bad));
            JournalEntry entry =
                booking(QStringLiteral("BU-2025-0002"), QStringLiteral("2025-05-02"));
            entry.*c.member = bad;
            JournalEntry edit = entry;
            edit.id = openId;
            // The edit keeps the number of the open booking, so the expected message shows which
            // of the two calls refused.
            edit.docNumber = QStringLiteral("BU-2025-0001");
            for (const auto& [store, number] :
                 std::vector<std::pair<std::function<void()>, const char*>>{
                     {[&] { db().insertJournalEntry(entry); }, "BU-2025-0002"},
                     {[&] { db().updateUnlockedJournalEntry(edit); }, "BU-2025-0001"}}) {
                try {
                    store();
                    ADD_FAILURE() << "not refused";
                } catch (const StateError& e) {
                    EXPECT_EQ(e.message(),
                              QStringLiteral("Ungültiger Betrag in Buchung %1.")
                                  .arg(QString::fromLatin1(number)));
                }
            }
        }
    }
    // Compares whole entries, so an edit that was written before the refusal would show up even
    // though the row count is unchanged.
    EXPECT_EQ(db().getJournalEntries(), before);
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(JournalStoreTest, RefusalRowSurvivesTheRollbackOfAnEnclosingOperation) {
    setLockedUntil(QStringLiteral("2025-03-31"));
    const qint64 auditBefore = auditCount();
    // The first booking is valid and gets stored, the second falls into the locked period and
    // throws. The exception leaves write() and takes the first booking with it.
    EXPECT_THROW(db().write([&](SQLite::Database&) {
        db().insertJournalEntry(
            booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-04-01")));
        db().insertJournalEntry(
            booking(QStringLiteral("BU-2025-0002"), QStringLiteral("2025-03-01")));
    }),
                 StateError);
    EXPECT_EQ(journalCount(), 0);
    // The audit row of the first insert disappears with its booking, so the one row left is the
    // refusal. It has to be written in a way that outlives the rollback of the surrounding
    // transaction, otherwise the count would not move at all.
    EXPECT_EQ(auditCount(), auditBefore + 1);
    EXPECT_EQ(text(lastAudit(), "action"), QStringLiteral("BLOCKED_LOCKED_PERIOD"));
}

TEST_F(JournalStoreTest, FailedAuditInsertLeavesNoChange) {
    const qint64 openId = db().insertJournalEntry(
        booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-05-01")));
    const std::vector<JournalEntry> before = db().getJournalEntries();
    // From here on each insert into the audit table aborts. The trigger is created after the first
    // booking, which still needs its own audit row. A change and its log entry must stand or fall
    // together, so all five calls below have to fail.
    db().database().exec(
        "CREATE TRIGGER refuse_audit BEFORE INSERT ON audit_log BEGIN "
        "SELECT RAISE(ABORT, 'audit refused'); END");

    EXPECT_THROW(db().insertJournalEntry(
                     booking(QStringLiteral("BU-2025-0002"), QStringLiteral("2025-05-02"))),
                 DatabaseError);
    JournalEntry changed = before.front();
    changed.grossAmount = 1.0;
    EXPECT_THROW(db().updateUnlockedJournalEntry(changed), DatabaseError);
    EXPECT_THROW(db().lockJournalEntry(openId), DatabaseError);
    EXPECT_THROW(db().reverseLockedJournalEntry(openId), DatabaseError);
    EXPECT_THROW(db().deleteUnlockedJournalEntry(openId), DatabaseError);

    // One comparison covers all five calls: no second booking, no new amount, no lock flag, no
    // reversal row and no deletion.
    EXPECT_EQ(db().getJournalEntries(), before);
}

TEST_F(JournalStoreTest, LockedBookingCannotBeUpdatedOrDeleted) {
    const qint64 id = db().insertJournalEntry(
        booking(QStringLiteral("BU-2025-0003"), QStringLiteral("2025-05-01")));
    db().lockJournalEntry(id);
    const std::vector<JournalEntry> before = db().getJournalEntries();
    const qint64 auditBefore = auditCount();

    JournalEntry changed = before.front();
    changed.grossAmount = 1.0;
    // The caller claims that the booking is open. The refusal has to rest on the flag in the
    // stored row, not on the one in the entry passed in.
    changed.isLocked = false;
    try {
        db().updateUnlockedJournalEntry(changed);
        ADD_FAILURE() << "update not refused";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("GoBD-Sperre: Buchung BU-2025-0003 ist "
                                              "festgeschrieben und darf nur noch per Storno "
                                              "korrigiert werden."));
    }
    try {
        db().deleteUnlockedJournalEntry(id);
        ADD_FAILURE() << "delete not refused";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("GoBD-Sperre: Buchung BU-2025-0003 ist "
                                              "festgeschrieben und darf nicht gelöscht werden."));
    }
    EXPECT_EQ(db().getJournalEntries(), before);
    // These refusals throw without leaving a trace in the audit log, in contrast to the refusal
    // for a locked period.
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(JournalStoreTest, OpenBookingIsUpdatedAndDeletedWithAuditRows) {
    const qint64 id = db().insertJournalEntry(
        booking(QStringLiteral("BU-2025-0004"), QStringLiteral("2025-05-01")));
    // Date, account and amounts all change at once, and the negative gross checks that the audit
    // text keeps the sign and two decimals: -12.5 becomes -12.50.
    JournalEntry changed =
        booking(QStringLiteral("BU-2025-0004"), QStringLiteral("2025-05-03"), -12.5);
    changed.id = id;
    changed.debitAccount = QStringLiteral("4940");
    db().updateUnlockedJournalEntry(changed);
    EXPECT_EQ(db().getJournalEntries().front(), changed);
    EXPECT_EQ(text(lastAudit(), "details"),
              QStringLiteral("Offene Buchung BU-2025-0004 bearbeitet: Soll 4940 / Haben 1200, "
                             "Brutto -12.50 EUR."));

    db().deleteUnlockedJournalEntry(id);
    EXPECT_EQ(journalCount(), 0);
    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("DELETE"));
    EXPECT_EQ(text(audit, "record_id"), QString::number(id));
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("Noch nicht festgeschriebener Entwurf BU-2025-0004 gelöscht."));

    // Without an id, or for a row that is gone, nothing happens.
    const qint64 auditBefore = auditCount();
    // One entry has no id, the other still carries the id of the row deleted above. Neither update
    // throws, and neither does a second delete, so a caller gets no sign that nothing was written.
    JournalEntry withoutId = changed;
    withoutId.id.reset();
    db().updateUnlockedJournalEntry(withoutId);
    db().updateUnlockedJournalEntry(changed);
    db().deleteUnlockedJournalEntry(id);
    EXPECT_EQ(journalCount(), 0);
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(JournalStoreTest, LockUntilLocksOpenBookingsOfTheYearUpToTheCutOff) {
    struct Seed {
        const char* doc;
        const char* date;
        const char* channel;
    };
    // The dates surround the cut-off: well before it, exactly on it and one day after it. One
    // booking belongs to 2024, and three different channels are used, so each filter has a row
    // that it must leave out.
    for (const Seed& s : std::vector<Seed>{{"BU-2025-0001", "2025-01-10", "BANK"},
                                           {"BU-2025-0002", "2025-06-30", "CASH"},
                                           {"BU-2025-0003", "2025-07-01", "BANK"},
                                           {"BU-2024-0001", "2024-05-01", "BANK"},
                                           {"BU-2025-0004", "2025-03-01", "GENERAL"}}) {
        db().insertJournalEntry(booking(QString::fromLatin1(s.doc), QString::fromLatin1(s.date),
                                        100.0, QString::fromLatin1(s.channel)));
    }
    struct Step {
        const char* channel;
        int expected;
        const char* details;
    };
    // The steps build on each other, and the result counts newly locked rows. BANK finds just
    // 0001, as 0003 is too late and the other BANK row is from 2024. ALL then adds 0002 and 0004
    // without counting 0001 again, and a repeat finds nothing.
    const std::vector<Step> steps = {
        {"BANK", 1, "1 Buchung(en) im Jahr 2025 bis 2025-06-30 GoBD-festgeschrieben."},
        {"ALL", 2, "2 Buchung(en) im Jahr 2025 bis 2025-06-30 GoBD-festgeschrieben."},
        {"ALL", 0, "0 Buchung(en) im Jahr 2025 bis 2025-06-30 GoBD-festgeschrieben."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.details);
        const qint64 auditBefore = auditCount();
        EXPECT_EQ(db().lockJournalEntriesUntil(QString::fromLatin1(step.channel),
                                               QStringLiteral("2025-06-30"), 2025),
                  step.expected);
        // A run that locks nothing still leaves its audit row, as the third step shows.
        EXPECT_EQ(auditCount(), auditBefore + 1);
        const Row audit = lastAudit();
        EXPECT_EQ(text(audit, "action"), QStringLiteral("BATCH_LOCK"));
        // A batch has no single booking id, so the year and the cut-off date identify it.
        EXPECT_EQ(text(audit, "record_id"), QStringLiteral("2025/2025-06-30"));
        EXPECT_EQ(text(audit, "details"), QString::fromLatin1(step.details));
    }
    std::map<QString, bool> locked;
    for (const JournalEntry& e : db().getJournalEntries()) locked[e.docNumber] = e.isLocked;
    EXPECT_EQ(locked, (std::map<QString, bool>{{QStringLiteral("BU-2025-0001"), true},
                                               {QStringLiteral("BU-2025-0002"), true},
                                               {QStringLiteral("BU-2025-0003"), false},
                                               {QStringLiteral("BU-2024-0001"), false},
                                               {QStringLiteral("BU-2025-0004"), true}}));
}

TEST_F(JournalStoreTest, ReversalKeepsTheAccountsAndCancelsTheAmounts) {
    JournalEntry original = booking(QStringLiteral("BU-2025-0003"), QStringLiteral("2025-12-20"));
    // Round amounts replace the quotient from booking(), so the expected values below can be
    // written as plain -100 and -19.
    original.netAmount = 100.0;
    original.taxAmount = 19.0;
    // Differs from the booking date to show that the reversal copies the document date, while its
    // booking date comes from the clock.
    original.documentDate = QStringLiteral("2025-12-18");
    const qint64 originalId = db().insertJournalEntry(original);
    // These two bookings settle which year the reversal is numbered in. The highest of 2025 is
    // 0007, so the original's year gives BU-2025-0008; taking the year from the clock would give
    // BU-2026-0002.
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0007"), QStringLiteral("2025-12-21")));
    db().insertJournalEntry(booking(QStringLiteral("BU-2026-0001"), QStringLiteral("2026-01-02")));
    db().lockJournalEntry(originalId);
    // The reversal ignores the period lock.
    clock().set(QDateTime(QDate(2026, 1, 10), QTime(9, 15, 0, 250)));
    // Set after the inserts, because all three booking dates lie inside this period and would be
    // refused.
    setLockedUntil(QStringLiteral("2026-12-31"));
    const qint64 insertsBefore =
        scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'INSERT'"));

    const qint64 reversalId = db().reverseLockedJournalEntry(originalId);

    JournalEntry expected = original;
    expected.id = reversalId;
    expected.docNumber = QStringLiteral("BU-2025-0008");
    expected.bookingDate = QStringLiteral("2026-01-10");
    expected.netAmount = -100.0;
    expected.taxAmount = -19.0;
    expected.grossAmount = -119.0;
    expected.description = QStringLiteral("STORNO zu BU-2025-0003: Büromaterial");
    // The reversal is locked from the moment it is stored, without a call to lockJournalEntry().
    expected.isLocked = true;
    expected.reversalOfId = originalId;
    expected.createdAt = QStringLiteral("2026-01-10T09:15:00.250");
    std::map<qint64, JournalEntry> byId;
    for (const JournalEntry& e : db().getJournalEntries()) byId.emplace(*e.id, e);
    EXPECT_EQ(byId.at(reversalId), expected);

    // Signed per account (debit +, credit -), the pair nets to zero.
    std::map<QString, double> balance;
    // For 4930 this adds 119 and then -119, for 1200 it subtracts the same two values. Comparing
    // with exactly 0.0 works because the same double is added and taken away.
    for (qint64 id : {originalId, reversalId}) {
        balance[byId.at(id).debitAccount] += byId.at(id).grossAmount;
        balance[byId.at(id).creditAccount] -= byId.at(id).grossAmount;
    }
    EXPECT_EQ(balance, (std::map<QString, double>{{QStringLiteral("1200"), 0.0},
                                                  {QStringLiteral("4930"), 0.0}}));

    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("REVERSE"));
    EXPECT_EQ(text(audit, "record_id"), QString::number(reversalId));
    // The log names the original amount without the flipped sign, 119.00 and not -119.00.
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("GoBD-Generalumkehr (BU-2025-0008) zu Beleg BU-2025-0003 über "
                             "119.00 EUR erzeugt."));
    // The reversal is logged as REVERSE alone; an additional INSERT row would count the same step
    // twice.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'INSERT'")),
              insertsBefore);
}

TEST_F(JournalStoreTest, ReversalOfABookingWithoutReadableYearUsesTheCurrentYear) {
    // Such dates can only stem from files written before the store checked them.
    const qint64 id =
        db().insertJournalEntry(booking(QStringLiteral("X-1"), QStringLiteral("2024-12-31")));
    db().database().exec("UPDATE journal_entries SET booking_date = '31.12.2024'");
    // The clock is set to a year that does not occur in the old date, so a 2026 number can only
    // come from the clock. X-1 does not count as a booking number, which leaves 0001.
    clock().set(QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    const qint64 reversalId = db().reverseLockedJournalEntry(id);
    EXPECT_EQ(
        scalarText(
            QStringLiteral("SELECT doc_number FROM journal_entries WHERE id = %1").arg(reversalId)),
        QStringLiteral("BU-2026-0001"));
}

TEST_F(JournalStoreTest, ReversedBookingIsRefusedWhileAReversalMayBeUndoneOnce) {
    const qint64 original =
        db().insertJournalEntry(booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-03-01")));
    db().lockJournalEntry(original);
    const qint64 reversal = db().reverseLockedJournalEntry(original);  // BU-2025-0002
    const qint64 undo = db().reverseLockedJournalEntry(reversal);      // BU-2025-0003
    // The undo points to the reversal it cancels, not to the original booking.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT reversal_of_id FROM journal_entries WHERE id = %1")
                            .arg(undo)),
              reversal);

    struct Case {
        qint64 id;
        const char* message;
    };
    // The original stays refused even though its reversal has itself been undone. Otherwise it
    // could be reversed again and again. Each message names the direct reversal of the booking, so
    // the original names 0002 and not 0003.
    const Case cases[] = {
        {original, "Buchung BU-2025-0001 wurde bereits storniert (BU-2025-0002)."},
        {reversal, "Buchung BU-2025-0002 wurde bereits storniert (BU-2025-0003)."},
    };
    for (const Case& c : cases) {
        const qint64 rows = journalCount();
        const qint64 audits = auditCount();
        try {
            db().reverseLockedJournalEntry(c.id);
            ADD_FAILURE() << "no refusal for " << c.message;
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(journalCount(), rows);
        EXPECT_EQ(auditCount(), audits);
    }
}

TEST_F(JournalStoreTest, ReversalOfAMissingBookingFailsAndWritesNothing) {
    db().database();
    const qint64 auditBefore = auditCount();
    try {
        // Unlike update and delete, which ignore a missing row, the reversal throws, since there
        // is nothing it could copy.
        db().reverseLockedJournalEntry(999);
        ADD_FAILURE() << "no failure";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Buchungssatz #999 nicht gefunden."));
    }
    EXPECT_EQ(journalCount(), 0);
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(JournalStoreTest, DocumentIsAttachedToALockedBooking) {
    const qint64 bookingId = db().insertJournalEntry(
        booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-05-01")));
    db().lockJournalEntry(bookingId);
    db().database().exec(
        "INSERT INTO documents (file_path, file_name, sha256_hash, created_at) "
        "VALUES ('/a/1_q.pdf', 'q.pdf', 'ab', '2025-06-15T10:30:00.000')");
    const qint64 documentId = scalarInt(QStringLiteral("SELECT MAX(id) FROM documents"));

    // The document comes first and the booking second. Both are plain integers, so swapped
    // arguments would compile. The call works on a locked booking, because attaching a document
    // does not count as changing it.
    db().attachDocumentToJournalEntry(documentId, bookingId);
    EXPECT_EQ(db().getJournalEntries().front().documentId, documentId);
    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("ATTACH_DOCUMENT"));
    EXPECT_EQ(text(audit, "record_id"), QString::number(bookingId));
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("Digitaler Beleg #%1 mit Buchung #%2 verknüpft.")
                  .arg(documentId)
                  .arg(bookingId));

    // A missing document breaks the foreign key: no change, no audit row.
    const qint64 auditBefore = auditCount();
    EXPECT_THROW(db().attachDocumentToJournalEntry(documentId + 100, bookingId), DatabaseError);
    // The failed call must leave the earlier link in place and not clear it.
    EXPECT_EQ(db().getJournalEntries().front().documentId, documentId);
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(JournalStoreTest, LockWritesItsAuditRowEvenForAMissingId) {
    // No booking with this id exists, yet the call neither throws nor skips its log entry. The
    // details text does not mention the booking, so record_id is the one place that names it.
    db().lockJournalEntry(42);
    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("LOCK"));
    EXPECT_EQ(text(audit, "record_id"), QStringLiteral("42"));
    EXPECT_EQ(text(audit, "details"), QStringLiteral("Buchungssatz GoBD-konform festgeschrieben."));
}

}  // namespace
}  // namespace kassolto::test
