/*
 * Compares what EInvoiceService reads from an invoice with values obtained in some other way. For
 * the oracle instances, xmllint evaluates XPath over the same file, so the expected values follow
 * the file and need no copying; those tests skip when the oracle folder is absent. The other tests
 * put small documents into the fixture's temporary folder or pass them as strings, and state the
 * result literally. All parsing goes through the fixture's fixed clock, because a document without
 * a date gets the clock's day.
 */
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "models/clock.h"
#include "models/errors.h"
#include "services/einvoice_service.h"
#include "services/einvoice_test_support.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Googletest builds a new fixture object for each test, so a file written by one test is gone
// before the next one starts and names may repeat between tests.
class EInvoiceReaderTest : public ::testing::Test {
  protected:
    // The value of an XPath expression over an oracle file, as xmllint computes it.
    static QString xpath(const QString& file, const QString& expression) {
        // xmllint ends its output with a line break; without trimmed() no string would equal a
        // parsed field. If the tool cannot start, the result is an empty string.
        return runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file})
            .out.trimmed();
    }
    static double xpathNumber(const QString& file, const QString& expression) {
        // number() over several matching nodes uses the first one in document order, so callers
        // may pass a path that matches more than once.
        return xpath(file, QStringLiteral("number(") + expression + QLatin1Char(')')).toDouble();
    }
    ParsedEInvoice read(const QString& path) { return EInvoiceService::parseEInvoiceFromFile(path, m_clock); }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        // EXPECT and not ASSERT: a fatal assertion returns without a value and so does not compile
        // in a function that returns the path.
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    // The fallback dates below expect 2025-06-15, the day of this clock. With the system clock
    // they would change daily.
    FixedClock m_clock{fixedNow()};
    QTemporaryDir m_dir;
};

// Expected texts hold umlauts and German quotation marks, so the literals must be decoded as
// UTF-8; Latin-1 would turn each of them into several wrong characters.
QString L(const char* text) { return QString::fromUtf8(text); }

TEST_F(EInvoiceReaderTest, UblInstancesReadAsTheirOwnXPathValues) {
    if (!haveOracles()) GTEST_SKIP() << "oracles not found at " << oraclesDir().toStdString();
    // Matching on local-name() works whatever namespace prefix an instance uses, and xmllint needs
    // no namespace registration. Starting at the supplier party keeps the buyer's equally named
    // city, postal zone and company ID out.
    const QString seller = L("//*[local-name()='AccountingSupplierParty']");
    for (const char* name : {"01.01a-INVOICE_ubl.xml", "01.04a-INVOICE_ubl.xml", "03.03a-INVOICE_ubl.xml"}) {
        SCOPED_TRACE(name);
        const QString file = oracle(L("instances/ubl/") + L(name));
        const ParsedEInvoice p = read(file);
        EXPECT_EQ(p.format, L("XRECHNUNG_UBL"));
        EXPECT_EQ(p.invoiceNumber, xpath(file, L("string(/*/*[local-name()='ID'])")));
        EXPECT_EQ(p.issueDate, xpath(file, L("string(/*/*[local-name()='IssueDate'])")));
        const QString due = xpath(file, L("string(/*/*[local-name()='DueDate'])"));
        // A UBL invoice without a DueDate is due on its issue date, so an empty oracle value
        // switches the expectation and is not compared itself.
        EXPECT_EQ(p.dueDate, due.isEmpty() ? p.issueDate : due);
        EXPECT_EQ(p.buyerReference, xpath(file, L("string(/*/*[local-name()='BuyerReference'])")));
        EXPECT_EQ(p.supplierName, xpath(file, L("normalize-space(") + seller + L("//*[local-name()='RegistrationName'])")));
        EXPECT_EQ(p.supplierCity, xpath(file, L("normalize-space(") + seller + L("//*[local-name()='CityName'])")));
        EXPECT_EQ(p.supplierZipCode, xpath(file, L("normalize-space(") + seller + L("//*[local-name()='PostalZone'])")));
        EXPECT_EQ(p.supplierVatId, xpath(file, L("normalize-space(") + seller + L("//*[local-name()='CompanyID'])")));
        EXPECT_EQ(p.supplierIban, xpath(file, L("normalize-space(//*[local-name()='PayeeFinancialAccount']/*[local-name()='ID'])")));
        EXPECT_DOUBLE_EQ(p.netAmount, xpathNumber(file, L("//*[local-name()='TaxExclusiveAmount']")));
        // Gross is the payable amount. TaxInclusiveAmount steps in only when that one is unusable,
        // as UblDefaultsAndWarnings shows with "inf".
        EXPECT_DOUBLE_EQ(p.grossAmount, xpathNumber(file, L("//*[local-name()='PayableAmount']")));
        EXPECT_EQ(static_cast<int>(p.items.size()),
                  xpath(file, L("count(//*[local-name()='InvoiceLine'])")).toInt());
        // The parentheses matter: (//x)[1] is the first line of the document, while //x[1] would
        // be the first one below each parent.
        EXPECT_DOUBLE_EQ(p.items.front().lineNet,
                         xpathNumber(file, L("(//*[local-name()='InvoiceLine'])[1]/*[local-name()='LineExtensionAmount']")));
        // A missing number, issue date or buyer reference would give a warning here, so an empty
        // list also says that these instances carry all three.
        EXPECT_TRUE(p.warnings.isEmpty());
        EXPECT_TRUE(EInvoiceService::validateEn16931Xml(p.rawXml).isEmpty());
    }
}

