/*
 * Turns invoice records into XRechnung UBL text and turns UBL or CII text back into a
 * ParsedEInvoice, with two checks that report problems as German sentences. Writing collects the
 * tax per rate first and then appends elements in a fixed order through XmlLines; free text must
 * pass esc before it gets there. Reading flattens the XML once into an array in document order
 * plus one text buffer, and readers and checks then search index ranges of that array. The
 * customization ID links both sides: xrechnungGapLines examines only documents that carry the one
 * the writer puts in.
 */
#include "services/einvoice_service.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>
#include <utility>

#include "models/clock.h"
#include "models/errors.h"
#include "models/money.h"
#include "models/vat_id.h"
#include "services/country_codes.h"

namespace kassolto {

namespace {

// ---------------------------------------------------------------- writer

QString num(double value) {
    // Writes a point and two decimals in the C locale, whatever the user's locale is. A tiny
    // negative such as -0.004, or a negated zero, would print as "-0.00" and is turned into
    // "0.00".
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text;
}

// The one rounding step for sums and products in writer and reader. Rounding after each addition
// keeps binary residue from building up over many lines.
double cents(double value) { return money::roundCents(value); }

// Builds the indented text line by line; QXmlStreamWriter cannot keep groups on one line.
class XmlLines {
  public:
    // Each open needs a close with the same tag, in reverse order. Nothing checks this: a missing
    // close gives XML that is not well-formed and shifts the indentation of all that follows.
    void open(const char* tag) {
        indent();
        text += QLatin1Char('<');
        text += QLatin1String(tag);
        text += QLatin1Char('>');
        ++m_depth;
    }
    void close(const char* tag) {
        // The depth drops before the indent, so the closing tag stands in the same column as its
        // opening tag.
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
    // The currency is fixed to EUR, in line with the DocumentCurrencyCode the writer puts out.
    // Quantities and percentages need no currency and go through num directly.
    void amount(const char* tag, double value) {
        indent();
        appendLeaf(text, tag, QLatin1String(" currencyID=\"EUR\""), num(value));
    }
    // Takes ready markup and adds nothing but the line break and indentation, so the caller must
    // have escaped any free text in it.
    void raw(const QString& content) {
        indent();
        text += content;
    }
    // Returns a leaf without line break or indent, so that leaves can be nested: the result of an
    // inner call becomes the content of an outer one, and the group lands on one line through raw.
    static QString leafText(const char* tag, const QString& content) {
        QString out;
        appendLeaf(out, tag, QLatin1String(), content);
        return out;
    }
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
        // The line break comes before the content, not after it. The text therefore never ends in
        // a line break, and the caller has to add one before writing the root's end tag.
        text += QLatin1Char('\n');
        for (int i = 0; i < m_depth; ++i) text += QLatin1String("  ");
    }
    // Starts at 1 because the root element is written by hand, not through open. Its children are
    // thus indented by two spaces.
    int m_depth = 1;
};

// Running sums for one tax rate; each entry becomes one TaxSubtotal.
struct RateEntry {
    double rate;
    double tax;
    double taxable;
};

// ---------------------------------------------------------------- reader

// One element of the document in document order: its local name, the index of its last
// descendant (itself when it has none) and its inner text as a range of the document's text.
struct FlatElement {
    QString localName;
    // For a root a with children b and c the indices are 0, 1 and 2: a gets 2, while b and c get
    // their own index. The descendants of an element are thus one unbroken run directly behind it.
    int lastDescendant = 0;
    // Offsets into FlatDocument::text, the end being exclusive. If a holds "x" and then a child b
    // with "y", the text is "xy"; a covers 0 to 2 and b covers 1 to 2.
    qsizetype textBegin = 0;
    qsizetype textEnd = 0;
    // Filled for elements named ID alone; on others it stays empty even if the attribute is
    // present.
    QString schemeId;
};

struct FlatDocument {
    std::vector<FlatElement> elements;
    QString text;  // every text node and CDATA section, concatenated in document order

