#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/journal_entry.h"

namespace kassolto {

// The working values of the edit dialog of an open booking.
struct JournalEditValues {
    QString date;  // yyyy-MM-dd
    QString channel;
    QString amountText;
    QString debitAccount;
    QString creditAccount;
    QString taxCase;
    std::optional<qint64> contactId;
    QString text;
};

// Gross-mode split of an amount: its absolute value, rounded to cents, into net and tax.
struct JournalEditSplit {
    double gross = 0;
    double net = 0;
    double rate = 0;
    double tax = 0;
};

// The rules of editing an open booking: start values, the tax case picking an account sets, and
// the booking written back.
class JournalEditRules {
  public:
    static JournalEditValues start(const JournalEntry& entry);

    // 19 for STANDARD, 7 for REDUCED, 0 otherwise.
    static double taxRateForCase(const QString& taxCase);
    static JournalEditSplit grossSplit(const QString& taxCase, double amount);

    // The tax case the two accounts give, without a booking type: two money accounts or no
    // tax account give EXEMPT; in small-business mode a revenue account gives KLEINUNTERNEHMER
    // and anything else EXEMPT; otherwise the tax account's stored tax case.
    static QString automaticTaxCase(const std::vector<AccountItem>& accounts, bool smallBusiness,
                                    const QString& creditAccount, const QString& debitAccount);

    // The booking to store: amounts split anew from the amount text (the previous gross when it
    // does not read), dates from the working date, open.
    static JournalEntry editedEntry(const JournalEntry& original, const JournalEditValues& values);
};

}  // namespace kassolto
