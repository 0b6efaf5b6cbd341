/*
 * Builds invoice, quote and payment reminder letters from fixed sample records and checks the PDFs
 * in two ways. Some tests hand the finished bytes to PDF tools and look at text, fonts and page
 * size; the others split the page's content stream into lines and compare coordinates, fonts and
 * colours. The sample builders return fresh records, so a test changes its own copy before passing
 * it to a letter helper. Coordinates are PDF points from the bottom left corner, so a smaller y is
 * further down. Content stream text is spelled in WinAnsi codes, tool output in ordinary Unicode.
 */
#include <QRegularExpression>

#include "models/money.h"
#include "services/letter_pdf_writer.h"
#include "services/letter_test_support.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// With the IBAN set a dunning letter carries its bank details, and with the owner set the
// signature bears that name. Tests for the opposite case clear these fields on their own copy.
CompanySettings company() {
    CompanySettings s;
    s.companyName = QStringLiteral("Müller & Söhne GmbH");
    s.ownerName = QStringLiteral("Erika Müller");
    s.street = QStringLiteral("Lindenstraße 5");
    s.zipCode = QStringLiteral("10115");
    s.city = QStringLiteral("Berlin");
    s.taxNumber = QStringLiteral("30/123/45678");
    s.vatId = QStringLiteral("DE123456789");
    s.iban = QStringLiteral("DE02 1203 0000 0000 2020 51");
    s.bic = QStringLiteral("BYLADEM1001");
    return s;
}

ContactRecord customer() {
    ContactRecord c;
    c.id = 4;
    c.contactNumber = QStringLiteral("K-1004");
    c.companyName = QStringLiteral("Bäckerei Größl");
    c.name = c.companyName;
    c.street = QStringLiteral("Marktplatz 3");
    c.zipCode = QStringLiteral("14774");
    c.city = QStringLiteral("Brandenburg an der Havel");
    c.vatId = QStringLiteral("DE999999999");
    return c;
}

// The amounts agree to the cent: 19 % of 1234.50 is 234.555, rounded to 234.56, and 1234.50 +
// 234.56 = 1469.06. They do not match the sum of items(), so a printed total shows whether it came
// from the invoice or from the rows.
InvoiceRecord invoice() {
    InvoiceRecord inv;
    inv.id = 9;
    inv.invoiceNumber = QStringLiteral("RE-2025-0001");
    inv.issueDate = QStringLiteral("2025-06-01");
    inv.dueDate = QStringLiteral("2025-06-15");
    inv.netAmount = 1234.5;
    inv.taxAmount = 234.56;
    inv.grossAmount = 1469.06;
    inv.paymentTerms = QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug.");
    return inv;
}

// Position 1 has quantity 2.5 and the others 3, so items(2) covers a fractional and a whole
// quantity, with line nets of 250 and 300. A count of 0 gives an empty list. Only lineNet is
// filled; line tax and line gross keep their defaults.
std::vector<InvoiceItemRecord> items(int count) {
    std::vector<InvoiceItemRecord> list;
    for (int i = 1; i <= count; ++i) {
        InvoiceItemRecord item;
        item.positionNo = i;
        item.description = QStringLiteral("Leistung Nr. %1 – Beratung").arg(i);
        item.quantity = i == 1 ? 2.5 : 3;
        item.unit = QStringLiteral("Std.");
        item.unitPriceNet = 100;
        item.taxRate = 19;
        item.lineNet = item.quantity * 100;
        list.push_back(item);
    }
    return list;
}

// The default company() is a temporary that lives until the calling expression ends, which is long
// enough because the bytes are returned by value. No logo is passed; a test that needs one calls
// the writer itself.
QByteArray invoiceLetter(const InvoiceRecord& doc, const std::vector<InvoiceItemRecord>& lines,
                         const InvoiceDesignConfig& design = {}, const CompanySettings& s = company(),
                         const std::optional<QString>& paid = std::nullopt) {
    return LetterPdfWriter::buildProfessionalA4PdfBytes(customer(), design, doc, lines, paid, s, std::nullopt);
}