    QString innerText(int index) const {
        // The text of the descendants is included, because their ranges lie inside this one. No
        // element needs a copy of its own text, however deeply the document is nested.
        const FlatElement& e = elements[static_cast<size_t>(index)];
        return text.mid(e.textBegin, e.textEnd - e.textBegin);
    }
    // The elements strictly inside `index` (all of them for index -1).
    std::pair<int, int> within(int index) const {
        // Both ends are inclusive. A leaf at index 1 gives {2, 1} and an empty document gives {0,
        // -1}; the search loops do not run on either. Since -1 means everything, a result of
        // firstIndex must be tested before it is passed in.
        if (index < 0) return {0, static_cast<int>(elements.size()) - 1};
        return {index + 1, elements[static_cast<size_t>(index)].lastDescendant};
    }
    // Trimmed inner text of the first element named `name` in the range whose trimmed inner
    // text is not empty.
    QString firstText(std::pair<int, int> range, QStringView name) const {
        for (int i = range.first; i <= range.second; ++i) {
            if (elements[static_cast<size_t>(i)].localName != name) continue;
            const QString t = innerText(i).trimmed();
            if (!t.isEmpty()) return t;
        }
        return QString();
    }
    // Unlike firstText, this also finds an element without text, and it answers -1 when there is
    // none.
    int firstIndex(std::pair<int, int> range, QStringView name) const {
        for (int i = range.first; i <= range.second; ++i) {
            if (elements[static_cast<size_t>(i)].localName == name) return i;
        }
        return -1;
    }
    // Matches nested in other matches are returned as well, in document order.
    std::vector<int> all(std::pair<int, int> range, QStringView name) const {
        std::vector<int> found;
        for (int i = range.first; i <= range.second; ++i) {
            if (elements[static_cast<size_t>(i)].localName == name) found.push_back(i);
        }
        return found;
    }
};

QString syntaxMessage(const QXmlStreamReader& reader, const QString& message) {
    return QStringLiteral("XML-Syntaxfehler: Zeile %1, Spalte %2: %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(message);
}

// Walks the reader once, without recursion. Any DOCTYPE is refused (no entity is ever
// expanded); throws FormatError with the syntax message.
FlatDocument flatten(const QString& xml) {
    // The reserved sizes only save reallocations. The text cannot outgrow the input, and one
    // element per 48 characters is an estimate that the vector may exceed.
    FlatDocument doc;
    doc.text.reserve(xml.size());
    doc.elements.reserve(static_cast<size_t>(xml.size() / 48));
    QXmlStreamReader reader(xml);
    // Indices of the elements not yet closed, innermost last. Indices stay valid when doc.elements
    // grows and moves, which pointers would not.
    std::vector<int> open;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
            case QXmlStreamReader::DTD:
                // Thrown as soon as the declaration is met, before any element has been read, so
                // entities declared in it never come into play.
                throw FormatError(syntaxMessage(
                    reader, QStringLiteral("DOCTYPE-Deklarationen sind nicht erlaubt.")));
            case QXmlStreamReader::StartElement: {
                sawRoot = true;
                FlatElement e;
                e.localName = reader.name().toString();
                // Text read from here on belongs to this element until its end tag sets textEnd.
                // Text of the parent that came earlier lies before this offset.
                e.textBegin = doc.text.size();
                // Only the CII tax registration's ID needs an attribute; reading the
                // attributes of every element would copy them all.
                if (e.localName == QLatin1String("ID")) {
                    const QStringView scheme = reader.attributes().value(QLatin1String("schemeID"));
                    if (!scheme.isEmpty()) e.schemeId = scheme.toString();
                }
                doc.elements.push_back(std::move(e));
                open.push_back(static_cast<int>(doc.elements.size()) - 1);
                break;
            }
            case QXmlStreamReader::EndElement: {
                // The reader reports end tags in matching order, so the top of the stack is the
                // element being closed. At this moment the last element pushed is its last
                // descendant, or itself if it had no children.
                const int index = open.back();
                open.pop_back();
                FlatElement& e = doc.elements[static_cast<size_t>(index)];
                e.lastDescendant = static_cast<int>(doc.elements.size()) - 1;
                e.textEnd = doc.text.size();
                break;
            }
            case QXmlStreamReader::Characters:
                // Text outside the root, such as line breaks after it, belongs to no element and
                // is dropped.
                if (!open.empty()) doc.text += reader.text();
                break;
            case QXmlStreamReader::EntityReference:
                // The five predefined entities and character references arrive as ordinary
                // characters, so what gets here is a name the reader could not resolve.
                throw FormatError(syntaxMessage(
                    reader, QStringLiteral("Unbekannte Entität „%1“.").arg(reader.name())));
            default:
                break;
        }
    }
    // atEnd() is also true after an error, so the loop ends without saying why. Elements left open
    // then still have no proper end offsets, and the document must not be returned.
    if (reader.hasError()) throw FormatError(syntaxMessage(reader, reader.errorString()));
    // Guarantees at least one element to the callers, which use elements.front() without a test of
    // their own.
    if (!sawRoot) {
        throw FormatError(syntaxMessage(reader, QStringLiteral("Kein Wurzelelement gefunden.")));
    }
    return doc;
}

std::optional<double> readNumber(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool isEightDigits(const QString& text) {
    // The length check comes first so that the readers can cut the text at fixed positions.
    if (text.size() != 8) return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

InvoiceItemRecord lineItem(qint64 position, const QString& description, double quantity,
                           double unitPrice, double rate, double net, double tax, double gross) {
    InvoiceItemRecord item;
    item.invoiceId = 0;
    item.positionNo = position;
    item.description = description;
    item.quantity = quantity;
    item.unit = QStringLiteral("Stk.");
    item.unitPriceNet = unitPrice;
    item.taxRate = rate;
    item.lineNet = net;
    item.lineTax = tax;
    item.lineGross = gross;
    return item;
}

ParsedEInvoice readCii(const FlatDocument& doc, const QString& today) {
    // The range of the whole document, for names that are not tied to one parent.
    const auto everything = doc.within(-1);
    ParsedEInvoice p;
    p.format = QStringLiteral("ZUGFERD_CII");

    const int header = doc.firstIndex(everything, u"ExchangedDocument");
    // The test for -1 matters: within(-1) is the whole document, so without it a file that lacks
    // the header would get some unrelated ID as its number.
    const QString number = header >= 0 ? doc.firstText(doc.within(header), u"ID") : QString();

    const QString dateText = doc.firstText(everything, u"DateTimeString");
    QString issue;
    if (isEightDigits(dateText)) {
        issue = dateText.left(4) + QLatin1Char('-') + dateText.mid(4, 2) + QLatin1Char('-') +
                dateText.mid(6, 2);
    } else if (dateText.contains(QLatin1Char('-'))) {
        issue = dateText;
    } else {
        issue = today;
    }

    p.supplierName = QStringLiteral("ZUGFeRD Lieferant");
    p.supplierCountry = QStringLiteral("DE");
    // With several matching parties the later ones overwrite the earlier. Name and country survive
    // a later party that lacks them; the address fields do not.
    for (int seller : doc.all(everything, u"SellerTradeParty")) {
        const auto in = doc.within(seller);
        const QString name = doc.firstText(in, u"Name");
        if (!name.isEmpty()) p.supplierName = name;
        p.supplierStreet = doc.firstText(in, u"LineOne");
        p.supplierZipCode = doc.firstText(in, u"PostcodeCode");
        p.supplierCity = doc.firstText(in, u"CityName");
        // The tax registration's ID, not the first ID (legal or global identifiers come first).
        QString vat;
        QString first;
        // Two loops, because a seller may have several registrations. The scheme is compared on
        // the element itself, and it is available there because flatten records it for elements
        // named ID.
        for (int reg : doc.all(in, u"SpecifiedTaxRegistration")) {
            for (int id : doc.all(doc.within(reg), u"ID")) {
                const QString t = doc.innerText(id).trimmed();
                if (t.isEmpty()) continue;
                if (first.isEmpty()) first = t;
                if (vat.isEmpty() && doc.elements[static_cast<size_t>(id)].schemeId ==
                                         QLatin1String("VA")) {
                    vat = t;
                }
            }
        }
        p.supplierVatId = vat.isEmpty() ? first : vat;
        const QString country = doc.firstText(in, u"CountryID");
        if (!country.isEmpty()) p.supplierCountry = country;
    }
    for (int account : doc.all(everything, u"PayeePartyCreditorFinancialAccount")) {
        const QString iban = doc.firstText(doc.within(account), u"IBANID");
        if (!iban.isEmpty()) p.supplierIban = iban;
    }

    // Takes the first element of that name which has text. If that text is no number the result is
    // empty; no later element of the same name is tried.
    const auto amount = [&](QStringView name) { return readNumber(doc.firstText(everything, name)); };
    const double net = amount(u"TaxBasisTotalAmount").value_or(amount(u"LineTotalAmount").value_or(0.0));
    const double tax = amount(u"TaxTotalAmount").value_or(0.0);
    const double gross =
        amount(u"GrandTotalAmount").value_or(amount(u"DuePayableAmount").value_or(net + tax));
    double rate = 0.0;
    if (const auto percent = amount(u"RateApplicablePercent")) {
        // A stated percentage is used as it is, even if it is 0. The derivation from the totals
        // below runs only when none could be read.
        rate = *percent;
    } else if (net > 0) {
        rate = QString::number(tax / net * 100.0, 'f', 0).toDouble();
    }

    if (number.isEmpty()) p.warnings << QStringLiteral("Rechnungsnummer (BT-1) fehlt.");
    if (!(gross > 0)) p.warnings << QStringLiteral("Zahlbetrag (BT-115) ist 0,00 EUR.");
    p.buyerReference = doc.firstText(everything, u"BuyerReference");
    p.items.push_back(lineItem(1, QStringLiteral("E-Rechnung ZUGFeRD (") + number + QLatin1Char(')'),
                               1.0, net, rate, net, tax, gross));
    p.invoiceNumber = number.isEmpty() ? QStringLiteral("ZUGFERD-IMPORT") : number;
    p.issueDate = issue;
    p.dueDate = issue;
    p.netAmount = net;
    p.taxAmount = tax;
    p.grossAmount = gross;
    return p;
}

ParsedEInvoice readUbl(const FlatDocument& doc, const QString& today) {
    // Fields read from this range take the first match in document order; seller, account and line
    // data are searched within their own element.
    const auto everything = doc.within(-1);
    ParsedEInvoice p;
    p.format = QStringLiteral("XRECHNUNG_UBL");
    const QString number = doc.firstText(everything, u"ID");
    const QString issue = doc.firstText(everything, u"IssueDate");
    const QString due = doc.firstText(everything, u"DueDate");
    p.buyerReference = doc.firstText(everything, u"BuyerReference");

    p.supplierName = QStringLiteral("XRechnung Lieferant");
    p.supplierCountry = QStringLiteral("DE");
    for (int seller : doc.all(everything, u"AccountingSupplierParty")) {
        const auto in = doc.within(seller);
        const QString registration = doc.firstText(in, u"RegistrationName");
        const QString name = doc.firstText(in, u"Name");
        // The registered name takes precedence over the Name element, and the default set above
        // remains if both are empty.
        if (!registration.isEmpty()) {
            p.supplierName = registration;
        } else if (!name.isEmpty()) {
            p.supplierName = name;
        }
        p.supplierStreet = doc.firstText(in, u"StreetName");
        p.supplierZipCode = doc.firstText(in, u"PostalZone");
        p.supplierCity = doc.firstText(in, u"CityName");
        p.supplierVatId = doc.firstText(in, u"CompanyID");
        const QString country = doc.firstText(in, u"IdentificationCode");
        if (!country.isEmpty()) p.supplierCountry = country;
    }
    for (int account : doc.all(everything, u"PayeeFinancialAccount")) {
        // Searched inside the account element, because ID occurs in many places in UBL. If there
        // are several accounts, the last ID that is not empty stays.
        const QString iban = doc.firstText(doc.within(account), u"ID");
        if (!iban.isEmpty()) p.supplierIban = iban;
    }

    const auto amount = [&](std::pair<int, int> range, QStringView name) {
        return readNumber(doc.firstText(range, name));
    };
    const double net = amount(everything, u"TaxExclusiveAmount").value_or(0.0);
    const double gross = amount(everything, u"PayableAmount")
                             .value_or(amount(everything, u"TaxInclusiveAmount").value_or(0.0));
    const double tax = cents(gross - net);
    const double defaultRate = amount(everything, u"Percent").value_or(19.0);

    qint64 position = 0;
    for (int line : doc.all(everything, u"InvoiceLine")) {
        // Positions count the lines from 1 in document order; the line's own ID is not used.
        ++position;
        const auto in = doc.within(line);
        QString description = doc.firstText(in, u"Name");
        if (description.isEmpty()) description = QStringLiteral("Position ") + QString::number(position);
        const double quantity = amount(in, u"InvoicedQuantity").value_or(1.0);
        const double lineNet = amount(in, u"LineExtensionAmount").value_or(0.0);
        // Without a unit price the line net stands in, whatever the quantity is.
        const double price = amount(in, u"PriceAmount").value_or(lineNet);
        const double rate = amount(in, u"Percent").value_or(defaultRate);
        const double lineTax = cents(rate / 100.0 * lineNet);
        p.items.push_back(lineItem(position, description, quantity, price, rate, lineNet, lineTax,
                                   cents(lineNet + lineTax)));
    }
    // For a document that holds only totals, one item carries them, so callers find at least one
    // position.
    if (p.items.empty()) {
        p.items.push_back(lineItem(1, QStringLiteral("XRechnung ") + number, 1.0, net, defaultRate,
                                   net, tax, gross));
    }

    if (number.isEmpty()) p.warnings << QStringLiteral("Rechnungsnummer (BT-1) fehlt.");
    if (issue.isEmpty()) p.warnings << QStringLiteral("Rechnungsdatum (BT-2) fehlt.");
    if (p.buyerReference.isEmpty()) {
        p.warnings << QStringLiteral("Käuferreferenz / Leitweg-ID (BT-10) fehlt.");
    }
    p.invoiceNumber = number.isEmpty() ? QStringLiteral("XRECHNUNG-IMPORT") : number;
    p.issueDate = issue.isEmpty() ? today : issue;
    // The due date falls back to the issue date as read and then to today, the same substitute the
    // issue date gets.
    p.dueDate = !due.isEmpty() ? due : (!issue.isEmpty() ? issue : today);
    p.netAmount = net;
    p.taxAmount = tax;
    p.grossAmount = gross;
    return p;
}

QString decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);  // drops a leading BOM
    // The conversion happens on assignment to the QString, and that sets the error flag. The
    // declared type must stay QString for the check below to mean anything.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw FormatError(QStringLiteral("E-Rechnungsdatei ist kein gültiges UTF-8."));
    }
    return text;
}

