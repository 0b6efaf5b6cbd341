/*
 * Holds one contacts row in memory: fromMap builds the struct from a Row and toMap turns it back
 * into one.
 */
#pragma once

#include <QString>
#include <optional>

#include "models/row.h"

namespace kassolto {

// One customer or supplier (table contacts).
struct ContactRecord {
    // Optional, so a contact without an id stays distinct from one whose id is 0.
    std::optional<qint64> id;
    QString contactType = QStringLiteral("CUSTOMER");
    QString contactNumber;
    QString companyName;
    QString firstName;
    QString lastName;
    QString name;  // display name
    QString street;
    QString zipCode;
    QString city;
    QString country = QStringLiteral("DE");
    QString email;
    QString vatId;
    QString taxNumber;
    QString leitwegId;
    qint64 paymentTermDays = 14;
    QString iban;

    static QString buildDisplayName(const QString& companyName, const QString& firstName,
                                    const QString& lastName, const QString& fallback = {});
    QString personFullName() const;

    static ContactRecord fromMap(const Row& row);
    Row toMap() const;
    // Compares the id too, so a stored contact and an otherwise equal one without an id count as
    // different.
    bool operator==(const ContactRecord&) const = default;
};

}  // namespace kassolto
