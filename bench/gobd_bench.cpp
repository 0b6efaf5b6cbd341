// The audit check, the backup and the restore on a copy of the 100,000-booking database, against
// a Python 3 hashlib pass over the same rows and against the sqlite3 shell's ".backup".
//
//   build/bench/gobd_bench [--bookings=N] [--quick] [google benchmark flags]
//
// Without python3 or sqlite3 on the PATH the bench says which comparison it skipped.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_report.h"
#include "database/database_helper.h"
#include "models/clock.h"

namespace kassolto::bench {
namespace {

constexpr int kDefaultBookings = 100000;

// The same query, join and comparison as verifyAuditLogIntegrity; the script times its own loop
// and prints the best of its runs in milliseconds.
const char* const kPythonCheck = R"py(
import hashlib, sqlite3, sys, time
con = sqlite3.connect(sys.argv[1])
best = None
cpu = None
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    cpu_start = time.process_time()
    rows = con.execute("SELECT id, timestamp, table_name, record_id, action, details, entry_hash "
                       "FROM audit_log ORDER BY id ASC").fetchall()
    mismatch = None
    for r in rows:
        text = (r[1] or '') + '|' + (r[2] or '') + '|' + (r[3] or '') + '|' + (r[4] or '') + '|' + (r[5] or '')
        if hashlib.sha256(text.encode('utf-8')).hexdigest() != (r[6] or ''):
            mismatch = r[0]
            break
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
    used = time.process_time() - cpu_start
    cpu = used if cpu is None else min(cpu, used)
print("%d %s %.3f %.3f" % (len(rows), mismatch, best * 1000.0, cpu * 1000.0))
)py";

// Milliseconds a finished process took, or nothing when it could not run.
std::optional<double> timedRun(const QString& program, const QStringList& arguments,
                               QByteArray* output = nullptr) {
    // The clock starts before the process does, so its start-up counts. The wait ends after ten
    // minutes; a timeout, a failed start, a crash and a non-zero exit code all give an empty
    // result and leave output untouched.
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (output) *output = process.readAllStandardOutput();
    return ms;
}

// The target text is printed as given and is not derived from limit, so the two have to be changed
// together. Nothing is printed when either side has no time.
void printAgainstTool(const char* label, std::optional<double> oursMs,
                      std::optional<double> theirsMs, const char* target, double limit,
                      bool strictlyBelow) {
    const auto r = ratioOf(oursMs, theirsMs);
    if (!r) return;
    const bool met = strictlyBelow ? r->value < limit : r->value <= limit;
    std::printf("ratio %s = %.2f (%.1f ms / %.1f ms, target %s)%s\n", label, r->value, r->ours,
                r->base, target, missedMark(met));
}

}  // namespace
}  // namespace kassolto::bench

