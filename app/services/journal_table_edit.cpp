#include "services/journal_table_edit.h"

#include <cmath>

#include "models/money.h"

namespace kassolto {

namespace {

const AccountItem* findAccount(const std::vector<AccountItem>& accounts, const QString& number) {
    if (number.isEmpty()) return nullptr;
    for (const AccountItem& account : accounts) {
        if (account.accountNumber == number) return &account;
    }
    return nullptr;
}

bool isMoney(const AccountItem* account) {
    return account && (account->accountType == QLatin1String("BANK") ||
                       account->accountType == QLatin1String("CASH"));
}

}  // namespace

JournalEditValues JournalEditRules::start(const JournalEntry& entry) {
    JournalEditValues v;
    v.date = entry.bookingDate;
    v.channel = entry.accountChannel;
    v.amountText = QString::number(entry.grossAmount, 'f', 2);
    v.debitAccount = entry.debitAccount;
    v.creditAccount = entry.creditAccount;
    v.taxCase = entry.taxCase;
    v.contactId = entry.contactId;
    v.text = entry.description;
    return v;
}

double JournalEditRules::taxRateForCase(const QString& taxCase) {
    if (taxCase == QLatin1String("STANDARD")) return 19;
    if (taxCase == QLatin1String("REDUCED")) return 7;
    return 0;
}

JournalEditSplit JournalEditRules::grossSplit(const QString& taxCase, double amount) {
    const double rate = taxRateForCase(taxCase);
    const double b = money::roundCents(std::fabs(amount) + 0.0);  // -0 counts as 0
    JournalEditSplit split;
    split.gross = b;
    if (rate > 0) {
        split.net = money::roundCents(b / (rate / 100 + 1));
        split.tax = money::roundCents(b - split.net);
        split.rate = rate;
    } else {
        split.net = b;
    }
    return split;
}

QString JournalEditRules::automaticTaxCase(const std::vector<AccountItem>& accounts,
                                           bool smallBusiness, const QString& creditAccount,
                                           const QString& debitAccount) {
    const AccountItem* debit = findAccount(accounts, debitAccount);
    const AccountItem* credit = findAccount(accounts, creditAccount);
    if (isMoney(debit) && isMoney(credit)) return QStringLiteral("EXEMPT");
    const AccountItem* taxAccount = nullptr;
    if (debit && !isMoney(debit)) {
        taxAccount = debit;
    } else if (credit && !isMoney(credit)) {
        taxAccount = credit;
    }
    if (smallBusiness) {
        return taxAccount && taxAccount->accountType == QLatin1String("REVENUE")
                   ? QStringLiteral("KLEINUNTERNEHMER")
                   : QStringLiteral("EXEMPT");
    }
    if (!taxAccount) return QStringLiteral("EXEMPT");
    return taxAccount->taxCase;
}

JournalEntry JournalEditRules::editedEntry(const JournalEntry& original,
                                           const JournalEditValues& values) {
    const double amount = money::parseUserAmount(values.amountText).value_or(original.grossAmount);
    const JournalEditSplit split = grossSplit(values.taxCase, amount);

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
