#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QApplication;
class QLockFile;
class QTranslator;

namespace kassolto {

class AccountingMainScreen;
class DatabaseHelper;

// The application object: names, theme and the home screen. It holds no state.
class KassoltoApp {
  public:
    static constexpr int kDatabaseOpenFailed = 1;
    static constexpr int kAlreadyRunning = 1;
    static constexpr const char* kLockFileName = "kassolto.lock";

    // Organisation and product name; the data folder is derived from them, so this runs before
    // the database is opened.
    static void setIdentity();
    static void applyTheme(QApplication& app);
    // Qt's own texts (standard dialogs, context menus) in German, from the built-in resource.
    // The installed translator, owned by app; nullptr when it could not be loaded (the program
    // then runs with Qt's English).
    static QTranslator* installQtTranslations(QApplication& app);

    // One process per data folder, or two windows hand out the same booking numbers: takes the
    // lock file in the product folder into lock and keeps it there. False, with the German
    // refusal in refusal, when another running Kassolto holds it (a lock left by a crashed start
    // is taken over) or when the lock file cannot be made (no right, full disk): without it a
    // second start would not be refused. When the folder itself cannot be made, lock stays empty
    // and the database open reports why.
    static bool lockDataFolder(DatabaseHelper& db, std::unique_ptr<QLockFile>& lock,
                               QString* refusal = nullptr);

    // Finishes an interrupted restore, then opens the database file, creating or migrating it.
    // On failure: the German text that names the file and the reason.
    static std::optional<QString> openDatabase(DatabaseHelper& db);

    // Locks the data folder into lock and opens the database, before any window exists. Returns
    // 0, or kAlreadyRunning (another Kassolto holds the lock, touching no file, or the lock file
    // cannot be made) or kDatabaseOpenFailed after showing the reason through showFatal.
    static int start(DatabaseHelper& db, std::unique_ptr<QLockFile>& lock,
                     const std::function<void(const QString&)>& showFatal);

    // start(), then shows the home screen and runs the event loop; a refused start ends without
    // a window.
    static int run(QApplication& app, DatabaseHelper& db,
                   const std::function<void(const QString&)>& showFatal);

    // The home screen, 1280 x 720 unless the caller resizes it.
    static std::unique_ptr<AccountingMainScreen> createHome();
};

// The program's entry point; main() only calls this.
int runKassolto(int argc, char** argv);

}  // namespace kassolto
