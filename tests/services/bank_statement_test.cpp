/*
 * Feeds bank exports as text through readBankStatement and checks the rows, the counts of skipped
 * lines and the invoices matched, then turns single rows into journal entries with
 * directBookingEntry. The reader has to find the header line, choose the columns by their
 * headings, and settle sign, date, tax case and counter account for a row. Matching carries state
 * from row to row, since an invoice taken by one row is gone for the next. The booking tests build
 * their rows by hand, so they do not depend on the reader.
 */
#include <gtest/gtest.h>

#include "services/bank_statement.h"
#include "services/csv_reading.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

using namespace kassolto::bank;

// Income and expense get different default accounts so that a wrong sign shows up in the counter
// account. Today lies well after 1 January so that a date filled in from the fiscal year can be
// told from the current day.
StatementOptions options() {
    StatementOptions o;
    o.defaultIncomeAccount = QStringLiteral("8400");
    o.defaultExpenseAccount = QStringLiteral("4930");
    o.fiscalYear = 2025;
    o.today = QStringLiteral("2025-06-15");
    return o;
}

struct Expected {
    QString date;
    double amount;
    QString name;
};

TEST(BankStatement, PublicBankLayoutsGiveTheirRows) {
    struct Case {
        const char* bank;
        QString text;
        std::vector<Expected> rows;
        int skipped;
    };
    // The layouts differ in the lines before the header, two-digit or four-digit years, euro signs
    // after the amount, and how the sign is given. In the Volksbank text the mark S turns 1.234,56
    // into -1234.56, while H leaves 99,00 positive. The name comes from one column for the whole
    // file, whatever the direction of the payment: DKB yields the payee, so the incoming 1.190,00
    // shows Erika, and Postbank yields the Auftraggeber, so the outgoing 39,95 does as well. The
    // closing Kontostand line of Postbank has no amount and is the one skipped line.
    const Case cases[] = {
        {"Sparkasse CSV-CAMT",
         QStringLiteral(
             "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";"
             "\"Verwendungszweck\";\"Glaeubiger ID\";\"Mandatsreferenz\";"
             "\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";"
             "\"Lastschrift Ursprungsbetrag\";\"Auslagenersatz Ruecklastschrift\";"
             "\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";"
             "\"Betrag\";\"Waehrung\";\"Info\"\n"
             "\"DE001\";\"30.12.24\";\"30.12.24\";\"GUTSCHR. UEBERW.\";\"RE-2024-0007\";\"\";"
             "\"\";\"\";\"\";\"\";\"\";\"Kunde GmbH\";\"DE02\";\"BIC\";\"119,00\";\"EUR\";"
             "\"Umsatz gebucht\"\n"
             "\"DE001\";\"02.01.25\";\"02.01.25\";\"FOLGELASTSCHRIFT\";\"Strom\";\"DE9\";\"M1\";"
             "\"\";\"\";\"\";\"\";\"Stadtwerke\";\"DE03\";\"BIC\";\"-45,50\";\"EUR\";"
             "\"Umsatz gebucht\"\n"),
         // "Kundenreferenz" stands left of the payer and holds the name word "kunde".
         {{u"2024-12-30"_qs, 119.0, QString()}, {u"2025-01-02"_qs, -45.5, QString()}},
         0},
        {"ING",
         QStringLiteral("Umsatzanzeige;Datei erstellt am: 22.12.2024 10:00\n"
                        "\n"
                        "IBAN;DE12 5001 0517 0000 0000 00\n"
                        "Kontoname;Girokonto\n"
                        "Bank;ING\n"
                        "Kunde;Erika Mustermann\n"
                        "Zeitraum;01.12.2024 - 22.12.2024\n"
                        "Saldo;1.234,56;EUR\n"
                        "\n"
                        "Sortierung;Datum absteigend\n"
                        "\n"
                        "Buchung;Valuta;Auftraggeber/Empfänger;Buchungstext;Verwendungszweck;"
                        "Saldo;Währung;Betrag;Währung\n"
                        "20.12.2024;20.12.2024;Max Muster;Gutschrift;Miete Dezember;1.234,56;"
                        "EUR;800,00;EUR\n"
                        "19.12.2024;19.12.2024;REWE;Lastschrift;Einkauf;434,56;EUR;-23,45;"
                        "EUR\n"),
         {{u"2024-12-20"_qs, 800.0, u"Max Muster"_qs}, {u"2024-12-19"_qs, -23.45, u"REWE"_qs}},
         0},
        {"DKB",
         QStringLiteral("\"Girokonto\";\"DE12120300000000000000\"\n"
                        "\"Zeitraum:\";\"01.12.2024 - 22.12.2024\"\n"
                        "\"Kontostand vom 22.12.2024:\";\"1.000,00 €\"\n"
                        "\"\"\n"
                        "\"Buchungsdatum\";\"Wertstellung\";\"Status\";\"Zahlungspflichtige*r\";"
                        "\"Zahlungsempfänger*in\";\"Verwendungszweck\";\"Umsatztyp\";\"IBAN\";"
                        "\"Betrag (€)\";\"Gläubiger-ID\";\"Mandatsreferenz\";\"Kundenreferenz\"\n"
                        "\"21.12.24\";\"21.12.24\";\"Gebucht\";\"Erika\";\"Vermieter AG\";"
                        "\"Miete\";\"Ausgang\";\"DE99\";\"-750\";\"\";\"\";\"\"\n"
                        "\"20.12.24\";\"20.12.24\";\"Gebucht\";\"Kunde KG\";\"Erika\";"
                        "\"RE-2024-0001\";\"Eingang\";\"DE98\";\"1.190,00\";\"\";\"\";\"\"\n"),
         {{u"2024-12-21"_qs, -750.0, u"Vermieter AG"_qs},
          {u"2024-12-20"_qs, 1190.0, u"Erika"_qs}},
         0},
        {"Postbank",
         QStringLiteral("Umsätze;Girokonto;DE12 1001 0010 0000 0000 00\n"
                        "Buchungstag;Wert;Umsatzart;Buchungsdetails;Auftraggeber;Empfänger;"
                        "Betrag (€);Saldo (€)\n"
                        "18.12.2024;18.12.2024;Gutschrift;Referenz 1;Kunde AG;Erika;"
                        "250,00 €;1.250,00 €\n"
                        "17.12.2024;17.12.2024;Lastschrift;Referenz 2;Erika;Telekom;"
                        "-39,95 €;1.000,00 €\n"
                        "Kontostand;;;;;;;1.000,00 €\n"),
         {{u"2024-12-18"_qs, 250.0, u"Kunde AG"_qs}, {u"2024-12-17"_qs, -39.95, u"Erika"_qs}},
         1},
        {"Volksbank with Soll/Haben mark",
         QStringLiteral("Buchungstag;Valuta;Auftraggeber/Zahlungsempfänger;Vorgang/"
                        "Verwendungszweck;Währung;Umsatz;Soll/Haben\n"
                        "16.12.2024;16.12.2024;Lieferant GmbH;Rechnung 4711;EUR;1.234,56;S\n"
                        "15.12.2024;15.12.2024;Kunde OHG;Zahlung;EUR;99,00;H\n"),
         {{u"2024-12-16"_qs, -1234.56, u"Lieferant GmbH"_qs},
          {u"2024-12-15"_qs, 99.0, u"Kunde OHG"_qs}},
         0},
    };
    for (const Case& c : cases) {
        const StatementResult r = readBankStatement(c.text, options(), {});
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same counter.
        ASSERT_EQ(r.rows.size(), c.rows.size()) << c.bank;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(r.rows[i].date, c.rows[i].date) << c.bank << " " << i;
            EXPECT_DOUBLE_EQ(r.rows[i].amount, c.rows[i].amount) << c.bank << " " << i;
            EXPECT_EQ(r.rows[i].name, c.rows[i].name) << c.bank << " " << i;
            EXPECT_EQ(r.rows[i].counterAccount,
                      c.rows[i].amount > 0 ? u"8400"_qs : u"4930"_qs);
        }
        EXPECT_EQ(r.skippedWithoutAmount, c.skipped) << c.bank;
    }
}