// The embedded XML of a PDF, as far as it stands uncompressed in the file.
QString extractFromPdf(const QByteArray& bytes) {
    const auto slice = [&](const char* start, const char* end) -> std::optional<QByteArray> {
        // The start strings leave out the closing bracket, since namespace declarations follow the
        // tag name. UBL is tried first, and a root with another prefix is not found.
        const qsizetype s = bytes.indexOf(start);
        const qsizetype e = bytes.indexOf(end);
        if (s < 0 || e < 0 || s >= e) return std::nullopt;
        return bytes.mid(s, e + qstrlen(end) - s);
    };
    std::optional<QByteArray> part = slice("<ubl:Invoice", "</ubl:Invoice>");
    if (!part) part = slice("<rsm:CrossIndustryInvoice", "</rsm:CrossIndustryInvoice>");
    if (!part) {
        throw FormatError(QStringLiteral(
            "In dieser PDF-Datei wurde kein eingebettetes ZUGFeRD / Factur-X XML gefunden."));
    }
    return QString::fromUtf8(*part);
}

}  // namespace

const QString& EInvoiceService::customizationId() {
    // Written into each generated document and compared in xrechnungGapLines. If the value
    // changes, documents written with the former one are no longer checked there and give an empty
    // list.
    static const QString id =
        QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0");
    return id;
}

