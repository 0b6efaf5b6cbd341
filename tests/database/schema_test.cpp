#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <map>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

using SchemaTest = StorageTest;

struct ExpectedColumn {
    const char* name;
    const char* type;
    int notNull;
    const char* defaultValue;  // nullptr: no default
    int pk;
};

// The columns are listed in declared order, since the test compares them by position. A column
// moved to another place counts as a difference, even if its definition is unchanged.
struct TableSpec {
    const char* name;
    std::vector<ExpectedColumn> columns;
};

// Version 5 as the program must create it, in creation order.
const std::vector<TableSpec>& expectedTables() {
    // Built on the first call and then shared by reference. The column test and the key test both
    // walk this list, so a new table or column has to be entered here at the place where the
    // schema creates it.
    static const std::vector<TableSpec> tables = {
        {"company_settings",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"company_name", "TEXT", 1, nullptr, 0},
          {"owner_name", "TEXT", 1, "''", 0},
          {"street", "TEXT", 1, "''", 0},
          {"zip_code", "TEXT", 1, "''", 0},
          {"city", "TEXT", 1, "''", 0},
          {"country", "TEXT", 1, "'DE'", 0},
          {"tax_number", "TEXT", 1, "''", 0},
          {"vat_id", "TEXT", 1, "''", 0},
          {"leitweg_id", "TEXT", 1, "''", 0},
          {"iban", "TEXT", 1, "''", 0},
          {"bic", "TEXT", 1, "''", 0},
          {"chart_of_accounts", "TEXT", 1, "'SKR03'", 0},
          {"accounting_method", "TEXT", 1, "'EUR'", 0},
          {"tax_mode", "TEXT", 1, "'REGEL'", 0},
          {"locked_until_date", "TEXT", 1, "''", 0}}},
        {"accounts",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"chart_code", "TEXT", 1, nullptr, 0},
          {"account_number", "TEXT", 1, nullptr, 0},
          {"name", "TEXT", 1, nullptr, 0},
          {"account_type", "TEXT", 1, nullptr, 0},
          {"default_tax_rate", "REAL", 1, "0.0", 0},
          {"tax_case", "TEXT", 1, "'EXEMPT'", 0},
          {"ustva_code", "TEXT", 1, "''", 0},
          {"euer_line", "TEXT", 1, "''", 0},
          {"is_active", "INTEGER", 1, "1", 0}}},
        {"contacts",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"contact_type", "TEXT", 1, nullptr, 0},
          {"contact_number", "TEXT", 1, nullptr, 0},
          {"company_name", "TEXT", 1, "''", 0},
          {"first_name", "TEXT", 1, "''", 0},
          {"last_name", "TEXT", 1, "''", 0},
          {"name", "TEXT", 1, nullptr, 0},
          {"street", "TEXT", 1, "''", 0},
          {"zip_code", "TEXT", 1, "''", 0},
          {"city", "TEXT", 1, "''", 0},
          {"country", "TEXT", 1, "'DE'", 0},
          {"email", "TEXT", 1, "''", 0},
          {"vat_id", "TEXT", 1, "''", 0},
          {"tax_number", "TEXT", 1, "''", 0},
          {"leitweg_id", "TEXT", 1, "''", 0},
          {"payment_term_days", "INTEGER", 1, "14", 0},
          {"iban", "TEXT", 1, "''", 0}}},
        {"documents",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"file_path", "TEXT", 1, nullptr, 0},
          {"file_name", "TEXT", 1, nullptr, 0},
          {"mime_type", "TEXT", 1, "'application/pdf'", 0},
          {"sha256_hash", "TEXT", 1, nullptr, 0},
          {"doc_type", "TEXT", 1, "'RECEIPT'", 0},
          {"einvoice_format", "TEXT", 1, "'NONE'", 0},
          {"einvoice_xml", "TEXT", 1, "''", 0},
          {"einvoice_json", "TEXT", 1, "''", 0},
          {"is_locked", "INTEGER", 1, "0", 0},
          {"created_at", "TEXT", 1, nullptr, 0}}},
        {"invoices",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"doc_type", "TEXT", 1, nullptr, 0},
          {"invoice_number", "TEXT", 1, nullptr, 0},
          {"contact_id", "INTEGER", 1, nullptr, 0},
          {"issue_date", "TEXT", 1, nullptr, 0},
          {"due_date", "TEXT", 1, nullptr, 0},
          {"status", "TEXT", 1, "'OPEN'", 0},
          {"net_amount", "REAL", 1, "0.0", 0},
          {"tax_amount", "REAL", 1, "0.0", 0},
          {"gross_amount", "REAL", 1, "0.0", 0},
          {"paid_amount", "REAL", 1, "0.0", 0},
          {"leitweg_id", "TEXT", 1, "''", 0},
          {"payment_terms", "TEXT", 1, "''", 0},
          {"einvoice_format", "TEXT", 1, "'NONE'", 0},
          {"einvoice_xml", "TEXT", 1, "''", 0}}},
        {"invoice_items",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"invoice_id", "INTEGER", 1, nullptr, 0},
          {"position_no", "INTEGER", 1, nullptr, 0},
          {"description", "TEXT", 1, nullptr, 0},
          {"quantity", "REAL", 1, "1.0", 0},
          {"unit", "TEXT", 1, "'Stk.'", 0},
          {"unit_price_net", "REAL", 1, "0.0", 0},
          {"tax_rate", "REAL", 1, "19.0", 0},
          {"line_net", "REAL", 1, "0.0", 0},
          {"line_tax", "REAL", 1, "0.0", 0},
          {"line_gross", "REAL", 1, "0.0", 0}}},
        {"journal_entries",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"doc_number", "TEXT", 1, nullptr, 0},
          {"booking_date", "TEXT", 1, nullptr, 0},
          {"document_date", "TEXT", 1, nullptr, 0},
          {"account_channel", "TEXT", 1, "'GENERAL'", 0},
          {"debit_account", "TEXT", 1, nullptr, 0},
          {"credit_account", "TEXT", 1, nullptr, 0},
          {"net_amount", "REAL", 1, nullptr, 0},
          {"tax_amount", "REAL", 1, nullptr, 0},
          {"gross_amount", "REAL", 1, nullptr, 0},
          {"tax_rate", "REAL", 1, "0.0", 0},
          {"tax_case", "TEXT", 1, "'EXEMPT'", 0},
          {"description", "TEXT", 1, nullptr, 0},
          {"contact_id", "INTEGER", 0, nullptr, 0},
          {"invoice_id", "INTEGER", 0, nullptr, 0},
          {"document_id", "INTEGER", 0, nullptr, 0},
          {"is_locked", "INTEGER", 1, "0", 0},
          {"reversal_of_id", "INTEGER", 0, nullptr, 0},
          {"created_at", "TEXT", 1, nullptr, 0}}},
        {"assets",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"asset_number", "TEXT", 1, nullptr, 0},
          {"name", "TEXT", 1, nullptr, 0},
          {"category", "TEXT", 1, "'EDV'", 0},
          {"purchase_date", "TEXT", 1, nullptr, 0},
          {"acquisition_net", "REAL", 1, nullptr, 0},
          {"useful_life_years", "INTEGER", 1, "3", 0},
          {"depreciation_method", "TEXT", 1, "'LINEAR'", 0},
          {"asset_account", "TEXT", 1, "'0420'", 0},
          {"depreciation_account", "TEXT", 1, "'4830'", 0},
          {"last_booked_year", "INTEGER", 1, "0", 0},
          {"notes", "TEXT", 1, "''", 0}}},
        {"recurring_bookings",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"title", "TEXT", 1, nullptr, 0},
          {"interval", "TEXT", 1, "'MONTHLY'", 0},
          {"next_due_date", "TEXT", 1, nullptr, 0},
          {"account_channel", "TEXT", 1, "'BANK'", 0},
          {"is_income", "INTEGER", 1, "0", 0},
          {"counter_account", "TEXT", 1, nullptr, 0},
          {"net_amount", "REAL", 1, nullptr, 0},
          {"tax_rate", "REAL", 1, "19.0", 0},
          {"gross_amount", "REAL", 1, nullptr, 0},
          {"is_active", "INTEGER", 1, "1", 0}}},
        {"audit_log",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"timestamp", "TEXT", 1, nullptr, 0},
          {"table_name", "TEXT", 1, nullptr, 0},
          {"record_id", "TEXT", 1, nullptr, 0},
          {"action", "TEXT", 1, nullptr, 0},
          {"details", "TEXT", 1, nullptr, 0},
          {"entry_hash", "TEXT", 1, nullptr, 0}}},
    };
    return tables;
}

