/*
 * Turns a booking into editable working values and those values back into a complete booking,
 * whose net, tax, gross and rate are computed afresh rather than carried over.
 */
#include "services/journal_table_edit.h"

#include "models/money.h"
#include "services/journal_tax_rules.h"

namespace kassolto {

JournalEditValues JournalEditRules::start(const JournalEntry& entry) {
    JournalEditValues v;
    v.date = entry.bookingDate;
    v.channel = entry.accountChannel;
    // QString::number ignores the locale: 1234.5 becomes "1234.50", with a point and no grouping,
    // and money::parseUserAmount has to read that form back.
    v.amountText = QString::number(entry.grossAmount, 'f', 2);
    v.debitAccount = entry.debitAccount;
    v.creditAccount = entry.creditAccount;
    v.taxCase = entry.taxCase;
    v.contactId = entry.contactId;
    v.text = entry.description;
    return v;
}

JournalEntry JournalEditRules::editedEntry(const JournalEntry& original,
                                           const JournalEditValues& values) {
    const double amount = money::parseUserAmount(values.amountText).value_or(original.grossAmount);
    const AmountSplit split = JournalTaxRules::computeSplit(values.taxCase, true, amount);

    // Starts from a blank entry, so a field not assigned below takes its default instead of the
    // original's value.
    JournalEntry e;
    e.id = original.id;
    e.docNumber = original.docNumber;
    e.invoiceId = original.invoiceId;
    e.documentId = original.documentId;
    e.reversalOfId = original.reversalOfId;
    e.createdAt = original.createdAt;
    e.bookingDate = values.date;
    e.documentDate = values.date;
    e.accountChannel = values.channel;
    e.debitAccount = values.debitAccount;
    e.creditAccount = values.creditAccount;
    e.taxCase = values.taxCase;
    e.contactId = values.contactId;
    e.netAmount = split.net;
    e.taxAmount = split.tax;
    e.grossAmount = split.gross;
    e.taxRate = split.rate;
    e.description = values.text.trimmed();
    e.isLocked = false;
    return e;
}

}  // namespace kassolto
