/*
 * Has EInvoiceService write XRechnung XML from records built by the helpers below, and checks the
 * text by golden file, UBL schema, XPath sums, searched fragments and reading it back. seller()
 * and buyer() give complete records; a test copies them and changes the few fields it is about.
 * line() and invoiceFor() calculate amounts that agree with each other, so a test about
 * inconsistent totals has to overwrite them afterwards. Text meant for xmllint goes through a file
 * in the fixture's temporary folder. The country code table behind the writer is tested here too.
 */
#include <QTemporaryDir>

#include "models/clock.h"
#include "models/money.h"
#include "services/country_codes.h"
#include "services/einvoice_service.h"
#include "services/einvoice_test_support.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// The complete seller: with buyer() and a consistent invoice it gives no gap lines. The ampersand
// in the name makes every document depend on escaping, and the blanks in the IBAN have to
// disappear on writing. Changing a value here also changes what the golden file must contain.
CompanySettings seller() {
    CompanySettings s;
    s.companyName = QStringLiteral("Müller & Söhne GmbH");
    s.ownerName = QStringLiteral("Erika Müller");
    s.street = QStringLiteral("Lindenstraße 5");
    s.zipCode = QStringLiteral("10115");
    s.city = QStringLiteral("Berlin");
    s.country = QStringLiteral("DE");
    s.vatId = QStringLiteral("DE123456789");
    s.taxNumber = QStringLiteral("30/123/45678");
    s.iban = QStringLiteral("DE02 1203 0000 0000 2020 51");
    s.bic = QStringLiteral("BYLADEM1001");
    return s;
}

// No Leitweg-ID is set, so the contact number K-1001 ends up as buyer reference. The id 7 is the
// contactId that invoiceFor() puts into the invoice.
ContactRecord buyer() {
    ContactRecord c;
    c.id = 7;
    c.contactNumber = QStringLiteral("K-1001");
    c.companyName = QStringLiteral("Stadtwerke Beispielstadt");
    c.name = c.companyName;
    c.street = QStringLiteral("Am Markt 1");
    c.zipCode = QStringLiteral("14774");
    c.city = QStringLiteral("Brandenburg an der Havel");
    c.email = QStringLiteral("einkauf@stadtwerke.example");
    return c;
}

InvoiceItemRecord line(const char* description, double quantity, double price, double rate) {
    InvoiceItemRecord item;
    item.description = QString::fromUtf8(description);
    item.quantity = quantity;
    item.unitPriceNet = price;
    item.taxRate = rate;
    // Net is rounded first, and tax is calculated from the rounded net, so net and tax add up to
    // gross in whole cents. One Fachbuch at 39.90 and 7 percent has tax 2.793, rounded to 2.79,
    // and gross 42.69.
    item.lineNet = money::roundCents(quantity * price);
    item.lineTax = money::roundCents(item.lineNet * rate / 100.0);
    item.lineGross = money::roundCents(item.lineNet + item.lineTax);
    return item;
}

InvoiceRecord invoiceFor(const std::vector<InvoiceItemRecord>& items) {
    InvoiceRecord inv;
    inv.id = 3;
    inv.invoiceNumber = QStringLiteral("RE-2025-0007");
    inv.contactId = 7;
    inv.issueDate = QStringLiteral("2025-06-15");
    inv.dueDate = QStringLiteral("2025-06-29");
    inv.paymentTerms = QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug.");
    for (const auto& item : items) {
        // Rounding after each addition keeps binary fractions from piling up. The standard lines
        // give net 300.00 + 39.90 + 135.00 = 474.90, tax 57.00 + 2.79 + 25.65 = 85.44 and gross
        // 560.34.
        inv.netAmount = money::roundCents(inv.netAmount + item.lineNet);
        inv.taxAmount = money::roundCents(inv.taxAmount + item.lineTax);
    }
    inv.grossAmount = money::roundCents(inv.netAmount + inv.taxAmount);
    return inv;
}

// Covers a description with markup characters, a fractional quantity and two tax rates, one of
// them on two separate lines. The golden file is written from these lines, so the two must change
// together.
std::vector<InvoiceItemRecord> standardLines() {
    return {line("Beratung <vor Ort>", 2.5, 120.0, 19), line("Fachbuch", 1, 39.9, 7),
            line("Wartung", 3, 45, 19)};
}

QString tagged(const QString& xml, const QString& from, const QString& to) {
    const qsizetype s = xml.indexOf(from);
    // A start text that does not occur gives a null string, so searches in the result then find
    // nothing.
    if (s < 0) return QString();
    const qsizetype e = xml.indexOf(to, s);
    // Adding the length of the end text keeps the closing tag in the result.
    return xml.mid(s, e - s + to.size());
}