// A NULL comes back as an empty string, so this alone cannot tell NULL from ''. The tests that
// care about the difference ask isNull as well.
QString rowText(const Row& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toString();
}

TEST_F(SchemaTest, NewFileHasTheTenTablesInCreationOrderWithTheirColumns) {
    // SQLite creates sqlite_sequence by itself for AUTOINCREMENT columns, so it is left out of the
    // comparison. Ordering by rowid gives the order in which the tables were created.
    const auto tables = rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
        "ORDER BY rowid"));
    const auto& expected = expectedTables();
    // Has to end the test on a mismatch, because the loop uses the same index for both lists. The
    // check on the column count below has the same purpose.
    ASSERT_EQ(tables.size(), expected.size());
    for (size_t t = 0; t < expected.size(); ++t) {
        const TableSpec& table = expected[t];
        SCOPED_TRACE(table.name);
        EXPECT_EQ(rowText(tables[t], "name"), QString::fromLatin1(table.name));

        const auto columns =
            rows(QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromLatin1(table.name)));
        ASSERT_EQ(columns.size(), table.columns.size());
        for (size_t c = 0; c < columns.size(); ++c) {
            const ExpectedColumn& expected = table.columns[c];
            const Row& column = columns[c];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(rowText(column, "name"), QString::fromLatin1(expected.name));
            EXPECT_EQ(rowText(column, "type"), QString::fromLatin1(expected.type));
            EXPECT_EQ(column.value(u"notnull").toInt(), expected.notNull);
            EXPECT_EQ(column.value(u"pk").toInt(), expected.pk);
            // SQLite reports a missing default as NULL but an empty-string default as two quote
            // characters. Checking for NULL in the second branch keeps a column without a default
            // apart from one that defaults to ''.
            if (expected.defaultValue) {
                EXPECT_EQ(rowText(column, "dflt_value"), QString::fromUtf8(expected.defaultValue));
            } else {
                EXPECT_TRUE(column.value(u"dflt_value").isNull());
            }
        }
    }
    // No view or trigger, and no index beyond what the constraints imply but the two lookups
    // a payment needs.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN "
                                       "('view', 'trigger')")),
              0);
    QStringList indexes;
    // Indexes that SQLite makes for UNIQUE constraints have no SQL text in sqlite_master, so the
    // condition leaves those written as CREATE INDEX. Each is shown as table(index), and sorting
    // by name puts the one on invoice_items first.
    SQLite::Statement q(db().database(),
                        "SELECT tbl_name || '(' || name || ')' FROM sqlite_master "
                        "WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    while (q.executeStep()) indexes << QString::fromUtf8(q.getColumn(0).getText());
    EXPECT_EQ(indexes,
              QStringList({QStringLiteral("invoice_items(idx_invoice_items_invoice)"),
                           QStringLiteral("journal_entries(idx_journal_entries_invoice)")}));
}

