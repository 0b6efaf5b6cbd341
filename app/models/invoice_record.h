#pragma once

#include <QString>
#include <optional>

#include "models/row.h"

namespace kassolto {

// An outgoing invoice, a quote or an incoming invoice (table invoices).
struct InvoiceRecord {
    std::optional<qint64> id;
    QString docType = QStringLiteral("INVOICE");
    QString invoiceNumber;
    qint64 contactId = 0;
    QString issueDate;
    QString dueDate;
    QString status = QStringLiteral("OPEN");
    double netAmount = 0.0;
    double taxAmount = 0.0;
    double grossAmount = 0.0;
    double paidAmount = 0.0;
    QString leitwegId;
    QString paymentTerms;
    QString einvoiceFormat = QStringLiteral("NONE");
    QString einvoiceXml;

    // Gross minus paid, rounded to cents; 0 unless more than half a cent is open.
    double openAmount() const;

    static InvoiceRecord fromMap(const Row& row);
    Row toMap() const;
    bool operator==(const InvoiceRecord&) const = default;
};

}  // namespace kassolto
