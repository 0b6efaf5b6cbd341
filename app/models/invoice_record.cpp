/*
 * Moves invoices between Row and InvoiceRecord and works out what is still to be paid. fromMap and
 * toMap have to name the same columns, or a value would get lost between reading and writing.
 */
#include "models/invoice_record.h"

#include "models/money.h"

namespace kassolto {

double InvoiceRecord::openAmount() const {
    const double open = grossAmount - paidAmount;
    // The rounding removes binary residue: 0.3 minus 0.1 is slightly below 0.2 and comes back as
    // 0.2. An overpaid invoice, such as 119 gross with 120 paid, gives 0 and not -1.
    return open > money::kTolerance ? money::roundCents(open) : 0.0;
}

InvoiceRecord InvoiceRecord::fromMap(const Row& row) {
    using namespace rowread;
    InvoiceRecord r;
    r.id = optionalInteger(row, u"id");
    r.docType = text(row, u"doc_type", QStringLiteral("INVOICE"));
    r.invoiceNumber = text(row, u"invoice_number");
    // Unlike the id, this link is not optional: a null column reads as 0, and toMap then writes 0.
    r.contactId = integer(row, u"contact_id", 0);
    r.issueDate = text(row, u"issue_date");
    r.dueDate = text(row, u"due_date");
    r.status = text(row, u"status", QStringLiteral("OPEN"));
    r.netAmount = number(row, u"net_amount", 0.0);
    r.taxAmount = number(row, u"tax_amount", 0.0);
    r.grossAmount = number(row, u"gross_amount", 0.0);
    r.paidAmount = number(row, u"paid_amount", 0.0);
    r.leitwegId = text(row, u"leitweg_id");
    r.paymentTerms = text(row, u"payment_terms");
    r.einvoiceFormat = text(row, u"einvoice_format", QStringLiteral("NONE"));
    r.einvoiceXml = text(row, u"einvoice_xml");
    return r;
}

Row InvoiceRecord::toMap() const {
    Row row;
    // An unset id leaves the column out of the row altogether instead of writing a null.
    if (id) row.set(QStringLiteral("id"), *id);
    row.set(QStringLiteral("doc_type"), docType);
    row.set(QStringLiteral("invoice_number"), invoiceNumber);
    row.set(QStringLiteral("contact_id"), contactId);
    row.set(QStringLiteral("issue_date"), issueDate);
    row.set(QStringLiteral("due_date"), dueDate);
    row.set(QStringLiteral("status"), status);
    row.set(QStringLiteral("net_amount"), netAmount);
    row.set(QStringLiteral("tax_amount"), taxAmount);
    row.set(QStringLiteral("gross_amount"), grossAmount);
    row.set(QStringLiteral("paid_amount"), paidAmount);
    row.set(QStringLiteral("leitweg_id"), leitwegId);
    row.set(QStringLiteral("payment_terms"), paymentTerms);
    row.set(QStringLiteral("einvoice_format"), einvoiceFormat);
    row.set(QStringLiteral("einvoice_xml"), einvoiceXml);
    return row;
}

}  // namespace kassolto
