// The journal screen against the storage it waits for, on the 100,000-booking database of
// buildBenchDatabase (25,000 in the fiscal year), offscreen at 1280 x 720:
//  - JournalScreen from creation to loaded and painted, against getJournalEntries alone: once
//    reading the journal itself, once handed the main window's journal (unchanged since);
//  - as a peer figure, the screen against the same read on a thread of its own, where the
//    screen reads;
//  - the memory the open screen adds to the main window's lists;
//  - the offer lookup for a text that matches nothing, against the plain loop over all
//    bookings with Qt's own case-insensitive search (description.contains(t,
//    Qt::CaseInsensitive)), which allocates nothing per row.
//
// The screen hands the lists it drops to a thread of its own to be freed, so its time ends
// when the window is free again; between repetitions, untimed, the benchmark waits until that
// thread is done, so the freeing never runs into a timed repetition of either side. The plain
// read's list is freed off the clock likewise.
//
// The repetitions of all benchmarks run interleaved in random order (unless the flag is given),
// so a slow stretch of a shared machine falls on both sides of a ratio, not on one.
//
// The opens and reads are 30 repetitions of one open or read each, and their ratios compare the
// medians. On the shared VM the same read runs at about 135 or about 225 ms, in stretches of
// seconds; with five repetitions of a second each, a median fell on a few stretches, and the
// ratio swung between 1.0 and 1.8 for the same code. The fastest repetitions are printed beside.
//
//   build/bench/journal_bench [--bookings=N] [--quick] [google benchmark flags]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "bench_report.h"
#include "database/database_helper.h"
#include "main/kassolto_app.h"
#include "screens/journal_screen.h"
#include "services/journal_suggestions.h"
#include "widgets/background_work.h"

