#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QApplication;

namespace kassolto {

class AccountingMainScreen;
class DatabaseHelper;

// The application object: names, theme and the home screen. It holds no state.
class KassoltoApp {
  public:
    static constexpr int kDatabaseOpenFailed = 1;

    // Organisation and product name; the data folder is derived from them, so this runs before
    // the database is opened.
    static void setIdentity();
    static void applyTheme(QApplication& app);

    // Opens the database file, creating or migrating it. On failure: the German text that names
    // the file and the reason.
    static std::optional<QString> openDatabase(DatabaseHelper& db);

    // Opens the database before any window exists, then shows the home screen and runs the event
    // loop. A database that cannot be opened is reported through showFatal and ends with
    // kDatabaseOpenFailed, without a window.
    static int run(QApplication& app, DatabaseHelper& db,
                   const std::function<void(const QString&)>& showFatal);

    // The home screen, 1280 x 720 unless the caller resizes it.
    static std::unique_ptr<AccountingMainScreen> createHome();
};

// The program's entry point; main() only calls this.
int runKassolto(int argc, char** argv);

}  // namespace kassolto