// Walks all expected tables, not just those with keys, so a constraint added to another table is
// noticed too. Unique keys are compared per table, foreign keys as one ordered list over the whole
// schema.
TEST_F(SchemaTest, UniqueKeysAndForeignKeysAreTheDeclaredOnes) {
    // Unique column sets per table, from the automatic indexes.
    const std::map<QString, QStringList> expectedUnique = {
        {QStringLiteral("accounts"), {QStringLiteral("chart_code,account_number")}},
        {QStringLiteral("contacts"), {QStringLiteral("contact_number")}},
        {QStringLiteral("invoices"), {QStringLiteral("invoice_number")}},
        {QStringLiteral("assets"), {QStringLiteral("asset_number")}},
    };
    for (const TableSpec& table : expectedTables()) {
        const QString name = QString::fromLatin1(table.name);
        SCOPED_TRACE(table.name);
        QStringList unique;
        for (const Row& index : rows(QStringLiteral("PRAGMA index_list(%1)").arg(name))) {
            // Passes over the two lookup indexes, which are not unique. The id columns do not
            // appear either: an INTEGER PRIMARY KEY is the rowid itself and needs no index of its
            // own.
            if (index.value(u"unique").toInt() != 1) continue;
            QStringList cols;
            // index_info returns the columns in key order, so the joined text also fixes that
            // order: chart_code,account_number is not the same as the reverse. The account number
            // thus has to be unique within a chart, not across both.
            for (const Row& info :
                 rows(QStringLiteral("PRAGMA index_info('%1')").arg(rowText(index, "name")))) {
                cols << rowText(info, "name");
            }
            unique << cols.join(QLatin1Char(','));
        }
        // A table missing from the map must have no unique key at all, so it is compared with an
        // empty list.
        const auto it = expectedUnique.find(name);
        EXPECT_EQ(unique, it == expectedUnique.end() ? QStringList() : it->second);
    }

    struct ForeignKey {
        const char* table;
        const char* from;
        const char* target;
        const char* onDelete;
    };
    // The order is that of the tables and, within a table, of the declarations. CASCADE appears
    // once, for invoice lines, which are removed with their invoice. NO ACTION makes SQLite refuse
    // to delete a row that is still referenced.
    const std::vector<ForeignKey> expectedKeys = {
        {"invoices", "contact_id", "contacts", "NO ACTION"},
        {"invoice_items", "invoice_id", "invoices", "CASCADE"},
        {"journal_entries", "contact_id", "contacts", "NO ACTION"},
        {"journal_entries", "invoice_id", "invoices", "NO ACTION"},
        {"journal_entries", "document_id", "documents", "NO ACTION"},
        {"journal_entries", "reversal_of_id", "journal_entries", "NO ACTION"},
    };
    std::vector<QString> actual, expected;
    for (const TableSpec& table : expectedTables()) {
        // foreign_key_list numbers the keys from the last declared one.
        auto keys = rows(
            QStringLiteral("PRAGMA foreign_key_list(%1)").arg(QString::fromLatin1(table.name)));
        // Reversing restores the declared order, which the expected list uses.
        std::reverse(keys.begin(), keys.end());
        for (const Row& key : keys) {
            actual.push_back(QString::fromLatin1(table.name) + QLatin1Char(' ') +
                             rowText(key, "from") + QStringLiteral(" -> ") + rowText(key, "table") +
                             QLatin1Char('(') + rowText(key, "to") + QStringLiteral(") ") +
                             rowText(key, "on_delete"));
        }
    }
    // Builds the same text as above, for example "invoices contact_id -> contacts(id) NO ACTION".
    // The target column is written out as id since each of these keys points to that column.
    for (const ForeignKey& key : expectedKeys) {
        expected.push_back(QString::fromLatin1(key.table) + QLatin1Char(' ') +
                           QString::fromLatin1(key.from) + QStringLiteral(" -> ") +
                           QString::fromLatin1(key.target) + QStringLiteral("(id) ") +
                           QString::fromLatin1(key.onDelete));
    }
    EXPECT_EQ(actual, expected);
}

