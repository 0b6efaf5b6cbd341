#pragma once

#include <QDate>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "database/journal_watch.h"
#include "models/account_item.h"
#include "models/asset_item.h"
#include "models/clock.h"
#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/invoice_item_record.h"
#include "models/invoice_record.h"
#include "models/journal_entry.h"
#include "models/recurring_booking_item.h"
#include "models/row.h"

class QCryptographicHash;

namespace SQLite {
class Database;
}

namespace kassolto {

struct ParsedEInvoice;

// The single storage object over the SQLite file. Each operation runs to completion on the
// calling thread and returns fresh records or throws (StateError for refusals, DatabaseError
// for SQLite failures, FileSystemError, TypeError). One write connection behind one mutex:
// statements run one at a time in call order. The whole-list reads for display go through a
// second, read-only connection, so a save never waits for a long load. Every public operation
// that changes data runs in one transaction together with its audit row(s); an operation called
// from inside another joins the outer transaction.
class DatabaseHelper {
public:
    static constexpr int kSchemaVersion = 5;
    static constexpr const char* kFolderName = "Kassolto";
    static constexpr const char* kDatabaseFileName = "kassolto.db";
    static constexpr const char* kArchiveFolderName = "belegarchiv";

    // The process-wide object. Its data root is QStandardPaths::AppDataLocation (organisation
    // and application name set by the entry point) unless setInstanceDataRoot() named another.
    static DatabaseHelper& instance();
    // Before the first instance() call only (tests, tools).
    static void setInstanceDataRoot(const QString& appDataRoot);

    // A helper whose product folder is <appDataRoot>/Kassolto. Opens nothing yet.
    explicit DatabaseHelper(QString appDataRoot, std::shared_ptr<Clock> clock = systemClock());
    ~DatabaseHelper();
    DatabaseHelper(const DatabaseHelper&) = delete;
    DatabaseHelper& operator=(const DatabaseHelper&) = delete;

    void setClock(std::shared_ptr<Clock> clock);
    const Clock& clock() const { return *m_clock; }

    // --- file, schema, migrations ---
    // The open handle; opens (creating or migrating the file) on first use. A failed open
    // throws and leaves no handle, so the next call tries again. A file that is not ours, one
    // of a newer schema or one that cannot be written is refused (StateError) before anything
    // is written to it.
    SQLite::Database& database();
    QString getAppDataDirectoryPath();  // created when missing
    QString getDatabaseFilePath();
    // Closes both connections; the next use opens them again (a restore replaces the file; the
    // end of the program checkpoints the write-ahead log). Not while a write transaction is open.
    void closeConnections();

    // --- audit log ---
    void writeAuditLog(const QString& action, const QString& details, const QString& recordId,
                       const QString& tableName, SQLite::Database* executor = nullptr);
    // Hex SHA-256 of timestamp|table|record|action|details; the verification recomputes it.
    static QString auditEntryHash(const QString& timestamp, const QString& tableName,
                                  const QString& recordId, const QString& action,
                                  const QString& details);
    // The same rule on the fields' UTF-8 bytes, as 64 lower-case hex digits. hasher is reset and
    // reused, so a caller that checks many rows keeps one.
    static QByteArray auditEntryHashUtf8(QCryptographicHash& hasher, QByteArrayView timestamp,
                                         QByteArrayView tableName, QByteArrayView recordId,
                                         QByteArrayView action, QByteArrayView details);

    // --- charts of accounts ---
    static bool isSeededAccount(const QString& chartCode, const QString& accountNumber);

    // --- journal store ---
    std::vector<JournalEntry> getJournalEntries();
    // Taken before a getJournalEntries: an equal stamp later means that read is still current.
    JournalWatch::Stamp journalStamp();
    QString getNextBookingDocNumber(int year);
    qint64 insertJournalEntry(const JournalEntry& entry);
    void updateUnlockedJournalEntry(const JournalEntry& entry);
    void deleteUnlockedJournalEntry(qint64 id);
    void lockJournalEntry(qint64 id);
    int lockJournalEntriesUntil(const QString& channel, const QString& cutOffDate, int year);
    qint64 reverseLockedJournalEntry(qint64 id);
    void attachDocumentToJournalEntry(qint64 documentId, qint64 bookingId);

