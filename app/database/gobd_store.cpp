#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <thread>

#include "database/database_helper_p.h"
#include "database/sql_util.h"
#include "models/errors.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kassolto {

namespace {

const QString kBackupTable = QStringLiteral("backup");

// --- files ---

void syncFile(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) ::close(fd);
        throw FileSystemError(QStringLiteral("Datei konnte nicht auf den Datenträger geschrieben "
                                             "werden."),
                              path);
    }
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

// A rename is only durable once the folder entry is on disk too.
void syncDirectory(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

void copyFileSynced(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        QFile::remove(to);
        throw FileSystemError(QStringLiteral("Datei konnte nicht kopiert werden."), to);
    }
    syncFile(to);
}

// One atomic step that replaces whatever file was at `to`. Windows' rename refuses an existing
// target; MoveFileEx replaces it, and is on disk when it returns.
void replaceFile(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const bool moved =
        MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    const bool moved =
        std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    if (!moved) throw FileSystemError(QStringLiteral("Datei konnte nicht ersetzt werden."), to);
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

bool fileExists(const QString& path) { return QFileInfo::exists(path); }

// A copy takes the permissions of its source; the books must be writable whatever the backup's
// were (a file from a CD, or one marked read-only).
void makeWritable(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// The files a restore works with beside the database file D.
struct RestoreFiles {
    explicit RestoreFiles(const QString& databasePath)
        : database(databasePath),
          wal(databasePath + QStringLiteral("-wal")),
          shm(databasePath + QStringLiteral("-shm")),
          safety(databasePath + QStringLiteral(".restore_bak")),
          safetyWal(safety + QStringLiteral("-wal")),
          candidate(databasePath + QStringLiteral(".restore_new")),
          marker(databasePath + QStringLiteral(".restore_marker")) {}
    QString database, wal, shm;
    QString safety, safetyWal;  // the old books while a restore runs
    QString candidate;          // the checked copy; renamed over D by the swap
    // Written before the swap, removed at the end: with the safety copy present and the
    // candidate gone, the books in place are the restored ones.
    QString marker;
};

void removeCandidateFiles(const RestoreFiles& files) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString path = files.candidate + QLatin1String(suffix);
        if (fileExists(path) && !QFile::remove(path)) {
            throw FileSystemError(QStringLiteral("Datei konnte nicht gelöscht werden."), path);
        }
    }
}

void removeFile(const QString& path) {
    if (fileExists(path) && !QFile::remove(path)) {
        throw FileSystemError(QStringLiteral("Datei konnte nicht gelöscht werden."), path);
    }
}

// The one place that puts a file in the database's place: the old write-ahead files go first,
// or SQLite would replay them onto the new file.
void swapIntoPlace(const RestoreFiles& files, const QString& replacement,
                   const QString& replacementWal) {
    removeFile(files.wal);
    removeFile(files.shm);
    replaceFile(replacement, files.database);
    if (!replacementWal.isEmpty() && fileExists(replacementWal)) {
        replaceFile(replacementWal, files.wal);
    }
    syncDirectory(folderOf(files.database));
}

// The safety copy under a lasting name with the time it was made; an earlier kept copy is never
// replaced.
void keepSafetyCopy(const RestoreFiles& files) {
    if (!fileExists(files.safety)) return;
    const QString stamp =
        QFileInfo(files.safety).lastModified().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss"));
    const QString base = files.database + QStringLiteral(".vor-wiederherstellung-") + stamp;
    QString kept = base;
    for (int n = 2; fileExists(kept); ++n) kept = base + QStringLiteral("-%1").arg(n);
    // The write-ahead file first, so that the safety copy never stands without it (at the next
    // start that would look like a rollback cut short); the main file keeps its time, so an
    // interruption here ends under the same name.
    if (fileExists(files.safetyWal)) replaceFile(files.safetyWal, kept + QStringLiteral("-wal"));
    replaceFile(files.safety, kept);
    syncDirectory(folderOf(files.database));
}

void writeMarker(const QString& path, const QString& sourcePath) {
    QSaveFile file(path);
    const QByteArray bytes = sourcePath.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw FileSystemError(QStringLiteral("Datei konnte nicht geschrieben werden."), path);
    }
    syncDirectory(folderOf(path));
}

