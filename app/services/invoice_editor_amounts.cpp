/*
 * Turns the texts typed in the editor into stored lines with amounts, sums those lines into totals
 * and builds the payment terms text. Amounts are rounded per line first, and totals() adds the
 * rounded values, so the document sums match the lines shown. No state is kept between calls.
 */
#include "services/invoice_editor_amounts.h"

#include "models/money.h"

namespace kassolto {

// The fallback applies only when nothing could be read; a typed 0 stays 0.
double InvoiceEditorAmounts::readNumber(const QString& text, double fallback) {
    return money::parseUserAmount(text).value_or(fallback);
}

std::vector<InvoiceItemRecord> InvoiceEditorAmounts::lines(
    const std::vector<InvoiceLineInput>& inputs, bool smallBusiness) {
    std::vector<InvoiceItemRecord> out;
    qint64 n = 1;
    for (const InvoiceLineInput& in : inputs) {
        InvoiceItemRecord item;
        item.positionNo = n;
        item.invoiceId = 0;
        const QString desc = in.desc.trimmed();
        // Blank rows are kept and numbered too, so an empty third row becomes "Position 3".
        item.description = desc.isEmpty() ? QStringLiteral("Position %1").arg(n) : desc;
        item.quantity = readQuantity(in.qty);
        item.unitPriceNet = readPrice(in.price);
        const QString unit = in.unit.trimmed();
        item.unit = unit.isEmpty() ? QStringLiteral("Stk.") : unit;
        item.taxRate = smallBusiness ? 0.0 : in.taxRate;
        // Tax is taken from the rounded net: 3 at 19.99 gives 59.97, 19 % of it 11.3943 becomes
        // 11.39, and the gross is 71.36.
        item.lineNet = money::roundCents(item.quantity * item.unitPriceNet);
        item.lineTax = money::roundCents((item.taxRate / 100) * item.lineNet);
        item.lineGross = money::roundCents(item.lineNet + item.lineTax);
        out.push_back(item);
        ++n;
    }
    return out;
}

InvoiceTotals InvoiceEditorAmounts::totals(const std::vector<InvoiceItemRecord>& lines) {
    InvoiceTotals t;
    for (const InvoiceItemRecord& l : lines) {
        t.lineNetSum += l.lineNet;
        t.lineTaxSum += l.lineTax;
    }
    // Adding cents as doubles leaves tiny binary errors, which this rounding removes.
    t.net = money::roundCents(t.lineNetSum);
    t.tax = money::roundCents(t.lineTaxSum);
    t.gross = money::roundCents(t.lineNetSum + t.lineTaxSum);
    return t;
}

QString InvoiceEditorAmounts::termsWithServiceDate(const QString& terms, const QString& issueIso,
                                                   const QString& serviceIso,
                                                   const QString& serviceGerman) {
    const QString trimmed = terms.trimmed();
    // The contains test keeps the note from being added twice when the terms already name the
    // date. An empty serviceGerman also ends here, as every text contains the empty string.
    if (serviceIso == issueIso || trimmed.contains(serviceGerman)) return trimmed;
    return QStringLiteral("Leistungsdatum: %1. ").arg(serviceGerman) + trimmed;
}

QString InvoiceEditorAmounts::defaultTerms(bool smallBusiness) {
    if (smallBusiness) {
        return QStringLiteral("Kein Ausweis von Umsatzsteuer, da Kleinunternehmer gemäß § 19 "
                              "UStG. Zahlbar innerhalb von 14 Tagen ohne Abzug.");
    }
    return QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug.");
}

}  // namespace kassolto
