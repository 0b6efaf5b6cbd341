/*
 * Moves contact data between the dialog's text inputs and the stored record. Inputs are filled
 * from defaults or from an existing contact, and toRecord cleans them on the way back. It does not
 * check the names itself, so validationError has to be asked beforehand.
 */
#include "services/contacts_form.h"

#include <QRegularExpression>

#include "models/vat_id.h"

namespace kassolto {

const QString& ContactsForm::missingNameMessage() {
    static const QString text =
        QStringLiteral("Bitte mindestens einen Firmennamen oder Vor- und Nachnamen eingeben.");
    return text;
}

ContactsForm::Inputs ContactsForm::forNewContact(const QString& contactNumber) {
    Inputs inputs;
    inputs.contactNumber = contactNumber;
    return inputs;
}

ContactsForm::Inputs ContactsForm::fromContact(const ContactRecord& c) {
    Inputs inputs;
    inputs.contactType = c.contactType;
    inputs.contactNumber = c.contactNumber;
    // The term is edited as text; paymentTermDays turns it back into a number in toRecord.
    inputs.paymentTerm = QString::number(c.paymentTermDays);
    inputs.companyName = c.companyName;
    inputs.firstName = c.firstName;
    inputs.lastName = c.lastName;
    inputs.street = c.street;
    inputs.zipCode = c.zipCode;
    inputs.city = c.city;
    inputs.country = c.country;
    inputs.vatId = c.vatId;
    inputs.taxNumber = c.taxNumber;
    inputs.leitwegId = c.leitwegId;
    inputs.email = c.email;
    inputs.iban = c.iban;
    return inputs;
}

std::optional<QString> ContactsForm::validationError(const Inputs& inputs) {
    if (inputs.companyName.trimmed().isEmpty() && inputs.firstName.trimmed().isEmpty() &&
        inputs.lastName.trimmed().isEmpty()) {
        return missingNameMessage();
    }
    return std::nullopt;
}

qint64 ContactsForm::paymentTermDays(const QString& text) {
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    // Text such as "30 Tage" or an empty input gives 14, while "-5" passes as -5.
    if (!wholeNumber.match(trimmed).hasMatch()) return 14;
    bool ok = false;
    const qint64 days = trimmed.toLongLong(&ok);
    // After the pattern test, the conversion can fail only on a number too large for 64 bits.
    return ok ? days : 14;
}

ContactRecord ContactsForm::toRecord(const Inputs& in, std::optional<qint64> id) {
    ContactRecord c;
    c.id = id;
    c.contactType = in.contactType;
    c.contactNumber = in.contactNumber.trimmed();
    c.companyName = in.companyName.trimmed();
    c.firstName = in.firstName.trimmed();
    c.lastName = in.lastName.trimmed();
    // Built from the trimmed parts, so it must follow the three assignments above.
    c.name = ContactRecord::buildDisplayName(c.companyName, c.firstName, c.lastName);
    c.street = in.street.trimmed();
    c.zipCode = in.zipCode.trimmed();
    c.city = in.city.trimmed();
    // " at " becomes "AT"; a blank input becomes "DE".
    const QString country = in.country.trimmed().toUpper();
    c.country = country.isEmpty() ? QStringLiteral("DE") : country;
    c.email = in.email.trimmed();
    c.vatId = normalizedVatId(in.vatId);
    c.taxNumber = in.taxNumber.trimmed();
    c.leitwegId = in.leitwegId.trimmed();
    c.paymentTermDays = paymentTermDays(in.paymentTerm);
    c.iban = in.iban.trimmed();
    return c;
}

// No value means that the number in the dialog stays. That also holds when no look-up function was
// given.
std::optional<QString> ContactsForm::numberAfterTypeChange(
    bool isNewContact, const QString& newType,
    const std::function<QString(const QString&)>& nextNumber) {
    if (!isNewContact || !nextNumber) return std::nullopt;
    try {
        return nextNumber(newType);
    } catch (...) {
        return std::nullopt;  // the typed number stays, without a word
    }
}

}  // namespace kassolto
