/*
 * Computes the depreciation and book value of an asset from its purchase date, net cost, method
 * and useful life, and converts the asset to and from a database row. The yearly amount is the
 * basis: the book value adds up those amounts from the purchase year on, so the two figures agree
 * to the cent.
 */
#include "models/asset_item.h"

#include <QStringList>
#include <algorithm>

#include "models/money.h"

namespace kassolto {

namespace {

struct PurchaseStart {
    int year;
    int month;
};

// An unreadable year counts as the year asked for, an unreadable month as January.
PurchaseStart purchaseStart(const QString& purchaseDate, int askedYear) {
    // "2024-07-15" gives year 2024 and month 7. The day is not used, so a purchase counts for its
    // whole month.
    const QStringList pieces = purchaseDate.split(QLatin1Char('-'));
    bool ok = false;
    int year = pieces.value(0).toInt(&ok);
    if (!ok) year = askedYear;
    int month = 1;
    if (pieces.size() > 1) {
        month = pieces.at(1).toInt(&ok);
        if (!ok) month = 1;
    }
    return {year, month};
}

}  // namespace

double AssetItem::annualAfaForYear(int year) const {
    const PurchaseStart start = purchaseStart(purchaseDate, year);
    if (year < start.year) return 0.0;
    if (acquisitionNet <= 0) return 0.0;
    // The full cost falls into the purchase year, whatever the month or useful life.
    if (depreciationMethod == QLatin1String("GWG")) {
        return year == start.year ? money::roundCents(acquisitionNet) : 0.0;
    }
    // Five equal parts, from the purchase year to the fourth year after it, independent of month
    // and useful life: 1000 bought in 2023 gives 200 for each year from 2023 to 2027.
    if (depreciationMethod == QLatin1String("POOL_5Y")) {
        if (year > start.year + 4) return 0.0;
        return money::roundCents(acquisitionNet / 5.0);
    }
    // A useful life of 0 or less counts as one year, which also keeps the divisor below from being
    // 0.
    const qint64 totalMonths = 12 * std::max<qint64>(usefulLifeYears, 1);
    // A readable month may still lie outside the calendar, such as 0 or 13; clamping keeps the
    // first year between 1 and 12 months.
    const int month = std::clamp(start.month, 1, 12);
    qint64 months = 0;
    if (year == start.year) {
        months = 13 - month;
    } else {
        // The months left after the first year and the full years since. For 3 years from July
        // 2023, 36 months: 2023 takes 13 - 7 = 6, 2024 has 30 left and takes 12, 2025 has 18 and
        // takes 12, 2026 takes the last 6, and 2027 has -6 left and gets 0.
        const qint64 rest = totalMonths - (13 - month) - 12 * qint64(year - start.year - 1);
        if (rest <= 0) return 0.0;
        months = std::min<qint64>(rest, 12);
    }
    return money::roundCents(acquisitionNet / double(totalMonths) * double(months));
}

double AssetItem::bookValueAtEndOfYear(int year) const {
    const PurchaseStart start = purchaseStart(purchaseDate, year);
    if (year < start.year) return 0.0;
    double booked = 0.0;
    // Adds amounts already rounded, so a residue can remain: 1000 over 3 years from January books
    // 3 * 333.33 = 999.99. The tolerance below turns a tiny or negative rest into 0.
    for (int y = start.year; y <= year; ++y) booked += annualAfaForYear(y);
    const double rest = acquisitionNet - booked;
    return rest > money::kWideTolerance ? money::roundCents(rest) : 0.0;
}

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
    // The id is left out while the asset has none, so the row carries no id column for a new
    // record.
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