class EInvoiceWriterTest : public ::testing::Test {
  protected:
    QString writeXml(const QString& xml, const QString& name) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeBytes(path, xml.toUtf8()));
        return path;
    }
    // The schema comes from the oracle folder, so a test must check haveOracles() before it calls
    // this. Exit code 0 means valid; xmllint puts its complaints on the error channel, which the
    // caller prints.
    ToolResult schemaCheck(const QString& path) {
        return runTool(QStringLiteral("xmllint"),
                       {QStringLiteral("--noout"), QStringLiteral("--schema"),
                        oracle(QStringLiteral("xsd/ubl-2.1/maindoc/UBL-Invoice-2.1.xsd")), path});
    }
    // Comparisons come back as the words "true" or "false", counts and sums as number text.
    QString xpath(const QString& path, const QString& expression) {
        return runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, path})
            .out.trimmed();
    }
    QTemporaryDir m_dir;
};

TEST_F(EInvoiceWriterTest, StandardInvoiceMatchesGoldenFile) {
    const auto items = standardLines();
    const QString xml = EInvoiceService::generateXRechnungXml(buyer(), invoiceFor(items), items, seller(), QString());
    const QByteArray golden = readBytes(testDataPath(QStringLiteral("einvoice_golden_standard.xml")));
    // readBytes() gives an empty array for a missing file. Stopping here names that cause and
    // avoids a long text difference.
    ASSERT_FALSE(golden.isEmpty());
    // A comparison of bytes: indentation, line breaks and element order count as much as the
    // values.
    EXPECT_EQ(xml.toUtf8(), golden);
    EXPECT_FALSE(xml.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(xml.contains(QLatin1String("\n\n")));
}

// The fixtures whose official findings are known: schema-valid, and the view names exactly the
// gaps that the rules report as fatal. The name of a case starts with the rule it is about.
TEST_F(EInvoiceWriterTest, FixturesPassTheSchemaAndNameTheirGaps) {
    if (!haveOracles()) GTEST_SKIP() << "oracles not found at " << oraclesDir().toStdString();
    struct Case {
        const char* name;
        CompanySettings settings;
        ContactRecord contact;
        std::vector<InvoiceItemRecord> items;
        // Compared as a whole list, so both an extra gap and a different order fail.
        QStringList gaps;
        // Left empty, the service's own sellerAddress() is written; a given address replaces it
        // after its outer blanks are removed.
        QString sellerEmail;
        QStringList present;  // in the written text
        QStringList absent;
    };
    CompanySettings noIban = seller();
    // Blanks alone must count as missing, just like an empty field. The same holds for the buyer's
    // postcode and the company name further down.
    noIban.iban = QStringLiteral("   ");
    CompanySettings taxNumberOnly = seller();
    taxNumberOnly.vatId.clear();
    CompanySettings smallBusiness = seller();
    smallBusiness.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    CompanySettings noPlace = seller();
    noPlace.city.clear();
    noPlace.zipCode.clear();
    ContactRecord noBuyerPlace = buyer();
    noBuyerPlace.city.clear();
    noBuyerPlace.zipCode = QStringLiteral(" ");
    auto smallLines = standardLines();
    for (auto& l : smallLines) {
        // For a small business the stored lines carry no tax. Without this the invoice totals
        // would include tax while the exempt subtotals say zero, and the sum checks in the loop
        // would fail.
        l.lineTax = 0;
        l.lineGross = l.lineNet;
    }
    CompanySettings namedCountry = seller();
    namedCountry.country = QStringLiteral("Deutschland");
    ContactRecord storedName = buyer();  // the contact form stores "Land" in upper case
    storedName.country = QStringLiteral("ÖSTERREICH");
    CompanySettings lowerCode = seller();
    lowerCode.country = QStringLiteral(" de ");
    ContactRecord englishName = buyer();
    englishName.country = QStringLiteral("switzerland");
    CompanySettings unknownCountry = seller();
    // No country and no code, so there is nothing to translate: the text is written as typed and
    // reported as a gap. The schema does not object, since it does not limit the code values.
    unknownCountry.country = QStringLiteral("Westfalen");
    ContactRecord unknownBuyerCountry = buyer();
    unknownBuyerCountry.country = QStringLiteral("Narnia");
    CompanySettings spacedVatId = seller();
    // Blanks inside the ID go as well as those around it, and the prefix becomes upper case, so no
    // gap remains.
    spacedVatId.vatId = QStringLiteral(" de 123 456 789 ");
    CompanySettings vatIdWithoutPrefix = seller();
    vatIdWithoutPrefix.vatId = QStringLiteral("123456789");
    CompanySettings noName = seller();
    noName.companyName = QStringLiteral(" ");
    ContactRecord nameless = buyer();
    // Both name fields are emptied, so the buyer has no name left to be written.
    nameless.companyName.clear();
    nameless.name.clear();
    ContactRecord noReference = buyer();
    // The contact number is the last source of the buyer reference. With no Leitweg-ID on the
    // invoice or the contact, clearing it leaves none.
    noReference.contactNumber.clear();
    // A negative price is never written; its sign moves to the quantity. Rabatt, 1 at -20, becomes
    // -1 at 20 with line net -20. Gutschrift, -2 at -5, becomes 2 at 5 with line net 10. A line at
    // 0 percent is written as exempt, even when other lines in the same invoice are taxed.
    // Documents with gaps are still expected to satisfy the schema: a gap is a finding of the
    // business rules.
    const std::vector<Case> cases = {
        {"standard", seller(), buyer(), standardLines(), {}, QString(),
         {QStringLiteral("<cbc:EndpointID schemeID=\"EM\">") + EInvoiceService::sellerAddress()}, {}},
        {"BR-DE-1 no iban", noIban, buyer(), standardLines(),
         {QStringLiteral("XRechnung unvollständig: IBAN in den Firmendaten fehlt (BR-DE-1).")}, QString(), {}, {}},
        {"BR-CO-26 tax number only", taxNumberOnly, buyer(), standardLines(),
         {QStringLiteral("XRechnung unvollständig: USt-IdNr. in den Firmendaten fehlt (BR-CO-26).")},
         QString(), {}, {}},
        {"BR-E-10 small business", smallBusiness, buyer(), smallLines, {}, QString(), {}, {}},
        {"BR-E-10 zero rate", seller(), buyer(), {line("Heilbehandlung", 1, 80, 0), line("Material", 2, 10, 19)},
         {}, QString(), {}, {}},
        {"BR-DE-3 BR-DE-4 BR-DE-8 BR-DE-9 no places", noPlace, noBuyerPlace, standardLines(),
         {QStringLiteral("XRechnung unvollständig: Ort in den Firmendaten fehlt (BR-DE-3)."),
          QStringLiteral("XRechnung unvollständig: PLZ in den Firmendaten fehlt (BR-DE-4)."),
          QStringLiteral("XRechnung unvollständig: Ort des Kunden fehlt (BR-DE-8)."),
          QStringLiteral("XRechnung unvollständig: PLZ des Kunden fehlt (BR-DE-9).")},
         QString(), {}, {}},
        {"BR-27 negative price", seller(), buyer(),
         {line("Beratung", 2, 100, 19), line("Rabatt", 1, -20, 19), line("Gutschrift", -2, -5, 19)}, {},
         QString(),
         {QStringLiteral("<cbc:InvoicedQuantity unitCode=\"H87\">-1.00</cbc:InvoicedQuantity>\n"
                         "    <cbc:LineExtensionAmount currencyID=\"EUR\">-20.00</cbc:LineExtensionAmount>"),
          QStringLiteral("<cbc:PriceAmount currencyID=\"EUR\">20.00</cbc:PriceAmount>"),
          QStringLiteral("<cbc:InvoicedQuantity unitCode=\"H87\">2.00</cbc:InvoicedQuantity>\n"
                         "    <cbc:LineExtensionAmount currencyID=\"EUR\">10.00</cbc:LineExtensionAmount>"),
          QStringLiteral("<cbc:PriceAmount currencyID=\"EUR\">5.00</cbc:PriceAmount>")},
         {QStringLiteral("<cbc:PriceAmount currencyID=\"EUR\">-")}},
        {"BR-CL-14 country names", namedCountry, storedName, standardLines(), {}, QString(),
         {QStringLiteral("<cbc:IdentificationCode>DE</cbc:IdentificationCode>"),
          QStringLiteral("<cbc:IdentificationCode>AT</cbc:IdentificationCode>")},
         {QStringLiteral("Deutschland"), QStringLiteral("ÖSTERREICH")}},
        {"BR-CL-14 lower-case code and English name", lowerCode, englishName, standardLines(), {}, QString(),
         {QStringLiteral("<cbc:IdentificationCode>DE</cbc:IdentificationCode>"),
          QStringLiteral("<cbc:IdentificationCode>CH</cbc:IdentificationCode>")},
         {}},
        {"BR-CL-14 no country code", unknownCountry, unknownBuyerCountry, standardLines(),
         {QStringLiteral("XRechnung unvollständig: Land in den Firmendaten ist kein ISO-Ländercode (BR-CL-14)."),
          QStringLiteral("XRechnung unvollständig: Land des Kunden ist kein ISO-Ländercode (BR-CL-14).")},
         QString(), {QStringLiteral("<cbc:IdentificationCode>Narnia</cbc:IdentificationCode>")}, {}},
        {"BR-CO-09 vat id with blanks", spacedVatId, buyer(), standardLines(), {}, QString(),
         {QStringLiteral("<cbc:CompanyID>DE123456789</cbc:CompanyID>")}, {}},
        {"BR-CO-09 vat id without country prefix", vatIdWithoutPrefix, buyer(), standardLines(),
         {QStringLiteral("XRechnung unvollständig: USt-IdNr. in den Firmendaten beginnt nicht mit einem "
                         "Ländercode (BR-CO-09).")},
         QString(), {}, {}},
        {"BR-06 BR-07 no names", noName, nameless, standardLines(),
         {QStringLiteral("XRechnung unvollständig: Firmenname in den Firmendaten fehlt (BR-06)."),
          QStringLiteral("XRechnung unvollständig: Name des Kunden fehlt (BR-07).")},
         QString(), {}, {}},
        {"BR-DE-15 no buyer reference", seller(), noReference, standardLines(),
         {QStringLiteral("XRechnung unvollständig: Leitweg-ID oder Kunden-Nr. fehlt (BR-DE-15).")},
         QString(), {}, {}},
        {"BT-34 seller address from the profile", seller(), buyer(), standardLines(), {},
         QStringLiteral(" info@mueller-soehne.example "),
         {QStringLiteral("<cbc:EndpointID schemeID=\"EM\">info@mueller-soehne.example</cbc:EndpointID>"),
          QStringLiteral("<cbc:ElectronicMail>info@mueller-soehne.example</cbc:ElectronicMail>")},
         {EInvoiceService::sellerAddress()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceRecord inv = invoiceFor(c.items);
        const QString xml =
            EInvoiceService::generateXRechnungXml(c.contact, inv, c.items, c.settings, c.sellerEmail);
        // Every case uses the same file name. writeBytes() truncates, so nothing of a longer
        // document from the case before stays behind.
        const QString path = writeXml(xml, QStringLiteral("case.xml"));
        const ToolResult check = schemaCheck(path);
        EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
        // The gaps are found in the finished XML and not in the records, so this covers what was
        // really written.
        EXPECT_EQ(EInvoiceService::xrechnungGapLines(xml), c.gaps);
        // The minimal check looks at syntax, root and content only. It stays empty even for a case
        // that has gaps.
        EXPECT_TRUE(EInvoiceService::validateEn16931Xml(xml).isEmpty());
        for (const QString& text : c.present) EXPECT_TRUE(xml.contains(text)) << text.toStdString();
        for (const QString& text : c.absent) EXPECT_FALSE(xml.contains(text)) << text.toStdString();

        // What the EN 16931 calculation rules check (BR-CO-10, 13, 14, 15; BR-S/E-08, 09).
        const auto q = [&](const char* expression) {
            return xpath(path, QString::fromLatin1(expression));
        };
        // The comparison happens inside XPath, so xmllint prints its verdict and no number has to
        // be parsed here.
        EXPECT_EQ(q("sum(//*[local-name()='InvoiceLine']/*[local-name()='LineExtensionAmount']) = "
                    "//*[local-name()='LegalMonetaryTotal']/*[local-name()='LineExtensionAmount']"),
                  QStringLiteral("true"));
        // The second path takes only the direct child of TaxTotal and leaves out the subtotal
        // amounts below it. XPath numbers are doubles, so both sides are rounded to whole cents
        // first. Standard lines: 82.65 at 19 percent plus 2.79 at 7 percent gives 85.44, or 8544
        // on each side.
        EXPECT_EQ(q("round(100 * sum(//*[local-name()='TaxSubtotal']/*[local-name()='TaxAmount'])) = "
                    "round(100 * /*/*[local-name()='TaxTotal']/*[local-name()='TaxAmount'])"),
                  QStringLiteral("true"));
        // For the standard lines this is 474.90 + 85.44 = 560.34, compared as 56034.
        EXPECT_EQ(q("round(100 * (number(//*[local-name()='TaxExclusiveAmount']) + "
                    "number(/*/*[local-name()='TaxTotal']/*[local-name()='TaxAmount']))) = "
                    "round(100 * number(//*[local-name()='TaxInclusiveAmount']))"),
                  QStringLiteral("true"));
        // Every subtotal's category matches its lines, and E always carries a reason.
        for (const QString& cat : {QStringLiteral("S"), QStringLiteral("E")}) {
            // A category that does not occur sums to 0 on both sides, so each case can run through
            // both letters. The converted bytes live until the end of the full expression, which
            // is long enough for the call of q.
            const QString lineSum = q(QStringLiteral(
                "sum(//*[local-name()='InvoiceLine'][.//*[local-name()='ClassifiedTaxCategory']/"
                "*[local-name()='ID']='%1']/*[local-name()='LineExtensionAmount'])").arg(cat).toUtf8().constData());
            const QString subtotalSum = q(QStringLiteral(
                "sum(//*[local-name()='TaxSubtotal'][*[local-name()='TaxCategory']/"
                "*[local-name()='ID']='%1']/*[local-name()='TaxableAmount'])").arg(cat).toUtf8().constData());
            EXPECT_EQ(lineSum, subtotalSum) << cat.toStdString();
        }
        // Counts the offenders, so one comparison with "0" covers all subtotals of the document.
        EXPECT_EQ(q("count(//*[local-name()='TaxCategory'][*[local-name()='ID']='E']"
                    "[not(*[local-name()='TaxExemptionReason'])])"),
                  QStringLiteral("0"));
        // The reverse of the zero-rate case: a line without tax must not appear as standard-rated.
        EXPECT_EQ(q("count(//*[local-name()='TaxCategory'][*[local-name()='ID']='S']/"
                    "*[local-name()='Percent'][. = 0])"),
                  QStringLiteral("0"));
        // BR-27: no negative net price; and every line amount is its quantity times its price.
        EXPECT_EQ(q("count(//*[local-name()='PriceAmount'][. < 0])"), QStringLiteral("0"));
        // Quantity and price are read as written, after any change of sign: -1 * 20 gives -2000
        // cents on both sides. A sign moved in only one place would be counted here.
        EXPECT_EQ(q("count(//*[local-name()='InvoiceLine'][round(100 * *[local-name()='InvoicedQuantity'] * "
                    "*[local-name()='Price']/*[local-name()='PriceAmount']) != "
                    "round(100 * *[local-name()='LineExtensionAmount'])])"),
                  QStringLiteral("0"));
    }
}

TEST(CountryCodesTest, NamesAndCodesOfEuAndEftaStatesBecomeCodes) {
    struct Case {
        const char* typed;
        const char* code;  // what the writer takes; the typed text when it is no code
    };
    // Outer blanks and letter case do not matter, and the spelling with oe stands for Ö. Anything
    // that gives no code comes back exactly as typed, even two blanks, so the caller can still
    // show the user's own text. USA is neither a two-letter code nor a listed name, and ZZ has the
    // right length but is not a listed code.
    const Case cases[] = {
        {"DE", "DE"},           {"de", "DE"},           {" fr ", "FR"},
        {"Deutschland", "DE"},  {"DEUTSCHLAND", "DE"},  {"Germany", "DE"},
        {"ÖSTERREICH", "AT"},   {"oesterreich", "AT"},  {"Austria", "AT"},
        {"Niederlande", "NL"},  {"The Netherlands", "NL"}, {"Griechenland", "GR"},
        {"Tschechien", "CZ"},   {"czech republic", "CZ"}, {"Schweiz", "CH"},
        {"Norwegen", "NO"},     {"Island", "IS"},       {"Liechtenstein", "LI"},
        {"xi", "XI"},           {"US", "US"},           {"Westfalen", "Westfalen"},
        {"D", "D"},             {"DEU", "DEU"},         {"  ", "  "},
        {"USA", "USA"},         {"ZZ", "ZZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountryCodes::toIsoCode(QString::fromUtf8(c.typed)), QString::fromUtf8(c.code))
            << c.typed;
    }
    // XI and 1A are no ISO 3166 country codes, yet both count as valid here, so the list is wider
    // than the function's name says.
    for (const char* code : {"DE", "AT", "GR", "XI", "1A", "AQ", "ZW"}) {
        EXPECT_TRUE(CountryCodes::isIsoCode(QString::fromLatin1(code))) << code;
    }
    // This check neither trims nor changes case: "de" and " DE" fail although toIsoCode() turns
    // them into DE. Typed text must be converted first. EL and UK fail because the codes in the
    // list are GR and GB.
    for (const char* text : {"de", "EL", "UK", "EU", "DEU", "", " DE"}) {
        EXPECT_FALSE(CountryCodes::isIsoCode(QString::fromLatin1(text))) << text;
    }
}

TEST_F(EInvoiceWriterTest, RateTableKeepsFirstSeenOrderAndSumsPerRate) {
    // Rate 19 comes back after 7, so the third line must join the first group and not open
    // another.
    const auto items = std::vector<InvoiceItemRecord>{line("A", 1, 100, 19), line("B", 1, 5, 7),
                                                      line("C", 1, 50.5, 19)};
    const QString xml = EInvoiceService::generateXRechnungXml(buyer(), invoiceFor(items), items, seller(), QString());
    // Lines carry tax elements too, so counts and positions are taken from the tax total alone.
    const QString totals = tagged(xml, QStringLiteral("<cac:TaxTotal>"), QStringLiteral("</cac:TaxTotal>"));
    EXPECT_EQ(totals.count(QLatin1String("<cac:TaxSubtotal>")), 2);
    // The two lines at 19 percent make 100 + 50.50 = 150.50; 19 percent of that is 28.595, written
    // as 28.60.
    const qsizetype first = totals.indexOf(QLatin1String(
        "<cbc:TaxableAmount currencyID=\"EUR\">150.50</cbc:TaxableAmount>\n"
        "      <cbc:TaxAmount currencyID=\"EUR\">28.60</cbc:TaxAmount>"));
    const qsizetype second = totals.indexOf(QLatin1String(
        "<cbc:TaxableAmount currencyID=\"EUR\">5.00</cbc:TaxableAmount>\n"
        "      <cbc:TaxAmount currencyID=\"EUR\">0.35</cbc:TaxAmount>"));
    // indexOf() gives -1 when nothing is found. Once first is known to be at least 0, second >
    // first also proves that the second subtotal exists.
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
    // The 19 percent group stands first because its line came first; sorting by ascending rate
    // would put 7 before it.
    EXPECT_LT(totals.indexOf(QLatin1String("<cbc:Percent>19.00</cbc:Percent>")),
              totals.indexOf(QLatin1String("<cbc:Percent>7.00</cbc:Percent>")));
}

TEST_F(EInvoiceWriterTest, NoLinesGiveOneZeroSubtotalFromTheStoredTotals) {
    // An empty list gives totals of zero, so the amounts are set by hand to show where the
    // subtotal takes them from.
    InvoiceRecord inv = invoiceFor({});
    inv.netAmount = 100;
    inv.taxAmount = 19;
    inv.grossAmount = 119;
    const QString xml = EInvoiceService::generateXRechnungXml(buyer(), inv, {}, seller(), QString());
    EXPECT_FALSE(xml.contains(QLatin1String("<cac:InvoiceLine>")));
    EXPECT_EQ(xml.count(QLatin1String("<cac:TaxSubtotal>")), 1);
    EXPECT_TRUE(xml.contains(QLatin1String("<cbc:TaxableAmount currencyID=\"EUR\">100.00</cbc:TaxableAmount>\n"
                                           "      <cbc:TaxAmount currencyID=\"EUR\">19.00</cbc:TaxAmount>")));
    // With no line there is no rate to take. It is written as 0.00 and not worked out from 19 on
    // 100.
    EXPECT_TRUE(xml.contains(QLatin1String("<cbc:Percent>0.00</cbc:Percent>")));
}

TEST_F(EInvoiceWriterTest, SmallBusinessWritesExemptLinesAndTheReason) {
    CompanySettings s = seller();
    s.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    // The record still says 19 percent and holds 19.00 tax, unlike the small-business fixture
    // above. The tax mode alone has to override both.
    const auto items = std::vector<InvoiceItemRecord>{line("Leistung", 1, 100, 19)};
    const QString xml = EInvoiceService::generateXRechnungXml(buyer(), invoiceFor(items), items, s, QString());
    // One E belongs to the line and one to the subtotal; the two percentages below are counted in
    // the same way.
    EXPECT_EQ(xml.count(QLatin1String("<cbc:ID>E</cbc:ID>")), 2);
    EXPECT_FALSE(xml.contains(QLatin1String("<cbc:ID>S</cbc:ID>")));
    EXPECT_EQ(xml.count(QLatin1String("<cbc:Percent>0.00</cbc:Percent>")), 2);
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "        <cbc:TaxExemptionReasonCode>vatex-eu-o</cbc:TaxExemptionReasonCode><cbc:TaxExemptionReason>"
        "Kein Ausweis von Umsatzsteuer, da Kleinunternehmer gemäß § 19 UStG.</cbc:TaxExemptionReason>\n")));
    // The TaxCategory that follows marks this as the amount of the subtotal. The total in front of
    // it is written from the invoice record.
    EXPECT_TRUE(xml.contains(QLatin1String("<cbc:TaxAmount currencyID=\"EUR\">0.00</cbc:TaxAmount>\n"
                                           "      <cac:TaxCategory>")));
}

TEST_F(EInvoiceWriterTest, FieldRules) {
    struct Case {
        const char* name;
        // Every change gets all four records, so one table can cover seller, buyer, invoice and
        // line; those it does not use stay unnamed auto parameters.
        std::function<void(CompanySettings&, ContactRecord&, InvoiceRecord&, InvoiceItemRecord&)> change;
        QStringList present;
        QStringList absent;
    };
    // Text that already looks escaped is escaped again, so &amp; becomes &amp;amp; and reads back
    // unchanged. A stored line net is written as it is: -5.00 beside quantity 2.50, without
    // recalculation. A blank IBAN removes the whole PaymentMeans element, a blank BIC only its
    // bank branch. With neither VAT ID nor tax number a placeholder is written under the scheme
    // FC.
    const std::vector<Case> cases = {
        {"escaping",
         [](auto&, auto&, auto&, InvoiceItemRecord& l) { l.description = QStringLiteral("A&B <x> \"q\" 'a' &amp;"); },
         {QStringLiteral("<cbc:Name>A&amp;B &lt;x&gt; &quot;q&quot; &apos;a&apos; &amp;amp;</cbc:Name>")}, {}},
        {"forbidden characters dropped",
         [](auto&, auto&, auto&, InvoiceItemRecord& l) {
             // XML 1.0 allows neither the control character 0x0B, nor 0xFFFF, nor half a surrogate
             // pair, even in escaped form, so they are dropped. The tab is allowed and has to
             // stay.
             l.description = QStringLiteral("A") + QChar(0x0B) + QStringLiteral("B") + QChar(0xFFFF) +
                             QChar(0xD800) + QStringLiteral("\tC");
         },
         {QStringLiteral("<cbc:Name>AB\tC</cbc:Name>")}, {}},
        {"numbers",
         [](auto&, auto&, auto&, InvoiceItemRecord& l) { l.quantity = 2.5; l.taxRate = 7; l.lineNet = -5; },
         {QStringLiteral("<cbc:InvoicedQuantity unitCode=\"H87\">2.50</cbc:InvoicedQuantity>"),
          QStringLiteral("<cbc:Percent>7.00</cbc:Percent>"),
          QStringLiteral("<cbc:LineExtensionAmount currencyID=\"EUR\">-5.00</cbc:LineExtensionAmount>")}, {}},
        {"iban without blanks, no blank bic",
         [](CompanySettings& s, auto&, auto&, auto&) { s.bic = QStringLiteral("  "); },
         {QStringLiteral("<cbc:ID>DE02120300000000202051</cbc:ID>")},
         {QStringLiteral("FinancialInstitutionBranch")}},
        {"blank iban",
         [](CompanySettings& s, auto&, auto&, auto&) { s.iban = QStringLiteral("   "); },
         {}, {QStringLiteral("PaymentMeans")}},
        {"no vat id, no tax number",
         [](CompanySettings& s, auto&, auto&, auto&) { s.vatId = QStringLiteral(" "); s.taxNumber.clear(); },
         {QStringLiteral("<cbc:CompanyID>DE000000000</cbc:CompanyID>\n"
                         "        <cac:TaxScheme><cbc:ID>FC</cbc:ID></cac:TaxScheme>")}, {}},
        {"leitweg of the invoice trimmed",
         [](auto&, ContactRecord& c, InvoiceRecord& i, auto&) {
             // Both records have an ID here, and the one of the invoice wins. The customer's is
             // used only when the invoice has none, and the contact number after that.
             i.leitwegId = QStringLiteral("  991-12345-67 ");
             c.leitwegId = QStringLiteral("04011000-1234512345-06");
         },
         {QStringLiteral("<cbc:BuyerReference>991-12345-67</cbc:BuyerReference>")}, {}},
        {"leitweg of the customer",
         [](auto&, ContactRecord& c, auto&, auto&) { c.leitwegId = QStringLiteral(" 04011000-1 "); },
         {QStringLiteral("<cbc:BuyerReference>04011000-1</cbc:BuyerReference>")}, {}},
        {"customer number as reference",
         [](auto&, auto&, auto&, auto&) {}, {QStringLiteral("<cbc:BuyerReference>K-1001</cbc:BuyerReference>")}, {}},
        {"owner falls back to company, empty country DE, blank country kept",
         [](CompanySettings& s, ContactRecord& c, auto&, auto&) {
             // Empty and blank differ for the country: an empty one becomes DE, while a single
             // blank is written as it stands.
             s.ownerName.clear();
             s.country.clear();
             c.country = QStringLiteral(" ");
         },
         {QStringLiteral("<cac:Contact>\n        <cbc:Name>Müller &amp; Söhne GmbH</cbc:Name>"),
          QStringLiteral("<cbc:IdentificationCode>DE</cbc:IdentificationCode>"),
          QStringLiteral("<cbc:IdentificationCode> </cbc:IdentificationCode>")}, {}},
        {"buyer placeholder and default terms",
         [](auto&, ContactRecord& c, InvoiceRecord& i, auto&) { c.email.clear(); i.paymentTerms.clear(); },
         {QStringLiteral("<cbc:EndpointID schemeID=\"EM\">rechnung@example.com</cbc:EndpointID>"),
          QStringLiteral("<cbc:Note>Zahlbar ohne Abzug bis zum Fälligkeitsdatum.</cbc:Note>")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompanySettings s = seller();
        ContactRecord contact = buyer();
        InvoiceItemRecord item = line("Leistung", 1, 100, 19);
        InvoiceRecord inv = invoiceFor({item});
        // The totals were calculated before this call, so a change to the item does not reach the
        // invoice. A case that needs matching totals has to set them itself.
        c.change(s, contact, inv, item);
        const QString xml = EInvoiceService::generateXRechnungXml(contact, inv, {item}, s, QString());
        for (const QString& text : c.present) EXPECT_TRUE(xml.contains(text)) << text.toStdString();
        for (const QString& text : c.absent) EXPECT_FALSE(xml.contains(text)) << text.toStdString();
        // Whatever the records hold, the text stays well-formed.
        EXPECT_TRUE(EInvoiceService::validateEn16931Xml(xml).isEmpty());
        const QString path = writeXml(xml, QStringLiteral("case.xml"));
        // xmllint is a second, independent parser beside the service's own check. runTool() gives
        // -1 when it cannot start, so this line also fails without the tool.
        EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}).exitCode, 0);
    }
}

