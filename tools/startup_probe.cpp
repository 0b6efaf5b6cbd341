// kassolto_startup_probe <appDataRoot>
//   Starts the program on the data folder <appDataRoot>/Kassolto and prints the milliseconds from
//   process start to the first painted frame after the first load, and the longest stall of the
//   event loop from the start until the first heartbeat after the load was applied, and of
//   these the one that ended with that heartbeat (the window applying the load).
// kassolto_startup_probe --fill <bookings> <appDataRoot>
//   Creates the database there with that many bookings (bench/bench_data), then exits.
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "database/database_helper.h"
#include "main/accounting_main_screen.h"
#include "main/kassolto_app.h"
#include "models/clock.h"

#ifdef KASSOLTO_HAVE_BENCH_DATA
#include "bench_data.h"
#endif

using namespace kassolto;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Age of this process in ms, from the kernel's start time (field 22 of /proc/self/stat, in
// clock ticks since boot); negative when it cannot be read.
double processAgeMs() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Fields after the command name start at 3 (state); starttime is 22.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            const double startSeconds =
                std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            return (now.tv_sec + now.tv_nsec / 1e9 - startSeconds) * 1000.0;
        }
    }
    return -1;
}

int fill(const QString& root, int bookings) {
#ifdef KASSOLTO_HAVE_BENCH_DATA
    bench::buildBenchDatabase(root, bookings);
    std::printf("%d bookings written below %s\n", bookings, root.toLocal8Bit().constData());
    return 0;
#else
    (void)root;
    (void)bookings;
    std::fprintf(stderr,
                 "built without bench/ (KASSOLTO_BUILD_BENCH=OFF): --fill is not available\n");
    return 2;
#endif
}

// Waits for the first paint of the main window after its first load, then reports.
class FrameProbe : public QObject {
  public:
    FrameProbe(AccountingMainScreen& window, SteadyClock::time_point mainEntry)
        : m_window(window), m_mainEntry(mainEntry) {
        // dataLoaded comes after the window has applied the load; the beat after it ends the
        // measurement, so applying it counts too.
        QObject::connect(&window, &AccountingMainScreen::dataLoaded, this,
                         [this] { m_loaded = true; });
        // A heartbeat every 5 ms; the longest gap between beats is the longest stall.
        m_heartbeat.setInterval(5);
        QObject::connect(&m_heartbeat, &QTimer::timeout, this, [this] {
            const auto now = SteadyClock::now();
            m_longestGapMs =
                std::max(m_longestGapMs,
                         std::chrono::duration<double, std::milli>(now - m_lastBeat).count());
            m_previousBeat = m_lastBeat;
            m_lastBeat = now;
            if (m_loaded) {
                m_applyingGapMs =
                    std::chrono::duration<double, std::milli>(now - m_previousBeat).count();
                m_heartbeat.stop();
                m_beatAfterLoad = true;
                reportWhenDone();
            }
        });
        m_lastBeat = SteadyClock::now();
        m_heartbeat.start();
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_loaded && !m_reported && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window) {
            m_reported = true;
            // Queued: runs when this frame has been painted and flushed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_framePainted = true;
                    m_frameAgeMs = processAgeMs();
                    m_frameSinceMainMs = std::chrono::duration<double, std::milli>(
                                             SteadyClock::now() - m_mainEntry)
                                             .count();
                    reportWhenDone();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void reportWhenDone() {
        if (!m_framePainted || !m_beatAfterLoad) return;
        std::printf("process_start_to_first_data_frame_ms: %.0f\n", m_frameAgeMs);
        std::printf("main_to_first_data_frame_ms: %.0f\n", m_frameSinceMainMs);
        std::printf("bookings_loaded: %zu\n", m_window.data().journalEntries->size());
        std::printf("longest_event_loop_stall_during_load_ms: %.0f\n", m_longestGapMs);
        std::printf("event_loop_stall_applying_load_ms: %.0f\n", m_applyingGapMs);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    AccountingMainScreen& m_window;
    SteadyClock::time_point m_mainEntry;
    QTimer m_heartbeat;
    SteadyClock::time_point m_lastBeat;
    SteadyClock::time_point m_previousBeat;
    double m_applyingGapMs = 0;
    double m_longestGapMs = 0;
    bool m_loaded = false;
    bool m_reported = false;
    bool m_framePainted = false;
    bool m_beatAfterLoad = false;
    double m_frameAgeMs = 0;
    double m_frameSinceMainMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const auto mainEntry = SteadyClock::now();
    if (argc == 4 && std::string(argv[1]) == "--fill") {
        KassoltoApp::setIdentity();
        QCoreApplication app(argc, argv);
        return fill(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: kassolto_startup_probe <appDataRoot>\n"
                     "       kassolto_startup_probe --fill <bookings> <appDataRoot>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // The same start as the program's entry point, on the given data folder.
    KassoltoApp::setIdentity();
    DatabaseHelper::setInstanceDataRoot(QString::fromLocal8Bit(argv[1]));
    QApplication app(argc, argv);
    KassoltoApp::applyTheme(app);
    if (const auto failure = KassoltoApp::openDatabase(DatabaseHelper::instance())) {
        std::fprintf(stderr, "%s\n", failure->toLocal8Bit().constData());
        return 1;
    }
    AccountingMainScreen window;
    window.setUpdateCheckEnabled(false);
    window.resize(1280, 720);
    FrameProbe probe(window, mainEntry);
    window.show();
    return app.exec();
}