    // --- master data ---
    CompanySettings getCompanySettings();
    void saveCompanySettings(const CompanySettings& settings);
    std::vector<AccountItem> getAccounts(const QString& chartCode);
    void insertCustomAccount(const QString& accountNumber, const QString& accountType,
                             const QString& chartCode, const QString& euerLine,
                             const QString& name, double taxRate, const QString& taxCase);
    std::vector<ContactRecord> getContacts();
    qint64 insertContact(const ContactRecord& record);
    void updateContact(const ContactRecord& record);
    void deleteContact(qint64 id);
    QString getNextContactNumber(const QString& contactType);
    std::vector<InvoiceRecord> getInvoices();

    // --- receipt archive ---
    qint64 archiveReceiptFile(const QString& sourcePath,
                              const QString& docType = QStringLiteral("RECEIPT"),
                              const QString& einvoiceFormat = QStringLiteral("NONE"),
                              const QString& einvoiceXml = QString());
    std::optional<QString> getDocumentFilePath(qint64 documentId);

    // --- assets and recurring bookings ---
    // Templates ordered by next due date, then id; paused ones included.
    std::vector<RecurringBookingItem> getRecurringBookings();
    qint64 insertRecurringBooking(const RecurringBookingItem& item);
    void deleteRecurringBooking(qint64 id);
    void setRecurringBookingActive(qint64 id, bool active);
    // Books every due occurrence of every active template up to the date (today when absent).
    // Each occurrence commits on its own; a refusal ends the run and keeps what was booked.
    RecurringRunResult processDueRecurringBookings(
        const std::optional<QString>& untilIsoDate = std::nullopt);
    // Books the template's stored current occurrence, then further ones up to untilIsoDate (at
    // most 60). A template with an id is read afresh by it.
    int executeRecurringBooking(const RecurringBookingItem& item, const QString& untilIsoDate);
    // The occurrence after date; any interval other than the three longer ones is monthly.
    static QDate advanceRecurringDate(const QDate& date, const QString& interval);
    static QString formatIsoDate(const QDate& date);

    // Newest purchase first, then highest id first.
    std::vector<AssetItem> getAssets();
    QString getNextAssetNumber();
    qint64 insertAsset(const AssetItem& asset);
    void deleteAsset(qint64 id);
    // One open entry per asset not yet booked for the year; returns the number made.
    int bookAnnualDepreciationForYear(int year);
    // --- invoices, quotes and incoming invoices ---
    // Next free "RE"/"AN"/"ER" number of the year; reads only, so the number is not reserved.
    QString getNextInvoiceNumber(const QString& docType, int year);
    // Stores the document and its lines (renumbered 1..n); for an "INVOICE" with the flag set
    // the XRechnung XML is generated (seller e-mail from the profile extras file) and stored
    // with it.
    qint64 saveInvoiceWithItems(bool generateXRechnung, const InvoiceRecord& invoice,
                                const std::vector<InvoiceItemRecord>& items);
    std::vector<InvoiceItemRecord> getInvoiceItems(qint64 invoiceId);
    // Books the payment first; only an accepted booking raises the paid amount.
    void recordInvoicePayment(const QString& channel, qint64 invoiceId,
                              const QString& paymentDate, double amount);
    qint64 convertQuoteToInvoice(qint64 quoteId);
    // The contact whose name matches the supplier's (full case folding), or a new supplier.
    qint64 findOrCreateSupplierFromEInvoice(const ParsedEInvoice& parsed);
    // Books a dunning fee; creates the fee's income account first when the chart lacks it.
    qint64 bookDunningFee(const JournalEntry& entry);

    // --- GoBD check, backup and restore ---
    struct AuditVerification {
        int checkedCount = 0;
        QString message;
        bool valid = true;
    };
    // The newest 200 audit rows, newest first, all columns.
    std::vector<Row> getAuditLogs();
    // Recomputes every row's digest in id order and stops at the first row that differs, which
    // it names; a value that is not text met before that throws TypeError.
    AuditVerification verifyAuditLogIntegrity();
    // A consistent copy through SQLite's online backup, named by the clock; returns its path.
    QString createDatabaseBackup(const QString& targetFolder);
    // Replaces the database by a checked copy of the file (its committed write-ahead changes
    // included); on any failure the previous database is back in place and open before the error
    // leaves.
    void restoreDatabaseFromFile(const QString& sourcePath);
    // At start, before the database opens: finishes what a restore killed half-way left. The old
    // books' safety copy is kept under a name with its time, never deleted; when the books in
    // place are the restored ones, their RESTORE row is written if it is missing.
    void recoverInterruptedRestore();
    // Tests only: called at each step of a restore; a throw there fails the restore at that step
    // (the two rollback steps are only reached after such a failure).
    enum class RestoreStep {
        Closed,
        SafetyCopied,
        Marked,
        Replaced,
        Reopened,
        Checked,
        Recorded,
        Released,
        RollingBack,
        OldBooksBack
    };
    void setRestoreStepHook(std::function<void(RestoreStep)> hook);

