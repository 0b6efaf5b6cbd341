#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "models/contact_record.h"

namespace kassolto {

// The inputs of the contact dialog and how they become a ContactRecord.
class ContactsForm {
  public:
    struct Inputs {
        QString contactType = QStringLiteral("CUSTOMER");
        QString contactNumber;
        QString paymentTerm = QStringLiteral("14");
        QString companyName;
        QString firstName;
        QString lastName;
        QString street;
        QString zipCode;
        QString city;
        QString country = QStringLiteral("DE");
        QString vatId;
        QString taxNumber;
        QString leitwegId;
        QString email;
        QString iban;
    };

    static const QString& missingNameMessage();

    // A new contact: the defaults with the number drawn for CUSTOMER.
    static Inputs forNewContact(const QString& contactNumber);
    // An existing contact: every input holds its stored field.
    static Inputs fromContact(const ContactRecord& contact);

    // The message when company, first and last name are all empty after trimming.
    static std::optional<QString> validationError(const Inputs& inputs);
    // The record to store; id: the existing contact's id, none for a new one.
    static ContactRecord toRecord(const Inputs& inputs, std::optional<qint64> id);
    // A whole number with an optional sign, trimmed; anything else gives 14.
    static qint64 paymentTermDays(const QString& text);

    // The number after the type changed to newType: a new contact takes the next number of
    // that type; an existing one keeps its number, and so does a failed look-up (none).
    static std::optional<QString> numberAfterTypeChange(
        bool isNewContact, const QString& newType,
        const std::function<QString(const QString&)>& nextNumber);
};

}  // namespace kassolto
