#pragma once

#include <QString>
#include <optional>

#include "models/row.h"

namespace kassolto {

// A fixed asset (table assets). Depreciation is always computed from these fields, never stored.
struct AssetItem {
    std::optional<qint64> id;
    QString assetNumber;
    QString name;
    QString category = QStringLiteral("EDV");
    QString purchaseDate;
    double acquisitionNet = 0.0;
    qint64 usefulLifeYears = 3;
    QString depreciationMethod = QStringLiteral("LINEAR");
    QString assetAccount = QStringLiteral("0420");
    QString depreciationAccount = QStringLiteral("4830");
    qint64 lastBookedYear = 0;
    QString notes;

    // Depreciation of one calendar year, rounded to cents; 0 when nothing falls into it.
    double annualAfaForYear(int year) const;
    // Remaining book value on 31 December of the year, rounded to cents; never negative.
    double bookValueAtEndOfYear(int year) const;

    static AssetItem fromMap(const Row& row);
    Row toMap() const;
    bool operator==(const AssetItem&) const = default;
};

}  // namespace kassolto
