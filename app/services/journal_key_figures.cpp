#include "services/journal_key_figures.h"

#include <QHash>
#include <QSet>

namespace kassolto {

JournalKeyFigures JournalKeyFigures::compute(const std::vector<JournalEntry>& entries,
                                             int fiscalYear,
                                             const std::vector<AccountItem>& accounts) {
    QSet<QString> cashNumbers;
    QSet<QString> bankNumbers;
    QHash<QString, QString> types;
    for (const AccountItem& account : accounts) {
        if (account.accountType == QLatin1String("CASH")) cashNumbers.insert(account.accountNumber);
        if (account.accountType == QLatin1String("BANK")) bankNumbers.insert(account.accountNumber);
        if (!types.contains(account.accountNumber))
            types.insert(account.accountNumber, account.accountType);
    }
    const auto isMoney = [](const QString& type) {
        return type == QLatin1String("BANK") || type == QLatin1String("CASH");
    };
    const auto isCostSide = [](const QString& type) {
        return type == QLatin1String("EXPENSE") || type == QLatin1String("ASSET");
    };

    const QString prefix = QString::number(fiscalYear) + QLatin1Char('-');
    JournalKeyFigures k;
    for (const JournalEntry& e : entries) {
        if (!e.bookingDate.startsWith(prefix)) continue;
        ++k.yearCount;
        if (!e.isLocked) ++k.openCount;

        if (cashNumbers.contains(e.debitAccount)) k.cash += e.grossAmount;
        if (cashNumbers.contains(e.creditAccount)) k.cash -= e.grossAmount;
        if (bankNumbers.contains(e.debitAccount)) k.bank += e.grossAmount;
        if (bankNumbers.contains(e.creditAccount)) k.bank -= e.grossAmount;

        if (e.taxAmount == 0.0) continue;
        const QString d = types.value(e.debitAccount);
        const QString c = types.value(e.creditAccount);
        const bool debitMoney =
            cashNumbers.contains(e.debitAccount) || bankNumbers.contains(e.debitAccount);
        const bool creditMoney =
            cashNumbers.contains(e.creditAccount) || bankNumbers.contains(e.creditAccount);
        if (isMoney(d) && isMoney(c)) continue;
        if (c == QLatin1String("REVENUE") || d == QLatin1String("REVENUE")) {
            k.outputTax += e.taxAmount;
        } else if (isCostSide(d) || isCostSide(c)) {
            k.inputTax += e.taxAmount;
        } else if (debitMoney) {
            k.outputTax += e.taxAmount;
        } else if (creditMoney) {
            k.inputTax += e.taxAmount;
        }
    }
    return k;
}

}  // namespace kassolto
