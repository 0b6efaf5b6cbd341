#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "database/database_helper.h"
#include "database/sql_util.h"
#include "models/errors.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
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

// One atomic step that replaces whatever file was at `to`.
void replaceFile(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        throw FileSystemError(QStringLiteral("Datei konnte nicht ersetzt werden."), to);
    }
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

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

// Rows of the audit log as raw UTF-8, packed into one buffer per batch so the reader allocates
// little; the hashing threads turn them into the texts the digest rule takes.
struct AuditBatch {
    static constexpr int kFields = 6;  // timestamp, table_name, record_id, action, details, hash
    qint64 firstOrdinal = 0;
    std::vector<qint64> ids;
    std::vector<std::uint32_t> offsets;  // kFields per row; a field ends where the next begins
    std::string bytes;

    std::size_t size() const { return ids.size(); }
    QByteArrayView field(std::size_t row, int field) const {
        const std::size_t index = row * kFields + static_cast<std::size_t>(field);
        const std::uint32_t begin = offsets[index];
        const std::uint32_t end = index + 1 < offsets.size()
                                      ? offsets[index + 1]
                                      : static_cast<std::uint32_t>(bytes.size());
        return QByteArrayView(bytes.data() + begin, static_cast<qsizetype>(end - begin));
    }
};

bool rowMatches(const AuditBatch& batch, std::size_t row) {
    const auto text = [&](int field) {
        const QByteArrayView bytes = batch.field(row, field);
        return QString::fromUtf8(bytes.data(), bytes.size());
    };
    const QString expected =
        DatabaseHelper::auditEntryHash(text(0), text(1), text(2), text(3), text(4));
    const QByteArrayView stored = batch.field(row, 5);
    return expected == QLatin1String(stored.data(), stored.size());
}

// The lowest ordinal of a row whose digest differs, or -1.
class MismatchFinder {
  public:
    explicit MismatchFinder(int threads) {
        for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
    }
    ~MismatchFinder() { finish(); }

    void add(AuditBatch batch) {
        {
            std::unique_lock lock(m_mutex);
            m_spaceFree.wait(lock, [this] { return m_queue.size() < kMaxQueued; });
            m_queue.push_back(std::move(batch));
        }
        m_workReady.notify_one();
    }

