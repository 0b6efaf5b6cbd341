#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/invoice_item_record.h"
#include "models/invoice_record.h"

namespace kassolto {

class Clock;

// What an incoming e-invoice says, as far as the import takes it over.
struct ParsedEInvoice {
    QString format;  // "XRECHNUNG_UBL" or "ZUGFERD_CII"
    QString invoiceNumber;
    QString issueDate;
    QString dueDate;
    QString supplierName;
    QString supplierStreet;
    QString supplierZipCode;
    QString supplierCity;
    QString supplierCountry;
    QString supplierVatId;
    QString supplierIban;
    QString buyerReference;
    double netAmount = 0.0;
    double taxAmount = 0.0;
    double grossAmount = 0.0;
    QString rawXml;
    QStringList warnings;
    std::vector<InvoiceItemRecord> items;  // at least one
};

// XRechnung 3.0 (UBL) writer, UBL/CII reader and the minimal structure check. The members are
// defined by job: xrechnung_writer.cpp, einvoice_reader.cpp and einvoice_checks.cpp.
class EInvoiceService {
  public:
    static constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;
    static const QString& customizationId();
    static const QString& profileId();
    static const QString& sellerAddress();  // seller endpoint without a profile e-mail
    static const QString& buyerPlaceholderAddress();  // buyer endpoint without e-mail

    // Total: never fails on any record content; texts are escaped by filetext::xmlEscape, so a
    // pasted control character never makes a stored document ill-formed. sellerEmail: the
    // e-mail of the company profile extras (the settings hold none); empty gives sellerAddress().
    static QString generateXRechnungXml(const ContactRecord& contact, const InvoiceRecord& invoice,
                                        const std::vector<InvoiceItemRecord>& items,
                                        const CompanySettings& settings,
                                        const QString& sellerEmail);

    // Throws FileSystemError (missing, unreadable or oversized file) or FormatError (no XML in
    // a PDF, invalid UTF-8, ill-formed XML, a DOCTYPE). `clock` gives "today" for missing dates.
    static ParsedEInvoice parseEInvoiceFromFile(const QString& path, const Clock& clock);
    static ParsedEInvoice parseEInvoiceXmlString(const QString& xml, const Clock& clock);

    // German problem texts; empty when the check passed. Never throws.
    static QStringList validateEn16931Xml(const QString& xml);

    // For an XRechnung of this writer (UBL Invoice with our CustomizationID): one line per
    // gap that recipients' validators reject ("XRechnung unvollständig: … fehlt (BR-…).", or
    // "… ist kein ISO-Ländercode (BR-CL-14)." for a country), empty for any other text.
    static QStringList xrechnungGapLines(const QString& xml);
};

}  // namespace kassolto
