/*
 * Checks how the record types turn database rows into fields and back. A table of record kinds
 * lets the same loops test defaults, number conversion, flags and type errors by table name, with
 * expectColumn comparing single values. Sample records then make the round trip through toMap and
 * fromMap, first in memory and then through the real tables. Contact names, the open amount of an
 * invoice and the timestamp text have tests of their own.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>

#include "database/sql_util.h"
#include "models/account_item.h"
#include "models/clock.h"
#include "models/asset_item.h"
#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/errors.h"
#include "models/invoice_item_record.h"
#include "models/invoice_record.h"
#include "models/journal_entry.h"
#include "models/recurring_booking_item.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Decodes the literal as UTF-8, which the umlauts in the samples need, and gives a QString, so
// that a QVariant made from it has the text type expectColumn compares.
QString s(const char* text) { return QString::fromUtf8(text); }
// Fixes the type to qint64. A plain int literal would make a QVariant of another type, and the
// type check in expectColumn would fail although the numbers agree.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }

// AccountItem and InvoiceItemRecord have no toMap; the tests read them back through these.
Row accountColumns(const AccountItem& a) {
    // An unset id becomes a null QVariant instead of a missing column, and the flag goes back to 1
    // or 0, so both can be compared like the toMap output of the other records.
    return Row{{s("id"), a.id ? i64(*a.id) : QVariant()},
               {s("chart_code"), a.chartCode},
               {s("account_number"), a.accountNumber},
               {s("name"), a.name},
               {s("account_type"), a.accountType},
               {s("default_tax_rate"), a.defaultTaxRate},
               {s("tax_case"), a.taxCase},
               {s("ustva_code"), a.ustvaCode},
               {s("euer_line"), a.euerLine},
               {s("is_active"), i64(a.isActive ? 1 : 0)}};
}

Row itemColumns(const InvoiceItemRecord& i) {
    // Both the id and the link to the invoice are optional and turn into null when unset. The
    // position is wrapped as a 64-bit integer, because the tests compare the column's type as well
    // as its value.
    return Row{{s("id"), i.id ? i64(*i.id) : QVariant()},
               {s("invoice_id"), i.invoiceId ? i64(*i.invoiceId) : QVariant()},
               {s("position_no"), i64(i.positionNo)},
               {s("description"), i.description},
               {s("quantity"), i.quantity},
               {s("unit"), i.unit},
               {s("unit_price_net"), i.unitPriceNet},
               {s("tax_rate"), i.taxRate},
               {s("line_net"), i.lineNet},
               {s("line_tax"), i.lineTax},
               {s("line_gross"), i.lineGross}};
}

// One record kind: its table and a read of a row that hands the result back as columns.
struct Kind {
    const char* table;
    // Runs fromMap and lays the resulting record out as columns again. Defaults and conversions
    // applied while reading thus become visible without the caller knowing the record type.
    std::function<Row(const Row&)> read;
};

// The list is built on the first call and lives until the program ends, so the references that
// kind() hands out stay valid. A new record type needs an entry here before the table-driven tests
// can use it.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"journal_entries", [](const Row& r) { return JournalEntry::fromMap(r).toMap(); }},
        {"accounts", [](const Row& r) { return accountColumns(AccountItem::fromMap(r)); }},
        {"contacts", [](const Row& r) { return ContactRecord::fromMap(r).toMap(); }},
        {"invoices", [](const Row& r) { return InvoiceRecord::fromMap(r).toMap(); }},
        {"invoice_items", [](const Row& r) { return itemColumns(InvoiceItemRecord::fromMap(r)); }},
        {"company_settings", [](const Row& r) { return CompanySettings::fromMap(r).toMap(); }},
        {"recurring_bookings",
         [](const Row& r) { return RecurringBookingItem::fromMap(r).toMap(); }},
        {"assets", [](const Row& r) { return AssetItem::fromMap(r).toMap(); }},
    };
    return all;
}

// Compares the text of the names, not the pointers. An unknown name throws, so a misspelt table in
// a case fails the test instead of being passed over.
const Kind& kind(const char* table) {
    for (const Kind& k : kinds()) {
        if (qstrcmp(k.table, table) == 0) return k;
    }
    throw std::logic_error("unknown table");
}

// Compares in three steps: null state, type, value. The type needs its own check because QVariant
// treats numbers of different types as equal, so an integer 100 would pass for 100.0. The ASSERT
// leaves only this helper; the calling test carries on with its next column.
void expectColumn(const Row& actual, const char* column, const QVariant& expected) {
    SCOPED_TRACE(column);
    const QVariant value = actual.value(s(column));
    ASSERT_EQ(value.isNull(), expected.isNull()) << value.toString().toStdString();
    if (expected.isNull()) return;
    EXPECT_EQ(value.typeId(), expected.typeId()) << value.typeName();
    EXPECT_EQ(value, expected) << value.toString().toStdString();
}

// NULL and a missing column must read alike. The expected list names selected columns only; the
// rest of the columns are covered by comparing the two reads with each other.
TEST(RecordsTest, NullOrAbsentColumnsGiveTheTableDefaults) {
    struct Case {
        const char* table;
        std::vector<const char*> columns;  // every column but id
        std::vector<std::pair<const char*, QVariant>> expected;
    };
    const std::vector<Case> cases = {
        {"journal_entries",
         {"doc_number", "booking_date", "document_date", "account_channel", "debit_account",
          "credit_account", "net_amount", "tax_amount", "gross_amount", "tax_rate", "tax_case",
          "description", "contact_id", "invoice_id", "document_id", "is_locked", "reversal_of_id",
          "created_at"},
         {{"doc_number", s("")},
          {"account_channel", s("GENERAL")},
          {"net_amount", 0.0},
          {"gross_amount", 0.0},
          {"tax_rate", 0.0},
          {"tax_case", s("EXEMPT")},
          {"contact_id", QVariant()},
          {"invoice_id", QVariant()},
          {"document_id", QVariant()},
          {"is_locked", i64(0)},
          {"reversal_of_id", QVariant()},
          {"created_at", s("")}}},
        {"accounts",
         {"chart_code", "account_number", "name", "account_type", "default_tax_rate", "tax_case",
          "ustva_code", "euer_line", "is_active"},
         {{"chart_code", s("SKR03")},
          {"account_type", s("EXPENSE")},
          {"default_tax_rate", 0.0},
          {"tax_case", s("EXEMPT")},
          {"euer_line", s("")},
          {"is_active", i64(1)}}},
        {"contacts",
         {"contact_type", "contact_number", "company_name", "first_name", "last_name", "name",
          "street", "zip_code", "city", "country", "email", "vat_id", "tax_number", "leitweg_id",
          "payment_term_days", "iban"},
         {{"contact_type", s("CUSTOMER")},
          {"company_name", s("")},
          {"name", s("")},
          {"country", s("DE")},
          {"payment_term_days", i64(14)},
          {"iban", s("")}}},
        {"invoices",
         {"doc_type", "invoice_number", "contact_id", "issue_date", "due_date", "status",
          "net_amount", "tax_amount", "gross_amount", "paid_amount", "leitweg_id", "payment_terms",
          "einvoice_format", "einvoice_xml"},
         {{"doc_type", s("INVOICE")},
          {"contact_id", i64(0)},
          {"status", s("OPEN")},
          {"paid_amount", 0.0},
          {"einvoice_format", s("NONE")},
          {"einvoice_xml", s("")}}},
        {"invoice_items",
         {"invoice_id", "position_no", "description", "quantity", "unit", "unit_price_net",
          "tax_rate", "line_net", "line_tax", "line_gross"},
         {{"invoice_id", QVariant()},
          {"position_no", i64(1)},
          {"quantity", 1.0},
          {"unit", s("Stk.")},
          {"tax_rate", 19.0},
          {"line_gross", 0.0}}},
        {"company_settings",
         {"company_name", "owner_name", "street", "zip_code", "city", "country", "tax_number",
          "vat_id", "leitweg_id", "iban", "bic", "chart_of_accounts", "accounting_method",
          "tax_mode", "locked_until_date"},
         {{"company_name", s("Veltrano Musterbetrieb")},
          {"owner_name", s("")},
          {"country", s("DE")},
          {"chart_of_accounts", s("SKR03")},
          {"accounting_method", s("EUR")},
          {"tax_mode", s("REGEL")},
          {"locked_until_date", s("")}}},
        {"recurring_bookings",
         {"title", "interval", "next_due_date", "account_channel", "is_income", "counter_account",
          "net_amount", "tax_rate", "gross_amount", "is_active"},
         {{"interval", s("MONTHLY")},
          {"account_channel", s("BANK")},
          {"is_income", i64(0)},
          {"counter_account", s("4930")},
          {"tax_rate", 19.0},
          {"is_active", i64(1)}}},
        {"assets",
         {"asset_number", "name", "category", "purchase_date", "acquisition_net",
          "useful_life_years", "depreciation_method", "asset_account", "depreciation_account",
          "last_booked_year", "notes"},
         {{"category", s("EDV")},
          {"acquisition_net", 0.0},
          {"useful_life_years", i64(3)},
          {"depreciation_method", s("LINEAR")},
          {"asset_account", s("0420")},
          {"depreciation_account", s("4830")},
          {"last_booked_year", i64(0)},
          {"notes", s("")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The first row holds an explicit NULL in every listed column, the second has nothing but
        // the id. The id of 7 must come through both reads unchanged.
        Row nulls{{s("id"), i64(7)}};
        for (const char* column : c.columns) nulls.set(s(column), QVariant());
        const Row fromNulls = kind(c.table).read(nulls);
        const Row fromAbsent = kind(c.table).read(Row{{s("id"), i64(7)}});
        // This also guards the columns without an expected value: a default applied to NULL but
        // not to an absent column, or the other way round, shows up here.
        EXPECT_EQ(fromNulls, fromAbsent);
        expectColumn(fromNulls, "id", i64(7));
        for (const auto& [column, value] : c.expected) expectColumn(fromNulls, column, value);
    }
    // The settings id is not nullable: a missing one is the single row's id.
    EXPECT_EQ(CompanySettings::fromMap(Row{}).id, 1);
    // Keeps two sources of defaults in step: what fromMap fills in for an empty row and what
    // defaults() returns. A default changed in one place only fails here.
    EXPECT_EQ(CompanySettings::fromMap(Row{}), CompanySettings::defaults());
}

// SQLite types values rather than columns, so a whole amount can arrive as an integer. Each row
// holds just that one column with integer 100, and the read must give the double 100.0;
// expectColumn would reject an integer 100 by its type.
TEST(RecordsTest, IntegerInANumberColumnReadsAsDouble) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"journal_entries", "net_amount"},  {"journal_entries", "tax_rate"},
        {"accounts", "default_tax_rate"},   {"invoices", "paid_amount"},
        {"invoice_items", "quantity"},      {"invoice_items", "line_gross"},
        {"recurring_bookings", "tax_rate"}, {"assets", "acquisition_net"},
    };
    for (const auto& [table, column] : cases) {
        SCOPED_TRACE(std::string(table) + "." + column);
        expectColumn(kind(table).read(Row{{s(column), i64(100)}}), column, 100.0);
    }
}

// A stored flag is compared with 1, not tested for being nonzero, so 2 and -1 read as false. NULL
// is a separate case that takes the column's default: is_active becomes true and is_locked false.
// A stored 2 in is_active is therefore false even though a missing value is true.
TEST(RecordsTest, FlagsAreTrueOnlyForOne) {
    struct Case {
        const char* table;
        const char* column;
        QVariant stored;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"journal_entries", "is_locked", i64(1), true},
        {"journal_entries", "is_locked", i64(2), false},
        {"journal_entries", "is_locked", i64(-1), false},
        {"journal_entries", "is_locked", QVariant(), false},
        {"accounts", "is_active", i64(0), false},
        {"accounts", "is_active", i64(2), false},
        {"accounts", "is_active", QVariant(), true},
        {"recurring_bookings", "is_active", i64(0), false},
        {"recurring_bookings", "is_active", QVariant(), true},
        {"recurring_bookings", "is_income", i64(1), true},
        {"recurring_bookings", "is_income", i64(2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " = " +
                     c.stored.toString().toStdString());
        // The flag is read into a bool and written back, so a stored 2 has to come out as integer
        // 0, not as the 2 that went in.
        expectColumn(kind(c.table).read(Row{{s(c.column), c.stored}}), c.column,
                     i64(c.expected ? 1 : 0));
    }
}

// Values are not converted to fit, with one exception tested above: an integer is welcome in a
// number column. The reverse is refused even for whole numbers, so 2.0 in position_no throws, and
// the text 5 is not parsed for contact_id.
TEST(RecordsTest, AValueOfTheWrongTypeThrowsTypeErrorNamingTheColumn) {
    struct Case {
        const char* table;
        const char* column;
        QVariant stored;
    };
    const std::vector<Case> cases = {
        {"journal_entries", "contact_id", s("5")},         // text in an integer column
        {"journal_entries", "id", 3.0},                    // real in an integer column
        {"journal_entries", "doc_number", i64(42)},        // integer in a text column
        {"journal_entries", "is_locked", s("1")},          // text in a flag column
        {"journal_entries", "is_locked", 1.0},             // real in a flag column
        {"journal_entries", "gross_amount", s("119,00")},  // text in a number column
        {"accounts", "is_active", s("true")},
        {"contacts", "payment_term_days", 14.5},
        {"contacts", "name", QVariant(QByteArray("blob"))},
        {"invoices", "contact_id", s("12")},
        {"invoice_items", "position_no", 2.0},
        {"company_settings", "locked_until_date", i64(20250101)},
        {"recurring_bookings", "counter_account", i64(4930)},
        {"assets", "last_booked_year", s("2024")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // ADD_FAILURE records the missing exception and lets the loop go on to the next case. An
        // exception of another type is not caught here and ends the test as a failure.
        try {
            kind(c.table).read(Row{{s(c.column), c.stored}});
            ADD_FAILURE() << "no TypeError";
        } catch (const TypeError& e) {
            // The row holds a single column, so the name in the message can only be that of the
            // value that was refused.
            EXPECT_TRUE(e.message().contains(s(c.column))) << e.message().toStdString();
        }
    }
}

// All parts are trimmed before they are judged empty. Company and person together give the form
// with brackets: "  Acme GmbH ", " Max " and "  Muster" become "Acme GmbH (Max Muster)". One part
// alone stands without brackets, and the trimmed fallback counts only when company, first and last
// name are all blank.
TEST(ContactRecordTest, BuildDisplayName) {
    struct Case {
        const char* company;
        const char* first;
        const char* last;
        const char* fallback;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Acme GmbH", "Max", "Muster", "", "Acme GmbH (Max Muster)"},
        {"  Acme GmbH ", " Max ", "  Muster", "", "Acme GmbH (Max Muster)"},
        {"Acme GmbH", "", "Muster", "", "Acme GmbH (Muster)"},
        {"Acme GmbH", "Max", "", "alt", "Acme GmbH (Max)"},
        {"Acme GmbH", "  ", "", "alt", "Acme GmbH"},
        {"", "Max", "Muster", "alt", "Max Muster"},
        {"   ", "", " Muster ", "", "Muster"},
        {"", "", "", "  Altkunde  ", "Altkunde"},
        {"  ", " ", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            ContactRecord::buildDisplayName(s(c.company), s(c.first), s(c.last), s(c.fallback)),
            s(c.expected));
    }
    // The fallback may be left out; with nothing else to show, the result is then empty rather
    // than a placeholder text.
    EXPECT_EQ(ContactRecord::buildDisplayName(s(""), s(""), s("")), s(""));
}

// The display name is derived on reading, so a stored name such as "egal" gives way to "C (F L)".
// If company, first and last name are all empty, the stored name also becomes the company: "
// Altkunde " is kept with its spaces as companyName, while name is trimmed to "Altkunde".
TEST(ContactRecordTest, FromMapDerivesDisplayNameAndKeepsLegacyNames) {
    struct Case {
        const char* storedName;
        const char* company;
        const char* first;
        const char* last;
        const char* expectedCompany;
        const char* expectedName;
    };
    const std::vector<Case> cases = {
        {"egal", "C", "F", "L", "C", "C (F L)"},
        {"Alter Name", "", "", "", "Alter Name", "Alter Name"},
        {" Altkunde ", "", "", "", " Altkunde ", "Altkunde"},
        // Blank company: not the legacy case, the stored name is the display name.
        {" Altkunde ", "   ", "", "", "   ", "Altkunde"},
        // Everything blank: the stored name stays as it is.
        {"  ", "  ", " ", "", "  ", "  "},
        {"", "", " Max ", "", "", "Max"},
    };
    // The four texts go in as stored, and the company and person fields come out with their
    // spaces. Trimming these fields is left to toMap; on reading, only the derived display name is
    // trimmed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedName);
        const ContactRecord r = ContactRecord::fromMap(Row{{s("name"), s(c.storedName)},
                                                           {s("company_name"), s(c.company)},
                                                           {s("first_name"), s(c.first)},
                                                           {s("last_name"), s(c.last)}});
        EXPECT_EQ(r.companyName, s(c.expectedCompany));
        EXPECT_EQ(r.name, s(c.expectedName));
        EXPECT_EQ(r.firstName, s(c.first));  // kept untrimmed
        EXPECT_EQ(r.lastName, s(c.last));
    }
    // Only a name, the other three NULL: the legacy rule applies as for empty texts.
    const ContactRecord legacy = ContactRecord::fromMap(Row{{s("name"), s("Nur Name")}});
    // Absent columns have to count as empty before the legacy rule is applied; otherwise an old
    // row with NULL in these columns would end up without a company name.
    EXPECT_EQ(legacy.companyName, s("Nur Name"));
    EXPECT_EQ(legacy.name, s("Nur Name"));
}

// The company is filled in each case to show that it has no influence: with both person names
// blank the result is empty, not "Acme GmbH". The joining space appears only between two parts
// that are left after trimming.
TEST(ContactRecordTest, PersonFullNameTrimsAndSkipsEmptyParts) {
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {" Max ", " Muster ", "Max Muster"},
        {"", "Muster", "Muster"},
        {"Max", "  ", "Max"},
        {" ", "", ""},
    };
    for (const auto& [first, last, expected] : cases) {
        ContactRecord c;
        c.companyName = s("Acme GmbH");
        c.firstName = s(first);
        c.lastName = s(last);
        EXPECT_EQ(c.personFullName(), s(expected));
    }
}

// Writing does not trust the name held in the record: "veraltet" is replaced by "Acme GmbH",
// derived from the other fields. The old name survives only as the fallback when all of those are
// blank.
TEST(ContactRecordTest, ToMapTrimsNamesAndRecomputesTheDisplayName) {
    struct Case {
        const char* company;
        const char* first;
        const char* last;
        const char* name;
        const char* expectedCompany;
        const char* expectedName;
    };
    // In the last case the company stays empty, as toMap does not copy the name into it. Reading
    // such a row back applies the legacy rule of fromMap and fills companyName with "Altkunde", so
    // this record would not survive a round trip unchanged.
    const std::vector<Case> cases = {
        {"  Acme GmbH  ", "", "", "veraltet", "Acme GmbH", "Acme GmbH"},
        {" Acme GmbH", " Max", "Muster ", "", "Acme GmbH", "Acme GmbH (Max Muster)"},
        {"", "", "", "  Altkunde ", "", "Altkunde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedName);
        ContactRecord r;
        r.companyName = s(c.company);
        r.firstName = s(c.first);
        r.lastName = s(c.last);
        r.name = s(c.name);
        const Row row = r.toMap();
        expectColumn(row, "company_name", s(c.expectedCompany));
        expectColumn(row, "first_name", r.firstName.trimmed());
        expectColumn(row, "last_name", r.lastName.trimmed());
        expectColumn(row, "name", s(c.expectedName));
    }
}

// The difference is rounded to cents and cut off at 0. 100 - 99.996 leaves 0.004 and gives 0,
// while 100 - 99.994 leaves 0.006 and gives 0.01. An overpayment of 20 also gives 0.
TEST(InvoiceRecordTest, OpenAmountIsRoundedAndNeverNegative) {
    const std::vector<std::tuple<double, double, double>> cases = {
        {100.0, 99.996, 0.0}, {100.0, 99.99, 0.01},  {100.0, 120.0, 0.0},   {100.0, 100.0, 0.0},
        {100.0, 0.0, 100.0},  {119.0, 50.004, 69.0}, {0.1 + 0.2, 0.0, 0.3}, {100.0, 99.994, 0.01},
    };
    for (const auto& [gross, paid, expected] : cases) {
        SCOPED_TRACE(std::to_string(gross) + " - " + std::to_string(paid));
        InvoiceRecord r;
        r.grossAmount = gross;
        r.paidAmount = paid;
        // Compares doubles exactly, without a tolerance, so 0.1 + 0.2 must really be rounded to
        // 0.3 and not returned as 0.30000000000000004.
        EXPECT_EQ(r.openAmount(), expected);
    }
}

// Records with every field away from its default, so that a swapped or dropped column shows.
JournalEntry sampleJournalEntry() {
    // The ids tie the samples together: contact 3 and invoice 4 are the ones built below, while
    // document 5 and entry 6 have no sample. Designated initializers must follow the order in
    // which the fields are declared, so reordering the fields of a record means reordering them
    // here.
    return JournalEntry{.id = 41,
                        .docNumber = s("BU-2025-0042"),
                        .bookingDate = s("2025-03-31"),
                        .documentDate = s("2025-03-30"),
                        .accountChannel = s("BANK"),
                        .debitAccount = s("4930"),
                        .creditAccount = s("1200"),
                        .netAmount = 100.0,
                        .taxAmount = 19.0,
                        .grossAmount = 119.0,
                        .taxRate = 19.0,
                        .taxCase = s("STANDARD"),
                        .description = s("Büromaterial „Ä“"),
                        .contactId = 3,
                        .invoiceId = 4,
                        .documentId = 5,
                        .isLocked = true,
                        .reversalOfId = 6,
                        .createdAt = s("2025-03-31T12:00:00.000")};
}

// The name must be exactly what buildDisplayName makes of the other fields, and the names must
// have no outer spaces. toMap trims and recomputes them, so any other value would come back
// changed and break the round trip.
ContactRecord sampleContact() {
    return ContactRecord{.id = 3,
                         .contactType = s("SUPPLIER"),
                         .contactNumber = s("L-1001"),
                         .companyName = s("Acme GmbH"),
                         .firstName = s("Max"),
                         .lastName = s("Muster"),
                         .name = s("Acme GmbH (Max Muster)"),
                         .street = s("Hauptstraße 1"),
                         .zipCode = s("10115"),
                         .city = s("Berlin"),
                         .country = s("AT"),
                         .email = s("max@example.org"),
                         .vatId = s("DE123456789"),
                         .taxNumber = s("12/345/67890"),
                         .leitwegId = s("991-12345-67"),
                         .paymentTermDays = 30,
                         .iban = s("DE02120300000000202051")};
}

// contactId has to match the id of sampleContact, because the invoice is also inserted into the
// real table, where the link is a foreign key.
InvoiceRecord sampleInvoice() {
    return InvoiceRecord{.id = 4,
                         .docType = s("QUOTE"),
                         .invoiceNumber = s("AN-2025-0001"),
                         .contactId = 3,
                         .issueDate = s("2025-02-01"),
                         .dueDate = s("2025-02-15"),
                         .status = s("PARTIAL"),
                         .netAmount = 10.5,
                         .taxAmount = 2.0,
                         .grossAmount = 12.5,
                         .paidAmount = 5.25,
                         .leitwegId = s("991-1"),
                         .paymentTerms = s("14 Tage netto"),
                         .einvoiceFormat = s("XRECHNUNG"),
                         .einvoiceXml = s("<Invoice/>")};
}

// The id stays at 1, the one field here that keeps its default, because the settings are a single
// row and are written by updating that row.
CompanySettings sampleSettings() {
    return CompanySettings{.id = 1,
                           .companyName = s("Muster & Söhne"),
                           .ownerName = s("Erika Muster"),
                           .street = s("Weg 2"),
                           .zipCode = s("80331"),
                           .city = s("München"),
                           .country = s("AT"),
                           .taxNumber = s("143/123/45678"),
                           .vatId = s("DE999999999"),
                           .leitwegId = s("04011000-1234512345-06"),
                           .iban = s("DE89370400440532013000"),
                           .bic = s("COBADEFFXXX"),
                           .chartOfAccounts = s("SKR04"),
                           .accountingMethod = s("BILANZ"),
                           .taxMode = s("KLEINUNTERNEHMER_19"),
                           .lockedUntilDate = s("2024-12-31")};
}

// Both flags are the opposite of their defaults, which are false for isIncome and true for
// isActive. They also differ from each other, so exchanging the two columns would be noticed.
RecurringBookingItem sampleRecurring() {
    return RecurringBookingItem{.id = 8,
                                .title = s("Miete"),
                                .interval = s("QUARTERLY"),
                                .nextDueDate = s("2025-07-01"),
                                .accountChannel = s("CASH"),
                                .isIncome = true,
                                .counterAccount = s("8400"),
                                .netAmount = 500.0,
                                .taxRate = 7.0,
                                .grossAmount = 535.0,
                                .isActive = false};
}

// The useful life of 5 and the last booked year 2024 differ from the defaults 3 and 0, so a column
// dropped on the way falls back to a default and is noticed.
AssetItem sampleAsset() {
    return AssetItem{.id = 9,
                     .assetNumber = s("AV-0001"),
                     .name = s("Laptop"),
                     .category = s("BGA"),
                     .purchaseDate = s("2024-05-10"),
                     .acquisitionNet = 1499.99,
                     .usefulLifeYears = 5,
                     .depreciationMethod = s("POOL_5Y"),
                     .assetAccount = s("0490"),
                     .depreciationAccount = s("4855"),
                     .lastBookedYear = 2024,
                     .notes = s("Seriennr. 1")};
}

// Takes the record by value because the id is cleared on this copy for the second pass, which
// checks a record that has not been stored yet.
template <typename R>
void expectRoundTrip(R record) {
    EXPECT_TRUE(R::fromMap(record.toMap()) == record);
    // The id of CompanySettings is a plain number that cannot be reset. The branch must be decided
    // at compile time, since the call to reset() would not compile for that type.
    if constexpr (!std::is_same_v<R, CompanySettings>) {
        record.id.reset();
        EXPECT_TRUE(R::fromMap(record.toMap()) == record);
    }
}

TEST(RecordsTest, FromMapOfToMapGivesTheRecordBack) {
    expectRoundTrip(sampleJournalEntry());
    expectRoundTrip(sampleContact());
    expectRoundTrip(sampleInvoice());
    expectRoundTrip(sampleSettings());
    expectRoundTrip(sampleRecurring());
    expectRoundTrip(sampleAsset());

    // The sample has all links set, so a second entry covers the opposite state: each empty link
    // must travel as NULL and come back empty, not as 0, and the lock flag must also survive as
    // false.
    JournalEntry unlinked = sampleJournalEntry();
    unlinked.contactId.reset();
    unlinked.invoiceId.reset();
    unlinked.documentId.reset();
    unlinked.reversalOfId.reset();
    unlinked.isLocked = false;
    expectRoundTrip(unlinked);
}

// Leaving out the id lets a new row get its number from the database. A cleared link is still
// written as NULL, so that an update made from this row can remove a link that was stored before.
TEST(RecordsTest, ToMapWritesIdOnlyWhenSetAndTheLinksAlwaysAsValuesOrNull) {
    JournalEntry entry = sampleJournalEntry();
    EXPECT_EQ(entry.toMap().columns().front(), s("id"));
    entry.id.reset();
    entry.contactId.reset();
    entry.reversalOfId.reset();
    const Row row = entry.toMap();
    EXPECT_FALSE(row.contains(u"id"));
    // The entry has 19 fields, and only the id is gone. The count proves that the two cleared
    // links are still present as columns.
    EXPECT_EQ(row.size(), 18);
    expectColumn(row, "contact_id", QVariant());
    expectColumn(row, "invoice_id", i64(4));
    expectColumn(row, "reversal_of_id", QVariant());
    expectColumn(row, "is_locked", i64(1));
    expectColumn(row, "gross_amount", 119.0);

    EXPECT_FALSE(ContactRecord{}.toMap().contains(u"id"));
    EXPECT_FALSE(InvoiceRecord{}.toMap().contains(u"id"));
    EXPECT_FALSE(RecurringBookingItem{}.toMap().contains(u"id"));
    EXPECT_FALSE(AssetItem{}.toMap().contains(u"id"));
    // The settings differ from the other records here: even a default-built one writes its id,
    // because it always stands for row 1.
    expectColumn(CompanySettings{}.toMap(), "id", i64(1));
    expectColumn(sampleInvoice().toMap(), "contact_id", i64(3));
    expectColumn(sampleRecurring().toMap(), "is_income", i64(1));
    expectColumn(sampleRecurring().toMap(), "is_active", i64(0));
}

// Ties toMap to the actual schema. A column that is added, renamed or moved in a table without the
// same change in the record fails here, even if the round trip in memory still works.
class RecordSchemaTest : public StorageTest {
  protected:
    QStringList tableColumns(const char* table) {
        QStringList names;
        SQLite::Statement info(db().database(), std::string("PRAGMA table_info(") + table + ")");
        while (info.executeStep()) names.append(QString::fromUtf8(info.getColumn(1).getText()));
        return names;
    }

    template <typename R>
    void expectStoredAndReadBack(const char* table, const R& record) {
        SCOPED_TRACE(table);
        // Without id the keys are the table's other columns, in the table's order.
        R withoutId = record;
        if constexpr (!std::is_same_v<R, CompanySettings>) withoutId.id.reset();
        QStringList expected = tableColumns(table);
        // Relies on id being the first column of the table. The settings keep theirs on both
        // sides, as their toMap always writes it.
        if constexpr (!std::is_same_v<R, CompanySettings>) expected.removeFirst();
        EXPECT_EQ(withoutId.toMap().columns(), expected);

        if constexpr (std::is_same_v<R, CompanySettings>) {
            // The settings are updated instead of inserted, so row 1 has to exist before this
            // call. The other records are inserted with the id from the sample, which is what the
            // query below looks for.
            sql::updateRowById(db().database(), table, record.toMap(), 1);
        } else {
            sql::insertRow(db().database(), table, record.toMap());
        }
        const std::string select = std::string("SELECT * FROM ") + table + " WHERE id = ?";
        qint64 id = 1;
        // Every sample passed in must carry an id; value() throws on an empty one.
        if constexpr (!std::is_same_v<R, CompanySettings>) id = record.id.value();
        const std::optional<Row> stored =
            sql::queryFirst(db().database(), select.c_str(), {i64(id)});
        // Has to stop the helper at this point, because the next line dereferences the optional.
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(R::fromMap(*stored) == record);
    }
};

// Contact 3 must exist before invoice 4, and both before the journal entry that points to them.
TEST_F(RecordSchemaTest, ToMapMatchesTheSchemaAndSurvivesTheDatabase) {
    // Insert in link order so that the foreign keys hold.
    expectStoredAndReadBack("contacts", sampleContact());
    expectStoredAndReadBack("invoices", sampleInvoice());
    JournalEntry entry = sampleJournalEntry();
    // No document 5 or entry 6 is ever stored here, so these two links are cleared to satisfy the
    // foreign keys.
    entry.documentId.reset();
    entry.reversalOfId.reset();
    expectStoredAndReadBack("journal_entries", entry);
    expectStoredAndReadBack("company_settings", sampleSettings());
    expectStoredAndReadBack("recurring_bookings", sampleRecurring());
    expectStoredAndReadBack("assets", sampleAsset());
}

// Stored stamps are compared and hashed as text, so they must read as Qt's format wrote them.
TEST(IsoTimestampTest, ReadsAsQtsFormatWroteIt) {
    // The times cover the places where padding can go wrong: zero milliseconds still need three
    // digits, 40 must read as 040, and the year 999 is shorter than four digits while 10000 is
    // longer. The last entry is an invalid time, for which Qt's toString gives an empty text.
    const std::vector<QDateTime> times = {
        QDateTime(QDate(2025, 12, 1), QTime(9, 0)),
        QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(999, 3, 4), QTime(0, 0, 0, 5)),
        QDateTime(QDate(2024, 2, 29), QTime(12, 30, 7, 40)),
        QDateTime(QDate(10000, 1, 1), QTime(1, 2, 3)),
        QDateTime()};
    for (const QDateTime& t : times) {
        // Qt's own output is the yardstick, so no text is spelled out. The fourth time, for
        // example, has to read 2024-02-29T12:30:07.040.
        EXPECT_EQ(isoTimestamp(t), t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
            << t.toString().toStdString();
    }
}

}  // namespace
}  // namespace kassolto::test
