/*
 * Tests the import of a whole list of journal entries in one call. The first test runs into the
 * period lock halfway and checks that no entry remains while the refusal stays on record. The
 * second compares the import with the same rows stored one by one, for both the numbers given and
 * the rows written. The fixture builds the entries, moves the lock and reads back what was stored.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class DataExchangeStoreTest : public StorageTest {
  protected:
    // Net 100 plus 19 % tax gives gross 119. An empty document number leaves it to the import to
    // assign one.
    static JournalEntry row(const QString& date, const QString& docNumber = QString()) {
        JournalEntry e;
        e.docNumber = docNumber;
        e.bookingDate = date;
        e.documentDate = date;
        e.accountChannel = QStringLiteral("BANK");
        e.debitAccount = QStringLiteral("1200");
        e.creditAccount = QStringLiteral("8400");
        e.grossAmount = 119.0;
        e.netAmount = 100.0;
        e.taxAmount = 19.0;
        e.taxRate = 19.0;
        e.taxCase = QStringLiteral("STANDARD");
        e.description = QStringLiteral("CSV-Import (shop.csv)");
        e.createdAt = QStringLiteral("2025-06-15T10:30:00.000");
        return e;
    }
    // Loads the settings first so that the others keep their values. An empty date lifts the lock.
    void setLockedUntil(const QString& date) {
        CompanySettings settings = db().getCompanySettings();
        settings.lockedUntilDate = date;
        db().saveCompanySettings(settings);
    }
    // Every stored column but the id, and the details of the journal's INSERT audit rows.
    std::vector<Row> storedRows() {
        // The id is left out because it depends on earlier inserts. The audit rows' record id and
        // hash are not selected either, since both would carry that id into the comparison.
        auto out = rows(QStringLiteral(
            "SELECT doc_number, booking_date, document_date, account_channel, debit_account, "
            "credit_account, net_amount, tax_amount, gross_amount, tax_rate, tax_case, "
            "description, contact_id, invoice_id, document_id, is_locked, reversal_of_id, "
            "created_at FROM journal_entries ORDER BY id"));
        for (Row& r : rows(QStringLiteral("SELECT details, timestamp FROM audit_log WHERE action = "
                                          "'INSERT' AND table_name = 'journal_entries' ORDER BY id")))
            out.push_back(r);
        return out;
    }
    // Insertion order, which lets the tests pick an entry by its position in the file.
    std::vector<QString> docNumbers() {
        std::vector<QString> out;
        for (const Row& r : rows(QStringLiteral("SELECT doc_number FROM journal_entries ORDER BY id")))
            out.push_back(text(r, "doc_number"));
        return out;
    }
};

TEST_F(DataExchangeStoreTest, ALockHitBooksNothingAndKeepsTheRefusalOnRecord) {
    std::vector<JournalEntry> file;
    // Ten entries from 2025-02-01 to 2025-02-10, except that the fifth is dated 2024-12-20 and
    // falls into the locked period.
    for (int i = 1; i <= 10; ++i)
        file.push_back(row(i == 5 ? QStringLiteral("2024-12-20") : QStringLiteral("2025-02-%1").arg(i, 2, 10, QLatin1Char('0'))));
    setLockedUntil(QStringLiteral("2024-12-31"));
    // Counted after the lock is saved, so that an audit row for the settings could not distort the
    // difference.
    const qint64 auditBefore = auditCount();
    int failed = -1;
    std::vector<std::pair<int, int>> progress;
    try {
        db().importJournalEntries(
            file, [&](int done, int total) { progress.emplace_back(done, total); }, &failed);
        FAIL() << "the lock must refuse";
    } catch (const StateError& e) {
        EXPECT_EQ(e.textForm(),
                  u"Bad state: GoBD-Sperre: Buchungsdatum (2024-12-20) liegt im "
                  u"festgeschriebenen Zeitraum bis 2024-12-31."_qs);
    }
    // The index counts from zero, so the fifth entry is 4; the initial -1 shows that it was really
    // set.
    EXPECT_EQ(failed, 4);
    // Progress was reported for the four entries before the refused one, although they are rolled
    // back.
    EXPECT_EQ(progress.size(), 4u);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 0);
    // Just one row more: the INSERT records of the first four entries vanish with them, but the
    // refusal outlasts the rollback.
    EXPECT_EQ(auditCount(), auditBefore + 1);
    EXPECT_EQ(text(lastAudit(), "action"), u"BLOCKED_LOCKED_PERIOD"_qs);

    setLockedUntil(QString());
    EXPECT_EQ(db().importJournalEntries(file), 10);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 10);
    EXPECT_EQ(docNumbers().front(), u"BU-2025-0001"_qs);
    // Each year has its own series, taken from the booking date, so the fifth entry starts at 1.
    EXPECT_EQ(docNumbers().at(4), u"BU-2024-0001"_qs);
}

TEST_F(DataExchangeStoreTest, NumbersMatchARowByRowRun) {
    // Starting from the stored 0002, the entries for 2025 get 0003, then 0008 after the given
    // 0007, then 0009 and 0010. The later, lower 0003 does not set the series back, and "RE-1001"
    // does not count. The two entries for 2024 get 0001 and 0002.
    const std::vector<JournalEntry> file = {
        row(u"2025-01-02"_qs), row(u"2025-01-03"_qs, u"BU-2025-0007"_qs),
        row(u"2025-01-04"_qs), row(u"2024-05-01"_qs), row(u"2025-01-05"_qs, u"BU-2025-0003"_qs),
        row(u"2025-01-06"_qs), row(u"2025-01-07"_qs, u"RE-1001"_qs), row(u"2024-05-02"_qs),
        row(u"2025-01-08"_qs, u"bu-2025-0020"_qs), row(u"2025-01-09"_qs)};
    // Stored beforehand, so the import has to continue from the table and not from 1.
    db().insertJournalEntry(row(u"2025-01-01"_qs, u"BU-2025-0002"_qs));

    db().importJournalEntries(file);
    const std::vector<QString> imported = docNumbers();
    const std::vector<Row> importedRows = storedRows();

    // The same file stored one row at a time, each number drawn afresh by its query.
    SQLite::Database& raw = db().database();
    // Both tables are emptied, because storedRows() reads the audit log as well and would
    // otherwise mix the two runs.
    raw.exec("DELETE FROM journal_entries");
    raw.exec("DELETE FROM audit_log");
    db().insertJournalEntry(row(u"2025-01-01"_qs, u"BU-2025-0002"_qs));
    // Taken by value, since the drawn number is filled in and the list should stay as it was.
    for (JournalEntry e : file) {
        if (e.docNumber.isEmpty())
            e.docNumber = db().getNextBookingDocNumber(e.bookingDate.left(4).toInt());
        db().insertJournalEntry(e);
    }
    EXPECT_EQ(docNumbers(), imported);
    // The timestamps can be equal because the test clock is not moved between the two runs.
    EXPECT_EQ(storedRows(), importedRows);
    // "bu-2025-0020" reads as 0 after the case-sensitive stem, as the query does.
    EXPECT_EQ(imported.back(), u"BU-2025-0010"_qs);
}

}  // namespace
}  // namespace kassolto::test