// The gross amount is set to 100 so that totals are easy to follow: interest 0.12 and fee 5 give
// 105.12. Level 0 produces the friendly reminder, 1 and 2 the numbered dunning letters. The last
// date has to stay in step with the 12 days overdue: the invoice is due on 15 June, and 12 days
// later is 27 June.
QByteArray dunningLetter(int level, double interest, double fee, const CompanySettings& s = company(),
                         const QString& body = QStringLiteral("Leider konnten wir bis heute keinen Zahlungseingang feststellen.")) {
    InvoiceRecord inv = invoice();
    inv.grossAmount = 100;
    return LetterPdfWriter::buildDunningA4PdfBytes(body, customer(), 12, InvoiceDesignConfig{}, level,
                                                   interest, fee, inv, QStringLiteral("2025-07-01"), s,
                                                   std::nullopt, QStringLiteral("2025-06-27"));
}

// Takes the last blank-separated token in front of " Td (". The result is the printed text, such
// as "580.0", so comparisons also pin the one decimal place. An empty line, which is what a failed
// search yields, gives an empty string and thus fails a comparison with a number.
QString yOf(const QString& line) {
    // "... Tf <x> <y> Td (" -> y
    const QStringList parts = line.section(QStringLiteral(" Td ("), 0, 0).split(QLatin1Char(' '));
    return parts.value(parts.size() - 1);
}

// Each test runs on its own fixture object and so gets its own temporary directory, which is
// removed with its files when the fixture is destroyed.
class LetterLayoutTest : public ::testing::Test {
  protected:
    PdfReport inspect(const QByteArray& pdf, const char* name) {
        return inspectPdf(pdf, m_dir.filePath(QString::fromLatin1(name)));
    }
    QTemporaryDir m_dir;
};

