/*
 * Converts contacts to and from database rows and keeps the display name in step with company and
 * person. Both directions go through buildDisplayName, so the name is worked out again on reading
 * and on writing and the stored one serves only as a fallback. Rows that hold nothing but a name
 * are turned into company contacts while being read.
 */
#include "models/contact_record.h"

#include <QStringList>

namespace kassolto {
namespace {

// Blank parts are skipped before joining, so a missing first or last name leaves no stray space.
QString joinPerson(const QString& firstName, const QString& lastName) {
    QStringList parts;
    const QString first = firstName.trimmed();
    const QString last = lastName.trimmed();
    if (!first.isEmpty()) parts.append(first);
    if (!last.isEmpty()) parts.append(last);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// Company " Nord " with last name "Adler" gives "Nord (Adler)"; with only one of them present,
// that one stands alone. The fallback counts only when both are blank, and the result is empty
// when it is blank too.
QString ContactRecord::buildDisplayName(const QString& companyName, const QString& firstName,
                                        const QString& lastName, const QString& fallback) {
    const QString company = companyName.trimmed();
    const QString person = joinPerson(firstName, lastName);
    if (!company.isEmpty() && !person.isEmpty()) {
        return company + QStringLiteral(" (") + person + QLatin1Char(')');
    }
    if (!company.isEmpty()) return company;
    if (!person.isEmpty()) return person;
    return fallback.trimmed();
}

QString ContactRecord::personFullName() const { return joinPerson(firstName, lastName); }

ContactRecord ContactRecord::fromMap(const Row& row) {
    using namespace rowread;
    ContactRecord c;
    c.id = optionalInteger(row, u"id");
    c.contactType = text(row, u"contact_type", QStringLiteral("CUSTOMER"));
    c.contactNumber = text(row, u"contact_number");
    // The stored name is held back in a local variable because two fields may take it, depending
    // on the other columns.
    const QString storedName = text(row, u"name");
    const QString storedCompany = text(row, u"company_name");
    c.firstName = text(row, u"first_name");
    c.lastName = text(row, u"last_name");
    const QString display = buildDisplayName(storedCompany, c.firstName, c.lastName, storedName);
    // Contacts from before the split into company and person held only a name.
    const bool legacy = storedCompany.isEmpty() && c.firstName.isEmpty() && c.lastName.isEmpty();
    // With the old name moved into the company field, the contact can be edited like any other,
    // and the next toMap() writes it to company_name and builds the same display name from it.
    c.companyName = legacy ? storedName : storedCompany;
    // The display name is empty only if the stored name is blank as well; that text is then kept
    // untrimmed.
    c.name = display.isEmpty() ? storedName : display;
    c.street = text(row, u"street");
    c.zipCode = text(row, u"zip_code");
    c.city = text(row, u"city");
    c.country = text(row, u"country", QStringLiteral("DE"));
    c.email = text(row, u"email");
    c.vatId = text(row, u"vat_id");
    c.taxNumber = text(row, u"tax_number");
    c.leitwegId = text(row, u"leitweg_id");
    c.paymentTermDays = integer(row, u"payment_term_days", 14);
    c.iban = text(row, u"iban");
    return c;
}

Row ContactRecord::toMap() const {
    Row row;
    // A contact without an id yields a row without that column.
    if (id) row.set(QStringLiteral("id"), *id);
    row.set(QStringLiteral("contact_type"), contactType);
    row.set(QStringLiteral("contact_number"), contactNumber);
    // The three parts are stored trimmed, the same form from which the display name is built.
    row.set(QStringLiteral("company_name"), companyName.trimmed());
    row.set(QStringLiteral("first_name"), firstName.trimmed());
    row.set(QStringLiteral("last_name"), lastName.trimmed());
    // Recomputed instead of copied, so after an edit of company or person the name column is right
    // even if the name field still holds the old text. That field is used only when all three
    // parts are blank.
    row.set(QStringLiteral("name"), buildDisplayName(companyName, firstName, lastName, name));
    row.set(QStringLiteral("street"), street);
    row.set(QStringLiteral("zip_code"), zipCode);
    row.set(QStringLiteral("city"), city);
    row.set(QStringLiteral("country"), country);
    row.set(QStringLiteral("email"), email);
    row.set(QStringLiteral("vat_id"), vatId);
    row.set(QStringLiteral("tax_number"), taxNumber);
    row.set(QStringLiteral("leitweg_id"), leitwegId);
    row.set(QStringLiteral("payment_term_days"), paymentTermDays);
    row.set(QStringLiteral("iban"), iban);
    return row;
}

}  // namespace kassolto
