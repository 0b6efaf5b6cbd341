/*
 * Works out when a recurring booking template is due, which amounts, tax case and accounts a
 * posting gets, and how dialog input becomes a template. buildTemplate stores gross, net and rate
 * but no tax; postingAmounts later derives the tax from the stored amounts. The results depend on
 * the arguments alone, so the caller supplies today's date, the account lists and the
 * small-business flag.
 */
#include "services/recurring_rules.h"

#include <QDate>

#include "models/clock.h"
#include "models/money.h"

namespace kassolto {

// Text order equals date order only for yyyy-MM-dd values. An empty date sorts before any day and
// counts as due, so hasReadableDueDate has to be asked separately.
bool RecurringRules::isDue(const RecurringBookingItem& item, const QString& todayIso) {
    return item.isActive && item.nextDueDate <= todayIso;
}

bool RecurringRules::hasReadableDueDate(const RecurringBookingItem& item) {
    return isIsoDate(item.nextDueDate);
}

QString RecurringRules::unreadableDueDateLine(const UnreadableDueDate& skipped) {
    // Both texts go in through one arg call, so a "%2" inside a title stays as typed.
    return QStringLiteral("Dauerbuchung %1: ungültiges Fälligkeitsdatum %2.")
        .arg(skipped.title, skipped.value);
}

RecurringRules::RowStatus RecurringRules::rowStatus(const RecurringBookingItem& item,
                                                    const QString& todayIso) {
    // Paused wins over the date: an inactive template whose due date has passed is not shown as
    // Due.
    if (!item.isActive) return RowStatus::Paused;
    return isDue(item, todayIso) ? RowStatus::Due : RowStatus::Active;
}

// Works in bands instead of comparing doubles for equality: 19.0 gives STANDARD, 7.0 REDUCED and
// 0.0 EXEMPT.
QString RecurringRules::taxCaseForRate(double rate) {
    if (rate >= 18.0) return QStringLiteral("STANDARD");
    if (rate >= 6.0) return QStringLiteral("REDUCED");
    return QStringLiteral("EXEMPT");
}

RecurringPostingAmounts RecurringRules::postingAmounts(const RecurringBookingItem& item,
                                                       bool smallBusiness) {
    RecurringPostingAmounts amounts;
    amounts.gross = money::roundCents(item.grossAmount);
    // The stored net and rate are ignored here, so a template saved with 19 % is posted untaxed
    // while the flag is set.
    if (smallBusiness) {
        amounts.rate = 0.0;
        amounts.net = amounts.gross;
        amounts.tax = 0.0;
        amounts.taxCase = QStringLiteral("KLEINUNTERNEHMER");
        return amounts;
    }
    amounts.rate = item.taxRate;
    amounts.net = money::roundCents(item.netAmount);
    // Taking the difference keeps net plus tax equal to gross: 100.00 less 84.03 gives 15.97.
    // Rounding again removes the floating-point residue of the subtraction.
    amounts.tax = money::roundCents(amounts.gross - amounts.net);
    amounts.taxCase = taxCaseForRate(amounts.rate);
    return amounts;
}

std::optional<AccountItem> RecurringRules::moneyAccount(const std::vector<AccountItem>& accounts,
                                                        const QString& channel) {
    if (accounts.empty()) return std::nullopt;
    // Any channel other than CASH looks for a BANK account; among several matches the list order
    // decides.
    const QString type =
        channel == QLatin1String("CASH") ? QStringLiteral("CASH") : QStringLiteral("BANK");
    for (const AccountItem& account : accounts) {
        if (account.accountType == type) return account;
    }
    return accounts.front();
}

QString RecurringRules::startAccount(const QString& chartCode,
                                     const std::vector<AccountItem>& expenseAccounts) {
    const QString preferred =
        chartCode == QLatin1String("SKR04") ? QStringLiteral("6805") : QStringLiteral("4920");
    // With an empty expense list the preferred number comes back unchecked, so the result need not
    // exist in the chart.
    return accountAmongChoices(preferred, expenseAccounts);
}

QString RecurringRules::accountAmongChoices(const QString& current,
                                            const std::vector<AccountItem>& choices) {
    if (choices.empty()) return current;
    for (const AccountItem& account : choices) {
        if (account.accountNumber == current) return current;
    }
    return choices.front().accountNumber;
}

std::vector<AccountItem> RecurringRules::accountsOfType(const std::vector<AccountItem>& accounts,
                                                        const QString& type) {
    std::vector<AccountItem> result;
    for (const AccountItem& account : accounts) {
        if (account.accountType == type) result.push_back(account);
    }
    return result;
}

std::vector<RecurringTaxRateChoice> RecurringRules::taxRateChoices(bool smallBusiness) {
    if (smallBusiness) return {{QStringLiteral("0 % (§ 19 UStG)"), 0.0}};
    return {{QStringLiteral("19 % USt/VSt"), 19.0},
            {QStringLiteral("7 % USt/VSt"), 7.0},
            {QStringLiteral("0 % steuerfrei"), 0.0}};
}

std::optional<RecurringBookingItem> RecurringRules::buildTemplate(const RecurringTemplateForm& form,
                                                                  bool smallBusiness) {
    const QString title = form.title.trimmed();
    // Text that cannot be parsed becomes 0.0 and is turned away by the same test as a zero or
    // negative amount.
    const double gross = money::parseUserAmount(form.grossText).value_or(0.0);
    if (title.isEmpty() || gross <= 0.0) return std::nullopt;

    const double rate = smallBusiness ? 0.0 : form.rate;
    // The rate is a percentage and the input a gross amount: 119.00 at 19 % is divided by 1.19 and
    // gives 100.00. Without a rate, net equals gross.
    const double net = rate > 0.0 ? gross / (1.0 + rate / 100.0) : gross;
    RecurringBookingItem item;
    item.title = title;
    item.interval = form.interval;
    item.nextDueDate = form.firstDueDate;
    item.accountChannel = form.channel;
    item.isIncome = form.income;
    item.counterAccount = form.account;
    item.netAmount = money::roundCents(net);
    item.taxRate = rate;
    item.grossAmount = money::roundCents(gross);
    item.isActive = true;
    return item;
}

QString RecurringRules::intervalLabel(const QString& interval) {
    if (interval == QLatin1String("QUARTERLY")) return QStringLiteral("Vierteljährlich");
    if (interval == QLatin1String("HALF_YEARLY")) return QStringLiteral("Halbjährlich");
    if (interval == QLatin1String("YEARLY")) return QStringLiteral("Jährlich");
    // MONTHLY and any unknown value share this label.
    return QStringLiteral("Monatlich");
}

QString RecurringRules::channelWord(const QString& channel) {
    return channel == QLatin1String("CASH") ? QStringLiteral("Kasse") : QStringLiteral("Bank");
}

}  // namespace kassolto