TEST_F(LetterLayoutTest, RealLettersPassThePdfTools) {
    // Two pixels by one at three bytes each, one red and one blue: 2 * 1 * 3 = 6 bytes. The
    // explicit length is needed because the data contains zero bytes, at which a plain C string
    // would end.
    LetterLogo logo{2, 1, QByteArray("\xff\x00\x00\x00\x00\xff", 6)};
    struct Case {
        const char* file;
        QByteArray pdf;
        QStringList texts;
    };
    InvoiceDesignConfig design;
    design.phone = QStringLiteral("030 123456");
    design.bankName = QStringLiteral("Sparkasse Berlin");
    // The expected texts are what the finished page shows, not what went in: the en dash of the
    // item description comes out as a hyphen, and ISO dates appear as day.month.year. The quote
    // has no items and therefore shows the substitute row. The first dunning letter totals 100 +
    // 0.12 + 5 = 105.12. The last case combines level 0, a logo on the left and no IBAN.
    const std::vector<Case> cases = {
        {"invoice.pdf", LetterPdfWriter::buildProfessionalA4PdfBytes(customer(), design, invoice(), items(3), std::nullopt, company(), logo),
         {QStringLiteral("Rechnung RE-2025-0001"), QStringLiteral("Bäckerei Größl"), QStringLiteral("Fällig am:"),
          QStringLiteral("Leistung Nr. 1 - Beratung"), QStringLiteral("2,50 Std."), QStringLiteral("1234,50 €"),
          QStringLiteral("Rechnungsbetrag Brutto:"), QStringLiteral("Zahlungsempfänger: Müller & Söhne GmbH"),
          QStringLiteral("Mit freundlichen Grüßen"), QStringLiteral("Bank & Steuerdaten")}},
        {"quote.pdf",
         [] {
             InvoiceRecord quote = invoice();
             quote.docType = QStringLiteral("QUOTE");
             quote.invoiceNumber = QStringLiteral("AN-2025-0003");
             CompanySettings small = company();
             small.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
             return invoiceLetter(quote, {}, {}, small);
         }(),
         {QStringLiteral("Angebot AN-2025-0003"), QStringLiteral("Gültig bis:"),
          QStringLiteral("Leistung gemäß Vereinbarung"), QStringLiteral("Umsatzsteuer (§ 19 UStG):"),
          QStringLiteral("Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.")}},
        {"dunning.pdf", dunningLetter(1, 0.12, 5),
         {QStringLiteral("1. Mahnung zu Rechnung RE-2025-0001"), QStringLiteral("Sehr geehrte Damen und Herren,"),
          QStringLiteral("Forderungsaufstellung"), QStringLiteral("Verzugszinsen (§ 288 BGB für 12 Verzugstage)"),
          QStringLiteral("105,12 €"), QStringLiteral("Urspr. Fälligkeit:"), QStringLiteral("Bitte überweisen Sie auf:")}},
        {"reminder.pdf",
         [&] {
             CompanySettings bare = company();
             bare.iban.clear();
             InvoiceDesignConfig left;
             left.logoOnLeft = true;
             return LetterPdfWriter::buildDunningA4PdfBytes(
                 QStringLiteral("Sicher haben Sie die Zahlung nur übersehen.\n\nFreundliche Grüße"),
                 customer(), 3, left, 0, 0, 0, invoice(), QStringLiteral("2025-07-01"), bare, logo,
                 QStringLiteral("2025-06-18"));
         }(),
         {QStringLiteral("Zahlungserinnerung zu Rechnung RE-2025-0001"), QStringLiteral("Sicher haben Sie"),
          QStringLiteral("Zu zahlender Gesamtbetrag"), QStringLiteral("18.06.2025"), QStringLiteral("3 Tage")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PdfReport r = inspect(c.pdf, c.file);
        EXPECT_EQ(r.qpdfExit, 0);
        // The newline after the 1 matters: without it, a letter that ran to 10 or more pages would
        // match as well.
        EXPECT_TRUE(r.info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << r.info.toStdString();
        EXPECT_TRUE(r.info.contains(QLatin1String("595 x 842 pts"))) << r.info.toStdString();
        // The blank at the end of each name keeps "Helvetica" from being satisfied by the
        // "Helvetica-Bold" row, so both fonts have to be listed on their own.
        for (const char* font : {"Helvetica ", "Helvetica-Bold "}) {
            EXPECT_TRUE(r.fonts.contains(QRegularExpression(QLatin1String(font) +
                                                            QStringLiteral("\\s+Type 1\\s+WinAnsi\\s+no"))))
                << r.fonts.toStdString();
        }
        for (const QString& text : c.texts) EXPECT_TRUE(r.text.contains(text)) << text.toStdString();
    }
}

// The quote still has the invoice's due date, but it must appear under "Gültig bis:" instead of
// "Fällig am:". Payment status, service date and the payee line belong to invoices only.
TEST_F(LetterLayoutTest, QuoteHasNoStatusNoServiceDateNoBankLine) {
    InvoiceRecord quote = invoice();
    quote.docType = QStringLiteral("QUOTE");
    quote.invoiceNumber = QStringLiteral("AN-2025-0001");
    const QStringList lines = contentLines(invoiceLetter(quote, items(1)));
    // Codes such as \xfc are the WinAnsi values of the umlauts as they stand in the content
    // stream. An empty result from the search means that no line carries the text.
    EXPECT_FALSE(lineWithText(lines, QStringLiteral("G\xfcltig bis:")).isEmpty());
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("F\xe4llig am:")).isEmpty());
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Zahlungsstatus:")).isEmpty());
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Leistungsdatum:")).isEmpty());
    // The search text stops before the "ä" of "Zahlungsempfänger", so it works whatever the
    // encoding of that letter.
    EXPECT_TRUE(QString::fromLatin1(pageContent(invoiceLetter(quote, items(1)))).indexOf(QLatin1String("Zahlungsempf")) < 0);
    // Without service date and status the info box has four entries, which puts the title at the
    // same height as in the lean invoice of the next test.
    EXPECT_EQ(yOf(lineWithText(lines, QStringLiteral("Angebot AN-2025-0001"))), QStringLiteral("580.0"));
}

TEST_F(LetterLayoutTest, InfoBoxEntriesAndTitlePosition) {
    // The Leitweg-ID adds an entry, which makes seven in the info box instead of the usual six.
    InvoiceRecord doc = invoice();
    doc.leitwegId = QStringLiteral("991-1");
    doc.status = QStringLiteral("PAID");
    doc.paidAmount = doc.grossAmount;
    const QStringList all = contentLines(invoiceLetter(doc, items(1), {}, company(), QStringLiteral("2025-06-20")));
    // Seven entries of 14 points plus 14 points of padding give the height of 112. The top edge is
    // at 560 + 112 = 672 and the title stands 22 below the bottom edge, at 538.
    EXPECT_TRUE(all.contains(QStringLiteral("q 0.96 0.97 0.99 rg 0.84 0.87 0.92 RG 0.6 w 330.0 560.0 210.0 112.0 re B Q")));
    EXPECT_EQ(yOf(lineWithText(all, QStringLiteral("Rechnung RE-2025-0001"))), QStringLiteral("538.0"));
    // Parentheses are escaped with a backslash inside PDF strings, so the search text has to
    // contain the backslashes too. The paid status is set in bold, /F2, and is the last entry; the
    // service date stands three rows of 14 points higher, 573 + 42 = 615.
    const QString status = lineWithText(all, QStringLiteral("Bezahlt \\(20.06.2025\\)"));
    EXPECT_TRUE(status.contains(QLatin1String("/F2 8.8 Tf"))) << status.toStdString();
    EXPECT_EQ(yOf(status), QStringLiteral("573.0"));
    EXPECT_EQ(yOf(lineWithText(all, QStringLiteral("Leistungsdatum:"))), QStringLiteral("615.0"));

    // Both optional entries are off and there is no Leitweg-ID, which leaves four entries. Three
    // fewer than above shrink the box by 3 * 14 = 42 points, so the title rises from 538 to 580.
    InvoiceDesignConfig lean;
    lean.showServiceDate = false;
    lean.showPaymentStatusBox = false;
    const QStringList four = contentLines(invoiceLetter(invoice(), items(1), lean));
    EXPECT_EQ(yOf(lineWithText(four, QStringLiteral("Rechnung RE-2025-0001"))), QStringLiteral("580.0"));

    // Only the paid amount changes here, and 10 of 1469.06 is enough for "Teilbezahlt". This
    // status uses the regular font, /F1, in contrast to the bold one for a paid invoice.
    InvoiceRecord partly = invoice();
    partly.paidAmount = 10;
    EXPECT_TRUE(lineWithText(contentLines(invoiceLetter(partly, items(1))), QStringLiteral("Teilbezahlt"))
                    .contains(QLatin1String("/F1 8.8")));
    EXPECT_FALSE(lineWithText(contentLines(invoiceLetter(invoice(), items(1))), QStringLiteral("Offen")).isEmpty());
}

TEST_F(LetterLayoutTest, RowsBelow200AreDroppedButTotalsStayWhole) {
    InvoiceDesignConfig design;
    // The row positions below are worked out for a letter without an intro text; one would take
    // room above the table.
    design.introText.clear();
    const QStringList lines = contentLines(invoiceLetter(invoice(), items(40), design));
    // Six box entries put the table start at 506; rows of 22 points: the 13th ends at 220,
    // the 14th would end at 198.
    EXPECT_FALSE(lineWithText(lines, QStringLiteral("13.")).isEmpty());
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("14.")).isEmpty());
    // These are the invoice's own amounts. The 40 items add up to 250 + 39 * 300 = 11950 and the
    // 13 printed rows to 3850, so neither sum could produce them.
    EXPECT_FALSE(lineWithText(lines, QStringLiteral("1234,50 \x80")).isEmpty());
    EXPECT_FALSE(lineWithText(lines, QStringLiteral("1469,06 \x80")).isEmpty());
    // Zebra shading on the second row.
    EXPECT_EQ(lines.filter(QStringLiteral("q 0.97 0.98 0.99 rg ")).size(), 6);
}

