/*
 * Checks how stored booking templates become journal postings. The tests store templates through
 * the fixture, or pass one directly, start a due run or a direct booking, and then read back the
 * postings, the next due date and the audit rows. A posting is dated by the template's due date,
 * and each booking moves a stored template one interval on, so the next call starts where the last
 * one stopped. A run without an until date goes up to the fixed test clock, 15 June 2025. Triggers
 * and plain SQL stand in for failures, rival runs and badly stored dates.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "models/errors.h"
#include "models/money.h"
#include "services/recurring_rules.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Adds helpers to the storage fixture. They write through db() like the program does but read
// results back from the tables, so a test checks what was really stored and not the object it
// passed in.
class RecurringStoreTest : public StorageTest {
  protected:
    // Builds a monthly expense on the bank channel without an id; the insert hands that out. The
    // amounts are independent arguments: monthly(due, 49.9) still has net 100, so a test that
    // looks at net or tax should pass all three. isActive is left at its default, and the due runs
    // below rely on that default being active.
    static RecurringBookingItem monthly(const QString& due, double gross = 119.0,
                                        double net = 100.0, double rate = 19.0) {
        RecurringBookingItem t;
        t.title = QStringLiteral("Miete Büro");
        t.interval = QStringLiteral("MONTHLY");
        t.nextDueDate = due;
        t.accountChannel = QStringLiteral("BANK");
        t.isIncome = false;
        t.counterAccount = QStringLiteral("4210");
        t.netAmount = net;
        t.taxRate = rate;
        t.grossAmount = gross;
        return t;
    }

    qint64 store(RecurringBookingItem t) {
        const qint64 id = db().insertRecurringBooking(t);
        return id;
    }

    // Reads the column by SQL instead of loading the template, so a move that was rolled back or
    // not written shows up as the old text.
    QString nextDue(qint64 id) {
        return scalarText(
            QStringLiteral("SELECT next_due_date FROM recurring_bookings WHERE id = %1").arg(id));
    }

    // getJournalEntries lists the newest posting first. Reversing it puts the oldest at index 0,
    // which is what the tests with a single template index and compare against.
    std::vector<JournalEntry> postingsByDate() {
        std::vector<JournalEntry> entries = db().getJournalEntries();
        std::reverse(entries.begin(), entries.end());
        return entries;
    }

    std::vector<QString> bookingDates() {
        std::vector<QString> dates;
        for (const JournalEntry& e : postingsByDate()) dates.push_back(e.bookingDate);
        return dates;
    }

    // Loads the whole record and changes three fields, so the other company data survives the
    // save. The defaults count as values too: a call with just a chart sets the tax mode back to
    // REGEL and clears an earlier lock date.
    void setSettings(const QString& chart, const QString& taxMode = QStringLiteral("REGEL"),
                     const QString& lockedUntil = QString()) {
        CompanySettings settings = db().getCompanySettings();
        settings.chartOfAccounts = chart;
        settings.taxMode = taxMode;
        settings.lockedUntilDate = lockedUntil;
        db().saveCompanySettings(settings);
    }
};

// Calls the date step on its own, without a stored template. A day the target month lacks becomes
// that month's last day: 31 January plus one month is 28 February in 2025 and 29 February in 2024.
// The step sees just the date it is given, so 30 April plus a quarter is 30 July and does not
// return to a 31st.
TEST_F(RecurringStoreTest, DateAdvanceClampsToTheTargetMonth) {
    struct Case {
        QDate from;
        const char* interval;
        QDate expected;
    };
    const std::vector<Case> cases = {
        {{2025, 1, 31}, "MONTHLY", {2025, 2, 28}},
        {{2024, 1, 31}, "MONTHLY", {2024, 2, 29}},
        {{2025, 2, 28}, "MONTHLY", {2025, 3, 28}},  // the clamped day is kept
        {{2025, 12, 15}, "MONTHLY", {2026, 1, 15}},
        {{2025, 1, 31}, "QUARTERLY", {2025, 4, 30}},
        {{2025, 4, 30}, "QUARTERLY", {2025, 7, 30}},
        {{2025, 10, 30}, "QUARTERLY", {2026, 1, 30}},
        {{2024, 8, 31}, "HALF_YEARLY", {2025, 2, 28}},
        {{2023, 8, 31}, "HALF_YEARLY", {2024, 2, 29}},
        {{2024, 2, 29}, "YEARLY", {2025, 2, 28}},
        {{2025, 5, 15}, "WEEKLY", {2025, 6, 15}},  // unknown interval: one month
        {{2025, 5, 15}, "", {2025, 6, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " " + c.interval);
        EXPECT_EQ(DatabaseHelper::advanceRecurringDate(c.from, QString::fromLatin1(c.interval)),
                  c.expected);
    }
    // The year is padded to four digits. With fixed widths the text order of two dates equals
    // their calendar order, which matters wherever stored dates are sorted as text.
    EXPECT_EQ(DatabaseHelper::formatIsoDate(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));
}

TEST_F(RecurringStoreTest, StorageOperationsWriteTheirAuditRows) {
    // Gross is 49.9 while net stays 100. The expected audit text therefore shows that the gross
    // amount is printed, filled up to two decimals as 49.90.
    RecurringBookingItem t = monthly(QStringLiteral("2025-07-01"), 49.9);
    const qint64 id = store(t);
    Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("INSERT_RECURRING"));
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("Dauerbuchung angelegt: Miete Büro (49.90 EUR)."));
    EXPECT_EQ(text(audit, "record_id"), QString::number(id));
    EXPECT_EQ(text(audit, "table_name"), QStringLiteral("recurring_bookings"));

    // Pausing and activating share one call; the flag chooses the action name and the wording. The
    // audit row has to be read before the next storage call, since lastAudit returns just the
    // newest one.
    db().setRecurringBookingActive(id, false);
    EXPECT_EQ(text(lastAudit(), "action"), QStringLiteral("PAUSE_RECURRING"));
    EXPECT_EQ(text(lastAudit(), "details"), QStringLiteral("Dauerbuchung #%1 pausiert.").arg(id));
    EXPECT_FALSE(db().getRecurringBookings().front().isActive);
    db().setRecurringBookingActive(id, true);
    EXPECT_EQ(text(lastAudit(), "details"), QStringLiteral("Dauerbuchung #%1 aktiviert.").arg(id));
    EXPECT_EQ(text(lastAudit(), "action"), QStringLiteral("ACTIVATE_RECURRING"));

    db().deleteRecurringBooking(id);
    EXPECT_EQ(text(lastAudit(), "details"), QStringLiteral("Dauerbuchung #%1 gelöscht.").arg(id));
    EXPECT_TRUE(db().getRecurringBookings().empty());
    // A missing id still leaves its row.
    const qint64 before = auditCount();
    db().deleteRecurringBooking(999);
    EXPECT_EQ(auditCount(), before + 1);
}

// In a fresh database the ids follow the order of storing, so July has id 2. It comes first, and
// the two templates due on 1 August tie and are ordered by their ids, 1 and 3.
TEST_F(RecurringStoreTest, TemplatesListByDueDateThenId) {
    store(monthly(QStringLiteral("2025-08-01")));
    store(monthly(QStringLiteral("2025-07-01")));
    store(monthly(QStringLiteral("2025-08-01")));
    const auto items = db().getRecurringBookings();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(*items[0].id, 2);
    EXPECT_EQ(*items[1].id, 1);
    EXPECT_EQ(*items[2].id, 3);
}

// The 31st is lost at the first short month: 31 January leads to 28 February, then 28 March, then
// 28 April. The last one lies after 15 April, so it is not booked but stored as the next due date.
// Three bookings come from one template, which is why the two counters differ.
TEST_F(RecurringStoreTest, MonthEndTemplateRunOnMidAprilBooksThreeClampedDates) {
    const qint64 id = store(monthly(QStringLiteral("2025-01-31")));
    const RecurringRunResult result =
        db().processDueRecurringBookings(QStringLiteral("2025-04-15"));
    EXPECT_EQ(result.createdBookings, 3);
    EXPECT_EQ(result.processedTemplates, 1);
    EXPECT_EQ(bookingDates(),
              (std::vector<QString>{QStringLiteral("2025-01-31"), QStringLiteral("2025-02-28"),
                                    QStringLiteral("2025-03-28")}));
    EXPECT_EQ(nextDue(id), QStringLiteral("2025-04-28"));

    const auto postings = postingsByDate();
    // Numbers rise in booking order within the year. An expense debits the counter account from
    // the template and credits the money account, here 1100, which is looked up from chart and
    // channel. Booking and document date are both the due date, while createdAt is the clock's
    // time of the run.
    EXPECT_EQ(postings[0].docNumber, QStringLiteral("BU-2025-0001"));
    EXPECT_EQ(postings[2].docNumber, QStringLiteral("BU-2025-0003"));
    EXPECT_EQ(postings[0].description, QStringLiteral("Miete Büro (Dauerbuchung)"));
    EXPECT_EQ(postings[0].documentDate, QStringLiteral("2025-01-31"));
    EXPECT_EQ(postings[0].debitAccount, QStringLiteral("4210"));
    EXPECT_EQ(postings[0].creditAccount, QStringLiteral("1100"));
    EXPECT_EQ(postings[0].accountChannel, QStringLiteral("BANK"));
    EXPECT_FALSE(postings[0].isLocked);
    EXPECT_EQ(postings[0].createdAt, QStringLiteral("2025-06-15T10:30:00.000"));
}

// The until date is inclusive: a template due on 15 May is booked by a run until 15 May, one due
// on 16 May waits. A paused template is left alone however old its date is, and its date does not
// move.
TEST_F(RecurringStoreTest, DueRunTakesDueOnTheUntilDateAndSkipsPausedAndLaterOnes) {
    const qint64 onDate = store(monthly(QStringLiteral("2025-05-15")));
    const qint64 dayLater = store(monthly(QStringLiteral("2025-05-16")));
    RecurringBookingItem paused = monthly(QStringLiteral("2025-01-01"));
    paused.isActive = false;
    const qint64 pausedId = store(paused);

    const RecurringRunResult result =
        db().processDueRecurringBookings(QStringLiteral("2025-05-15"));
    EXPECT_EQ(result.createdBookings, 1);
    EXPECT_EQ(result.processedTemplates, 1);
    EXPECT_EQ(nextDue(onDate), QStringLiteral("2025-06-15"));
    EXPECT_EQ(nextDue(dayLater), QStringLiteral("2025-05-16"));
    EXPECT_EQ(nextDue(pausedId), QStringLiteral("2025-01-01"));

    // Without an until date the run goes up to today (15 June).
    EXPECT_EQ(db().processDueRecurringBookings().createdBookings, 2);
}

// Covers the inclusive limit for dates the run works out itself, not just for the stored first
// one. From 15 March a run until 15 May books three dates; one day less books two and leaves 15
// May as the next date.
TEST_F(RecurringStoreTest, DueRunBooksALaterOccurrenceThatFallsOnTheUntilDate) {
    // booked holds the expected posting dates, oldest first. nextDue is the first date after the
    // until date, which the template must carry once the run is over.
    struct Case {
        const char* interval;
        const char* firstDue;
        const char* until;
        std::vector<const char*> booked;
        const char* nextDue;
    };
    const std::vector<Case> cases = {
        {"MONTHLY", "2025-03-15", "2025-05-15", {"2025-03-15", "2025-04-15", "2025-05-15"},
         "2025-06-15"},
        {"MONTHLY", "2025-03-15", "2025-05-14", {"2025-03-15", "2025-04-15"}, "2025-05-15"},
        // The clamped day is the one that meets the until date.
        {"QUARTERLY", "2024-11-30", "2025-05-28", {"2024-11-30", "2025-02-28", "2025-05-28"},
         "2025-08-28"},
        {"YEARLY", "2023-06-15", "2025-06-15", {"2023-06-15", "2024-06-15", "2025-06-15"},
         "2026-06-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.interval) + " " + c.firstDue + " until " + c.until);
        // Each case starts with both tables empty, because the count and the date list are
        // compared with this case's dates alone.
        db().database().exec("DELETE FROM journal_entries");
        db().database().exec("DELETE FROM recurring_bookings");
        RecurringBookingItem t = monthly(QString::fromLatin1(c.firstDue));
        t.interval = QString::fromLatin1(c.interval);
        const qint64 id = store(t);
        const RecurringRunResult result =
            db().processDueRecurringBookings(QString::fromLatin1(c.until));
        std::vector<QString> expected;
        for (const char* date : c.booked) expected.push_back(QString::fromLatin1(date));
        EXPECT_EQ(result.createdBookings, static_cast<int>(expected.size()));
        EXPECT_EQ(result.processedTemplates, 1);
        EXPECT_EQ(bookingDates(), expected);
        EXPECT_EQ(nextDue(id), QString::fromLatin1(c.nextDue));
    }
}

// A due date that cannot be read must not stop the run. Such templates are left out of both
// counters and reported with title and raw text, while the readable one is booked for 1 June and
// moves to 1 July.
TEST_F(RecurringStoreTest, TemplatesWithAnUnreadableDateAreSkippedAndTheOthersBooked) {
    struct Case {
        const char* title;
        const char* due;
        bool active;
        bool skipped;
    };
    // Stored as an older program or a hand-edited file left them; read back in date order.
    const Case cases[] = {
        {"Deutsch", "15.03.2025", true, true},
        {"Kein Tag", "2025-02-30", true, true},
        {"Kurz", "2025-3-1", true, true},
        {"Leer", "", true, true},
        {"Pausiert", "01.01.2025", false, false},
    };
    for (const Case& c : cases) {
        // The template is first stored with a valid date, and the odd text is then written by SQL.
        // This keeps the test independent of what the insert does with such a date.
        RecurringBookingItem t = monthly(QStringLiteral("2025-01-01"));
        t.title = QString::fromUtf8(c.title);
        t.isActive = c.active;
        const qint64 id = store(t);
        db().database().exec(QStringLiteral("UPDATE recurring_bookings SET next_due_date = '%1' "
                                            "WHERE id = %2")
                                 .arg(QString::fromUtf8(c.due))
                                 .arg(id)
                                 .toStdString());
    }
    const qint64 readable = store(monthly(QStringLiteral("2025-06-01")));

    const RecurringRunResult result = db().processDueRecurringBookings(QStringLiteral("2025-06-15"));
    EXPECT_EQ(result.createdBookings, 1);
    EXPECT_EQ(result.processedTemplates, 1);
    EXPECT_EQ(nextDue(readable), QStringLiteral("2025-07-01"));
    std::vector<UnreadableDueDate> expected;
    for (const Case& c : cases) {
        if (c.skipped) expected.push_back({QString::fromUtf8(c.title), QString::fromUtf8(c.due)});
    }
    // The report follows the order in which templates are read, by due date text. Empty text sorts
    // first, then 15.03.2025, then 2025-02-30, then 2025-3-1, because the character 0 sorts before
    // 3. That makes Kurz the last entry, which the message check below uses.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return a.value < b.value;
    });
    EXPECT_EQ(result.unreadableDueDates, expected);
    EXPECT_EQ(RecurringRules::unreadableDueDateLine(expected.back()),
              QStringLiteral("Dauerbuchung Kurz: ungültiges Fälligkeitsdatum 2025-3-1."));
}

// A direct booking ignores both limits of the due run. The template is paused and due on 20 July,
// after the date passed in, yet one posting dated 20 July is made. The date moves on to 20 August,
// and the template stays paused.
TEST_F(RecurringStoreTest, DirectBookingTakesPausedAndFutureTemplatesOnce) {
    RecurringBookingItem t = monthly(QStringLiteral("2025-07-20"));
    t.isActive = false;
    const qint64 id = store(t);
    EXPECT_EQ(db().executeRecurringBooking(db().getRecurringBookings().front(),
                                           QStringLiteral("2025-06-15")),
              1);
    EXPECT_EQ(bookingDates(), std::vector<QString>{QStringLiteral("2025-07-20")});
    EXPECT_EQ(nextDue(id), QStringLiteral("2025-08-20"));
    EXPECT_FALSE(db().getRecurringBookings().front().isActive);
}

// A caller may hold a copy whose date is out of date, such as a list loaded before the booking.
// With an id present, the booking must use the date in the table, not the one in the copy.
TEST_F(RecurringStoreTest, ALoadedCopyBooksFromTheStoredDate) {
    const qint64 id = store(monthly(QStringLiteral("2025-06-10")));
    const RecurringBookingItem shown = db().getRecurringBookings().front();
    // The copy says 10 June in both calls. The first books 10 June and moves the stored date to 10
    // July, so the second books 10 July. Going by the copy would book June twice.
    EXPECT_EQ(db().executeRecurringBooking(shown, QStringLiteral("2025-06-15")), 1);
    EXPECT_EQ(db().executeRecurringBooking(shown, QStringLiteral("2025-06-15")), 1);
    EXPECT_EQ(bookingDates(),
              (std::vector<QString>{QStringLiteral("2025-06-10"), QStringLiteral("2025-07-10")}));
    EXPECT_EQ(nextDue(id), QStringLiteral("2025-08-10"));

    db().deleteRecurringBooking(id);
    try {
        // The copy still has its id, but the row is gone. The call has to throw instead of falling
        // back to the values in the copy; FAIL is reached when it returns normally.
        db().executeRecurringBooking(shown, QStringLiteral("2025-06-15"));
        FAIL() << "a deleted template must not book";
    } catch (const StateError& e) {
        EXPECT_EQ(e.textForm(),
                  QStringLiteral("Bad state: Dauerbuchung #%1 nicht gefunden.").arg(id));
    }

    // A template without id is booked as given.
    RecurringBookingItem loose = monthly(QStringLiteral("2025-06-01"));
    EXPECT_EQ(db().executeRecurringBooking(loose, QStringLiteral("2025-06-15")), 1);
}

// One run books at most 60 occurrences of this template, so a very old due date is worked off in
// steps. The stored date carries the position from one run to the next, and no occurrence is
// skipped or repeated.
TEST_F(RecurringStoreTest, SeventyDueOccurrencesTakeTwoRuns) {
    // 70 monthly dates end on 2025-10-01 when the first is 2020-01-01.
    const qint64 id = store(monthly(QStringLiteral("2020-01-01")));
    // The 60 dates from January 2020 to December 2024 are booked first, leaving 1 January 2025.
    // The second run adds January to October 2025, which is 10, and a third finds 1 November after
    // the until date and books nothing.
    const RecurringRunResult first = db().processDueRecurringBookings(QStringLiteral("2025-10-01"));
    EXPECT_EQ(first.createdBookings, 60);
    EXPECT_EQ(nextDue(id), QStringLiteral("2025-01-01"));
    const RecurringRunResult second =
        db().processDueRecurringBookings(QStringLiteral("2025-10-01"));
    EXPECT_EQ(second.createdBookings, 10);
    EXPECT_EQ(bookingDates().back(), QStringLiteral("2025-10-01"));
    EXPECT_EQ(nextDue(id), QStringLiteral("2025-11-01"));
    EXPECT_EQ(db().processDueRecurringBookings(QStringLiteral("2025-10-01")).createdBookings, 0);
}

// The template in the locked period comes first in due order, and its refusal leaves the run as an
// exception. The second template is dated 1 March, after the lock, but is not reached, so its date
// stays as it was.
TEST_F(RecurringStoreTest, PeriodLockEndsTheRunAndKeepsTheTemplateDateAndAuditRow) {
    setSettings(QStringLiteral("SKR03"), QStringLiteral("REGEL"), QStringLiteral("2025-02-28"));
    const qint64 locked = store(monthly(QStringLiteral("2025-02-01")));
    const qint64 later = store(monthly(QStringLiteral("2025-03-01")));
    try {
        db().processDueRecurringBookings(QStringLiteral("2025-04-15"));
        FAIL() << "the locked occurrence must be refused";
    } catch (const StateError& e) {
        EXPECT_TRUE(e.textForm().startsWith(
            QStringLiteral("Bad state: GoBD-Sperre: Buchungsdatum (2025-02-01)")));
    }
    EXPECT_EQ(db().getJournalEntries().size(), 0u);
    EXPECT_EQ(nextDue(locked), QStringLiteral("2025-02-01"));
    EXPECT_EQ(nextDue(later), QStringLiteral("2025-03-01"));
    // The refused posting leaves nothing in the journal, yet the audit row about the refusal has
    // to remain. It must therefore not be undone together with the booking.
    EXPECT_EQ(text(lastAudit(), "action"), QStringLiteral("BLOCKED_LOCKED_PERIOD"));

    // Every later run meets the same refusal and leaves another row.
    const qint64 before = auditCount();
    EXPECT_THROW(db().processDueRecurringBookings(QStringLiteral("2025-04-15")), StateError);
    EXPECT_EQ(auditCount(), before + 1);
    EXPECT_EQ(db().getJournalEntries().size(), 0u);
}

// Posting and date move belong together per occurrence. If the move fails, its posting has to
// vanish as well, or the next run would book the same date a second time. Occurrences finished
// earlier in the run are kept.
TEST_F(RecurringStoreTest, FailedTemplateUpdateRollsTheOccurrenceBack) {
    const qint64 id = store(monthly(QStringLiteral("2025-04-10")));
    // The trigger lets the move from April to 10 May pass and aborts the one to 10 June. The run
    // thus fails while it handles the May occurrence, after its posting has been inserted.
    db().database().exec(
        "CREATE TRIGGER stop_move BEFORE UPDATE OF next_due_date ON recurring_bookings "
        "WHEN NEW.next_due_date = '2025-06-10' BEGIN SELECT RAISE(ABORT, 'stop'); END");
    EXPECT_THROW(db().processDueRecurringBookings(QStringLiteral("2025-06-15")), DatabaseError);
    // April stays, May's posting went with its failed update.
    EXPECT_EQ(bookingDates(), std::vector<QString>{QStringLiteral("2025-04-10")});
    EXPECT_EQ(nextDue(id), QStringLiteral("2025-05-10"));

    db().database().exec("DROP TRIGGER stop_move");
    // With the trigger gone, the run resumes at the stored 10 May and books May and June.
    EXPECT_EQ(db().processDueRecurringBookings(QStringLiteral("2025-06-15")).createdBookings, 2);
    EXPECT_EQ(bookingDates(),
              (std::vector<QString>{QStringLiteral("2025-04-10"), QStringLiteral("2025-05-10"),
                                    QStringLiteral("2025-06-10")}));
    const auto postings = postingsByDate();
    // May receives number 0002 although the failed attempt had already used it. The number went
    // back with the rolled-back posting, so the sequence has no gap.
    EXPECT_EQ(postings[1].docNumber, QStringLiteral("BU-2025-0002"));
    EXPECT_EQ(postings[2].docNumber, QStringLiteral("BU-2025-0003"));
}

// The run may move a template just when the stored date is still the one it booked. Otherwise it
// would overwrite the other run's progress and both could post the same occurrence.
TEST_F(RecurringStoreTest, ATemplateMovedByAnotherRunStopsWithoutBookingTwice) {
    const qint64 id = store(monthly(QStringLiteral("2025-04-10")));
    // Stands in for another run that moves the template while this one books.
    db().database().exec(
        "CREATE TRIGGER other_run AFTER INSERT ON journal_entries WHEN NEW.booking_date = "
        "'2025-05-10' BEGIN UPDATE recurring_bookings SET next_due_date = '2025-07-10'; END");
    // April is booked normally. For May the trigger changes the stored date to 10 July right after
    // the insert, so the move no longer finds 10 May. The run stops without an exception and
    // counts April alone. The trigger acts inside the same transaction, so its change is undone
    // with the May posting.
    EXPECT_EQ(db().processDueRecurringBookings(QStringLiteral("2025-06-15")).createdBookings, 1);
    EXPECT_EQ(bookingDates(), std::vector<QString>{QStringLiteral("2025-04-10")});
    EXPECT_EQ(nextDue(id), QStringLiteral("2025-05-10"));  // the other run's move went with it
}

// In the KLEINUNTERNEHMER mode the rate becomes 0 and the full gross 119 is booked as net, for
// income and expense alike. In REGEL mode the tax is gross minus net, and the rate chooses the tax
// case: 18 is still STANDARD, 16 and 6 are REDUCED, 5 is EXEMPT. The last row checks rounding to
// cents: 49.004 becomes 49.00 and 45.794 becomes 45.79, which leaves 3.21 tax.
TEST_F(RecurringStoreTest, TaxRuleByModeAndRate) {
    struct Case {
        const char* taxMode;
        bool income;
        double rate, net, gross;
        double expectedRate, expectedNet, expectedTax;
        const char* taxCase;
    };
    const std::vector<Case> cases = {
        {"KLEINUNTERNEHMER_19", false, 19, 100, 119, 0, 119, 0, "KLEINUNTERNEHMER"},
        {"KLEINUNTERNEHMER_19", true, 19, 100, 119, 0, 119, 0, "KLEINUNTERNEHMER"},
        {"REGEL", false, 19, 100, 119, 19, 100, 19, "STANDARD"},
        {"REGEL", false, 18, 100, 118, 18, 100, 18, "STANDARD"},
        {"REGEL", true, 16, 100, 116, 16, 100, 16, "REDUCED"},
        {"REGEL", false, 6, 100, 106, 6, 100, 6, "REDUCED"},
        {"REGEL", false, 5, 100, 105, 5, 100, 5, "EXEMPT"},  // the tax is still gross - net
        {"REGEL", false, 7, 45.794, 49.004, 7, 45.79, 3.21, "REDUCED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.taxMode) + " " + std::to_string(c.rate));
        db().database().exec("DELETE FROM journal_entries");
        setSettings(QStringLiteral("SKR03"), QString::fromLatin1(c.taxMode));
        // The template is passed without being stored, so it has no id and is booked exactly as
        // built. Net, rate and gross come from the case and are not worked out from each other.
        RecurringBookingItem t = monthly(QStringLiteral("2025-06-01"), c.gross, c.net, c.rate);
        t.isIncome = c.income;
        db().executeRecurringBooking(t, QStringLiteral("2025-06-01"));
        const auto postings = db().getJournalEntries();
        ASSERT_EQ(postings.size(), 1u);
        const JournalEntry& e = postings.front();
        EXPECT_DOUBLE_EQ(e.taxRate, c.expectedRate);
        EXPECT_DOUBLE_EQ(e.netAmount, c.expectedNet);
        EXPECT_DOUBLE_EQ(e.taxAmount, c.expectedTax);
        EXPECT_DOUBLE_EQ(e.grossAmount, money::roundCents(c.gross));
        EXPECT_EQ(e.taxCase, QString::fromLatin1(c.taxCase));
    }
}

// The money account depends on chart and channel, and the direction decides its side: an expense
// credits it, income debits it. The counter account 4210 is taken from the template unchanged in
// either chart.
TEST_F(RecurringStoreTest, MoneyAccountByChartAndChannel) {
    struct Case {
        const char* chart;
        const char* channel;
        bool income;
        // Turns off the cash accounts for this case. A null credit means the expected number is
        // not fixed here but read from the account list during the test.
        bool withoutCash;
        const char* debit;
        const char* credit;
    };
    const std::vector<Case> cases = {
        {"SKR03", "BANK", false, false, "4210", "1100"},
        {"SKR03", "CASH", false, false, "4210", "1000"},
        {"SKR03", "BANK", true, false, "1100", "4210"},
        {"SKR04", "BANK", false, false, "4210", "1800"},
        {"SKR04", "CASH", true, false, "1600", "4210"},
        // Without a cash account the chart's lowest account stands in.
        {"SKR03", "CASH", false, true, "4210", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chart) + " " + c.channel);
        db().database().exec("DELETE FROM journal_entries");
        // Undoes the switch-off of an earlier case, so the order of the cases does not matter.
        db().database().exec("UPDATE accounts SET is_active = 1");
        if (c.withoutCash) {
            db().database().exec("UPDATE accounts SET is_active = 0 WHERE account_type = 'CASH'");
        }
        setSettings(QString::fromLatin1(c.chart));
        RecurringBookingItem t = monthly(QStringLiteral("2025-06-01"));
        t.accountChannel = QString::fromLatin1(c.channel);
        t.isIncome = c.income;
        db().executeRecurringBooking(t, QStringLiteral("2025-06-01"));
        const JournalEntry e = db().getJournalEntries().front();
        EXPECT_EQ(e.debitAccount, QString::fromLatin1(c.debit));
        const QString expectedCredit =
            c.credit ? QString::fromLatin1(c.credit)
                     : db().getAccounts(QString::fromLatin1(c.chart)).front().accountNumber;
        EXPECT_EQ(e.creditAccount, expectedCredit);
        // The posting keeps the requested channel even when another account had to replace the
        // cash account.
        EXPECT_EQ(e.accountChannel, QString::fromLatin1(c.channel));
    }
}

// With the whole chart switched off there is nothing to fall back on. The run must throw before it
// writes, so the journal stays empty and the template is still due on 1 June for a later attempt.
TEST_F(RecurringStoreTest, ChartWithoutActiveAccountRefusesBeforeBooking) {
    const qint64 id = store(monthly(QStringLiteral("2025-06-01")));
    db().database().exec("UPDATE accounts SET is_active = 0 WHERE chart_code = 'SKR03'");
    try {
        db().processDueRecurringBookings(QStringLiteral("2025-06-15"));
        FAIL() << "no account to book against";
    } catch (const StateError& e) {
        EXPECT_EQ(e.textForm(),
                  QStringLiteral("Bad state: Im Kontenrahmen SKR03 ist kein aktives Konto "
                                 "vorhanden."));
    }
    EXPECT_TRUE(db().getJournalEntries().empty());
    EXPECT_EQ(nextDue(id), QStringLiteral("2025-06-01"));
}

// The year in a document number comes from the booking date, and each year counts on from its own
// highest number. One run that crosses New Year has to keep both sequences apart.
TEST_F(RecurringStoreTest, DecemberAndJanuaryAreNumberedInTheirOwnYears) {
    JournalEntry existing;
    existing.docNumber = QStringLiteral("BU-2024-0041");
    existing.bookingDate = QStringLiteral("2024-11-02");
    existing.documentDate = existing.bookingDate;
    existing.debitAccount = QStringLiteral("4930");
    existing.creditAccount = QStringLiteral("1200");
    db().insertJournalEntry(existing);
    existing.docNumber = QStringLiteral("BU-2025-0007");
    existing.bookingDate = QStringLiteral("2025-01-02");
    db().insertJournalEntry(existing);

    store(monthly(QStringLiteral("2024-12-05")));
    store(monthly(QStringLiteral("2024-12-20")));
    // Each template is booked up to the until date before the next one starts, so the order is 5
    // December, 5 January, 20 December, 20 January. The run switches years three times.
    EXPECT_EQ(db().processDueRecurringBookings(QStringLiteral("2025-01-31")).createdBookings, 4);
    std::map<QString, QString> numberByDate;
    for (const JournalEntry& e : db().getJournalEntries()) {
        // Leaves out the two postings stored by hand above, which do not carry this ending.
        if (e.description.endsWith(QStringLiteral("(Dauerbuchung)")))
            numberByDate[e.bookingDate] = e.docNumber;
    }
    // The 2024 sequence continues from 0041 with 0042 and 0043, and the 2025 sequence from 0007
    // with 0008 and 0009. Returning to December must not restart the count or take a 2025 number.
    EXPECT_EQ(numberByDate[QStringLiteral("2024-12-05")], QStringLiteral("BU-2024-0042"));
    EXPECT_EQ(numberByDate[QStringLiteral("2025-01-05")], QStringLiteral("BU-2025-0008"));
    EXPECT_EQ(numberByDate[QStringLiteral("2024-12-20")], QStringLiteral("BU-2024-0043"));
    EXPECT_EQ(numberByDate[QStringLiteral("2025-01-20")], QStringLiteral("BU-2025-0009"));
}

// Within a run, numbers may be counted on from a value held in memory. This checks that they match
// what a fresh draw from the table gives, and that such a count does not outlive its run.
TEST_F(RecurringStoreTest, CountedNumbersEqualFreshDrawsAndEndWithTheRun) {
    store(monthly(QStringLiteral("2025-05-01")));
    store(monthly(QStringLiteral("2025-05-02")));
    db().processDueRecurringBookings(QStringLiteral("2025-05-31"));
    // The run used 0001 and 0002 for 1 and 2 May, so a draw afterwards has to give 0003.
    EXPECT_EQ(db().getNextBookingDocNumber(2025), QStringLiteral("BU-2025-0003"));

    // After the run the draw reads the table again: a number stored outside any run counts.
    JournalEntry typed;
    typed.docNumber = QStringLiteral("BU-2025-0050");
    typed.bookingDate = QStringLiteral("2025-06-01");
    typed.documentDate = typed.bookingDate;
    typed.debitAccount = QStringLiteral("4930");
    typed.creditAccount = QStringLiteral("1200");
    db().insertJournalEntry(typed);
    // The templates are now due on 1 and 2 June and receive 0051 and 0052, after the typed 0050. A
    // count kept from the first run would have given 0003 and 0004. The newest posting is at the
    // front of the list.
    db().processDueRecurringBookings(QStringLiteral("2025-06-02"));
    const auto entries = db().getJournalEntries();
    EXPECT_EQ(entries.front().docNumber, QStringLiteral("BU-2025-0052"));
}

}  // namespace
}  // namespace kassolto::test
