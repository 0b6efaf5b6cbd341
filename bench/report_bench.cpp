// The reports of one year of bookings against `ledger bal` over a journal written from the same
// rows (one transaction per booking, accounts A:<number>, gross on the debit posting).
//
//   build/bench/report_bench [--bookings=N] [google benchmark flags]
//
// Each benchmark runs three times; the ratios compare medians. The full recomputation is also
// compared with a plain C++ loop that totals the same records per account and month.
// Without ledger installed (apt-get install ledger) the ratios are skipped.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <string>

#include "bench_data.h"
#include "bench_report.h"
#include "database/database_helper.h"
#include "models/clock.h"
#include "models/money.h"
#include "services/reporting_service.h"
#include "services/reports_results.h"

namespace kassolto::bench {
namespace {

// Used when the command line gives no --bookings.
constexpr int kDefaultBookings = 20000;
constexpr int kYear = kBenchLastYear;

bool writeLedgerJournal(const QString& path, const std::vector<JournalEntry>& entries) {
    QByteArray text;
    // Sets aside about 80 bytes per booking to avoid repeated growth. It is only an estimate;
    // longer entries still fit.
    text.reserve(static_cast<qsizetype>(entries.size()) * 80);
    for (const JournalEntry& e : entries) {
        // Each transaction has a head line with date and document number, then two indented
        // postings. Only the debit posting carries an amount, and ledger fills in the opposite one
        // for the credit. The four spaces matter, since ledger needs at least two between account
        // and amount.
        text += e.bookingDate.toUtf8() + ' ' + e.docNumber.toUtf8() +
                "\n    A:" + e.debitAccount.toUtf8() + "    " +
                money::pointAmount(e.grossAmount).toUtf8() + "\n    A:" + e.creditAccount.toUtf8() +
                "\n\n";
    }
    QFile file(path);
    // A partial write counts as failure. The file is closed when the function returns, so ledger
    // later finds the whole journal on disk.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The plainest fast way to total the year's records per account and month: the net amount onto
// both accounts of each booking, into twelve months per account found through a hash.
std::size_t plainMonthlyTotals(const std::vector<JournalEntry>& entries, int year) {
    // The dash is part of the prefix, so the text must have exactly the year followed by a month
    // part.
    const QString prefix = QString::number(year) + QLatin1Char('-');
    QHash<QString, std::array<double, 12>> totals;
    for (const JournalEntry& e : entries) {
        // The length check protects the reads at positions 5 and 6 below.
        if (!e.bookingDate.startsWith(prefix) || e.bookingDate.size() < 7) continue;
        // Reads the month from its two digits: "03" gives 0 * 10 + 3 = 3. The range check that
        // follows keeps the index within the twelve slots even when the characters are not digits.
        const int month = e.bookingDate.at(5).digitValue() * 10 + e.bookingDate.at(6).digitValue();
        if (month < 1 || month > 12) continue;
        // A new account starts with twelve zeros, because the hash value-initializes missing
        // entries. A booking of 100 net adds 100 to the debit account and takes 100 from the
        // credit account, so each month sums to zero over all accounts, apart from rounding.
        totals[e.debitAccount][month - 1] += e.netAmount;
        totals[e.creditAccount][month - 1] -= e.netAmount;
    }
    // The number of accounts touched gives the benchmark a result to hold on to, so the loop
    // cannot be optimized away.
    return static_cast<std::size_t>(totals.size());
}

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto;
    using namespace kassolto::bench;

    BenchOptions options = initBench(argc, argv, kDefaultBookings);
    const int bookings = options.bookings;
    QCoreApplication app(options.argc, options.argv.data());

    // Holds the database, the journal and the export, and deletes them at the end. It is declared
    // before db, so the database object is destroyed before its directory goes.
    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    const QString root = temp.filePath(QStringLiteral("data"));
    buildBenchDatabase(root, bookings, kYear);  // one year holds every booking
    // Opened only after the data has been built. The clock stands at the evening of the year's
    // last day, so the run does not depend on today's date.
    DatabaseHelper db(root,
                      std::make_shared<FixedClock>(QDateTime(QDate(kYear, 12, 31), QTime(18, 0))));

    // Loaded once for the benchmarks that measure computation without database access. The
    // settings come first because they name the chart of accounts to load.
    const CompanySettings loadedSettings = db.getCompanySettings();
    const std::vector<AccountItem> loadedAccounts = db.getAccounts(loadedSettings.chartOfAccounts);
    const std::vector<JournalEntry> loadedEntries = db.getJournalEntries();
    const std::vector<AssetItem> assets;
    std::printf("%zu bookings of %d, %zu accounts\n", loadedEntries.size(), kYear,
                loadedAccounts.size());

    const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
    const QString journal = temp.filePath(QStringLiteral("bench.ledger"));
    // A missing ledger only drops the comparison, while a journal that cannot be written ends the
    // program with 1.
    if (ledger.isEmpty()) {
        std::printf("ledger is not installed (apt-get install ledger): ratios skipped\n");
    } else if (!writeLedgerJournal(journal, loadedEntries)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(journal));
        return 1;
    } else {
        // The lambdas capture by reference and run only in RunSpecifiedBenchmarks further down.
        // Everything they use must therefore live in main's outer scope, as ledger and journal do.
        benchmark::RegisterBenchmark("ledger_bal", [&](benchmark::State& state) {
            for (auto _ : state) {
                // A new process per iteration means that ledger's start and its reading of the
                // journal are part of the time.
                QProcess process;
                process.start(ledger, {QStringLiteral("-f"), journal, QStringLiteral("bal")});
                // Covers a failed start, a run of more than 60 seconds and an error exit code.
                // After SkipWithError the function has to leave the loop itself, hence the return.
                if (!process.waitForFinished(60000) || process.exitCode() != 0) {
                    state.SkipWithError("ledger failed");
                    return;
                }
                benchmark::DoNotOptimize(process.readAllStandardOutput());
            }
        })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    }

