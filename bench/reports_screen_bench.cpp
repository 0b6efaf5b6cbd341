// Rebuild times of the reports screen and the overview cockpit after a keystroke:
// the SuSa search on a year of 20,000 bookings, and the overview search with 100,000 stored.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench_data.h"
#include "database/database_helper.h"
#include "screens/overview_screen.h"
#include "screens/reports_screen.h"
#include "theme/app_theme.h"

namespace kassolto::bench {
namespace {

// Types into the search fields of two live screens and times each change together with the events
// it causes. Benchmark functions receive nothing but their state, so main builds the databases and
// screens first and passes the screens through two global pointers. The reports screen loads from
// its database while main turns the event loop, whereas the overview is given its records in a
// prepared bundle.
ReportsScreen* g_reports = nullptr;
OverviewScreen* g_overview = nullptr;

// Alternates two search texts as a user typing and deleting a digit would.
void BM_SusaSearchKeystroke(benchmark::State& state) {
    // Looked up by object name once, outside the timed loop. The name has to match the one the
    // screen gives its field.
    auto* search = g_reports->findChild<QLineEdit*>(QStringLiteral("susaSearchField"));
    // Starts with "8", then "84", and so on. The text has to differ each time, because QLineEdit
    // emits no textChanged for an unchanged text.
    int i = 0;
    for (auto _ : state) {
        search->setText((i++ % 2) ? QStringLiteral("84") : QStringLiteral("8"));
        // Layout and paint of the refreshed view belong to the keystroke.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(g_reports->results().susa.size());
    }
}
// Registers the function before main starts, but it runs only once main has set the pointer.
BENCHMARK(BM_SusaSearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OverviewSearchKeystroke(benchmark::State& state) {
    QLineEdit* search = g_overview->searchField();
    int i = 0;
    for (auto _ : state) {
        search->setText((i++ % 2) ? QStringLiteral("büro") : QStringLiteral("bür"));
        // Without this the posted layout and paint events would fall outside the iteration that
        // caused them.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(g_overview->figures().listed.size());
    }
}
BENCHMARK(BM_OverviewSearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto;
    using namespace kassolto::bench;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes the benchmark flags out of argv before Qt sees the rest.
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    AppTheme::lightTheme().apply(app);
    const int year = kBenchLastYear;

    // Four years of 20,000 bookings each for the reports screen.
    QTemporaryDir reportsRoot;
    buildBenchDatabase(reportsRoot.path(), 80000);
    DatabaseHelper reportsDb(reportsRoot.path());
    QWidget reportsWindow;
    reportsWindow.resize(1280, 720);
    auto* reportsLayout = new QVBoxLayout(&reportsWindow);
    SectionArgs reportsArgs;
    reportsArgs.fiscalYear = year;
    reportsArgs.db = &reportsDb;
    g_reports = new ReportsScreen(reportsArgs, &reportsWindow);
    reportsLayout->addWidget(g_reports);
    // A hidden window is not painted, so both windows are shown, if only on the offscreen
    // platform.
    reportsWindow.show();
    while (g_reports->isLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Chosen only after the loop above has seen loading end, so the count below covers the loaded
    // bookings.
    g_reports->selectReport(QStringLiteral("SUSA"));
    std::printf("reports: %zu bookings in %d\n", g_reports->results().filtered.size(), year);

    // 100,000 bookings for the overview.
    QTemporaryDir overviewRoot;
    buildBenchDatabase(overviewRoot.path(), 100000);
    DatabaseHelper overviewDb(overviewRoot.path());
    MainWindowData data;
    // Read first, since the accounts are selected by the chart named in the settings.
    data.settings = std::make_shared<const CompanySettings>(overviewDb.getCompanySettings());
    data.accounts = std::make_shared<const std::vector<AccountItem>>(
        overviewDb.getAccounts(data.settings->chartOfAccounts));
    data.journalEntries =
        std::make_shared<const std::vector<JournalEntry>>(overviewDb.getJournalEntries());
    // Empty lists rather than null pointers for the records this measurement does not need.
    data.invoices = std::make_shared<const std::vector<InvoiceRecord>>();
    data.contacts = std::make_shared<const std::vector<ContactRecord>>();
    QWidget overviewWindow;
    overviewWindow.resize(1280, 720);
    auto* overviewLayout = new QVBoxLayout(&overviewWindow);
    SectionArgs overviewArgs;
    overviewArgs.fiscalYear = year;
    overviewArgs.db = &overviewDb;
    overviewArgs.mainData = &data;
    g_overview = new OverviewScreen(overviewArgs, &overviewWindow);
    overviewLayout->addWidget(g_overview);
    overviewWindow.show();
    // Lets pending first layout and paint work run before anything is timed.
    QCoreApplication::processEvents();
    std::printf("overview: %zu bookings stored, %d in %d\n", data.journalEntries->size(),
                g_overview->figures().yearBookings, year);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleting a child removes it from its window, so the window does not delete it again. Both
    // screens go while their databases and data still exist.
    delete g_overview;
    delete g_reports;
    return 0;
}
