#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/invoice_item_record.h"
#include "models/invoice_record.h"

namespace kassolto {

// One journal entry of a payment.
struct PaymentPortion {
    double gross = 0.0;
    double net = 0.0;
    double tax = 0.0;
    double rate = 0.0;
    QString taxCase;
    QString counterAccount;
    QString debitAccount;
    QString creditAccount;
};

// How one payment on a document is booked: the new paid amount and status and its entries,
// one for a document with one rate, one per rate for a document whose lines carry several.
// Pure; the store does the writing.
struct InvoicePaymentPlan {
    double newPaidAmount = 0.0;
    QString newStatus;
    QString moneyAccount;
    QString description;
    std::vector<PaymentPortion> portions;  // ascending rate; none that round to 0,00
};

// The lines of one rate, summed.
struct RateGroup {
    double rate = 0.0;  // the lines' rate
    double net = 0.0;
    double tax = 0.0;
    double gross = 0.0;  // net + tax
};

// What the earlier payments on a document booked at one entry rate.
struct BookedAmounts {
    double gross = 0.0;
    double net = 0.0;
    double tax = 0.0;
};

class InvoicePaymentRules {
  public:
    // The state error of a chart without any active account.
    static QString noActiveAccountMessage(const QString& chartCode);
    // The refusal of an amount above the open amount.
    static QString overpaymentMessage(double openAmount);

    // The text of a payment's entries.
    static QString paymentDescription(const InvoiceRecord& invoice);

    // The lines' sums per rate, ascending by rate, each rounded to cents.
    static std::vector<RateGroup> rateGroups(const std::vector<InvoiceItemRecord>& items);

    // The whole-number rate of an entry with that net and tax (0 without net).
    static double entryRate(double net, double tax);

    // accounts: the active accounts of the chart, by number; must not be empty.
    // items: the document's lines; booked: what earlier payments booked, by entry rate (only
    // read for a mixed-rate document). A document with one rate, or any in tax mode
    // KLEINUNTERNEHMER_19, books one entry split by the document's totals.
    static InvoicePaymentPlan plan(const InvoiceRecord& invoice,
                                   const std::vector<InvoiceItemRecord>& items,
                                   const QString& channel, double amount, const QString& taxMode,
                                   const QString& chartOfAccounts,
                                   const std::vector<AccountItem>& accounts,
                                   const std::map<double, BookedAmounts>& booked = {});

    // The whole number before the first "-" of the date; nothing when it does not read.
    static std::optional<int> yearOfDate(const QString& isoDate);
};

}  // namespace kassolto
