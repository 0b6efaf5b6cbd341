#pragma once

#include <QString>
#include <optional>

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

// The rules of editing an open booking: start values and the booking written back. The tax
// case an account pick sets and the split are those of the entry form (JournalTaxRules).
class JournalEditRules {
  public:
    static JournalEditValues start(const JournalEntry& entry);

    // The booking to store: amounts split anew from the amount text (the previous gross when it
    // does not read), dates from the working date, open.
    static JournalEntry editedEntry(const JournalEntry& original, const JournalEditValues& values);
};

}  // namespace kassolto