QString readMarker(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// --- checking a file before it replaces the books ---

const QStringList kTablesFromVersion1 = {
    QStringLiteral("company_settings"), QStringLiteral("accounts"), QStringLiteral("contacts"),
    QStringLiteral("documents"),        QStringLiteral("invoices"), QStringLiteral("invoice_items"),
    QStringLiteral("journal_entries"),  QStringLiteral("audit_log")};
const QStringList kTablesFromVersion3 = {QStringLiteral("assets"),
                                         QStringLiteral("recurring_bookings")};

[[noreturn]] void refuseForeignFile() {
    throw FormatError(QStringLiteral("Die ausgewählte Datei ist keine Kassolto-Sicherung."));
}

[[noreturn]] void refuseDamagedFile(const QString& value) {
    throw FormatError(QStringLiteral("Integritätsprüfung der Backup-Datei fehlgeschlagen: ") +
                      value);
}

QString firstIntegrityValue(SQLite::Database& db) {
    SQLite::Statement check(db, "PRAGMA integrity_check");
    if (!check.executeStep()) return QString();
    return QString::fromUtf8(check.getColumn(0).getText()).toLower();
}

// --- verification ---

constexpr int kAuditFields = 6;  // timestamp, table_name, record_id, action, details, entry_hash
const char* const kAuditColumns[kAuditFields] = {"timestamp", "table_name", "record_id",
                                                 "action",    "details",    "entry_hash"};

// The first row of an id range whose digest differs or whose value is not text.
struct RangeOutcome {
    qint64 problemId = -1;
    QString notText;  // the column of a value that is not text; empty for a differing digest
    QString failure;  // a SQLite failure
};

QByteArrayView columnBytes(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(statement, column)) : QByteArrayView();
}

// Walks the rows of [from, to] in id order and stops at the first that does not pass.
RangeOutcome scanRange(sqlite3* db, qint64 from, qint64 to) {
    RangeOutcome outcome;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db,
        "SELECT id, timestamp, table_name, record_id, action, details, entry_hash "
        "FROM audit_log WHERE id BETWEEN ? AND ? ORDER BY id ASC",
        -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        outcome.failure = QString::fromUtf8(sqlite3_errmsg(db));
        return outcome;
    }
    sqlite3_bind_int64(raw, 1, from);
    sqlite3_bind_int64(raw, 2, to);
    QCryptographicHash hasher(QCryptographicHash::Sha256);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(raw, 0);
        for (int field = 0; field < kAuditFields; ++field) {
            const int type = sqlite3_column_type(raw, field + 1);
            if (type != SQLITE_TEXT && type != SQLITE_NULL) {
                outcome.problemId = id;
                outcome.notText = QLatin1String(kAuditColumns[field]);
                return outcome;
            }
        }
        // The writer's own digest rule, over the stored texts (null counting as empty).
        const QByteArray expected = DatabaseHelper::auditEntryHashUtf8(
            hasher, columnBytes(raw, 1), columnBytes(raw, 2), columnBytes(raw, 3),
            columnBytes(raw, 4), columnBytes(raw, 5));
        if (QByteArrayView(expected) != columnBytes(raw, 6)) {
            outcome.problemId = id;
            return outcome;
        }
    }
    if (rc != SQLITE_DONE) outcome.failure = QString::fromUtf8(sqlite3_errmsg(db));
    return outcome;
}

// The same range walk on a connection of its own, so that reading and hashing share the work.
RangeOutcome scanRangeOnOwnConnection(const std::string& path, qint64 from, qint64 to) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    if (rc != SQLITE_OK) {
        RangeOutcome outcome;
        outcome.failure = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        return outcome;
    }
    sqlite3_busy_timeout(db, 5000);
    // Pages are read through a mapping instead of being copied one by one; the storage lock
    // keeps every writer, and so any shrinking of the file, out while the check runs.
    sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    return scanRange(db, from, to);
}

}  // namespace

std::vector<Row> DatabaseHelper::getAuditLogs() {
    return read([](SQLite::Database& db) {
        return sql::queryRows(db, "SELECT * FROM audit_log ORDER BY id DESC LIMIT 200");
    });
}