TEST(BankStatement, PartRulesStandWhereNothingYieldsMore) {
    struct Case {
        const char* what;
        QString text;
        std::vector<double> amounts;
    };
    // With separate columns, Haben is used when it is filled: 20,00 beside a Soll of 5,00 gives
    // 20, not 15, and a Soll of 50,00 alone gives -50. A mark overrides the sign in the amount, so
    // -1.234,56 with H becomes 1234.56, while an empty mark leaves -7 as it is. An amount of 0,004
    // counts as zero and yields no row. The quoted 1,234.50 shows that the dot can also be the
    // decimal sign.
    const Case cases[] = {
        {"header after account lines",
         u"Konto;123\nZeitraum;2024\nDatum;Name;Betrag\n01.02.2025;A;10,00\n"_qs, {10.0}},
        {"comma header",
         u"Datum,Name,Amount\n2025-02-01,A,\"1,234.50\"\n"_qs, {1234.5}},
        {"tab header", u"Datum\tName\tBetrag\n01.02.2025\tA\t-3\n"_qs, {-3.0}},
        {"credit wins over debit",
         u"Datum;Haben;Soll\n01.02.2025;;50,00\n02.02.2025;20,00;5,00\n"_qs, {-50.0, 20.0}},
        {"mark H and empty mark",
         u"Datum;Betrag;Kennzeichen\n01.02.2025;-1.234,56;H\n02.02.2025;-7;\n"_qs,
         {1234.56, -7.0}},
        {"zero amounts skipped", u"Datum;Betrag\n01.02.2025;0,00\n01.02.2025;0,004\n"_qs, {}},
    };
    for (const Case& c : cases) {
        const StatementResult r = readBankStatement(c.text, options(), {});
        ASSERT_EQ(r.rows.size(), c.amounts.size()) << c.what;
        for (size_t i = 0; i < c.amounts.size(); ++i)
            EXPECT_DOUBLE_EQ(r.rows[i].amount, c.amounts[i]) << c.what;
    }

    // A header on the 16th line is not found: the first line, split at ";", stands in.
    QString late;
    for (int i = 0; i < 15; ++i) late += QStringLiteral("Zeile %1,x\n").arg(i);
    late += u"Datum;Betrag\n01.02.2025;10\n"_qs;
    EXPECT_TRUE(readBankStatement(late, options(), {}).rows.empty());
}