// Looks at the place of the file and at the settings of the open connection. The paths are built
// from the test's data root, so a helper that used another folder would be caught here.
TEST_F(SchemaTest, NewFileIsConfiguredAndStampedInTheProductFolder) {
    // The result is not needed. The call makes sure the database is open before the test looks for
    // its file on disk.
    db().database();
    const QString folder = QDir(dataRoot()).filePath(QStringLiteral("Kassolto"));
    EXPECT_EQ(db().getAppDataDirectoryPath(), folder);
    EXPECT_EQ(db().getDatabaseFilePath(), QDir(folder).filePath(QStringLiteral("kassolto.db")));
    EXPECT_TRUE(QFileInfo::exists(db().getDatabaseFilePath()));

    // The version number is stored in the file and tells a later start which schema it has. WAL
    // mode is also kept in the file, whereas foreign_keys belongs to the connection and has to be
    // switched on at each open. Without it, SQLite accepts the key declarations but does not
    // enforce them.
    EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA user_version")), 5);
    EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA foreign_keys")), 1);
    EXPECT_EQ(scalarText(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
}

// Reads the row with SELECT * instead of the settings loader, so the stored values are seen
// without defaults that a loader might fill in.
TEST_F(SchemaTest, NewFileHoldsTheDefaultSettingsRow) {
    const auto settings = rows(QStringLiteral("SELECT * FROM company_settings"));
    ASSERT_EQ(settings.size(), 1u);
    const Row expected{{QStringLiteral("id"), QVariant::fromValue<qint64>(1)},
                       {QStringLiteral("company_name"), QStringLiteral("Veltrano Musterbetrieb")},
                       {QStringLiteral("owner_name"), QString()},
                       {QStringLiteral("street"), QString()},
                       {QStringLiteral("zip_code"), QString()},
                       {QStringLiteral("city"), QString()},
                       {QStringLiteral("country"), QStringLiteral("DE")},
                       {QStringLiteral("tax_number"), QString()},
                       {QStringLiteral("vat_id"), QString()},
                       {QStringLiteral("leitweg_id"), QString()},
                       {QStringLiteral("iban"), QString()},
                       {QStringLiteral("bic"), QString()},
                       {QStringLiteral("chart_of_accounts"), QStringLiteral("SKR03")},
                       {QStringLiteral("accounting_method"), QStringLiteral("EUR")},
                       {QStringLiteral("tax_mode"), QStringLiteral("REGEL")},
                       {QStringLiteral("locked_until_date"), QString()}};
    const Row& actual = settings.front();
    // Compares the column names first, so an added or missing column ends the test before any
    // value is looked up by name.
    ASSERT_EQ(actual.columns(), expected.columns());
    for (const QString& column : expected.columns()) {
        SCOPED_TRACE(column.toStdString());
        // Comparing as text lets the integer id and the text columns go through one check. A null
        // QString equals an empty one here, so this line would also accept NULL; the next check
        // rules that out.
        EXPECT_EQ(actual.value(column).toString(), expected.value(column).toString());
        // '' is stored as text, never as NULL.
        EXPECT_FALSE(actual.value(column).isNull());
    }
}

// The totals support each other: 93 accounts in SKR03 and 75 in SKR04 make 168, and the same
// number must be active. A change to the seeded accounts has to be carried through to these
// figures and to the counts by type below.
TEST_F(SchemaTest, NewFileHoldsBothSeededChartsActive) {
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts")), 168);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE chart_code = 'SKR03'")),
              93);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE chart_code = 'SKR04'")),
              75);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE is_active = 1")), 168);

    // The types are counted over both charts together and also add up to 168. Since whole maps are
    // compared, a type that is not listed fails the test as surely as a wrong count does.
    std::map<QString, qint64> byType;
    for (const Row& row : rows(QStringLiteral(
             "SELECT account_type, COUNT(*) AS n FROM accounts GROUP BY account_type"))) {
        byType[rowText(row, "account_type")] = row.value(u"n").toLongLong();
    }
    const std::map<QString, qint64> expected = {
        {QStringLiteral("EXPENSE"), 90}, {QStringLiteral("REVENUE"), 28},
        {QStringLiteral("ASSET"), 21},   {QStringLiteral("LIABILITY"), 9},
        {QStringLiteral("BANK"), 7},     {QStringLiteral("EQUITY"), 7},
        {QStringLiteral("CASH"), 2},     {QStringLiteral("AR"), 2},
        {QStringLiteral("AP"), 2}};
    EXPECT_EQ(byType, expected);
}

