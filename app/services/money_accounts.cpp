/*
 * Chooses a ledger account number for a payment channel: the first active entry of the matching
 * type in list order, otherwise a fixed default.
 */
#include "services/money_accounts.h"

namespace kassolto {

QString MoneyAccounts::number(const std::vector<AccountItem>& activeAccounts,
                              const QString& channel, const QString& chartOfAccounts) {
    const bool cash = channel == QLatin1String("CASH");
    const QString type = cash ? QStringLiteral("CASH") : QStringLiteral("BANK");
    for (const AccountItem& a : activeAccounts) {
        if (a.accountType == type && a.isActive) return a.accountNumber;
    }
    if (chartOfAccounts == QLatin1String("SKR04")) {
        return cash ? QStringLiteral("1600") : QStringLiteral("1800");
    }
    // Reached for any chart name other than SKR04, an empty one included.
    return cash ? QStringLiteral("1000") : QStringLiteral("1200");
}

}  // namespace kassolto
