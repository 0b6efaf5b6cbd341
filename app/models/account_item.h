#pragma once

#include <QString>
#include <optional>

#include "models/row.h"

namespace kassolto {

// One account of a chart (table accounts). Written only by the seed and insertCustomAccount.
struct AccountItem {
    std::optional<qint64> id;
    QString chartCode = QStringLiteral("SKR03");
    QString accountNumber;
    QString name;
    QString accountType = QStringLiteral("EXPENSE");
    double defaultTaxRate = 0.0;
    QString taxCase = QStringLiteral("EXEMPT");
    QString ustvaCode;
    QString euerLine;
    bool isActive = true;

    static AccountItem fromMap(const Row& row);
    bool operator==(const AccountItem&) const = default;
};

}  // namespace kassolto
