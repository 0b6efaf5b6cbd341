/*
 * Generates a reproducible booking database for the benchmarks and supplies the plain SQL building
 * blocks for writing the same kind of rows by hand. buildBenchDatabase opens a DatabaseHelper on
 * the folder, then inserts journal and audit rows in pairs within one transaction. Its final
 * checkpoint leaves all data in one file, which copyBenchDatabase relies on. The raw helpers work
 * on the caller's connection and leave transactions to the caller.
 */
#include "bench_data.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "database/database_helper.h"
#include "models/clock.h"
#include "models/money.h"

namespace kassolto::bench {
namespace {

// One kind of booking the generator can draw. The tax rate is in percent, and the gross amount is
// picked between minGross and maxGross.
struct Template {
    const char* debit;
    const char* credit;
    const char* channel;
    double taxRate;
    const char* taxCase;
    const char* text;
    double minGross;
    double maxGross;
};

// A small trader's year: sales by bank and cash, the usual running costs, private drawings.
constexpr std::array<Template, 10> kTemplates = {{
    {"1200", "8400", "BANK", 19.0, "STANDARD", "Erlöse Rechnung", 80.0, 4800.0},
    {"1200", "8400", "BANK", 19.0, "STANDARD", "Zahlungseingang Kunde", 40.0, 2500.0},
    {"1000", "8300", "CASH", 7.0, "REDUCED", "Barverkauf", 3.0, 250.0},
    {"4930", "1200", "BANK", 19.0, "STANDARD", "Büromaterial", 5.0, 400.0},
    {"4210", "1200", "BANK", 0.0, "EXEMPT", "Miete Geschäftsräume", 850.0, 1400.0},
    {"4530", "1000", "CASH", 19.0, "STANDARD", "Tankbeleg", 30.0, 120.0},
    {"4920", "1200", "BANK", 19.0, "STANDARD", "Telefon und Internet", 25.0, 90.0},
    {"4360", "1200", "BANK", 0.0, "EXEMPT", "Versicherungsbeitrag", 40.0, 600.0},
    {"4650", "1000", "CASH", 19.0, "STANDARD", "Bewirtung Kunde", 20.0, 300.0},
    {"1800", "1200", "GENERAL", 0.0, "EXEMPT", "Privatentnahme", 100.0, 2000.0},
}};

}  // namespace

// Converts to the UTF-8 bytes SQLite stores as text, so umlauts survive.
std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The time in whole milliseconds includes opening and closing the database, since the helper lives
// inside the timed call.
long long buildBenchDatabaseTimed(const QString& appDataRoot, int bookings) {
    QElapsedTimer timer;
    timer.start();
    buildBenchDatabase(appDataRoot, bookings);
    return static_cast<long long>(timer.elapsed());
}

QString benchDatabaseFile(const QString& appDataRoot) {
    return QDir(appDataRoot)
        .filePath(QString::fromLatin1(DatabaseHelper::kFolderName) + QLatin1Char('/') +
                  QString::fromLatin1(DatabaseHelper::kDatabaseFileName));
}

// Copies the main database file only, so the source must have been checkpointed before.
// QFile::copy does not overwrite, so an existing target ends the program just like an unreadable
// source. The target folder is returned so that the call can stand directly in a constructor's
// argument.
QString copyBenchDatabase(const QString& masterRoot, const QString& appDataRoot) {
    const QString source = benchDatabaseFile(masterRoot);
    const QString target = benchDatabaseFile(appDataRoot);
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(source, target)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        std::exit(1);
    }
    return appDataRoot;
}

QString bookingAuditDetails(const QString& docNumber, const QString& debitAccount,
                            const QString& creditAccount, double grossAmount,
                            const QString& description) {
    // Passing all texts in one arg call replaces the markers in a single pass, so a "%1" inside a
    // description is left as it is.
    return QStringLiteral("Beleg %1: Soll %2 an Haben %3, Brutto %4 EUR (%5).")
        .arg(docNumber, debitAccount, creditAccount, money::pointAmount(grossAmount), description);
}

