#pragma once

#include <QString>

#include "models/row.h"

namespace kassolto {

// The single settings row (table company_settings, id 1).
struct CompanySettings {
    qint64 id = 1;
    QString companyName = QStringLiteral("Veltrano Musterbetrieb");
    QString ownerName;
    QString street;
    QString zipCode;
    QString city;
    QString country = QStringLiteral("DE");
    QString taxNumber;
    QString vatId;
    QString leitwegId;
    QString iban;
    QString bic;
    QString chartOfAccounts = QStringLiteral("SKR03");
    QString accountingMethod = QStringLiteral("EUR");
    QString taxMode = QStringLiteral("REGEL");
    QString lockedUntilDate;  // yyyy-MM-dd, '' for no period lock

    // The constant default record: the main window starts with it and it stands in for a
    // missing row.
    static const CompanySettings& defaults();

    static CompanySettings fromMap(const Row& row);
    Row toMap() const;
    bool operator==(const CompanySettings&) const = default;
};

}  // namespace kassolto