DatabaseHelper::AuditVerification DatabaseHelper::verifyAuditLogIntegrity() {
    return read([](SQLite::Database& db) {
        SQLite::Statement bounds(db, "SELECT COUNT(*), MIN(id), MAX(id) FROM audit_log");
        bounds.executeStep();
        const qint64 count = bounds.getColumn(0).getInt64();
        const qint64 first = bounds.getColumn(1).getInt64();
        const qint64 last = bounds.getColumn(2).getInt64();

        // Large logs are split into id ranges, each read and hashed on a thread with its own
        // read-only connection; the storage lock keeps writes out, so all see the same rows.
        constexpr qint64 kRowsPerThreadAtLeast = 4096;
        const qint64 threads =
            std::min<qint64>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u),
                             std::max<qint64>(1, count / kRowsPerThreadAtLeast));
        const std::string path = db.getFilename();
        std::vector<RangeOutcome> outcomes(static_cast<std::size_t>(std::max<qint64>(threads, 1)));
        if (count == 0) {
            // Nothing to read.
        } else if (threads <= 1 || path.empty()) {
            outcomes[0] = scanRange(db.getHandle(), first, last);
        } else {
            const qint64 span = (last - first) / threads + 1;
            std::vector<std::thread> workers;
            for (qint64 i = 0; i < threads; ++i) {
                const qint64 from = first + i * span;
                const qint64 to = i + 1 == threads ? last : from + span - 1;
                workers.emplace_back([&outcomes, &path, i, from, to] {
                    outcomes[static_cast<std::size_t>(i)] =
                        scanRangeOnOwnConnection(path, from, to);
                });
            }
            for (std::thread& worker : workers) worker.join();
        }

        // Ranges are in id order, so the first range with an outcome holds the lowest id.
        AuditVerification result;
        result.checkedCount = static_cast<int>(count);
        for (const RangeOutcome& outcome : outcomes) {
            if (!outcome.failure.isEmpty()) throw DatabaseError(outcome.failure, SQLITE_ERROR);
            if (outcome.problemId < 0) continue;
            if (!outcome.notText.isEmpty()) {
                throw TypeError(QStringLiteral("Protokoll-ID #%1: Der Wert in %2 ist kein Text.")
                                    .arg(QString::number(outcome.problemId), outcome.notText));
            }
            result.valid = false;
            result.message = QStringLiteral("Abweichung in Protokoll-ID #%1 festgestellt!")
                                 .arg(outcome.problemId);
            return result;
        }
        result.valid = true;
        result.message =
            QStringLiteral("Alle %1 SHA-256-Prüfsummen im GoBD-Protokoll sind unverändert.")
                .arg(count);
        return result;
    });
}

QString DatabaseHelper::createDatabaseBackup(const QString& targetFolder) {
    // The lock keeps every write out until the copy is complete and in place.
    std::lock_guard lock(m_machinery->mutex);
    try {
        SQLite::Database& db = database();
        const QString stamp = m_clock->now().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss"));
        const QString target =
            QDir(targetFolder)
                .filePath(QStringLiteral("backup_kassolto_") + stamp + QStringLiteral(".db"));
        // Written under another name first, so a failed copy never carries a backup's name.
        const QString part = target + QStringLiteral(".part");
        // A backup killed half-way leaves its part file; the next one into the folder clears it.
        const QDir folder(targetFolder);
        for (const QString& name :
             folder.entryList({QStringLiteral("backup_kassolto_*.db.part")}, QDir::Files)) {
            deleteFileIfExists(folder.filePath(name));
        }
        deleteFileIfExists(part);
        try {
            {
                SQLite::Database copy(sql::utf8(part),
                                      SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                // The file carries no name of a backup until it is complete and synced below, so
                // the copy needs neither a journal nor syncs of its own.
                copy.exec("PRAGMA journal_mode = OFF");
                copy.exec("PRAGMA synchronous = OFF");
                SQLite::Backup backup(copy, db);
                // The online backup reads one snapshot, write-ahead pages included.
                const int rc = backup.executeStep(-1);
                if (rc != SQLITE_DONE) {
                    throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)), rc);
                }
            }
            syncFile(part);
            replaceFile(part, target);
            syncDirectory(folderOf(target));
        } catch (...) {
            deleteFileIfExists(part);
            throw;
        }
        write([&](SQLite::Database&) {
            writeAuditLog(QStringLiteral("BACKUP"),
                          QStringLiteral("Lokales Datenbank-Backup erstellt unter: ") + target,
                          target, kBackupTable);
        });
        return target;
    } catch (const std::exception&) {
        rethrowAsDatabaseError();
    }
}

