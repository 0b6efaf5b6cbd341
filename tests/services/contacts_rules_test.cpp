/*
 * Pins the rules of the contact list, its column layout and the contact form by calling them on
 * plain values, without opening a window. List tests build records by hand, get row indices back
 * from shownRows and turn them into contact numbers, so one comparison covers both filter and
 * order. Layout tests work on a vector of widths that a drag changes in place. Form tests follow
 * raw input text through validation into a record and back into inputs.
 */
#include <gtest/gtest.h>

#include "services/contacts_form.h"
#include "services/contacts_list.h"
#include "services/contacts_table_layout.h"
#include "support/test_support.h"

namespace kassolto {
namespace {

// Decodes each expected text as UTF-8, so a case table can use plain literals and still be
// compared with QStringList results.
QStringList strings(const std::vector<const char*>& items) {
    QStringList out;
    for (const char* item : items) out << QString::fromUtf8(item);
    return out;
}

// The display name is built while first and last name are still empty, so it comes from the
// company alone. A test that fills in a person's name afterwards has to set c.name itself.
ContactRecord contact(const char* number, const char* type = "CUSTOMER", const char* company = "",
                      const char* city = "") {
    ContactRecord c;
    c.contactNumber = QString::fromUtf8(number);
    c.contactType = QString::fromUtf8(type);
    c.companyName = QString::fromUtf8(company);
    c.city = QString::fromUtf8(city);
    c.name = ContactRecord::buildDisplayName(c.companyName, c.firstName, c.lastName);
    return c;
}

// The rows are indices into list, not records, so list must be the same vector that shownRows was
// given. The access is unchecked: an index outside the list is undefined behaviour, not a failed
// expectation.
QStringList numbers(const std::vector<ContactRecord>& list, const std::vector<int>& rows) {
    QStringList out;
    for (int r : rows) out << list[static_cast<size_t>(r)].contactNumber;
    return out;
}

TEST(ContactsListTest, TypeFilterLetsBothThroughEitherWay) {
    const std::vector<ContactRecord> list = {contact("K-1", "CUSTOMER"), contact("L-1", "SUPPLIER"),
                                             contact("K-2", "BOTH"), contact("X-1", "OTHER")};
    struct Case {
        const char* filter;
        std::vector<const char*> shown;
    };
    // Rows come back sorted by number, not as loaded: K-2 was loaded after L-1 but is shown before
    // it. The record of type OTHER appears under ALL alone.
    const Case cases[] = {
        {"ALL", {"K-1", "K-2", "L-1", "X-1"}},
        {"CUSTOMER", {"K-1", "K-2"}},
        {"SUPPLIER", {"K-2", "L-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(numbers(list, ContactsList::shownRows(list, QString::fromLatin1(c.filter), {}, 1,
                                                        true)),
                  strings(c.shown));
    }
    // Column 2 shows "Beides" for BOTH and also for the unknown type OTHER. The label is therefore
    // no proof that a row passes the customer or supplier filter.
    EXPECT_EQ(ContactsList::cellText(list[2], 2), QStringLiteral("Beides"));
    EXPECT_EQ(ContactsList::cellText(list[3], 2), QStringLiteral("Beides"));
    EXPECT_EQ(ContactsList::cellText(list[1], 2), QStringLiteral("Lieferant"));
}

TEST(ContactsListTest, SearchCoversEightFieldsOnly) {
    ContactRecord c = contact("K-1001", "CUSTOMER", "Müller GmbH", "Hamburg-altona");
    c.firstName = QStringLiteral("Anna");
    c.lastName = QStringLiteral("Öztürk");
    c.vatId = QStringLiteral("DE123456789");
    c.leitwegId = QStringLiteral("991-12345-67");
    // Set by hand because contact() ran before the first and last name were known. The search
    // "gmbh (anna" can only match here, since no other field holds the company and the person
    // together.
    c.name = QStringLiteral("Müller GmbH (Anna Öztürk)");
    c.street = QStringLiteral("Lindenweg 5");
    c.email = QStringLiteral("post@beispiel.de");
    c.iban = QStringLiteral("DE02120300000000202051");
    c.zipCode = QStringLiteral("22767");
    c.country = QStringLiteral("AT");
    c.taxNumber = QStringLiteral("27/123/45678");
    struct Case {
        const char* search;
        bool found;
    };
    // Each hit aims at one of the searched fields and each miss at a field left out: street,
    // email, IBAN, zip code, tax number and country. "de1234" is found through the VAT id, as the
    // IBAN goes on differently after "DE". Upper and lower case are treated alike, umlauts
    // included.
    const Case cases[] = {
        {"ALTONA", true},     {"müller", true},    {"öztürk", true},  {"ANNA", true},
        {"k-10", true},       {"de1234", true},    {"991-12", true},  {"gmbh (anna", true},
        {"lindenweg", false}, {"beispiel", false}, {"202051", false}, {"22767", false},
        {"27/123", false},    {"at", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.search);
        EXPECT_EQ(ContactsList::matchesSearch(c, QString::fromUtf8(k.search)), k.found);
    }
    // A null search text matches, so the list is not emptied while nothing has been typed.
    EXPECT_TRUE(ContactsList::matchesSearch(c, QString()));
}

TEST(ContactsListTest, SortsByCodeUnitsAndTurnsOnASecondClick) {
    // The loaded order is deliberately unsorted, so a column that does sort cannot pass by leaving
    // the rows alone.
    std::vector<ContactRecord> list = {
        contact("K-1002", "CUSTOMER", "beta"), contact("L-1001", "SUPPLIER", "Ärger AG"),
        contact("K-10000", "CUSTOMER", "zeta"), contact("K-1001", "CUSTOMER", "Alpha")};
    list[0].paymentTermDays = 30;
    list[1].paymentTermDays = -5;
    list[2].paymentTermDays = 7;
    list[3].paymentTermDays = 100;
    struct Case {
        int column;
        bool ascending;
        std::vector<const char*> order;
    };
    // Numbers are compared as text: K-10000 comes before K-1001 because their sixth characters are
    // "0" and "1". Column 9 compares the days as numbers, giving -5, 7, 30, 100, where text would
    // put 100 before 30. Under column 2 the three customers tie and keep their loaded order, so
    // the sort has to be stable.
    const Case cases[] = {
        {1, true, {"K-10000", "K-1001", "K-1002", "L-1001"}},
        {1, false, {"L-1001", "K-1002", "K-1001", "K-10000"}},
        // Lower-cased, then by code unit: "ä" after "z".
        {3, true, {"K-1001", "K-1002", "K-10000", "L-1001"}},
        {9, true, {"L-1001", "K-10000", "K-1002", "K-1001"}},
        {9, false, {"K-1001", "K-1002", "K-10000", "L-1001"}},
        {2, true, {"K-1002", "K-10000", "K-1001", "L-1001"}},
        // The actions column does not sort: the loaded order stays.
        {0, true, {"K-1002", "L-1001", "K-10000", "K-1001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(numbers(list, ContactsList::shownRows(list, QStringLiteral("ALL"), {}, c.column,
                                                        c.ascending)),
                  strings(c.order));
    }