TEST_F(EInvoiceWriterTest, StoredTotalsAreWrittenAsTheyAre) {
    const auto items = standardLines();
    InvoiceRecord inv = invoiceFor(items);
    // The three values fit neither the lines nor each other, as 2.34 + 1.23 is 3.57. A writer that
    // recalculated any of them would show up.
    inv.taxAmount = 1.23;
    inv.netAmount = 2.34;
    inv.grossAmount = 3.45;
    const QString xml = EInvoiceService::generateXRechnungXml(buyer(), inv, items, seller(), QString());
    // The opening TaxTotal tag belongs to the searched text because the subtotals below have
    // TaxAmount elements as well.
    EXPECT_TRUE(xml.contains(QLatin1String("<cac:TaxTotal>\n    <cbc:TaxAmount currencyID=\"EUR\">1.23</cbc:TaxAmount>")));
    // Net is written both as the sum of the lines and as the amount without tax, gross both as the
    // amount with tax and as the amount payable.
    EXPECT_EQ(xml.count(QLatin1String(">2.34</cbc:")), 2);
    EXPECT_EQ(xml.count(QLatin1String(">3.45</cbc:")), 2);
}

TEST_F(EInvoiceWriterTest, OwnOutputReadsBack) {
    const auto items = standardLines();
    const InvoiceRecord inv = invoiceFor(items);
    const QString xml = EInvoiceService::generateXRechnungXml(buyer(), inv, items, seller(), QString());
    FixedClock clock(fixedNow());
    const ParsedEInvoice p = EInvoiceService::parseEInvoiceXmlString(xml, clock);
    EXPECT_EQ(p.format, QStringLiteral("XRECHNUNG_UBL"));
    EXPECT_EQ(p.invoiceNumber, inv.invoiceNumber);
    EXPECT_EQ(p.issueDate, inv.issueDate);
    EXPECT_EQ(p.dueDate, inv.dueDate);
    // Compared with the name before writing: the ampersand is escaped on the way out and must be
    // restored on the way in.
    EXPECT_EQ(p.supplierName, seller().companyName);
    EXPECT_EQ(p.supplierStreet, seller().street);
    EXPECT_EQ(p.supplierZipCode, QStringLiteral("10115"));
    EXPECT_EQ(p.supplierCity, QStringLiteral("Berlin"));
    EXPECT_EQ(p.supplierVatId, QStringLiteral("DE123456789"));
    // A literal and not seller().iban, since the blanks are lost on writing and do not come back.
    EXPECT_EQ(p.supplierIban, QStringLiteral("DE02120300000000202051"));
    EXPECT_EQ(p.buyerReference, QStringLiteral("K-1001"));
    EXPECT_DOUBLE_EQ(p.netAmount, inv.netAmount);
    EXPECT_DOUBLE_EQ(p.grossAmount, inv.grossAmount);
    EXPECT_DOUBLE_EQ(p.taxAmount, inv.taxAmount);
    // The writer fills every field whose absence the reader warns about, here with the contact
    // number as buyer reference.
    EXPECT_TRUE(p.warnings.isEmpty());
    // Fatal, because the loop indexes both vectors with the same counter.
    ASSERT_EQ(p.items.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(p.items[i].positionNo, static_cast<qint64>(i + 1));
        // The first description holds angle brackets, so this also checks escaping inside the
        // lines.
        EXPECT_EQ(p.items[i].description, items[i].description);
        EXPECT_DOUBLE_EQ(p.items[i].quantity, items[i].quantity);
        EXPECT_DOUBLE_EQ(p.items[i].lineNet, items[i].lineNet);
        // Equal only because these lines have no negative price; -20 would come back as 20 with a
        // negative quantity.
        EXPECT_DOUBLE_EQ(p.items[i].unitPriceNet, items[i].unitPriceNet);
        EXPECT_DOUBLE_EQ(p.items[i].taxRate, items[i].taxRate);
    }
}

}  // namespace
}  // namespace kassolto::test
