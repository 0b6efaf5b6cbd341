/*
 * Saves quotes, invoices and incoming invoices through the store, then records payments, converts
 * quotes, matches suppliers and books dunning fees, checking the resulting rows with plain SQL.
 * The fixture builds records with plausible totals, so a test states only the amounts and rates it
 * is about. A document needs a contact id first, and a payment needs the id returned by the save.
 * The latest booking and the latest audit row are looked up by recency, so they have to be read
 * before the next write. Refused operations are checked by comparing row counts and document
 * fields from before and after the attempt.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "database/database_helper_p.h"
#include "models/errors.h"
#include "services/company_profile_extras.h"
#include "services/einvoice_service.h"
#include "services/reporting_service.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Decodes the literal as UTF-8 with the length the compiler passes in, so expected texts with
// umlauts or a euro sign compare equal to stored strings.
QString operator""_q(const char* s, std::size_t n) { return QString::fromUtf8(s, qsizetype(n)); }

class InvoiceStoreTest : public StorageTest {
  protected:
    // Inserts a new contact on each call and returns its id. The contact number is drawn from the
    // store for the same type that is then saved.
    qint64 customer(const QString& name = QStringLiteral("Muster GmbH")) {
        ContactRecord c;
        c.contactType = QStringLiteral("CUSTOMER");
        c.contactNumber = db().getNextContactNumber(c.contactType);
        c.companyName = name;
        c.name = name;
        return db().insertContact(c);
    }

    // Quantity is fixed at 1, so unit price and line net are the same value. The tax is not
    // rounded: 50 net at 7 % gives 3.5 tax and 53.5 gross. A test that needs another quantity has
    // to overwrite the line amounts itself.
    static InvoiceItemRecord line(double net, double rate) {
        InvoiceItemRecord item;
        item.description = QStringLiteral("Beratung");
        item.quantity = 1;
        item.unitPriceNet = net;
        item.taxRate = rate;
        item.lineNet = net;
        item.lineTax = net * rate / 100;
        item.lineGross = item.lineNet + item.lineTax;
        return item;
    }

    // Saves a document with fixed March 2025 dates and returns its id. The totals come from net
    // and tax alone and are not summed from the items, so a caller that passes its own lines must
    // pass matching totals.
    qint64 saveDocument(const QString& type, const QString& number, double net, double tax,
                        qint64 contactId, std::vector<InvoiceItemRecord> items = {}) {
        InvoiceRecord inv;
        inv.docType = type;
        inv.invoiceNumber = number;
        inv.contactId = contactId;
        inv.issueDate = QStringLiteral("2025-03-01");
        inv.dueDate = QStringLiteral("2025-03-15");
        inv.netAmount = net;
        inv.taxAmount = tax;
        inv.grossAmount = net + tax;
        // Without lines, one line is made up whose rate is worked back from the totals: 10 net and
        // 1.9 tax give 19 %. A net of zero gets rate 0, which avoids dividing by zero.
        if (items.empty()) items = {line(net, net > 0 ? tax / net * 100 : 0)};
        return db().saveInvoiceWithItems(type == QLatin1String("INVOICE"), inv, items);
    }

    // Changes three fields of the stored settings and keeps the others. The lock date is
    // overwritten even when the argument is left out, so a call with two arguments lifts a lock
    // set earlier.
    void setSettings(const QString& chart, const QString& mode, const QString& lock = {}) {
        CompanySettings s = db().getCompanySettings();
        s.chartOfAccounts = chart;
        s.taxMode = mode;
        s.lockedUntilDate = lock;
        db().saveCompanySettings(s);
    }

    // A missing id makes at(0) throw, so the test fails there instead of comparing empty fields.
    Row invoiceRow(qint64 id) {
        return rows(QStringLiteral("SELECT * FROM invoices WHERE id = %1").arg(id)).at(0);
    }
    // Latest means the highest id, not the latest booking date. After a payment split over two tax
    // rates this is only the second of its entries.
    Row lastBooking() {
        return rows(QStringLiteral("SELECT * FROM journal_entries ORDER BY id DESC LIMIT 1")).at(0);
    }
};

TEST_F(InvoiceStoreTest, NumbersCountPerPrefixAndYear) {
    const qint64 c = customer();
    // Asking for a number does not reserve it: the quote number is still 0001 when it is asked for
    // again at the end. An unknown document type falls back to the RE prefix.
    EXPECT_EQ(db().getNextInvoiceNumber(QStringLiteral("INVOICE"), 2025), "RE-2025-0001"_q);
    EXPECT_EQ(db().getNextInvoiceNumber(QStringLiteral("QUOTE"), 2025), "AN-2025-0001"_q);
    EXPECT_EQ(db().getNextInvoiceNumber(QStringLiteral("INCOMING_INVOICE"), 2025), "ER-2025-0001"_q);
    EXPECT_EQ(db().getNextInvoiceNumber(QStringLiteral("OTHER"), 2025), "RE-2025-0001"_q);

    // Incoming invoices carry a suffix after the counter. The counter must be read in spite of it,
    // so that 0001 and 0002 lead to 0003.
    saveDocument(QStringLiteral("INCOMING_INVOICE"), QStringLiteral("ER-2025-0001 (R-17)"), 10, 0, c);
    saveDocument(QStringLiteral("INCOMING_INVOICE"),
                 QStringLiteral("ER-2025-0002 (XRECHNUNG-IMPORT)"), 10, 0, c);
    saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2024-0040"), 10, 0, c);
    // The counter is padded to four digits but not limited to them: 9999 is followed by 10000. The
    // 2024 invoice with 0040 must not influence the 2025 count, nor the other way round.
    saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-9999"), 10, 0, c);
    EXPECT_EQ(db().getNextInvoiceNumber(QStringLiteral("INCOMING_INVOICE"), 2025), "ER-2025-0003"_q);
    EXPECT_EQ(db().getNextInvoiceNumber(QStringLiteral("INVOICE"), 2025), "RE-2025-10000"_q);
    EXPECT_EQ(db().getNextInvoiceNumber(QStringLiteral("INVOICE"), 2024), "RE-2024-0041"_q);
    EXPECT_EQ(db().getNextInvoiceNumber(QStringLiteral("QUOTE"), 2025), "AN-2025-0001"_q);
}

TEST_F(InvoiceStoreTest, SaveStoresLinesRenumberedWithXmlAndAudit) {
    const qint64 c = customer();
    InvoiceItemRecord a = line(100, 19);
    a.positionNo = 7;
    InvoiceItemRecord b = line(50, 7);
    b.positionNo = 3;
    const qint64 id =
        saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), 150, 22.5, c, {a, b});
    const std::vector<InvoiceItemRecord> items = db().getInvoiceItems(id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].positionNo, 1);
    EXPECT_EQ(items[1].positionNo, 2);
    EXPECT_DOUBLE_EQ(items[1].taxRate, 7);
    EXPECT_EQ(text(invoiceRow(id), "einvoice_format"), "XRECHNUNG_3.0"_q);
    EXPECT_TRUE(text(invoiceRow(id), "einvoice_xml").contains(QStringLiteral("RE-2025-0001")));
    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), "INSERT_INVOICE"_q);
    // The audit text shows the gross total, 150 + 22.5 = 172.50, with a decimal point, unlike the
    // payment refusals, which use a comma.
    EXPECT_EQ(text(audit, "details"), "Beleg RE-2025-0001 (INVOICE) über 172.50 EUR brutto erstellt."_q);

    // A quote is stored without an e-invoice format, and asking for the lines of an unknown
    // document gives an empty list rather than an error.
    const qint64 quote = saveDocument(QStringLiteral("QUOTE"), QStringLiteral("AN-2025-0001"), 10, 1.9, c);
    EXPECT_EQ(text(invoiceRow(quote), "einvoice_format"), "NONE"_q);
    EXPECT_TRUE(db().getInvoiceItems(9999).empty());
}

// The settings hold no e-mail: the seller's electronic address comes from the profile extras,
// the placeholder only while none is stored there.
TEST_F(InvoiceStoreTest, GeneratedXmlTakesTheSellerEmailOfTheProfileExtras) {
    const qint64 c = customer();
    // Cuts from the first EM endpoint tag up to its closing tag. The piece still starts with the
    // opening tag, so the section after the first '>' is the address itself.
    const auto endpoint = [this](qint64 id) {
        const QString xml = text(invoiceRow(id), "einvoice_xml");
        const qsizetype at = xml.indexOf(QStringLiteral("<cbc:EndpointID schemeID=\"EM\">"));
        return xml.mid(at, xml.indexOf(QStringLiteral("</cbc:EndpointID>"), at) - at)
            .section(QLatin1Char('>'), 1);
    };
    const qint64 before = saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), 100, 19, c);
    EXPECT_EQ(endpoint(before), EInvoiceService::sellerAddress());

    // The extras are stored in the app data directory, not in the settings. The second invoice
    // must show the new address, so a save has to pick up the extras as they are at that moment.
    CompanyProfileExtras extras = CompanyProfileExtras::defaults();
    extras.email = QStringLiteral("buchhaltung@firma.example");
    extras.save(db().getAppDataDirectoryPath());
    const qint64 after = saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0002"), 100, 19, c);
    EXPECT_EQ(endpoint(after), QStringLiteral("buchhaltung@firma.example"));
    EXPECT_TRUE(text(invoiceRow(after), "einvoice_xml")
                    .contains(QStringLiteral("<cbc:ElectronicMail>buchhaltung@firma.example</cbc:ElectronicMail>")));
}

// The second save fails on the number. The single remaining invoice, its single line and the
// unchanged audit count show that the failed save left neither a header, nor a line, nor a log
// entry.
TEST_F(InvoiceStoreTest, DuplicateNumberLeavesNothingBehind) {
    const qint64 c = customer();
    saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), 100, 19, c);
    const qint64 audits = auditCount();
    EXPECT_THROW(saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), 5, 0, c),
                 DatabaseError);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM invoices")), 1);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM invoice_items")), 1);
    EXPECT_EQ(auditCount(), audits);
}

TEST_F(InvoiceStoreTest, PaymentSetsStatusWithTheWideTolerance) {
    // The field paid is the amount expected on the document, rounded to cents, while pay is the
    // raw amount handed in. A remainder of 0.004 still counts as paid, as with 100.00 on 100.004,
    // but a missing full cent, 118.99 on 119.00, leaves the document PARTIAL.
    struct Case {
        double gross;
        double pay;
        const char* status;
        double paid;
    };
    const std::vector<Case> cases = {
        {119.00, 119.00, "PAID", 119.00},
        {119.00, 118.99, "PARTIAL", 118.99},
        {100.004, 100.00, "PAID", 100.00},
        {119.00, 119.006, "PAID", 119.01},  // within the tolerance above the open amount
        {119.00, 50.556, "PARTIAL", 50.56},
    };
    const qint64 c = customer();
    int n = 1;
    for (const Case& k : cases) {
        // Dividing by 1.19 splits the gross so that the made-up line has 19 %: 119.00 becomes 100
        // net and 19 tax. The running number keeps the cases apart, since a repeated number would
        // be refused.
        const qint64 id = saveDocument(QStringLiteral("INVOICE"),
                                       QStringLiteral("RE-2025-%1").arg(n++, 4, 10, QLatin1Char('0')),
                                       k.gross / 1.19, k.gross - k.gross / 1.19, c);
        db().recordInvoicePayment(QStringLiteral("BANK"), id, QStringLiteral("2025-06-01"), k.pay);
        const Row row = invoiceRow(id);
        EXPECT_EQ(text(row, "status"), QString::fromUtf8(k.status)) << k.gross << " " << k.pay;
        EXPECT_DOUBLE_EQ(row.value(u"paid_amount").toDouble(), k.paid);
        // The booking keeps the unrounded payment, 50.556, although the document shows 50.56 as
        // paid.
        EXPECT_DOUBLE_EQ(lastBooking().value(u"gross_amount").toDouble(), k.pay);
        EXPECT_EQ(text(lastAudit(), "action"), "PAYMENT"_q);
    }
}

TEST_F(InvoiceStoreTest, PaymentBookingChoosesRateCaseAndAccounts) {
    const qint64 c = customer();
    const std::vector<AccountItem> accounts = db().getAccounts(QStringLiteral("SKR03"));
    // Takes the first revenue account with the tax case in the order the store returns them, so
    // the test follows the chart instead of fixing account numbers.
    auto firstRevenue = [&](const char* taxCase) {
        for (const AccountItem& a : accounts)
            if (a.accountType == QLatin1String("REVENUE") && a.taxCase == QLatin1String(taxCase))
                return a.accountNumber;
        return QString();
    };
    // 19 % and 7 % lines book one entry per rate, each on its own revenue account, not one at
    // a blended 13 %.
    const qint64 mixed = saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"),
                                      200, 26, c, {line(100, 19), line(100, 7)});
    // 113 is half of the gross total of 226. The 19 % share is half of 119, so 59.50 with 50.00
    // net, and the 7 % share is half of 107, so 53.50 with 50.00 net.
    db().recordInvoicePayment(QStringLiteral("BANK"), mixed, QStringLiteral("2025-06-01"), 113);
    const std::vector<Row> split = rows(QStringLiteral(
        "SELECT * FROM journal_entries WHERE invoice_id = %1 ORDER BY id").arg(mixed));
    ASSERT_EQ(split.size(), 2u);
    struct Part {
        double rate, gross, net, tax;
        const char* taxCase;
    };
    // The entries are expected by rising rate, 7 % first, although the 19 % line was saved first.
    const Part parts[] = {{7, 53.50, 50.00, 3.50, "REDUCED"}, {19, 59.50, 50.00, 9.50, "STANDARD"}};
    for (size_t i = 0; i < 2; ++i) {
        const Row& b = split[i];
        EXPECT_DOUBLE_EQ(b.value(u"tax_rate").toDouble(), parts[i].rate);
        EXPECT_DOUBLE_EQ(b.value(u"gross_amount").toDouble(), parts[i].gross);
        EXPECT_DOUBLE_EQ(b.value(u"net_amount").toDouble(), parts[i].net);
        EXPECT_DOUBLE_EQ(b.value(u"tax_amount").toDouble(), parts[i].tax);
        EXPECT_EQ(text(b, "tax_case"), QString::fromLatin1(parts[i].taxCase));
        EXPECT_EQ(text(b, "credit_account"), firstRevenue(parts[i].taxCase));
        EXPECT_EQ(text(b, "debit_account"), "1100"_q);  // the first BANK account
        EXPECT_EQ(text(b, "description"), "Zahlungseingang Rechnung RE-2025-0001"_q);
    }
    // The two entries belong to one payment, yet each has its own booking number.
    EXPECT_NE(text(split[0], "doc_number"), text(split[1], "doc_number"));
    Row b;

    // An incoming invoice paid in cash: expense against the first cash account; a payment
    // dated in 2024 takes a 2024 booking number.
    const qint64 incoming = saveDocument(QStringLiteral("INCOMING_INVOICE"),
                                         QStringLiteral("ER-2025-0001 (R-1)"), 100, 19, c);
    db().recordInvoicePayment(QStringLiteral("CASH"), incoming, QStringLiteral("2024-12-31"), 119);
    b = lastBooking();
    // Looks only at the account type. Unlike the revenue lookup it ignores the tax case.
    auto firstOf = [&](const char* type) {
        for (const AccountItem& a : accounts)
            if (a.accountType == QLatin1String(type)) return a.accountNumber;
        return QString();
    };
    EXPECT_EQ(text(b, "debit_account"), firstOf("EXPENSE"));
    EXPECT_EQ(text(b, "credit_account"), firstOf("CASH"));
    EXPECT_EQ(text(b, "account_channel"), "CASH"_q);
    EXPECT_EQ(text(b, "doc_number"), "BU-2024-0001"_q);
    EXPECT_EQ(text(b, "description"), "Zahlung Eingangsrechnung ER-2025-0001 (R-1)"_q);

    // Without tax in REGEL: EXEMPT on the STANDARD revenue account.
    const qint64 untaxed =
        saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0002"), 100, 0, c);
    // A part payment on a document without tax: the whole 40 is net, with nothing split off as
    // tax.
    db().recordInvoicePayment(QStringLiteral("BANK"), untaxed, QStringLiteral("2025-06-01"), 40);
    b = lastBooking();
    EXPECT_EQ(text(b, "tax_case"), "EXEMPT"_q);
    EXPECT_EQ(text(b, "credit_account"), firstRevenue("STANDARD"));
    EXPECT_DOUBLE_EQ(b.value(u"net_amount").toDouble(), 40);
    EXPECT_DOUBLE_EQ(b.value(u"tax_amount").toDouble(), 0);
}

// 2 x 45,00 at 7 % and 15,00 at 19 %: net 105,00, tax 9,15, gross 114,15.
TEST_F(InvoiceStoreTest, MixedRatePaymentsBookEachRateOnItsOwnAccountAndAddUpExactly) {
    // Two units at 45 net. The helper filled in the amounts for one unit, so the line totals are
    // set again: 90 net, 6.30 tax, 96.30 gross.
    InvoiceItemRecord reduced = line(45, 7);
    reduced.quantity = 2;
    reduced.lineNet = 90;
    reduced.lineTax = 6.30;
    reduced.lineGross = 96.30;
    const std::vector<InvoiceItemRecord> lines = {reduced, line(15, 19)};
    const std::vector<AccountItem> accounts = db().getAccounts(QStringLiteral("SKR03"));

    struct Entry {
        double rate, gross, net, tax;
    };
    // The gross total of 114.15 consists of 96.30 at 7 % and 17.85 at 19 %. Of the first 50.00, 50
    // x 96.30 / 114.15 = 42.18 goes to 7 %, with 42.18 / 1.07 = 39.42 net, and the other 7.82 goes
    // to 19 %. The second payment has to bring what is left: 96.30 - 42.18 = 54.12 and 17.85 -
    // 7.82 = 10.03.
    struct Case {
        const char* what;
        std::vector<double> payments;
        std::vector<Entry> entries;  // empty: only the per-rate totals are checked
    };
    // The three payments also add up to 114.15, but rounding each one by itself would drift: the
    // 19 % nets would be 5.50, 1.27 and 8.24, together 15.01. The totals checked further down
    // demand exactly 15.00.
    const std::vector<Case> cases = {
        {"50,00 then 64,15",
         {50.00, 64.15},
         {{7, 42.18, 39.42, 2.76}, {19, 7.82, 6.57, 1.25},
          {7, 54.12, 50.58, 3.54}, {19, 10.03, 8.43, 1.60}}},
        {"three payments", {41.80, 9.66, 62.69}, {}},
    };
    int n = 1;
    for (const Case& k : cases) {
        const QString number = QStringLiteral("RE-2025-%1").arg(n++, 4, 10, QLatin1Char('0'));
        const qint64 id = saveDocument(QStringLiteral("INVOICE"), number, 105, 9.15, customer(), lines);
        // Earlier cases stay in the same database, so the payments are counted from here. A
        // payment writes one audit row even when it books two entries.
        const qint64 paymentsBefore =
            scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'PAYMENT'"));
        for (const double pay : k.payments) {
            db().recordInvoicePayment(QStringLiteral("BANK"), id, QStringLiteral("2025-06-01"), pay);
        }
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'PAYMENT'")),
                  paymentsBefore + qint64(k.payments.size())) << k.what;
        EXPECT_EQ(text(invoiceRow(id), "status"), "PAID"_q) << k.what;

        // The journal also holds the entries of earlier cases and is returned newest first.
        // Filtering by invoice and sorting by id restores the order of booking, so entries 2p and
        // 2p + 1 belong to payment p.
        std::vector<JournalEntry> booked;
        for (const JournalEntry& e : db().getJournalEntries())
            if (e.invoiceId == id) booked.push_back(e);
        std::sort(booked.begin(), booked.end(),
                  [](const JournalEntry& a, const JournalEntry& b) { return *a.id < *b.id; });
        // This has to stop the test on a mismatch, because the checks below index into the list
        // without testing its size.
        ASSERT_EQ(booked.size(), 2 * k.payments.size()) << k.what;
        for (size_t i = 0; i < k.entries.size(); ++i) {
            EXPECT_DOUBLE_EQ(booked[i].taxRate, k.entries[i].rate) << k.what << " " << i;
            EXPECT_DOUBLE_EQ(booked[i].grossAmount, k.entries[i].gross) << k.what << " " << i;
            EXPECT_DOUBLE_EQ(booked[i].netAmount, k.entries[i].net) << k.what << " " << i;
            EXPECT_DOUBLE_EQ(booked[i].taxAmount, k.entries[i].tax) << k.what << " " << i;
        }
        // The entries of each payment add up to it.
        for (size_t p = 0; p < k.payments.size(); ++p) {
            EXPECT_NEAR(booked[2 * p].grossAmount + booked[2 * p + 1].grossAmount, k.payments[p],
                        1e-9) << k.what << " " << p;
        }

        // Only the entries of this invoice go into the reports, so the totals can be compared with
        // its lines directly.
        const UstvaResult ustva = ReportingService::computeUstva(accounts, booked);
        // Hides the fixture's helper of the same name within the loop. A code that is absent from
        // the result gives a default summary, which then misses the expected amounts.
        auto line = [&](const char* code) {
            for (const UstvaLineSummary& l : ustva.lines)
                if (l.code == QLatin1String(code)) return l;
            return UstvaLineSummary();
        };
        EXPECT_NEAR(line("86").base, 90.00, 1e-9) << k.what;
        EXPECT_NEAR(line("86").tax, 6.30, 1e-9) << k.what;
        EXPECT_NEAR(line("81").base, 15.00, 1e-9) << k.what;
        EXPECT_NEAR(line("81").tax, 2.85, 1e-9) << k.what;
        const EuerResult euer = ReportingService::computeEuer(accounts, booked);
        // An account absent from the result counts as 0.0, so a booking on the wrong revenue
        // account shows up as a missing net amount.
        auto netOn = [&](const char* account) {
            for (const EuerAccountDetailRow& r : euer.accountDetails)
                if (r.accountNumber == QLatin1String(account)) return r.net;
            return 0.0;
        };
        EXPECT_NEAR(netOn("8300"), 90.00, 1e-9) << k.what;
        EXPECT_NEAR(netOn("8400"), 15.00, 1e-9) << k.what;
    }
}

// Two lines with the same rate are one group: half of 238 is booked as a single entry of 119 with
// 100 net. In small business mode even lines of 19 % and 7 % give one entry, for the full 113.
TEST_F(InvoiceStoreTest, MixedRatesBookOneEntryForSmallBusinessesAndOneRateDocuments) {
    const qint64 c = customer();
    const qint64 single = saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"),
                                       200, 38, c, {line(100, 19), line(100, 19)});
    db().recordInvoicePayment(QStringLiteral("BANK"), single, QStringLiteral("2025-06-01"), 119);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 1);
    EXPECT_DOUBLE_EQ(lastBooking().value(u"net_amount").toDouble(), 100);

    setSettings(QStringLiteral("SKR03"), QStringLiteral("KLEINUNTERNEHMER_19"));
    const qint64 mixed = saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0002"),
                                      200, 26, c, {line(100, 19), line(100, 7)});
    db().recordInvoicePayment(QStringLiteral("BANK"), mixed, QStringLiteral("2025-06-01"), 113);
    // Two bookings in total: one from each payment, counting the one made before the settings
    // changed.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 2);
    EXPECT_EQ(text(lastBooking(), "tax_case"), "KLEINUNTERNEHMER"_q);
    EXPECT_DOUBLE_EQ(lastBooking().value(u"gross_amount").toDouble(), 113);
}

TEST_F(InvoiceStoreTest, PaymentAboveTheOpenAmountIsRefusedAndWritesNothing) {
    // All cases use a gross of 95.92 + 18.23 = 114.15. With 50.00 already paid, 64.15 is open. A
    // payment of 64.158 is 0.008 above that and is accepted, while 114.16 on an unpaid document is
    // a full cent above and is refused.
    struct Case {
        const char* what;
        double paidBefore;
        double pay;
        const char* message;  // nullptr: accepted
    };
    const std::vector<Case> cases = {
        {"100,00 on 64,15 open", 50.00, 100.00,
         "Der Betrag übersteigt den offenen Betrag von 64,15 €."},
        {"one payment above the gross", 0, 114.16,
         "Der Betrag übersteigt den offenen Betrag von 114,15 €."},
        {"anything on a paid document", 114.15, 0.01,
         "Der Betrag übersteigt den offenen Betrag von 0,00 €."},
        {"the open amount plus less than a cent", 50.00, 64.158, nullptr},
    };
    const qint64 c = customer();
    int n = 1;
    for (const Case& k : cases) {
        const QString number = QStringLiteral("RE-2025-%1").arg(n++, 4, 10, QLatin1Char('0'));
        const qint64 id = saveDocument(QStringLiteral("INVOICE"), number, 95.92, 18.23, c);
        if (k.paidBefore > 0) {
            db().recordInvoicePayment(QStringLiteral("BANK"), id, QStringLiteral("2025-06-01"),
                                      k.paidBefore);
        }
        // Counted after the first payment, so that only the payment under test can change the
        // numbers.
        const qint64 bookings = scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries"));
        const qint64 audits = auditCount();
        if (!k.message) {
            db().recordInvoicePayment(QStringLiteral("BANK"), id, QStringLiteral("2025-06-02"), k.pay);
            EXPECT_EQ(text(invoiceRow(id), "status"), "PAID"_q) << k.what;
            continue;
        }
        try {
            db().recordInvoicePayment(QStringLiteral("BANK"), id, QStringLiteral("2025-06-02"), k.pay);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no refusal: " << k.what;
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.message)) << k.what;
        }
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), bookings) << k.what;
        EXPECT_EQ(auditCount(), audits) << k.what;
        EXPECT_DOUBLE_EQ(invoiceRow(id).value(u"paid_amount").toDouble(), k.paidBefore) << k.what;
    }
}

TEST_F(InvoiceStoreTest, PaymentRefusedByTheLockChangesNothingButKeepsTheRefusalRow) {
    setSettings(QStringLiteral("SKR03"), QStringLiteral("REGEL"), QStringLiteral("2025-03-31"));
    // Saving works although the issue date 2025-03-01 lies in the locked period. It is the booking
    // date of the payment that the lock refuses.
    const qint64 id =
        saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), 100, 19, customer());
    try {
        db().recordInvoicePayment(QStringLiteral("BANK"), id, QStringLiteral("2025-03-15"), 50);
        FAIL() << "no refusal";
    } catch (const StateError& e) {
        // The text form puts "Bad state: " in front of the message.
        EXPECT_EQ(e.textForm(), "Bad state: GoBD-Sperre: Buchungsdatum (2025-03-15) liegt im "_q
                                "festgeschriebenen Zeitraum bis 2025-03-31."_q);
    }
    const Row row = invoiceRow(id);
    EXPECT_EQ(text(row, "status"), "OPEN"_q);
    EXPECT_DOUBLE_EQ(row.value(u"paid_amount").toDouble(), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'PAYMENT'")), 0);
    // The refusal is logged once even though the payment leaves no other trace, so this row must
    // not be undone together with the payment.
    EXPECT_EQ(scalarInt(QStringLiteral(
                  "SELECT COUNT(*) FROM audit_log WHERE action = 'BLOCKED_LOCKED_PERIOD'")),
              1);
}

TEST_F(InvoiceStoreTest, PaymentRefusals) {
    EXPECT_THROW(db().recordInvoicePayment(QStringLiteral("BANK"), 42, QStringLiteral("2025-06-01"), 1),
                 StateError);
    const qint64 id =
        saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), 100, 19, customer());
    // The chart is switched only after the invoice is saved, to one without accounts. The audit
    // rows are counted after the switch, which keeps the setup out of the comparison.
    setSettings(QStringLiteral("SKR99"), QStringLiteral("REGEL"));
    const qint64 audits = auditCount();
    try {
        db().recordInvoicePayment(QStringLiteral("BANK"), id, QStringLiteral("2025-06-01"), 10);
        FAIL() << "no refusal";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "Im Kontenrahmen SKR99 ist kein aktives Konto vorhanden."_q);
    }
    EXPECT_EQ(auditCount(), audits);
    EXPECT_EQ(text(invoiceRow(id), "status"), "OPEN"_q);
}

TEST_F(InvoiceStoreTest, ConvertQuoteCopiesLinesAndMarksTheQuote) {
    const qint64 c = customer();
    const qint64 quote = saveDocument(QStringLiteral("QUOTE"), QStringLiteral("AN-2025-0001"), 200,
                                      26, c, {line(100, 19), line(100, 7)});
    const qint64 first = db().convertQuoteToInvoice(quote);
    const Row inv = invoiceRow(first);
    EXPECT_EQ(text(inv, "invoice_number"), "RE-2025-0001"_q);
    // The new invoice does not take over the quote's dates of March 2025. It is dated 2025-06-15
    // and due 14 days later.
    EXPECT_EQ(text(inv, "issue_date"), "2025-06-15"_q);
    EXPECT_EQ(text(inv, "due_date"), "2025-06-29"_q);
    EXPECT_EQ(text(inv, "einvoice_format"), "XRECHNUNG_3.0"_q);
    EXPECT_EQ(text(invoiceRow(quote), "status"), "CONVERTED"_q);
    EXPECT_EQ(db().getInvoiceItems(first).size(), 2u);
    EXPECT_EQ(text(lastAudit(), "details"),
              "Angebot AN-2025-0001 in Ausgangsrechnung RE-2025-0001 umgewandelt."_q);
    // The status CONVERTED does not block another conversion. The expected id relies on the second
    // invoice being the very next one inserted.
    EXPECT_EQ(db().convertQuoteToInvoice(quote), first + 1);  // twice gives two invoices
    EXPECT_THROW(db().convertQuoteToInvoice(999), StateError);
}

TEST_F(InvoiceStoreTest, FailedConversionLeavesTheQuoteOpen) {
    const qint64 c = customer();
    const qint64 quote = saveDocument(QStringLiteral("QUOTE"), QStringLiteral("AN-2025-0001"), 10, 1.9, c);
    // The copy of the quote's lines is refused once the new invoice row is in.
    saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), 10, 1.9, c);
    // The quote and the invoice make two rows, so the count passes 2 only once the conversion has
    // inserted its own invoice. The trigger then stops the first copied line, whose description
    // comes from the line helper.
    db().read([](SQLite::Database& d) {
        d.exec("CREATE TRIGGER refuse BEFORE INSERT ON invoice_items "
               "WHEN NEW.description = 'Beratung' AND (SELECT COUNT(*) FROM invoices) > 2 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        return 0;
    });
    EXPECT_THROW(db().convertQuoteToInvoice(quote), DatabaseError);
    // The quote is still open and the count is back at two, so the header inserted before the
    // failure was undone as well.
    EXPECT_EQ(text(invoiceRow(quote), "status"), "OPEN"_q);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM invoices")), 2);
}

// The name must match after trimming and case folding that includes Ö, which SQLite's built-in
// lower() leaves alone as it folds only ASCII. The stored contact is a customer, so the contact
// type does not prevent a match.
TEST_F(InvoiceStoreTest, SupplierLookupFoldsUmlautsAndReusesTheContact) {
    const qint64 stored = customer(QStringLiteral("ÖKO GmbH"));
    ParsedEInvoice parsed;
    parsed.supplierName = QStringLiteral(" öko gmbh ");
    const qint64 contacts = scalarInt(QStringLiteral("SELECT COUNT(*) FROM contacts"));
    EXPECT_EQ(db().findOrCreateSupplierFromEInvoice(parsed), stored);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM contacts")), contacts);

    // No contact has this name, so a supplier is created with the trimmed name and a number of its
    // own series. A second lookup with the same untrimmed data returns the same id.
    parsed.supplierName = QStringLiteral("  Neu Lieferant AG ");
    parsed.supplierCity = QStringLiteral("Berlin");
    parsed.supplierVatId = QStringLiteral("DE1");
    const qint64 created = db().findOrCreateSupplierFromEInvoice(parsed);
    const Row row = rows(QStringLiteral("SELECT * FROM contacts WHERE id = %1").arg(created)).at(0);
    EXPECT_EQ(text(row, "contact_type"), "SUPPLIER"_q);
    EXPECT_EQ(text(row, "contact_number"), "L-1001"_q);
    EXPECT_EQ(text(row, "name"), "Neu Lieferant AG"_q);
    EXPECT_EQ(text(row, "city"), "Berlin"_q);
    EXPECT_EQ(db().findOrCreateSupplierFromEInvoice(parsed), created);
}

TEST_F(InvoiceStoreTest, DunningFeeReachesTheEuerAndCreatesTheAccountOnce) {
    const qint64 id =
        saveDocument(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), 100, 19, customer());
    // The fee carries no tax, so net and gross are both 10. The invoice itself is never paid here,
    // which leaves the fee as the only income in the report.
    JournalEntry fee;
    fee.docNumber = QStringLiteral("BU-2025-0001");
    fee.bookingDate = fee.documentDate = QStringLiteral("2025-06-15");
    fee.accountChannel = QStringLiteral("BANK");
    fee.debitAccount = QStringLiteral("1200");
    fee.creditAccount = QStringLiteral("2700");
    fee.netAmount = fee.grossAmount = 10.0;
    fee.taxCase = QStringLiteral("EXEMPT");
    fee.invoiceId = id;
    db().bookDunningFee(fee);
    // Read after the booking, so that account 2700 is in the list when the report assigns the
    // entry.
    const std::vector<AccountItem> accounts = db().getAccounts(QStringLiteral("SKR03"));
    const EuerResult euer = ReportingService::computeEuer(accounts, db().getJournalEntries());
    EXPECT_DOUBLE_EQ(euer.totalIncomeNet, 10.0);
    const Row account = rows(QStringLiteral(
        "SELECT * FROM accounts WHERE chart_code = 'SKR03' AND account_number = '2700'")).at(0);
    EXPECT_EQ(text(account, "name"), "Sonstige Erträge"_q);
    EXPECT_EQ(text(account, "euer_line"), "Anlage EÜR Zeile 15"_q);

    // Counts the accounts of all charts after the first fee. The second fee must reuse 2700, and
    // the count stays valid as a baseline after the switch to the other chart.
    const qint64 accountCount = scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts"));
    fee.docNumber = QStringLiteral("BU-2025-0002");
    db().bookDunningFee(fee);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts")), accountCount);

    // A refused fee leaves no new account behind either.
    setSettings(QStringLiteral("SKR04"), QStringLiteral("KLEINUNTERNEHMER_19"), QStringLiteral("2025-12-31"));
    fee.creditAccount = QStringLiteral("4830");
    fee.debitAccount = QStringLiteral("1800");
    // The fee is still dated 2025-06-15, inside the period locked until 2025-12-31.
    EXPECT_THROW(db().bookDunningFee(fee), StateError);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM accounts")), accountCount);
    // Leaving out the date lifts the lock, and the same fee now goes through. Account 4830 then
    // exists with the name and report line for this chart and tax mode.
    setSettings(QStringLiteral("SKR04"), QStringLiteral("KLEINUNTERNEHMER_19"));
    db().bookDunningFee(fee);
    const Row skr04 = rows(QStringLiteral(
        "SELECT * FROM accounts WHERE chart_code = 'SKR04' AND account_number = '4830'")).at(0);
    EXPECT_EQ(text(skr04, "name"), "Sonstige betriebliche Erträge"_q);
    EXPECT_EQ(text(skr04, "euer_line"), "Anlage EÜR Zeile 11"_q);
}

}  // namespace
}  // namespace kassolto::test