// Works in two passes: Google Benchmark times the three operations first, then hand-written loops
// alternate our calls with the external tools. The tool ratios come from the second pass, the
// restore figure from the first.
int main(int argc, char** argv) {
    using namespace kassolto;
    using namespace kassolto::bench;

    // Qt keeps a reference to argc, so options is declared before app and outlives it.
    BenchOptions options = initBench(argc, argv, kDefaultBookings);
    const int bookings = options.bookings;
    const bool quick = options.quick;
    QCoreApplication app(options.argc, options.argv.data());

    // Everything the bench writes lies below this folder. It is declared before the helpers, so
    // their databases are closed before it is deleted.
    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    const QString master = temp.filePath(QStringLiteral("master"));
    std::printf("built %d bookings in %lld ms\n", bookings,
                buildBenchDatabaseTimed(master, bookings));

    const auto clock = systemClock();
    // Three separate copies, so that restoring over one database cannot change what the check and
    // the backup measure.
    DatabaseHelper checkHelper(copyBenchDatabase(master, temp.filePath(QStringLiteral("check"))),
                               clock);
    DatabaseHelper backupHelper(copyBenchDatabase(master, temp.filePath(QStringLiteral("backup"))),
                                clock);
    DatabaseHelper restoreHelper(
        copyBenchDatabase(master, temp.filePath(QStringLiteral("restore"))), clock);
    // The same file checkHelper works on; the Python script opens it by this path, so both sides
    // read the same rows.
    const QString checkFile = benchDatabaseFile(temp.filePath(QStringLiteral("check")));
    const QString backupTargets = temp.filePath(QStringLiteral("targets"));
    QDir().mkpath(backupTargets);

    const DatabaseHelper::AuditVerification first = checkHelper.verifyAuditLogIntegrity();
    std::printf("verified %d audit rows: %s\n", first.checkedCount, qPrintable(first.message));
    // The file restored in every round, taken once from the untouched copy.
    const QString restoreSource =
        backupHelper.createDatabaseBackup(temp.filePath(QStringLiteral("targets")));
    // Moved out of the targets folder and given a fixed name, so the backups made and deleted
    // there later cannot touch it.
    const QString restoreFile = temp.filePath(QStringLiteral("restore_source.db"));
    QFile::rename(restoreSource, restoreFile);

    // Counts the rounds of the hand-written loops further down; the registered benchmarks get
    // their repetitions from setUp.
    const int repetitions = quick ? 1 : 7;
    // A full run reports aggregates alone, which is why the reporter below asks for the mean. With
    // --quick there is one repetition and no aggregate, and the reporter keeps that single run
    // instead.
    const auto setUp = [quick](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (quick) {
            b->Iterations(1)->Repetitions(1);
        } else {
            b->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
        }
    };
    // The lambdas hold the helpers by reference, which works because RunSpecifiedBenchmarks is
    // called while they are still in scope.
    setUp(benchmark::RegisterBenchmark("verifyAuditLogIntegrity", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(checkHelper.verifyAuditLogIntegrity());
    }));
    setUp(benchmark::RegisterBenchmark("createDatabaseBackup", [&](benchmark::State& state) {
        for (auto _ : state) {
            const QString path = backupHelper.createDatabaseBackup(backupTargets);
            // Deleting the backup is not part of the measured work, but without it the folder
            // would gain a whole database per iteration.
            state.PauseTiming();
            QFile::remove(path);
            state.ResumeTiming();
        }
    }));
    setUp(benchmark::RegisterBenchmark("restoreDatabaseFromFile", [&](benchmark::State& state) {
        // Each iteration restores the same source, so the loop depends on restoreFile still being
        // there after a restore.
        for (auto _ : state) restoreHelper.restoreDatabaseFromFile(restoreFile);
    }));

    CollectingReporter reporter("mean");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");

    // Gives the reporter's nanoseconds as milliseconds, 2.5e9 becoming 2500, and stays empty for a
    // benchmark the filter left out.
    const auto ms = [&reporter](const char* name) -> std::optional<double> {
        if (const auto nanos = reporter.nanos(name)) return *nanos / 1e6;
        return std::nullopt;
    };

    // The comparisons run in alternation with our own runs and keep the best of each, so that a
    // busy machine weighs on both sides alike.
    const auto bestOf = [](std::optional<double>& best, std::optional<double> value) {
        if (value) best = best ? std::min(*best, *value) : *value;
    };
    // Adds user and system time of this process over all its threads; child processes such as
    // python are not in RUSAGE_SELF. 1 s and 250,000 µs make 1250 ms. A check spread over several
    // threads can use more processor time than wall time.
    const auto processCpuMs = [](const std::function<void()>& fn) {
        const auto now = [] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        };
        const double before = now();
        fn();
        return now() - before;
    };
    const auto timedMs = [](const std::function<void()>& fn) {
        QElapsedTimer clockTimer;
        clockTimer.start();
        fn();
        return static_cast<double>(clockTimer.nsecsElapsed()) / 1e6;
    };

    // Python: the script times its own loop over the same file.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    std::optional<double> pythonMs;
    std::optional<double> verifyMs;
    std::optional<double> pythonCpuMs;
    std::optional<double> verifyCpuMs;
    if (python.isEmpty()) {
        std::printf("skipped: verifyAuditLogIntegrity against Python hashlib (no python3)\n");
    } else {
        QByteArray rows;
        for (int i = 0; i < repetitions; ++i) {
            // Each round runs our check twice, here for wall time and after the script for
            // processor time.
            bestOf(verifyMs, timedMs([&] { checkHelper.verifyAuditLogIntegrity(); }));
            QByteArray output;
            // The script is told to do one pass per call, because the repeating happens in this
            // loop, where it alternates with our check. A failure ends the rounds but keeps the
            // best times found so far.
            if (!timedRun(python,
                          {QStringLiteral("-c"), QString::fromLatin1(kPythonCheck), checkFile,
                           QStringLiteral("1")},
                          &output)) {
                break;
            }
            // The script prints four fields: row count, first mismatching id or None, wall and
            // processor milliseconds. "12 None 3.500 3.400" gives 3.5 and 3.4 here; output of
            // another shape ends the rounds.
            const QList<QByteArray> parts = output.trimmed().split(' ');
            if (parts.size() != 4) break;
            rows = parts[0] + " rows, mismatch " + parts[1];
            bestOf(pythonMs, parts[2].toDouble());
            bestOf(pythonCpuMs, parts[3].toDouble());
            bestOf(verifyCpuMs, processCpuMs([&] { checkHelper.verifyAuditLogIntegrity(); }));
        }
        if (pythonMs) {
            std::printf("python hashlib pass: %s, best %.1f ms\n", rows.constData(), *pythonMs);
        }
        if (pythonCpuMs && verifyCpuMs) {
            std::printf("processor time of one check, all threads: %.1f ms, python %.1f ms\n",
                        *verifyCpuMs, *pythonCpuMs);
        }
    }
    // The limit is exactly one third, so a ratio of 0.332 passes although the target is printed as
    // 0.33. Without python pythonMs is empty, and the skip message above remains the one line
    // about it.
    printAgainstTool("verifyAuditLogIntegrity/python", verifyMs, pythonMs, "< 0.33", 1.0 / 3.0,
                     true);

    // The shell, less the time it takes to start and open the file.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    std::optional<double> shellMs;
    std::optional<double> backupMs;
    if (shell.isEmpty()) {
        std::printf("skipped: createDatabaseBackup against sqlite3 .backup (no sqlite3)\n");
    } else {
        // The database backupHelper itself uses, so the shell and our backup copy the same
        // content.
        const QString backupSource = benchDatabaseFile(temp.filePath(QStringLiteral("backup")));
        const QString target = QDir(backupTargets).filePath(QStringLiteral("shell.db"));
        std::optional<double> startBest;
        for (int i = 0; i < repetitions; ++i) {
            // The backup is deleted within the same call, so the targets folder does not grow from
            // round to round.
            bestOf(backupMs, timedMs([&] {
                       QFile::remove(backupHelper.createDatabaseBackup(backupTargets));
                   }));
            // Removes the previous round's copy before the clock starts, so the shell writes to a
            // new file each time.
            QFile::remove(target);
            const auto run =
                timedRun(shell, {backupSource, QStringLiteral(".backup '%1'").arg(target)});
            // A trivial query on the same file costs little more than starting the shell and
            // opening the database, which gives the share to subtract. A round counts only when
            // both runs succeed.
            const auto start = timedRun(shell, {backupSource, QStringLiteral("SELECT 1;")});
            if (!run || !start) break;
            bestOf(shellMs, *run);
            bestOf(startBest, *start);
        }
        if (shellMs && startBest) {
            std::printf("sqlite3 .backup: best %.1f ms (start-up %.1f ms taken off)\n", *shellMs,
                        *startBest);
            // The two best times may come from different rounds, so their difference can reach
            // zero or below. 80 ms less 15 ms gives 65 ms, but 10 ms less 10.2 ms is raised to 0.1
            // ms, because ratioOf returns nothing for a base that is not positive.
            shellMs = std::max(0.1, *shellMs - *startBest);
        }
    }
    printAgainstTool("createDatabaseBackup/sqlite3", backupMs, shellMs, "<= 1.3", 1.3, false);
    // This is the mean of the repetitions, or the single run with --quick; it has no counterpart
    // tool and no target.
    if (const auto restore = ms("restoreDatabaseFromFile")) {
        std::printf("restoreDatabaseFromFile with %d bookings, checks included = %.1f ms\n",
                    bookings, *restore);
    }
    return 0;
}
