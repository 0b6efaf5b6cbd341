/*
 * Builds the texts under which accounts are shown and narrows an account list by type and typed
 * text. The methods are static and work on their arguments alone, so calls can come in any order.
 * filter runs matches on each account and hands back positions instead of copies, so its result
 * fits only the vector it was made from. Names pass through fixUmlautEncoding both for display and
 * for the search, so a search finds the spelling the user sees.
 */
#include "services/journal_account_filter.h"

#include "models/umlaut_repair.h"

namespace kassolto {

// Built on the first call and kept until the program ends, so callers may hold the reference.
// LIABILITY has a badge below but no chip, so those accounts are listed under "ALL" only.
const std::vector<std::pair<QString, QString>>& JournalAccountFilter::typeFilters() {
    static const std::vector<std::pair<QString, QString>> filters = {
        {QStringLiteral("ALL"), QStringLiteral("Alle Konten")},
        {QStringLiteral("REVENUE"), QStringLiteral("Erlöse")},
        {QStringLiteral("EXPENSE"), QStringLiteral("Ausgaben")},
        {QStringLiteral("BANK"), QStringLiteral("Bank / PayPal")},
        {QStringLiteral("CASH"), QStringLiteral("Kasse")},
        {QStringLiteral("ASSET"), QStringLiteral("Anlagen / VSt")},
        {QStringLiteral("EQUITY"), QStringLiteral("Privat")},
    };
    return filters;
}

QString JournalAccountFilter::typeBadge(const QString& type) {
    if (type == QLatin1String("REVENUE")) return QStringLiteral("Erlös");
    if (type == QLatin1String("EXPENSE")) return QStringLiteral("Aufwand");
    if (type == QLatin1String("BANK")) return QStringLiteral("Bank");
    if (type == QLatin1String("CASH")) return QStringLiteral("Kasse");
    if (type == QLatin1String("ASSET")) return QStringLiteral("Anlage / VSt");
    if (type == QLatin1String("LIABILITY")) return QStringLiteral("USt / Verb.");
    if (type == QLatin1String("EQUITY")) return QStringLiteral("Privat");
    return type;
}

QString JournalAccountFilter::fieldText(const std::vector<AccountItem>& accounts,
                                        const std::optional<QString>& value) {
    if (value) {
        for (const AccountItem& account : accounts) {
            // The first account with the number wins if the list holds it twice.
            if (account.accountNumber == *value) {
                return account.accountNumber + QStringLiteral(" \u2013 ") +
                       fixUmlautEncoding(account.name);
            }
        }
        return *value;
    }
    return QStringLiteral("Konto wählen...");
}

bool JournalAccountFilter::matches(const AccountItem& account, const QString& typeFilter,
                                   const QString& searchText) {
    // Type and text must both fit; "ALL" switches off the type test only.
    if (typeFilter != QLatin1String("ALL") && typeFilter != account.accountType) return false;
    // Both sides are lowered and the ends trimmed, so " BANK " finds "Bank". A blank search keeps
    // every account of the chosen type.
    const QString q = searchText.trimmed().toLower();
    if (q.isEmpty()) return true;
    // One hit in any of the three texts is enough, at any place in it: "20" finds the number
    // "1200".
    return account.accountNumber.toLower().contains(q) ||
           fixUmlautEncoding(account.name).toLower().contains(q) ||
           account.euerLine.toLower().contains(q);
}

std::vector<std::size_t> JournalAccountFilter::filter(const std::vector<AccountItem>& accounts,
                                                      const QString& typeFilter,
                                                      const QString& searchText) {
    std::vector<std::size_t> listed;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (matches(accounts[i], typeFilter, searchText)) listed.push_back(i);
    }
    return listed;
}

QString JournalAccountFilter::rowTitle(const AccountItem& account) {
    return fixUmlautEncoding(account.name);
}

QString JournalAccountFilter::rowSubtitle(const AccountItem& account) {
    // Zero decimals are printed, so a stored rate of 19.0 reads "19 %".
    QString text = typeBadge(account.accountType) + QStringLiteral(" · Standard-Steuer: ") +
                   QString::number(account.defaultTaxRate, 'f', 0) + QStringLiteral(" %");
    if (!account.euerLine.isEmpty()) {
        text += QStringLiteral(" · ") + fixUmlautEncoding(account.euerLine);
    }
    return text;
}

}  // namespace kassolto
