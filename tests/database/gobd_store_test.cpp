/*
 * Exercises audit-log verification, backup and restore against real SQLite files in temporary
 * folders. Most tests share one fixture: it opens the books, writes bookings or audit rows through
 * the helper, changes rows or files with raw SQL or raw bytes, calls the helper again, and then
 * checks document numbers, audit rows and leftover files. Restore tests usually take a backup
 * first and book once more afterwards, so old and restored books can be told apart. Faults are
 * injected through a step hook that throws or, in a forked child on Unix, kills the process. A
 * hook stays set on the helper, so tests that set one on the shared helper clear it before going
 * on.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "models/errors.h"
#include "support/test_support.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kassolto::test {
namespace {

// SQLite expects file names in UTF-8 on all platforms, so paths are converted here instead of
// through the local 8-bit encoding.
std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// A file that cannot be opened gives the same empty result as an empty file, so a comparison says
// something only when the expected bytes are not empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed ASSERT leaves this helper but not the calling test,
// which runs on with the failure recorded. The file is flushed and closed when the function
// returns, so callers can reopen it at once.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The amounts agree with each other: 100.00 net at 19 % gives 19.00 tax and 119.00 gross. Document
// number and description are the parts a caller can vary, which makes the number the key by which
// tests tell bookings apart.
JournalEntry entry(const QString& docNumber, const QString& text = QStringLiteral("Büromaterial")) {
    JournalEntry e;
    e.docNumber = docNumber;
    e.bookingDate = QStringLiteral("2025-05-01");
    e.documentDate = e.bookingDate;
    e.accountChannel = QStringLiteral("BANK");
    e.debitAccount = QStringLiteral("4930");
    e.creditAccount = QStringLiteral("1200");
    e.grossAmount = 119.0;
    e.netAmount = 100.0;
    e.taxAmount = 19.0;
    e.taxRate = 19.0;
    e.taxCase = QStringLiteral("STANDARD");
    e.description = text;
    e.createdAt = QStringLiteral("2025-05-01T10:00:00.000");
    return e;
}

// Sorted as text so that comparisons do not depend on the order in which the helper returns
// entries. This matches numeric order because the running numbers are padded to four digits.
QStringList docNumbersOf(DatabaseHelper& helper) {
    QStringList numbers;
    for (const JournalEntry& e : helper.getJournalEntries()) numbers << e.docNumber;
    numbers.sort();
    return numbers;
}

// Fixture with one open database and one separate backup folder per test. The helpers look at
// files on disk as well as at the open books, since a restore has to leave both in order.
class GobdStoreTest : public StorageTest {
  protected:
    // Opening the database here creates the schema before the test body runs, so the file exists
    // and the audit log already holds its first row.
    GobdStoreTest() { db().database(); }

    qint64 book(const QString& docNumber, const QString& text = QStringLiteral("Büromaterial")) {
        return db().insertJournalEntry(entry(docNumber, text));
    }

    QStringList docNumbers() { return docNumbersOf(db()); }

    QString livePath() { return db().getDatabaseFilePath(); }
    QString folder() { return QFileInfo(livePath()).absolutePath(); }
    QString backupFolder() { return m_backups.path(); }
    // Opening a backup adds its write-ahead companions; they are not backups.
    QStringList backupFiles() {
        return QDir(backupFolder())
            .entryList({QStringLiteral("*.db"), QStringLiteral("*.part")}, QDir::Files);
    }

    // Files a restore may leave beside the database.
    QStringList leftovers() {
        QStringList found;
        // The marker text is searched inside the name rather than at its end, so companions such
        // as a -wal of a temporary file are found too.
        for (const QString& name : QDir(folder()).entryList(QDir::Files)) {
            if (name.contains(QLatin1String(".restore_"))) found << name;
        }
        return found;
    }

    // A checkpointed main file, so its bytes say everything about the books.
    QByteArray liveBytes() {
        // TRUNCATE moves the committed pages into the main file and empties the write-ahead file.
        // A reader holding an older snapshot would block that, so callers must not keep one open
        // while they compare bytes.
        db().database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return fileBytes(livePath());
    }

    // The backup holds these numbers plus anything booked earlier in the test. Bookings made after
    // the call are missing from it, which is how the restore tests see whether a swap took place.
    QString backupWith(const QStringList& docNumbersToBook) {
        for (const QString& number : docNumbersToBook) book(number);
        return db().createDatabaseBackup(backupFolder());
    }

    // A log of CREATE_SCHEMA (id 1) and the given number of further rows (ids 2 on).
    void freshAuditLog(int rows) {
        SQLite::Database& raw = db().database();
        raw.exec("DELETE FROM audit_log");
        // An AUTOINCREMENT table goes on from the highest id it ever gave out, even when it is
        // empty. Dropping its sequence row makes the next insert take id 1, on which the fixed ids
        // in the verification tests rely.
        raw.exec("DELETE FROM sqlite_sequence WHERE name = 'audit_log'");
        db().writeAuditLog(QStringLiteral("CREATE_SCHEMA"), QStringLiteral("Start"),
                           QStringLiteral("init"), QStringLiteral("database"));
        // One transaction around the loop saves a commit per row, which matters at 20000 rows. The
        // CREATE_SCHEMA row is written before it and commits by itself.
        SQLite::Transaction transaction(raw);
        for (int i = 0; i < rows; ++i) {
            // Gives neighbouring rows different timestamps, since the test clock moves just when
            // it is told to.
            clock().advanceMsecs(1);
            db().writeAuditLog(QStringLiteral("LOCK"),
                               QStringLiteral("Buchungssatz – Größe %1").arg(i),
                               QString::number(i), QStringLiteral("journal_entries"));
        }
        transaction.commit();
    }

  private:
    QTemporaryDir m_backups;
};

// --- verification ---

TEST_F(GobdStoreTest, VerificationNamesTheLowestRowThatNoLongerMatches) {
    // Runs each case on a fresh log: write the rows, tamper with raw SQL that leaves the stored
    // digest as it was (or changes the digest itself), then compare the verdict, the number of
    // rows checked and the exact message.
    struct Case {
        const char* name;
        int rows;                         // audit rows besides CREATE_SCHEMA
        std::vector<const char*> tamper;  // run after the rows exist; ids start at 1
        bool valid;
        int expectedId;  // the id the message names
        int expectedCount;
    };
    // Counts include the CREATE_SCHEMA row, so 3 further rows give 4. Removing one leaves 3 rows
    // whose digests still match, and moving id 3 to 99 keeps 4, as the id is not part of what is
    // compared. The upper-case case shows that digests are compared letter for letter. In the
    // tampered large log 9000 is expected although 17000 is changed first and 19000 holds a blob.
    const std::vector<Case> cases = {
        {"empty log", 0, {"DELETE FROM audit_log"}, true, 0, 0},
        {"untouched", 3, {}, true, 0, 4},
        {"one changed row", 3, {"UPDATE audit_log SET details = 'x' WHERE id = 3"}, false, 3, 4},
        {"two changed rows",
         3,
         {"UPDATE audit_log SET action = 'X' WHERE id = 4",
          "UPDATE audit_log SET record_id = '9' WHERE id = 2"},
         false,
         2,
         4},
        {"upper-case digest",
         2,
         {"UPDATE audit_log SET entry_hash = upper(entry_hash) WHERE id = 2"},
         false,
         2,
         3},
        {"deleted row is not seen", 3, {"DELETE FROM audit_log WHERE id = 2"}, true, 0, 3},
        {"changed id is not seen", 3, {"UPDATE audit_log SET id = 99 WHERE id = 3"}, true, 0, 4},
        // Enough rows for the check to split the log between threads; the faults lie in later
        // ranges, and the lowest row wins whichever thread finds its fault first, even over a
        // value that is not text further on.
        {"large log",
         20000,
         {"UPDATE audit_log SET details = details || '!' WHERE id = 17000",
          "UPDATE audit_log SET timestamp = '2020-01-01T00:00:00.000' WHERE id = 9000",
          "UPDATE audit_log SET details = x'00' WHERE id = 19000"},
         false,
         9000,
         20001},
        {"large untouched log", 20000, {}, true, 0, 20001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the log also removes the previous case's tampering, so cases do not depend on
        // their order.
        freshAuditLog(c.rows);
        SQLite::Database& raw = db().database();
        for (const char* statement : c.tamper) raw.exec(statement);

        const DatabaseHelper::AuditVerification result = db().verifyAuditLogIntegrity();
        EXPECT_EQ(result.valid, c.valid);
        // The count covers the whole log even when a mismatch is found: the case with faults at
        // ids 2 and 4 still reports 4 rows.
        EXPECT_EQ(result.checkedCount, c.expectedCount);
        if (c.valid) {
            EXPECT_EQ(result.message,
                      QStringLiteral("Alle %1 SHA-256-Prüfsummen im GoBD-Protokoll sind "
                                     "unverändert.")
                          .arg(c.expectedCount));
        } else {
            EXPECT_EQ(
                result.message,
                QStringLiteral("Abweichung in Protokoll-ID #%1 festgestellt!").arg(c.expectedId));
        }
    }
}

TEST_F(GobdStoreTest, VerificationSeesTheFirstAndLastRowOfEveryRange) {
    // Ids 1 to 20001: the first and last id of each range when the log is split between
    // two, three or four threads, whichever the machine gives.
    freshAuditLog(20000);
    // With 20001 rows and range sizes rounded up, two threads take 1-10001 and 10002-20001. Three
    // take 6667 rows each: 1-6667, 6668-13334 and 13335-20001. Four take 1-5001, 5002-10002,
    // 10003-15003 and 15004-20001. A range that starts or ends one row off would miss one of these
    // ids.
    const std::vector<int> edges = {1,     5001,  5002,  6667,  6668,  10001, 10002,
                                    10003, 13334, 13335, 15003, 15004, 20001};
    SQLite::Database& raw = db().database();
    for (const int id : edges) {
        SCOPED_TRACE(id);
        const std::string where = " WHERE id = " + std::to_string(id);
        raw.exec("UPDATE audit_log SET details = details || '!'" + where);
        const DatabaseHelper::AuditVerification result = db().verifyAuditLogIntegrity();
        EXPECT_FALSE(result.valid);
        EXPECT_EQ(result.message,
                  QStringLiteral("Abweichung in Protokoll-ID #%1 festgestellt!").arg(id));
        // Cuts the added '!' off again, so the digest matches once more and the next id is the
        // single fault. Without this the first edge, id 1, would be named in each later round
        // because the lowest row wins.
        raw.exec("UPDATE audit_log SET details = substr(details, 1, length(details) - 1)" +
                 where);
    }
    EXPECT_TRUE(db().verifyAuditLogIntegrity().valid);
}

// A blob in a text column is reported as a TypeError, not as an ordinary mismatch with valid set
// to false. SQLite stores a blob unchanged even in a TEXT column, so the UPDATE really leaves a
// value of another type.
TEST_F(GobdStoreTest, AValueThatIsNotTextFailsTheVerification) {
    for (const char* column : {"details", "entry_hash", "timestamp"}) {
        SCOPED_TRACE(column);
        book(QStringLiteral("BU-2025-0001"));
        db().database().exec(std::string("UPDATE audit_log SET ") + column +
                             " = x'00FF' WHERE id = (SELECT MAX(id) FROM audit_log)");
        EXPECT_THROW(db().verifyAuditLogIntegrity(), TypeError);
        // Removes the spoiled row so that the next column is tested on a log with no other fault.
        // The final check after the loop depends on this as well.
        db().database().exec("DELETE FROM audit_log WHERE id = (SELECT MAX(id) FROM audit_log)");
    }
    EXPECT_TRUE(db().verifyAuditLogIntegrity().valid);
}

TEST_F(GobdStoreTest, AuditLogsAreTheNewest200NewestFirst) {
    SQLite::Database& raw = db().database();
    SQLite::Transaction transaction(raw);
    // Together with the row from creating the schema, 249 inserts give ids 1 to 250. The newest
    // 200 are then 250 down to 51, which the front and back checks below expect.
    for (int i = 0; i < 249; ++i) {
        db().writeAuditLog(QStringLiteral("LOCK"), QStringLiteral("d"), QString::number(i),
                           QStringLiteral("journal_entries"));
    }
    transaction.commit();
    const std::vector<Row> rows = db().getAuditLogs();
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows.front().value(u"id").toLongLong(), 250);
    EXPECT_EQ(rows.back().value(u"id").toLongLong(), 51);
    // Checks names and order of the columns, so adding or reordering one in the query shows up
    // here.
    EXPECT_EQ(rows.front().columns(),
              QStringList({QStringLiteral("id"), QStringLiteral("timestamp"),
                           QStringLiteral("table_name"), QStringLiteral("record_id"),
                           QStringLiteral("action"), QStringLiteral("details"),
                           QStringLiteral("entry_hash")}));
}

// --- backup ---

TEST_F(GobdStoreTest, BackupIsNamedByTheClockAndRecordedAfterTheCopy) {
    // The 412 milliseconds are there to be dropped: the name stops at whole seconds, 09-05-07. Its
    // time part uses hyphens because Windows does not allow colons in file names.
    clock().set(QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7, 412)));
    book(QStringLiteral("BU-2025-0001"));
    const QString path = db().createDatabaseBackup(backupFolder());
    EXPECT_EQ(
        path,
        QDir(backupFolder()).filePath(QStringLiteral("backup_kassolto_2025-03-14T09-05-07.db")));
    // The listing covers *.part too, so this also proves that the temporary file of the copy is
    // gone.
    EXPECT_EQ(backupFiles(), QStringList({QFileInfo(path).fileName()}));

    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("BACKUP"));
    EXPECT_EQ(text(audit, "table_name"), QStringLiteral("backup"));
    EXPECT_EQ(text(audit, "record_id"), path);
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("Lokales Datenbank-Backup erstellt unter: ") + path);

    {
        // Closed again before the next backup: Windows does not replace a file that is open.
        SQLite::Database copy(utf8(path), SQLite::OPEN_READONLY);
        // The BACKUP row is written to the live books after the copy is finished, so the copy
        // itself holds none. A row written first would claim a backup that might still fail.
        EXPECT_EQ(
            copy.execAndGet("SELECT COUNT(*) FROM audit_log WHERE action = 'BACKUP'").getInt(), 0);
        EXPECT_EQ(copy.execAndGet("SELECT COUNT(*) FROM journal_entries").getInt(), 1);
        EXPECT_EQ(std::string(copy.execAndGet("PRAGMA integrity_check").getText()), "ok");
    }

    // A second backup in the same second replaces the first.
    book(QStringLiteral("BU-2025-0002"));
    // The clock has not moved since the first backup, so the same name comes out. Two bookings in
    // the file show that its content was replaced and not kept.
    EXPECT_EQ(db().createDatabaseBackup(backupFolder()), path);
    SQLite::Database second(utf8(path), SQLite::OPEN_READONLY);
    EXPECT_EQ(second.execAndGet("SELECT COUNT(*) FROM journal_entries").getInt(), 2);
    EXPECT_EQ(backupFiles(), QStringList({QFileInfo(path).fileName()}));
}

// Copying just the main file would lose the second booking here, because it still sits in the
// write-ahead file. The backup therefore has to read the books through SQLite's view of both
// files.
TEST_F(GobdStoreTest, BackupHoldsBookingsAWalCheckpointCouldNotMove) {
    book(QStringLiteral("BU-2025-0001"));
    // A reader's old snapshot keeps a checkpoint from emptying the write-ahead file.
    SQLite::Database reader(utf8(livePath()), SQLite::OPEN_READONLY);
    SQLite::Transaction snapshot(reader);
    // The transaction begins deferred, so this first read is what fixes the snapshot. Without it
    // the checkpoint below would not be blocked.
    EXPECT_EQ(reader.execAndGet("SELECT COUNT(*) FROM journal_entries").getInt(), 1);
    book(QStringLiteral("BU-2025-0002"));
    const auto checkpoint = db().database().execAndGet("PRAGMA wal_checkpoint(TRUNCATE)").getInt();
    EXPECT_EQ(checkpoint, 1) << "the checkpoint should have been blocked";

    const QString path = db().createDatabaseBackup(backupFolder());
    SQLite::Database copy(utf8(path), SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("SELECT COUNT(*) FROM journal_entries").getInt(), 2);
}

TEST_F(GobdStoreTest, ABackupClearsThePartFilesOfKilledBackupsInItsFolder) {
    // Two different timestamps, so the clean-up has to go by the backup name pattern and not just
    // by the name the new backup will use.
    const QStringList killed = {QStringLiteral("backup_kassolto_2025-01-02T03-04-05.db.part"),
                                QStringLiteral("backup_kassolto_2025-06-15T10-30-00.db.part")};
    for (const QString& name : killed) writeBytes(QDir(backupFolder()).filePath(name), "halb");
    // Shares the .part ending but not the backup name, so it must survive with its content
    // unchanged.
    const QString other = QDir(backupFolder()).filePath(QStringLiteral("notizen.part"));
    writeBytes(other, "bleibt");

    const QString path = db().createDatabaseBackup(backupFolder());
    EXPECT_EQ(backupFiles(),
              QStringList({QFileInfo(path).fileName(), QStringLiteral("notizen.part")}));
    EXPECT_EQ(fileBytes(other), QByteArray("bleibt"));
}

TEST_F(GobdStoreTest, AFailedBackupLeavesNoFileAndNoAuditRow) {
    const qint64 before = auditCount();
    const QString missing = QDir(backupFolder()).filePath(QStringLiteral("gibt-es-nicht"));
    // The target folder does not exist, so the copy fails before anything can be recorded. The
    // audit count must stay the same, as a BACKUP row stands for a finished file.
    EXPECT_THROW(db().createDatabaseBackup(missing), DatabaseError);
    EXPECT_EQ(auditCount(), before);
    EXPECT_TRUE(backupFiles().isEmpty());
}

// --- restore ---

TEST_F(GobdStoreTest, RestoreBringsBackTheBackupAndRecordsItNewest) {
    const QString backup = backupWith({QStringLiteral("BU-2025-0001")});
    // Booked after the backup, so its absence after the restore proves that the books were really
    // exchanged.
    book(QStringLiteral("BU-2025-0002"));

    db().restoreDatabaseFromFile(backup);
    EXPECT_EQ(docNumbers(), QStringList({QStringLiteral("BU-2025-0001")}));
    // The RESTORE row goes into the restored books, not the replaced ones, and must be the newest
    // there. The log has to pass verification with this row in it.
    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("RESTORE"));
    EXPECT_EQ(text(audit, "table_name"), QStringLiteral("backup"));
    EXPECT_EQ(text(audit, "record_id"), backup);
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("Datenbank aus Backup wiederhergestellt: ") + backup);
    EXPECT_TRUE(db().verifyAuditLogIntegrity().valid);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    // Nothing is left beside the chosen file.
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QFileInfo(backup).fileName()}));
    // The database is writable again.
    book(QStringLiteral("BU-2025-0003"));
    EXPECT_EQ(docNumbers().size(), 2);
}

TEST_F(GobdStoreTest, AWriteProtectedBackupGivesWritableBooks) {
    const QString backup = backupWith({QStringLiteral("BU-2025-0001")});
    // A plain file copy takes the permissions along, which would make the restored database
    // read-only. The booking below fails if the restore lets that happen.
    ASSERT_TRUE(QFile::setPermissions(
        backup, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    db().restoreDatabaseFromFile(backup);
    EXPECT_EQ(text(lastAudit(), "action"), QStringLiteral("RESTORE"));
    book(QStringLiteral("BU-2025-0002"));
    EXPECT_EQ(docNumbers().size(), 2);
}

TEST_F(GobdStoreTest, RestoreMigratesAnOlderBackup) {
    const QString backup = backupWith({QStringLiteral("BU-2025-0001")});
    {
        // The inner block closes this connection before the restore opens the file. Stamping
        // version 3 and removing the SKR04 accounts imitates older books, which the restore must
        // bring to version 5 with those accounts filled in again.
        SQLite::Database old(utf8(backup), SQLite::OPEN_READWRITE);
        old.exec("PRAGMA user_version = 3");
        old.exec("DELETE FROM accounts WHERE chart_code = 'SKR04'");
    }
    db().restoreDatabaseFromFile(backup);
    EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA user_version")), 5);
    EXPECT_GT(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE chart_code = 'SKR04'")),
              0);
    EXPECT_EQ(docNumbers(), QStringList({QStringLiteral("BU-2025-0001")}));
}

// Each bad file must be refused with its own message while the live books stay the same byte for
// byte. The candidates range from plain text to an intact backup with one change, so each check is
// reached by a file that passes the checks before it.
TEST_F(GobdStoreTest, RestoreRefusesEveryFileThatIsNotASoundBackup) {
    const QString good = backupWith({QStringLiteral("BU-2025-0001")});
    book(QStringLiteral("BU-2025-0002"));
    const QString notSqlite = QStringLiteral(
        "Die ausgewählte Datei ist keine gültige "
        "SQLite-Datenbank (.db).");
    const QString foreign = QStringLiteral("Die ausgewählte Datei ist keine Kassolto-Sicherung.");
    const QString newer = QStringLiteral(
        "Die Sicherung stammt aus einer neueren Programmversion "
        "(Schema 6).");
    const QString code = QStringLiteral(
        "Die Sicherung enthält Trigger oder Sichten und wird "
        "nicht eingespielt.");
    const QString damaged = QStringLiteral("Integritätsprüfung der Backup-Datei fehlgeschlagen: ");
    const auto otherColumns = [](const char* table) {
        return QStringLiteral(
                   "Die Datei ist keine Kassolto-Sicherung: Tabelle %1 hat andere "
                   "Spalten.")
            .arg(QLatin1String(table));
    };

    // Each builder writes the candidate file at the given path.
    const auto sqliteFile = [](const QString& path, const std::vector<const char*>& statements) {
        // Also creates the file when it is missing, so the same helper builds foreign databases
        // and alters copies. The connection closes on return, before the restore reads the file.
        SQLite::Database file(utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const char* statement : statements) file.exec(statement);
    };
    const auto fromGood = [&](const QString& path, const std::vector<const char*>& statements) {
        // QFile::copy does not overwrite an existing file, so the target path has to be new for
        // each case.
        QFile::copy(good, path);
        sqliteFile(path, statements);
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)> build;
        QString message;
        bool prefixOnly = false;
    };
    const std::vector<Case> cases = {
        {"text file", [](const QString& p) { writeBytes(p, "Kein Backup\n"); }, notSqlite},
        {"empty file", [](const QString& p) { writeBytes(p, QByteArray()); }, notSqlite},
        {"header and garbage",
         [](const QString& p) {
             // The 15 characters and the added zero byte make up the 16-byte signature of an
             // SQLite file. The file thus passes a look at its header and is refused later, with
             // another message than the text file. The zero is added apart because QByteArray
             // stops reading a C string at its first zero.
             writeBytes(
                 p, QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(8192, '\x5A'));
         },
         foreign},
        {"empty SQLite file",
         [&](const QString& p) {
             // Creating and dropping a table forces SQLite to write a real header and schema page.
             // A connection that writes nothing would leave a file of zero bytes, which is the
             // earlier case.
             sqliteFile(p, {"CREATE TABLE t (a)", "DROP TABLE t"});
         },
         foreign},
        {"foreign SQLite file",
         [&](const QString& p) { sqliteFile(p, {"CREATE TABLE kunden (name TEXT)"}); }, foreign},
        {"foreign file with a version",
         [&](const QString& p) {
             // Version 4 lies in the accepted range, so the missing tables must lead to the
             // refusal and not the version number.
             sqliteFile(p, {"CREATE TABLE kunden (name TEXT)", "PRAGMA user_version = 4"});
         },
         foreign},
        {"version 3 without its tables",
         [&](const QString& p) {
             fromGood(p, {"DROP TABLE assets", "PRAGMA user_version = 3"});
         },
         foreign},
        {"stamped 0", [&](const QString& p) { fromGood(p, {"PRAGMA user_version = 0"}); }, foreign},
        {"stamped 6", [&](const QString& p) { fromGood(p, {"PRAGMA user_version = 6"}); }, newer},
        {"trigger",
         [&](const QString& p) {
             fromGood(p, {"CREATE TRIGGER t AFTER INSERT ON journal_entries BEGIN "
                          "DELETE FROM audit_log; END"});
         },
         code},
        {"view",
         [&](const QString& p) { fromGood(p, {"CREATE VIEW v AS SELECT * FROM audit_log"}); },
         code},
        {"table dropped and made anew",
         [&](const QString& p) {
             fromGood(p, {"DROP TABLE journal_entries",
                          "CREATE TABLE journal_entries (nr INTEGER PRIMARY KEY, text TEXT)"});
         },
         otherColumns("journal_entries")},
        {"column added",
         [&](const QString& p) { fromGood(p, {"ALTER TABLE contacts ADD COLUMN fax TEXT"}); },
         otherColumns("contacts")},
        {"column missing",
         [&](const QString& p) {
             fromGood(p, {"ALTER TABLE journal_entries DROP COLUMN created_at"});
         },
         otherColumns("journal_entries")},
        {"version 1 with the columns of version 2",
         [&](const QString& p) { fromGood(p, {"PRAGMA user_version = 1"}); },
         otherColumns("contacts")},
        {"damaged page",
         [&](const QString& p) {
             // Leaving write-ahead mode puts all content into the main file, so no log can cover
             // the bytes damaged next.
             fromGood(p, {"PRAGMA journal_mode = DELETE"});
             QByteArray bytes = fileBytes(p);
             const int pageSize = 4096;
             // Past the schema page, in the middle of the tables' pages.
             for (int i = 0; i < 600; ++i) bytes[pageSize * 3 + 100 + i] = '\xA5';
             writeBytes(p, bytes);
         },
         damaged, true},
    };

    // Taken after the last booking and after a checkpoint, so a later difference can come just
    // from a refused restore.
    const QByteArray before = liveBytes();
    const qint64 auditBefore = auditCount();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case its own file, as fall_0.db, fall_1.db and so on.
        const QString path =
            QDir(backupFolder()).filePath(QStringLiteral("fall_%1.db").arg(index++));
        c.build(path);
        try {
            db().restoreDatabaseFromFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& e) {
            if (c.prefixOnly) {
                EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
                // The text after the prefix comes from SQLite and may differ between releases, so
                // the test asks just that some detail follows.
                EXPECT_GT(e.message().size(), c.message.size());
            } else {
                EXPECT_EQ(e.message(), c.message);
            }
        }
        EXPECT_EQ(liveBytes(), before);
        EXPECT_EQ(docNumbers(),
                  QStringList({QStringLiteral("BU-2025-0001"), QStringLiteral("BU-2025-0002")}));
        EXPECT_EQ(auditCount(), auditBefore);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }

    // A path without a file is a different kind of error, FileSystemError, and not a FormatError
    // about its content.
    try {
        db().restoreDatabaseFromFile(QDir(backupFolder()).filePath(QStringLiteral("fehlt.db")));
        ADD_FAILURE() << "accepted a missing file";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Backup-Datei nicht gefunden."));
    }
}

// Throws at one step per round, from the closed database to the written RESTORE row, and expects
// the old books, the old audit count and no temporary files after each. The hook's own exception
// must come out of the restore unchanged. Released is not in the list: the safety copy needed for
// going back is gone by then.
TEST_F(GobdStoreTest, AFailureAtAnyStepOfARestorePutsTheOldBooksBack) {
    const QString backup = backupWith({QStringLiteral("BU-2025-0001")});
    book(QStringLiteral("BU-2025-0002"));
    const QStringList old = docNumbers();
    using Step = DatabaseHelper::RestoreStep;
    for (Step failAt : {Step::Closed, Step::SafetyCopied, Step::Marked, Step::Replaced,
                        Step::Reopened, Step::Checked, Step::Recorded}) {
        SCOPED_TRACE(static_cast<int>(failAt));
        const qint64 auditBefore = auditCount();
        db().setRestoreStepHook([failAt](Step reached) {
            if (reached == failAt) throw StateError(QStringLiteral("eingeschleuster Fehler"));
        });
        try {
            db().restoreDatabaseFromFile(backup);
            ADD_FAILURE() << "no failure";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("eingeschleuster Fehler"));
        }
        // An empty function removes the hook. The final restore after the loop would otherwise
        // fail at the last step again.
        db().setRestoreStepHook({});
        EXPECT_EQ(docNumbers(), old);
        EXPECT_EQ(auditCount(), auditBefore);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
    // The same backup still restores after seven failed attempts, so the failures did not harm the
    // source file or leave the helper in a broken state.
    db().restoreDatabaseFromFile(backup);
    EXPECT_EQ(docNumbers(), QStringList({QStringLiteral("BU-2025-0001")}));
}

TEST_F(GobdStoreTest, ARolledBackRestoreKeepsCommitsStillInTheWriteAheadFile) {
    const QString backup = backupWith({QStringLiteral("BU-2025-0001")});
    SQLite::Database reader(utf8(livePath()), SQLite::OPEN_READONLY);
    SQLite::Transaction snapshot(reader);
    // The first read fixes the reader's snapshot, so the next booking cannot be folded into the
    // main file and the log emptied. Going back must then bring back the write-ahead file together
    // with the main file.
    reader.execAndGet("SELECT COUNT(*) FROM journal_entries");
    book(QStringLiteral("BU-2025-0002"));  // stays in the write-ahead file

    db().setRestoreStepHook([](DatabaseHelper::RestoreStep reached) {
        // Fails after the files have been swapped and opened again, so the old books have to be
        // fetched back and not merely left in place.
        if (reached == DatabaseHelper::RestoreStep::Reopened) {
            throw StateError(QStringLiteral("eingeschleuster Fehler"));
        }
    });
#ifdef Q_OS_WIN
    // Windows keeps a file that another connection holds open: the restore is refused before
    // it touches the books.
    EXPECT_THROW(db().restoreDatabaseFromFile(backup), FileSystemError);
#else
    EXPECT_THROW(db().restoreDatabaseFromFile(backup), StateError);
#endif
    db().setRestoreStepHook({});
    EXPECT_EQ(docNumbers(),
              QStringList({QStringLiteral("BU-2025-0001"), QStringLiteral("BU-2025-0002")}));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(GobdStoreTest, RestoreTakesChangesCommittedOnlyToTheFilesWriteAheadLog) {
    // Another instance's books: everything after its first booking sits in its -wal only.
    QTemporaryDir otherRoot;
    DatabaseHelper other(otherRoot.path());
    // Switches off automatic checkpoints, so the bookings after the explicit checkpoint below stay
    // in the log however large it grows.
    other.database().exec("PRAGMA wal_autocheckpoint = 0");
    other.insertJournalEntry(entry(QStringLiteral("BU-2025-0001")));
    other.database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    QStringList expected;
    for (int i = 1; i <= 40; ++i) {
        expected << QStringLiteral("BU-2025-%1").arg(i, 4, 10, QLatin1Char('0'));
        // Number 1 is already booked and checkpointed, so the first round just adds it to the
        // expected list. Numbers 2 to 40 go to the log.
        if (i > 1) other.insertJournalEntry(entry(expected.back()));
    }
    const QString running = other.getDatabaseFilePath();
    {
        // Without its log the file knows only the first booking.
        SQLite::Database mainOnly("file:" + utf8(running) + "?immutable=1",
                                  SQLite::OPEN_READONLY | SQLite::OPEN_URI);
        ASSERT_EQ(mainOnly.execAndGet("SELECT COUNT(*) FROM journal_entries").getInt(), 1);
    }

    struct Case {
        const char* name;
        // Returns the file to restore.
        std::function<QString()> source;
    };
    // Copies no -shm. SQLite can rebuild that index from the log, so main file and -wal together
    // are the full content. EXPECT is used because ASSERT cannot leave a lambda that returns a
    // value.
    const auto copiedPair = [&](const QString& name) {
        const QString copy = QDir(backupFolder()).filePath(name);
        EXPECT_TRUE(QFile::copy(running, copy));
        EXPECT_TRUE(QFile::copy(running + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
        return copy;
    };
    const std::vector<Case> cases = {
        {"the file of a running instance", [&] { return running; }},
        {"a file and its -wal without -shm",
         [&] { return copiedPair(QStringLiteral("kopie.db")); }},
        {"a -shm that cannot be opened",
         [&] {
             const QString copy = copiedPair(QStringLiteral("gesperrt.db"));
             // A directory takes the place of the -shm file, so SQLite cannot open it as one. The
             // bookings in the log must be restored all the same.
             QDir().mkpath(copy + QStringLiteral("-shm"));
             return copy;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the live books differ from the expected list before each restore. Without it, the
        // second and third case would pass even if the restore did nothing, because the first one
        // already left the right books.
        book(QStringLiteral("BU-2025-0999"));
        const QString source = c.source();
        db().restoreDatabaseFromFile(source);
        EXPECT_EQ(docNumbers(), expected);
        // The audit row names the file that was chosen, not a temporary copy the restore may have
        // worked on.
        EXPECT_EQ(text(lastAudit(), "record_id"), source);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
    // The running instance goes on with its books.
    other.insertJournalEntry(entry(QStringLiteral("BU-2025-0041")));
    // 40 earlier bookings and the one just made: the restore has neither locked nor changed the
    // source it read from.
    EXPECT_EQ(docNumbersOf(other).size(), 41);
}

TEST_F(GobdStoreTest, AFileAnotherProgramIsWritingIsNotCopiedHalfWritten) {
    const QString backup = backupWith({QStringLiteral("BU-2025-0001")});
    book(QStringLiteral("BU-2025-0002"));
    const QString busy = QDir(backupFolder()).filePath(QStringLiteral("in-arbeit.db"));
    ASSERT_TRUE(QFile::copy(backup, busy));
    SQLite::Database writer(utf8(busy), SQLite::OPEN_READWRITE);
    // In write-ahead mode readers could go on beside an exclusive transaction. With a rollback
    // journal the lock shuts them out, so the restore has to notice that the file is being
    // written.
    writer.exec("PRAGMA journal_mode = DELETE");
    writer.exec("BEGIN EXCLUSIVE");
    // Left uncommitted on purpose: a copy of the raw file now could mix old and new pages, so the
    // restore must throw and keep the live books.
    writer.exec("DELETE FROM journal_entries");

    EXPECT_THROW(db().restoreDatabaseFromFile(busy), DatabaseError);
    writer.exec("ROLLBACK");
    EXPECT_EQ(docNumbers(),
              QStringList({QStringLiteral("BU-2025-0001"), QStringLiteral("BU-2025-0002")}));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(GobdStoreTest, RestoreAcceptsAnOlderBackupWithTheColumnsOfItsVersion) {
    const QString backup = backupWith({QStringLiteral("BU-2025-0001")});
    {
        SQLite::Database old(utf8(backup), SQLite::OPEN_READWRITE);
        // Version 1 had no such columns in contacts, so the file is valid for its stamp. The
        // columns are compared with those of the file's own version, not with the current ones.
        for (const char* column : {"company_name", "first_name", "last_name"}) {
            old.exec(std::string("ALTER TABLE contacts DROP COLUMN ") + column);
        }
        old.exec("PRAGMA user_version = 1");
    }
    db().restoreDatabaseFromFile(backup);
    EXPECT_EQ(docNumbers(), QStringList({QStringLiteral("BU-2025-0001")}));
    // Migrated: the three columns are back, at the end of the table.
    EXPECT_EQ(
        scalarInt(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('contacts') WHERE name IN "
                                 "('company_name', 'first_name', 'last_name') AND cid >= 14")),
        3);
}

TEST_F(GobdStoreTest, ARestoreNeverDeletesASafetyCopyAnEarlierOneLeft) {
    const QString backup = backupWith({QStringLiteral("BU-2025-0001")});
    // Stands for the safety copy of a restore that did not finish. It may be the last copy of
    // someone's books, so it has to be moved aside under a new name instead of being overwritten.
    const QString leftSafety = livePath() + QStringLiteral(".restore_bak");
    writeBytes(leftSafety, "ältere Bücher");
    const QDateTime made(QDate(2025, 6, 1), QTime(8, 9, 10));
    {
        QFile file(leftSafety);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Set after the content is written, as writing would change the time again. The new name
        // is built from this modification time, 08:09:10 becoming 08-09-10, and not from the test
        // clock.
        ASSERT_TRUE(file.setFileTime(made, QFileDevice::FileModificationTime));
    }
    db().restoreDatabaseFromFile(backup);
    const QString kept = livePath() + QStringLiteral(".vor-wiederherstellung-2025-06-01T08-09-10");
    EXPECT_EQ(fileBytes(kept), QByteArray("ältere Bücher"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

#ifdef Q_OS_UNIX
// A restore killed (SIGKILL, in a child process) at each of its steps; the next start finds
// one whole set of books, the restored ones with their RESTORE row, and never loses the old ones.
TEST(GobdRestoreKillTest, TheNextStartFindsOneWholeSetOfBooksAndKeepsTheOldOnes) {
    using Step = DatabaseHelper::RestoreStep;
    // Describes where the child dies and what the next start must find. With failAt set, the hook
    // first throws there, and the rollback this starts then reports the step at which the process
    // is killed.
    struct Case {
        const char* name;
        std::optional<Step> failAt;  // a failure that starts the rollback first
        Step killAt;
        bool endsRestored;
        bool keepsOldBooksAside;
    };
    // The swap decides the outcome: killed before it, the old books stay; killed after it, the
    // restored ones count, even when a rollback had begun but not yet fetched the old books. A
    // copy is kept aside from the moment the safety copy exists until it is released or put back
    // as the live books.
    const std::vector<Case> cases = {
        {"closed", {}, Step::Closed, false, false},
        {"safety copy made", {}, Step::SafetyCopied, false, true},
        {"marker written", {}, Step::Marked, false, true},
        {"swapped", {}, Step::Replaced, true, true},
        {"reopened", {}, Step::Reopened, true, true},
        {"checked", {}, Step::Checked, true, true},
        {"recorded", {}, Step::Recorded, true, true},
        {"safety copy gone", {}, Step::Released, true, false},
        {"rollback before the swap", Step::Marked, Step::RollingBack, false, true},
        {"rollback after the swap", Step::Reopened, Step::RollingBack, true, true},
        {"rollback with the old books back", Step::Reopened, Step::OldBooksBack, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        QTemporaryDir backups;
        QString backup;
        QString live;
        {
            // Closed at the end of this block, before fork(), because an SQLite connection must
            // not be carried into a child process.
            DatabaseHelper before(root.path());
            before.insertJournalEntry(entry(QStringLiteral("BU-2025-0001")));
            backup = before.createDatabaseBackup(backups.path());
            before.insertJournalEntry(entry(QStringLiteral("BU-2025-0002")));
            live = before.getDatabaseFilePath();
        }
        const QStringList oldBooks = {QStringLiteral("BU-2025-0001"),
                                      QStringLiteral("BU-2025-0002")};

        // The child has to be a real process: SIGKILL runs no destructors or handlers, so the
        // files stay just as they were at that step.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DatabaseHelper running(root.path());
            running.setRestoreStepHook([&c](Step reached) {
                if (reached == c.killAt) raise(SIGKILL);
                if (c.failAt && reached == *c.failAt) {
                    throw StateError(QStringLiteral("eingeschleuster Fehler"));
                }
            });
            try {
                running.restoreDatabaseFromFile(backup);
            } catch (...) {
                // _exit skips destructors and the test framework's shutdown. A normal return would
                // let the child remove the temporary folders the parent still needs and run the
                // remaining tests a second time.
                _exit(4);
            }
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Exit status 3 would mean that the restore finished without reaching the kill step, 4
        // that an exception came out first. Either would make the checks below meaningless.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // The first start does the repair, and the second must find nothing more to do: same
        // books, still one RESTORE row, still one kept copy.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            DatabaseHelper next(root.path());
            next.recoverInterruptedRestore();
            EXPECT_EQ(docNumbersOf(next),
                      c.endsRestored ? QStringList({QStringLiteral("BU-2025-0001")}) : oldBooks);
            const std::vector<Row> restores =
                queryRows(next.database(),
                          QStringLiteral("SELECT id FROM audit_log WHERE action = 'RESTORE'"));
            // The row is expected even when the child died before writing it, so recovery must add
            // it. After a kill at Recorded it must not add a second one.
            EXPECT_EQ(restores.size(), c.endsRestored ? 1u : 0u);

            const QDir folder = QFileInfo(live).absoluteDir();
            QStringList unexpected;
            for (const QString& name : folder.entryList(QDir::Files)) {
                if (name.contains(QLatin1String(".restore_"))) unexpected << name;
            }
            EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char(' ')).toStdString();
            const QStringList kept = folder.entryList(
                {QStringLiteral("kassolto.db.vor-wiederherstellung-*")}, QDir::Files);
            QStringList keptMain;
            for (const QString& name : kept) {
                // The kept copy may come with its own -wal, which belongs to the same set of books
                // and is not counted as another copy.
                if (!name.endsWith(QLatin1String("-wal"))) keptMain << name;
            }
            ASSERT_EQ(keptMain.size(), c.keepsOldBooksAside ? 1 : 0)
                << kept.join(QLatin1Char(' ')).toStdString();
            // Cases without a kept copy end this round here, as the rest looks into that copy.
            if (keptMain.isEmpty()) continue;
            const QString keptPath = folder.filePath(keptMain.front());
            // The name follows the kept file's own modification time, so a second start arrives at
            // the same name.
            EXPECT_EQ(keptMain.front(), QStringLiteral("kassolto.db.vor-wiederherstellung-") +
                                            QFileInfo(keptPath).lastModified().toString(
                                                QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")));
            // The kept copy holds the old books whole.
            QTemporaryDir look;
            // The helper takes a root folder and looks for Kassolto/kassolto.db below it, so that
            // layout is rebuilt. Opening a copy leaves the kept file and its modification time
            // untouched for the second start.
            QDir().mkpath(look.filePath(QStringLiteral("Kassolto")));
            const QString lookAt = look.filePath(QStringLiteral("Kassolto/kassolto.db"));
            ASSERT_TRUE(QFile::copy(keptPath, lookAt));
            if (QFile::exists(keptPath + QStringLiteral("-wal"))) {
                // SQLite finds a log by the name of its database, so the -wal must be renamed
                // along with the main file. Bookings that exist just in the log would be missing
                // otherwise.
                ASSERT_TRUE(QFile::copy(keptPath + QStringLiteral("-wal"),
                                        lookAt + QStringLiteral("-wal")));
            }
            DatabaseHelper aside(look.path());
            EXPECT_EQ(docNumbersOf(aside), oldBooks);
        }
    }
}
#endif

// Compares whole entries and not just document numbers, so amounts, dates and descriptions with
// umlauts, quotes and dashes have to survive the way through the file.
TEST_F(GobdStoreTest, ABackupRestoresToTheSameBookings) {
    for (int i = 1; i <= 50; ++i) {
        book(QStringLiteral("BU-2025-%1").arg(i, 4, 10, QLatin1Char('0')),
             QStringLiteral("Buchung „%1“ – Größe").arg(i));
    }
    const std::vector<JournalEntry> before = db().getJournalEntries();
    const QString backup = db().createDatabaseBackup(backupFolder());
    // Not part of the backup, so the comparison fails if the restore leaves the live books as they
    // are.
    book(QStringLiteral("BU-2025-0099"));
    db().restoreDatabaseFromFile(backup);
    EXPECT_EQ(db().getJournalEntries(), before);
}

}  // namespace
}  // namespace kassolto::test
