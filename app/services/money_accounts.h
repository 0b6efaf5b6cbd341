#pragma once

#include <QString>
#include <vector>

#include "models/account_item.h"

namespace kassolto {

// The bank or cash account a channel books on. Labels that name the account and the bookings
// made under them use this one rule, so a label never names another account than the booked one.
class MoneyAccounts {
  public:
    // activeAccounts: the chart's active accounts by number. Channel "CASH" takes the first
    // CASH account, any other channel the first BANK account; without one, the chart's usual
    // account: 1000 / 1200, in SKR04 1600 / 1800.
    static QString number(const std::vector<AccountItem>& activeAccounts, const QString& channel,
                          const QString& chartOfAccounts);
};

}  // namespace kassolto