// Joins the five fields with '|' in this fixed order and returns the SHA-256 as 64 lowercase hex
// digits. The order and the separator are part of the hash, so changing either gives a different
// value for the same row.
std::string rawAuditHash(const QString& timestamp, const QString& table, const QString& recordId,
                         const QString& action, const QString& details) {
    const QString input = timestamp + QLatin1Char('|') + table + QLatin1Char('|') + recordId +
                          QLatin1Char('|') + action + QLatin1Char('|') + details;
    return QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Has 13 placeholders for 18 columns: the links to other rows are NULL and is_locked is 0. That
// makes created_at, the last column, parameter 13.
const char* const kRawBookingInsert =
    "INSERT INTO journal_entries (doc_number, booking_date, document_date, account_channel, "
    "debit_account, credit_account, net_amount, tax_amount, gross_amount, tax_rate, tax_case, "
    "description, contact_id, invoice_id, document_id, is_locked, reversal_of_id, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL, 0, NULL, ?)";

// Fills the 13 placeholders of kRawBookingInsert by position, so the two must be changed together.
// Executing the statement is left to the caller.
void bindRawBooking(SQLite::Statement& insert, const QString& docNumber, const JournalEntry& e,
                    const QString& createdAt) {
    insert.bind(1, utf8(docNumber));
    insert.bind(2, utf8(e.bookingDate));
    insert.bind(3, utf8(e.documentDate));
    insert.bind(4, utf8(e.accountChannel));
    insert.bind(5, utf8(e.debitAccount));
    insert.bind(6, utf8(e.creditAccount));
    insert.bind(7, e.netAmount);
    insert.bind(8, e.taxAmount);
    insert.bind(9, e.grossAmount);
    insert.bind(10, e.taxRate);
    insert.bind(11, utf8(e.taxCase));
    insert.bind(12, utf8(e.description));
    insert.bind(13, utf8(createdAt));
}

// Writes the audit row for a journal entry that already has its id. It opens no transaction, so
// the caller must group it with the booking if both are to stand or fall together.
void insertRawBookingAudit(SQLite::Database& db, const QString& timestamp, std::int64_t entryId,
                           const QString& details) {
    const QString table = QStringLiteral("journal_entries");
    const QString recordId = QString::number(entryId);
    const QString action = QStringLiteral("INSERT");
    SQLite::Statement audit(db,
                            "INSERT INTO audit_log (timestamp, table_name, record_id, "
                            "action, details, entry_hash) VALUES (?, ?, ?, ?, ?, ?)");
    audit.bind(1, utf8(timestamp));
    audit.bind(2, utf8(table));
    audit.bind(3, utf8(recordId));
    audit.bind(4, utf8(action));
    audit.bind(5, utf8(details));
    // Hashes the same strings that are bound above, so the stored fields and the hash agree.
    audit.bind(6, rawAuditHash(timestamp, table, recordId, action, details));
    audit.exec();
}

void buildBenchDatabase(const QString& appDataRoot, int bookings, int firstYear) {
    // A fixed time, the evening of the last bench year's final day, keeps the helper's clock
    // independent of the day the benchmark is run.
    const auto clock =
        std::make_shared<FixedClock>(QDateTime(QDate(kBenchLastYear, 12, 31), QTime(18, 0)));
    DatabaseHelper helper(appDataRoot, clock);

    // The closed years stay closed for new bookings, as after a real period close.
    CompanySettings settings = helper.getCompanySettings();
    settings.lockedUntilDate = QStringLiteral("%1-12-31").arg(kBenchLastYear - 1);
    helper.saveCompanySettings(settings);

    SQLite::Database& db = helper.database();
    SQLite::Statement insertEntry(
        db,
        "INSERT INTO journal_entries (doc_number, booking_date, document_date, account_channel, "
        "debit_account, credit_account, net_amount, tax_amount, gross_amount, tax_rate, "
        "tax_case, description, contact_id, invoice_id, document_id, is_locked, "
        "reversal_of_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, "
        "NULL, ?, NULL, ?)");
    SQLite::Statement insertAudit(db,
                                  "INSERT INTO audit_log (timestamp, table_name, record_id, "
                                  "action, details, entry_hash) VALUES (?, ?, ?, ?, ?, ?)");

    // The constant seed makes repeated builds draw the same bookings. The standard leaves the
    // distributions' algorithms open, so another standard library may draw others.
    std::mt19937_64 random(20250615);
    std::uniform_int_distribution<std::size_t> pickTemplate(0, kTemplates.size() - 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int years = kBenchLastYear - firstYear + 1;
    const QString table = QStringLiteral("journal_entries");
    const QString action = QStringLiteral("INSERT");

    // One transaction spares a commit for each row. If an exception leaves the function, the
    // destructor rolls everything back.
    SQLite::Transaction transaction(db);
    for (int y = 0; y < years; ++y) {
        const int year = firstYear + y;
        // The first years take one booking more until the remainder is used up: 100000 over 3
        // years gives 33334, 33333 and 33333.
        const int inYear = bookings / years + (y < bookings % years ? 1 : 0);
        const QDate first(year, 1, 1);
        const int days = first.daysInYear();
        for (int i = 0; i < inYear; ++i) {
            const Template& t = kTemplates[pickTemplate(random)];
            // Spreads the bookings evenly, so dates rise with the numbers. With 730 bookings in
            // 365 days, i = 0 and 1 fall on 1 January and i = 729 on 31 December. The product is
            // formed in 64 bits so that large counts do not overflow.
            const QDate date = first.addDays(static_cast<qint64>(i) * days / inYear);
            const QString bookingDate = date.toString(Qt::ISODate);
            // The document is 0 to 3 days older than its booking, so early January bookings can
            // have a document date in the previous year.
            const QString documentDate = date.addDays(-(i % 4)).toString(Qt::ISODate);
            const QString docNumber =
                QStringLiteral("BU-%1-%2").arg(year).arg(i + 1, 4, 10, QLatin1Char('0'));
            const double gross =
                money::roundCents(t.minGross + unit(random) * (t.maxGross - t.minGross));
            // Net is rounded first and tax is the rest, so the two add up to gross: 10.00 at 7
            // percent gives 9.35 and 0.65.
            const double net = money::roundCents(gross / (1.0 + t.taxRate / 100.0));
            const double tax = money::roundCents(gross - net);
            const QString description =
                QStringLiteral("%1 %2").arg(QString::fromUtf8(t.text)).arg(i + 1);
            // The time of day runs from 8:00:00 to at most 17:59:59, as the offset stays below
            // 36000 seconds.
            const QString createdAt =
                isoTimestamp(QDateTime(date, QTime(8, 0).addSecs((i * 37) % 36000)));

            int column = 1;
            insertEntry.bind(column++, utf8(docNumber));
            insertEntry.bind(column++, utf8(bookingDate));
            insertEntry.bind(column++, utf8(documentDate));
            insertEntry.bind(column++, t.channel);
            insertEntry.bind(column++, t.debit);
            insertEntry.bind(column++, t.credit);
            insertEntry.bind(column++, net);
            insertEntry.bind(column++, tax);
            insertEntry.bind(column++, gross);
            insertEntry.bind(column++, t.taxRate);
            insertEntry.bind(column++, t.taxCase);
            insertEntry.bind(column++, utf8(description));
            // Entries of the closed years are written as locked. This is parameter 13 here, which
            // moves created_at to 14, unlike in kRawBookingInsert.
            insertEntry.bind(column++, year < kBenchLastYear ? 1 : 0);
            insertEntry.bind(column++, utf8(createdAt));
            insertEntry.exec();
            // A statement must be reset before it can be bound again; this lets one prepared
            // statement serve all rows.
            insertEntry.reset();

            // The audit row the journal store would have written, so a verification passes.
            const QString recordId = QString::number(db.getLastInsertRowid());
            const QString details =
                bookingAuditDetails(docNumber, QString::fromLatin1(t.debit),
                                    QString::fromLatin1(t.credit), gross, description);
            const QString hash =
                DatabaseHelper::auditEntryHash(createdAt, table, recordId, action, details);
            column = 1;
            // The list follows the column order of the audit INSERT, with the hash last.
            for (const QString* value : {&createdAt, &table, &recordId, &action, &details, &hash}) {
                insertAudit.bind(column++, utf8(*value));
            }
            insertAudit.exec();
            insertAudit.reset();
        }
    }
    // The commit has to come first, because SQLite cannot checkpoint while this connection's write
    // transaction is open.
    transaction.commit();
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace kassolto::bench