// An empty item list yields one substitute row with quantity 1 and rate 0 %. A whole quantity is
// printed without decimals, a fractional one with two. Under the small business tax mode the rate
// column shows 0 % although the item itself carries 19.
TEST_F(LetterLayoutTest, ItemRowColumns) {
    CompanySettings small = company();
    small.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    struct Case {
        const char* name;
        CompanySettings settings;
        InvoiceDesignConfig design;
        std::vector<InvoiceItemRecord> items;
        QStringList present;
        QStringList absent;
    };
    InvoiceDesignConfig noTax;
    noTax.showTaxColumn = false;
    const std::vector<Case> cases = {
        {"no items", company(), {}, {},
         {QStringLiteral("Leistung gem\xe4\xdf Vereinbarung"), QStringLiteral("1 Stk."), QStringLiteral("0 %")}, {}},
        {"quantities and rates", company(), {}, items(2),
         {QStringLiteral("2,50 Std."), QStringLiteral("3 Std."), QStringLiteral("19 %"), QStringLiteral("250,00 \x80")}, {}},
        {"small business", small, {}, items(1),
         {QStringLiteral("0 %"), QStringLiteral("Umsatzsteuer \\(\xa7 19 UStG\\):"), QStringLiteral("0,00 \x80"),
          QStringLiteral("Gem\xe4\xdf \xa7 19 UStG wird keine Umsatzsteuer berechnet.")},
         {QStringLiteral("19 %")}},
        {"without tax column", company(), noTax, items(1), {QStringLiteral("Einzelpreis")}, {QStringLiteral("USt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = contentLines(invoiceLetter(invoice(), c.items, c.design, c.settings));
        for (const QString& t : c.present) EXPECT_FALSE(lineWithText(lines, t).isEmpty()) << t.toStdString();
        for (const QString& t : c.absent) EXPECT_TRUE(lineWithText(lines, t).isEmpty()) << t.toStdString();
    }
    // Without the tax column "Einzelpreis" ends at 460: 460 - width.
    const QStringList lines = contentLines(invoiceLetter(invoice(), items(1), noTax));
    // The expected x comes from the same width estimate and number format that the canvas offers,
    // so the check follows a change of the width table. The blank appended to the number makes
    // sure that the whole coordinate matches and not just its beginning.
    const double width = LetterPdfCanvas::estimateTextWidth(QStringLiteral("Einzelpreis"), 9, true);
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Einzelpreis")).contains(LetterPdfCanvas::coordinate(460 - width) + QLatin1Char(' ')));
}

TEST_F(LetterLayoutTest, TaxLineAndSmallBusinessNote) {
    // A tax amount of zero alone is enough to switch the tax label to the § 19 wording. The item
    // keeps its 19 % in the row, and the explanatory note stays away because the company is not in
    // small business mode.
    InvoiceRecord zeroTax = invoice();
    zeroTax.taxAmount = 0;
    const QStringList regular = contentLines(invoiceLetter(zeroTax, items(1)));
    EXPECT_FALSE(lineWithText(regular, QStringLiteral("Umsatzsteuer \\(\xa7 19 UStG\\):")).isEmpty());
    EXPECT_FALSE(lineWithText(regular, QStringLiteral("19 %")).isEmpty());
    EXPECT_TRUE(lineWithText(regular, QStringLiteral("Gem\xe4\xdf \xa7 19 UStG wird keine Umsatzsteuer berechnet.")).isEmpty());

    CompanySettings small = company();
    small.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    InvoiceRecord terms = invoice();
    // The payment terms already refer to § 19 UStG, so the letter must not add its own note and
    // say the same thing twice.
    terms.paymentTerms = QStringLiteral("Kein Ausweis, da Kleinunternehmer gemäß § 19 UStG.");
    const QStringList suppressed = contentLines(invoiceLetter(terms, items(1), {}, small));
    EXPECT_TRUE(lineWithText(suppressed, QStringLiteral("Gem\xe4\xdf \xa7 19 UStG wird keine Umsatzsteuer berechnet.")).isEmpty());
}

// § 14 (4) UStG: with more than one rate the totals give net and tax per rate, rates ascending,
// before the gross total; one rate and § 19 keep the single tax line.
TEST_F(LetterLayoutTest, MixedRatesListNetAndTaxPerRate) {
    // A negative exit code is taken to mean that the tool could not be run. The test is then
    // skipped rather than failed, since its order checks need the extracted text.
    if (runTool(QStringLiteral("pdftotext"), {QStringLiteral("-v")}).exitCode < 0) {
        GTEST_SKIP() << "pdftotext not found";
    }
    // Each step rounds to cents before the next one uses the value. For two units at 45 and 7 %
    // this gives net 90.00, tax 6.30 and gross 96.30.
    const auto item = [](int position, double quantity, double price, double rate) {
        InvoiceItemRecord i;
        i.positionNo = position;
        i.description = QStringLiteral("Position %1").arg(position);
        i.quantity = quantity;
        i.unitPriceNet = price;
        i.taxRate = rate;
        i.lineNet = money::roundCents(quantity * price);
        i.lineTax = money::roundCents(i.lineNet * rate / 100.0);
        i.lineGross = money::roundCents(i.lineNet + i.lineTax);
        return i;
    };
    // 15,00 at 19 % first: the order on the letter follows the rate, not the items.
    const std::vector<InvoiceItemRecord> mixed = {item(1, 1, 15, 19), item(2, 2, 45, 7)};
    // The document totals match the mixed items: 90 + 15 = 105 net, 6.30 + 2.85 = 9.15 tax, 114.15
    // gross. The single-rate case keeps these totals although its own items come to 100 net, so
    // its 9,15 € proves that the lone tax line is taken from the invoice.
    InvoiceRecord doc = invoice();
    doc.netAmount = 105;
    doc.taxAmount = 9.15;
    doc.grossAmount = 114.15;
    CompanySettings small = company();
    small.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    struct Case {
        const char* name;
        std::vector<InvoiceItemRecord> items;
        CompanySettings settings;
        QStringList inOrder;  // regular expressions over the laid-out text, top to bottom
        QStringList absent;
    };
    const std::vector<Case> cases = {
        {"two rates", mixed, company(),
         {QStringLiteral("Summe Netto:\\s+105,00 €"), QStringLiteral("Netto 7 %\\s+90,00 €"),
          QStringLiteral("USt 7 %\\s+6,30 €"), QStringLiteral("Netto 19 %\\s+15,00 €"),
          QStringLiteral("USt 19 %\\s+2,85 €"), QStringLiteral("Rechnungsbetrag Brutto:\\s+114,15 €"),
          QStringLiteral("Zahlbar innerhalb von 14 Tagen")},
         {QStringLiteral("Umsatzsteuer")}},
        {"one rate", {item(1, 2, 45, 7), item(2, 1, 10, 7)}, company(),
         {QStringLiteral("Summe Netto:"), QStringLiteral("Umsatzsteuer:\\s+9,15 €"),
          QStringLiteral("Rechnungsbetrag Brutto:")},
         {QStringLiteral("Netto 7 %"), QStringLiteral("USt 7 %")}},
        {"small business", mixed, small,
         {QStringLiteral("Umsatzsteuer \\(§ 19 UStG\\):\\s+0,00 €"), QStringLiteral("Rechnungsbetrag Brutto:")},
         {QStringLiteral("Netto 7 %"), QStringLiteral("USt 19 %")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(writeBytes(path, invoiceLetter(doc, c.items, {}, c.settings)));
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
        // The layout option keeps a label and its amount on one line, which the patterns with \s+
        // between them rely on. UTF-8 output is needed for the € and § signs, and the final "-"
        // sends the text to standard output.
        const QString text =
            runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                     QStringLiteral("-")})
                .out;
        // Each search starts where the previous match ended, so the list has to appear in the
        // given order and not merely somewhere on the page.
        qsizetype from = 0;
        for (const QString& expected : c.inOrder) {
            const QRegularExpressionMatch m = QRegularExpression(expected).match(text, from);
            ASSERT_TRUE(m.hasMatch()) << expected.toStdString() << "\n" << text.toStdString();
            from = m.capturedEnd();
        }
        // Searching from the totals onward leaves out the item table above, which has its own tax
        // wording.
        const qsizetype totals = text.indexOf(QStringLiteral("Summe Netto:"));
        for (const QString& missing : c.absent) {
            EXPECT_LT(text.indexOf(missing, totals), 0) << missing.toStdString();
        }
    }
    // The box grows by 16 points per added line (three for two rates): the gross band, its
    // label and the payment terms move down by 48.
    const QStringList one = contentLines(invoiceLetter(doc, {item(1, 1, 15, 19), item(2, 1, 90, 19)}));
    const QStringList two = contentLines(invoiceLetter(doc, mixed));
    const auto y = [](const QStringList& lines, const char* text) {
        return yOf(lineWithText(lines, QString::fromLatin1(text))).toDouble();
    };
    EXPECT_DOUBLE_EQ(y(one, "Rechnungsbetrag Brutto:") - y(two, "Rechnungsbetrag Brutto:"), 48.0);
    EXPECT_DOUBLE_EQ(y(one, "Zahlbar innerhalb von 14 Tagen ohne Abzug.") -
                         y(two, "Zahlbar innerhalb von 14 Tagen ohne Abzug."),
                     48.0);
    // "USt 19 %" is the fourth line below the net sum: 4 * 16 = 64.
    EXPECT_DOUBLE_EQ(y(two, "Summe Netto:") - y(two, "USt 19 %"), 64.0);
    EXPECT_DOUBLE_EQ(y(two, "USt 19 %") - y(two, "Rechnungsbetrag Brutto:"), 26.0);
}

TEST_F(LetterLayoutTest, ClosingIsLeftOutLowOnThePage) {
    InvoiceDesignConfig design;
    design.introText.clear();
    // 13 rows end at 220: totals to 134, terms to 117.5, the bank line leaves y at 99.5.
    const QStringList low = contentLines(invoiceLetter(invoice(), items(13), design));
    // The literal is split after \xdf because a hexadecimal escape takes in every hex digit that
    // follows, and the "e" of "en" would be read as one.
    EXPECT_TRUE(lineWithText(low, QStringLiteral("Mit freundlichen Gr\xfc\xdf" "en")).isEmpty());
    EXPECT_EQ(low.filter(QStringLiteral("(Erika M\xfcller) Tj")).size(), 1);  // header only, no signature
    // Two rows end at 506 - 2 * 22 = 462 instead of 220. The text after the table therefore has
    // 242 points more room, and the closing and signature are printed.
    const QStringList high = contentLines(invoiceLetter(invoice(), items(2), design));
    EXPECT_FALSE(lineWithText(high, QStringLiteral("Mit freundlichen Gr\xfc\xdf" "en")).isEmpty());
    EXPECT_TRUE(lineWithText(high, QStringLiteral("Erika M\xfcller")).contains(QLatin1String("/F1 8.5")));
    EXPECT_EQ(high.filter(QStringLiteral("(Erika M\xfcller) Tj")).size(), 2);  // header and signature
}

TEST_F(LetterLayoutTest, DunningTitleColoursClaimsAndClosing) {
    // Both strings cover colour, bold font, size and position, so together with the title they pin
    // the whole drawing command. Level 0 uses the accent colour, levels 1 and 2 the red. The
    // second level also drops the word "Rechnung" before the number.
    const QString accent = QStringLiteral("0.118 0.227 0.541 rg BT /F2 14.5 Tf 55.0 536.0 Td (");
    const QString red = QStringLiteral("0.72 0.11 0.11 rg BT /F2 14.5 Tf 55.0 536.0 Td (");
    EXPECT_TRUE(pageContent(dunningLetter(0, 0, 0)).contains(accent.toLatin1() + "Zahlungserinnerung zu Rechnung RE-2025-0001)"));
    EXPECT_TRUE(pageContent(dunningLetter(1, 0, 0)).contains(red.toLatin1() + "1. Mahnung zu Rechnung RE-2025-0001)"));
    EXPECT_TRUE(pageContent(dunningLetter(2, 0, 0)).contains(
        red.toLatin1() + "2. Mahnung \\(Letzte Zahlungsaufforderung\\) zu RE-2025-0001)"));

    const QStringList two = contentLines(dunningLetter(0, 0, 0));
    // Without interest and fee only the claim and the total remain, and both read 100,00 €.
    EXPECT_EQ(two.filter(QStringLiteral("100,00 \x80) Tj")).size(), 2);
    EXPECT_TRUE(lineWithText(two, QStringLiteral("Mahngeb\xfchr / Auslagenersatz")).isEmpty());
    const QStringList four = contentLines(dunningLetter(1, 0.12, 5));
    const QString total = lineWithText(four, QStringLiteral("105,12 \x80"));
    EXPECT_TRUE(total.contains(QLatin1String("q 0.72 0.11 0.11 rg BT /F2 10.2 Tf"))) << total.toStdString();
    // one body line leaves y at 483; rows at r = 447, 426, 405, 384 (labels at r - 9).
    EXPECT_EQ(yOf(lineWithText(four, QStringLiteral("Zu zahlender Gesamtbetrag"))), QStringLiteral("375.0"));
    // The purpose line stands 40 points below the total's label, 375 - 40 = 335, and the closing
    // 20 below that.
    EXPECT_EQ(yOf(lineWithText(four, QStringLiteral("Verwendungszweck: RE-2025-0001"))), QStringLiteral("335.0"));
    EXPECT_EQ(yOf(lineWithText(four, QStringLiteral("Mit freundlichen Gr\xfc\xdf" "en"))), QStringLiteral("315.0"));

    // Clearing the IBAN removes the payment block. Both names must be empty here, because the
    // signature otherwise shows the owner; with neither, the fallback "Meine Firma" takes over.
    CompanySettings noIban = company();
    noIban.iban.clear();
    noIban.ownerName.clear();
    noIban.companyName.clear();
    const QStringList plain = contentLines(dunningLetter(1, 0.12, 5, noIban));
    EXPECT_TRUE(lineWithText(plain, QStringLiteral("Verwendungszweck: RE-2025-0001")).isEmpty());
    // The closing moves up by the 34 points that the payment block took, from 315 to 349.
    EXPECT_EQ(yOf(lineWithText(plain, QStringLiteral("Mit freundlichen Gr\xfc\xdf" "en"))), QStringLiteral("349.0"));
    EXPECT_EQ(yOf(lineWithText(plain, QStringLiteral("Meine Firma"))), QStringLiteral("802.0"));
    EXPECT_EQ(plain.filter(QStringLiteral("Td (Meine Firma) Tj")).size(), 3);  // header, signature, footer

    // A text line advances by 13 points and an empty one by 8: 496 - 13 = 483, then 483 - 8 = 475.
    const QStringList gap = contentLines(dunningLetter(0, 0, 0, company(), QStringLiteral("Absatz eins\n\nAbsatz zwei")));
    EXPECT_EQ(yOf(lineWithText(gap, QStringLiteral("Absatz eins"))), QStringLiteral("496.0"));
    EXPECT_EQ(yOf(lineWithText(gap, QStringLiteral("Absatz zwei"))), QStringLiteral("475.0"));
}

}  // namespace
}  // namespace kassolto::test
