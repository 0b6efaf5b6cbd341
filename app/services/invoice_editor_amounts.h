#pragma once

#include <QString>
#include <vector>

#include "models/invoice_item_record.h"

namespace kassolto {

// One line as typed in the invoice and quote editor.
struct InvoiceLineInput {
    QString desc;
    QString qty = QStringLiteral("1");
    QString unit = QStringLiteral("Stk.");
    QString price = QStringLiteral("0.00");
    double taxRate = 19.0;
};

struct InvoiceTotals {
    double lineNetSum = 0.0;  // shown as the running totals
    double lineTaxSum = 0.0;
    double net = 0.0;
    double tax = 0.0;
    double gross = 0.0;
};

// Amounts and number reading of the editor and the dialogs, without widgets.
class InvoiceEditorAmounts {
  public:
    // "," as ".", then a finite decimal number; the fallback when it does not read.
    static double readNumber(const QString& text, double fallback);
    static double readQuantity(const QString& text) { return readNumber(text, 1.0); }
    static double readPrice(const QString& text) { return readNumber(text, 0.0); }

    // The stored lines (descriptions and units with their fallbacks, positions 1..n).
    static std::vector<InvoiceItemRecord> lines(const std::vector<InvoiceLineInput>& inputs,
                                                bool smallBusiness);
    static InvoiceTotals totals(const std::vector<InvoiceItemRecord>& lines);

    // The service-date note put before the terms of an invoice ("" when none is needed).
    static QString termsWithServiceDate(const QString& terms, const QString& issueIso,
                                        const QString& serviceIso, const QString& serviceGerman);
    static QString defaultTerms(bool smallBusiness);
};

}  // namespace kassolto
