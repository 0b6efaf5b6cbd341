#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "models/account_item.h"

namespace kassolto {

// The rules of the searchable account field: its text, the dialog's type chips, filter and
// row texts.
class JournalAccountFilter {
  public:
    // (filter value, chip text) in the dialog's order; "ALL" first.
    static const std::vector<std::pair<QString, QString>>& typeFilters();
    // Short German text of an account type; unknown types show their code.
    static QString typeBadge(const QString& accountType);

    // "<number> – <name>" for a known account, "Konto wählen..." for none, else the bare value.
    static QString fieldText(const std::vector<AccountItem>& accounts,
                             const std::optional<QString>& value);

    static bool matches(const AccountItem& account, const QString& typeFilter,
                        const QString& searchText);
    // The listed accounts in the given order, as indexes into accounts.
    static std::vector<std::size_t> filter(const std::vector<AccountItem>& accounts,
                                           const QString& typeFilter, const QString& searchText);

    static QString rowTitle(const AccountItem& account);
    // "<badge> · Standard-Steuer: 19 %" plus " · <EÜR line>" when there is one.
    static QString rowSubtitle(const AccountItem& account);
};

}  // namespace kassolto
