/*
 * Adds up bookings into cash and bank movements and into output and input tax, judging each
 * booking by the kinds of its two accounts. Tally first turns the account list into a lookup by
 * number, then add takes the bookings one at a time and keeps the running result in k. compute
 * selects by the year in the booking date, while computeRows trusts the positions it is given;
 * both share the same sums.
 */
#include "services/journal_key_figures.h"

#include <QHash>

namespace kassolto {

namespace {

bool isMoney(const QString& type) {
    return type == QLatin1String("BANK") || type == QLatin1String("CASH");
}

bool isCostSide(const QString& type) {
    return type == QLatin1String("EXPENSE") || type == QLatin1String("ASSET");
}

// What the sums need of an account number, looked up once per booking side: whether any
// account of that number is a cash or bank account, and the type of the first one.
struct AccountRole {
    bool cash = false;
    bool bank = false;
    QString type;
};

class Tally {
  public:
    explicit Tally(const std::vector<AccountItem>& accounts) {
        for (const AccountItem& account : accounts) {
            const auto it = m_roles.constFind(account.accountNumber);
            // The first account of a number fixes the type; later ones with that number only add
            // flags. The reference is used before the next insert, which could move the stored
            // roles.
            AccountRole& role = it == m_roles.constEnd()
                                    ? *m_roles.insert(account.accountNumber,
                                                      AccountRole{false, false, account.accountType})
                                    : m_roles[account.accountNumber];
            if (account.accountType == QLatin1String("CASH")) role.cash = true;
            if (account.accountType == QLatin1String("BANK")) role.bank = true;
        }
    }

    // One booking of the fiscal year.
    void add(const JournalEntry& e) {
        ++k.yearCount;
        if (!e.isLocked) ++k.openCount;
        const AccountRole& debit = roleOf(e.debitAccount);
        const AccountRole& credit = roleOf(e.creditAccount);
        // Debit adds and credit subtracts: moving 100 from cash to bank gives cash -100 and bank
        // +100.
        if (debit.cash) k.cash += e.grossAmount;
        if (credit.cash) k.cash -= e.grossAmount;
        if (debit.bank) k.bank += e.grossAmount;
        if (credit.bank) k.bank -= e.grossAmount;

        if (e.taxAmount == 0.0) return;
        const QString& d = debit.type;
        const QString& c = credit.type;
        // A transfer between money accounts counts for neither tax sum, even if it carries a tax
        // amount.
        if (isMoney(d) && isMoney(c)) return;
        // The order decides: a revenue account on either side wins over a cost account. Only when
        // neither is present does the money side decide, so 119 paid from the bank to a LIABILITY
        // account with 19 tax adds 19 to input tax.
        if (c == QLatin1String("REVENUE") || d == QLatin1String("REVENUE")) {
            k.outputTax += e.taxAmount;
        } else if (isCostSide(d) || isCostSide(c)) {
            k.inputTax += e.taxAmount;
        } else if (debit.cash || debit.bank) {
            k.outputTax += e.taxAmount;
        } else if (credit.cash || credit.bank) {
            k.inputTax += e.taxAmount;
        }
    }

    JournalKeyFigures k;

  private:
    const AccountRole& roleOf(const QString& number) const {
        // An unknown number gets a role without type or flags; the booking still counts in
        // yearCount and openCount.
        const auto it = m_roles.constFind(number);
        return it == m_roles.constEnd() ? m_none : *it;
    }

    QHash<QString, AccountRole> m_roles;
    AccountRole m_none;
};

}  // namespace

JournalKeyFigures JournalKeyFigures::compute(const std::vector<JournalEntry>& entries,
                                             int fiscalYear,
                                             const std::vector<AccountItem>& accounts) {
    // The dash ends the year, so 202 does not match "2024-05-01".
    const QString prefix = QString::number(fiscalYear) + QLatin1Char('-');
    Tally tally(accounts);
    for (const JournalEntry& e : entries) {
        if (e.bookingDate.startsWith(prefix)) tally.add(e);
    }
    return tally.k;
}

JournalKeyFigures JournalKeyFigures::computeRows(const std::vector<JournalEntry>& entries,
                                                 const std::vector<int>& yearRows,
                                                 const std::vector<AccountItem>& accounts) {
    Tally tally(accounts);
    // Each position must be a valid index into entries, as no range check is made; one given twice
    // counts twice.
    for (int position : yearRows) tally.add(entries[static_cast<size_t>(position)]);
    return tally.k;
}

}  // namespace kassolto