// Creating the database leaves one audit row and no more, so seeding the accounts and the settings
// row must not write rows of their own. The timestamp is that of the fixed clock, which makes the
// row fully predictable.
TEST_F(SchemaTest, NewFileHoldsExactlyTheCreateSchemaAuditRow) {
    const auto audit = rows(QStringLiteral("SELECT * FROM audit_log"));
    ASSERT_EQ(audit.size(), 1u);
    const Row& row = audit.front();
    EXPECT_EQ(rowText(row, "timestamp"), QStringLiteral("2025-06-15T10:30:00.000"));
    EXPECT_EQ(rowText(row, "table_name"), QStringLiteral("database"));
    EXPECT_EQ(rowText(row, "record_id"), QStringLiteral("init"));
    EXPECT_EQ(rowText(row, "action"), QStringLiteral("CREATE_SCHEMA"));
    EXPECT_EQ(rowText(row, "details"),
              QString::fromUtf8("Lokale SQLite-Datenbank für Kassolto initialisiert."));
    // The hash covers the five text columns in this order, joined with a bar; the id is not part
    // of it. The encoding matters because the ü in the details takes two bytes in UTF-8. Changing
    // the order, the separator or the encoding gives a different hash.
    const QByteArray input =
        QStringList{rowText(row, "timestamp"), rowText(row, "table_name"),
                    rowText(row, "record_id"), rowText(row, "action"), rowText(row, "details")}
            .join(QLatin1Char('|'))
            .toUtf8();
    // The stored form is lowercase hexadecimal, as toHex returns it, so a SHA-256 value has 64
    // characters.
    EXPECT_EQ(
        rowText(row, "entry_hash"),
        QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex()));
}

