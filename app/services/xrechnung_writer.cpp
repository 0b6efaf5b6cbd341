// The XRechnung 3.0 (UBL) writer of EInvoiceService and the identifiers it writes.
#include "services/einvoice_service.h"

#include <QString>
#include <algorithm>

#include "models/money.h"
#include "models/vat_id.h"
#include "services/country_codes.h"
#include "services/file_text.h"

namespace kassolto {

namespace {

// Two decimals with a point, whatever the system locale. A tiny negative such as -0.004 would
// print as "-0.00", so its sign is dropped.
QString num(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text;
}

double cents(double value) { return money::roundCents(value); }

// Builds the indented text line by line; QXmlStreamWriter cannot keep groups on one line.
class XmlLines {
  public:
    // Writes the tag at the current depth and then goes one level deeper. Nothing checks the
    // pairing, so each open needs a close with the same tag.
    void open(const char* tag) {
        indent();
        text += QLatin1Char('<');
        text += QLatin1String(tag);
        text += QLatin1Char('>');
        ++m_depth;
    }
    void close(const char* tag) {
        // Lowered before indenting, so the closing tag lines up with its opening one.
        --m_depth;
        indent();
        text += QLatin1String("</");
        text += QLatin1String(tag);
        text += QLatin1Char('>');
    }
    // An element with text content on one line; `content` is written as given (already escaped).
    void leaf(const char* tag, const QString& content) {
        indent();
        appendLeaf(text, tag, QLatin1String(), content);
    }
    // The currency is fixed to EUR, matching the DocumentCurrencyCode written near the top of the
    // invoice.
    void amount(const char* tag, double value) {
        indent();
        appendLeaf(text, tag, QLatin1String(" currencyID=\"EUR\""), num(value));
    }
    // For elements with other attributes or groups on one line. The content goes in unchanged, so
    // the caller must escape it beforehand.
    void raw(const QString& content) {
        indent();
        text += content;
    }
    // Returns the element without line break or indent, so that calls can be nested and the result
    // passed to raw.
    static QString leafText(const char* tag, const QString& content) {
        QString out;
        appendLeaf(out, tag, QLatin1String(), content);
        return out;
    }
    // Public because the XML header and the final root tag are appended directly, past the
    // indenting.
    QString text;

