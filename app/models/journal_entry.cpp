/*
 * Moves bookings between Row and JournalEntry. Reading turns null links into empty optionals and
 * other nulls into defaults; writing turns empty links back into nulls and the lock flag into a
 * number.
 */
#include "models/journal_entry.h"

namespace kassolto {
namespace {

// The invalid QVariant stands for NULL in a Row, and optionalInteger reads it back as an empty
// optional. An id of 0 stays 0.
QVariant nullableId(const std::optional<qint64>& id) { return id ? QVariant(*id) : QVariant(); }

}  // namespace

JournalEntry JournalEntry::fromMap(const Row& row) {
    using namespace rowread;
    JournalEntry e;
    e.id = optionalInteger(row, u"id");
    e.docNumber = text(row, u"doc_number");
    e.bookingDate = text(row, u"booking_date");
    e.documentDate = text(row, u"document_date");
    e.accountChannel = text(row, u"account_channel", QStringLiteral("GENERAL"));
    e.debitAccount = text(row, u"debit_account");
    e.creditAccount = text(row, u"credit_account");
    e.netAmount = number(row, u"net_amount", 0.0);
    e.taxAmount = number(row, u"tax_amount", 0.0);
    e.grossAmount = number(row, u"gross_amount", 0.0);
    // A missing rate reads as 0, in line with the EXEMPT default of the tax case below, whereas
    // invoice items fall back to 19.
    e.taxRate = number(row, u"tax_rate", 0.0);
    e.taxCase = text(row, u"tax_case", QStringLiteral("EXEMPT"));
    e.description = text(row, u"description");
    e.contactId = optionalInteger(row, u"contact_id");
    e.invoiceId = optionalInteger(row, u"invoice_id");
    e.documentId = optionalInteger(row, u"document_id");
    // The stored value 1 means locked; null, 0 and other integers such as 2 read as not locked.
    e.isLocked = flag(row, u"is_locked", false);
    e.reversalOfId = optionalInteger(row, u"reversal_of_id");
    e.createdAt = text(row, u"created_at");
    return e;
}

Row JournalEntry::toMap() const {
    Row row;
    // The booking's own id is handled differently from the links below: when unset, its column is
    // left out rather than written as null.
    if (id) row.set(QStringLiteral("id"), *id);
    row.set(QStringLiteral("doc_number"), docNumber);
    row.set(QStringLiteral("booking_date"), bookingDate);
    row.set(QStringLiteral("document_date"), documentDate);
    row.set(QStringLiteral("account_channel"), accountChannel);
    row.set(QStringLiteral("debit_account"), debitAccount);
    row.set(QStringLiteral("credit_account"), creditAccount);
    row.set(QStringLiteral("net_amount"), netAmount);
    row.set(QStringLiteral("tax_amount"), taxAmount);
    row.set(QStringLiteral("gross_amount"), grossAmount);
    row.set(QStringLiteral("tax_rate"), taxRate);
    row.set(QStringLiteral("tax_case"), taxCase);
    row.set(QStringLiteral("description"), description);
    // Written even when unset so that an update clears a link that was removed.
    row.set(QStringLiteral("contact_id"), nullableId(contactId));
    row.set(QStringLiteral("invoice_id"), nullableId(invoiceId));
    row.set(QStringLiteral("document_id"), nullableId(documentId));
    // Stored as an integer because flag() refuses a bool QVariant: reading such a row back with
    // fromMap would throw TypeError.
    row.set(QStringLiteral("is_locked"), qint64{isLocked ? 1 : 0});
    row.set(QStringLiteral("reversal_of_id"), nullableId(reversalOfId));
    row.set(QStringLiteral("created_at"), createdAt);
    return row;
}

}  // namespace kassolto
