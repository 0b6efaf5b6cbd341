#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/invoice_record.h"

namespace kassolto {

// How one payment on a document is booked: the net/tax split, the rate, the tax case and the
// two accounts. Pure; the store does the writing.
struct InvoicePaymentPlan {
    double newPaidAmount = 0.0;
    QString newStatus;
    double netPart = 0.0;
    double taxPart = 0.0;
    double rate = 0.0;
    QString taxCase;
    QString moneyAccount;
    QString counterAccount;
    QString debitAccount;
    QString creditAccount;
    QString description;
};

class InvoicePaymentRules {
  public:
    // The state error of a chart without any active account.
    static QString noActiveAccountMessage(const QString& chartCode);

    // accounts: the active accounts of the chart, by number; must not be empty.
    static InvoicePaymentPlan plan(const InvoiceRecord& invoice, const QString& channel,
                                   double amount, const QString& taxMode,
                                   const std::vector<AccountItem>& accounts);

    // The whole number before the first "-" of the date; nothing when it does not read.
    static std::optional<int> yearOfDate(const QString& isoDate);
};

}  // namespace kassolto
