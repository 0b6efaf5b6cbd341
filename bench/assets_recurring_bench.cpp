// The due run of recurring bookings and the yearly depreciation on the 100,000-booking database,
// against hand-written SQLiteCpp code that makes the same postings with one transaction each
// (journal INSERT, audit INSERT with its SHA-256, the template or asset UPDATE) and knows the
// numbers beforehand.
//
//   build/bench/assets_recurring_bench [--bookings=N] [--quick] [google benchmark flags]

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_report.h"
#include "database/database_helper.h"
#include "models/clock.h"
#include "models/money.h"
#include "services/assets_rules.h"
#include "services/recurring_rules.h"

namespace kassolto::bench {
namespace {

constexpr int kDefaultBookings = 100000;
// With twelve due dates in the year, a due run makes 20 x 12 = 240 postings.
constexpr int kTemplates = 20;
constexpr int kAssets = 200;
// The last day of the open year: the limit of the due run and the booking date of the
// depreciation. ISO dates sort as text in calendar order, so plain string comparison with it
// works.
const QString kUntil = QStringLiteral("%1-12-31").arg(kBenchLastYear);

// Template i is due on day 1 + i, from the 1st for i = 0 to the 20th for i = 19. Each of these
// days exists in every month, so monthly steps never meet a short month. The setup and reset both
// use this, which keeps the restored dates equal to the original ones.
QString firstDue(int i) {
    return QStringLiteral("%1-01-%2").arg(kBenchLastYear).arg(1 + i, 2, 10, QLatin1Char('0'));
}

// 20 monthly templates due from January of the open year, 200 assets bought in it and the year
// before: the same rows in every copy.
void addTemplatesAndAssets(DatabaseHelper& helper) {
    for (int i = 0; i < kTemplates; ++i) {
        RecurringBookingItem t;
        t.title = QStringLiteral("Abo %1").arg(i + 1);
        t.nextDueDate = firstDue(i);
        t.counterAccount = QStringLiteral("4920");
        // Every fourth template, starting with the first, goes through cash, so both channels
        // occur in a run.
        t.accountChannel = i % 4 == 0 ? QStringLiteral("CASH") : QStringLiteral("BANK");
        t.grossAmount = 59.5 + i;
        // The net share at 19 percent: 59.50 gross gives 50.00 for the first template.
        t.netAmount = money::roundCents(t.grossAmount / 1.19);
        helper.insertRecurringBooking(t);
    }
    for (int i = 0; i < kAssets; ++i) {
        AssetItem a;
        a.assetNumber = QStringLiteral("ANL-%1").arg(101 + i);
        a.name = QStringLiteral("Gerät %1").arg(i + 1);
        // Even i are bought in the open year and odd i in the year before, always on the 15th. So
        // i = 0 gives January of the open year and i = 1 gives February of the previous one.
        a.purchaseDate = QStringLiteral("%1-%2-15")
                             .arg(kBenchLastYear - (i % 2))
                             .arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        // Prices run from 600 to 1993 and useful lives from 3 to 6 years, so the yearly amounts
        // differ between assets.
        a.acquisitionNet = 600.0 + 7.0 * i;
        a.usefulLifeYears = 3 + i % 4;
        helper.insertAsset(a);
    }
}

// The hand-written side of the comparison. It borrows the database and the clock, which must
// outlive it, and counts document numbers itself instead of asking the database. A new one is made
// for each iteration, so that the numbers start again after a reset.
struct RawSide {
    SQLite::Database& db;
    const Clock& clock;
    qint64 nextNumber;  // known beforehand

