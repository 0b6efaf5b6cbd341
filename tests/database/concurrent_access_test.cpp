/*
 * Shows how the storage behaves when two parties use one database file. The other party is either
 * a second raw connection that holds the write lock or a second thread that works through the same
 * db(). Promises put the threads into a fixed order, and time limits turn a blocked call into a
 * failed expectation instead of a hang. Together the tests establish that loads need no write
 * lock, that writes wait for it, and that open changes stay within their own thread.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <future>
#include <thread>

#include "database/database_helper_p.h"
#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Another connection to the same file, as an SQLite tool or a second process holds one.
class ConcurrentAccessTest : public StorageTest {
  protected:
    // The first call makes sure the file exists, because the second connection is opened without
    // the flag that would create it.
    std::unique_ptr<SQLite::Database> otherConnection() {
        db().database();
        return std::make_unique<SQLite::Database>(db().getDatabaseFilePath().toStdString(),
                                                  SQLite::OPEN_READWRITE);
    }

    static JournalEntry booking(const QString& docNumber) {
        JournalEntry e;
        e.docNumber = docNumber;
        e.bookingDate = QStringLiteral("2025-05-01");
        e.documentDate = e.bookingDate;
        e.debitAccount = QStringLiteral("4930");
        e.creditAccount = QStringLiteral("1200");
        e.grossAmount = 119.0;
        e.description = QStringLiteral("Büromaterial");
        e.createdAt = QStringLiteral("2025-06-15T10:30:00.000");
        return e;
    }

    // Sorted, so that the comparisons do not depend on the order in which the entries are loaded.
    static std::vector<QString> docNumbers(const std::vector<JournalEntry>& entries) {
        std::vector<QString> numbers;
        for (const JournalEntry& e : entries) numbers.push_back(e.docNumber);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // Ends the other connection's transaction after a short while, on its own thread.
    static std::thread commitLater(SQLite::Database& other) {
        return std::thread([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            other.exec("COMMIT");
        });
    }
};

TEST_F(ConcurrentAccessTest, AccountsAreReadWithoutTheWriteLock) {
    auto other = otherConnection();
    const int changesBefore = db().database().getTotalChanges();
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // prove nothing here.
    other->exec("BEGIN IMMEDIATE");
    EXPECT_EQ(db().getAccounts(QStringLiteral("SKR03")).size(), 93u);
    other->exec("ROLLBACK");
    // A repaired file is read without a single write.
    EXPECT_EQ(db().database().getTotalChanges(), changesBefore);
}

TEST_F(ConcurrentAccessTest, ARepairOrSaveWaitsForAShortWriteOfAnotherConnection) {
    // Damages a seeded name, so that the next load has something to repair and needs the write
    // lock.
    db().database().exec("UPDATE accounts SET name = 'GebÃ¼hren' WHERE account_number = '4970'");
    auto other = otherConnection();

    other->exec("BEGIN IMMEDIATE");
    std::thread release = commitLater(*other);
    const std::vector<AccountItem> accounts = db().getAccounts(QStringLiteral("SKR03"));
    // Joined before the assertions, because ASSERT_NE may leave the test and destroying a running
    // std::thread ends the program.
    release.join();
    const auto repaired = std::find_if(accounts.begin(), accounts.end(), [](const AccountItem& a) {
        return a.accountNumber == QLatin1String("4970");
    });
    ASSERT_NE(repaired, accounts.end());
    EXPECT_EQ(repaired->name, QStringLiteral("Gebühren"));
    // Reads the table itself, to show that the repair was stored and not just applied to the
    // returned list.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT name FROM accounts WHERE chart_code = 'SKR03' AND "
                                        "account_number = '4970'")),
              QStringLiteral("Gebühren"));

    other->exec("BEGIN IMMEDIATE");
    // Assigning to the thread object is allowed only because it was joined above.
    release = commitLater(*other);
    CompanySettings settings = db().getCompanySettings();
    settings.companyName = QStringLiteral("Nordlicht Handel");
    EXPECT_NO_THROW(db().saveCompanySettings(settings));
    release.join();
    EXPECT_EQ(db().getCompanySettings().companyName, QStringLiteral("Nordlicht Handel"));
}

TEST_F(ConcurrentAccessTest, ASaveDoesNotWaitForALongLoad) {
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0001")));
    std::promise<void> readerInside;
    std::promise<void> saved;
    std::future<void> savedSignal = saved.get_future();
    // A plain bool is enough: the reader sets it, and it is read only after join().
    bool savedWhileReading = false;
    std::thread reader([&] {
        db().readSnapshot([&](SQLite::Database& reading) {
            SQLite::Statement query(reading, "SELECT doc_number FROM journal_entries");
            // A prepared statement reads nothing until its first step. It then stays on its row,
            // which keeps the read open while the other thread saves.
            query.executeStep();
            readerInside.set_value();
            // Had the save to wait for this read, it would come only after the read gave up.
            savedWhileReading =
                savedSignal.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        });
    });
    readerInside.get_future().wait();
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0002")));
    saved.set_value();
    reader.join();
    EXPECT_TRUE(savedWhileReading);
    EXPECT_EQ(docNumbers(db().getJournalEntries()),
              (std::vector<QString>{QStringLiteral("BU-2025-0001"), QStringLiteral("BU-2025-0002")}));
}

TEST_F(ConcurrentAccessTest, LoadsShowCommittedDataAndAWriterSeesItsOwnChanges) {
    db().insertJournalEntry(booking(QStringLiteral("BU-2025-0001")));
    std::promise<void> writerInside;
    std::promise<void> loaded;
    std::vector<QString> seenByWriter;
    std::thread writer([&] {
        // The insert inside runs on the same thread and so belongs to the open transaction, which
        // commits only when this function returns.
        db().write([&](SQLite::Database&) {
            db().insertJournalEntry(booking(QStringLiteral("BU-2025-0002")));
            seenByWriter = docNumbers(db().getJournalEntries());
            writerInside.set_value();
            // If the loads had to wait for this transaction, it would commit after five seconds
            // and they would then show BU-2025-0002, which fails the test.
            loaded.get_future().wait_for(std::chrono::seconds(5));
        });
    });
    writerInside.get_future().wait();
    // Answers while the other thread's transaction is open, with what is committed.
    const std::vector<QString> shown = docNumbers(db().getJournalEntries());
    EXPECT_EQ(db().getContacts().size(), 0u);
    EXPECT_EQ(db().getInvoices().size(), 0u);
    loaded.set_value();
    writer.join();

    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("BU-2025-0001")});
    EXPECT_EQ(seenByWriter,
              (std::vector<QString>{QStringLiteral("BU-2025-0001"), QStringLiteral("BU-2025-0002")}));
    // After the commit this thread sees what the writer saw before it.
    EXPECT_EQ(docNumbers(db().getJournalEntries()), seenByWriter);
}

}  // namespace
}  // namespace kassolto::test