namespace kassolto::bench {
namespace {

constexpr int kDefaultBookings = 100000;
const QString kNoMatch = QStringLiteral("zahnarztrechnung");

// Resident memory of this process in MB (VmRSS of /proc/self/status).
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Creation to the first paint with the data shown, as the user sees it. With main, the screen
// is handed the main window's lists; onLoaded runs while the loaded screen is still open.
void openJournal(DatabaseHelper& db, MainWindowData* main = nullptr,
                 const std::function<void()>& onLoaded = {}) {
    SectionArgs args;
    args.fiscalYear = kBenchLastYear;
    args.db = &db;
    args.mainData = main;
    if (main) {
        args.settings = main->settings;
        args.accounts = main->accounts;
    }
    auto* screen = new JournalScreen(args);
    screen->resize(1280, 720);
    screen->show();
    if (screen->isLoading()) {
        QEventLoop loop;
        QObject::connect(screen, &JournalScreen::dataLoaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (screen->isLoading()) std::fprintf(stderr, "the journal did not load\n");
    screen->repaint();
    if (onLoaded) onLoaded();
    delete screen;
}

// openJournal for each iteration; the screen's late freeing is awaited off the clock.
void openJournals(benchmark::State& state, DatabaseHelper& db, MainWindowData* main = nullptr) {
    for (auto _ : state) {
        openJournal(db, main);
        state.PauseTiming();
        BackgroundWork::waitForReleases();
        state.ResumeTiming();
    }
}

// The plainest fast loop for the same question: Qt's case-insensitive search on every text.
const JournalEntry* plainOfferLoop(const std::vector<JournalEntry>& entries, const QString& typed) {
    const QString t = typed.trimmed();
    for (const JournalEntry& e : entries) {
        if (e.reversalOfId) continue;
        if (e.description.contains(t, Qt::CaseInsensitive)) return &e;
    }
    return nullptr;
}

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto;
    using namespace kassolto::bench;

    BenchOptions options = initBench(argc, argv, kDefaultBookings);
    const int bookings = options.bookings;
    const bool quick = options.quick;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    KassoltoApp::setIdentity();
    QApplication app(options.argc, options.argv.data());
    KassoltoApp::applyTheme(app);

    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    std::printf("built %d bookings in %lld ms\n", bookings,
                buildBenchDatabaseTimed(temp.path(), bookings));
    DatabaseHelper db(temp.path());
    // What the main window holds after its load, read the way it reads it.
    MainWindowData main;
    main.settings = std::make_shared<const CompanySettings>(db.getCompanySettings());
    main.accounts =
        std::make_shared<const std::vector<AccountItem>>(db.getAccounts(main.settings->chartOfAccounts));
    main.journalStamp = db.journalStamp();
    main.journalEntries = std::make_shared<const std::vector<JournalEntry>>(db.getJournalEntries());
    const auto entries = main.journalEntries;

    // Memory first, before the timed opens leave freed blocks behind.
    openJournal(db, &main);  // warm-up: fonts, styles, the number draw's first read
    BackgroundWork::waitForReleases();
    const double mainOnly = residentMb();
    double sharedOpen = 0;
    openJournal(db, &main, [&] { sharedOpen = residentMb(); });
    BackgroundWork::waitForReleases();
    double ownOpen = 0;
    openJournal(db, nullptr, [&] { ownOpen = residentMb(); });
    BackgroundWork::waitForReleases();

    const auto setUp = [quick](benchmark::internal::Benchmark* b, benchmark::TimeUnit unit) {
        b->Unit(unit)->UseRealTime();
        if (quick) {
            b->MinTime(0.01)->Repetitions(1);
        } else {
            b->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
        }
    };
    const auto setUpOpen = [quick](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
        if (quick) {
            b->Repetitions(1);
        } else {
            b->Repetitions(30)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastestOf);
        }
    };

    setUpOpen(benchmark::RegisterBenchmark("journalScreenLoadedAndPainted",
                                       [&](benchmark::State& state) { openJournals(state, db); }));
    setUpOpen(benchmark::RegisterBenchmark("journalScreenSharingMainJournal",
                                       [&](benchmark::State& state) {
                                           openJournals(state, db, &main);
                                       }));
    setUpOpen(benchmark::RegisterBenchmark("getJournalEntries",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) {
                                               auto read = db.getJournalEntries();
                                               benchmark::DoNotOptimize(read.data());
                                               // Freed off the clock, as the screen frees
                                               // its lists off the UI thread.
                                               state.PauseTiming();
                                               std::vector<JournalEntry>().swap(read);
                                               state.ResumeTiming();
                                           }
                                       }));
    // The screen reads on a thread of its own: the same read there is the peer figure.
    setUpOpen(benchmark::RegisterBenchmark("getJournalEntriesOnAThread",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) {
                                               std::thread reader([&] {
                                                   auto read = db.getJournalEntries();
                                                   benchmark::DoNotOptimize(read.data());
                                                   state.PauseTiming();
                                                   std::vector<JournalEntry>().swap(read);
                                                   state.ResumeTiming();
                                               });
                                               reader.join();
                                           }
                                       }));
    const JournalSuggestions suggestions(entries);
    setUp(benchmark::RegisterBenchmark("offerLookup",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) {
                                               benchmark::DoNotOptimize(
                                                   suggestions.findOffer(kNoMatch));
                                           }
                                       }),
          benchmark::kMillisecond);
    setUp(benchmark::RegisterBenchmark("offerLookupPlainLoop",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) {
                                               benchmark::DoNotOptimize(
                                                   plainOfferLoop(*entries, kNoMatch));
                                           }
                                       }),
          benchmark::kMillisecond);

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    // The medians decide; the fastest repetitions show what each side costs in a fast stretch.
    const auto printOpen = [&reporter](const char* label, const char* ours, const char* base,
                                       std::optional<double> target) {
        const auto median = reporter.ratio(ours, base);
        const auto fastest = reporter.ratio(ours, base, "min");
        if (!median || !fastest) return;
        std::printf("ratio %s = %.2f (%.0f ms / %.0f ms", label, median->value, median->ours / 1e6,
                    median->base / 1e6);
        std::printf("; fastest %.0f ms / %.0f ms)", fastest->ours / 1e6, fastest->base / 1e6);
        if (target) {
            std::printf(" (target <= %.1f)%s\n", *target, missedMark(median->value <= *target));
        } else {
            std::printf(" (peer figure)\n");
        }
    };
    printOpen("journalScreen/getJournalEntries", "journalScreenLoadedAndPainted",
              "getJournalEntries", 1.3);
    printOpen("journalScreen/getJournalEntries on a thread of its own",
              "journalScreenLoadedAndPainted", "getJournalEntriesOnAThread", std::nullopt);
    printOpen("journalScreen sharing the main journal/getJournalEntries",
              "journalScreenSharingMainJournal", "getJournalEntries", 1.3);
    printRatio("offerLookup/plain loop", reporter.ratio("offerLookup", "offerLookupPlainLoop"),
               1.0);
    const double added = sharedOpen - mainOnly;
    std::printf(
        "memory with the journal open: main window %.0f MB, + %.1f MB sharing its journal "
        "(target <= 25)%s, + %.1f MB reading its own\n",
        mainOnly, added, missedMark(added <= 25), ownOpen - mainOnly);
    return 0;
}