    // --- data exchange (mass import, bank booking) ---
    // Stores the entries in one transaction: all or none. An empty docNumber is drawn from
    // the BU numbers of the entry's year as the rows go. progress(done, total) is called after
    // each stored entry. On a refusal failedIndex (when given) names the entry, and nothing of
    // the run stays stored but the audit row of the refusal.
    int importJournalEntries(const std::vector<JournalEntry>& entries,
                             const std::function<void(int, int)>& progress = {},
                             int* failedIndex = nullptr);
    // One selected bank row: a payment of the invoice when invoiceId is set (amount and date
    // as paid), else the direct entry, whose empty docNumber is drawn for its year.
    struct BankBooking {
        std::optional<qint64> invoiceId;
        QString channel;
        QString date;
        double amount = 0.0;
        JournalEntry entry;
    };
    struct BankBookingTotals {
        int settledInvoices = 0;
        int directBookings = 0;
    };
    // All rows in one transaction: all or none. failedIndex: the position of the booking that
    // failed, when one did.
    BankBookingTotals bookBankStatementRows(const std::vector<BankBooking>& bookings,
                                            int* failedIndex = nullptr);

    // --- helpers shared by the storage files ---
    // write, read and readSnapshot are defined in database_helper_p.h, for the storage files
    // (and tests that reach into the tables).
    // Runs fn under the lock inside a transaction (a savepoint when one is open already);
    // commits when fn returns, rolls back when it throws. SQLite failures leave as DatabaseError.
    template <typename Fn>
    auto write(Fn&& fn) -> decltype(fn(std::declval<SQLite::Database&>()));
    // Runs fn under the lock without a transaction; SQLite failures leave as DatabaseError.
    template <typename Fn>
    auto read(Fn&& fn) -> decltype(fn(std::declval<SQLite::Database&>()));

    // An audit row that must survive the rollback of the operation that wrote it (a refused
    // booking): written now, and written again after the outermost transaction rolled back.
    void writeLastingAuditLog(const QString& action, const QString& details,
                              const QString& recordId, const QString& tableName);

    // --- read-only connection ---
    // How long a statement waits for a lock another connection or process holds.
    static constexpr int kBusyTimeoutMs = 5000;
    // Runs fn on the read-only connection (opened after the write connection, on first use), so
    // a long read never holds up a write; WAL lets both run side by side. A thread inside a write
    // transaction reads through that transaction instead and sees its own changes. Only for
    // reads that show data, never for reads that decide a write.
    template <typename Fn>
    auto readSnapshot(Fn&& fn) -> decltype(fn(std::declval<SQLite::Database&>()));

private:
    // The connections, locks and writer's state, and what only the storage files use: defined
    // in database_helper_p.h.
    struct Machinery;
    struct AuditRow;
    class BookingRun;
    struct RecurringBookingBasis;

    RecurringBookingBasis readRecurringBookingBasis();
    int bookRecurringOccurrences(const RecurringBookingItem& item, const QString& untilIsoDate,
                                 const RecurringBookingBasis& basis);

    std::unique_ptr<SQLite::Database> initDatabase();
    void onCreate(SQLite::Database& db, int version);
    void onUpgrade(SQLite::Database& db, int oldVersion, int newVersion);
    void createV3Tables(SQLite::Database& db);
    void seedInitialData(SQLite::Database& db);
    void seedFullChartOfAccounts(SQLite::Database& db);
    void repairBrokenUmlautsInAccounts(SQLite::Database& db);

    void beginWrite();
    void commitWrite();
    void rollbackWrite() noexcept;
    [[noreturn]] static void rethrowAsDatabaseError();

    // --- account repair ---
    static bool accountsNeedRepair(SQLite::Database& db);
    // --- GoBD check, backup and restore ---
    static void deleteFileIfExists(const QString& path);
    void checkRestoreCandidate(const QString& copyPath);
    // Column names of a table as a file of that schema version has them; empty for a table the
    // version does not know.
    static std::set<QString> schemaColumns(const QString& table, int version);
    // A copy of the file through SQLite's online backup, its write-ahead log included.
    void makeRestoreCandidate(const QString& sourcePath, const QString& copyPath);
    void writeRestoreRow(const QString& sourcePath);
    std::function<void(RestoreStep)> m_restoreStepHook;

    QString m_appDataRoot;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<Machinery> m_machinery;
};

}  // namespace kassolto
