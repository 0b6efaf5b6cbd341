/*
 * Builds an invoice line from a row of invoice_items. A null or absent column takes the default
 * given here, and a value of the wrong type throws TypeError before a record is returned.
 */
#include "models/invoice_item_record.h"

namespace kassolto {

InvoiceItemRecord InvoiceItemRecord::fromMap(const Row& row) {
    using namespace rowread;
    InvoiceItemRecord i;
    i.id = optionalInteger(row, u"id");
    i.invoiceId = optionalInteger(row, u"invoice_id");
    // The defaults repeat the member initialisers, so an empty Row gives the same record as a
    // default-built one.
    i.positionNo = integer(row, u"position_no", 1);
    i.description = text(row, u"description");
    i.quantity = number(row, u"quantity", 1.0);
    i.unit = text(row, u"unit", QStringLiteral("Stk."));
    i.unitPriceNet = number(row, u"unit_price_net", 0.0);
    i.taxRate = number(row, u"tax_rate", 19.0);
    i.lineNet = number(row, u"line_net", 0.0);
    i.lineTax = number(row, u"line_tax", 0.0);
    i.lineGross = number(row, u"line_gross", 0.0);
    return i;
}

}  // namespace kassolto
