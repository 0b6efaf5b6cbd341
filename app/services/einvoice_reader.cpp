// The e-invoice reader of EInvoiceService: UBL (XRechnung) and CII (ZUGFeRD) files, and the
// XML inside a PDF.
#include "services/einvoice_service.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>
#include <optional>

#include "models/clock.h"
#include "models/errors.h"
#include "models/money.h"
#include "services/flat_xml_document.h"

namespace kassolto {

namespace {

std::optional<double> readNumber(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Compares with the ASCII digits, since QChar::isDigit would also accept digits of other scripts.
// The form alone is tested, not whether the digits name a calendar day.
bool isEightDigits(const QString& text) {
    if (text.size() != 8) return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

// Stores the amounts as passed and recalculates nothing, so each caller must hand over a net, tax
// and gross that belong together.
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

ParsedEInvoice readCii(const FlatXmlDocument& doc, const QString& today) {
    const auto everything = doc.within(-1);
    ParsedEInvoice p;
    p.format = QStringLiteral("ZUGFERD_CII");

    const int header = doc.firstIndex(everything, u"ExchangedDocument");
    // CII places the document context, which carries identifiers of its own, in front of
    // ExchangedDocument. A search for ID over the whole document would return such an identifier
    // instead of the invoice number.
    const QString number = header >= 0 ? doc.firstText(doc.within(header), u"ID") : QString();

    const QString dateText = doc.firstText(everything, u"DateTimeString");
    QString issue;
    if (isEightDigits(dateText)) {
        // Turns YYYYMMDD into YYYY-MM-DD: left(4) is the year, mid(4, 2) the month, mid(6, 2) the
        // day. Text that already has a hyphen is kept as it stands, and anything else, including
        // no date, becomes today.
        issue = dateText.left(4) + QLatin1Char('-') + dateText.mid(4, 2) + QLatin1Char('-') +
                dateText.mid(6, 2);
    } else if (dateText.contains(QLatin1Char('-'))) {
        issue = dateText;
    } else {
        issue = today;
    }

    // Defaults come first because the loop replaces name and country only with text that is not
    // empty. Street, postcode, city and VAT ID take whatever the party holds, even nothing.
    p.supplierName = QStringLiteral("ZUGFeRD Lieferant");
    p.supplierCountry = QStringLiteral("DE");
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
        for (int reg : doc.all(in, u"SpecifiedTaxRegistration")) {
            for (int id : doc.all(doc.within(reg), u"ID")) {
                const QString t = doc.innerText(id).trimmed();
                if (t.isEmpty()) continue;
                if (first.isEmpty()) first = t;
                // If the first ID has scheme FC and the second scheme VA, `first` keeps the FC one
                // and `vat` takes the second, which is then stored. Without a VA entry the first
                // ID that is not empty stands in.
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

    const auto amount = [&](QStringView name) { return readNumber(doc.firstText(everything, name)); };
    const double net = amount(u"TaxBasisTotalAmount").value_or(amount(u"LineTotalAmount").value_or(0.0));
    const double tax = amount(u"TaxTotalAmount").value_or(0.0);
    // The grand total wins, then the amount due, then the sum: with net 100.00, tax 19.00 and
    // neither total present, gross becomes 119.00.
    const double gross =
        amount(u"GrandTotalAmount").value_or(amount(u"DuePayableAmount").value_or(net + tax));
    double rate = 0.0;
    if (const auto percent = amount(u"RateApplicablePercent")) {
        rate = *percent;
    } else if (net > 0) {
        // Derives a whole percentage from the totals, which evens out cent rounding: tax 6.33 on
        // net 33.33 is 18.99 percent and becomes 19. The check for net > 0 keeps the division from
        // running on zero.
        rate = QString::number(tax / net * 100.0, 'f', 0).toDouble();
    }

    if (number.isEmpty()) p.warnings << QStringLiteral("Rechnungsnummer (BT-1) fehlt.");
    if (!(gross > 0)) p.warnings << QStringLiteral("Zahlbetrag (BT-115) ist 0,00 EUR.");
    p.buyerReference = doc.firstText(everything, u"BuyerReference");
    // The whole invoice becomes one item of quantity 1, which is why the net amount also serves as
    // the unit price.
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

ParsedEInvoice readUbl(const FlatXmlDocument& doc, const QString& today) {
    const auto everything = doc.within(-1);
    ParsedEInvoice p;
    p.format = QStringLiteral("XRECHNUNG_UBL");
    // Local names are compared whole, so CustomizationID and ProfileID, which precede the number
    // in UBL, do not match ID.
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
        const QString iban = doc.firstText(doc.within(account), u"ID");
        if (!iban.isEmpty()) p.supplierIban = iban;
    }

    // Takes a range because the same names are looked up both in the whole document and inside a
    // single invoice line.
    const auto amount = [&](std::pair<int, int> range, QStringView name) {
        return readNumber(doc.firstText(range, name));
    };
    const double net = amount(everything, u"TaxExclusiveAmount").value_or(0.0);
    const double gross = amount(everything, u"PayableAmount")
                             .value_or(amount(everything, u"TaxInclusiveAmount").value_or(0.0));
    // The tax is the difference of the totals and is not read from the document: gross 119.00 less
    // net 100.00 gives 19.00. Rounding removes the residue of binary subtraction.
    const double tax = money::roundCents(gross - net);
    const double defaultRate = amount(everything, u"Percent").value_or(19.0);

    qint64 position = 0;
    for (int line : doc.all(everything, u"InvoiceLine")) {
        ++position;
        const auto in = doc.within(line);
        QString description = doc.firstText(in, u"Name");
        if (description.isEmpty()) description = QStringLiteral("Position ") + QString::number(position);
        const double quantity = amount(in, u"InvoicedQuantity").value_or(1.0);
        const double lineNet = amount(in, u"LineExtensionAmount").value_or(0.0);
        const double price = amount(in, u"PriceAmount").value_or(lineNet);
        const double rate = amount(in, u"Percent").value_or(defaultRate);
        // For 19 percent on a line net of 33.33 the product 6.3327 becomes 6.33, and the line
        // gross 39.66. A line without its own Percent uses defaultRate.
        const double lineTax = money::roundCents(rate / 100.0 * lineNet);
        p.items.push_back(lineItem(position, description, quantity, price, rate, lineNet, lineTax,
                                   money::roundCents(lineNet + lineTax)));
    }
    // A document without invoice lines still yields one item, built from the totals, so the list
    // is never empty.
    if (p.items.empty()) {
        p.items.push_back(lineItem(1, QStringLiteral("XRechnung ") + number, 1.0, net, defaultRate,
                                   net, tax, gross));
    }

    // The warnings test the text as read. The placeholder number and the substitute dates are
    // filled in below and would hide the gap.
    if (number.isEmpty()) p.warnings << QStringLiteral("Rechnungsnummer (BT-1) fehlt.");
    if (issue.isEmpty()) p.warnings << QStringLiteral("Rechnungsdatum (BT-2) fehlt.");
    if (p.buyerReference.isEmpty()) {
        p.warnings << QStringLiteral("Käuferreferenz / Leitweg-ID (BT-10) fehlt.");
    }
    p.invoiceNumber = number.isEmpty() ? QStringLiteral("XRECHNUNG-IMPORT") : number;
    p.issueDate = issue.isEmpty() ? today : issue;
    p.dueDate = !due.isEmpty() ? due : (!issue.isEmpty() ? issue : today);
    p.netAmount = net;
    p.taxAmount = tax;
    p.grossAmount = gross;
    return p;
}

QString decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);  // drops a leading BOM
    // decode() returns a proxy, and the bytes are converted only when it is assigned to a QString.
    // With `auto` here, hasError() would be asked before any decoding had taken place.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw FormatError(QStringLiteral("E-Rechnungsdatei ist kein gültiges UTF-8."));
    }
    return text;
}

// The embedded XML of a PDF, as far as it stands uncompressed in the file.
QString extractFromPdf(const QByteArray& bytes) {
    const auto slice = [&](const char* start, const char* end) -> std::optional<QByteArray> {
        const qsizetype s = bytes.indexOf(start);
        const qsizetype e = bytes.indexOf(end);
        // Both tags must be present and in order. With the start at 100 and the 14-character end
        // tag at 500, 414 bytes are taken, end tag included.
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

ParsedEInvoice EInvoiceService::parseEInvoiceFromFile(const QString& path, const Clock& clock) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        throw FileSystemError(QStringLiteral("E-Rechnungsdatei nicht gefunden."), path);
    }
    // Checked before opening, so an oversized file is turned away without being read. A file of
    // exactly kMaxFileBytes is accepted.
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
    const QString text = path.toLower().endsWith(QLatin1String(".pdf"))
                             ? extractFromPdf(bytes)
                             : decodeUtf8Strict(bytes);
    return parseEInvoiceXmlString(text, clock);
}

ParsedEInvoice EInvoiceService::parseEInvoiceXmlString(const QString& xml, const Clock& clock) {
    QString text = xml;
    // A BOM can still be present when a caller passes a string directly. Only the working copy
    // loses it; rawXml below keeps the input unchanged.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const FlatXmlDocument doc = flattenXml(text);
    // front() needs at least one element in the document. Any root name other than
    // CrossIndustryInvoice goes to the UBL reader.
    ParsedEInvoice parsed = doc.elements.front().localName == QLatin1String("CrossIndustryInvoice")
                                ? readCii(doc, clock.today())
                                : readUbl(doc, clock.today());
    parsed.rawXml = xml;
    return parsed;
}

}  // namespace kassolto