  private:
    static void appendLeaf(QString& out, const char* tag, QLatin1String attributes,
                           const QString& content) {
        out += QLatin1Char('<');
        out += QLatin1String(tag);
        out += attributes;
        out += QLatin1Char('>');
        out += content;
        out += QLatin1String("</");
        out += QLatin1String(tag);
        out += QLatin1Char('>');
    }
    void indent() {
        // The break comes before each line, not after it; that is why the header text ends without
        // one and the root end tag brings its own.
        text += QLatin1Char('\n');
        for (int i = 0; i < m_depth; ++i) text += QLatin1String("  ");
    }
    // Starts at 1 because the root element is written by hand and its children sit one level in.
    int m_depth = 1;
};

// Running sums for one tax rate; each entry becomes one TaxSubtotal.
struct RateEntry {
    double rate;
    double tax;
    double taxable;
};

}  // namespace

// The reference points to a function-local static that is built on the first call and lives until
// the program ends. The three getters below work the same way.
const QString& EInvoiceService::customizationId() {
    static const QString id =
        QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0");
    return id;
}

const QString& EInvoiceService::profileId() {
    static const QString id = QStringLiteral("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
    return id;
}

const QString& EInvoiceService::sellerAddress() {
    static const QString address = QStringLiteral("xrechnung@kassolto.local");
    return address;
}

const QString& EInvoiceService::buyerPlaceholderAddress() {
    static const QString address = QStringLiteral("rechnung@example.com");
    return address;
}

// First settles the values that need a decision (buyer reference, sums per rate, tax identity,
// bank data), then writes the elements from top to bottom. The UBL schema prescribes the order of
// child elements, so moving a block can make the document invalid. Totals come from the invoice
// record and subtotals from the items; the two are not compared here.
QString EInvoiceService::generateXRechnungXml(const ContactRecord& contact,
                                              const InvoiceRecord& invoice,
                                              const std::vector<InvoiceItemRecord>& items,
                                              const CompanySettings& settings,
                                              const QString& sellerEmail) {
    using filetext::xmlEscape;
    // This mode overrides the items: below, their rates and taxes count as 0 in the subtotals, and
    // the lines carry rate 0 too.
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");

    // The invoice's own id goes before the contact's, and the contact number is the last resort.
    // An id of blanks counts as absent.
    QString buyerReference;
    if (!invoice.leitwegId.trimmed().isEmpty()) {
        buyerReference = invoice.leitwegId.trimmed();
    } else if (!contact.leitwegId.trimmed().isEmpty()) {
        buyerReference = contact.leitwegId.trimmed();
    } else {
        buyerReference = contact.contactNumber;
    }

    std::vector<RateEntry> rates;
    for (const InvoiceItemRecord& item : items) {
        const double rate = smallBusiness ? 0.0 : item.taxRate;
        // Finds the entry by exact comparison of the rate and keeps the order of first appearance:
        // items at 19, 7 and 19 give two entries, 19 then 7.
        auto it = std::find_if(rates.begin(), rates.end(),
                               [rate](const RateEntry& e) { return e.rate == rate; });
        if (it == rates.end()) {
            rates.push_back({rate, 0.0, 0.0});
            // push_back may move the storage, so the iterator has to be taken anew.
            it = rates.end() - 1;
        }
        // Rounding after every addition keeps binary remainders from piling up: 0.1 + 0.2 is
        // stored as 0.3 and not as 0.30000000000000004.
        it->taxable = cents(it->taxable + item.lineNet);
        it->tax = cents(it->tax + (smallBusiness ? 0.0 : item.lineTax));
    }
    // Without items the loop leaves nothing behind; this entry keeps one TaxSubtotal in the
    // document, filled with the invoice's own sums.
    if (rates.empty()) rates.push_back({0.0, invoice.taxAmount, invoice.netAmount});

    // Zero rate outside § 19: exempt with a reason (Z would need no reason, and the reason
    // text is what the letters have always said).
    const auto category = [smallBusiness](double rate) {
        if (smallBusiness) return QStringLiteral("E");
        return rate > 0 ? QStringLiteral("S") : QStringLiteral("E");
    };

    QString companyId;
    QString taxScheme;
    // The VAT id wins over the tax number. Number and scheme are written together in
    // PartyTaxScheme, so each branch has to set both.
    if (!settings.vatId.trimmed().isEmpty()) {
        companyId = normalizedVatId(settings.vatId);
        taxScheme = QStringLiteral("VAT");
    } else {
        companyId = settings.taxNumber.trimmed();
        if (companyId.isEmpty()) companyId = QStringLiteral("DE000000000");
        taxScheme = QStringLiteral("FC");
    }
    // Blank text becomes empty, which later leaves out the whole PaymentMeans block. Inner spaces
    // of a grouped IBAN are removed.
    QString iban = settings.iban.trimmed().isEmpty() ? QString() : settings.iban;
    iban.remove(QLatin1Char(' '));
    const QString bic = settings.bic.trimmed();

    // Names of EU and EFTA states and lower-case codes become codes; anything else stays as
    // typed and is named by the gap lines.
    const auto country = [](const QString& code) {
        return code.isEmpty() ? QStringLiteral("DE") : CountryCodes::toIsoCode(code);
    };
    // Already escaped at this point, so both places that write it leave xmlEscape out; a second
    // pass would escape the ampersands produced by the first.
    const QString sellerEndpoint =
        sellerEmail.trimmed().isEmpty() ? sellerAddress() : xmlEscape(sellerEmail.trimmed());

    XmlLines x;
    // Saves reallocations and sets no limit: three items reserve 7168 characters, and longer text
    // still grows.
    x.text.reserve(4096 + 1024 * static_cast<qsizetype>(items.size()));
    x.text += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ubl:Invoice xmlns:ubl=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"\n"
        "             xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:"
        "CommonAggregateComponents-2\"\n"
        "             xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:"
        "CommonBasicComponents-2\">");
    x.leaf("cbc:CustomizationID", customizationId());
    x.leaf("cbc:ProfileID", profileId());
    x.leaf("cbc:ID", xmlEscape(invoice.invoiceNumber));
    x.leaf("cbc:IssueDate", xmlEscape(invoice.issueDate));
    x.leaf("cbc:DueDate", xmlEscape(invoice.dueDate));
    x.leaf("cbc:InvoiceTypeCode", QStringLiteral("380"));
    x.leaf("cbc:DocumentCurrencyCode", QStringLiteral("EUR"));
    x.leaf("cbc:BuyerReference", xmlEscape(buyerReference));

    x.open("cac:AccountingSupplierParty");
    x.open("cac:Party");
    // Written with raw because leaf has no way to add the schemeID attribute.
    x.raw(QStringLiteral("<cbc:EndpointID schemeID=\"EM\">") + sellerEndpoint +
          QStringLiteral("</cbc:EndpointID>"));
    x.open("cac:PartyName");
    x.leaf("cbc:Name", xmlEscape(settings.companyName));
    x.close("cac:PartyName");
    x.open("cac:PostalAddress");
    x.leaf("cbc:StreetName", xmlEscape(settings.street));
    x.leaf("cbc:CityName", xmlEscape(settings.city));
    x.leaf("cbc:PostalZone", xmlEscape(settings.zipCode));
    x.open("cac:Country");
    x.leaf("cbc:IdentificationCode", xmlEscape(country(settings.country)));
    x.close("cac:Country");
    x.close("cac:PostalAddress");
    x.open("cac:PartyTaxScheme");
    x.leaf("cbc:CompanyID", xmlEscape(companyId));
    // TaxScheme and its ID share one line here, whereas the tax categories further down spread the
    // same group over three.
    x.raw(XmlLines::leafText("cac:TaxScheme", XmlLines::leafText("cbc:ID", taxScheme)));
    x.close("cac:PartyTaxScheme");
    x.open("cac:PartyLegalEntity");
    x.leaf("cbc:RegistrationName", xmlEscape(settings.companyName));
    x.close("cac:PartyLegalEntity");
    x.open("cac:Contact");
    x.leaf("cbc:Name", xmlEscape(settings.ownerName.isEmpty() ? settings.companyName : settings.ownerName));
    x.leaf("cbc:Telephone", QStringLiteral("-"));
    x.leaf("cbc:ElectronicMail", sellerEndpoint);
    x.close("cac:Contact");
    x.close("cac:Party");
    x.close("cac:AccountingSupplierParty");

    x.open("cac:AccountingCustomerParty");
    x.open("cac:Party");
    x.raw(QStringLiteral("<cbc:EndpointID schemeID=\"EM\">") +
          xmlEscape(contact.email.isEmpty() ? buyerPlaceholderAddress() : contact.email) +
          QStringLiteral("</cbc:EndpointID>"));
    x.open("cac:PartyName");
    x.leaf("cbc:Name", xmlEscape(contact.name));
    x.close("cac:PartyName");
    x.open("cac:PostalAddress");
    x.leaf("cbc:StreetName", xmlEscape(contact.street));
    x.leaf("cbc:CityName", xmlEscape(contact.city));
    x.leaf("cbc:PostalZone", xmlEscape(contact.zipCode));
    x.open("cac:Country");
    x.leaf("cbc:IdentificationCode", xmlEscape(country(contact.country)));
    x.close("cac:Country");
    x.close("cac:PostalAddress");
    x.open("cac:PartyLegalEntity");
    x.leaf("cbc:RegistrationName", xmlEscape(contact.name));
    x.close("cac:PartyLegalEntity");
    x.close("cac:Party");
    x.close("cac:AccountingCustomerParty");

    // A BIC without an IBAN is not written, since the branch element sits inside the account that
    // the IBAN identifies.
    if (!iban.isEmpty()) {
        x.open("cac:PaymentMeans");
        x.leaf("cbc:PaymentMeansCode", QStringLiteral("58"));
        x.open("cac:PayeeFinancialAccount");
        x.leaf("cbc:ID", xmlEscape(iban));
        if (!bic.isEmpty()) {
            x.raw(XmlLines::leafText("cac:FinancialInstitutionBranch",
                                     XmlLines::leafText("cbc:ID", xmlEscape(bic))));
        }
        x.close("cac:PayeeFinancialAccount");
        x.close("cac:PaymentMeans");
    }

    x.open("cac:PaymentTerms");
    // The default sentence contains no characters special to XML and skips the escaping that typed
    // terms need.
    x.leaf("cbc:Note", invoice.paymentTerms.isEmpty()
                           ? QStringLiteral("Zahlbar ohne Abzug bis zum Fälligkeitsdatum.")
                           : xmlEscape(invoice.paymentTerms));
    x.close("cac:PaymentTerms");

    x.open("cac:TaxTotal");
    // Taken from the invoice as stored, not summed from the entries below. The figures agree as
    // long as the invoice's tax equals the rounded sum of its items' tax.
    x.amount("cbc:TaxAmount", invoice.taxAmount);
    for (const RateEntry& r : rates) {
        x.open("cac:TaxSubtotal");
        x.amount("cbc:TaxableAmount", r.taxable);
        x.amount("cbc:TaxAmount", r.tax);
        x.open("cac:TaxCategory");
        x.leaf("cbc:ID", category(r.rate));
        x.leaf("cbc:Percent", num(r.rate));
        // A small business gets a reason code and a text, any other rate that is not above 0 gets
        // the text alone, and a positive rate gets neither.
        if (smallBusiness) {
            x.raw(XmlLines::leafText("cbc:TaxExemptionReasonCode", QStringLiteral("vatex-eu-o")) +
                  XmlLines::leafText(
                      "cbc:TaxExemptionReason",
                      QStringLiteral(
                          "Kein Ausweis von Umsatzsteuer, da Kleinunternehmer gemäß § 19 UStG.")));
        } else if (!(r.rate > 0)) {
            x.leaf("cbc:TaxExemptionReason", QStringLiteral("Steuerfreie Lieferung / Leistung"));
        }
        x.open("cac:TaxScheme");
        x.leaf("cbc:ID", QStringLiteral("VAT"));
        x.close("cac:TaxScheme");
        x.close("cac:TaxCategory");
        x.close("cac:TaxSubtotal");
    }
    x.close("cac:TaxTotal");

    x.open("cac:LegalMonetaryTotal");
    // The net amount serves twice because no allowances or charges are written at document level.
    // Gross equals payable for the same kind of reason: no prepaid amount is written.
    x.amount("cbc:LineExtensionAmount", invoice.netAmount);
    x.amount("cbc:TaxExclusiveAmount", invoice.netAmount);
    x.amount("cbc:TaxInclusiveAmount", invoice.grossAmount);
    x.amount("cbc:PayableAmount", invoice.grossAmount);
    x.close("cac:LegalMonetaryTotal");

    int n = 0;
    for (const InvoiceItemRecord& item : items) {
        // The same rule as in the summing loop above, so the rate and category of each line have a
        // matching TaxSubtotal.
        const double rate = smallBusiness ? 0.0 : item.taxRate;
        // A discount line: the net price may not be negative (BR-27), so the sign moves to the
        // quantity and the line amount stays the same.
        const bool negativePrice = item.unitPriceNet < 0;
        // Quantity 1 at -10.00 becomes quantity -1 at 10.00, and the line amount remains -10.00.
        // With quantity 0 the negation gives a negative zero, which num prints as "0.00".
        const double quantity = negativePrice ? -item.quantity : item.quantity;
        const double price = negativePrice ? -item.unitPriceNet : item.unitPriceNet;
        x.open("cac:InvoiceLine");
        // Numbers the lines from 1 in the order of the items.
        x.leaf("cbc:ID", QString::number(++n));
        x.raw(QStringLiteral("<cbc:InvoicedQuantity unitCode=\"H87\">") + num(quantity) +
              QStringLiteral("</cbc:InvoicedQuantity>"));
        // The stored line amount is written as it is, not recalculated from the quantity and
        // price.
        x.amount("cbc:LineExtensionAmount", item.lineNet);
        x.open("cac:Item");
        x.leaf("cbc:Name", xmlEscape(item.description));
        x.open("cac:ClassifiedTaxCategory");
        x.leaf("cbc:ID", category(rate));
        x.leaf("cbc:Percent", num(rate));
        x.open("cac:TaxScheme");
        x.leaf("cbc:ID", QStringLiteral("VAT"));
        x.close("cac:TaxScheme");
        x.close("cac:ClassifiedTaxCategory");
        x.close("cac:Item");
        x.open("cac:Price");
        x.amount("cbc:PriceAmount", price);
        x.close("cac:Price");
        x.close("cac:InvoiceLine");
    }
    // Closes the root by hand, as it was opened by hand; by now each open above has had its close.
    // The text ends without a line break.
    x.text += QStringLiteral("\n</ubl:Invoice>");
    return x.text;
}

}  // namespace kassolto