    qint64 finish() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_workReady.notify_all();
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) thread.join();
        }
        return m_lowest.load();
    }

    static qint64 scan(const AuditBatch& batch, qint64 lowestSoFar) {
        for (std::size_t row = 0; row < batch.size(); ++row) {
            const qint64 ordinal = batch.firstOrdinal + static_cast<qint64>(row);
            if (lowestSoFar >= 0 && ordinal >= lowestSoFar) return -1;
            if (!rowMatches(batch, row)) return ordinal;
        }
        return -1;
    }

  private:
    static constexpr std::size_t kMaxQueued = 16;

    void work() {
        for (;;) {
            AuditBatch batch;
            {
                std::unique_lock lock(m_mutex);
                m_workReady.wait(lock, [this] { return m_done || !m_queue.empty(); });
                if (m_queue.empty()) return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_spaceFree.notify_one();
            const qint64 found = scan(batch, m_lowest.load());
            if (found < 0) continue;
            qint64 current = m_lowest.load();
            while ((current < 0 || found < current) &&
                   !m_lowest.compare_exchange_weak(current, found)) {
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_spaceFree;
    std::deque<AuditBatch> m_queue;
    bool m_done = false;
    std::atomic<qint64> m_lowest{-1};
    std::vector<std::thread> m_threads;
};

}  // namespace

std::vector<Row> DatabaseHelper::getAuditLogs() {
    return read([](SQLite::Database& db) {
        return sql::queryRows(db, "SELECT * FROM audit_log ORDER BY id DESC LIMIT 200");
    });
}

DatabaseHelper::AuditVerification DatabaseHelper::verifyAuditLogIntegrity() {
    return read([](SQLite::Database& db) {
        static const char* const kColumns[] = {"timestamp", "table_name", "record_id",
                                               "action",    "details",    "entry_hash"};
        // The reader is the narrow part of the check, so it steps the statement itself and reads
        // the columns without a column object per value.
        sqlite3_stmt* raw = nullptr;
        const int prepared = sqlite3_prepare_v2(
            db.getHandle(),
            "SELECT id, timestamp, table_name, record_id, action, details, entry_hash "
            "FROM audit_log ORDER BY id ASC",
            -1, &raw, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw,
                                                                              sqlite3_finalize);
        if (prepared != SQLITE_OK) throw SQLite::Exception(db.getHandle(), prepared);
        constexpr std::size_t kBatchRows = 2048;
        const int threads =
            static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));

        std::optional<MismatchFinder> finder;  // started once the log fills a batch
        qint64 lowest = -1;
        qint64 count = 0;
        AuditBatch batch;
        std::vector<qint64> allIds;
        const auto flush = [&](bool last) {
            if (batch.size() == 0) return;
            if (!finder && last) {
                lowest = MismatchFinder::scan(batch, -1);  // small logs need no threads
            } else {
                if (!finder) finder.emplace(threads);
                finder->add(std::move(batch));
            }
            batch = AuditBatch();
            batch.firstOrdinal = count;
            batch.ids.reserve(kBatchRows);
            batch.offsets.reserve(kBatchRows * AuditBatch::kFields);
            batch.bytes.reserve(kBatchRows * 256);
        };

        for (;;) {
            const int stepped = sqlite3_step(statement.get());
            if (stepped == SQLITE_DONE) break;
            if (stepped != SQLITE_ROW) throw SQLite::Exception(db.getHandle(), stepped);
            const qint64 id = sqlite3_column_int64(statement.get(), 0);
            batch.ids.push_back(id);
            allIds.push_back(id);
            for (int field = 0; field < AuditBatch::kFields; ++field) {
                const int type = sqlite3_column_type(statement.get(), field + 1);
                if (type != SQLITE_TEXT && type != SQLITE_NULL) {
                    throw TypeError(
                        QStringLiteral("Protokoll-ID #%1: Der Wert in %2 ist kein Text.")
                            .arg(QString::number(id), QLatin1String(kColumns[field])));
                }
                batch.offsets.push_back(static_cast<std::uint32_t>(batch.bytes.size()));
                if (type == SQLITE_TEXT) {
                    const auto* text = reinterpret_cast<const char*>(
                        sqlite3_column_text(statement.get(), field + 1));
                    batch.bytes.append(text, static_cast<std::size_t>(
                                                 sqlite3_column_bytes(statement.get(), field + 1)));
                }
            }
            ++count;
            if (batch.size() >= kBatchRows) flush(false);
        }
        flush(true);
        if (finder) lowest = finder->finish();

        AuditVerification result;
        result.checkedCount = static_cast<int>(count);
        if (lowest >= 0) {
            result.valid = false;
            result.message = QStringLiteral("Abweichung in Protokoll-ID #%1 festgestellt!")
                                 .arg(allIds[static_cast<std::size_t>(lowest)]);
        } else {
            result.valid = true;
            result.message =
                QStringLiteral("Alle %1 SHA-256-Prüfsummen im GoBD-Protokoll sind unverändert.")
                    .arg(count);
        }
        return result;
    });
}