const QString& EInvoiceService::profileId() {
    static const QString id = QStringLiteral("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
    return id;
}

const QString& EInvoiceService::sellerAddress() {
    // The writer inserts this text without esc, so it must not contain characters that XML
    // reserves.
    static const QString address = QStringLiteral("xrechnung@kassolto.local");
    return address;
}

const QString& EInvoiceService::buyerPlaceholderAddress() {
    static const QString address = QStringLiteral("rechnung@example.com");
    return address;
}

// Apply it exactly once: "A & B" becomes "A &amp; B", and a second pass would escape the new
// ampersand again. Quotes are covered too, so the result also fits into an attribute value.
QString EInvoiceService::esc(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (QChar::isHighSurrogate(u)) {
            // A valid pair is one character beyond U+FFFF and is copied whole; ++i skips its
            // second half. Half a pair cannot be encoded as UTF-8 and is left out.
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out += c;
                out += text.at(++i);
            }
            continue;  // a lone high surrogate
        }
        if (QChar::isLowSurrogate(u)) continue;
        // XML 1.0 allows tab, line feed and carriage return below U+0020 and nothing else there.
        // Even as character references the others would make the document unreadable, so they are
        // dropped.
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        switch (u) {
            case u'&': out += QLatin1String("&amp;"); break;
            case u'<': out += QLatin1String("&lt;"); break;
            case u'>': out += QLatin1String("&gt;"); break;
            case u'"': out += QLatin1String("&quot;"); break;
            case u'\'': out += QLatin1String("&apos;"); break;
            default: out += c;
        }
    }
    return out;
}

