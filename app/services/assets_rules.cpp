/*
 * Holds the choice lists, the defaults and the rules for assets and their yearly depreciation. A
 * form filled with these codes goes through buildAsset, which checks and converts it into an
 * AssetItem. For a year's booking, depreciationCandidates picks the assets through
 * qualifiesForYear, and depreciationTotal and depreciationText then work on that choice, so all of
 * them need the same year. Apart from the two constant lists no state is kept.
 */
#include "services/assets_rules.h"

#include <algorithm>

#include "models/money.h"

namespace kassolto {

// Built on the first call and kept until the program ends, so the reference stays valid.
// categoryLife compares the same codes; a changed code has to be changed there too.
const std::vector<AssetsCodeLabel>& AssetsRules::categories() {
    static const std::vector<AssetsCodeLabel> list = {
        {QStringLiteral("EDV"), QStringLiteral("EDV / Computer")},
        {QStringLiteral("MASCHINEN"), QStringLiteral("Maschinen / Plotter / Geräte")},
        {QStringLiteral("BUERO"), QStringLiteral("Büroausstattung / Möbel")},
        {QStringLiteral("FAHRZEUG"), QStringLiteral("Geschäftsfahrzeug")},
        {QStringLiteral("SOFTWARE"), QStringLiteral("Software / Lizenzen")},
    };
    return list;
}

// The codes are compared again in registerMethodLabel and defaultsForMethod, where an unknown one
// is treated as linear.
const std::vector<AssetsCodeLabel>& AssetsRules::methods() {
    static const std::vector<AssetsCodeLabel> list = {
        {QStringLiteral("LINEAR"), QStringLiteral("Linear (zeitanteilig nach Monaten)")},
        {QStringLiteral("GWG"),
         QStringLiteral("GWG Sofortabschreibung (bis 800 € netto, § 6 Abs. 2 EStG)")},
        {QStringLiteral("POOL_5Y"),
         QStringLiteral("Sammelposten (250 € bis 1.000 € netto, 5 Jahre Pool-AfA)")},
    };
    return list;
}

QString AssetsRules::registerMethodLabel(const QString& method) {
    if (method == QLatin1String("GWG")) return QStringLiteral("GWG Sofort-AfA (§ 6 Abs. 2 EStG)");
    if (method == QLatin1String("POOL_5Y"))
        return QStringLiteral("Sammelposten (5 Jahre Pool-AfA)");
    return QStringLiteral("Linear (zeitanteilig nach Monaten)");
}

// The accounts are text because a number would lose the leading zero of "0670". The third value is
// "1" for GWG, "5" for POOL_5Y and empty for every other method.
AssetsMethodDefaults AssetsRules::defaultsForMethod(const QString& method, bool skr04) {
    if (method == QLatin1String("GWG")) {
        return skr04 ? AssetsMethodDefaults{QStringLiteral("0670"), QStringLiteral("6260"),
                                            QStringLiteral("1")}
                     : AssetsMethodDefaults{QStringLiteral("0480"), QStringLiteral("4855"),
                                            QStringLiteral("1")};
    }
    if (method == QLatin1String("POOL_5Y")) {
        return skr04 ? AssetsMethodDefaults{QStringLiteral("0675"), QStringLiteral("6264"),
                                            QStringLiteral("5")}
                     : AssetsMethodDefaults{QStringLiteral("0485"), QStringLiteral("4862"),
                                            QStringLiteral("5")};
    }
    return skr04 ? AssetsMethodDefaults{QStringLiteral("0650"), QStringLiteral("6220"), {}}
                 : AssetsMethodDefaults{QStringLiteral("0420"), QStringLiteral("4830"), {}};
}

// EDV, SOFTWARE and unknown codes all get 3.
int AssetsRules::categoryLife(const QString& category) {
    if (category == QLatin1String("FAHRZEUG")) return 6;
    if (category == QLatin1String("MASCHINEN") || category == QLatin1String("BUERO")) return 5;
    return 3;
}

// Always gives 1 to 50: " 7 " gives 7, "0" gives 1 and "80" gives 50. Text that is no whole
// number, such as "" or "7,5", or one too large for 64 bits gives 3.
qint64 AssetsRules::usefulLifeFromText(const QString& text) {
    bool ok = false;
    qint64 years = text.trimmed().toLongLong(&ok, 10);
    if (!ok) years = 3;
    return std::clamp<qint64>(years, 1, 50);
}

// Returns nothing when the name is blank or the amount is not positive. An amount that can't be
// parsed becomes 0.0 and is turned down by the same check.
std::optional<AssetItem> AssetsRules::buildAsset(const AssetsForm& form,
                                                 const QString& fetchedNumber) {
    const QString name = form.name.trimmed();
    const double net = money::parseUserAmount(form.netText).value_or(0.0);
    if (name.isEmpty() || net <= 0.0) return std::nullopt;

    const QString number = form.number.trimmed();
    AssetItem asset;
    // A number typed by the user wins over the fetched one.
    asset.assetNumber = number.isEmpty() ? fetchedNumber : number;
    asset.name = name;
    asset.category = form.category;
    asset.purchaseDate = form.purchaseDate;
    asset.acquisitionNet = money::roundCents(net);
    asset.usefulLifeYears = usefulLifeFromText(form.usefulLifeText);
    asset.depreciationMethod = form.method;
    asset.assetAccount = form.assetAccount;
    asset.depreciationAccount = form.expenseAccount;
    // Marks an asset with no booked year, so the year check in qualifiesForYear passes for any
    // positive year.
    asset.lastBookedYear = 0;
    asset.notes = form.notes.trimmed();
    return asset;
}

// The strict comparison keeps a year from being booked twice: with 2023 as the last booked year,
// 2024 qualifies and 2023 doesn't. Amounts not above kMinimumAfa are left out.
bool AssetsRules::qualifiesForYear(const AssetItem& asset, int year) {
    return asset.lastBookedYear < year && asset.annualAfaForYear(year) > kMinimumAfa;
}

std::vector<AssetItem> AssetsRules::depreciationCandidates(const std::vector<AssetItem>& assets,
                                                           int year) {
    std::vector<AssetItem> result;
    for (const AssetItem& asset : assets) {
        if (qualifiesForYear(asset, year)) result.push_back(asset);
    }
    return result;
}

// Doesn't filter again: every asset passed in counts, so the list should come from
// depreciationCandidates for the same year.
double AssetsRules::depreciationTotal(const std::vector<AssetItem>& candidates, int year) {
    double total = 0.0;
    for (const AssetItem& asset : candidates) total += asset.annualAfaForYear(year);
    return total;
}

// Gives for example "AfA 2024 (LINEAR): 17 – Drucker". The single arg call fills all places in one
// pass, so a "%1" inside a name stays as it is.
QString AssetsRules::depreciationText(const AssetItem& asset, int year) {
    return QStringLiteral("AfA %1 (%2): %3 – %4")
        .arg(QString::number(year), asset.depreciationMethod, asset.assetNumber, asset.name);
}

}  // namespace kassolto