TEST_F(EInvoiceReaderTest, CiiInstancesTakeTheTaxRegistrationAsSellerTaxId) {
    if (!haveOracles()) GTEST_SKIP() << "oracles not found at " << oraclesDir().toStdString();
    const QString seller = L("//*[local-name()='SellerTradeParty']");
    for (const char* name : {"01.01a-INVOICE_uncefact.xml", "01.04a-INVOICE_uncefact.xml"}) {
        SCOPED_TRACE(name);
        const QString file = oracle(L("instances/cii/") + L(name));
        const ParsedEInvoice p = read(file);
        EXPECT_EQ(p.format, L("ZUGFERD_CII"));
        EXPECT_EQ(p.invoiceNumber, xpath(file, L("normalize-space(//*[local-name()='ExchangedDocument']/*[local-name()='ID'])")));
        const QString date = xpath(file, L("normalize-space((//*[local-name()='DateTimeString'])[1])"));
        // The slicing in the next line needs exactly eight digits, so a different length has to
        // stop the test. For example 20250304 is cut at 4 and 6 and becomes 2025-03-04.
        ASSERT_EQ(date.size(), 8);
        EXPECT_EQ(p.issueDate, date.left(4) + QLatin1Char('-') + date.mid(4, 2) + QLatin1Char('-') + date.mid(6));
        EXPECT_EQ(p.dueDate, p.issueDate);
        EXPECT_EQ(p.supplierName, xpath(file, L("normalize-space(") + seller + L("/*[local-name()='Name'])")));
        const QString registration = seller + L("/*[local-name()='SpecifiedTaxRegistration']/*[local-name()='ID']");
        // A registration marked VA wins wherever it stands among the seller's registrations. Only
        // when there is none does the first registration of another scheme become the seller's tax
        // ID.
        const QString va = xpath(file, L("normalize-space(") + registration + L("[@schemeID='VA'])"));
        EXPECT_EQ(p.supplierVatId, va.isEmpty() ? xpath(file, L("normalize-space(") + registration + L(")")) : va);
        EXPECT_EQ(p.supplierIban, xpath(file, L("normalize-space(//*[local-name()='IBANID'])")));
        EXPECT_EQ(p.supplierCity, xpath(file, L("normalize-space(") + seller + L("//*[local-name()='CityName'])")));
        EXPECT_DOUBLE_EQ(p.netAmount, xpathNumber(file, L("//*[local-name()='TaxBasisTotalAmount']")));
        EXPECT_DOUBLE_EQ(p.taxAmount, xpathNumber(file, L("//*[local-name()='TaxTotalAmount']")));
        EXPECT_DOUBLE_EQ(p.grossAmount, xpathNumber(file, L("//*[local-name()='GrandTotalAmount']")));
        // CII lines are not read one by one: the whole invoice becomes a single item whose
        // description carries the invoice number. The assertion is fatal because the next line
        // indexes the vector.
        ASSERT_EQ(p.items.size(), 1u);
        EXPECT_EQ(p.items[0].description, L("E-Rechnung ZUGFeRD (") + p.invoiceNumber + L(")"));
    }
    // The blank inside the ID survives reading. The reader hands it on as found, whereas the
    // writer removes blanks from the ID it puts out.
    EXPECT_EQ(read(oracle(L("instances/cii/01.01a-INVOICE_uncefact.xml"))).supplierVatId, L("DE 123456789"));
}