// Goes to the database handle directly, so the refusal comes from the schema and not from a check
// in the program. That is also why SQLite::Exception is expected here.
TEST_F(SchemaTest, ConstraintsRefuseBadRows) {
    SQLite::Database& handle = db().database();
    // Each insert fills the columns that are NOT NULL without a default, so the named rule is what
    // stops it. The duplicate relies on the seeded account 1200 in SKR03, and the missing contact
    // on foreign keys being switched on.
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"settings id other than 1",
         "INSERT INTO company_settings (id, company_name) VALUES (2, 'X')"},
        {"second settings row id 1",
         "INSERT INTO company_settings (id, company_name) VALUES (1, 'X')"},
        {"duplicate account",
         "INSERT INTO accounts (chart_code, account_number, name, account_type) "
         "VALUES ('SKR03', '1200', 'X', 'BANK')"},
        {"invoice of a missing contact",
         "INSERT INTO invoices (doc_type, invoice_number, contact_id, issue_date, due_date) "
         "VALUES ('INVOICE', 'RE-1', 999, '2025-01-01', '2025-01-15')"},
    };
    for (const auto& [what, sql] : refused) {
        SCOPED_TRACE(what);
        EXPECT_THROW(handle.exec(sql), SQLite::Exception);
    }
    // The row from the creation is still there and neither refused insert added another.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM company_settings")), 1);
}

