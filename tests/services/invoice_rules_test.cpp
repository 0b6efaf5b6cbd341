/*
 * Checks the rules behind the invoice screens: list state and filtering, splitting payments by tax
 * rate, editor amounts, and dunning. The rule functions get plain records and, where the day
 * matters, an explicit date, so results don't depend on the clock. Most tests build records by
 * hand or through one helper and walk a case table. Amounts are expected in whole cents, and
 * several cases exist only to pin down where rounding or a fallback sets in.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "services/dunning_rules.h"
#include "services/invoice_editor_amounts.h"
#include "services/invoice_list_rules.h"
#include "services/invoice_payment_rules.h"

namespace kassolto {
namespace {

// Decodes UTF-8 by the given length, so umlauts and the euro sign in the expected texts compare
// correctly.
QString operator""_q(const char* s, std::size_t n) { return QString::fromUtf8(s, qsizetype(n)); }

// Builds a record as if taxed at 19 %, but sets only net and gross and leaves taxAmount at its
// default. Tests that depend on the tax amount fill in their own record.
InvoiceRecord doc(qint64 id, const QString& type, const QString& number, const QString& issue,
                  const QString& due, double gross, double paid = 0,
                  const QString& status = QStringLiteral("OPEN"), qint64 contact = 1) {
    InvoiceRecord r;
    r.id = id;
    r.docType = type;
    r.invoiceNumber = number;
    r.issueDate = issue;
    r.dueDate = due;
    r.grossAmount = gross;
    r.netAmount = gross / 1.19;
    r.paidAmount = paid;
    r.status = status;
    r.contactId = contact;
    return r;
}

// Due dates in the tables are chosen around this day; moving it changes the expected overdue flags
// and day counts.
const QDate kToday(2025, 6, 15);

TEST(InvoiceListRules, OverdueChipAndActions) {
    struct Case {
        InvoiceRecord doc;
        bool overdue;
        QString chip;
        bool dunning, convert, payment, xrechnung;
    };
    const QString inv = QStringLiteral("INVOICE");
    const QString in = QStringLiteral("INCOMING_INVOICE");
    const QString q = QStringLiteral("QUOTE");
    // A document is overdue only after its due day, so RE-1, due on kToday, is still open. Overdue
    // outranks partly paid in the chip, as RE-4 shows. Incoming invoices can be overdue but offer
    // no dunning, and an unconverted quote offers conversion only. RE-6 has a due date in the
    // wrong format and so never counts as overdue. RE-7 has 0.004 left, which counts as settled
    // for overdue and payment, yet its chip follows the paid amount although the status is OPEN.
    const std::vector<Case> cases = {
        {doc(1, inv, "RE-1"_q, "2025-06-01"_q, "2025-06-15"_q, 100), false, "Offen"_q, false, false, true, true},
        {doc(2, inv, "RE-2"_q, "2025-06-01"_q, "2025-06-14"_q, 100), true, "Überfällig"_q, true, false, true, true},
        {doc(3, in, "ER-1"_q, "2025-06-01"_q, "2025-06-14"_q, 100), true, "Überfällig"_q, false, false, true, true},
        {doc(4, inv, "RE-3"_q, "2025-06-01"_q, "2025-06-20"_q, 100, 40, "PARTIAL"_q), false, "Teilbezahlt"_q, false, false, true, true},
        {doc(5, inv, "RE-4"_q, "2025-06-01"_q, "2025-06-10"_q, 100, 40, "PARTIAL"_q), true, "Überfällig"_q, true, false, true, true},
        {doc(6, inv, "RE-5"_q, "2025-06-01"_q, "2025-06-10"_q, 100, 100, "PAID"_q), false, "Bezahlt"_q, false, false, false, true},
        {doc(7, q, "AN-1"_q, "2025-06-01"_q, "2025-06-10"_q, 100), false, "Angebot"_q, false, true, false, false},
        {doc(8, q, "AN-2"_q, "2025-06-01"_q, "2025-06-10"_q, 100, 0, "CONVERTED"_q), false, "In RE gewandelt"_q, false, false, false, false},
        {doc(9, inv, "RE-6"_q, "2025-06-01"_q, "14.06.2025"_q, 100), false, "Offen"_q, false, false, true, true},
        {doc(10, inv, "RE-7"_q, "2025-06-01"_q, "2025-06-10"_q, 100, 99.996), false, "Teilbezahlt"_q, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc.invoiceNumber.toStdString());
        EXPECT_EQ(InvoiceListRules::isOverdue(c.doc, kToday), c.overdue);
        EXPECT_EQ(InvoiceListRules::chip(c.doc, kToday).text, c.chip);
        const auto a = InvoiceListRules::actions(c.doc, kToday);
        EXPECT_EQ(a.dunning, c.dunning);
        EXPECT_EQ(a.convert, c.convert);
        EXPECT_EQ(a.payment, c.payment);
        EXPECT_EQ(a.xrechnung, c.xrechnung);
    }
}

TEST(InvoiceListRules, FiltersSearchAndSort) {
    ContactRecord k1001;
    k1001.id = 1;
    k1001.contactNumber = QStringLiteral("K-1001");
    k1001.name = QStringLiteral("Alpha GmbH");
    ContactRecord k1002;
    k1002.id = 2;
    k1002.contactNumber = QStringLiteral("K-1002");
    k1002.name = QStringLiteral("Beta AG");
    const ContactLabels labels({k1001, k1002});
    EXPECT_EQ(labels.label(1), QStringLiteral("K-1001 \u2013 Alpha GmbH"));
    // A contact id without a record still gets a label, which the search and the sort below rely
    // on.
    EXPECT_EQ(labels.label(77), "Kontakt #77"_q);

    // RE-2024-0009 is the odd one out: open, overdue and the largest amount, but from 2024. It
    // would show up in the lists and figures for 2025 if the year filter failed.
    std::vector<InvoiceRecord> all = {
        doc(1, "INVOICE"_q, "RE-2025-0002"_q, "2025-02-01"_q, "2025-02-15"_q, 300, 0, "OPEN"_q, 1),
        doc(2, "INVOICE"_q, "RE-2025-0001"_q, "2025-01-01"_q, "2025-07-15"_q, 100, 100, "PAID"_q, 2),
        doc(3, "QUOTE"_q, "AN-2025-0001"_q, "2025-03-01"_q, "2025-03-15"_q, 200, 0, "OPEN"_q, 2),
        doc(4, "INCOMING_INVOICE"_q, "ER-2025-0001 (X)"_q, "2025-04-01"_q, "2025-09-15"_q, 50, 10, "PARTIAL"_q, 77),
        doc(5, "INVOICE"_q, "RE-2024-0009"_q, "2024-12-01"_q, "2025-06-01"_q, 999, 0, "OPEN"_q, 1),
        doc(6, "QUOTE"_q, "AN-2025-0002"_q, "2025-03-02"_q, "2025-03-15"_q, 10, 0, "CONVERTED"_q, 1),
    };
    // The only place where 12345 occurs, so the search for it proves that this field is searched.
    all[2].leitwegId = QStringLiteral("991-12345-67");
    // Takes the filter by value because it sets the year itself. The joined numbers let one
    // comparison check both selection and order.
    auto numbers = [&](InvoiceListFilter f) {
        f.fiscalYear = 2025;
        QStringList out;
        for (const InvoiceRecord& r : InvoiceListRules::filtered(all, f, labels, kToday)) {
            out << r.invoiceNumber;
        }
        return out.join(QLatin1Char(','));
    };
    struct Case {
        const char* type;
        const char* status;
        const char* search;
        int column;
        bool asc;
        const char* expected;
    };
    // OPEN also takes in partly paid documents such as ER-2025-0001 (X), while OVERDUE leaves out
    // the open quote whose date has passed. The search ignores case and looks at the contact
    // label, so k-1001 finds documents of contact 1. Column 0 sorts by number, column 2 by contact
    // and column 6 by gross amount. In column 2, documents of the same contact are expected in the
    // order of the input list.
    const std::vector<Case> cases = {
        {"ALL", "ALL", "", 0, false, "RE-2025-0002,RE-2025-0001,ER-2025-0001 (X),AN-2025-0002,AN-2025-0001"},
        {"ALL", "ALL", "", 0, true, "AN-2025-0001,AN-2025-0002,ER-2025-0001 (X),RE-2025-0001,RE-2025-0002"},
        {"ALL", "OPEN", "", 0, true, "AN-2025-0001,ER-2025-0001 (X),RE-2025-0002"},
        {"ALL", "PAID", "", 0, true, "RE-2025-0001"},
        {"ALL", "OVERDUE", "", 0, true, "RE-2025-0002"},
        {"QUOTE", "ALL", "", 0, true, "AN-2025-0001,AN-2025-0002"},
        {"ALL", "ALL", "k-1001", 0, true, "AN-2025-0002,RE-2025-0002"},
        {"ALL", "ALL", "12345", 0, true, "AN-2025-0001"},
        {"ALL", "ALL", "kontakt #77", 0, true, "ER-2025-0001 (X)"},
        {"ALL", "ALL", "", 6, true, "AN-2025-0002,ER-2025-0001 (X),RE-2025-0001,AN-2025-0001,RE-2025-0002"},
        {"INVOICE", "ALL", "", 7, false, "RE-2025-0002,RE-2025-0001"},
        {"ALL", "ALL", "", 2, true, "RE-2025-0002,AN-2025-0002,RE-2025-0001,AN-2025-0001,ER-2025-0001 (X)"},
    };
    for (const Case& c : cases) {
        InvoiceListFilter f;
        f.typeFilter = QString::fromUtf8(c.type);
        f.statusFilter = QString::fromUtf8(c.status);
        f.search = QString::fromUtf8(c.search);
        f.sortColumn = c.column;
        f.sortAscending = c.asc;
        EXPECT_EQ(numbers(f), QString::fromUtf8(c.expected)) << c.type << c.status << c.search << c.column;
    }

    // Receivables are the 300 of RE-2025-0002, since the other invoice is paid and quotes don't
    // count. Payables are what is left of the incoming invoice, 50 - 10 = 40.
    const InvoiceKeyFigures k = InvoiceListRules::keyFigures(InvoiceListRules::yearSet(all, 2025), kToday);
    EXPECT_DOUBLE_EQ(k.openReceivables, 300);
    EXPECT_DOUBLE_EQ(k.openPayables, 40);
    EXPECT_EQ(k.overdueCount, 1);
    // A year without documents gives zeros.
    const InvoiceKeyFigures none = InvoiceListRules::keyFigures(InvoiceListRules::yearSet(all, 2023), kToday);
    EXPECT_DOUBLE_EQ(none.openReceivables, 0);
    EXPECT_EQ(none.overdueCount, 0);
}

TEST(InvoicePaymentRules, SplitShareAndRate) {
    AccountItem bank;
    bank.accountNumber = QStringLiteral("1200");
    bank.accountType = QStringLiteral("BANK");
    AccountItem revenue;
    revenue.accountNumber = QStringLiteral("8400");
    revenue.accountType = QStringLiteral("REVENUE");
    revenue.taxCase = QStringLiteral("STANDARD");
    const std::vector<AccountItem> accounts = {bank, revenue};
    struct Case {
        double net, tax, pay;
        double netPart, taxPart, rate;
    };
    // The share is payment / gross, so 59.5 of 119 is one half and the net part 50. The tax part
    // is the payment minus the net part, which keeps both parts adding up to the money paid: at
    // 200 the share stops at 1, net stays 100 and the remaining 100 lands in tax.
    const std::vector<Case> cases = {
        {100, 19, 119, 100, 19, 19},
        {100, 19, 59.5, 50, 9.5, 19},
        {100, 19, 200, 100, 100, 19},  // share clamped to 1
        {0, 0, 10, 0, 10, 0},          // gross 0: share 1
    };
    for (const Case& c : cases) {
        InvoiceRecord r;
        r.netAmount = c.net;
        r.taxAmount = c.tax;
        r.grossAmount = c.net + c.tax;
        // Without line items there is nothing to split by rate, so the plan holds one portion
        // built from the invoice totals.
        const InvoicePaymentPlan p =
            InvoicePaymentRules::plan(r, {}, QStringLiteral("CASH"), c.pay, QStringLiteral("REGEL"),
                                      QStringLiteral("SKR03"), accounts);
        ASSERT_EQ(p.portions.size(), 1u);
        EXPECT_DOUBLE_EQ(p.portions[0].net, c.netPart);
        EXPECT_DOUBLE_EQ(p.portions[0].tax, c.taxPart);
        EXPECT_DOUBLE_EQ(p.portions[0].rate, c.rate);
        // No cash account: the chart's usual one, which the dialog's label names too.
        EXPECT_EQ(p.portions[0].debitAccount, "1000"_q);
    }
    EXPECT_EQ(InvoicePaymentRules::yearOfDate(QStringLiteral("2024-12-31")), 2024);
    // The year is optional, so callers must handle a date whose first part isn't a number.
    EXPECT_FALSE(InvoicePaymentRules::yearOfDate(QStringLiteral("x-12")).has_value());
}

TEST(InvoicePaymentRules, SettlingPaymentTakesWhatIsLeftPerRateOnlyWhenThatIsThePayment) {
    AccountItem bank;
    bank.accountNumber = QStringLiteral("1100");
    bank.accountType = QStringLiteral("BANK");
    const std::vector<AccountItem> accounts = {bank};
    InvoiceItemRecord reduced;
    reduced.taxRate = 7;
    reduced.lineNet = 90;
    reduced.lineTax = 6.30;
    InvoiceItemRecord standard;
    standard.taxRate = 19;
    standard.lineNet = 15;
    standard.lineTax = 2.85;
    InvoiceRecord r;
    r.netAmount = 105;
    r.taxAmount = 9.15;
    r.grossAmount = 114.15;
    r.paidAmount = 50;
    // booked maps a tax rate to the gross, net and tax already booked for it.
    struct Case {
        const char* what;
        std::map<double, BookedAmounts> booked;
        double gross7, gross19;
    };
    // In the first case the rests are 96.30 - 44.00 = 52.30 and 17.85 - 6.00 = 11.85, which add up
    // to the 64.15 being paid. In the last case they would be 36.30 + 17.85 = 54.15, which doesn't
    // match, so the payment is shared by gross: 64.15 * 96.30 / 114.15 = 54.12, and 10.03 remains
    // for 19 %.
    const std::vector<Case> cases = {
        {"earlier entries per rate: the rest of each rate",
         {{7, {44.00, 41.12, 2.88}}, {19, {6.00, 5.04, 0.96}}}, 52.30, 11.85},
        // Booked before payments were split: nothing to take the rest of, so the shares.
        {"one earlier blended entry", {{13, {50, 45.99, 4.01}}}, 54.12, 10.03},
        {"earlier entries that do not add up", {{7, {60, 56.07, 3.93}}}, 54.12, 10.03},
    };
    for (const Case& c : cases) {
        const InvoicePaymentPlan p = InvoicePaymentRules::plan(
            r, {reduced, standard}, QStringLiteral("BANK"), 64.15, QStringLiteral("REGEL"),
            QStringLiteral("SKR03"), accounts, c.booked);
        EXPECT_EQ(p.newStatus, "PAID"_q) << c.what;
        // An assertion, not an expectation, because the lines after it index both portions.
        ASSERT_EQ(p.portions.size(), 2u) << c.what;
        EXPECT_DOUBLE_EQ(p.portions[0].gross, c.gross7) << c.what;
        EXPECT_DOUBLE_EQ(p.portions[1].gross, c.gross19) << c.what;
    }
}

TEST(InvoiceEditorAmounts, LinesTotalsAndNumberReading) {
    struct Case {
        const char* text;
        double quantity;
        double price;
    };
    // Unreadable text falls back to 1 as a quantity and 0 as a price, so a half-filled line never
    // counts by accident. The comma is the decimal sign; a thousands point makes the text
    // unreadable, and inf and nan are refused although number parsers often accept them.
    const std::vector<Case> cases = {
        {"2", 2, 2}, {"1,5", 1.5, 1.5}, {"", 1, 0}, {"abc", 1, 0},
        {"1.234,56", 1, 0}, {"inf", 1, 0}, {"nan", 1, 0}, {" 19,99 ", 1, 19.99}};
    for (const Case& c : cases) {
        // The padded text is readable as a quantity too, so its table value 1 is overridden here.
        // The std::string makes this a comparison of contents; two char pointers would compare
        // addresses.
        EXPECT_DOUBLE_EQ(InvoiceEditorAmounts::readQuantity(QString::fromUtf8(c.text)),
                         c.text == std::string(" 19,99 ") ? 19.99 : c.quantity) << c.text;
        EXPECT_DOUBLE_EQ(InvoiceEditorAmounts::readPrice(QString::fromUtf8(c.text)), c.price) << c.text;
    }

    InvoiceLineInput a;
    a.qty = QStringLiteral("2");
    a.price = QStringLiteral("19,99");
    // Blank fields get defaults: the description is numbered by the line's position counted from
    // 1, the unit becomes Stk. and the quantity 1.
    InvoiceLineInput b;
    b.desc = QStringLiteral("  ");
    b.qty = QString();
    b.unit = QString();
    b.price = QStringLiteral("0,333");
    b.taxRate = 7;
    const std::vector<InvoiceItemRecord> lines = InvoiceEditorAmounts::lines({a, b}, false);
    // Each line is rounded to cents on its own: 39.98 * 0.19 = 7.5962 becomes 7.60, and 0.333
    // becomes 0.33 with 0.02 tax.
    EXPECT_DOUBLE_EQ(lines[0].lineNet, 39.98);
    EXPECT_DOUBLE_EQ(lines[0].lineTax, 7.60);
    EXPECT_DOUBLE_EQ(lines[0].lineGross, 47.58);
    EXPECT_EQ(lines[1].description, "Position 2"_q);
    EXPECT_EQ(lines[1].unit, "Stk."_q);
    EXPECT_DOUBLE_EQ(lines[1].quantity, 1);
    EXPECT_DOUBLE_EQ(lines[1].lineNet, 0.33);
    EXPECT_DOUBLE_EQ(lines[1].lineTax, 0.02);
    // Totals add the rounded lines, so they match what the lines show: 7.60 + 0.02 = 7.62.
    const InvoiceTotals t = InvoiceEditorAmounts::totals(lines);
    EXPECT_DOUBLE_EQ(t.net, 40.31);
    EXPECT_DOUBLE_EQ(t.tax, 7.62);
    EXPECT_DOUBLE_EQ(t.gross, 47.93);

    // The flag marks a small business and forces rate 0, whatever rate the line carries.
    const std::vector<InvoiceItemRecord> small = InvoiceEditorAmounts::lines({a}, true);
    EXPECT_DOUBLE_EQ(small[0].taxRate, 0);
    EXPECT_DOUBLE_EQ(small[0].lineTax, 0);

    // The service date is put in front of the trimmed terms only if it differs from the issue date
    // and the terms don't name it yet. The dates are compared in ISO form; the last argument is
    // the text shown.
    EXPECT_EQ(InvoiceEditorAmounts::termsWithServiceDate(QStringLiteral(" Zahlbar. "),
                                                         "2025-03-10"_q, "2025-03-01"_q, "01.03.2025"_q),
              "Leistungsdatum: 01.03.2025. Zahlbar."_q);
    EXPECT_EQ(InvoiceEditorAmounts::termsWithServiceDate(QStringLiteral("Leistung 01.03.2025"),
                                                         "2025-03-10"_q, "2025-03-01"_q, "01.03.2025"_q),
              "Leistung 01.03.2025"_q);
    EXPECT_EQ(InvoiceEditorAmounts::termsWithServiceDate(QStringLiteral("Zahlbar."), "2025-03-10"_q,
                                                         "2025-03-10"_q, "10.03.2025"_q),
              "Zahlbar."_q);
}

TEST(DunningRules, DaysInterestTotalAndTexts) {
    InvoiceRecord r = doc(1, "INVOICE"_q, "RE-2025-0007"_q, "2025-05-01"_q, "2025-05-16"_q, 1000);
    // From 16 May to 15 June is 30 days; the due day itself isn't counted.
    EXPECT_EQ(DunningRules::overdueDays(r, kToday), 30);
    const double interest = DunningRules::interest(1000.0, 30, true);
    EXPECT_DOUBLE_EQ(interest, 7.08);
    EXPECT_DOUBLE_EQ(DunningRules::total(1000.0, 10.0, interest), 1017.08);
    // Interest needs both the flag and at least one day overdue.
    EXPECT_DOUBLE_EQ(DunningRules::interest(1000.0, 30, false), 0);
    EXPECT_DOUBLE_EQ(DunningRules::interest(1000.0, 0, true), 0);
    // The sum is rounded to cents: 102.346 becomes 102.35.
    EXPECT_DOUBLE_EQ(DunningRules::total(100.0, 2.346, 0), 102.35);

    {
        // Across the spring clock change a day has 23 hours; days still count as days.
        const QByteArray oldTz = qgetenv("TZ");
        // Berlin skips an hour on 30 March 2025, so dividing elapsed hours by 24 would give 0 days
        // here instead of 1. tzset makes the C library read the changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        r.dueDate = QStringLiteral("2025-03-30");
        EXPECT_EQ(DunningRules::overdueDays(r, QDate(2025, 3, 31)), 1);
        EXPECT_TRUE(InvoiceListRules::isOverdue(r, QDate(2025, 3, 31)));
        // The variable belongs to the whole process, so later tests would run in Berlin time
        // without this. A null result means it wasn't set at all, which is restored by unsetting
        // it and not by storing an empty value.
        if (oldTz.isNull()) qunsetenv("TZ"); else qputenv("TZ", oldTz);
        tzset();
    }
    r.dueDate = QStringLiteral("2025-06-14");
    EXPECT_EQ(DunningRules::overdueDays(r, kToday), 1);
    r.dueDate = QStringLiteral("2025-06-15");
    EXPECT_EQ(DunningRules::overdueDays(r, kToday), 0);
    // An unreadable due date counts as 0 days, in line with isOverdue.
    r.dueDate = QStringLiteral("kein Datum");
    EXPECT_EQ(DunningRules::overdueDays(r, kToday), 0);

    EXPECT_DOUBLE_EQ(DunningRules::readFee(QStringLiteral("7,50")), 7.5);
    EXPECT_DOUBLE_EQ(DunningRules::readFee(QStringLiteral("")), 0);
    EXPECT_DOUBLE_EQ(DunningRules::readFee(QStringLiteral("inf")), 0);
    // Level 0 is the friendly reminder and has its own name; the higher level carries its number
    // in the file name.
    EXPECT_EQ(DunningRules::fileStem(0), "Zahlungserinnerung"_q);
    EXPECT_EQ(DunningRules::fileStem(2), "Mahnung_2"_q);
    EXPECT_EQ(DunningRules::feeTextForLevel(1), "5.00"_q);

    // The arguments after the level are invoice number, issue date, due date, amount and new
    // deadline, all already formatted as text.
    const QString level1 = DunningRules::defaultText(1, "RE-1"_q, "01.05.2025"_q, "16.05.2025"_q,
                                                     "1.000,00 €"_q, "22.06.2025"_q);
    EXPECT_TRUE(level1.startsWith(QStringLiteral("leider konnten wir bis heute keinen "
                                                 "Zahlungseingang auf unsere Rechnung RE-1 vom "
                                                 "01.05.2025 (fällig am 16.05.2025) feststellen.\n\n")));
    EXPECT_TRUE(level1.endsWith(QStringLiteral("Rechnungsnummer RE-1 auf unser Geschäftskonto zu überweisen.")));
    // A level of 5 gets the same wording as level 2.
    EXPECT_EQ(DunningRules::defaultText(5, "a"_q, "b"_q, "c"_q, "d"_q, "e"_q),
              DunningRules::defaultText(2, "a"_q, "b"_q, "c"_q, "d"_q, "e"_q));

    // The debit account is the one passed in, while the credit account 4830 is expected for SKR04.
    // The substitute customer supplies the name Kunde in the description, so a fee can be booked
    // without a contact record.
    CompanySettings skr04;
    skr04.chartOfAccounts = QStringLiteral("SKR04");
    const JournalEntry fee = DunningRules::feeBooking(
        r, DunningRules::substituteCustomer(9), skr04, 10, "1810"_q, "BU-2024-0001"_q,
        "2025-06-15"_q, "t"_q);
    EXPECT_EQ(fee.debitAccount, "1810"_q);  // the bank account payments book on
    EXPECT_EQ(fee.creditAccount, "4830"_q);
    EXPECT_EQ(fee.description, "Mahngebühr zu Rechnung RE-2025-0007 (Kunde)"_q);
}

}  // namespace
}  // namespace kassolto