    // Writes one booking, its audit row and the given UPDATE in a single transaction, so either
    // all three stay or none. The entries of params fill the placeholders of update from left to
    // right.
    void post(const JournalEntry& e, const char* update, const std::vector<QVariant>& params) {
        // IMMEDIATE takes the write lock at the start rather than at the first INSERT, so a lock
        // conflict shows before any work is done.
        db.exec("BEGIN IMMEDIATE");
        try {
            SQLite::Statement insert(db, kRawBookingInsert);
            // Four digits is the minimum width: 7 becomes 0007, while 33335 is kept whole.
            const QString number = QStringLiteral("BU-%1-%2")
                                       .arg(kBenchLastYear)
                                       .arg(nextNumber++, 4, 10, QLatin1Char('0'));
            bindRawBooking(insert, number, e, clock.timestamp());
            insert.exec();
            // Must be read before the audit INSERT, which replaces the last rowid with its own.
            const std::int64_t id = db.getLastInsertRowid();
            insertRawBookingAudit(db, clock.timestamp(), id,
                                  bookingAuditDetails(number, e.debitAccount, e.creditAccount,
                                                      e.grossAmount, e.description));

            SQLite::Statement change(db, update);
            int index = 1;
            for (const QVariant& p : params) {
                // Strings are bound as text and any other value as a 64-bit integer, so a
                // fractional parameter would lose its decimals here.
                if (p.typeId() == QMetaType::QString) {
                    change.bind(index++, utf8(p.toString()));
                } else {
                    change.bind(index++, static_cast<std::int64_t>(p.toLongLong()));
                }
            }
            change.exec();
            db.exec("COMMIT");
        } catch (...) {
            // tryExec reports failure by its return code instead of throwing, so the error that
            // caused the rollback is the one passed on.
            db.tryExec("ROLLBACK");
            throw;
        }
    }
};

// The raw due run: the same templates, dates, accounts and amounts as the store's.
int rawDueRun(RawSide& raw) {
    SQLite::Statement query(raw.db, "SELECT * FROM recurring_bookings ORDER BY next_due_date, id");
    struct Item {
        qint64 id;
        QString title, due, channel, counter;
        double net, gross;
    };
    // All templates are read before the first posting, because each posting changes next_due_date,
    // the column this query sorts by.
    std::vector<Item> items;
    while (query.executeStep()) {
        items.push_back({query.getColumn("id").getInt64(),
                         QString::fromUtf8(query.getColumn("title").getText()),
                         QString::fromUtf8(query.getColumn("next_due_date").getText()),
                         QString::fromUtf8(query.getColumn("account_channel").getText()),
                         QString::fromUtf8(query.getColumn("counter_account").getText()),
                         query.getColumn("net_amount").getDouble(),
                         query.getColumn("gross_amount").getDouble()});
    }
    int made = 0;
    for (const Item& item : items) {
        QString due = item.due;
        // Catches up on every date up to the limit. A template due on 1 January is posted twelve
        // times, and the step from 1 December leads into the next year and ends the loop.
        while (due <= kUntil) {
            JournalEntry e;
            e.bookingDate = due;
            e.documentDate = due;
            e.accountChannel = item.channel;
            e.debitAccount = item.counter;
            e.creditAccount = item.channel == QLatin1String("CASH") ? QStringLiteral("1000")
                                                                    : QStringLiteral("1100");
            e.netAmount = item.net;
            e.grossAmount = item.gross;
            // Taken as the difference, so net and tax add up to gross: 59.50 - 50.00 gives 9.50.
            e.taxAmount = money::roundCents(item.gross - item.net);
            e.taxRate = 19.0;
            e.taxCase = QStringLiteral("STANDARD");
            e.description = item.title + QStringLiteral(" (Dauerbuchung)");
            const QString next = DatabaseHelper::formatIsoDate(DatabaseHelper::advanceRecurringDate(
                QDate::fromString(due, Qt::ISODate), QStringLiteral("MONTHLY")));
            // The old due date in the WHERE clause lets the update apply only while the template
            // still stands at the date just posted.
            raw.post(e,
                     "UPDATE recurring_bookings SET next_due_date = ? WHERE id = ? AND "
                     "next_due_date = ?",
                     {next, QVariant::fromValue<qint64>(item.id), due});
            ++made;
            due = next;
        }
    }
    return made;
}

// Books one depreciation entry for each qualifying asset. Eligibility, amount and text come from
// the application's own rules, which leaves the database work as the hand-written part. The list
// was read before any run, so it carries no year marks from earlier iterations.
int rawYearlyAfa(RawSide& raw, const std::vector<AssetItem>& assets) {
    int made = 0;
    for (const AssetItem& asset : assets) {
        if (!AssetsRules::qualifiesForYear(asset, kBenchLastYear)) continue;
        JournalEntry e;
        e.bookingDate = kUntil;
        e.documentDate = kUntil;
        e.accountChannel = QStringLiteral("GENERAL");
        e.debitAccount = asset.depreciationAccount;
        e.creditAccount = asset.assetAccount;
        // Depreciation carries no tax, so net and gross are the same amount.
        e.netAmount = e.grossAmount = asset.annualAfaForYear(kBenchLastYear);
        e.taxCase = QStringLiteral("EXEMPT");
        e.description = AssetsRules::depreciationText(asset, kBenchLastYear);
        // The condition on last_booked_year keeps an asset from being marked twice for the same
        // year.
        raw.post(
            e, "UPDATE assets SET last_booked_year = ? WHERE id = ? AND last_booked_year < ?",
            {QVariant::fromValue<qint64>(kBenchLastYear), QVariant::fromValue<qint64>(*asset.id),
             QVariant::fromValue<qint64>(kBenchLastYear)});
        ++made;
    }
    return made;
}

// The raw side knows its first number beforehand. The reset deletes rows through the writer,
// so ours has to read the year's highest number again on its next draw (15-25 ms at 100,000
// bookings, once per session in use); that read is made here, off the clock, too.
void primeNumberDraw(DatabaseHelper& ours) { ours.getNextBookingDocNumber(kBenchLastYear); }

// Puts a copy back to its state before the run: templates due from January, assets unbooked,
// the run's journal and audit rows gone.
void reset(SQLite::Database& db, qint64 lastEntry, qint64 lastAudit) {
    // The self-reference of reversals has no index: checking it per deleted row would scan the
    // journal each time. Nothing made by a run is referenced.
    db.exec("PRAGMA foreign_keys = OFF");
    // SQLite ignores a change of foreign_keys inside a transaction, so the switch has to stand
    // before BEGIN and after COMMIT.
    db.exec("BEGIN IMMEDIATE");
    // Relies on the templates having the ids 1 to 20 in the order they were inserted, so template
    // i is row i + 1.
    for (int i = 0; i < kTemplates; ++i) {
        SQLite::Statement s(db, "UPDATE recurring_bookings SET next_due_date = ? WHERE id = ?");
        s.bind(1, utf8(firstDue(i)));
        s.bind(2, static_cast<std::int64_t>(i + 1));
        s.exec();
    }
    db.exec("UPDATE assets SET last_booked_year = 0");
    // Rows up to the mark belong to the generated data; whatever has a higher id was added by a
    // run.
    SQLite::Statement entries(db, "DELETE FROM journal_entries WHERE id > ?");
    entries.bind(1, static_cast<std::int64_t>(lastEntry));
    entries.exec();
    SQLite::Statement audit(db, "DELETE FROM audit_log WHERE id > ?");
    audit.bind(1, static_cast<std::int64_t>(lastAudit));
    audit.exec();
    db.exec("COMMIT");
    db.exec("PRAGMA foreign_keys = ON");
}

// The table name is joined into the SQL because an identifier cannot be bound as a parameter, so
// pass only fixed names. An empty table gives NULL, which reads as 0.
std::int64_t maxId(SQLite::Database& db, const char* table) {
    return db.execAndGet(std::string("SELECT MAX(id) FROM ") + table).getInt64();
}

// Prints one comparison line, or nothing if the reporter has no ratio for the two names. The times
// are divided by 1e6 to turn nanoseconds into milliseconds. With 30 ms against 20 ms the ratio is
// 1.50, which meets a target of 2.0.
void printAgainstRaw(const CollectingReporter& reporter, const char* label, const char* ours,
                     const char* raw, double target) {
    const auto r = reporter.ratio(ours, raw);
    if (!r) return;
    std::printf("%s: %.1f ms, raw %.1f ms, ratio %.2f (target <= %.1f)%s\n", label, r->ours / 1e6,
                r->base / 1e6, r->value, target, missedMark(r->value <= target));
}

}  // namespace
}  // namespace kassolto::bench