// Shows the two delete rules at work: lines disappear with their invoice, while a row that a
// posting refers to cannot be deleted.
TEST_F(SchemaTest, DeletesCascadeToInvoiceLinesButNotPastJournalReferences) {
    SQLite::Database& handle = db().database();
    // One contact, one invoice and two lines. No posting refers to the invoice yet, so nothing
    // stands in the way of deleting it and the cascade can be seen by itself.
    handle.exec(
        "INSERT INTO contacts (id, contact_type, contact_number, name) "
        "VALUES (1, 'CUSTOMER', 'K-1', 'Kunde');"
        "INSERT INTO invoices (id, doc_type, invoice_number, contact_id, issue_date, due_date) "
        "VALUES (1, 'INVOICE', 'RE-1', 1, '2025-01-01', '2025-01-15');"
        "INSERT INTO invoice_items (invoice_id, position_no, description) VALUES (1, 1, 'A');"
        "INSERT INTO invoice_items (invoice_id, position_no, description) VALUES (1, 2, 'B');");
    handle.exec("DELETE FROM invoices WHERE id = 1");
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM invoice_items")), 0);

    // Posting 1 refers to the contact and the document, and posting 2 refers to posting 1 as its
    // reversal. The invoice is already gone, so the contact is now held by the journal alone.
    handle.exec(
        "INSERT INTO documents (id, file_path, file_name, sha256_hash, created_at) "
        "VALUES (1, '/a.pdf', 'a.pdf', 'x', 't');"
        "INSERT INTO journal_entries (id, doc_number, booking_date, document_date, debit_account, "
        "credit_account, net_amount, tax_amount, gross_amount, description, contact_id, "
        "document_id, created_at) VALUES (1, 'BU-2025-0001', '2025-01-01', '2025-01-01', '4930', "
        "'1200', 1, 0, 1, 'x', 1, 1, 't');"
        "INSERT INTO journal_entries (id, doc_number, booking_date, document_date, debit_account, "
        "credit_account, net_amount, tax_amount, gross_amount, description, reversal_of_id, "
        "created_at) VALUES (2, 'BU-2025-0002', '2025-01-01', '2025-01-01', '1200', '4930', -1, 0, "
        "-1, 'x', 1, 't');");
    // Each statement removes one referenced row: the contact, the document and the reversed
    // posting. All three have to throw.
    for (const char* sql :
         {"DELETE FROM contacts WHERE id = 1", "DELETE FROM documents WHERE id = 1",
          "DELETE FROM journal_entries WHERE id = 1"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(handle.exec(sql), SQLite::Exception);
    }
    // Both postings remain, so the refused deletes neither removed a posting nor took one along by
    // cascade.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 2);
}

// Opening an existing file must recognise its version and skip creation and seeding. Otherwise
// each program start would add rows.
TEST_F(SchemaTest, SecondOpenOfTheSameFolderAddsNothing) {
    // Five figures that creation affects: schema objects, accounts, settings rows, audit rows and
    // the version number. The handle is a parameter so that the same queries can run on either
    // connection.
    const auto snapshot = [](SQLite::Database& handle) {
        return std::vector<qint64>{
            handle.execAndGet("SELECT COUNT(*) FROM sqlite_master").getInt64(),
            handle.execAndGet("SELECT COUNT(*) FROM accounts").getInt64(),
            handle.execAndGet("SELECT COUNT(*) FROM company_settings").getInt64(),
            handle.execAndGet("SELECT COUNT(*) FROM audit_log").getInt64(),
            handle.execAndGet("PRAGMA user_version").getInt64()};
    };
    // Has to be taken before the second helper exists, or the comparison would already include
    // whatever that one wrote.
    const auto first = snapshot(db().database());

    // A separate helper on the same folder, while the first is still open. Its clock is one day
    // ahead, so this is a later start and not a repeat at the same moment.
    DatabaseHelper second(dataRoot(), std::make_shared<FixedClock>(fixedNow().addDays(1)));
    EXPECT_EQ(snapshot(second.database()), first);
    // This setting is not stored in the file, so the second connection has it just because the
    // helper also sets it when opening an existing database.
    EXPECT_EQ(second.database().execAndGet("PRAGMA foreign_keys").getInt(), 1);
}

}  // namespace
}  // namespace kassolto::test
