/*
 * Runs the program's start against temporary data folders and checks how it ends when the folder
 * is locked, blocked or holds a foreign database. Each of these tests puts a DatabaseHelper over
 * its own QTemporaryDir and calls either a single step, lockDataFolder() or openDatabase(), or the
 * whole of run(), whose messages go to a callback that collects them. The obstacle has to be in
 * place before the call. A refused start is expected to return 1, report exactly one text and
 * leave no main window. A last test checks the logo and the picture drawn in its place.
 */
#include "main/kassolto_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/resource.h>
#endif

#include <SQLiteCpp/SQLiteCpp.h>

#include "database/database_helper.h"
#include "main/accounting_main_screen.h"
#include "main/app_logo.h"

namespace kassolto {
namespace {

TEST(KassoltoAppTest, DatabaseThatCannotBeOpenedEndsWithoutAWindow) {
    struct Case {
        const char* name;
        // Blocks the data folder (or the file inside it); returns what the text must name.
        std::function<QString(const QString& root)> block;
    };
    const std::vector<Case> cases = {
        {"database file is a folder",
         [](const QString& root) {
             const QString file = root + QStringLiteral("/Kassolto/kassolto.db");
             // Creates a directory under the database's own name, which SQLite cannot open as a
             // file.
             QDir().mkpath(file);
             return file;
         }},
        {"product folder is a file",
         [](const QString& root) {
             // Opening for writing creates an empty file, and the destructor closes it. A folder
             // of the same name can then no longer be made.
             QFile blocker(root + QStringLiteral("/Kassolto"));
             blocker.open(QIODevice::WriteOnly);
             return root + QStringLiteral("/Kassolto");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString named = c.block(root.path());
        DatabaseHelper db(root.path());

        const auto text = KassoltoApp::openDatabase(db);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(
            text->startsWith(QStringLiteral("Die Datenbank konnte nicht geöffnet werden.")));
        EXPECT_TRUE(text->contains(named)) << text->toStdString();
        EXPECT_TRUE(text->contains(QStringLiteral("Exception"))) << text->toStdString();

        std::vector<QString> reported;
        // The same helper goes through the full start, which must report word for word what
        // openDatabase() returned on its own.
        const int code =
            KassoltoApp::run(*qApp, db, [&](const QString& shown) { reported.push_back(shown); });
        EXPECT_EQ(code, 1);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported.front(), *text);
        // topLevelWidgets() lists hidden windows too, so a main window that was built but never
        // shown would also be found.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_EQ(qobject_cast<AccountingMainScreen*>(widget), nullptr);
        }
    }
}

TEST(KassoltoAppTest, OpenCreatesTheDatabaseInTheProductFolder) {
    QTemporaryDir root;
    DatabaseHelper db(root.path());
    // An empty optional means the database opened; a value is the error text.
    EXPECT_FALSE(KassoltoApp::openDatabase(db).has_value());
    EXPECT_TRUE(QFile::exists(root.path() + QStringLiteral("/Kassolto/kassolto.db")));

    // The identity belongs to the whole process and stays set for tests that run later. Qt builds
    // the AppDataLocation path from the organization and application names.
    KassoltoApp::setIdentity();
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                    .endsWith(QStringLiteral("/Kassolto Software/kassolto")));
}

TEST(KassoltoAppTest, SecondStartOnTheSameDataFolderEndsAtOnceTouchingNoFile) {
    QTemporaryDir root;
    DatabaseHelper first(root.path());
    std::unique_ptr<QLockFile> held;
    ASSERT_TRUE(KassoltoApp::lockDataFolder(first, held));
    ASSERT_TRUE(held && held->isLocked());
    const QString folder = root.path() + QStringLiteral("/Kassolto");
    // Taken while the first lock is held, so kassolto.lock is part of the list. Any file the
    // second start adds or removes shows up in the comparison below.
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    DatabaseHelper second(root.path());
    std::vector<QString> reported;
    const int code =
        KassoltoApp::run(*qApp, second, [&](const QString& shown) { reported.push_back(shown); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("Kassolto ist bereits geöffnet.")});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/kassolto.db")));

    // An old lock of a process that still runs is no less held.
    held.reset();
    // Resetting the first lock deletes its file, which lets this one be taken. It is a plain
    // QLockFile so that the test can change the file's age while the lock is held.
    QLockFile old(folder + QStringLiteral("/kassolto.lock"));
    ASSERT_TRUE(old.tryLock(0));
    QFile file(folder + QStringLiteral("/kassolto.lock"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // QLockFile treats a lock older than its stale time, 30 seconds by default, as abandoned even
    // if its process still runs. Three days are far beyond that, so the refusal below shows that
    // age alone does not free the folder.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3),
                                 QFileDevice::FileModificationTime));
    file.close();
    std::unique_ptr<QLockFile> again;
    EXPECT_FALSE(KassoltoApp::lockDataFolder(second, again));
    EXPECT_EQ(again, nullptr);
}

// Refusals at start end the program with their own text, before any window and any write.
TEST(KassoltoAppTest, StartRefusalsAreShownAsTheyStandAndEndTheProgram) {
    struct Case {
        const char* name;
        // Prepares the data folder; returns what the shown text must begin with.
        std::function<QString(const QString& folder)> prepare;
        // True when the text is known to its last character. False when a reason follows the known
        // beginning; the text must then be longer than the expected part.
        bool wholeText;
        std::function<void()> undo = [] {};
    };
#ifdef Q_OS_UNIX
    // Static, so that the lambdas for prepare and undo can share them without capturing anything.
    static struct rlimit saved;
    static void (*savedHandler)(int) = nullptr;
#endif
    const std::vector<Case> cases = {
        {"another program's database file",
         [](const QString& folder) {
             const QString file = folder + QStringLiteral("/kassolto.db");
             // The connection closes when the lambda returns, leaving a valid SQLite database with
             // a table that is not the program's own.
             SQLite::Database other(file.toStdString(),
                                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             other.exec("CREATE TABLE rezepte (name TEXT)");
             return QStringLiteral("Die Datei %1 ist keine Kassolto-Datenbank.").arg(file);
         },
         true},
#ifdef Q_OS_UNIX
        // A file-size limit of one byte fails the lock file's write as a full disk does.
        {"lock file that cannot be written",
         [](const QString& folder) {
             getrlimit(RLIMIT_FSIZE, &saved);
             struct rlimit tiny = saved;
             // Only the soft limit is lowered. The hard limit stays, so undo can raise the soft
             // one again without special rights.
             tiny.rlim_cur = 1;
             // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit
             // fails with an error instead, so this has to come before the limit is set.
             savedHandler = signal(SIGXFSZ, SIG_IGN);
             setrlimit(RLIMIT_FSIZE, &tiny);
             return QStringLiteral("Die Sperrdatei %1/kassolto.lock kann nicht angelegt werden: ")
                 .arg(folder);
         },
         false,
         [] {
             setrlimit(RLIMIT_FSIZE, &saved);
             signal(SIGXFSZ, savedHandler);
         }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString folder = root.path() + QStringLiteral("/Kassolto");
        QDir().mkpath(folder);
        const QString expected = c.prepare(folder);
        // Listed after prepare, so a file the case itself made is expected to remain. In the first
        // case that is kassolto.db alone, which means the start must also have removed its lock
        // file by the time it returns.
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        DatabaseHelper db(root.path());
        std::vector<QString> reported;
        const int code =
            KassoltoApp::run(*qApp, db, [&](const QString& shown) { reported.push_back(shown); });
        // Comes before the assertions, because a failed ASSERT leaves the test and would keep the
        // limit of one byte for every later write in the process.
        c.undo();
        EXPECT_EQ(code, 1);
        ASSERT_EQ(reported.size(), 1u);
        if (c.wholeText) {
            EXPECT_EQ(reported.front(), expected);
        } else {
            EXPECT_TRUE(reported.front().startsWith(expected)) << reported.front().toStdString();
            EXPECT_GT(reported.front().size(), expected.size());
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_EQ(qobject_cast<AccountingMainScreen*>(widget), nullptr);
        }
    }
}

TEST(KassoltoAppTest, LockLeftByACrashedStartIsTakenOver) {
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Kassolto");
    QDir().mkpath(folder);
    // A lock in the real format whose process is gone: above the largest pid Linux hands out.
    QByteArray contents;
    {
        // Lets Qt write a genuine lock file to copy from. The block ends the model's life after
        // the read, which unlocks it and removes its file.
        QLockFile model(root.filePath(QStringLiteral("model.lock")));
        ASSERT_TRUE(model.tryLock(0));
        QFile file(root.filePath(QStringLiteral("model.lock")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    // The first line of a lock file is the process id. Cutting from the first line break keeps the
    // rest, so "1234\nname\nhost\n" becomes "4194305\nname\nhost\n". The host must stay, as a
    // process id is only checked on the machine that wrote it.
    contents = "4194305" + contents.mid(contents.indexOf('\n'));
    QFile stale(folder + QStringLiteral("/kassolto.lock"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(contents);
    // Closing flushes the buffered bytes, so the lock attempt below reads the complete file.
    stale.close();

    DatabaseHelper db(root.path());
    std::unique_ptr<QLockFile> lock;
    EXPECT_TRUE(KassoltoApp::lockDataFolder(db, lock));
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isLocked());
}

TEST(AppLogoTest, UnreadableImageGivesTheNavyCalculatorSquare) {
    const QImage fallback =
        AppLogo::pixmap(42, 1.0, QStringLiteral(":/assets/missing.jpeg")).toImage();
    ASSERT_EQ(fallback.size(), QSize(42, 42));
    // (21, 2) lies at the top centre of the 42 pixel square, where the background colour is
    // expected.
    EXPECT_EQ(fallback.pixelColor(21, 2).rgb(), QColor::fromRgba(0xFF1E3A8A).rgb());
    EXPECT_EQ(fallback.pixelColor(0, 0).alpha(), 0);  // rounded corner
    int white = 0;
    for (int y = 0; y < 42; ++y) {
        // Each comparison adds 0 or 1. Pixels blended at the symbol's edges are not pure white and
        // do not count.
        for (int x = 0; x < 42; ++x) white += fallback.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_GT(white, 20);  // the calculator symbol

    const QImage logo = AppLogo::pixmap(42).toImage();
    ASSERT_EQ(logo.size(), QSize(42, 42));
    // A logo that could not be read would give the same picture as the missing path above.
    EXPECT_NE(logo, fallback);  // the asset is packed in and readable

    const QImage sharp = AppLogo::pixmap(42, 2.0).toImage();
    // The image is measured in device pixels: 42 at a ratio of 2.0 gives 84.
    EXPECT_EQ(sharp.size(), QSize(84, 84));
}

}  // namespace
}  // namespace kassolto