TEST_F(EInvoiceReaderTest, PdfAttachmentsAndCreditNote) {
    if (!haveOracles()) GTEST_SKIP() << "oracles not found at " << oraclesDir().toStdString();
    for (const char* name : {"MustangBeispiel20221026.pdf", "validXRechnung.pdf"}) {
        SCOPED_TRACE(name);
        const ParsedEInvoice p = read(oracle(L("pdf/") + L(name)));
        EXPECT_EQ(p.format, L("ZUGFERD_CII"));
        // rawXml is cut out of the PDF from the start tag to the end tag of the invoice element,
        // so neither an XML declaration nor surrounding PDF bytes may be left in it.
        EXPECT_TRUE(p.rawXml.startsWith(L("<rsm:CrossIndustryInvoice")));
        EXPECT_TRUE(p.rawXml.endsWith(L("</rsm:CrossIndustryInvoice>")));
        EXPECT_GT(p.grossAmount, 0.0);
        EXPECT_TRUE(EInvoiceService::validateEn16931Xml(p.rawXml).isEmpty());
    }
    // The search looks for the tags in the file's bytes, and compression hides them there. The
    // reader then reports that nothing is embedded. Reaching ADD_FAILURE means that no exception
    // came.
    try {
        read(oracle(L("pdf/EN16931_Einfach.pdf")));
        ADD_FAILURE() << "compressed attachment was read";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), L("In dieser PDF-Datei wurde kein eingebettetes ZUGFeRD / Factur-X XML gefunden."));
    }

    // Reading and checking differ for a credit note: the reader accepts the root and labels it
    // UBL, while validateEn16931Xml knows just two root names and reports this one. A document can
    // thus be parsed and still have findings.
    const QString credit = oracle(L("instances/ubl/ubl-tc434-creditnote1.xml"));
    const ParsedEInvoice p = read(credit);
    EXPECT_EQ(p.format, L("XRECHNUNG_UBL"));
    EXPECT_EQ(p.invoiceNumber, xpath(credit, L("string(/*/*[local-name()='ID'])")));
    EXPECT_EQ(EInvoiceService::validateEn16931Xml(p.rawXml),
              QStringList{L("Unbekanntes Root-Element „CreditNote“ (erwartet: Invoice für UBL oder "
                            "CrossIndustryInvoice für ZUGFeRD/CII).")});
}

TEST_F(EInvoiceReaderTest, PdfSearchRules) {
    const QByteArray cii =
        "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:x\"><x>1</x></rsm:CrossIndustryInvoice>";
    // Two things must not end the search early: the upper-case file suffix, and an invoice start
    // tag that never closes. The search has to go past the broken UBL start to the complete CII
    // element behind it.
    const QString path = writeFile(L("mixed.PDF"), "%PDF-1.4\n<ubl:Invoice but no end\n" + cii + "\n%%EOF");
    const ParsedEInvoice p = read(path);
    EXPECT_EQ(p.format, L("ZUGFERD_CII"));
    EXPECT_EQ(p.rawXml, QString::fromLatin1(cii));
}

