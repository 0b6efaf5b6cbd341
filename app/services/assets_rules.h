#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/asset_item.h"

namespace kassolto {

// Accounts (and the useful life, where the method fixes one) a method starts with.
struct AssetsMethodDefaults {
    QString assetAccount;
    QString expenseAccount;
    std::optional<QString> usefulLifeText;  // none: the method leaves the life as it is
};

// What the new-asset dialog collected.
struct AssetsForm {
    QString number;
    QString name;
    QString category = QStringLiteral("EDV");
    QString purchaseDate;
    QString netText;
    QString usefulLifeText = QStringLiteral("3");
    QString method = QStringLiteral("LINEAR");
    QString assetAccount;
    QString expenseAccount;
    QString notes;
};

struct AssetsCodeLabel {
    QString code;
    QString label;
};

// The rules of the fixed-asset register and its yearly depreciation, without storage or
// widgets.
class AssetsRules {
  public:
    static constexpr double kMinimumAfa = 0.009;

    static const std::vector<AssetsCodeLabel>& categories();
    // The dialog's labels of the three methods.
    static const std::vector<AssetsCodeLabel>& methods();
    // The register's label; every unknown method is linear.
    static QString registerMethodLabel(const QString& method);

    static AssetsMethodDefaults defaultsForMethod(const QString& method, bool skr04);
    // Default useful life in years of a category (linear method).
    static int categoryLife(const QString& category);
    // Whole years; 3 when the text is no whole number; clamped to 1..50.
    static qint64 usefulLifeFromText(const QString& text);

    // The asset to store, or nothing when the name is empty or the net cost is not above 0.
    // An empty number text takes fetchedNumber.
    static std::optional<AssetItem> buildAsset(const AssetsForm& form,
                                               const QString& fetchedNumber);

    // Not yet booked for the year and with something to depreciate in it, in the given order.
    static bool qualifiesForYear(const AssetItem& asset, int year);
    static std::vector<AssetItem> depreciationCandidates(const std::vector<AssetItem>& assets,
                                                         int year);
    static double depreciationTotal(const std::vector<AssetItem>& candidates, int year);
    // "AfA <y> (<method>): <number> – <name>"
    static QString depreciationText(const AssetItem& asset, int year);
};

}  // namespace kassolto