TEST(BankStatement, ImpossibleDatesAndMissingAmountsAreCountedNotBooked) {
    // The three lines split into one kept row, one counted for its date and one counted for its
    // amount, so a dropped line is counted once. The kept row gets the first day of fiscal year
    // 2025, not the day set as today.
    const StatementResult r = readBankStatement(
        u"Datum;Betrag\n31.02.2024;10\n31/12/2024;5\nkein Betrag;x\n"_qs, options(), {});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].date, u"2025-01-01"_qs);
    EXPECT_EQ(r.skippedBadDate, 1);
    EXPECT_EQ(r.skippedWithoutAmount, 1);
    // Each part brings its own leading separator, so the note can be appended to another message.
    // The missing amounts come before the bad dates.
    EXPECT_EQ(skippedNote(r), QStringLiteral(" · 1 Zeilen ohne Betrag übersprungen"
                                             " · 1 Zeilen mit ungültigem Datum übersprungen"));
}

TEST(BankStatement, ReverseChargeAndSmallBusiness) {
    const QString text = u"Datum;Name;Betrag\n01.02.2025;GOOGLE IRELAND;-10\n"
                         u"01.02.2025;google ireland;10\n"_qs;
    // The name alone does not decide the tax case: the second row has the same name in lower case,
    // but its money comes in, and it stays STANDARD.
    StatementResult r = readBankStatement(text, options(), {});
    EXPECT_EQ(r.rows[0].taxCase, u"REVERSE_CHARGE"_qs);
    EXPECT_EQ(r.rows[1].taxCase, u"STANDARD"_qs);
    StatementOptions small = options();
    // The small business setting outranks reverse charge: the same expense now carries
    // KLEINUNTERNEHMER and a rate of zero.
    small.smallBusiness = true;
    r = readBankStatement(text, small, {});
    EXPECT_EQ(r.rows[0].taxCase, u"KLEINUNTERNEHMER"_qs);
    EXPECT_DOUBLE_EQ(r.rows[0].taxRate, 0.0);
}

InvoiceRecord invoice(qint64 id, const char* number, const char* type, double gross,
                      double paid = 0.0) {
    InvoiceRecord inv;
    inv.id = id;
    inv.invoiceNumber = QString::fromUtf8(number);
    inv.docType = QString::fromUtf8(type);
    inv.grossAmount = gross;
    inv.paidAmount = paid;
    return inv;
}

