/*
 * Writes journal rows with plain SQL, past the store's own booking methods, and reads them back
 * through getJournalEntries. This allows dates and contact ids that are malformed on purpose. The
 * reader has to return the order SQLite gives for booking date and id, both descending, and the
 * same field values as JournalEntry::fromMap, and it must throw on a value of the wrong type.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class JournalRowsTest : public StorageTest {
  protected:
    // The text in extra is pasted into the statement as the contact id, so a test can choose its
    // storage type: NULL, a number or a blob. An empty QString is bound as empty text, not as
    // NULL.
    void insert(const QString& date, qint64 id, const char* extra = "NULL") {
        db().database().exec("PRAGMA foreign_keys = OFF");  // contact ids without contacts
        SQLite::Statement s(
            db().database(),
            std::string("INSERT INTO journal_entries (id, doc_number, booking_date, "
                        "document_date, debit_account, credit_account, net_amount, "
                        "tax_amount, gross_amount, description, created_at, "
                        "contact_id) VALUES (?, ?, ?, ?, '4930', '1200', 10, 1.9, "
                        "11.9, 'Text', '2025-06-15T10:30:00.000', ") +
                extra + ")");
        s.bind(1, static_cast<std::int64_t>(id));
        s.bind(2, QStringLiteral("BU-%1").arg(id).toStdString());
        s.bind(3, date.toStdString());
        s.bind(4, date.toStdString());
        s.exec();
    }
};

TEST_F(JournalRowsTest, ReadMatchesTheSqlOrderAndTheRecordRules) {
    // Text order by UTF-8 bytes: an emoji (surrogates in UTF-16) sorts after U+FF21.
    const std::vector<QString> dates = {QStringLiteral("2025-03-05"),
                                        QStringLiteral("2025-03-05"),
                                        QStringLiteral("2024-12-31"),
                                        QStringLiteral("2025-3-5"),
                                        QString::fromUtf8("2025-03-05\xef\xbc\xa1"),
                                        QString::fromUtf8("2025-03-05\xf0\x9f\x98\x80"),
                                        QString(),
                                        QStringLiteral("2026-01-01")};
    // The ids fall from 10 to 3, so for the two equal dates the row inserted first has the higher
    // id and must come first. Id 40 with an old date shows that the date outranks the id.
    qint64 id = 10;
    for (const QString& date : dates) insert(date, id--);
    insert(QStringLiteral("2025-01-01"), 40, "7");

    // SQLite's own sorting serves as the reference.
    std::vector<JournalEntry> expected;
    for (const Row& row : rows(
             QStringLiteral("SELECT * FROM journal_entries ORDER BY booking_date DESC, id DESC"))) {
        expected.push_back(JournalEntry::fromMap(row));
    }
    const std::vector<JournalEntry> read = db().getJournalEntries();
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i], expected[i]) << i << " " << read[i].bookingDate.toStdString();
    }
    EXPECT_EQ(read.front().bookingDate, QStringLiteral("2026-01-01"));
}

TEST_F(JournalRowsTest, RowsBookedInDateOrderComeNewestFirst) {
    // The usual journal: ids and dates rise together, equal dates included.
    const char* dates[] = {"2025-01-02", "2025-01-02", "2025-02-10", "2025-03-01", "2025-03-01"};
    qint64 id = 1;
    // Ids 1 and 2 share a date, as do 4 and 5, so the ties must be reversed too.
    for (const char* date : dates) insert(QString::fromLatin1(date), id++);
    const std::vector<JournalEntry> read = db().getJournalEntries();
    std::vector<qint64> ids;
    for (const JournalEntry& e : read) ids.push_back(*e.id);
    EXPECT_EQ(ids, (std::vector<qint64>{5, 4, 3, 2, 1}));
}

TEST_F(JournalRowsTest, AValueOfTheWrongTypeIsATypeError) {
    insert(QStringLiteral("2025-01-01"), 1);
    insert(QStringLiteral("2025-01-02"), 2, "X'00'");  // a blob as contact id
    // One bad row fails the whole read; it is not skipped in favour of the valid one.
    EXPECT_THROW(db().getJournalEntries(), TypeError);
}

}  // namespace
}  // namespace kassolto::test
