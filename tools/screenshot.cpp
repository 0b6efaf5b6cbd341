// kassolto_screenshot <out.png> [section]
// Starts the main window on a fresh temporary data folder (offscreen unless QT_QPA_PLATFORM says
// otherwise), 1280 x 720, waits for the first load and saves QWidget::grab() as PNG.
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "database/database_helper.h"
#include "main/accounting_main_screen.h"
#include "main/kassolto_app.h"

using namespace kassolto;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: kassolto_screenshot <out.png> [section 0..8]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    KassoltoApp::setIdentity();
    QApplication app(argc, argv);
    KassoltoApp::applyTheme(app);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int section = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;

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
    QCoreApplication::processEvents();

    if (!window.grab().save(out, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", out.toLocal8Bit().constData());
    return 0;
}
