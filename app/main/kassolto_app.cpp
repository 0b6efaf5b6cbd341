/*
 * Brings the program up in a fixed order: identity, application object, theme and translations,
 * then the lock file, the database and finally the window with its event loop. Each step of the
 * start can end the run: a refused lock or a failed open travels back as a German text, is shown
 * through the callback and becomes the exit code. The lock is owned by the running call, so it is
 * held for as long as the window can work on the data.
 */
#include "main/kassolto_app.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QStorageInfo>
#include <QTranslator>

#include "database/database_helper.h"
#include "main/accounting_main_screen.h"
#include "models/app_identity.h"
#include "models/errors.h"
#include "theme/app_theme.h"

// The translations sit in a static library; without this the linker drops them.
static void initTranslationResources() {
    // A function-local static runs its initialiser once, so repeated calls register the resource a
    // single time.
    static const bool done = [] {
        Q_INIT_RESOURCE(translations);
        return true;
    }();
    (void)done;
}

namespace kassolto {

void KassoltoApp::setIdentity() {
    QCoreApplication::setOrganizationName(QString::fromUtf8(identity::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromUtf8(identity::kApplicationName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(identity::kVersion));
}

void KassoltoApp::applyTheme(QApplication& app) {
    // There is only a light theme; the system's dark mode is not followed.
    AppTheme::lightTheme().apply(app);
}

QTranslator* KassoltoApp::installQtTranslations(QApplication& app) {
    initTranslationResources();
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral(":/translations/qtbase_de.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        // The application is already the parent, so without this delete an unused translator would
        // stay in memory until the application object is destroyed.
        delete translator;
        return nullptr;
    }
    return translator;
}

bool KassoltoApp::lockDataFolder(DatabaseHelper& db, std::unique_ptr<QLockFile>& lock,
                                 QString* refusal) {
    QString folder;
    try {
        folder = db.getAppDataDirectoryPath();
    } catch (const std::exception&) {
        // Returning true with an empty lock lets the start go on to openDatabase, which asks for
        // the path itself and words the error. A caller must therefore not take true as proof that
        // a lock is held.
        return true;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(kLockFileName));
    auto candidate = std::make_unique<QLockFile>(path);
    // Age alone never makes a lock stale: a window may stay open for days. A lock whose process
    // is gone is stale at once.
    candidate->setStaleLockTime(0);
    // A timeout of 0 makes a single attempt, so a second start is refused at once instead of
    // waiting for the first to close.
    if (candidate->tryLock(0)) {
        lock = std::move(candidate);
        return true;
    }
    // This error means that another process holds the lock; the remaining errors concern the file
    // itself and are told apart below.
    if (candidate->error() == QLockFile::LockFailedError) {
        if (refusal) *refusal = QStringLiteral("Kassolto ist bereits geöffnet.");
        return false;
    }
    // Without the lock a second instance would not be refused, so the start ends here.
    QString reason;
    // The order decides the wording: missing rights are named first, then a valid volume with
    // under 65536 bytes free counts as full, and anything else gets the general text. With 70000
    // bytes free, for example, the general text appears.
    if (candidate->error() == QLockFile::PermissionError) {
        reason = QStringLiteral("Zugriff verweigert.");
    } else if (const QStorageInfo disk(folder); disk.isValid() && disk.bytesAvailable() < 65536) {
        reason = QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
    } else {
        reason = QStringLiteral("Die Datei konnte nicht geschrieben werden.");
    }
    // The two-argument form of arg replaces both places in one pass, so a "%2" inside the folder
    // name is left as it is.
    if (refusal) {
        *refusal =
            QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden: %2").arg(path, reason);
    }
    return false;
}

std::optional<QString> KassoltoApp::openDatabase(DatabaseHelper& db) {
    QString path;
    // The path is captured by reference because it is still empty here. The text is built only
    // when the lambda is called, and then shows whatever path has been found by that time.
    const auto failure = [&path](const QString& reason) {
        return QStringLiteral(
                   "Die Datenbank konnte nicht geöffnet werden.\n\nDatei: %1\nFehler: %2\n\n"
                   "Kassolto wird beendet.")
            .arg(path, reason);
    };
    try {
        // The path comes first so that later failures can name the file. The interrupted restore
        // has to be finished before the database is opened, or the open would work on the state
        // the restore left behind.
        path = db.getDatabaseFilePath();
        db.recoverInterruptedRestore();
        db.database();
        return std::nullopt;
    } catch (const StateError& error) {
        // A refusal names the file and its reason itself.
        return error.message();
    } catch (const KassoltoError& error) {
        // An empty path means that finding it was what failed. A file system error then supplies
        // its own path, so that the message still names a place.
        if (const auto* fsError = dynamic_cast<const FileSystemError*>(&error);
            fsError && path.isEmpty()) {
            path = fsError->path();
        }
        return failure(error.textForm());
    } catch (const std::exception& error) {
        return failure(textFormOf(error));
    }
}

std::unique_ptr<AccountingMainScreen> KassoltoApp::createHome() {
    auto window = std::make_unique<AccountingMainScreen>();
    window->resize(1280, 720);
    return window;
}

int KassoltoApp::start(DatabaseHelper& db, std::unique_ptr<QLockFile>& lock,
                       const std::function<void(const QString&)>& showFatal) {
    QString refusal;
    // The lock is taken before the database is touched, so a refused second start neither migrates
    // nor restores anything under the running instance.
    if (!lockDataFolder(db, lock, &refusal)) {
        showFatal(refusal);
        return kAlreadyRunning;
    }
    if (const auto failure = openDatabase(db)) {
        showFatal(*failure);
        return kDatabaseOpenFailed;
    }
    return 0;
}

int KassoltoApp::run(QApplication& app, DatabaseHelper& db,
                     const std::function<void(const QString&)>& showFatal) {
    // Declared before the window and thus destroyed after it: the lock file is released only once
    // the window is gone. Moving it into start() would free the lock before the event loop begins.
    std::unique_ptr<QLockFile> lock;
    if (const int code = start(db, lock, showFatal); code != 0) return code;
    auto window = createHome();
    window->show();
    return app.exec();
}

int runKassolto(int argc, char** argv) {
    // These are static settings that need no application object. They are made before anything
    // asks for the data folder, whose path depends on them.
    KassoltoApp::setIdentity();
    // No application display name: real platforms would append it to every window title.
    QApplication app(argc, argv);
    KassoltoApp::applyTheme(app);
    // Needs the application object to exist, since that becomes the translator's parent. A null
    // result is ignored because the program also runs without these texts.
    KassoltoApp::installQtTranslations(app);
    return KassoltoApp::run(app, DatabaseHelper::instance(), [](const QString& text) {
        QMessageBox::critical(nullptr, QStringLiteral("Kassolto"), text);
    });
}

}  // namespace kassolto