    // What the reports screen does on opening the section: load, then the year's reports.
    benchmark::RegisterBenchmark("load_and_reports", [&](benchmark::State& state) {
        for (auto _ : state) {
            // Everything is read from the database again in each iteration, unlike in the
            // benchmarks that use the records loaded above.
            const CompanySettings settings = db.getCompanySettings();
            const std::vector<AccountItem> accounts = db.getAccounts(settings.chartOfAccounts);
            const std::vector<JournalEntry> entries = db.getJournalEntries();
            const JournalEntryRefs year = ReportingService::yearBookings(entries, kYear);
            benchmark::DoNotOptimize(ReportingService::computeReports(accounts, kYear, year));
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

    // Measures the journal's share of load_and_reports on its own; the next benchmark does the
    // same for settings and accounts.
    benchmark::RegisterBenchmark("load_journal", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(db.getJournalEntries());
    })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("load_settings_accounts", [&](benchmark::State& state) {
        for (auto _ : state) {
            const CompanySettings settings = db.getCompanySettings();
            benchmark::DoNotOptimize(db.getAccounts(settings.chartOfAccounts));
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    // Runs the three reports on all loaded bookings without a year filter. The database holds a
    // single year, so the filter would not narrow them.
    benchmark::RegisterBenchmark("euer_ustva_susa", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(ReportingService::computeEuer(loadedAccounts, loadedEntries));
            benchmark::DoNotOptimize(ReportingService::computeUstva(loadedAccounts, loadedEntries));
            benchmark::DoNotOptimize(ReportingService::computeSusa(loadedAccounts, loadedEntries));
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("year_filter", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(ReportingService::yearBookings(loadedEntries, kYear));
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

    // What the reports screen recomputes at every keystroke, on the loaded records: its own
    // ReportResults::compute for the whole year.
    const auto loadedShared = std::make_shared<const std::vector<JournalEntry>>(loadedEntries);
    const std::optional<CompanySettings> screenSettings = loadedSettings;
    benchmark::RegisterBenchmark("recompute_all", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(ReportResults::compute(screenSettings, loadedShared,
                                                            loadedAccounts, assets, kYear, false,
                                                            QStringLiteral("YEAR")));
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

    // The lower reference for recompute_all: the same records in one simple pass, without building
    // any report.
    benchmark::RegisterBenchmark("plain_monthly_totals", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(plainMonthlyTotals(loadedEntries, kYear));
    })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

    // Each iteration writes to this same path, and the time includes the file output.
    const QString datevPath = temp.filePath(QStringLiteral("EXTF_Buchungsstapel.csv"));
    benchmark::RegisterBenchmark("datev_export", [&](benchmark::State& state) {
        for (auto _ : state) {
            ReportingService::exportDatevBuchungsstapelCsv(
                loadedEntries, loadedAccounts, loadedSettings, datevPath, kYear, db.clock().now());
        }
    })->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

    CollectingReporter reporter;
    // Runs the registered benchmarks that the command line selects. The ratios below need the
    // collected results, so they can only follow it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A target of 0.2 is a fifth of ledger's time. Ledger works in a child process, whose CPU time
    // the benchmark's own CPU figure does not include.
    printRatio("load + EÜR + UStVA + SuSa + BWA / ledger bal",
               reporter.ratio("load_and_reports", "ledger_bal"), 0.2, 3);
    printRatio("full recomputation / ledger bal", reporter.ratio("recompute_all", "ledger_bal"),
               0.05, 3);
    printRatio("full recomputation / plain C++ loop",
               reporter.ratio("recompute_all", "plain_monthly_totals"), 2.0);
    // Prints only if the export has a result, for example not when a filter left it out. Dividing
    // nanoseconds by 1e6 gives milliseconds, so 25000000 prints as 25.0.
    if (const auto datev = reporter.nanos("datev_export")) {
        std::printf("DATEV export of %d bookings = %.1f ms\n", bookings, *datev / 1e6);
    }
    return 0;
}
