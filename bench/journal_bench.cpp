// The journal screen against the storage it waits for, on the 100,000-booking database of
// buildBenchDatabase (25,000 in the fiscal year), offscreen at 1280 x 720:
//  - JournalScreen from creation to loaded and painted, against getJournalEntries alone: once
//    reading the journal itself, once handed the main window's journal (unchanged since);
//  - the memory the open screen adds to the main window's lists;
//  - the offer lookup for a text that matches nothing, against the plain loop over all
//    bookings with Qt's own case-insensitive search (description.contains(t,
//    Qt::CaseInsensitive)), which allocates nothing per row.
//
//   build/bench/journal_bench [--bookings=N] [--quick] [google benchmark flags]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "bench_data.h"
#include "database/database_helper.h"
#include "main/kassolto_app.h"
#include "screens/journal_screen.h"
#include "services/journal_suggestions.h"

namespace kassolto::bench {
namespace {

constexpr int kDefaultBookings = 100000;
const QString kNoMatch = QStringLiteral("zahnarztrechnung");

// Keeps the console output and remembers each benchmark's real time per iteration.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                m_nanos[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations) * 1e9;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::optional<double> nanos(const std::string& name) const {
        const auto it = m_nanos.find(name);
        if (it == m_nanos.end()) return std::nullopt;
        return it->second;
    }

  private:
    std::map<std::string, double> m_nanos;
};

void printRatio(const CollectingReporter& reporter, const char* label, const char* ours,
                const char* base, double target) {
    const auto a = reporter.nanos(ours);
    const auto b = reporter.nanos(base);
    if (!a || !b || *b <= 0) return;
    const double ratio = *a / *b;
    std::printf("ratio %s = %.2f (target <= %.1f)%s\n", label, ratio, target,
                ratio <= target ? "" : "  MISSED");
}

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

    int bookings = kDefaultBookings;
    bool quick = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--bookings=", 11) == 0) {
            bookings = std::atoi(argv[i] + 11);
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int benchArgc = static_cast<int>(args.size());
    benchmark::Initialize(&benchArgc, args.data());
    KassoltoApp::setIdentity();
    QApplication app(benchArgc, args.data());
    KassoltoApp::applyTheme(app);

    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    QElapsedTimer timer;
    timer.start();
    buildBenchDatabase(temp.path(), bookings);
    std::printf("built %d bookings in %lld ms\n", bookings,
                static_cast<long long>(timer.elapsed()));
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
    const double mainOnly = residentMb();
    double sharedOpen = 0;
    openJournal(db, &main, [&] { sharedOpen = residentMb(); });
    double ownOpen = 0;
    openJournal(db, nullptr, [&] { ownOpen = residentMb(); });

    const auto setUp = [quick](benchmark::internal::Benchmark* b, benchmark::TimeUnit unit) {
        b->Unit(unit)->UseRealTime();
        if (quick) {
            b->MinTime(0.01)->Repetitions(1);
        } else {
            b->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
        }
    };

    setUp(benchmark::RegisterBenchmark("journalScreenLoadedAndPainted",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) openJournal(db);
                                       }),
          benchmark::kMillisecond);
    setUp(benchmark::RegisterBenchmark("journalScreenSharingMainJournal",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) openJournal(db, &main);
                                       }),
          benchmark::kMillisecond);
    setUp(benchmark::RegisterBenchmark("getJournalEntries",
                                       [&](benchmark::State& state) {
                                           for (auto _ : state) {
                                               const auto read = db.getJournalEntries();
                                               benchmark::DoNotOptimize(read.data());
                                           }
                                       }),
          benchmark::kMillisecond);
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
    printRatio(reporter, "journalScreen/getJournalEntries", "journalScreenLoadedAndPainted",
               "getJournalEntries", 1.3);
    printRatio(reporter, "journalScreen sharing the main journal/getJournalEntries",
               "journalScreenSharingMainJournal", "getJournalEntries", 1.3);
    printRatio(reporter, "offerLookup/plain loop", "offerLookup", "offerLookupPlainLoop", 1.0);
    const double added = sharedOpen - mainOnly;
    std::printf("memory with the journal open: main window %.0f MB, + %.1f MB sharing its journal "
                "(target <= 25)%s, + %.1f MB reading its own\n",
                mainOnly, added, added <= 25 ? "" : "  MISSED", ownOpen - mainOnly);
    return 0;
}
