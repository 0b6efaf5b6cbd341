#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <thread>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Another connection to the same file, as an SQLite tool or a second process holds one.
class ConcurrentAccessTest : public StorageTest {
  protected:
    std::unique_ptr<SQLite::Database> otherConnection() {
        db().database();
        return std::make_unique<SQLite::Database>(db().getDatabaseFilePath().toStdString(),
                                                  SQLite::OPEN_READWRITE);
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
    other->exec("BEGIN IMMEDIATE");
    EXPECT_EQ(db().getAccounts(QStringLiteral("SKR03")).size(), 93u);
    other->exec("ROLLBACK");
    // A repaired file is read without a single write.
    EXPECT_EQ(db().database().getTotalChanges(), changesBefore);
}

TEST_F(ConcurrentAccessTest, ARepairOrSaveWaitsForAShortWriteOfAnotherConnection) {
    db().database().exec("UPDATE accounts SET name = 'GebÃ¼hren' WHERE account_number = '4970'");
    auto other = otherConnection();

    other->exec("BEGIN IMMEDIATE");
    std::thread release = commitLater(*other);
    const std::vector<AccountItem> accounts = db().getAccounts(QStringLiteral("SKR03"));
    release.join();
    const auto repaired = std::find_if(accounts.begin(), accounts.end(), [](const AccountItem& a) {
        return a.accountNumber == QLatin1String("4970");
    });
    ASSERT_NE(repaired, accounts.end());
    EXPECT_EQ(repaired->name, QStringLiteral("Gebühren"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT name FROM accounts WHERE chart_code = 'SKR03' AND "
                                        "account_number = '4970'")),
              QStringLiteral("Gebühren"));

    other->exec("BEGIN IMMEDIATE");
    release = commitLater(*other);
    CompanySettings settings = db().getCompanySettings();
    settings.companyName = QStringLiteral("Nordlicht Handel");
    EXPECT_NO_THROW(db().saveCompanySettings(settings));
    release.join();
    EXPECT_EQ(db().getCompanySettings().companyName, QStringLiteral("Nordlicht Handel"));
}

}  // namespace
}  // namespace kassolto::test