QString EInvoiceService::generateXRechnungXml(const ContactRecord& contact,
                                              const InvoiceRecord& invoice,
                                              const std::vector<InvoiceItemRecord>& items,
                                              const CompanySettings& settings,
                                              const QString& sellerEmail) {
    // This flag sets the rates and tax per line to zero below, whatever the items say, and selects
    // the exemption text.
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");

    QString buyerReference;
    // The reference on the invoice goes before the one of the contact, and the contact number
    // comes last. Values of spaces alone count as missing in the first two.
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
        // Rates are matched by exact comparison and keep the order of first appearance. Lines of
        // 100.00 at 19, 50.00 at 7 and 20.00 at 19 give two entries: 19 with 120.00 and 7 with
        // 50.00.
        auto it = std::find_if(rates.begin(), rates.end(),
                               [rate](const RateEntry& e) { return e.rate == rate; });
        if (it == rates.end()) {
            rates.push_back({rate, 0.0, 0.0});
            // push_back may move the vector's storage, so the iterator has to be taken anew.
            it = rates.end() - 1;
        }
        it->taxable = cents(it->taxable + item.lineNet);
        it->tax = cents(it->tax + (smallBusiness ? 0.0 : item.lineTax));
    }
    // An invoice without items still gets one subtotal, taken from the totals of the record.
    if (rates.empty()) rates.push_back({0.0, invoice.taxAmount, invoice.netAmount});

    // Zero rate outside § 19: exempt with a reason (Z would need no reason, and the reason
    // text is what the letters have always said).
    const auto category = [smallBusiness](double rate) {
        // Subtotals and invoice lines both ask this function, so a rate has the same category in
        // both places.
        if (smallBusiness) return QStringLiteral("E");
        return rate > 0 ? QStringLiteral("S") : QStringLiteral("E");
    };

    QString companyId;
    QString taxScheme;
    // A VAT ID goes out under scheme VAT, a national tax number under FC. xrechnungGapLines
    // accepts VAT alone as an identifier here, so a seller with just a tax number gets the
    // BR-CO-26 line.
    if (!settings.vatId.trimmed().isEmpty()) {
        companyId = normalizedVatId(settings.vatId);
        taxScheme = QStringLiteral("VAT");
    } else {
        companyId = settings.taxNumber.trimmed();
        if (companyId.isEmpty()) companyId = QStringLiteral("DE000000000");
        taxScheme = QStringLiteral("FC");
    }
    // An entry of nothing but blanks counts as no IBAN. The usual groups of four are joined, so
    // "AB12 3456" becomes "AB123456".
    QString iban = settings.iban.trimmed().isEmpty() ? QString() : settings.iban;
    iban.remove(QLatin1Char(' '));
    const QString bic = settings.bic.trimmed();

    // Names of EU and EFTA states and lower-case codes become codes; anything else stays as
    // typed and is named by the gap lines.
    const auto country = [](const QString& code) {
        // An empty country is taken as Germany, so only a country that was entered and not
        // recognised can fail the later check.
        return code.isEmpty() ? QStringLiteral("DE") : CountryCodes::toIsoCode(code);
    };
    // Already escaped at this point, and used twice below as it is. Another esc there would garble
    // an ampersand.
    const QString sellerEndpoint =
        sellerEmail.trimmed().isEmpty() ? sellerAddress() : esc(sellerEmail.trimmed());

    XmlLines x;
    // Room for the fixed part plus 1024 characters per item, 7168 for three items; longer texts
    // merely cause a reallocation.
    x.text.reserve(4096 + 1024 * static_cast<qsizetype>(items.size()));
    // The root tag is written by hand because it carries the namespace declarations; the prefixes
    // of all tags below depend on them.
    x.text += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ubl:Invoice xmlns:ubl=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"\n"
        "             xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:"
        "CommonAggregateComponents-2\"\n"
        "             xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:"
        "CommonBasicComponents-2\">");
    // UBL prescribes the order of child elements, so the calls from here on must keep their
    // sequence. A new element has to go where the schema expects it, not at the end.
    x.leaf("cbc:CustomizationID", customizationId());
    x.leaf("cbc:ProfileID", profileId());
    x.leaf("cbc:ID", esc(invoice.invoiceNumber));
    x.leaf("cbc:IssueDate", esc(invoice.issueDate));
    x.leaf("cbc:DueDate", esc(invoice.dueDate));
    x.leaf("cbc:InvoiceTypeCode", QStringLiteral("380"));
    x.leaf("cbc:DocumentCurrencyCode", QStringLiteral("EUR"));
    x.leaf("cbc:BuyerReference", esc(buyerReference));

    x.open("cac:AccountingSupplierParty");
    x.open("cac:Party");
    // Needs an attribute, which leaf does not offer, hence the tag is put together by hand.
    x.raw(QStringLiteral("<cbc:EndpointID schemeID=\"EM\">") + sellerEndpoint +
          QStringLiteral("</cbc:EndpointID>"));
    x.open("cac:PartyName");
    x.leaf("cbc:Name", esc(settings.companyName));
    x.close("cac:PartyName");
    x.open("cac:PostalAddress");
    x.leaf("cbc:StreetName", esc(settings.street));
    x.leaf("cbc:CityName", esc(settings.city));
    x.leaf("cbc:PostalZone", esc(settings.zipCode));
    x.open("cac:Country");
    x.leaf("cbc:IdentificationCode", esc(country(settings.country)));
    x.close("cac:Country");
    x.close("cac:PostalAddress");
    x.open("cac:PartyTaxScheme");
    x.leaf("cbc:CompanyID", esc(companyId));
    // This scheme follows the kind of identifier chosen above. The tax schemes in the subtotals
    // and lines further down are VAT throughout.
    x.raw(XmlLines::leafText("cac:TaxScheme", XmlLines::leafText("cbc:ID", taxScheme)));
    x.close("cac:PartyTaxScheme");
    x.open("cac:PartyLegalEntity");
    x.leaf("cbc:RegistrationName", esc(settings.companyName));
    x.close("cac:PartyLegalEntity");
    x.open("cac:Contact");
    x.leaf("cbc:Name", esc(settings.ownerName.isEmpty() ? settings.companyName : settings.ownerName));
    x.leaf("cbc:Telephone", QStringLiteral("-"));
    x.leaf("cbc:ElectronicMail", sellerEndpoint);
    x.close("cac:Contact");
    x.close("cac:Party");
    x.close("cac:AccountingSupplierParty");

    x.open("cac:AccountingCustomerParty");
    x.open("cac:Party");
    x.raw(QStringLiteral("<cbc:EndpointID schemeID=\"EM\">") +
          esc(contact.email.isEmpty() ? buyerPlaceholderAddress() : contact.email) +
          QStringLiteral("</cbc:EndpointID>"));
    x.open("cac:PartyName");
    x.leaf("cbc:Name", esc(contact.name));
    x.close("cac:PartyName");
    x.open("cac:PostalAddress");
    x.leaf("cbc:StreetName", esc(contact.street));
    x.leaf("cbc:CityName", esc(contact.city));
    x.leaf("cbc:PostalZone", esc(contact.zipCode));
    x.open("cac:Country");
    x.leaf("cbc:IdentificationCode", esc(country(contact.country)));
    x.close("cac:Country");
    x.close("cac:PostalAddress");
    x.open("cac:PartyLegalEntity");
    x.leaf("cbc:RegistrationName", esc(contact.name));
    x.close("cac:PartyLegalEntity");
    x.close("cac:Party");
    x.close("cac:AccountingCustomerParty");

    // Without an IBAN the whole group is left out, not written empty; xrechnungGapLines recognises
    // the gap by its absence.
    if (!iban.isEmpty()) {
        x.open("cac:PaymentMeans");
        x.leaf("cbc:PaymentMeansCode", QStringLiteral("58"));
        x.open("cac:PayeeFinancialAccount");
        x.leaf("cbc:ID", esc(iban));
        if (!bic.isEmpty()) {
            x.raw(XmlLines::leafText("cac:FinancialInstitutionBranch",
                                     XmlLines::leafText("cbc:ID", esc(bic))));
        }
        x.close("cac:PayeeFinancialAccount");
        x.close("cac:PaymentMeans");
    }

    x.open("cac:PaymentTerms");
    // The default sentence is a literal without reserved characters. Only the text from the record
    // needs esc.
    x.leaf("cbc:Note", invoice.paymentTerms.isEmpty()
                           ? QStringLiteral("Zahlbar ohne Abzug bis zum Fälligkeitsdatum.")
                           : esc(invoice.paymentTerms));
    x.close("cac:PaymentTerms");

    x.open("cac:TaxTotal");
    // The total comes from the invoice record, while the subtotals were summed from the items. The
    // caller must therefore pass items that match the record.
    x.amount("cbc:TaxAmount", invoice.taxAmount);
    for (const RateEntry& r : rates) {
        x.open("cac:TaxSubtotal");
        x.amount("cbc:TaxableAmount", r.taxable);
        x.amount("cbc:TaxAmount", r.tax);
        x.open("cac:TaxCategory");
        x.leaf("cbc:ID", category(r.rate));
        x.leaf("cbc:Percent", num(r.rate));
        if (smallBusiness) {
            // Two sibling leaves in one raw call share a line. This branch comes first because a
            // small business also has rate 0 and would otherwise get the general exemption text.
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
    // The writer puts out no document-level discounts, charges or prepayments, so line total and
    // net are the same figure, as are gross and amount payable.
    x.amount("cbc:LineExtensionAmount", invoice.netAmount);
    x.amount("cbc:TaxExclusiveAmount", invoice.netAmount);
    x.amount("cbc:TaxInclusiveAmount", invoice.grossAmount);
    x.amount("cbc:PayableAmount", invoice.grossAmount);
    x.close("cac:LegalMonetaryTotal");

    int n = 0;
    for (const InvoiceItemRecord& item : items) {
        // The same override as in the grouping above, so that each line's rate has a matching
        // subtotal.
        const double rate = smallBusiness ? 0.0 : item.taxRate;
        // A discount line: the net price may not be negative (BR-27), so the sign moves to the
        // quantity and the line amount stays the same.
        const bool negativePrice = item.unitPriceNet < 0;
        const double quantity = negativePrice ? -item.quantity : item.quantity;
        const double price = negativePrice ? -item.unitPriceNet : item.unitPriceNet;
        x.open("cac:InvoiceLine");
        x.leaf("cbc:ID", QString::number(++n));
        x.raw(QStringLiteral("<cbc:InvoicedQuantity unitCode=\"H87\">") + num(quantity) +
              QStringLiteral("</cbc:InvoicedQuantity>"));
        x.amount("cbc:LineExtensionAmount", item.lineNet);
        x.open("cac:Item");
        x.leaf("cbc:Name", esc(item.description));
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
    // XmlLines puts its line breaks in front, so the one before the end tag is added by hand.
    x.text += QStringLiteral("\n</ubl:Invoice>");
    return x.text;
}

ParsedEInvoice EInvoiceService::parseEInvoiceFromFile(const QString& path, const Clock& clock) {
    const QFileInfo info(path);
    // A missing path and a directory give the same message. The size is looked at after this, when
    // there is a regular file to measure.
    if (!info.exists() || !info.isFile()) {
        throw FileSystemError(QStringLiteral("E-Rechnungsdatei nicht gefunden."), path);
    }
    if (info.size() > kMaxFileBytes) {
        throw FileSystemError(QStringLiteral("E-Rechnungsdatei ist größer als 50 MB."), path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileSystemError(QStringLiteral("E-Rechnungsdatei konnte nicht gelesen werden."), path);
    }
    // Read at most one byte past the limit, in case the file grew since it was measured.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        throw FileSystemError(QStringLiteral("E-Rechnungsdatei ist größer als 50 MB."), path);
    }
    // The file name alone decides, regardless of case. A PDF is searched for its XML as bytes,
    // since the file as a whole is not text.
    const QString text = path.toLower().endsWith(QLatin1String(".pdf"))
                             ? extractFromPdf(bytes)
                             : decodeUtf8Strict(bytes);
    return parseEInvoiceXmlString(text, clock);
}

ParsedEInvoice EInvoiceService::parseEInvoiceXmlString(const QString& xml, const Clock& clock) {
    QString text = xml;
    // Needed here as well, because callers may pass text that did not go through the file decoder.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const FlatDocument doc = flatten(text);
    // Just this one root name selects the CII reader; all others are read as UBL. The check of
    // root names is in validateEn16931Xml, which is not called here.
    ParsedEInvoice parsed = doc.elements.front().localName == QLatin1String("CrossIndustryInvoice")
                                ? readCii(doc, clock.today())
                                : readUbl(doc, clock.today());
    // Stores the text as received, with a BOM if it had one, and not the copy that was parsed.
    parsed.rawXml = xml;
    return parsed;
}

QStringList EInvoiceService::validateEn16931Xml(const QString& xml) {
    // Handled ahead of the parser, so empty input gets a plain sentence rather than a syntax
    // message with line and column.
    if (xml.trimmed().isEmpty()) return {QStringLiteral("XML-Inhalt ist leer.")};
    QString text = xml;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    FlatDocument doc;
    // Parsing errors become an entry in the list and end the check, since nothing can be said
    // about a tree that could not be built. An empty list means that none of the problems tested
    // here was found.
    try {
        doc = flatten(text);
    } catch (const KassoltoError& error) {
        return {error.message()};
    } catch (const std::exception&) {
        return {QStringLiteral("XML-Syntaxfehler: Dokument konnte nicht gelesen werden.")};
    }
    QStringList problems;
    const QString& root = doc.elements.front().localName;
    // Local names are compared, so the prefix in front of the root name does not matter. This
    // finding does not end the method; the test for content below can add a second one.
    if (root != QLatin1String("Invoice") && root != QLatin1String("CrossIndustryInvoice")) {
        problems << QStringLiteral("Unbekanntes Root-Element „") + root +
                        QStringLiteral("“ (erwartet: Invoice für UBL oder CrossIndustryInvoice für "
                                       "ZUGFeRD/CII).");
    }
    // Index 0 is the root, whose range spans the text of the whole document. Elements with nothing
    // but whitespace count as no content.
    if (doc.innerText(0).trimmed().isEmpty()) {
        problems << QStringLiteral("XML-Dokument enthält keine Nutzdaten.");
    }
    return problems;
}

QStringList EInvoiceService::xrechnungGapLines(const QString& xml) {
    FlatDocument doc;
    try {
        doc = flatten(xml.startsWith(QChar(0xFEFF)) ? xml.mid(1) : xml);
    } catch (const std::exception&) {
        // Unreadable text yields no lines here, because validateEn16931Xml is the method that
        // reports syntax errors. An empty result therefore does not prove that the document is
        // complete.
        return {};
    }
    const auto everything = doc.within(-1);
    // Leaves out CII files and UBL files with another customization ID; the sentences below refer
    // to the user's own company data and would not fit them.
    if (doc.elements.front().localName != QLatin1String("Invoice") ||
        doc.firstText(everything, u"CustomizationID") != customizationId()) {
        return {};
    }
    QStringList gaps;
    const auto gap = [&gaps](const char* field, const char* rule) {
        // The arg call with two strings replaces both places in one pass, so a percent sign in the
        // first text cannot be taken for the second place.
        gaps << QStringLiteral("XRechnung unvollständig: %1 fehlt (%2).")
                    .arg(QString::fromUtf8(field), QString::fromLatin1(rule));
    };

    // Either may be -1. The lookups below have to test for that, as within(-1) would search the
    // whole document and could report the other party's data.
    const int seller = doc.firstIndex(everything, u"AccountingSupplierParty");
    const int buyer = doc.firstIndex(everything, u"AccountingCustomerParty");

    // BR-DE-1: a payment instruction; the writer gives one only with an IBAN.
    if (doc.firstIndex(everything, u"PaymentMeans") < 0) gap("IBAN in den Firmendaten", "BR-DE-1");

    // BR-CO-26: a VAT identifier, a party identifier or a legal registration identifier.
    bool identified = false;
    if (seller >= 0) {
        const auto in = doc.within(seller);
        for (int scheme : doc.all(in, u"PartyTaxScheme")) {
            // The range excludes PartyTaxScheme itself, and names are compared whole, so the
            // search for TaxScheme finds the inner element.
            const auto s = doc.within(scheme);
            const int taxScheme = doc.firstIndex(s, u"TaxScheme");
            const QString schemeId =
                taxScheme >= 0 ? doc.firstText(doc.within(taxScheme), u"ID") : QString();
            if (schemeId == QLatin1String("VAT") && !doc.firstText(s, u"CompanyID").isEmpty()) {
                identified = true;
            }
        }
        for (int party : doc.all(in, u"PartyIdentification")) {
            if (!doc.firstText(doc.within(party), u"ID").isEmpty()) identified = true;
        }
        for (int legal : doc.all(in, u"PartyLegalEntity")) {
            if (!doc.firstText(doc.within(legal), u"CompanyID").isEmpty()) identified = true;
        }
    }
    if (!identified) gap("USt-IdNr. in den Firmendaten", "BR-CO-26");

    const auto addressText = [&](int party, QStringView name) {
        // A missing party or address gives empty text and so leads to a gap line rather than a
        // search in the wrong place.
        if (party < 0) return QString();
        const int address = doc.firstIndex(doc.within(party), u"PostalAddress");
        return address >= 0 ? doc.firstText(doc.within(address), name) : QString();
    };
    if (addressText(seller, u"CityName").isEmpty()) gap("Ort in den Firmendaten", "BR-DE-3");
    if (addressText(seller, u"PostalZone").isEmpty()) gap("PLZ in den Firmendaten", "BR-DE-4");
    if (addressText(buyer, u"CityName").isEmpty()) gap("Ort des Kunden", "BR-DE-8");
    if (addressText(buyer, u"PostalZone").isEmpty()) gap("PLZ des Kunden", "BR-DE-9");

    const auto registrationName = [&](int party) {
        if (party < 0) return QString();
        // Goes through PartyLegalEntity, so that a name elsewhere in the party, such as the one in
        // PartyName, does not hide a missing registered name.
        const int legal = doc.firstIndex(doc.within(party), u"PartyLegalEntity");
        return legal >= 0 ? doc.firstText(doc.within(legal), u"RegistrationName") : QString();
    };
    if (registrationName(seller).isEmpty()) gap("Firmenname in den Firmendaten", "BR-06");
    if (registrationName(buyer).isEmpty()) gap("Name des Kunden", "BR-07");
    if (doc.firstText(everything, u"BuyerReference").isEmpty()) {
        gap("Leitweg-ID oder Kunden-Nr.", "BR-DE-15");
    }

    // BR-CO-09: a VAT identifier begins with the code of its country (Greece: EL).
    if (seller >= 0) {
        const auto in = doc.within(seller);
        for (int scheme : doc.all(in, u"PartyTaxScheme")) {
            const auto s = doc.within(scheme);
            const int taxScheme = doc.firstIndex(s, u"TaxScheme");
            // A tax number under another scheme has no country prefix to test, so that entry is
            // passed over.
            if (taxScheme < 0 ||
                doc.firstText(doc.within(taxScheme), u"ID") != QLatin1String("VAT")) {
                continue;
            }
            // Takes the first two characters as they stand, without changing case: "DE123" is
            // tested as "DE".
            const QString prefix = doc.firstText(s, u"CompanyID").left(2);
            if (!CountryCodes::isIsoCode(prefix) && prefix != QLatin1String("EL")) {
                gaps << QStringLiteral("XRechnung unvollständig: USt-IdNr. in den Firmendaten "
                                       "beginnt nicht mit einem Ländercode (BR-CO-09).");
            }
        }
    }

    // BR-CL-14: the country code of an address is one of ISO 3166-1 alpha-2.
    const auto countryCode = [&](int party) {
        // Steps down from party to address to country to code, so that a code elsewhere in the
        // party cannot stand in. Each step tests for -1 before its index is used as a range.
        if (party < 0) return QString();
        const int address = doc.firstIndex(doc.within(party), u"PostalAddress");
        if (address < 0) return QString();
        const int country = doc.firstIndex(doc.within(address), u"Country");
        if (country < 0) return QString();
        const int code = doc.firstIndex(doc.within(country), u"IdentificationCode");
        // Returned untrimmed, unlike the values from firstText, so the check sees the code with
        // any blanks around it.
        return code >= 0 ? doc.innerText(code) : QString();
    };
    if (!CountryCodes::isIsoCode(countryCode(seller))) {
        gaps << QStringLiteral("XRechnung unvollständig: Land in den Firmendaten ist kein "
                               "ISO-Ländercode (BR-CL-14).");
    }
    if (!CountryCodes::isIsoCode(countryCode(buyer))) {
        gaps << QStringLiteral(
            "XRechnung unvollständig: Land des Kunden ist kein ISO-Ländercode (BR-CL-14).");
    }
    return gaps;
}

}  // namespace kassolto