TEST_F(EInvoiceReaderTest, HostileAndBrokenFilesFailWithGermanMessages) {
    // Each of the eight levels above lol repeats the one below ten times, so lol9 would expand to
    // 10^8 times three characters, about 300 million. The parser has to refuse the document before
    // it expands anything.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
        "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
        "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
        "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
        "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
        "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
        "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>\n"
        "<Invoice><ID>&lol9;</ID></Invoice>";
    QElapsedTimer timer;
    timer.start();
    try {
        read(writeFile(L("laughs.xml"), laughs));
        ADD_FAILURE() << "DOCTYPE accepted";
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().startsWith(L("XML-Syntaxfehler: Zeile "))) << e.message().toStdString();
    }
    // The measured time includes writing the file. Expanding the entities would take far more time
    // and memory, so the limit shows that the refusal comes first.
    EXPECT_LT(timer.elapsed(), 1000);
    // The same text reaches the checker as a string. It reports the syntax error as its first
    // finding where the reader throws.
    EXPECT_TRUE(EInvoiceService::validateEn16931Xml(QString::fromLatin1(laughs)).first().startsWith(L("XML-Syntaxfehler: ")));

    struct Case {
        const char* name;
        std::function<QString()> make;
        QString text;  // textForm() starts with it
    };
    // The texts are prefixes, since a path or a column follows them. 0xFC is ü in Latin-1 but
    // never occurs in valid UTF-8, so that file fails before XML parsing. The wrong end tag stands
    // on the second line, and lines count from 1, hence "Zeile 2". An empty file passes the
    // encoding check and fails as XML.
    const std::vector<Case> cases = {
        {"missing", [&] { return m_dir.filePath(L("none.xml")); },
         L("FileSystemException: E-Rechnungsdatei nicht gefunden., path = '")},
        {"oversized",
         [&] {
             const QString path = writeFile(L("big.xml"), "<Invoice/>");
             QFile f(path);
             // One byte above the limit is enough. The padding is zero bytes, which are not XML,
             // so getting the size message proves that the size is checked before the content is
             // parsed.
             f.resize(EInvoiceService::kMaxFileBytes + 1);  // sparse, no real writing
             return path;
         },
         L("FileSystemException: E-Rechnungsdatei ist größer als 50 MB., path = '")},
        {"invalid utf-8", [&] { return writeFile(L("latin1.xml"), "<Invoice><ID>M\xfcller</ID></Invoice>"); },
         L("FormatException: E-Rechnungsdatei ist kein gültiges UTF-8.")},
        {"syntax", [&] { return writeFile(L("broken.xml"), "<Invoice>\n  <ID>1</Invoice>"); },
         L("FormatException: XML-Syntaxfehler: Zeile 2, Spalte ")},
        {"empty", [&] { return writeFile(L("empty.xml"), ""); }, L("FormatException: XML-Syntaxfehler: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // make() runs inside the try block, so each file is created just before it is read.
            read(c.make());
            ADD_FAILURE() << "read";
        } catch (const KassoltoError& e) {
            // Both error kinds share the base class caught here; the class name at the start of
            // textForm() tells which of them was thrown.
            EXPECT_TRUE(e.textForm().startsWith(c.text)) << e.textForm().toStdString();
        }
    }

    // A UTF-8 byte order mark must be dropped before parsing. The number check shows that the
    // content behind it is still read.
    const ParsedEInvoice bom = read(writeFile(L("bom.xml"), "\xEF\xBB\xBF<Invoice><ID>R-1</ID></Invoice>"));
    EXPECT_EQ(bom.invoiceNumber, L("R-1"));
}

