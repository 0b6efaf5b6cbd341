/*
 * Checks which account number a payment channel books on. One table pairs account lists, a channel
 * and a chart with the expected number, covering a match in the list as well as the fallback to a
 * fixed number of the chart.
 */
#include <gtest/gtest.h>

#include "services/money_accounts.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

AccountItem account(const char* number, const char* type, bool active = true) {
    AccountItem a;
    a.accountNumber = QString::fromLatin1(number);
    a.accountType = QString::fromLatin1(type);
    a.isActive = active;
    return a;
}

TEST(MoneyAccounts, FirstAccountOfTheChannelElseTheChartsUsualOne) {
    // CASH and BANK are interleaved, so the type has to be compared. The first account of each
    // type here also has the lowest number of that type.
    const std::vector<AccountItem> both = {account("1000", "CASH"), account("1100", "BANK"),
                                           account("1200", "BANK"), account("1010", "CASH")};
    const std::vector<AccountItem> revenueOnly = {account("8400", "REVENUE")};
    // The inactive 1100 comes first. Expecting 1210 rules out both that account and 1200, the
    // SKR03 fallback.
    const std::vector<AccountItem> inactiveBank = {account("1100", "BANK", false),
                                                   account("1210", "BANK")};
    struct Case {
        const char* what;
        std::vector<AccountItem> accounts;
        const char* channel;
        const char* chart;
        const char* expected;
    };
    const Case cases[] = {
        {"bank: the lowest BANK account", both, "BANK", "SKR03", "1100"},
        {"cash: the lowest CASH account", both, "CASH", "SKR03", "1000"},
        {"any other channel books on the bank", both, "GENERAL", "SKR03", "1100"},
        {"SKR03 without a bank account", revenueOnly, "BANK", "SKR03", "1200"},
        {"SKR03 without a cash account", revenueOnly, "CASH", "SKR03", "1000"},
        {"SKR04 without a bank account", revenueOnly, "BANK", "SKR04", "1800"},
        {"SKR04 without a cash account", {}, "CASH", "SKR04", "1600"},
        {"an inactive account is passed over", inactiveBank, "BANK", "SKR03", "1210"},
    };
    for (const Case& c : cases) {
        // The channel selects the account type, and the chart matters once no active account of
        // that type is left.
        EXPECT_EQ(MoneyAccounts::number(c.accounts, QString::fromLatin1(c.channel),
                                        QString::fromLatin1(c.chart)),
                  QString::fromLatin1(c.expected))
            << c.what;
    }
}

}  // namespace
}  // namespace kassolto::test
