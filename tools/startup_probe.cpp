// kassolto_startup_probe <appDataRoot>
//   Starts the program on the data folder <appDataRoot>/Kassolto and prints the milliseconds from
//   process start to the first painted frame after the first load, and the longest stall of the
//   event loop while that load ran.
// kassolto_startup_probe --fill <bookings> <appDataRoot>
//   Creates the database there with that many bookings (untimed), then exits.
#include <SQLiteCpp/SQLiteCpp.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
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
    DatabaseHelper::setInstanceDataRoot(root);
    DatabaseHelper& db = DatabaseHelper::instance();
    SQLite::Database& handle = db.database();
    SQLite::Transaction transaction(handle);
    SQLite::Statement insert(
        handle,
        "INSERT INTO journal_entries (doc_number, booking_date, document_date, account_channel, "
        "debit_account, credit_account, net_amount, tax_amount, gross_amount, tax_rate, tax_case, "
        "description, is_locked, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate first(2021, 1, 1);
    for (int i = 0; i < bookings; ++i) {
        const QDate date = first.addDays(i % 1800);
        const bool income = i % 3 == 0;
        const double net = 10.0 + (i % 997) * 1.25;
        const double tax = QString::number(net * 0.19, 'f', 2).toDouble();
        const std::string iso = date.toString(Qt::ISODate).toStdString();
        const std::string number = QStringLiteral("BU-%1-%2")
                                       .arg(date.year())
                                       .arg(i % 10000, 4, 10, QLatin1Char('0'))
                                       .toStdString();
        insert.bind(1, number);
        insert.bind(2, iso);
        insert.bind(3, iso);
        insert.bind(4, income ? "BANK" : "CASH");
        insert.bind(5, income ? "1200" : "4930");
        insert.bind(6, income ? "8400" : "1000");
        insert.bind(7, net);
        insert.bind(8, tax);
        insert.bind(9, QString::number(net + tax, 'f', 2).toDouble());
        insert.bind(10, 19.0);
        insert.bind(11, "STANDARD");
        insert.bind(12, income ? "Erlös Warenverkauf" : "Bürobedarf");
        insert.bind(13, i % 2);
        insert.bind(14, iso + "T09:00:00.000");
        insert.exec();
        insert.reset();
    }
    transaction.commit();
    std::printf("%d bookings written to %s\n", bookings,
                db.getDatabaseFilePath().toLocal8Bit().constData());
    return 0;
}

// Waits for the first paint of the main window after its first load, then reports.
class FrameProbe : public QObject {
  public:
    FrameProbe(AccountingMainScreen& window, SteadyClock::time_point mainEntry)
        : m_window(window), m_mainEntry(mainEntry) {
        QObject::connect(&window, &AccountingMainScreen::dataLoaded, this, [this] {
            if (!m_loaded) {
                m_loaded = true;
                m_heartbeat.stop();
            }
        });
        // A heartbeat every 5 ms; the longest gap between beats is the longest stall.
        m_heartbeat.setInterval(5);
        QObject::connect(&m_heartbeat, &QTimer::timeout, this, [this] {
            const auto now = SteadyClock::now();
            m_longestGapMs =
                std::max(m_longestGapMs,
                         std::chrono::duration<double, std::milli>(now - m_lastBeat).count());
            m_lastBeat = now;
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
                this, [this] { report(); }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void report() {
        const double age = processAgeMs();
        const double sinceMain =
            std::chrono::duration<double, std::milli>(SteadyClock::now() - m_mainEntry).count();
        std::printf("process_start_to_first_data_frame_ms: %.0f\n", age);
        std::printf("main_to_first_data_frame_ms: %.0f\n", sinceMain);
        std::printf("bookings_loaded: %zu\n", m_window.data().journalEntries->size());
        std::printf("longest_event_loop_stall_during_load_ms: %.0f\n", m_longestGapMs);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    AccountingMainScreen& m_window;
    SteadyClock::time_point m_mainEntry;
    QTimer m_heartbeat;
    SteadyClock::time_point m_lastBeat;
    double m_longestGapMs = 0;
    bool m_loaded = false;
    bool m_reported = false;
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
