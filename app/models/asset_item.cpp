#include "models/asset_item.h"

namespace kassolto {

AssetItem AssetItem::fromMap(const Row& row) {
    using namespace rowread;
    AssetItem a;
    a.id = optionalInteger(row, u"id");
    a.assetNumber = text(row, u"asset_number");
    a.name = text(row, u"name");
    a.category = text(row, u"category", QStringLiteral("EDV"));
    a.purchaseDate = text(row, u"purchase_date");
    a.acquisitionNet = number(row, u"acquisition_net", 0.0);
    a.usefulLifeYears = integer(row, u"useful_life_years", 3);
    a.depreciationMethod = text(row, u"depreciation_method", QStringLiteral("LINEAR"));
    a.assetAccount = text(row, u"asset_account", QStringLiteral("0420"));
    a.depreciationAccount = text(row, u"depreciation_account", QStringLiteral("4830"));
    a.lastBookedYear = integer(row, u"last_booked_year", 0);
    a.notes = text(row, u"notes");
    return a;
}

Row AssetItem::toMap() const {
    Row row;
    if (id) row.set(QStringLiteral("id"), *id);
    row.set(QStringLiteral("asset_number"), assetNumber);
    row.set(QStringLiteral("name"), name);
    row.set(QStringLiteral("category"), category);
    row.set(QStringLiteral("purchase_date"), purchaseDate);
    row.set(QStringLiteral("acquisition_net"), acquisitionNet);
    row.set(QStringLiteral("useful_life_years"), usefulLifeYears);
    row.set(QStringLiteral("depreciation_method"), depreciationMethod);
    row.set(QStringLiteral("asset_account"), assetAccount);
    row.set(QStringLiteral("depreciation_account"), depreciationAccount);
    row.set(QStringLiteral("last_booked_year"), lastBookedYear);
    row.set(QStringLiteral("notes"), notes);
    return row;
}

}  // namespace kassolto
