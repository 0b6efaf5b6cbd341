/*
 * Converts the settings record to and from its database row and supplies one shared default
 * record. Reading and writing use the same column names, so a field added to the struct needs an
 * entry in both directions, or its value is lost on the way through a row.
 */
#include "models/company_settings.h"

namespace kassolto {

// Built on the first call from the struct's initialisers and kept until the program ends, so the
// returned reference may be held. It is const because all callers share it.
const CompanySettings& CompanySettings::defaults() {
    static const CompanySettings instance{};
    return instance;
}

// The fallbacks equal the struct's initialisers. Keep them in step, otherwise a row with missing
// columns would no longer match defaults().
CompanySettings CompanySettings::fromMap(const Row& row) {
    using namespace rowread;
    CompanySettings s;
    s.id = integer(row, u"id", 1);
    s.companyName = text(row, u"company_name", QStringLiteral("Veltrano Musterbetrieb"));
    s.ownerName = text(row, u"owner_name");
    s.street = text(row, u"street");
    s.zipCode = text(row, u"zip_code");
    s.city = text(row, u"city");
    s.country = text(row, u"country", QStringLiteral("DE"));
    s.taxNumber = text(row, u"tax_number");
    s.vatId = text(row, u"vat_id");
    s.leitwegId = text(row, u"leitweg_id");
    s.iban = text(row, u"iban");
    s.bic = text(row, u"bic");
    s.chartOfAccounts = text(row, u"chart_of_accounts", QStringLiteral("SKR03"));
    s.accountingMethod = text(row, u"accounting_method", QStringLiteral("EUR"));
    s.taxMode = text(row, u"tax_mode", QStringLiteral("REGEL"));
    s.lockedUntilDate = text(row, u"locked_until_date");
    return s;
}

Row CompanySettings::toMap() const {
    // The id is written in each case, since it is a plain number that starts at 1 and not an
    // optional value.
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("company_name"), companyName},
        {QStringLiteral("owner_name"), ownerName},
        {QStringLiteral("street"), street},
        {QStringLiteral("zip_code"), zipCode},
        {QStringLiteral("city"), city},
        {QStringLiteral("country"), country},
        {QStringLiteral("tax_number"), taxNumber},
        {QStringLiteral("vat_id"), vatId},
        {QStringLiteral("leitweg_id"), leitwegId},
        {QStringLiteral("iban"), iban},
        {QStringLiteral("bic"), bic},
        {QStringLiteral("chart_of_accounts"), chartOfAccounts},
        {QStringLiteral("accounting_method"), accountingMethod},
        {QStringLiteral("tax_mode"), taxMode},
        {QStringLiteral("locked_until_date"), lockedUntilDate},
    };
}

}  // namespace kassolto
