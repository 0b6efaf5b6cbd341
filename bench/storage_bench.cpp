// The journal store against hand-written SQLiteCpp code doing the same SQL work on a copy of the
// same 100,000-booking database, with the same pragmas (foreign_keys ON, WAL, synchronous FULL).
//
//   build/bench/storage_bench [--bookings=N] [--quick] [--iterations=N] [google benchmark flags]

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "bench_report.h"
#include "database/database_helper.h"
#include "models/clock.h"

namespace kassolto::bench {
namespace {

// Generates one master database, copies it for the separate groups of measurements, and registers
// benchmarks that capture helpers and raw connections from main by reference. The raw functions
// prepare their own SQL and read columns by position, which gives the denominators of the ratios
// printed at the end. Inserts and reads work on different copies, while the save-during-load case
// deliberately shares one helper between two threads. Registration only stores the closures; the
// measured work starts with RunSpecifiedBenchmarks, and the results are then fetched by name.
constexpr int kDefaultBookings = 100000;

// The booking both sides store: after the locked period, unlinked, open.
JournalEntry sampleBooking() {
    JournalEntry e;
    e.docNumber = QStringLiteral("BU-2025-90001");
    e.bookingDate = QStringLiteral("2025-11-20");
    e.documentDate = QStringLiteral("2025-11-19");
    e.accountChannel = QStringLiteral("BANK");
    e.debitAccount = QStringLiteral("4930");
    e.creditAccount = QStringLiteral("1200");
    e.netAmount = 100.0;
    e.taxAmount = 19.0;
    e.grossAmount = 119.0;
    e.taxRate = 19.0;
    e.taxCase = QStringLiteral("STANDARD");
    e.description = QStringLiteral("Büromaterial Druckerpapier");
    e.createdAt = QStringLiteral("2025-11-20T09:15:00.000");
    return e;
}

// What a plain step loop reads a booking into.
struct RawEntry {
    // Members follow the column order of journal_entries, and the texts stay UTF-8 in std::string,
    // so no conversion to QString is measured.
    std::int64_t id = 0;
    std::string docNumber, bookingDate, documentDate, accountChannel, debitAccount, creditAccount;
    double netAmount = 0, taxAmount = 0, grossAmount = 0, taxRate = 0;
    std::string taxCase, description;
    // Optional, so that a NULL reference stays distinct from an id of 0.
    std::optional<std::int64_t> contactId, invoiceId, documentId;
    bool isLocked = false;
    std::optional<std::int64_t> reversalOfId;
    std::string createdAt;
};

// SQLite returns 0 when a NULL column is read as an integer, so NULL has to be tested first.
std::optional<std::int64_t> optionalInt(const SQLite::Column& c) {
    if (c.isNull()) return std::nullopt;
    return c.getInt64();
}

void bindOptional(SQLite::Statement& s, int index, const std::optional<qint64>& v) {
    if (v) {
        // qint64 is long long, while std::int64_t is plain long on some platforms. The cast picks
        // the matching bind overload there.
        s.bind(index, static_cast<std::int64_t>(*v));
    } else {
        // Binding with an index alone stores NULL.
        s.bind(index);
    }
}

// foreign_keys applies to one connection and is normally off, so each raw connection needs this
// call. synchronous is left at the library's default, which is FULL unless SQLite was built
// otherwise.
void openRaw(SQLite::Database& db) {
    db.exec("PRAGMA foreign_keys = ON");
    db.exec("PRAGMA journal_mode = WAL");
}

// The raw counterpart of insertJournalEntry: one transaction with the settings read, the
// journal row (19 bound columns) and its audit row with SHA-256.
std::int64_t rawInsert(SQLite::Database& db, const Clock& clock, const JournalEntry& e) {
    // Takes the write lock at once, so no other writer can change the settings between the check
    // and the insert. It stands outside the try because a failed BEGIN leaves nothing to roll
    // back.
    db.exec("BEGIN IMMEDIATE");
    try {
        SQLite::Statement settings(db, "SELECT * FROM company_settings WHERE id = ?");
        settings.bind(1, static_cast<std::int64_t>(1));
        std::string lockedUntil;
        // Without a settings row the date stays empty, and the check below then treats no period
        // as locked.
        if (settings.executeStep())
            lockedUntil = settings.getColumn("locked_until_date").getString();
        const std::string bookingDate = utf8(e.bookingDate);
        // Dates written as year-month-day sort as text in calendar order. The lock day itself is
        // locked: with 2025-10-31 a booking of that day is refused, and one of 2025-11-20 passes.
        // The throw ends in the rollback below.
        if (!lockedUntil.empty() && bookingDate <= lockedUntil) throw std::runtime_error("locked");

        // Prepared anew on each call, so the cost of compiling the statement is part of the raw
        // figure. The bind indices below start at 1 and follow this column list.
        SQLite::Statement insert(
            db,
            "INSERT INTO journal_entries (id, doc_number, booking_date, document_date, "
            "account_channel, debit_account, credit_account, net_amount, tax_amount, "
            "gross_amount, tax_rate, tax_case, description, contact_id, invoice_id, document_id, "
            "is_locked, reversal_of_id, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // An unset id goes in as NULL, which leaves the choice to SQLite. The id is read back
        // after the insert.
        bindOptional(insert, 1, e.id);
        insert.bind(2, utf8(e.docNumber));
        insert.bind(3, bookingDate);
        insert.bind(4, utf8(e.documentDate));
        insert.bind(5, utf8(e.accountChannel));
        insert.bind(6, utf8(e.debitAccount));
        insert.bind(7, utf8(e.creditAccount));
        insert.bind(8, e.netAmount);
        insert.bind(9, e.taxAmount);
        insert.bind(10, e.grossAmount);
        insert.bind(11, e.taxRate);
        insert.bind(12, utf8(e.taxCase));
        insert.bind(13, utf8(e.description));
        bindOptional(insert, 14, e.contactId);
        bindOptional(insert, 15, e.invoiceId);
        bindOptional(insert, 16, e.documentId);
        // Stored as 1 or 0; both read loops test for exactly 1.
        insert.bind(17, e.isLocked ? 1 : 0);
        bindOptional(insert, 18, e.reversalOfId);
        insert.bind(19, utf8(e.createdAt));
        insert.exec();
        // Has to be read before the audit row goes in, since a further insert on this connection
        // can replace the value.
        const std::int64_t id = db.getLastInsertRowid();
        // Written in the same transaction, so a booking and its audit row are stored together or
        // not at all.
        insertRawBookingAudit(db, clock.timestamp(), id,
                              bookingAuditDetails(e.docNumber, e.debitAccount, e.creditAccount,
                                                  e.grossAmount, e.description));
        db.exec("COMMIT");
        return id;
    } catch (...) {
        // tryExec returns an error code instead of throwing, so a failed rollback cannot hide the
        // exception that is passed on.
        db.tryExec("ROLLBACK");
        throw;
    }
}

// Column positions start at 0 and rely on the table's own order, because the query selects *. A
// column added in the middle of the table would shift those behind it, here and in rawReadRecords.
// The id settles the order of bookings on the same day.
std::vector<RawEntry> rawReadAll(SQLite::Database& db) {
    std::vector<RawEntry> entries;
    SQLite::Statement query(db,
                            "SELECT * FROM journal_entries ORDER BY booking_date DESC, id DESC");
    while (query.executeStep()) {
        RawEntry e;
        e.id = query.getColumn(0).getInt64();
        e.docNumber = query.getColumn(1).getString();
        e.bookingDate = query.getColumn(2).getString();
        e.documentDate = query.getColumn(3).getString();
        e.accountChannel = query.getColumn(4).getString();
        e.debitAccount = query.getColumn(5).getString();
        e.creditAccount = query.getColumn(6).getString();
        e.netAmount = query.getColumn(7).getDouble();
        e.taxAmount = query.getColumn(8).getDouble();
        e.grossAmount = query.getColumn(9).getDouble();
        e.taxRate = query.getColumn(10).getDouble();
        e.taxCase = query.getColumn(11).getString();
        e.description = query.getColumn(12).getString();
        e.contactId = optionalInt(query.getColumn(13));
        e.invoiceId = optionalInt(query.getColumn(14));
        e.documentId = optionalInt(query.getColumn(15));
        e.isLocked = query.getColumn(16).getInt64() == 1;
        e.reversalOfId = optionalInt(query.getColumn(17));
        e.createdAt = query.getColumn(18).getString();
        // Moved, so the strings just read are not copied a second time.
        entries.push_back(std::move(e));
    }
    return entries;
}

// Builds the QString directly from the column's bytes and length, without a std::string in
// between. NULL becomes a null QString.
QString textColumn(const SQLite::Column& c) {
    if (c.isNull()) return {};
    return QString::fromUtf8(static_cast<const char*>(c.getBlob()), c.getBytes());
}

// The counterpart of optionalInt for the qint64 members of JournalEntry.
std::optional<qint64> optionalId(const SQLite::Column& c) {
    if (c.isNull()) return std::nullopt;
    return c.getInt64();
}

// Not a target: the same loop straight into JournalEntry records (QString texts), i.e. what the
// store would cost without the Row/QVariant step in between.
std::vector<JournalEntry> rawReadRecords(SQLite::Database& db) {
    std::vector<JournalEntry> entries;
    // The same query and positions as in rawReadAll, so the two loops differ only in the record
    // they fill.
    SQLite::Statement query(db,
                            "SELECT * FROM journal_entries ORDER BY booking_date DESC, id DESC");
    while (query.executeStep()) {
        JournalEntry e;
        e.id = query.getColumn(0).getInt64();
        e.docNumber = textColumn(query.getColumn(1));
        e.bookingDate = textColumn(query.getColumn(2));
        e.documentDate = textColumn(query.getColumn(3));
        e.accountChannel = textColumn(query.getColumn(4));
        e.debitAccount = textColumn(query.getColumn(5));
        e.creditAccount = textColumn(query.getColumn(6));
        e.netAmount = query.getColumn(7).getDouble();
        e.taxAmount = query.getColumn(8).getDouble();
        e.grossAmount = query.getColumn(9).getDouble();
        e.taxRate = query.getColumn(10).getDouble();
        e.taxCase = textColumn(query.getColumn(11));
        e.description = textColumn(query.getColumn(12));
        e.contactId = optionalId(query.getColumn(13));
        e.invoiceId = optionalId(query.getColumn(14));
        e.documentId = optionalId(query.getColumn(15));
        e.isLocked = query.getColumn(16).getInt64() == 1;
        e.reversalOfId = optionalId(query.getColumn(17));
        e.createdAt = textColumn(query.getColumn(18));
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto;
    using namespace kassolto::bench;

    int iterations = 0;  // a fixed count, for comparing syscalls
    // --quick: one short repetition, for profiling under callgrind.
    BenchOptions options = initBench(argc, argv, kDefaultBookings, [&](const char* arg) {
        // 13 is the length of "--iterations=". Returning false tells the caller that the argument
        // was not recognised here.
        if (std::strncmp(arg, "--iterations=", 13) != 0) return false;
        // Text that is not a number gives 0, which setUp treats as no fixed count.
        iterations = std::atoi(arg + 13);
        return true;
    });
    const int bookings = options.bookings;
    const bool quick = options.quick;
    QCoreApplication app(options.argc, options.argv.data());

    // Removes its folder when destroyed. Being declared before the helpers and connections, it
    // outlives them, so their files are closed by then.
    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    // The benchmarks never work on this one. It serves only as the source of the copies, so each
    // copy starts with the same bookings.
    const QString master = temp.filePath(QStringLiteral("master"));
    const long long buildMs = buildBenchDatabaseTimed(master, bookings);
    std::printf("built %d bookings in %lld ms (%s)\n", bookings, buildMs, qPrintable(master));

    // A pair of copies for reading, a pair for writing, so the inserts cannot change what the
    // reads measure.
    const auto clock = systemClock();
    DatabaseHelper readHelper(copyBenchDatabase(master, temp.filePath(QStringLiteral("read_ours"))),
                              clock);
    DatabaseHelper writeHelper(
        copyBenchDatabase(master, temp.filePath(QStringLiteral("write_ours"))), clock);
    // This untimed draw is also the first one of readHelper, so the getNextBookingDocNumber
    // benchmark below sees only later draws.
    std::printf("next number for %d: %s\n", kBenchLastYear,
                qPrintable(readHelper.getNextBookingDocNumber(kBenchLastYear)));
    // Called for its effect alone: the cost of the first access to the database stays out of the
    // first timed insert.
    writeHelper.database();
    // Opened without the create flag, so a wrong path raises an error instead of giving an empty
    // database that would read very fast.
    SQLite::Database rawRead(utf8(benchDatabaseFile(copyBenchDatabase(
                                 master, temp.filePath(QStringLiteral("read_raw"))))),
                             SQLite::OPEN_READWRITE);
    SQLite::Database rawWrite(utf8(benchDatabaseFile(copyBenchDatabase(
                                  master, temp.filePath(QStringLiteral("write_raw"))))),
                              SQLite::OPEN_READWRITE);
    openRaw(rawRead);
    openRaw(rawWrite);

    const JournalEntry booking = sampleBooking();
    // A fixed count takes precedence over --quick, so --iterations=50 --quick runs 50 iterations.
    // Benchmarks registered without this helper set their own counts and ignore --iterations.
    const auto setUp = [quick, iterations](benchmark::internal::Benchmark* b,
                                           benchmark::TimeUnit unit) {
        b->Unit(unit)->UseRealTime();
        if (iterations > 0) {
            b->Iterations(iterations);
        } else if (quick) {
            b->MinTime(0.01)->Repetitions(1);
        } else {
            b->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
        }
    };

    // Each iteration adds a row, so this journal grows while it is measured. The raw variant grows
    // its own copy in the same way.
    setUp(benchmark::RegisterBenchmark("insertJournalEntry",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) {
                                               benchmark::DoNotOptimize(
                                                   writeHelper.insertJournalEntry(booking));
                                           }
                                       }),
          benchmark::kMicrosecond);
    setUp(benchmark::RegisterBenchmark("insertJournalEntry_raw",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) {
                                               benchmark::DoNotOptimize(
                                                   rawInsert(rawWrite, *clock, booking));
                                           }
                                       }),
          benchmark::kMicrosecond);
    setUp(benchmark::RegisterBenchmark("getJournalEntries",
                                       [&](benchmark::State& state) {
                                           // Reported as a counter by this benchmark and its raw
                                           // counterpart, which shows whether both read the same
                                           // number of bookings.
                                           std::size_t rows = 0;
                                           for (auto _ : state) {
                                               // The vector is destroyed at the end of each
                                               // iteration with the clock running, so releasing the
                                               // records counts as part of the read. The raw
                                               // variants are measured in the same way.
                                               const auto entries = readHelper.getJournalEntries();
                                               rows = entries.size();
                                               benchmark::DoNotOptimize(entries.data());
                                           }
                                           state.counters["rows"] = static_cast<double>(rows);
                                       }),
          benchmark::kMillisecond);
    setUp(benchmark::RegisterBenchmark("getJournalEntries_raw",
                                       [&](benchmark::State& state) {
                                           std::size_t rows = 0;
                                           for (auto _ : state) {
                                               const auto entries = rawReadAll(rawRead);
                                               rows = entries.size();
                                               benchmark::DoNotOptimize(entries.data());
                                           }
                                           state.counters["rows"] = static_cast<double>(rows);
                                       }),
          benchmark::kMillisecond);
    // Has no rows counter. Its ratio to the std::string loop shows what filling JournalEntry costs
    // by itself.
    setUp(benchmark::RegisterBenchmark("getJournalEntries_rawRecords",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) {
                                               const auto entries = rawReadRecords(rawRead);
                                               benchmark::DoNotOptimize(entries.data());
                                           }
                                       }),
          benchmark::kMillisecond);
    setUp(benchmark::RegisterBenchmark(
              "getNextBookingDocNumber",
              [&](benchmark::State& state) {
                  for (auto _ : state) {
                      benchmark::DoNotOptimize(readHelper.getNextBookingDocNumber(kBenchLastYear));
                  }
              }),
          benchmark::kMillisecond);
    // The first draw of a helper reads the year once, as every draw did before the counter.
    const QString firstDrawRoot =
        copyBenchDatabase(master, temp.filePath(QStringLiteral("first_draw")));
    // Does not go through setUp, because each iteration needs a new helper and the count is
    // therefore kept small and fixed.
    benchmark::RegisterBenchmark(
        "getNextBookingDocNumber_first",
        [&](benchmark::State& state) {
            for (auto _ : state) {
                // Constructing the helper and opening its database are kept out of the time.
                state.PauseTiming();
                {
                    DatabaseHelper fresh(firstDrawRoot, clock);
                    fresh.database();
                    state.ResumeTiming();
                    benchmark::DoNotOptimize(fresh.getNextBookingDocNumber(kBenchLastYear));
                    // Paused before the closing brace, so that the helper's destructor is not
                    // timed either.
                    state.PauseTiming();
                }
                // The clock has to be running again when the loop takes its next step or ends,
                // because the library stops it there itself.
                state.ResumeTiming();
            }
        })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(quick ? 1 : 10)
        ->Repetitions(quick ? 1 : 3)
        ->ReportAggregatesOnly(!quick);
    // Bookings entered one by one into an empty journal, each drawing its number first: the time
    // per booking should not grow with the journal.
    int oneByOneRuns = 0;  // each run in a folder of its own, so every run starts empty
    // Eight times as many bookings: a constant cost per booking makes the total about eight times
    // as long, while a cost that grows with the journal makes it more.
    for (const int count : {1000, 8000}) {
        benchmark::RegisterBenchmark(
            ("drawAndInsertOneByOne_" + std::to_string(count)).c_str(),
            [&, count](benchmark::State& state) {
                for (auto _ : state) {
                    state.PauseTiming();
                    {
                        // The counter runs on across repetitions and both sizes, giving names such
                        // as one_by_one_1000_1, so no folder is used twice.
                        const QString root = temp.filePath(
                            QStringLiteral("one_by_one_%1_%2").arg(count).arg(++oneByOneRuns));
                        DatabaseHelper fresh(root, clock);
                        fresh.database();
                        // A copy, since each round writes a new number into it and the shared
                        // booking is const.
                        JournalEntry entry = booking;
                        state.ResumeTiming();
                        for (int i = 0; i < count; ++i) {
                            // Drawn for 2025, the year of the sample's booking date. Each insert
                            // stores the number before the next one is drawn.
                            entry.docNumber = fresh.getNextBookingDocNumber(2025);
                            benchmark::DoNotOptimize(fresh.insertJournalEntry(entry));
                        }
                        state.PauseTiming();
                    }
                    state.ResumeTiming();
                }
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(quick ? 1 : 3)
            ->ReportAggregatesOnly(!quick);
    }

    // A save on the UI thread while the window's worker reads the whole journal through the same
    // helper: the time of the save alone (target: at most 50 ms).
    DatabaseHelper loadHelper(copyBenchDatabase(master, temp.filePath(QStringLiteral("load_ours"))),
                              clock);
    // Accessed on this thread first, so that the loader and the save do not meet over the first
    // access.
    loadHelper.database();
    // The reporter supplies the mean, so the worst single save is recorded here, over all
    // iterations.
    double slowestSaveMs = 0;
    // With manual timing only the value passed to SetIterationTime counts. Starting the thread,
    // the sleep and the rest of the load stay out.
    benchmark::RegisterBenchmark("saveDuringLoad",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state) {
                                         std::thread loader([&] {
                                             const auto entries = loadHelper.getJournalEntries();
                                             benchmark::DoNotOptimize(entries.data());
                                         });
                                         // Well inside a load that takes hundreds of ms.
                                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         QElapsedTimer save;
                                         save.start();
                                         benchmark::DoNotOptimize(
                                             loadHelper.insertJournalEntry(booking));
                                         // Read before the join, so the remainder of the load is
                                         // not added to the save. SetIterationTime expects
                                         // seconds, hence 1e9.
                                         const double seconds = save.nsecsElapsed() / 1e9;
                                         // A std::thread that is still joinable when destroyed
                                         // ends the program. Joining also keeps loads of
                                         // successive iterations from overlapping.
                                         loader.join();
                                         state.SetIterationTime(seconds);
                                         slowestSaveMs = std::max(slowestSaveMs, seconds * 1e3);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(quick ? 2 : 10);

    // Passed to the run so that the times can be looked up by name afterwards.
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    printRatio("insertJournalEntry/raw",
               reporter.ratio("insertJournalEntry", "insertJournalEntry_raw"), 1.3);
    printRatio("getJournalEntries/raw",
               reporter.ratio("getJournalEntries", "getJournalEntries_raw"), 1.5);
    printRatio("getJournalEntries_rawRecords/raw (not a target)",
               reporter.ratio("getJournalEntries_rawRecords", "getJournalEntries_raw"), 1.5);
    // Absent when a filter excluded the benchmark, in which case the line is left out. The target
    // is judged by the slowest save, not by the mean.
    if (const auto save = reporter.nanos("saveDuringLoad")) {
        std::printf("saveDuringLoad mean = %.2f ms, slowest = %.2f ms (target <= 50)%s\n",
                    *save / 1e6, slowestSaveMs, missedMark(slowestSaveMs <= 50));
    }
    // Times are in nanoseconds, so the limit of 1e6 is one millisecond.
    if (const auto next = reporter.nanos("getNextBookingDocNumber")) {
        std::printf(
            "getNextBookingDocNumber from the second draw on, %d bookings = %.3f ms "
            "(target <= 1)%s\n",
            bookings, *next / 1e6, missedMark(*next <= 1e6));
    }
    if (const auto first = reporter.nanos("getNextBookingDocNumber_first")) {
        std::printf("getNextBookingDocNumber, first draw of a helper = %.2f ms\n", *first / 1e6);
    }
    const auto small = reporter.nanos("drawAndInsertOneByOne_1000");
    const auto large = reporter.nanos("drawAndInsertOneByOne_8000");
    const auto smallCpu = reporter.cpuNanos("drawAndInsertOneByOne_1000");
    const auto largeCpu = reporter.cpuNanos("drawAndInsertOneByOne_8000");
    // All four figures are needed, so a filter that drops one size drops this summary too. As an
    // example, 2 s for 1,000 bookings and 18 s for 8,000 are 2.0 and 2.25 ms each, a growth of
    // 1.125. A cost proportional to the journal's length would come close to 8.
    if (small && large && smallCpu && largeCpu) {
        // Wall time waits for the fsync of each commit, which other processes' writes make
        // vary; processor time is what would grow with the journal.
        const double growth = (*large / 8000) / (*small / 1000);
        // Only this ratio is held against the limit of 1.5; the wall figure is printed for
        // information.
        const double cpuGrowth = (*largeCpu / 8000) / (*smallCpu / 1000);
        std::printf(
            "one by one: 1,000 bookings %.2f s, 8,000 bookings %.2f s; per booking "
            "8,000 / 1,000 = %.2f wall, %.2f processor time (linear: <= 1.5)%s\n",
            *small / 1e9, *large / 1e9, growth, cpuGrowth, missedMark(cpuGrowth <= 1.5));
    }
    // A missed target is only marked in the printed text and does not change the exit code.
    return 0;
}
