/*
 * Writes database files in the shape of older schema versions, lets the helper open them, and
 * checks what the open did to the tables, the rows and the version number. A case puts its file in
 * place first and calls database() afterwards, because that call opens, creates or migrates. After
 * a successful open, results are mostly read through the helper itself; after a failed one, rawInt
 * reads the file over its own connection. The expected end state is user_version 5, while a
 * refused or failed open has to leave the old state behind.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Tables as older versions of the program wrote them.
const char* const kSettingsV1 =
    "CREATE TABLE company_settings (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "company_name TEXT NOT NULL, country TEXT NOT NULL DEFAULT 'DE', "
    "chart_of_accounts TEXT NOT NULL DEFAULT 'SKR03')";
// The UNIQUE pair lets the same number exist once per chart, so a seeded row and an existing one
// meet on chart_code plus account_number. The files of versions 1, 3 and 4 all use this shape.
const char* const kAccountsV1 =
    "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, chart_code TEXT NOT NULL, "
    "account_number TEXT NOT NULL, name TEXT NOT NULL, account_type TEXT NOT NULL, "
    "default_tax_rate REAL NOT NULL DEFAULT 0.0, tax_case TEXT NOT NULL DEFAULT 'EXEMPT', "
    "ustva_code TEXT NOT NULL DEFAULT '', euer_line TEXT NOT NULL DEFAULT '', "
    "is_active INTEGER NOT NULL DEFAULT 1, UNIQUE(chart_code, account_number))";
// Five columns. The tests count on that number when they look for the columns a migration appends,
// or for their absence after a rollback.
const char* const kContactsV1 =
    "CREATE TABLE contacts (id INTEGER PRIMARY KEY AUTOINCREMENT, contact_type TEXT NOT NULL, "
    "contact_number TEXT NOT NULL UNIQUE, name TEXT NOT NULL, city TEXT NOT NULL DEFAULT '')";
// The three name columns default to an empty string. A contact inserted without them therefore
// shows whether a migration step filled company_name later.
const char* const kContactsV2 =
    "CREATE TABLE contacts (id INTEGER PRIMARY KEY AUTOINCREMENT, contact_type TEXT NOT NULL, "
    "contact_number TEXT NOT NULL UNIQUE, company_name TEXT NOT NULL DEFAULT '', "
    "first_name TEXT NOT NULL DEFAULT '', last_name TEXT NOT NULL DEFAULT '', "
    "name TEXT NOT NULL, city TEXT NOT NULL DEFAULT '')";
const char* const kAssetsV3 =
    "CREATE TABLE assets (id INTEGER PRIMARY KEY AUTOINCREMENT, asset_number TEXT NOT NULL "
    "UNIQUE, name TEXT NOT NULL, purchase_date TEXT NOT NULL, acquisition_net REAL NOT NULL)";
const char* const kRecurringV3 =
    "CREATE TABLE recurring_bookings (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "title TEXT NOT NULL, next_due_date TEXT NOT NULL)";
const char* const kAuditLog =
    "CREATE TABLE audit_log (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TEXT NOT NULL, "
    "table_name TEXT NOT NULL, record_id TEXT NOT NULL, action TEXT NOT NULL, "
    "details TEXT NOT NULL, entry_hash TEXT NOT NULL)";
// The upgrade tests expect this to be the only audit row afterwards: an upgrade may neither drop
// old entries nor add one of its own.
const char* const kOldAuditRow =
    "INSERT INTO audit_log (timestamp, table_name, record_id, action, details, entry_hash) "
    "VALUES ('2023-01-01T08:00:00.000', 'database', 'init', 'CREATE_SCHEMA', 'alt', 'x')";

const QString kSeededName = QString::fromUtf8("Erlöse als Kleinunternehmer (§ 19 Abs. 1 UStG)");
const QString kSeededLine = QString::fromUtf8("Anlage EÜR Zeile 11");

// Decodes the literal's bytes as UTF-8, so expected names with umlauts compare as characters.
// Arguments that are plain ASCII go through fromLatin1 elsewhere.
QString utf8(const char* text) { return QString::fromUtf8(text); }

class MigrationTest : public StorageTest {
  protected:
    // The helper gets only dataRoot() and has to arrive at this same path. If the two differed, it
    // would create a new database and the prepared file would go unread.
    QString filePath() const {
        return QDir(dataRoot()).filePath(QStringLiteral("Kassolto/kassolto.db"));
    }

    // Writes an old file with raw SQLite, as an earlier program version left it.
    void writeOldFile(int version, const std::vector<const char*>& statements) {
        // OPEN_CREATE makes a missing file but not a missing folder, so the folder has to exist
        // first.
        QDir().mkpath(QDir(dataRoot()).filePath(QStringLiteral("Kassolto")));
        SQLite::Database raw(filePath().toStdString(),
                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const char* sql : statements) raw.exec(sql);
        raw.exec("PRAGMA user_version = " + std::to_string(version));
    }

    // A second connection, for looking at the file while the helper holds none.
    qint64 rawInt(const char* sql) {
        // Read-only and without OPEN_CREATE, so a check can neither change the file nor bring one
        // into being; a missing file throws instead.
        SQLite::Database raw(filePath().toStdString(), SQLite::OPEN_READONLY);
        return raw.execAndGet(sql).getInt64();
    }

    // Names come back in table order. Columns added by ALTER TABLE stand at the end, which is what
    // makes mid(5) in the version 1 test meaningful.
    QStringList columnsOf(const QString& table) {
        QStringList names;
        for (const Row& row : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            names << row.value(u"name").toString();
        }
        return names;
    }

    // All three texts are spliced into the SQL, the column as a bare identifier, so pass only
    // plain literals without quotes. The three-argument arg() replaces in a single pass, so a
    // value is not searched for further placeholders.
    QString account(const char* chart, const char* number, const char* column = "name") {
        return scalarText(QStringLiteral("SELECT %1 FROM accounts WHERE chart_code = '%2' AND "
                                         "account_number = '%3'")
                              .arg(QString::fromLatin1(column), QString::fromLatin1(chart),
                                   QString::fromLatin1(number)));
    }

    qint64 tableCount(const char* table) {
        return scalarInt(
            QStringLiteral(
                "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                .arg(QString::fromLatin1(table)));
    }
};

// Each account row probes a different rule: 1200 has a custom name, 8195 an outdated name and
// line, 4930 a lost letter, and 6815 UTF-8 that was read as Windows-1252. There ü, the bytes C3
// BC, became "Ã¼", and Ü, the bytes C3 9C, became "Ãœ". 4711 is intact, and 4712 mixes a broken ü
// with an intact one, so re-decoding the whole string would damage the good half.
TEST_F(MigrationTest, VersionOneGainsEverythingLaterVersionsAdded) {
    writeOldFile(1, {kSettingsV1, kAccountsV1, kContactsV1, kAuditLog, kOldAuditRow,
                     "INSERT INTO company_settings (id, company_name) VALUES (1, 'Alt GmbH')",
                     "INSERT INTO contacts (contact_type, contact_number, name) "
                     "VALUES ('CUSTOMER', 'K-0001', 'Müller GmbH')",
                     "INSERT INTO accounts (chart_code, account_number, name, account_type) "
                     "VALUES ('SKR03', '1200', 'Hausbank Alt', 'BANK')",
                     "INSERT INTO accounts (chart_code, account_number, name, account_type, "
                     "euer_line) VALUES ('SKR03', '8195', 'KU alt', 'REVENUE', 'Zeile 99')",
                     "INSERT INTO accounts (chart_code, account_number, name, account_type) "
                     "VALUES ('SKR03', '4930', 'Brobedarf / Druckzubehör', 'EXPENSE')",
                     "INSERT INTO accounts (chart_code, account_number, name, account_type, "
                     "euer_line) VALUES ('SKR04', '6815', 'BÃ¼robedarf', 'EXPENSE', "
                     "'Anlage EÃœR Zeile 37')",
                     "INSERT INTO accounts (chart_code, account_number, name, account_type) "
                     "VALUES ('SKR03', '4711', 'Broschüren', 'EXPENSE')",
                     "INSERT INTO accounts (chart_code, account_number, name, account_type) "
                     "VALUES ('SKR03', '4712', 'PrÃ¼fgebühren', 'EXPENSE')"});

    // The open happens here and not in the fixture, so the file above has to be complete by now.
    db().database();
    EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA user_version")), 5);

    // mid(5) skips the columns the old table already had; what remains must be exactly the three
    // added ones, in this order.
    EXPECT_EQ(columnsOf(QStringLiteral("contacts")).mid(5),
              (QStringList{QStringLiteral("company_name"), QStringLiteral("first_name"),
                           QStringLiteral("last_name")}));
    // The old contact only had a name, so the migration has to copy it into the new company_name
    // column.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT company_name FROM contacts")), utf8("Müller GmbH"));
    EXPECT_EQ(tableCount("assets"), 1);
    EXPECT_EQ(tableCount("recurring_bookings"), 1);

    // 168 seeded rows minus the four that existed, plus the two custom ones.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts")), 170);
    // Seeding must not overwrite an account that is already there: the user's own name for it
    // survives.
    EXPECT_EQ(account("SKR03", "1200"), QStringLiteral("Hausbank Alt"));
    // 8195 is the exception to that rule: the row existed, yet both its name and its euer_line are
    // replaced. 4185 in the other chart was not in the file and comes from the seed with the same
    // name.
    EXPECT_EQ(account("SKR03", "8195"), kSeededName);
    EXPECT_EQ(account("SKR03", "8195", "euer_line"), kSeededLine);
    EXPECT_EQ(account("SKR04", "4185"), kSeededName);
    EXPECT_EQ(account("SKR03", "4930"), utf8("Bürobedarf / Druckzubehör"));
    EXPECT_EQ(account("SKR04", "6815"), utf8("Bürobedarf"));
    EXPECT_EQ(account("SKR04", "6815", "euer_line"), utf8("Anlage EÜR Zeile 37"));
    // Neither 4711 nor 4712 is a seeded account, so the text repair has to work on the stored text
    // itself, and it must leave a correct umlaut alone.
    EXPECT_EQ(account("SKR03", "4711"), utf8("Broschüren"));
    EXPECT_EQ(account("SKR03", "4712"), utf8("Prüfgebühren"));

    EXPECT_EQ(scalarText(QStringLiteral("SELECT company_name FROM company_settings")),
              QStringLiteral("Alt GmbH"));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log")), 1);
}

TEST_F(MigrationTest, VersionThreeOnlyRunsTheChartSeedAndRepair) {
    writeOldFile(
        3, {kSettingsV1, kAccountsV1, kContactsV2, kAssetsV3, kRecurringV3, kAuditLog, kOldAuditRow,
            "INSERT INTO contacts (contact_type, contact_number, name) "
            "VALUES ('CUSTOMER', 'K-0001', 'Erika Muster')",
            "INSERT INTO assets (asset_number, name, purchase_date, acquisition_net) "
            "VALUES ('AV-1', 'Laptop', '2024-01-01', 999.0)",
            "INSERT INTO accounts (chart_code, account_number, name, account_type) "
            "VALUES ('SKR04', '4400', 'ErlÃ¶se 19 %', 'REVENUE')"});

    db().database();
    // The version moves from 3 to 5 in one open; the checks below tell which steps ran on the way.
    EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA user_version")), 5);
    // The contact step of version 2 did not run again.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT company_name FROM contacts")), QString());
    // The existing v3 tables keep their own (older) shape and rows.
    EXPECT_EQ(columnsOf(QStringLiteral("assets")).size(), 5);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM assets")), 1);
    // The one account in the file, 4400, belongs to the 168 seeded ones, so 167 rows are added and
    // none is doubled.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts")), 168);
    EXPECT_EQ(account("SKR04", "4400"), utf8("Erlöse 19 %"));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log")), 1);
}

// The damaged name is the probe. The same kind of text is repaired in files of version 1 and 3,
// but here it has to stay as it is, and the account count of 1 shows that the chart was not seeded
// either.
TEST_F(MigrationTest, VersionFourOnlyChangesItsVersion) {
    writeOldFile(
        4, {kSettingsV1, kAccountsV1, kContactsV2, kAssetsV3, kRecurringV3, kAuditLog, kOldAuditRow,
            "INSERT INTO accounts (chart_code, account_number, name, account_type) "
            "VALUES ('SKR03', '4930', 'BÃ¼robedarf', 'EXPENSE')"});

    db().database();
    EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA user_version")), 5);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts")), 1);
    EXPECT_EQ(account("SKR03", "4930"), utf8("BÃ¼robedarf"));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log")), 1);
}

// A file the open must not take: it is refused before anything is written to it, and stays so.
TEST_F(MigrationTest, FileThatIsNotOursNewerOrReadOnlyIsRefusedUnchanged) {
    const auto path = [this] { return filePath(); };
    const auto foreign = [&] {
        return QStringLiteral("Die Datei %1 ist keine Kassolto-Datenbank.").arg(path());
    };
    const auto newer = [](int version) {
        return QStringLiteral(
                   "Die Datenbank stammt aus einer neueren Kassolto-Version (Schema %1).")
            .arg(version);
    };
    // Both members are functions because they depend on the moment: build writes the file when its
    // case is due, and message is evaluated only when an error has been caught.
    struct Case {
        const char* name;
        std::function<void()> build;
        std::function<QString()> message;
    };
    const std::vector<Case> cases = {
        {"another program's file",
         [&] {
             // Version 0 alone does not make a file new. This one holds a table that does not
             // belong to the program, so it must not be filled with a schema.
             writeOldFile(0, {"CREATE TABLE kunden (nr INTEGER PRIMARY KEY, name TEXT)",
                              "INSERT INTO kunden (name) VALUES ('bleibt')"});
         },
         foreign},
        {"another program's file with a version of its own",
         [&] { writeOldFile(3, {"CREATE TABLE kunden (nr INTEGER PRIMARY KEY)"}); }, foreign},
        {"version 6",
         [&] {
             // The file has familiar tables next to an unknown one. The expected message names the
             // version number, so that is the ground for the refusal.
             writeOldFile(6, {kSettingsV1, kAuditLog, kOldAuditRow,
                              "CREATE TABLE future_things (id INTEGER PRIMARY KEY, note TEXT)"});
         },
         [&] { return newer(6); }},
        {"version 9",
         [&] {
             writeOldFile(9, {kSettingsV1, kContactsV2});
         },
         [&] { return newer(9); }},
        {"read-only file of version 5",
         [&] {
             {
                 // The inner scope destroys this helper, and with it its connection, before the
                 // write permission is taken away. The file is a genuine version 5 database, so
                 // only the permission can be the reason for the refusal.
                 DatabaseHelper earlier(dataRoot());
                 earlier.database();
             }
             QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         },
         [&] { return QStringLiteral("Die Datenbankdatei ist schreibgeschützt: ") + path(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so each build starts without a file.
        QDir(QDir(dataRoot()).filePath(QStringLiteral("Kassolto"))).removeRecursively();
        c.build();
        const QByteArray before = [&] {
            QFile file(path());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // An unreadable file yields an empty array. Two empty arrays would compare equal further
        // down and prove nothing, so the test stops here.
        ASSERT_FALSE(before.isEmpty());
        // A fresh helper each time: the first refusal must leave nothing behind that would let the
        // second attempt through. Each helper is gone before the bytes are compared.
        for (int attempt = 0; attempt < 2; ++attempt) {
            DatabaseHelper helper(dataRoot());
            try {
                helper.database();
                // ADD_FAILURE records the failure and carries on. Only StateError is caught below;
                // an exception of another type leaves the test and fails it.
                ADD_FAILURE() << "opened";
            } catch (const StateError& e) {
                EXPECT_EQ(e.message(), c.message());
            }
        }
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Comparing all bytes also catches a change confined to the file header, such as a
        // switched journal mode, which no query on the tables would show.
        EXPECT_EQ(file.readAll(), before);
        EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
        // Write permission is given back so that the folder can be removed, since some platforms
        // do not delete read-only files.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The first round has no file at all, the second one a file at version 0 without tables. Both must
// end as a complete new database.
TEST_F(MigrationTest, NewOrEmptyFileIsCreated) {
    for (const bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile);
        QDir(QDir(dataRoot()).filePath(QStringLiteral("Kassolto"))).removeRecursively();
        if (emptyFile) writeOldFile(0, {});
        DatabaseHelper helper(dataRoot());
        helper.database();
        // Read over a second connection while the helper is still open, so the value seen is
        // committed and not just pending in the helper's own transaction.
        EXPECT_EQ(rawInt("PRAGMA user_version"), 5);
        EXPECT_EQ(rawInt("SELECT COUNT(*) FROM accounts"), 168);
    }
}

TEST_F(MigrationTest, FailingMigrationRollsBackAndTheNextCallRetries) {
    // An accounts table without euer_line: the chart seed fails after the earlier steps ran.
    writeOldFile(1, {kSettingsV1, kContactsV1, kAuditLog,
                     "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, chart_code "
                     "TEXT NOT NULL, account_number TEXT NOT NULL, name TEXT NOT NULL, "
                     "account_type TEXT NOT NULL, default_tax_rate REAL NOT NULL DEFAULT 0.0, "
                     "tax_case TEXT NOT NULL DEFAULT 'EXEMPT', ustva_code TEXT NOT NULL "
                     "DEFAULT '', is_active INTEGER NOT NULL DEFAULT 1, "
                     "UNIQUE(chart_code, account_number))",
                     "INSERT INTO contacts (contact_type, contact_number, name) "
                     "VALUES ('CUSTOMER', 'K-0001', 'Müller GmbH')"});

    try {
        db().database();
        // FAIL leaves the test at once, so the checks on the rolled back file only run after a
        // real failure.
        FAIL() << "the open should fail";
    } catch (const DatabaseError& e) {
        // SQLite reports a statement that names an unknown column with the general SQLITE_ERROR
        // code, so the message is checked for the column name as well.
        EXPECT_EQ(e.sqliteCode(), SQLITE_ERROR);
        EXPECT_TRUE(e.message().contains(QStringLiteral("euer_line"))) << e.message().toStdString();
    }
    // The version number has to roll back together with the steps. If it had moved on, the next
    // open would skip work that was undone.
    EXPECT_EQ(rawInt("PRAGMA user_version"), 1);
    EXPECT_EQ(rawInt("SELECT COUNT(*) FROM pragma_table_info('contacts')"), 5);
    EXPECT_EQ(rawInt("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('assets', "
                     "'recurring_bookings')"),
              0);
    EXPECT_EQ(rawInt("SELECT COUNT(*) FROM accounts"), 0);

    {
        SQLite::Database raw(filePath().toStdString(), SQLite::OPEN_READWRITE);
        // SQLite accepts a new NOT NULL column only with a default that is not null. The scope
        // closes this connection before the helper tries again.
        raw.exec("ALTER TABLE accounts ADD COLUMN euer_line TEXT NOT NULL DEFAULT ''");
    }
    // This is the same helper that failed before, so it must not hold on to the failed open. All
    // steps run again from version 1.
    db().database();
    EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA user_version")), 5);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts")), 168);
    EXPECT_EQ(tableCount("assets"), 1);
}

TEST_F(MigrationTest, FailedCreationLeavesNoTablesBehind) {
    // A version-0 file that already holds a table the creation needs: the creation fails midway.
    writeOldFile(0, {"CREATE TABLE contacts (id INTEGER PRIMARY KEY)"});

    EXPECT_THROW(db().database(), DatabaseError);
    EXPECT_EQ(rawInt("PRAGMA user_version"), 0);
    // The one entry is the contacts table from above. Tables created before the failure would
    // raise this count if they had not been rolled back.
    EXPECT_EQ(rawInt("SELECT COUNT(*) FROM sqlite_master"), 1);
}

TEST_F(MigrationTest, FileThatIsNoDatabaseFailsUntilItIsReplaced) {
    QDir().mkpath(QDir(dataRoot()).filePath(QStringLiteral("Kassolto")));
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content matters: an empty file would count as a new database, while these bytes lack
        // the SQLite header. The scope closes the file, which also flushes it, before the helper
        // reads it.
        file.write(QByteArray(4096, 'x'));
    }
    try {
        db().database();
        FAIL() << "the open should fail";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqliteCode(), SQLITE_NOTADB);
        EXPECT_TRUE(e.textForm().startsWith(QStringLiteral("DatabaseException: ")));
    }

    // Where open files cannot be deleted, this also requires that the failed open has released its
    // handle.
    ASSERT_TRUE(QFile::remove(filePath()));
    db().database();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts")), 168);
}

}  // namespace
}  // namespace kassolto::test
