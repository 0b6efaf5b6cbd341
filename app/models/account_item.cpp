/*
 * Builds an account from a database row, column by column.
 */
#include "models/account_item.h"

namespace kassolto {

AccountItem AccountItem::fromMap(const Row& row) {
    using namespace rowread;
    // The fallbacks passed below repeat the struct's own initialisers. Change both together, or a
    // row lacking a column would differ from a default account.
    AccountItem a;
    a.id = optionalInteger(row, u"id");
    a.chartCode = text(row, u"chart_code", QStringLiteral("SKR03"));
    a.accountNumber = text(row, u"account_number");
    a.name = text(row, u"name");
    a.accountType = text(row, u"account_type", QStringLiteral("EXPENSE"));
    a.defaultTaxRate = number(row, u"default_tax_rate", 0.0);
    a.taxCase = text(row, u"tax_case", QStringLiteral("EXEMPT"));
    a.ustvaCode = text(row, u"ustva_code");
    a.euerLine = text(row, u"euer_line");
    a.isActive = flag(row, u"is_active", true);
    return a;
}

}  // namespace kassolto
