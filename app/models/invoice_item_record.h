/*
 * Carries one invoice line together with its totals, which are stored values and are not derived
 * here.
 */
#pragma once

#include <QString>
#include <optional>

#include "models/row.h"

namespace kassolto {

// One line of an invoice or quote (table invoice_items).
struct InvoiceItemRecord {
    std::optional<qint64> id;
    std::optional<qint64> invoiceId;
    qint64 positionNo = 1;
    QString description;
    double quantity = 1.0;
    QString unit = QStringLiteral("Stk.");
    double unitPriceNet = 0.0;
    double taxRate = 19.0;
    // Nothing in the struct updates the three totals when quantity, price or rate changes.
    double lineNet = 0.0;
    double lineTax = 0.0;
    double lineGross = 0.0;

    static InvoiceItemRecord fromMap(const Row& row);
    // Doubles are compared exactly, without a cent tolerance.
    bool operator==(const InvoiceItemRecord&) const = default;
};

}  // namespace kassolto