void DatabaseHelper::checkRestoreCandidate(const QString& copyPath) {
    try {
        SQLite::Database candidate(sql::utf8(copyPath), SQLite::OPEN_READONLY);
        // Nothing in the file may run code while it is looked at.
        sqlite3_db_config(candidate.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        candidate.exec("PRAGMA trusted_schema = OFF");

        std::set<QString> tables;
        bool triggersOrViews = false;
        {
            SQLite::Statement schema(candidate, "SELECT type, name FROM sqlite_schema");
            while (schema.executeStep()) {
                const QString type = QString::fromUtf8(schema.getColumn(0).getText());
                if (type == QLatin1String("table")) {
                    tables.insert(QString::fromUtf8(schema.getColumn(1).getText()));
                } else if (type == QLatin1String("trigger") || type == QLatin1String("view")) {
                    triggersOrViews = true;
                }
            }
        }
        const qint64 version = candidate.execAndGet("PRAGMA user_version").getInt64();
        if (version < 1) refuseForeignFile();
        QStringList required = kTablesFromVersion1;
        if (version >= 3) required += kTablesFromVersion3;
        for (const QString& table : std::as_const(required)) {
            if (tables.count(table) == 0) refuseForeignFile();
        }
        if (version > kSchemaVersion) {
            throw FormatError(
                QStringLiteral(
                    "Die Sicherung stammt aus einer neueren Programmversion (Schema %1).")
                    .arg(version));
        }
        for (const QString& table : std::as_const(required)) {
            std::set<QString> columns;
            SQLite::Statement info(candidate, "SELECT name FROM pragma_table_info(?)");
            info.bind(1, sql::utf8(table));
            while (info.executeStep())
                columns.insert(QString::fromUtf8(info.getColumn(0).getText()));
            // Compared as sets: migrated files have their added columns at the end.
            if (columns != schemaColumns(table, static_cast<int>(version))) {
                throw FormatError(
                    QStringLiteral("Die Datei ist keine Kassolto-Sicherung: Tabelle %1 hat andere "
                                   "Spalten.")
                        .arg(table));
            }
        }
        if (triggersOrViews) {
            throw FormatError(QStringLiteral(
                "Die Sicherung enthält Trigger oder Sichten und wird nicht eingespielt."));
        }
        const QString integrity = firstIntegrityValue(candidate);
        if (integrity != QLatin1String("ok")) refuseDamagedFile(integrity);
    } catch (const KassoltoError&) {
        throw;
    } catch (const SQLite::Exception& e) {
        if ((e.getErrorCode() & 0xFF) == SQLITE_NOTADB) refuseForeignFile();
        refuseDamagedFile(QString::fromUtf8(e.what()).toLower());
    }
}

void DatabaseHelper::restoreDatabaseFromFile(const QString& sourcePath) {
    const QFileInfo source(sourcePath);
    if (!source.exists() || !source.isFile()) {
        throw FileSystemError(QStringLiteral("Backup-Datei nicht gefunden."), sourcePath);
    }
    {
        QFile file(sourcePath);
        if (!file.open(QIODevice::ReadOnly)) {
            throw FileSystemError(QStringLiteral("Backup-Datei konnte nicht gelesen werden."),
                                  sourcePath);
        }
        const QByteArray head = file.read(16);
        QString text;
        for (char byte : head) {
            const auto value = static_cast<unsigned char>(byte);
            text.append(value > 127 ? QChar(QChar::ReplacementCharacter) : QChar(char16_t(value)));
        }
        if (!text.startsWith(QLatin1String("SQLite format 3"))) {
            throw FormatError(
                QStringLiteral("Die ausgewählte Datei ist keine gültige SQLite-Datenbank (.db)."));
        }
    }

    const RestoreFiles files(getDatabaseFilePath());
    const QString folder = folderOf(files.database);

    // The books are not touched until a private copy of the file has passed every check.
    removeCandidateFiles(files);
    try {
        makeRestoreCandidate(sourcePath, files.candidate);
        checkRestoreCandidate(files.candidate);
        for (const char* suffix : {"-wal", "-shm"})
            deleteFileIfExists(files.candidate + QLatin1String(suffix));
    } catch (...) {
        removeCandidateFiles(files);
        throw;
    }

    // From the close to the reopen or rollback no other call reaches the database.
    std::lock_guard lock(m_machinery->mutex);
    const auto step = [this](RestoreStep reached) {
        if (m_restoreStepHook) m_restoreStepHook(reached);
    };
    bool oldFileTouched = false;
    bool swapped = false;
    try {
        if (m_machinery->writeConnection) {
            m_machinery->writeConnection->tryExec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        closeConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(180));
        step(RestoreStep::Closed);

        // A safety copy an earlier restore left is the only other copy of older books: kept.
        keepSafetyCopy(files);
        deleteFileIfExists(files.marker);
        // The safety copy keeps a write-ahead file the checkpoint could not empty.
        if (QFileInfo::exists(files.database)) {
            copyFileSynced(files.database, files.safety);
            if (QFileInfo::exists(files.wal)) copyFileSynced(files.wal, files.safetyWal);
            syncDirectory(folder);
        }
        step(RestoreStep::SafetyCopied);

        writeMarker(files.marker, sourcePath);
        step(RestoreStep::Marked);

        // Windows refuses to delete a write-ahead file that another program holds open: then
        // nothing is touched yet, and the safety copy goes again.
        removeFile(files.wal);
        oldFileTouched = true;
        swapIntoPlace(files, files.candidate, QString());
        swapped = true;
        step(RestoreStep::Replaced);

        database();  // opens the writer and the reader again
        step(RestoreStep::Reopened);

        const QString integrity = firstIntegrityValue(*m_machinery->writeConnection);
        if (integrity != QLatin1String("ok")) refuseDamagedFile(integrity);
        step(RestoreStep::Checked);

        // Written before the safety copy goes, so that its failure rolls back as well.
        writeRestoreRow(sourcePath);
        step(RestoreStep::Recorded);

        // The write-ahead copy first: a safety copy without it never looks complete.
        deleteFileIfExists(files.safetyWal);
        deleteFileIfExists(files.safety);
        step(RestoreStep::Released);
        deleteFileIfExists(files.marker);
    } catch (...) {
        step(RestoreStep::RollingBack);
        closeConnections();
        try {
            if (!swapped) {
                // The marker goes first: with it gone the books in place count as the old ones.
                deleteFileIfExists(files.marker);
                removeCandidateFiles(files);
                if (oldFileTouched && QFileInfo::exists(files.safety)) {
                    swapIntoPlace(files, files.safety, files.safetyWal);
                } else if (!oldFileTouched) {
                    deleteFileIfExists(files.safetyWal);
                    deleteFileIfExists(files.safety);
                }
            } else {
                if (QFileInfo::exists(files.safety)) {
                    // Renamed back, so the safety copy is gone only once the old file is back.
                    swapIntoPlace(files, files.safety, files.safetyWal);
                    step(RestoreStep::OldBooksBack);
                }
                deleteFileIfExists(files.marker);
            }
        } catch (...) {
            // What is left is sorted out at the next start; the error that started this is
            // reported.
        }
        try {
            database();  // opens the writer and the reader again
        } catch (...) {
            // database() tries the open again on the next call.
        }
        try {
            throw;
        } catch (const std::exception&) {
            rethrowAsDatabaseError();
        }
    }
}

void DatabaseHelper::writeRestoreRow(const QString& sourcePath) {
    write([&](SQLite::Database&) {
        writeAuditLog(QStringLiteral("RESTORE"),
                      QStringLiteral("Datenbank aus Backup wiederhergestellt: ") + sourcePath,
                      sourcePath, kBackupTable);
    });
}

void DatabaseHelper::makeRestoreCandidate(const QString& sourcePath, const QString& copyPath) {
    const auto classified = [](const SQLite::Exception& e) {
        if ((e.getErrorCode() & 0xFF) == SQLITE_NOTADB) refuseForeignFile();
        refuseDamagedFile(QString::fromUtf8(e.what()).toLower());
    };
    const QString sourceWal = sourcePath + QStringLiteral("-wal");
    {
        // A WAL file without its log is complete and no connection has it open (one would keep
        // the log in place): copied as it is, so that no -shm or -wal is left beside it.
        QFile file(sourcePath);
        const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
        if (header.size() == 20 && header.at(18) == 2 && header.at(19) == 2 &&
            !QFileInfo::exists(sourceWal)) {
            copyFileSynced(sourcePath, copyPath);
            makeWritable(copyPath);
            return;
        }
    }
    try {
        // Read through SQLite, so that changes committed only to the file's write-ahead log
        // come along, and a writer of another program is waited for.
        SQLite::Database source(sql::utf8(sourcePath), SQLite::OPEN_READONLY, kBusyTimeoutMs);
        SQLite::Database copy(sql::utf8(copyPath), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        copy.exec("PRAGMA journal_mode = OFF");
        copy.exec("PRAGMA synchronous = OFF");
        SQLite::Backup backup(copy, source);
        const int rc = backup.executeStep(-1);
        if (rc != SQLITE_DONE) throw SQLite::Exception(sqlite3_errstr(rc), rc);
    } catch (const SQLite::Exception& e) {
        const int primary = e.getErrorCode() & 0xFF;
        // A writer that keeps its lock: copying the bytes now could tear them.
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            throw DatabaseError(QString::fromUtf8(e.what()), e.getErrorCode());
        }
        if (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY) classified(e);
        // The read-only open fails where the log has no -shm beside it and none can be made (a
        // read-only folder): the file and its log are copied, and the copy is opened instead.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            deleteFileIfExists(copyPath + QLatin1String(suffix));
        }
        copyFileSynced(sourcePath, copyPath);
        makeWritable(copyPath);
        if (QFileInfo::exists(sourceWal)) {
            copyFileSynced(sourceWal, copyPath + QStringLiteral("-wal"));
            makeWritable(copyPath + QStringLiteral("-wal"));
        }
        try {
            SQLite::Database copy(sql::utf8(copyPath), SQLite::OPEN_READWRITE);
            sqlite3_db_config(copy.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            copy.exec("PRAGMA trusted_schema = OFF");
            SQLite::Statement checkpoint(copy, "PRAGMA wal_checkpoint(TRUNCATE)");
            if (checkpoint.executeStep() && checkpoint.getColumn(0).getInt() != 0) {
                throw SQLite::Exception("database is locked", SQLITE_BUSY);
            }
        } catch (const SQLite::Exception& e) {
            classified(e);
        }
    }
    syncFile(copyPath);
}

void DatabaseHelper::recoverInterruptedRestore() {
    std::lock_guard lock(m_machinery->mutex);
    try {
        const RestoreFiles files(getDatabaseFilePath());
        const bool safetyKept = QFileInfo::exists(files.safety);
        const bool restoredInPlace =
            safetyKept && QFileInfo::exists(files.marker) && !QFileInfo::exists(files.candidate);
        if (!restoredInPlace) {
            // The books in place are the old ones; the marker goes before the candidate, so a
            // second interruption cannot make them look restored.
            deleteFileIfExists(files.marker);
            removeCandidateFiles(files);
            if (!safetyKept && QFileInfo::exists(files.safetyWal) &&
                !QFileInfo::exists(files.wal)) {
                // A rollback stopped between putting back the old file and its write-ahead log.
                replaceFile(files.safetyWal, files.wal);
            }
        } else {
            // The swap happened: the restore is recorded before the safety copy loses its
            // name, so an interruption here is decided the same way at the next start.
            const QString sourcePath = readMarker(files.marker);
            const std::vector<Row> newest = read([](SQLite::Database& db) {
                return sql::queryRows(
                    db, "SELECT action, record_id FROM audit_log ORDER BY id DESC LIMIT 1");
            });
            const bool recorded =
                !newest.empty() &&
                newest.front().value(u"action").toString() == QLatin1String("RESTORE") &&
                newest.front().value(u"record_id").toString() == sourcePath;
            if (!recorded) writeRestoreRow(sourcePath);
        }
        keepSafetyCopy(files);
        deleteFileIfExists(files.marker);
    } catch (const std::exception&) {
        rethrowAsDatabaseError();
    }
}

void DatabaseHelper::deleteFileIfExists(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    if (!QFile::remove(path)) {
        throw FileSystemError(QStringLiteral("Datei konnte nicht gelöscht werden."), path);
    }
}

void DatabaseHelper::setRestoreStepHook(std::function<void(RestoreStep)> hook) {
    std::lock_guard lock(m_machinery->mutex);
    m_restoreStepHook = std::move(hook);
}

}  // namespace kassolto