TEST_F(EInvoiceReaderTest, UblDefaultsAndWarnings) {
    const auto parse = [&](const char* xml) {
        return EInvoiceService::parseEInvoiceXmlString(QString::fromUtf8(xml), m_clock);
    };
    // Neither line is complete, and in the second one price and quantity come after the line
    // amount, so fields must be found by name and not by position. There is no tax total either,
    // which leaves tax to be worked out.
    const ParsedEInvoice bare = parse(
        "<Invoice><AccountingSupplierParty><Party><PartyName><Name>Handel KG</Name></PartyName>"
        "</Party></AccountingSupplierParty>"
        "<LegalMonetaryTotal><TaxExclusiveAmount>100</TaxExclusiveAmount>"
        "<PayableAmount>inf</PayableAmount><TaxInclusiveAmount>119</TaxInclusiveAmount></LegalMonetaryTotal>"
        "<InvoiceLine><LineExtensionAmount>60</LineExtensionAmount></InvoiceLine>"
        "<InvoiceLine><Item><Name>Zwei</Name><ClassifiedTaxCategory><Percent>7</Percent></ClassifiedTaxCategory></Item>"
        "<LineExtensionAmount>40</LineExtensionAmount><Price><PriceAmount>20</PriceAmount></Price>"
        "<InvoicedQuantity>2</InvoicedQuantity></InvoiceLine></Invoice>");
    // The order of the warnings is part of the expectation. The outer parentheses keep the macro
    // from splitting the braced list at its commas.
    EXPECT_EQ(bare.warnings, (QStringList{L("Rechnungsnummer (BT-1) fehlt."), L("Rechnungsdatum (BT-2) fehlt."),
                                          QStringLiteral("Käuferreferenz / Leitweg-ID (BT-10) fehlt.")}));
    // A warning does not leave the field empty: number and date still get usable defaults.
    EXPECT_EQ(bare.invoiceNumber, L("XRECHNUNG-IMPORT"));
    EXPECT_EQ(bare.issueDate, L("2025-06-15"));
    EXPECT_EQ(bare.dueDate, L("2025-06-15"));
    EXPECT_EQ(bare.supplierName, L("Handel KG"));  // trading name without a registration name
    EXPECT_DOUBLE_EQ(bare.grossAmount, 119.0);       // "inf" counts as absent
    // Derived as gross minus net, 119 - 100. Tax at the 7 percent of the lines would give 7.
    EXPECT_DOUBLE_EQ(bare.taxAmount, 19.0);
    ASSERT_EQ(bare.items.size(), 2u);
    EXPECT_EQ(bare.items[0].description, L("Position 1"));
    EXPECT_DOUBLE_EQ(bare.items[0].taxRate, 7.0);  // the document's first percentage
    // With neither price nor quantity given, the line net of 60 is also the unit price. Its tax is
    // 60 * 7 / 100 = 4.2.
    EXPECT_DOUBLE_EQ(bare.items[0].unitPriceNet, 60.0);
    EXPECT_DOUBLE_EQ(bare.items[0].lineTax, 4.2);
    EXPECT_EQ(bare.items[1].positionNo, 2);
    EXPECT_DOUBLE_EQ(bare.items[1].quantity, 2.0);
    EXPECT_DOUBLE_EQ(bare.items[1].unitPriceNet, 20.0);

    // Without invoice lines the reader makes one item from the totals: net 10, tax 11.9 - 10 =
    // 1.9, rate 19. The amounts are found although no LegalMonetaryTotal surrounds them.
    const ParsedEInvoice noLines = parse(
        "<Invoice><ID>A-9</ID><IssueDate>2025-01-02</IssueDate><BuyerReference>B</BuyerReference>"
        "<TaxExclusiveAmount>10</TaxExclusiveAmount><PayableAmount>11.9</PayableAmount></Invoice>");
    EXPECT_EQ(noLines.supplierName, L("XRechnung Lieferant"));
    EXPECT_EQ(noLines.dueDate, L("2025-01-02"));
    ASSERT_EQ(noLines.items.size(), 1u);
    EXPECT_EQ(noLines.items[0].description, L("XRechnung A-9"));
    EXPECT_DOUBLE_EQ(noLines.items[0].taxRate, 19.0);
    EXPECT_DOUBLE_EQ(noLines.items[0].lineTax, 1.9);
    EXPECT_EQ(noLines.items[0].unit, L("Stk."));
    EXPECT_EQ(noLines.items[0].invoiceId, 0);
}

