// kassolto_screenshot [--fill N] <out.png> [section]
// Starts the main window on a fresh temporary data folder (offscreen unless QT_QPA_PLATFORM says
// otherwise), 1280 x 720, waits for the first load and saves QWidget::grab() as PNG.
// --fill N first stores N bookings of the current year through the journal store, about half
// of them locked, so the journal has something to show.
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "database/database_helper.h"
#include "main/accounting_main_screen.h"
#include "main/kassolto_app.h"
#include "models/money.h"
#include "screens/journal_screen.h"

using namespace kassolto;

namespace {

struct Sample {
    const char* debit;
    const char* credit;
    const char* channel;
    const char* taxCase;
    double rate;
    const char* text;
    double gross;
};

// A small trader's usual bookings in SKR03.
constexpr Sample kSamples[] = {
    {"1200", "8400", "BANK", "STANDARD", 19, "Rechnung Webdesign Müller GmbH", 1785.00},
    {"4930", "1200", "BANK", "STANDARD", 19, "Büromaterial Druckerpapier", 47.60},
    {"4210", "1200", "BANK", "EXEMPT", 0, "Miete Büro", 950.00},
    {"1000", "8300", "CASH", "REDUCED", 7, "Barverkauf Bücher", 32.10},
    {"4530", "1000", "CASH", "STANDARD", 19, "Tankbeleg Dienstwagen", 71.40},
    {"4920", "1200", "BANK", "STANDARD", 19, "Telefon und Internet", 39.99},
    {"4650", "1000", "CASH", "STANDARD", 19, "Bewirtung Kunde Schäfer", 86.50},
    {"1800", "1200", "GENERAL", "EXEMPT", 0, "Privatentnahme", 500.00},
    {"1000", "1200", "GENERAL", "EXEMPT", 0, "Bargeldabhebung Kasse", 200.00},
};

void fill(DatabaseHelper& db, int count) {
    const QDate today = db.clock().now().date();
    const QDate first(today.year(), 1, 1);
    const int span = qMax(1, static_cast<int>(first.daysTo(today)));
    for (int i = 0; i < count; ++i) {
        const Sample& s = kSamples[i % std::size(kSamples)];
        const QDate date = first.addDays(static_cast<qint64>(i) * span / qMax(1, count));
        JournalEntry e;
        e.docNumber = db.getNextBookingDocNumber(today.year());
        e.bookingDate = date.toString(Qt::ISODate);
        e.documentDate = e.bookingDate;
        e.accountChannel = QString::fromLatin1(s.channel);
        e.debitAccount = QString::fromLatin1(s.debit);
        e.creditAccount = QString::fromLatin1(s.credit);
        e.grossAmount = money::roundCents(s.gross * (1.0 + (i % 5) * 0.1));
        e.netAmount = money::roundCents(e.grossAmount / (1.0 + s.rate / 100.0));
        e.taxAmount = money::roundCents(e.grossAmount - e.netAmount);
        e.taxRate = s.rate;
        e.taxCase = QString::fromLatin1(s.taxCase);
        e.description = QString::fromUtf8(s.text);
        e.isLocked = i < count / 2;
        e.createdAt = db.clock().timestamp();
        db.insertJournalEntry(e);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int fillCount = 0;
    std::vector<char*> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fill") == 0 && i + 1 < argc) {
            fillCount = std::atoi(argv[++i]);
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (rest.empty() || rest.size() > 2) {
        std::fprintf(stderr, "usage: kassolto_screenshot [--fill N] <out.png> [section 0..8]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    KassoltoApp::setIdentity();
    QApplication app(argc, argv);
    KassoltoApp::applyTheme(app);
    KassoltoApp::installQtTranslations(app);
    const QString out = QString::fromLocal8Bit(rest[0]);
    const int section = rest.size() == 2 ? QString::fromLocal8Bit(rest[1]).toInt() : 0;

    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    DatabaseHelper::setInstanceDataRoot(root.path());
    if (const auto failure = KassoltoApp::openDatabase(DatabaseHelper::instance())) {
        std::fprintf(stderr, "%s\n", failure->toLocal8Bit().constData());
        return 1;
    }
    if (fillCount > 0) fill(DatabaseHelper::instance(), fillCount);

    AccountingMainScreen window;
    window.setUpdateCheckEnabled(false);
    window.setSelectedSection(section);
    window.resize(1280, 720);

    QEventLoop loop;
    QObject::connect(&window, &AccountingMainScreen::dataLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    window.show();
    if (window.isLoading()) loop.exec();
    if (window.isLoading()) {
        std::fprintf(stderr, "the first load did not finish\n");
        return 1;
    }
    // A section that loads its own data (the journal) is waited for too.
    if (auto* journal = qobject_cast<JournalScreen*>(window.currentScreen())) {
        QEventLoop screenLoop;
        QObject::connect(journal, &JournalScreen::dataLoaded, &screenLoop, &QEventLoop::quit);
        QTimer::singleShot(60000, &screenLoop, &QEventLoop::quit);
        if (journal->isLoading()) screenLoop.exec();
    }
    QCoreApplication::processEvents();

    if (!window.grab().save(out, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", rest[0]);
        return 1;
    }
    std::printf("%s\n", out.toLocal8Bit().constData());
    return 0;
}
