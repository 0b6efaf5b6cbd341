// The checks of EInvoiceService: the structure of any e-invoice, and the gaps of an XRechnung
// of this writer that recipients' validators reject.
#include "services/einvoice_service.h"

#include "models/errors.h"
#include "services/country_codes.h"
#include "services/flat_xml_document.h"

namespace kassolto {

// An empty list means no problem was found. Empty or unreadable XML ends with a single message,
// since the later checks need a parsed document; the root and content checks can both report.
QStringList EInvoiceService::validateEn16931Xml(const QString& xml) {
    if (xml.trimmed().isEmpty()) return {QStringLiteral("XML-Inhalt ist leer.")};
    QString text = xml;
    // The byte order mark is dropped from a copy before parsing; xrechnungGapLines does the same,
    // so both accept the same input.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    FlatXmlDocument doc;
    try {
        doc = flattenXml(text);
    } catch (const KassoltoError& error) {
        return {error.message()};
    } catch (const std::exception&) {
        return {QStringLiteral("XML-Syntaxfehler: Dokument konnte nicht gelesen werden.")};
    }
    QStringList problems;
    const QString& root = doc.elements.front().localName;
    if (root != QLatin1String("Invoice") && root != QLatin1String("CrossIndustryInvoice")) {
        problems << QStringLiteral("Unbekanntes Root-Element „") + root +
                        QStringLiteral("“ (erwartet: Invoice für UBL oder CrossIndustryInvoice für "
                                       "ZUGFeRD/CII).");
    }
    // Index 0 is the root, so this looks at the text of the whole document: tags without any text
    // between them count as empty.
    if (doc.innerText(0).trimmed().isEmpty()) {
        problems << QStringLiteral("XML-Dokument enthält keine Nutzdaten.");
    }
    return problems;
}

// Each check adds its own line and none stops the others, so one call lists all gaps found, in the
// order of the checks. An empty list can also mean that the XML was unreadable or is not an
// invoice of this profile; validateEn16931Xml is the one that reports syntax errors.
QStringList EInvoiceService::xrechnungGapLines(const QString& xml) {
    FlatXmlDocument doc;
    try {
        doc = flattenXml(xml.startsWith(QChar(0xFEFF)) ? xml.mid(1) : xml);
    } catch (const std::exception&) {
        return {};
    }
    const auto everything = doc.within(-1);
    // Other UBL invoices and CII documents leave here without gaps, because the rules below apply
    // only to the exact customization ID this writer uses.
    if (doc.elements.front().localName != QLatin1String("Invoice") ||
        doc.firstText(everything, u"CustomizationID") != customizationId()) {
        return {};
    }
    QStringList gaps;
    const auto gap = [&gaps](const char* field, const char* rule) {
        gaps << QStringLiteral("XRechnung unvollständig: %1 fehlt (%2).")
                    .arg(QString::fromUtf8(field), QString::fromLatin1(rule));
    };

    // Either index is negative when the party is missing. Every later use tests for that first, so
    // a missing party shows up as gaps in its fields.
    const int seller = doc.firstIndex(everything, u"AccountingSupplierParty");
    const int buyer = doc.firstIndex(everything, u"AccountingCustomerParty");

    // BR-DE-1: a payment instruction; the writer gives one only with an IBAN.
    if (doc.firstIndex(everything, u"PaymentMeans") < 0) gap("IBAN in den Firmendaten", "BR-DE-1");

    // BR-CO-26: a VAT identifier, a party identifier or a legal registration identifier.
    bool identified = false;
    // One filled identifier of any of the three kinds is enough; without a seller the flag stays
    // false and the gap is reported.
    if (seller >= 0) {
        const auto in = doc.within(seller);
        for (int scheme : doc.all(in, u"PartyTaxScheme")) {
            const auto s = doc.within(scheme);
            const int taxScheme = doc.firstIndex(s, u"TaxScheme");
            // The scheme ID and the CompanyID are read inside the same PartyTaxScheme. A number
            // listed under a scheme other than VAT therefore does not count as a VAT identifier.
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
        // A missing party, a missing address and an empty field all end as an empty string, so
        // each leads to the same gap line.
        if (party < 0) return QString();
        const int address = doc.firstIndex(doc.within(party), u"PostalAddress");
        return address >= 0 ? doc.firstText(doc.within(address), name) : QString();
    };
    if (addressText(seller, u"CityName").isEmpty()) gap("Ort in den Firmendaten", "BR-DE-3");
    if (addressText(seller, u"PostalZone").isEmpty()) gap("PLZ in den Firmendaten", "BR-DE-4");
    if (addressText(buyer, u"CityName").isEmpty()) gap("Ort des Kunden", "BR-DE-8");
    if (addressText(buyer, u"PostalZone").isEmpty()) gap("PLZ des Kunden", "BR-DE-9");

    const auto registrationName = [&](int party) {
        // The name is taken from the legal entity alone; a name given elsewhere in the party does
        // not close the gap.
        if (party < 0) return QString();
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
        // Independent of the identifier check above: a seller may pass that one by a registration
        // number and still have a VAT identifier reported here. Each VAT scheme with a bad prefix
        // adds a line.
        for (int scheme : doc.all(in, u"PartyTaxScheme")) {
            const auto s = doc.within(scheme);
            const int taxScheme = doc.firstIndex(s, u"TaxScheme");
            if (taxScheme < 0 ||
                doc.firstText(doc.within(taxScheme), u"ID") != QLatin1String("VAT")) {
                continue;
            }
            // "DE123456789" gives "DE". "EL" needs its own test because the ISO code of Greece is
            // GR.
            const QString prefix = doc.firstText(s, u"CompanyID").left(2);
            if (!CountryCodes::isIsoCode(prefix) && prefix != QLatin1String("EL")) {
                gaps << QStringLiteral("XRechnung unvollständig: USt-IdNr. in den Firmendaten "
                                       "beginnt nicht mit einem Ländercode (BR-CO-09).");
            }
        }
    }

    // BR-CL-14: the country code of an address is one of ISO 3166-1 alpha-2.
    const auto countryCode = [&](int party) {
        // Walks from party to address, country and code, and returns an empty string at the first
        // level that is missing. The code has to sit inside the Country of the address; one found
        // elsewhere in the party is not used.
        if (party < 0) return QString();
        const int address = doc.firstIndex(doc.within(party), u"PostalAddress");
        if (address < 0) return QString();
        const int country = doc.firstIndex(doc.within(address), u"Country");
        if (country < 0) return QString();
        const int code = doc.firstIndex(doc.within(country), u"IdentificationCode");
        return code >= 0 ? doc.innerText(code) : QString();
    };
    // Written without the gap helper, whose wording says that a field is missing, while here a
    // value may be present but not be a valid code.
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
