// One character typed into the journal table's search (rows filtered, model updated, viewport
// painted, offscreen at 1280 x 720) against a plain loop that keeps the fiscal year's bookings
// whose search text contains the query, over texts lower-cased once beforehand as the table's
// index holds them (number, text, both account labels, both date forms). Both on the generated
// 100,000-booking journal (25,000 in the fiscal year); medians of repetitions.
//
//   build/bench/journal_table_bench [--bookings=N] [--quick] [google benchmark flags]

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_report.h"
#include "database/database_helper.h"
#include "screens/journal_table_card.h"
#include "services/journal_table_rows.h"
#include "theme/app_theme.h"

namespace kassolto::bench {
namespace {

constexpr int kDefaultBookings = 100000;

// The year's bookings with their search texts, lower-cased once, as a load prepares them.
struct PreparedRow {
    // Points into the vector given to prepareRows, which therefore has to outlive the rows and
    // must not be changed.
    const JournalEntry* entry;
    QString text;
};

// Does the costly part of the search ahead of time: it picks the year's bookings and joins and
// lower-cases their texts, so that plainSearch has nothing left to do per row but look for the
// query.
std::vector<PreparedRow> prepareRows(const std::vector<JournalEntry>& entries,
                                     const std::vector<AccountItem>& accounts,
                                     const QString& prefix) {
    std::vector<PreparedRow> rows;
    for (const JournalEntry& e : entries) {
        if (!e.bookingDate.startsWith(prefix)) continue;
        // Turns 2025-03-07 into 07.03.2025, so a booking can be found by either way of writing its
        // date.
        const QString german =
            QDate::fromString(e.bookingDate, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
        // The control character 0x1F between the fields keeps a query from matching across a
        // border, such as the end of the number together with the start of the description.
        const QString text = e.docNumber + QChar(0x1F) + e.description + QChar(0x1F) +
                             JournalTableRules::accountLabel(accounts, e.debitAccount) +
                             QChar(0x1F) +
                             JournalTableRules::accountLabel(accounts, e.creditAccount) +
                             QChar(0x1F) + e.bookingDate + QChar(0x1F) + german;
        rows.push_back({&e, text.toLower()});
    }
    return rows;
}

// The plain loop the search is compared with.
std::vector<const JournalEntry*> plainSearch(const std::vector<PreparedRow>& rows,
                                             const QString& query) {
    std::vector<const JournalEntry*> kept;
    // The comparison is case-sensitive, so the query must come in lower case like the texts. An
    // empty query is contained in every text and keeps all rows.
    for (const PreparedRow& row : rows) {
        if (row.text.contains(query)) kept.push_back(row.entry);
    }
    return kept;
}

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto;
    using namespace kassolto::bench;

    BenchOptions options = initBench(argc, argv, kDefaultBookings);
    const int bookings = options.bookings;
    const bool quick = options.quick;
    // Has to happen before QApplication is created, which picks its platform then. A value already
    // set in the environment wins, for instance to watch the run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(options.argc, options.argv.data());
    AppTheme::lightTheme().apply(app);

    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    std::printf("built %d bookings in %lld ms\n", bookings,
                buildBenchDatabaseTimed(temp.path(), bookings));

    DatabaseHelper db(temp.path());
    const auto entries = std::make_shared<const std::vector<JournalEntry>>(db.getJournalEntries());
    const auto settings = std::make_shared<const CompanySettings>(db.getCompanySettings());
    const auto accounts =
        std::make_shared<const std::vector<AccountItem>>(db.getAccounts(settings->chartOfAccounts));
    const int year = kBenchLastYear;
    // Dates are stored as year-month-day text, so the year with its dash selects a fiscal year by
    // a plain prefix test.
    const QString prefix = QString::number(year) + QLatin1Char('-');
    int open = 0;
    int inYear = 0;
    for (const JournalEntry& e : *entries) {
        if (!e.bookingDate.startsWith(prefix)) continue;
        ++inYear;
        if (!e.isLocked) ++open;
    }
    std::printf("%zu bookings loaded, %d in %d\n", entries->size(), inYear, year);
    const std::vector<PreparedRow> prepared = prepareRows(*entries, *accounts, prefix);

    // Declared after app, db and the loaded lists, so it is destroyed before them. It owns the
    // layout and the card, which are therefore not deleted by hand.
    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    auto* card = new JournalTableCard(db, &window);
    layout->addWidget(card);
    card->setData(year, entries, accounts, settings, open);
    window.show();
    // Lets events queued by setData and show run out first, so that they do not fall into the
    // first timed keystroke.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // The widgets are looked up by object name. If the card's names change, the lookup gives null
    // and the program ends with an error instead of measuring nothing.
    auto* search = card->findChild<QLineEdit*>(QStringLiteral("journalTableSearch"));
    auto* view = card->findChild<QAbstractItemView*>(QStringLiteral("journalTableView"));
    if (!search || !view) {
        std::fprintf(stderr, "card widgets not found\n");
        return 1;
    }

    struct Keystroke {
        std::string name;
        QString before;
        QString typed;
    };
    // The first character into an empty search (nearly every row stays) and the fourth.
    const std::vector<Keystroke> keystrokes = {
        {"first", QString(), QStringLiteral("e")},
        {"fourth", QStringLiteral("Bür"), QStringLiteral("o")},
    };

    // With manual time only the spans handed to SetIterationTime count, so each benchmark can do
    // its preparation inside the loop without it being measured.
    const auto setUp = [quick](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime();
        if (quick) {
            b->MinTime(0.05)->Repetitions(1);
        } else {
            b->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
        }
    };
    // The lambdas run only in RunSpecifiedBenchmarks, after this loop has ended. Each takes its
    // own copy of k, while the things caught by reference are locals of main that are still alive
    // then.
    for (const Keystroke& k : keystrokes) {
        setUp(benchmark::RegisterBenchmark(
            ("tableSearchKeystroke_" + k.name).c_str(), [&, k](benchmark::State& state) {
                int rows = 0;
                for (auto _ : state) {
                    // Every iteration starts from the same text again. The repaint that follows
                    // clears the outstanding painting, which would otherwise be charged to the
                    // keystroke.
                    search->setText(k.before);  // not measured
                    view->viewport()->repaint();
                    const auto start = std::chrono::steady_clock::now();
                    // setText left the cursor at the end, so the character is appended: Bür and o
                    // make Büro. repaint() paints before it returns, whereas update() would only
                    // schedule the painting past the end of the timing.
                    search->insert(k.typed);
                    view->viewport()->repaint();
                    const auto end = std::chrono::steady_clock::now();
                    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                    rows = view->model()->rowCount();
                }
                state.counters["rows"] = rows;
            }));
        setUp(benchmark::RegisterBenchmark(
            ("plainLoop_" + k.name).c_str(), [&, k](benchmark::State& state) {
                // Brought into the form of the prepared texts once, outside the timing: Bür and o
                // become büro.
                const QString query = (k.before + k.typed).trimmed().toLower();
                std::size_t rows = 0;
                for (auto _ : state) {
                    const auto start = std::chrono::steady_clock::now();
                    const auto kept = plainSearch(prepared, query);
                    benchmark::DoNotOptimize(kept.data());
                    // Read before kept goes out of scope, so the time includes filling the list
                    // but not freeing it.
                    const auto end = std::chrono::steady_clock::now();
                    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                    rows = kept.size();
                }
                // Both sides report their row count, so it can be seen whether they kept the same
                // number of bookings for the same text.
                state.counters["rows"] = static_cast<double>(rows);
            }));
    }

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const Keystroke& k : keystrokes) {
        // Empty when there is no ratio to give for the pair; that keystroke is then skipped.
        const auto r = reporter.ratio("tableSearchKeystroke_" + k.name, "plainLoop_" + k.name);
        if (!r) continue;
        // The times come in nanoseconds: 3,000,000 against 2,000,000 prints as 1.50 (3.000 ms /
        // 2.000 ms) and is within the target of 2.0.
        std::printf(
            "ratio table search keystroke (%s)/plain loop = %.2f (%.3f ms / %.3f ms, "
            "target <= %.1f)%s\n",
            k.name.c_str(), r->value, r->ours / 1e6, r->base / 1e6, 2.0,
            missedMark(r->value <= 2.0));
    }
    return 0;
}