    // toggleSort changes both variables in place, and each call below builds on the state the last
    // one left. A new column starts ascending, the same column flips the direction, and column 0
    // changes neither. Going to column 5 from a descending sort starts ascending again.
    int column = 1;
    bool ascending = true;
    ContactsList::toggleSort(3, column, ascending);
    EXPECT_EQ(column, 3);
    EXPECT_TRUE(ascending);
    ContactsList::toggleSort(3, column, ascending);
    EXPECT_FALSE(ascending);
    ContactsList::toggleSort(0, column, ascending);
    EXPECT_EQ(column, 3);
    EXPECT_FALSE(ascending);
    ContactsList::toggleSort(5, column, ascending);
    EXPECT_EQ(column, 5);
    EXPECT_TRUE(ascending);
}

TEST(ContactsListTest, CellTextsFallBackToADash) {
    struct Case {
        const char* street;
        const char* zip;
        const char* city;
        const char* shown;
    };
    // Column 6 joins the street with zip and city. Each part is trimmed first, and an empty part
    // takes its separator with it, so a city alone shows no leading comma. A street of one blank
    // counts as empty and ends in the dash.
    const Case cases[] = {
        {" Hauptstr. 1 ", "10115", "Berlin", "Hauptstr. 1, 10115 Berlin"},
        {"", "", " Berlin", "Berlin"},
        {"", "10115", "", "10115"},
        {"Weg 2", "", "", "Weg 2"},
        {" ", "", "", "—"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        ContactRecord c;
        c.street = QString::fromUtf8(k.street);
        c.zipCode = QString::fromUtf8(k.zip);
        c.city = QString::fromUtf8(k.city);
        EXPECT_EQ(ContactsList::cellText(c, 6), QString::fromUtf8(k.shown));
    }
    // Apart from the payment term this record is untouched, so columns 3 and 8 have nothing to
    // show and fall back to the dash.
    ContactRecord c;
    c.paymentTermDays = 30;
    EXPECT_EQ(ContactsList::cellText(c, 3), QStringLiteral("—"));
    EXPECT_EQ(ContactsList::cellText(c, 8), QStringLiteral("—"));
    EXPECT_EQ(ContactsList::cellText(c, 9), QStringLiteral("30 Tage"));
}

TEST(ContactsTableLayoutTest, ScalesToTheViewAndClampsDrags) {
    // The default widths add up to 1333. A view of 1000 is narrower, so the table keeps its 1333
    // and the scale stays at 1.0: columns are stretched for a wide view but not squeezed for a
    // narrow one. A view of 2000 gives a table of 1988.
    const std::vector<double> defaults = ContactsTableLayout::defaultWidths();
    EXPECT_EQ(ContactsTableLayout::sum(defaults), 1333);
    EXPECT_EQ(ContactsTableLayout::tableWidth(1000, defaults), 1333);
    EXPECT_EQ(ContactsTableLayout::scale(1000, defaults), 1.0);
    EXPECT_EQ(ContactsTableLayout::tableWidth(2000, defaults), 1988);
    EXPECT_DOUBLE_EQ(ContactsTableLayout::scale(2000, defaults), 1988.0 / 1333.0);
    const std::vector<int> shown =
        ContactsTableLayout::shownWidths(defaults, ContactsTableLayout::scale(2000, defaults));
    // The widths are whole numbers, yet their sum must hit the table width exactly. Rounding each
    // column without balancing the rest could leave a gap or an overhang of a few pixels.
    int total = 0;
    for (int w : shown) total += w;
    EXPECT_EQ(total, 1988);
    EXPECT_EQ(shown[6], 336);  // 225 * 1988 / 1333 = 335.6
    // Narrow columns: the table still takes at least 320.
    EXPECT_EQ(ContactsTableLayout::tableWidth(100, std::vector<double>(2, 62)), 320);

    struct Case {
        int column;
        double dx;
        double scale;
        double width;
    };
    // The mouse distance is divided by the scale before it is added: from a default of 190, a drag
    // of 30 gives 220 at scale 1.0 but 190 + 30 / 1.5 = 210 at scale 1.5. The result is held
    // between 62 and 520.
    const Case cases[] = {
        {3, -1000, 1.0, 62}, {3, 1000, 1.0, 520}, {3, 30, 1.0, 220},
        {3, 30, 1.5, 210},   {0, -50, 1.0, 62},   {9, 15, 1.0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        std::vector<double> widths = defaults;
        ContactsTableLayout::dragDivider(widths, c.column, c.dx, c.scale);
        EXPECT_DOUBLE_EQ(widths[static_cast<size_t>(c.column)], c.width);
        // Putting the dragged column back lets one comparison of the whole vector show that the
        // others kept their widths.
        widths[static_cast<size_t>(c.column)] = defaults[static_cast<size_t>(c.column)];
        EXPECT_EQ(widths, defaults);  // no other column moves
    }
}

TEST(ContactsFormTest, RecordFromTheInputs) {
    // The inputs hold raw text. Blanks such as those around K-1001 are removed later, when
    // toRecord builds the record.
    ContactsForm::Inputs in = ContactsForm::forNewContact(QStringLiteral(" K-1001 "));
    EXPECT_EQ(in.contactType, QStringLiteral("CUSTOMER"));
    EXPECT_EQ(in.paymentTerm, QStringLiteral("14"));
    EXPECT_EQ(in.country, QStringLiteral("DE"));
    EXPECT_EQ(ContactsForm::validationError(in), ContactsForm::missingNameMessage());
    // A last name made of blanks still counts as missing. The first name set next is enough on its
    // own to pass, without a company or last name.
    in.lastName = QStringLiteral("  ");
    EXPECT_TRUE(ContactsForm::validationError(in).has_value());
    in.firstName = QStringLiteral(" Eva ");
    EXPECT_FALSE(ContactsForm::validationError(in).has_value());

    // Four codes in mixed form, each cleaned in its own way: country and VAT id are trimmed and
    // upper-cased, while Leitweg id and IBAN are only trimmed and keep their letter case.
    in.country = QStringLiteral(" at ");
    in.vatId = QStringLiteral(" atu12345678 ");
    in.leitwegId = QStringLiteral(" 04011000-abc ");
    in.iban = QStringLiteral(" de02 1203 0000 ");
    const ContactRecord r = ContactsForm::toRecord(in, std::nullopt);
    EXPECT_FALSE(r.id.has_value());
    EXPECT_EQ(r.contactNumber, QStringLiteral("K-1001"));
    EXPECT_EQ(r.firstName, QStringLiteral("Eva"));
    EXPECT_EQ(r.name, QStringLiteral("Eva"));
    EXPECT_EQ(r.country, QStringLiteral("AT"));
    EXPECT_EQ(r.vatId, QStringLiteral("ATU12345678"));
    // Blanks inside a VAT id are removed as well, unlike those inside the IBAN checked below. The
    // record r was built earlier and does not see this change.
    in.vatId = QStringLiteral(" de 123 456 789 ");
    EXPECT_EQ(ContactsForm::toRecord(in, std::nullopt).vatId, QStringLiteral("DE123456789"));
    EXPECT_EQ(r.leitwegId, QStringLiteral("04011000-abc"));
    EXPECT_EQ(r.iban, QStringLiteral("de02 1203 0000"));

    // A blank country falls back to DE. The first name is still " Eva " from above, so the display
    // name joins the company and "Eva Sommer" in brackets.
    in.country = QStringLiteral("  ");
    in.companyName = QStringLiteral(" Bäckerei Ost ");
    in.lastName = QStringLiteral("Sommer");
    const ContactRecord s = ContactsForm::toRecord(in, 7);
    EXPECT_EQ(s.id, 7);
    EXPECT_EQ(s.country, QStringLiteral("DE"));
    EXPECT_EQ(s.name, QStringLiteral("Bäckerei Ost (Eva Sommer)"));

    // An existing contact round-trips through the inputs.
    EXPECT_EQ(ContactsForm::toRecord(ContactsForm::fromContact(s), 7), s);
}

TEST(ContactsFormTest, PaymentTermAndNumberOnATypeChange) {
    struct Case {
        const char* text;
        qint64 days;
    };
    // The whole text must be a decimal integer in ASCII digits. Outer blanks and a sign are
    // accepted; anything else, including a fraction, hex or Arabic-Indic digits, gives the default
    // of 14. A typed 0 is a real value and must not turn into the default.
    const Case cases[] = {{"30", 30},  {" 30 ", 30}, {"-5", -5},   {"+7", 7},  {"", 14},
                          {"abc", 14}, {"3.5", 14},  {"0x1F", 14}, {"١٢", 14}, {"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ContactsForm::paymentTermDays(QString::fromUtf8(c.text)), c.days);
    }

    // Stands in for the number source and answers by type, so the result shows which type reached
    // it. Anything but SUPPLIER gets a K number, which is why BOTH expects K-1001.
    const auto next = [](const QString& type) {
        return type == QLatin1String("SUPPLIER") ? QStringLiteral("L-1001")
                                                 : QStringLiteral("K-1001");
    };
    EXPECT_EQ(ContactsForm::numberAfterTypeChange(true, QStringLiteral("SUPPLIER"), next),
              QStringLiteral("L-1001"));
    EXPECT_EQ(ContactsForm::numberAfterTypeChange(true, QStringLiteral("BOTH"), next),
              QStringLiteral("K-1001"));
    // With the flag false there is no new number, although next could deliver one.
    EXPECT_FALSE(ContactsForm::numberAfterTypeChange(false, QStringLiteral("SUPPLIER"), next));
    // An exception from the number source must be caught inside and become an empty result. If it
    // escaped, this test would fail.
    const auto failing = [](const QString&) -> QString { throw std::runtime_error("locked"); };
    EXPECT_FALSE(ContactsForm::numberAfterTypeChange(true, QStringLiteral("SUPPLIER"), failing));
}

}  // namespace
}  // namespace kassolto