// Builds one master database, gives each side its own copy, then registers and runs the four
// benchmarks. Both sides thus start from the same bookings, templates and assets, and neither sees
// the other's writes.
int main(int argc, char** argv) {
    using namespace kassolto;
    using namespace kassolto::bench;

    BenchOptions options = initBench(argc, argv, kDefaultBookings);
    const int bookings = options.bookings;
    const bool quick = options.quick;
    QCoreApplication app(options.argc, options.argv.data());

    // Declared before the databases, so it is destroyed after them and the files are closed by the
    // time the directory is removed.
    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    const QString master = temp.filePath(QStringLiteral("master"));
    buildBenchDatabase(master, bookings);
    {
        DatabaseHelper helper(master, systemClock());
        addTemplatesAndAssets(helper);
        // Moves everything from the write-ahead log into the main file, the only file that
        // copyBenchDatabase copies. The block then closes this connection before the copies are
        // made.
        helper.database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    const auto clock = systemClock();
    DatabaseHelper ours(copyBenchDatabase(master, temp.filePath(QStringLiteral("ours"))), clock);
    SQLite::Database rawDb(
        utf8(benchDatabaseFile(copyBenchDatabase(master, temp.filePath(QStringLiteral("raw"))))),
        SQLite::OPEN_READWRITE);
    // Foreign key checking belongs to the connection and is not stored in the file, so the raw
    // connection must turn it on itself.
    rawDb.exec("PRAGMA foreign_keys = ON");
    rawDb.exec("PRAGMA journal_mode = WAL");

    SQLite::Database& ourDb = ours.database();
    // The marks that reset deletes back to. One journal mark serves both copies since they hold
    // the same bookings; the audit mark is read from each copy.
    const std::int64_t lastEntry = maxId(ourDb, "journal_entries");
    const std::int64_t lastAudit = maxId(ourDb, "audit_log");
    const std::int64_t rawLastAudit = maxId(rawDb, "audit_log");
    QElapsedTimer drawTimer;
    drawTimer.start();
    const QString next = ours.getNextBookingDocNumber(kBenchLastYear);
    const double drawMs = drawTimer.nsecsElapsed() / 1e6;
    drawTimer.restart();
    const std::size_t accountCount = ours.getAccounts(QStringLiteral("SKR03")).size();
    const double accountsMs = drawTimer.nsecsElapsed() / 1e6;
    // Takes the third part of the number, counted from 0: "BU-<year>-33334" gives 33334, where the
    // raw side begins.
    const qint64 firstNumber = next.section(QLatin1Char('-'), 2).toLongLong();
    const std::vector<AssetItem> assets = ours.getAssets();
    std::printf(
        "%d bookings, next number %s (one fresh draw %.1f ms), %zu accounts read in %.1f "
        "ms, %d templates, %d assets\n",
        bookings, qPrintable(next), drawMs, accountCount, accountsMs, kTemplates, kAssets);

    // A full run takes 9 repetitions of 5 iterations and reports only the aggregates; a quick run
    // has a single measurement, which is reported as it is. Real time is used because waiting for
    // the disk does not count as CPU time.
    const auto setUp = [quick](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(quick ? 1 : 5);
        b->Repetitions(quick ? 1 : 9)->ReportAggregatesOnly(!quick);
    };
    // The lambdas capture main's locals by reference, which works because the benchmarks run
    // before main returns.
    setUp(benchmark::RegisterBenchmark("dueRun", [&](benchmark::State& state) {
        int made = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Without the reset, a second iteration would find every template already past the
            // limit and measure an empty run.
            reset(ourDb, lastEntry, lastAudit);
            primeNumberDraw(ours);
            state.ResumeTiming();
            made = ours.processDueRecurringBookings(kUntil).createdBookings;
        }
        // Shows the count of the last iteration, so differing work on the two sides becomes
        // visible beside the times.
        state.counters["postings"] = made;
    }));
    setUp(benchmark::RegisterBenchmark("dueRun_raw", [&](benchmark::State& state) {
        int made = 0;
        for (auto _ : state) {
            state.PauseTiming();
            reset(rawDb, lastEntry, rawLastAudit);
            // Starts again at firstNumber, whose earlier rows the reset has just deleted.
            RawSide raw{rawDb, *clock, firstNumber};
            state.ResumeTiming();
            made = rawDueRun(raw);
        }
        state.counters["postings"] = made;
    }));
    setUp(benchmark::RegisterBenchmark("yearlyAfa", [&](benchmark::State& state) {
        int made = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Also clears what the due run left behind, as its last iteration is not followed by a
            // reset of its own.
            reset(ourDb, lastEntry, lastAudit);
            primeNumberDraw(ours);
            state.ResumeTiming();
            made = ours.bookAnnualDepreciationForYear(kBenchLastYear);
        }
        state.counters["postings"] = made;
    }));
    setUp(benchmark::RegisterBenchmark("yearlyAfa_raw", [&](benchmark::State& state) {
        int made = 0;
        for (auto _ : state) {
            state.PauseTiming();
            reset(rawDb, lastEntry, rawLastAudit);
            RawSide raw{rawDb, *clock, firstNumber};
            state.ResumeTiming();
            made = rawYearlyAfa(raw, assets);
        }
        state.counters["postings"] = made;
    }));

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    // The names must match the registered ones exactly, since the reporter finds the results by
    // them.
    printAgainstRaw(reporter, "due run (20 templates x 12 months)", "dueRun", "dueRun_raw", 2.0);
    printAgainstRaw(reporter, "yearly AfA (200 assets)", "yearlyAfa", "yearlyAfa_raw", 2.0);
    return 0;
}