TEST(BankStatement, MatchingRules) {
    // Newest issue date first, as the screen keeps them.
    const std::vector<InvoiceRecord> open = {
        invoice(1, "RE-2025-0009", "INVOICE", 119.0),
        invoice(2, "RE-2025-0007", "INVOICE", 200.0),
        invoice(3, "RE-2025-0003", "INVOICE", 119.0),
        invoice(4, "ER1", "INCOMING_INVOICE", 50.0),
        invoice(5, "ER-2025-0001", "INCOMING_INVOICE", 119.02),
    };
    // The first row names RE-2025-0007 in lower case and takes invoice 2, although it pays 119 and
    // the invoice is for 200: a number found in the text outweighs the amount. The next rows have
    // only the amount to go by and take invoices 1 and 3 in list order, so the order of the open
    // list decides between equal sums. Outgoing payments are compared without their sign, which
    // lets -50 meet the incoming invoice for 50.
    const StatementResult r = readBankStatement(
        u"Datum;Name;Zweck text;Betrag\n"
        u"01.02.2025;Kunde;Zahlung re-2025-0007;119,00\n"
        u"01.02.2025;Kunde;Zahlung;119,00\n"
        u"01.02.2025;Kunde;Zahlung;119,00\n"
        u"01.02.2025;Kunde;Zahlung;119,00\n"
        u"01.02.2025;Lieferant;ER1;-50\n"
        u"01.02.2025;Lieferant;x;-119\n"_qs,
        options(), open);
    ASSERT_EQ(r.rows.size(), 6u);
    EXPECT_EQ(r.rows[0].invoiceId, 2);
    // EXACT means that the invoice number was found, not that the sums agree.
    EXPECT_EQ(r.rows[0].matchType, u"EXACT"_qs);
    EXPECT_EQ(r.rows[1].invoiceId, 1);
    EXPECT_EQ(r.rows[1].matchType, u"AMOUNT"_qs);
    EXPECT_EQ(r.rows[2].invoiceId, 3);
    EXPECT_FALSE(r.rows[3].invoiceId);  // both 119.00 invoices taken
    EXPECT_EQ(r.rows[3].matchType, u"NONE"_qs);
    EXPECT_EQ(r.rows[4].invoiceId, 4);  // three letters: by amount only
    EXPECT_EQ(r.rows[4].matchType, u"AMOUNT"_qs);
    EXPECT_FALSE(r.rows[5].invoiceId);  // two cents off
}

TEST(BankStatement, DirectBookingEntry) {
    BankStatementRow in;
    in.date = QStringLiteral("2024-12-30");
    in.name = QStringLiteral("Kunde");
    in.purpose = QStringLiteral("Zahlung");
    in.amount = 119.0;
    in.counterAccount = QStringLiteral("8400");
    // Money coming in debits the payment account and credits the counter account. The row amount
    // is gross: 119 / 1.19 = 100 net, leaving 19 tax.
    JournalEntry e = directBookingEntry(in, false, u"1100"_qs, u"BANK"_qs, u"t"_qs);
    EXPECT_EQ(e.debitAccount, u"1100"_qs);
    EXPECT_EQ(e.creditAccount, u"8400"_qs);
    EXPECT_DOUBLE_EQ(e.netAmount, 100.0);
    EXPECT_DOUBLE_EQ(e.taxAmount, 19.0);
    EXPECT_EQ(e.taxCase, u"STANDARD"_qs);
    EXPECT_EQ(e.description, u"Kunde – Zahlung"_qs);

    BankStatementRow out;
    out.date = QStringLiteral("2025-01-05");
    out.amount = -59.5;
    // Deliberately at odds with the tax case: reverse charge must book at 19 percent whatever the
    // row says, so 59.50 / 1.19 = 50 net and 9.50 tax. The entry holds positive amounts; the
    // direction shows in the swapped accounts.
    out.taxRate = 7.0;
    out.taxCase = QStringLiteral("REVERSE_CHARGE");
    out.counterAccount = QStringLiteral("4930");
    e = directBookingEntry(out, false, u"1000"_qs, u"CASH"_qs, u"t"_qs);
    EXPECT_EQ(e.debitAccount, u"4930"_qs);
    EXPECT_EQ(e.creditAccount, u"1000"_qs);
    EXPECT_DOUBLE_EQ(e.taxRate, 19.0);
    EXPECT_DOUBLE_EQ(e.netAmount, 50.0);
    EXPECT_DOUBLE_EQ(e.taxAmount, 9.5);
    EXPECT_EQ(e.taxCase, u"REVERSE_CHARGE"_qs);
    EXPECT_EQ(e.accountChannel, u"CASH"_qs);
    // Without a name or purpose the description is built from the date, so it is not left empty.
    EXPECT_EQ(e.description, u"Bankumsatz (2025-01-05)"_qs);

    // The rate of 7 set above now takes effect: 59.50 / 1.07 = 55.607, rounded to 55.61, and
    // STANDARD is booked as REDUCED.
    out.taxCase = QStringLiteral("STANDARD");
    e = directBookingEntry(out, false, u"1000"_qs, u"CASH"_qs, u"t"_qs);
    EXPECT_DOUBLE_EQ(e.netAmount, 55.61);
    EXPECT_EQ(e.taxCase, u"REDUCED"_qs);
    out.taxRate = 0.0;
    // With small business on and a rate of zero, the whole 59.50 is net.
    e = directBookingEntry(out, true, u"1000"_qs, u"CASH"_qs, u"t"_qs);
    EXPECT_DOUBLE_EQ(e.netAmount, 59.5);
    EXPECT_EQ(e.taxCase, u"KLEINUNTERNEHMER"_qs);
}

}  // namespace
}  // namespace kassolto::test
