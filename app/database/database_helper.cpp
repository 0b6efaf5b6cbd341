/*
 * Opens, creates and migrates the SQLite file and gives the storage operations their nested write
 * transactions. The first call for the handle runs the open: path, refusal checks, schema creation
 * or migration in one transaction, lookup indexes, then a second read-only connection. Writers go
 * through begin, commit and rollback, which share a depth counter: depth 0 starts a real
 * transaction, deeper levels are savepoints. Audit rows that must outlive a rollback are kept in a
 * list beside that counter and written again once the undo is done. Where both locks are taken,
 * the writer's mutex comes before the reader's.
 */
#include "database/database_helper.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <map>
#include <utility>

#include "database/database_helper_p.h"
#include "models/errors.h"

namespace kassolto {

namespace {

// A function-local static exists from its first use, so the root can be set before any other
// object of this file is built.
QString& instanceDataRoot() {
    static QString root;
    return root;
}

// SQLite takes file names as UTF-8, so paths with umlauts must go through here and not through a
// local 8-bit encoding.
std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The CHECK on id allows a single settings row. seedInitialData inserts it with id 1 when the file
// is created.
const char* const kCreateCompanySettings =
    "CREATE TABLE company_settings ("
    "id INTEGER PRIMARY KEY CHECK (id = 1), "
    "company_name TEXT NOT NULL, "
    "owner_name TEXT NOT NULL DEFAULT '', "
    "street TEXT NOT NULL DEFAULT '', "
    "zip_code TEXT NOT NULL DEFAULT '', "
    "city TEXT NOT NULL DEFAULT '', "
    "country TEXT NOT NULL DEFAULT 'DE', "
    "tax_number TEXT NOT NULL DEFAULT '', "
    "vat_id TEXT NOT NULL DEFAULT '', "
    "leitweg_id TEXT NOT NULL DEFAULT '', "
    "iban TEXT NOT NULL DEFAULT '', "
    "bic TEXT NOT NULL DEFAULT '', "
    "chart_of_accounts TEXT NOT NULL DEFAULT 'SKR03', "
    "accounting_method TEXT NOT NULL DEFAULT 'EUR', "
    "tax_mode TEXT NOT NULL DEFAULT 'REGEL', "
    "locked_until_date TEXT NOT NULL DEFAULT ''"
    ")";

// An account number may occur once per chart, so the same number can stand in two charts but not
// twice in one.
const char* const kCreateAccounts =
    "CREATE TABLE accounts ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "chart_code TEXT NOT NULL, "
    "account_number TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "account_type TEXT NOT NULL, "
    "default_tax_rate REAL NOT NULL DEFAULT 0.0, "
    "tax_case TEXT NOT NULL DEFAULT 'EXEMPT', "
    "ustva_code TEXT NOT NULL DEFAULT '', "
    "euer_line TEXT NOT NULL DEFAULT '', "
    "is_active INTEGER NOT NULL DEFAULT 1, "
    "UNIQUE(chart_code, account_number)"
    ")";

// company_name, first_name and last_name are the columns added by the step to version 2. ALTER
// TABLE appends them at the end, so an upgraded file has another column order than a new one: read
// this table by column name, not by position.
const char* const kCreateContacts =
    "CREATE TABLE contacts ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "contact_type TEXT NOT NULL, "
    "contact_number TEXT NOT NULL UNIQUE, "
    "company_name TEXT NOT NULL DEFAULT '', "
    "first_name TEXT NOT NULL DEFAULT '', "
    "last_name TEXT NOT NULL DEFAULT '', "
    "name TEXT NOT NULL, "
    "street TEXT NOT NULL DEFAULT '', "
    "zip_code TEXT NOT NULL DEFAULT '', "
    "city TEXT NOT NULL DEFAULT '', "
    "country TEXT NOT NULL DEFAULT 'DE', "
    "email TEXT NOT NULL DEFAULT '', "
    "vat_id TEXT NOT NULL DEFAULT '', "
    "tax_number TEXT NOT NULL DEFAULT '', "
    "leitweg_id TEXT NOT NULL DEFAULT '', "
    "payment_term_days INTEGER NOT NULL DEFAULT 14, "
    "iban TEXT NOT NULL DEFAULT ''"
    ")";

// The hash is required but not UNIQUE, so the table accepts two rows with the same content hash.
const char* const kCreateDocuments =
    "CREATE TABLE documents ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "file_path TEXT NOT NULL, "
    "file_name TEXT NOT NULL, "
    "mime_type TEXT NOT NULL DEFAULT 'application/pdf', "
    "sha256_hash TEXT NOT NULL, "
    "doc_type TEXT NOT NULL DEFAULT 'RECEIPT', "
    "einvoice_format TEXT NOT NULL DEFAULT 'NONE', "
    "einvoice_xml TEXT NOT NULL DEFAULT '', "
    "einvoice_json TEXT NOT NULL DEFAULT '', "
    "is_locked INTEGER NOT NULL DEFAULT 0, "
    "created_at TEXT NOT NULL"
    ")";

// Document numbers are unique across all values of doc_type. The contact key has no delete action,
// so with foreign keys on, a contact that still has documents cannot be deleted.
const char* const kCreateInvoices =
    "CREATE TABLE invoices ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "doc_type TEXT NOT NULL, "
    "invoice_number TEXT NOT NULL UNIQUE, "
    "contact_id INTEGER NOT NULL, "
    "issue_date TEXT NOT NULL, "
    "due_date TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'OPEN', "
    "net_amount REAL NOT NULL DEFAULT 0.0, "
    "tax_amount REAL NOT NULL DEFAULT 0.0, "
    "gross_amount REAL NOT NULL DEFAULT 0.0, "
    "paid_amount REAL NOT NULL DEFAULT 0.0, "
    "leitweg_id TEXT NOT NULL DEFAULT '', "
    "payment_terms TEXT NOT NULL DEFAULT '', "
    "einvoice_format TEXT NOT NULL DEFAULT 'NONE', "
    "einvoice_xml TEXT NOT NULL DEFAULT '', "
    "FOREIGN KEY (contact_id) REFERENCES contacts (id)"
    ")";

// A payment reads its document's lines and earlier payment bookings: without these it scans
// both tables. Made only once the file has passed the start checks, so a refused file stays as
// it was; a restored backup made before them gets them at its first open.
struct LookupIndex {
    // Must be the table that the statement indexes: initDatabase looks for this name first and
    // skips the statement when the table is absent.
    const char* table;
    const char* statement;
};
// SQLite makes no index for the child side of a foreign key by itself. IF NOT EXISTS lets the
// statements run at every open without failing.
const LookupIndex kLookupIndexes[] = {
    {"invoice_items",
     "CREATE INDEX IF NOT EXISTS idx_invoice_items_invoice ON invoice_items (invoice_id)"},
    {"journal_entries",
     "CREATE INDEX IF NOT EXISTS idx_journal_entries_invoice ON journal_entries (invoice_id)"},
};

// Deleting a document deletes its lines too, but only on a connection that has foreign_keys
// switched on, as initDatabase does for the writer.
const char* const kCreateInvoiceItems =
    "CREATE TABLE invoice_items ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "invoice_id INTEGER NOT NULL, "
    "position_no INTEGER NOT NULL, "
    "description TEXT NOT NULL, "
    "quantity REAL NOT NULL DEFAULT 1.0, "
    "unit TEXT NOT NULL DEFAULT 'Stk.', "
    "unit_price_net REAL NOT NULL DEFAULT 0.0, "
    "tax_rate REAL NOT NULL DEFAULT 19.0, "
    "line_net REAL NOT NULL DEFAULT 0.0, "
    "line_tax REAL NOT NULL DEFAULT 0.0, "
    "line_gross REAL NOT NULL DEFAULT 0.0, "
    "FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE"
    ")";

// The four reference columns may be NULL, which a foreign key accepts, so an entry can stand
// without contact, document, invoice or reversed entry. None has a delete action: an entry that
// another row names in reversal_of_id cannot be deleted while that row exists.
const char* const kCreateJournalEntries =
    "CREATE TABLE journal_entries ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "doc_number TEXT NOT NULL, "
    "booking_date TEXT NOT NULL, "
    "document_date TEXT NOT NULL, "
    "account_channel TEXT NOT NULL DEFAULT 'GENERAL', "
    "debit_account TEXT NOT NULL, "
    "credit_account TEXT NOT NULL, "
    "net_amount REAL NOT NULL, "
    "tax_amount REAL NOT NULL, "
    "gross_amount REAL NOT NULL, "
    "tax_rate REAL NOT NULL DEFAULT 0.0, "
    "tax_case TEXT NOT NULL DEFAULT 'EXEMPT', "
    "description TEXT NOT NULL, "
    "contact_id INTEGER, "
    "invoice_id INTEGER, "
    "document_id INTEGER, "
    "is_locked INTEGER NOT NULL DEFAULT 0, "
    "reversal_of_id INTEGER, "
    "created_at TEXT NOT NULL, "
    "FOREIGN KEY (contact_id) REFERENCES contacts (id), "
    "FOREIGN KEY (invoice_id) REFERENCES invoices (id), "
    "FOREIGN KEY (document_id) REFERENCES documents (id), "
    "FOREIGN KEY (reversal_of_id) REFERENCES journal_entries (id)"
    ")";

// IF NOT EXISTS because createV3Tables runs this both for a new file and for the upgrade of an old
// one.
const char* const kCreateAssets =
    "CREATE TABLE IF NOT EXISTS assets ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "asset_number TEXT NOT NULL UNIQUE, "
    "name TEXT NOT NULL, "
    "category TEXT NOT NULL DEFAULT 'EDV', "
    "purchase_date TEXT NOT NULL, "
    "acquisition_net REAL NOT NULL, "
    "useful_life_years INTEGER NOT NULL DEFAULT 3, "
    "depreciation_method TEXT NOT NULL DEFAULT 'LINEAR', "
    "asset_account TEXT NOT NULL DEFAULT '0420', "
    "depreciation_account TEXT NOT NULL DEFAULT '4830', "
    "last_booked_year INTEGER NOT NULL DEFAULT 0, "
    "notes TEXT NOT NULL DEFAULT ''"
    ")";

const char* const kCreateRecurringBookings =
    "CREATE TABLE IF NOT EXISTS recurring_bookings ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "title TEXT NOT NULL, "
    "interval TEXT NOT NULL DEFAULT 'MONTHLY', "
    "next_due_date TEXT NOT NULL, "
    "account_channel TEXT NOT NULL DEFAULT 'BANK', "
    "is_income INTEGER NOT NULL DEFAULT 0, "
    "counter_account TEXT NOT NULL, "
    "net_amount REAL NOT NULL, "
    "tax_rate REAL NOT NULL DEFAULT 19.0, "
    "gross_amount REAL NOT NULL, "
    "is_active INTEGER NOT NULL DEFAULT 1"
    ")";

// record_id is text, so a row can name something without a numeric id, as the creation row does
// with "init".
const char* const kCreateAuditLog =
    "CREATE TABLE audit_log ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "timestamp TEXT NOT NULL, "
    "table_name TEXT NOT NULL, "
    "record_id TEXT NOT NULL, "
    "action TEXT NOT NULL, "
    "details TEXT NOT NULL, "
    "entry_hash TEXT NOT NULL"
    ")";

// The number is the depth before the savepoint opens: the first nested write, begun at depth 1,
// gets "s1". Commit and rollback find the same name again with depth minus one.
std::string savepointName(int depth) { return "s" + std::to_string(depth); }

// The ten tables in the order of creation.
const char* const kCreateStatements[] = {
    kCreateCompanySettings,   kCreateAccounts,     kCreateContacts,       kCreateDocuments,
    kCreateInvoices,          kCreateInvoiceItems, kCreateJournalEntries, kCreateAssets,
    kCreateRecurringBookings, kCreateAuditLog};

// Column names per table of the current schema, read from the creation statements themselves.
const std::map<QString, std::set<QString>>& currentSchemaColumns() {
    // Built once, on first use, and shared afterwards. If building it throws, the static stays
    // uninitialised and the next call tries again.
    static const std::map<QString, std::set<QString>> columns = [] {
        std::map<QString, std::set<QString>> result;
        // Running the real statements in a throwaway in-memory database keeps these names in step
        // with the schema without a second list.
        SQLite::Database scratch(":memory:", SQLite::OPEN_READWRITE);
        for (const char* statement : kCreateStatements) scratch.exec(statement);
        SQLite::Statement query(scratch,
                                "SELECT m.name, p.name FROM sqlite_schema AS m, "
                                "pragma_table_info(m.name) AS p WHERE m.type = 'table' "
                                "AND m.name NOT LIKE 'sqlite%'");
        while (query.executeStep()) {
            result[QString::fromUtf8(query.getColumn(0).getText())].insert(
                QString::fromUtf8(query.getColumn(1).getText()));
        }
        return result;
    }();
    return columns;
}

// Reads only: a file that holds tables but none of ours, or one of a newer schema, is refused
// before the open writes anything (the switch to WAL included).
void refuseFileThatIsNotOurs(SQLite::Database& db, const QString& path, int version) {
    // Two flags, because a file without tables is a fresh one and must pass. Only "foo" is
    // refused; "foo" beside "contacts" is accepted.
    bool anyTable = false;
    bool anyOfOurs = false;
    SQLite::Statement tables(
        db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    while (tables.executeStep()) {
        anyTable = true;
        if (currentSchemaColumns().count(QString::fromUtf8(tables.getColumn(0).getText()))) {
            anyOfOurs = true;
        }
    }
    if (anyTable && !anyOfOurs) {
        throw StateError(QStringLiteral("Die Datei %1 ist keine Kassolto-Datenbank.").arg(path));
    }
    // With the current schema at 5, a file marked 6 is refused and one marked 5 passes. This holds
    // even when the file has no tables.
    if (version > DatabaseHelper::kSchemaVersion) {
        throw StateError(
            QStringLiteral("Die Datenbank stammt aus einer neueren Kassolto-Version (Schema %1).")
                .arg(version));
    }
}

// SQLite opens a file it may not write read-only without a word; as an administrator it would
// even write a file marked read-only. Either way the first booking would fail much later.
bool isReadOnlyFile(SQLite::Database& db, const QString& path) {
    // The call returns 1 for read-only, 0 for writable and -1 for an unknown database name; only 1
    // counts here.
    if (sqlite3_db_readonly(db.getHandle(), "main") == 1) return true;
    // The mode bits themselves (WriteUser would ask the system, which lets an administrator in).
    constexpr auto kAnyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const QFileInfo info(path);
    // One write bit for owner, group or others is enough to pass: mode 0444 counts as read-only,
    // 0640 does not.
    return info.exists() && !(info.permissions() & kAnyWrite);
}

}  // namespace

// The root is read once, while the static is being built. A root set after that changes only the
// stored string, not this object.
DatabaseHelper& DatabaseHelper::instance() {
    static DatabaseHelper helper(instanceDataRoot().isEmpty() ? QStandardPaths::writableLocation(
                                                                    QStandardPaths::AppDataLocation)
                                                              : instanceDataRoot());
    return helper;
}

void DatabaseHelper::setInstanceDataRoot(const QString& appDataRoot) {
    instanceDataRoot() = appDataRoot;
}

// A null clock is replaced by the system clock, so clock() can dereference the pointer without a
// check. No folder or file is touched yet.
DatabaseHelper::DatabaseHelper(QString appDataRoot, std::shared_ptr<Clock> clock)
    : m_appDataRoot(std::move(appDataRoot)),
      m_clock(clock ? std::move(clock) : systemClock()),
      m_machinery(std::make_unique<Machinery>()) {}

DatabaseHelper::~DatabaseHelper() {
    // The reader goes first: the last connection to close checkpoints the WAL.
    m_machinery->readConnection.reset();
    // The watch lets go while the connection it was attached to still exists.
    m_machinery->journalWatch.detach();
    m_machinery->writeConnection.reset();
}

void DatabaseHelper::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(m_machinery->mutex);
    m_clock = clock ? std::move(clock) : systemClock();
}

SQLite::Database& DatabaseHelper::database() {
    std::lock_guard lock(m_machinery->mutex);
    // The writer is stored only after both opens have succeeded. If either throws, the pointer
    // stays empty and the next call starts from the beginning.
    if (!m_machinery->writeConnection) {
        try {
            auto opened = initDatabase();
            // Opened here with the writer, so a load never has to wait for the writer's lock to
            // open its own connection.
            std::lock_guard readLock(m_machinery->readMutex);
            // Must come after initDatabase: a read-only open does not create a missing file.
            m_machinery->readConnection = std::make_unique<SQLite::Database>(
                utf8(getDatabaseFilePath()), SQLite::OPEN_READONLY, kBusyTimeoutMs);
            m_machinery->writeConnection = std::move(opened);
            m_machinery->journalWatch.attach(*m_machinery->writeConnection);
        } catch (const std::exception&) {
            rethrowAsDatabaseError();
        }
    }
    return *m_machinery->writeConnection;
}

SQLite::Database& DatabaseHelper::Machinery::readDatabase(DatabaseHelper& helper,
                                                          std::unique_lock<std::mutex>& lock) {
    // database() takes the writer's mutex and then the reader's, so the caller's lock is given up
    // during the call; keeping it would deadlock. The test is a loop because closeConnections may
    // run on another thread before the lock is taken again.
    while (!readConnection) {
        lock.unlock();
        helper.database();  // opens both
        lock.lock();
    }
    return *readConnection;
}

// Takes the locks in the same order as database(), so the two cannot block each other. Holding
// both means no connection is opened or replaced meanwhile.
void DatabaseHelper::closeConnections() {
    std::lock_guard lock(m_machinery->mutex);
    std::lock_guard readLock(m_machinery->readMutex);
    m_machinery->readConnection.reset();
    m_machinery->journalWatch.detach();
    m_machinery->writeConnection.reset();
}

QString DatabaseHelper::getAppDataDirectoryPath() {
    const QString path = QDir(m_appDataRoot).filePath(QString::fromLatin1(kFolderName));
    // mkpath also creates missing parents and returns true when the folder already exists, so
    // repeated calls are harmless.
    if (!QDir().mkpath(path)) {
        throw FileSystemError(QStringLiteral("Datenordner konnte nicht angelegt werden."), path);
    }
    return path;
}

// Asking for the path creates the data folder as a side effect and can therefore throw
// FileSystemError.
QString DatabaseHelper::getDatabaseFilePath() {
    return QDir(getAppDataDirectoryPath()).filePath(QString::fromLatin1(kDatabaseFileName));
}

std::unique_ptr<SQLite::Database> DatabaseHelper::initDatabase() {
    // Proves the SQLite library answers before the real file is touched.
    { SQLite::Database probe(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE); }

    // From here the order matters: the version is read and all refusals are made before the first
    // statement that can change the file.
    const QString path = getDatabaseFilePath();
    // A short write by another process (an SQLite tool) makes a statement wait, not fail.
    auto db = std::make_unique<SQLite::Database>(
        utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    // SQLite reports 0 for a file whose version was never set, which is how a new file is
    // recognised below.
    const int version = db->execAndGet("PRAGMA user_version").getInt();
    refuseFileThatIsNotOurs(*db, path, version);
    if (isReadOnlyFile(*db, path)) {
        throw StateError(QStringLiteral("Die Datenbankdatei ist schreibgeschützt: ") + path);
    }
    // This setting belongs to the connection, not the file, and SQLite ignores it inside a
    // transaction, so it is set at every open and before BEGIN.
    db->exec("PRAGMA foreign_keys = ON");
    // WAL mode is stored in the file and cannot be entered inside a transaction.
    db->exec("PRAGMA journal_mode = WAL");
    // Newer files were refused above, so a difference here means a new or an older file.
    if (version != kSchemaVersion) {
        // Creation or migration and the new version stand or fall together.
        db->exec("BEGIN IMMEDIATE");
        try {
            if (version == 0) {
                onCreate(*db, kSchemaVersion);
            } else {
                onUpgrade(*db, version, kSchemaVersion);
            }
            db->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
            db->exec("COMMIT");
        } catch (...) {
            // tryExec returns a code and does not throw, so the error that caused the rollback is
            // the one that leaves.
            db->tryExec("ROLLBACK");
            throw;  // db closes on the way out, so no half-opened handle survives
        }
    }
    // A file of an old version may lack a table (it is not ours to add); its lookup waits.
    for (const LookupIndex& index : kLookupIndexes) {
        SQLite::Statement exists(*db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?");
        exists.bind(1, index.table);
        if (exists.executeStep()) db->exec(index.statement);
    }
    return db;
}

// Starts from the current columns and takes away what later versions added. For contacts, version
// 1 gives 14 of the 17 names; assets is empty for version 2 and complete for 3. A new step in
// onUpgrade that adds columns or tables needs its counterpart here.
std::set<QString> DatabaseHelper::schemaColumns(const QString& table, int version) {
    if (version < 1 || version > kSchemaVersion) return {};
    if (version < 3 &&
        (table == QLatin1String("assets") || table == QLatin1String("recurring_bookings"))) {
        return {};
    }
    const auto found = currentSchemaColumns().find(table);
    if (found == currentSchemaColumns().end()) return {};
    std::set<QString> columns = found->second;
    if (version < 2 && table == QLatin1String("contacts")) {
        for (const char* added : {"company_name", "first_name", "last_name"}) {
            columns.erase(QLatin1String(added));
        }
    }
    return columns;
}

// Runs inside the transaction of initDatabase. A new table must be added here and in
// kCreateStatements, which feeds the check for known tables. Seeding comes last because it fills
// tables made above it.
void DatabaseHelper::onCreate(SQLite::Database& db, int /*version*/) {
    db.exec(kCreateCompanySettings);
    db.exec(kCreateAccounts);
    db.exec(kCreateContacts);
    db.exec(kCreateDocuments);
    db.exec(kCreateInvoices);
    db.exec(kCreateInvoiceItems);
    db.exec(kCreateJournalEntries);
    createV3Tables(db);
    db.exec(kCreateAuditLog);
    seedInitialData(db);
}

// The steps are separate ifs, so an old file passes through each one it lacks, in order: from
// version 1 all three run, from 2 the last two, from 3 only the last.
void DatabaseHelper::onUpgrade(SQLite::Database& db, int oldVersion, int /*newVersion*/) {
    if (oldVersion < 2) {
        // SQLite adds a NOT NULL column only with a non-null default, which the existing rows then
        // show.
        db.exec("ALTER TABLE contacts ADD COLUMN company_name TEXT NOT NULL DEFAULT ''");
        db.exec("ALTER TABLE contacts ADD COLUMN first_name TEXT NOT NULL DEFAULT ''");
        db.exec("ALTER TABLE contacts ADD COLUMN last_name TEXT NOT NULL DEFAULT ''");
        // Old rows knew just one name. It is copied to company_name, while first_name and
        // last_name stay empty.
        db.exec("UPDATE contacts SET company_name = name WHERE company_name = ''");
    }
    if (oldVersion < 3) {
        createV3Tables(db);
    }
    if (oldVersion < 4) {
        seedFullChartOfAccounts(db);
        repairBrokenUmlautsInAccounts(db);
    }
}

void DatabaseHelper::createV3Tables(SQLite::Database& db) {
    db.exec(kCreateAssets);
    db.exec(kCreateRecurringBookings);
}

void DatabaseHelper::seedInitialData(SQLite::Database& db) {
    SQLite::Statement insert(
        db,
        "INSERT INTO company_settings (id, company_name, owner_name, street, zip_code, city, "
        "country, tax_number, vat_id, leitweg_id, iban, bic, chart_of_accounts, "
        "accounting_method, tax_mode, locked_until_date) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The order must follow the column list after id: 15 values for 16 placeholders, since id is
    // bound separately. "SKR03" is the twelfth value, so it lands on placeholder 13,
    // chart_of_accounts.
    const char* const values[] = {"Veltrano Musterbetrieb",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "DE",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "SKR03",
                                  "EUR",
                                  "REGEL",
                                  ""};
    insert.bind(1, static_cast<int64_t>(1));
    int index = 2;
    for (const char* value : values) insert.bind(index++, value);
    insert.exec();

    seedFullChartOfAccounts(db);

    // The open has not stored its handle yet, so the row goes through the creation's db.
    writeAuditLog(QStringLiteral("CREATE_SCHEMA"),
                  QStringLiteral("Lokale SQLite-Datenbank für Kassolto initialisiert."),
                  QStringLiteral("init"), QStringLiteral("database"), &db);
}

void DatabaseHelper::beginWrite() {
    Machinery& m = *m_machinery;
    SQLite::Database& db = database();
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so a conflict with another process shows
    // here and not in the middle of the operation.
    if (m.writeDepth == 0) {
        db.exec("BEGIN IMMEDIATE");
        m.writeThread = std::this_thread::get_id();
    } else {
        db.exec("SAVEPOINT " + savepointName(m.writeDepth));
    }
    // Raised only after the statement succeeded; a failed BEGIN or SAVEPOINT leaves the depth as
    // it was.
    ++m.writeDepth;
}

void DatabaseHelper::commitWrite() {
    Machinery& m = *m_machinery;
    SQLite::Database& db = *m.writeConnection;
    // Only the outermost level makes the changes permanent. RELEASE merely merges a savepoint into
    // its parent, so a later rollback outside still undoes it. If COMMIT throws, the depth is
    // still 1 and rollbackWrite can act.
    if (m.writeDepth == 1) {
        db.exec("COMMIT");
        m.writeDepth = 0;
        m.writeThread = std::thread::id();
        // These rows were committed with the transaction, so they need no second writing.
        m.lastingAuditRows.clear();
    } else {
        db.exec("RELEASE " + savepointName(m.writeDepth - 1));
        --m.writeDepth;
    }
}

void DatabaseHelper::rollbackWrite() noexcept {
    Machinery& m = *m_machinery;
    // Without an open transaction or connection there is nothing to undo.
    if (m.writeDepth <= 0 || !m.writeConnection) return;
    // Numbers counted inside the undone part are gone again.
    m.journalWatch.forget();
    SQLite::Database& db = *m.writeConnection;
    if (m.writeDepth > 1) {
        const std::string name = savepointName(m.writeDepth - 1);
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE takes it
        // off, so the name is free for the next nested write.
        db.tryExec(("ROLLBACK TO " + name + "; RELEASE " + name).c_str());
        --m.writeDepth;
        // Lasting rows written inside the savepoint are gone now; put them back at this level
        // so they stay if the outer transaction commits.
        for (AuditRow& row : m.lastingAuditRows) {
            // Rows from a level still open were not undone. Going from depth 2 to 1, a row noted
            // at 2 is written again and then counts as 1, while one noted at 1 is left alone and
            // not doubled.
            if (row.depth <= m.writeDepth) continue;
            try {
                writeAuditLog(row.action, row.details, row.recordId, row.tableName, &db);
                row.depth = m.writeDepth;
            } catch (...) {
                // Nothing to report from here; the outermost rollback tries again.
            }
        }
        return;
    }

    db.tryExec("ROLLBACK");
    m.writeDepth = 0;
    m.writeThread = std::thread::id();
    // Emptying the member first keeps these rows from being carried into the next transaction,
    // whatever happens below.
    std::vector<AuditRow> lasting = std::exchange(m.lastingAuditRows, {});
    if (lasting.empty()) return;
    // The operation is undone, but its refusal rows must stay: write them on their own.
    if (db.tryExec("BEGIN IMMEDIATE") != SQLITE_OK) return;
    try {
        for (const AuditRow& row : lasting) {
            writeAuditLog(row.action, row.details, row.recordId, row.tableName, &db);
        }
        db.exec("COMMIT");
    } catch (...) {
        db.tryExec("ROLLBACK");
    }
}

void DatabaseHelper::writeLastingAuditLog(const QString& action, const QString& details,
                                          const QString& recordId, const QString& tableName) {
    // The lock covers both the write and the note, so the noted depth is the one the row was
    // written at. At depth 0 no transaction can undo the row, so nothing is noted.
    Machinery& m = *m_machinery;
    std::lock_guard lock(m.mutex);
    writeAuditLog(action, details, recordId, tableName);
    if (m.writeDepth > 0) {
        m.lastingAuditRows.push_back({action, details, recordId, tableName, m.writeDepth});
    }
}

// Call only from inside a catch block: the bare throw raises the current exception again to sort
// it by type, and without one the program terminates.
void DatabaseHelper::rethrowAsDatabaseError() {
    try {
        throw;
    } catch (const KassoltoError&) {
        throw;
    } catch (const SQLite::Exception& e) {
        // Must stand before the std::exception handler, since SQLite::Exception derives from it
        // and would lose its error code there. Other standard exceptions carry -1 in its place.
        throw DatabaseError(QString::fromUtf8(e.what()), e.getErrorCode());
    } catch (const std::exception& e) {
        throw DatabaseError(QString::fromUtf8(e.what()), -1);
    }
}

}  // namespace kassolto