TEST_F(EInvoiceReaderTest, CiiDatesTotalsAndRates) {
    const auto parse = [&](const QString& xml) { return EInvoiceService::parseEInvoiceXmlString(xml, m_clock); };
    struct Case {
        const char* name;
        QString body;
        QString issue;
        double net, tax, gross, rate;
        QStringList warnings;
    };
    // First case: no grand total, so gross is 100 + 19 = 119, and a date that already has hyphens
    // stays whole, time included. Second: all amounts are zero, and the rate is 0 too instead of a
    // division by zero. Third: the line total stands in for net and the due amount for gross; tax
    // stays 0 although 53.5 - 50 leaves 3.5, because no tax total is given, and the rate comes
    // from its own element.
    const std::vector<Case> cases = {
        {"hyphen date kept", L("<ExchangedDocument><ID>C-1</ID><DateTimeString>2025-03-04T10:00</DateTimeString></ExchangedDocument>"
                               "<TaxBasisTotalAmount>100</TaxBasisTotalAmount><TaxTotalAmount>19</TaxTotalAmount>"),
         L("2025-03-04T10:00"), 100, 19, 119, 19, {}},
        {"no totals", L("<ExchangedDocument><DateTimeString>20250304</DateTimeString></ExchangedDocument>"),
         L("2025-03-04"), 0, 0, 0, 0,
         {L("Rechnungsnummer (BT-1) fehlt."), L("Zahlbetrag (BT-115) ist 0,00 EUR.")}},
        {"line total and due payable",
         L("<ExchangedDocument><ID>C-2</ID></ExchangedDocument><LineTotalAmount>50</LineTotalAmount>"
           "<DuePayableAmount>53.5</DuePayableAmount><RateApplicablePercent>7</RateApplicablePercent>"),
         L("2025-06-15"), 50, 0, 53.5, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This ID comes before the body and outside ExchangedDocument. A reader that took the
        // first ID in the document would return it as the invoice number.
        const ParsedEInvoice p = parse(L("<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:x\"><ID>context-id</ID>") + c.body +
                                       L("</rsm:CrossIndustryInvoice>"));
        EXPECT_EQ(p.issueDate, c.issue);
        EXPECT_EQ(p.dueDate, c.issue);
        EXPECT_DOUBLE_EQ(p.netAmount, c.net);
        EXPECT_DOUBLE_EQ(p.taxAmount, c.tax);
        EXPECT_DOUBLE_EQ(p.grossAmount, c.gross);
        EXPECT_DOUBLE_EQ(p.items[0].taxRate, c.rate);
        // The third case has no date and still expects no warning: for CII the clock's day is used
        // silently, while UBL reports the missing date.
        EXPECT_EQ(p.warnings, c.warnings);
        EXPECT_NE(p.invoiceNumber, L("context-id"));
        EXPECT_EQ(p.supplierName, L("ZUGFeRD Lieferant"));
    }
}

TEST_F(EInvoiceReaderTest, MinimalCheck) {
    struct Case {
        const char* xml;
        QStringList problems;
    };
    // Blank text ends the check with a single finding. White space and empty child elements do not
    // count as content, but a CDATA section does. A namespace prefix on the root is ignored. An
    // unknown root does not stop the check, so an empty Order gets both findings, the root first.
    const std::vector<Case> cases = {
        {"   \n ", {L("XML-Inhalt ist leer.")}},
        {"<Invoice/>", {L("XML-Dokument enthält keine Nutzdaten.")}},
        {"<x:Invoice xmlns:x=\"urn:a\"> <a/> </x:Invoice>", {L("XML-Dokument enthält keine Nutzdaten.")}},
        {"<Order><a>1</a></Order>",
         {QStringLiteral("Unbekanntes Root-Element „Order“ (erwartet: Invoice für UBL oder CrossIndustryInvoice für ZUGFeRD/CII).")}},
        {"<Order/>",
         {QStringLiteral("Unbekanntes Root-Element „Order“ (erwartet: Invoice für UBL oder CrossIndustryInvoice für ZUGFeRD/CII)."),
          QStringLiteral("XML-Dokument enthält keine Nutzdaten.")}},
        {"<CrossIndustryInvoice><![CDATA[x]]></CrossIndustryInvoice>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(EInvoiceService::validateEn16931Xml(QString::fromUtf8(c.xml)), c.problems);
    }
    const QStringList syntax = EInvoiceService::validateEn16931Xml(L("<Invoice><ID>1</ID>"));
    // A syntax error is the only finding; root and content cannot be judged in a document that did
    // not parse.
    ASSERT_EQ(syntax.size(), 1);
    EXPECT_TRUE(syntax[0].startsWith(L("XML-Syntaxfehler: Zeile 1, Spalte "))) << syntax[0].toStdString();
}

}  // namespace
}  // namespace kassolto::test