QString DatabaseHelper::createDatabaseBackup(const QString& targetFolder) {
    // The lock keeps every write out until the copy is complete and in place.
    std::lock_guard lock(m_mutex);
    try {
        SQLite::Database& db = database();
        const QString stamp = m_clock->now().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss"));
        const QString target =
            QDir(targetFolder)
                .filePath(QStringLiteral("backup_kassolto_") + stamp + QStringLiteral(".db"));
        // Written under another name first, so a failed copy never carries a backup's name.
        const QString part = target + QStringLiteral(".part");
        deleteFileIfExists(part);
        try {
            {
                SQLite::Database copy(sql::utf8(part),
                                      SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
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

    const QString databasePath = getDatabaseFilePath();
    const QString folder = folderOf(databasePath);
    const QString safety = databasePath + QStringLiteral(".restore_bak");
    const QString safetyWal = safety + QStringLiteral("-wal");
    const QString wal = databasePath + QStringLiteral("-wal");
    const QString shm = databasePath + QStringLiteral("-shm");
    const QString candidate = databasePath + QStringLiteral(".restore_new");
    const auto removeCandidate = [&] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            deleteFileIfExists(candidate + QLatin1String(suffix));
        }
    };

    // The books are not touched until a private copy of the file has passed every check.
    removeCandidate();
    try {
        copyFileSynced(sourcePath, candidate);
        checkRestoreCandidate(candidate);
        for (const char* suffix : {"-wal", "-shm"})
            deleteFileIfExists(candidate + QLatin1String(suffix));
    } catch (...) {
        removeCandidate();
        throw;
    }

    // From the close to the reopen or rollback no other call reaches the database.
    std::lock_guard lock(m_mutex);
    const auto step = [this](RestoreStep reached) {
        if (m_restoreStepHook) m_restoreStepHook(reached);
    };
    bool oldFileTouched = false;
    try {
        if (m_database) m_database->tryExec("PRAGMA wal_checkpoint(TRUNCATE)");
        closeConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(180));
        step(RestoreStep::Closed);

        // The safety copy keeps a write-ahead file the checkpoint could not empty.
        deleteFileIfExists(safety);
        deleteFileIfExists(safetyWal);
        if (QFileInfo::exists(databasePath)) {
            copyFileSynced(databasePath, safety);
            if (QFileInfo::exists(wal)) copyFileSynced(wal, safetyWal);
            syncDirectory(folder);
        }
        step(RestoreStep::SafetyCopied);

        oldFileTouched = true;
        deleteFileIfExists(wal);
        deleteFileIfExists(shm);
        replaceFile(candidate, databasePath);
        syncDirectory(folder);
        step(RestoreStep::Replaced);

        m_database = initDatabase();
        step(RestoreStep::Reopened);

        const QString integrity = firstIntegrityValue(*m_database);
        if (integrity != QLatin1String("ok")) refuseDamagedFile(integrity);
        step(RestoreStep::Checked);

        // Written before the safety copy goes, so that its failure rolls back as well.
        write([&](SQLite::Database&) {
            writeAuditLog(QStringLiteral("RESTORE"),
                          QStringLiteral("Datenbank aus Backup wiederhergestellt: ") + sourcePath,
                          sourcePath, kBackupTable);
        });
        step(RestoreStep::Recorded);

        deleteFileIfExists(safety);
        deleteFileIfExists(safetyWal);
    } catch (...) {
        closeConnections();
        removeCandidate();
        if (oldFileTouched && QFileInfo::exists(safety)) {
            try {
                deleteFileIfExists(wal);
                deleteFileIfExists(shm);
                // The safety copy is renamed back, so it is gone only once the old file is back.
                replaceFile(safety, databasePath);
                if (QFileInfo::exists(safetyWal)) replaceFile(safetyWal, wal);
                syncDirectory(folder);
            } catch (...) {
                // The safety copy stays where it is; the error that started this is reported.
            }
        } else if (!oldFileTouched) {
            try {
                deleteFileIfExists(safety);
                deleteFileIfExists(safetyWal);
            } catch (...) {
                // A stale safety copy is replaced by the next restore.
            }
        }
        try {
            m_database = initDatabase();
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

void DatabaseHelper::deleteFileIfExists(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    if (!QFile::remove(path)) {
        throw FileSystemError(QStringLiteral("Datei konnte nicht gelöscht werden."), path);
    }
}

void DatabaseHelper::setRestoreStepHook(std::function<void(RestoreStep)> hook) {
    std::lock_guard lock(m_mutex);
    m_restoreStepHook = std::move(hook);
}

}  // namespace kassolto
