/*
 * Moves recurring booking templates between Row and RecurringBookingItem. Both directions use the
 * same column names, with the two flags held as 1 or 0 in the row.
 */
#include "models/recurring_booking_item.h"

namespace kassolto {

RecurringBookingItem RecurringBookingItem::fromMap(const Row& row) {
    using namespace rowread;
    RecurringBookingItem r;
    r.id = optionalInteger(row, u"id");
    r.title = text(row, u"title");
    r.interval = text(row, u"interval", QStringLiteral("MONTHLY"));
    r.nextDueDate = text(row, u"next_due_date");
    r.accountChannel = text(row, u"account_channel", QStringLiteral("BANK"));
    r.isIncome = flag(row, u"is_income", false);
    // Account numbers are text: a row holding the integer 4930 here throws TypeError instead of
    // being converted.
    r.counterAccount = text(row, u"counter_account", QStringLiteral("4930"));
    r.netAmount = number(row, u"net_amount", 0.0);
    r.taxRate = number(row, u"tax_rate", 19.0);
    r.grossAmount = number(row, u"gross_amount", 0.0);
    // A null or absent column counts as active, while a stored 0 switches the template off.
    r.isActive = flag(row, u"is_active", true);
    return r;
}

Row RecurringBookingItem::toMap() const {
    Row row;
    if (id) row.set(QStringLiteral("id"), *id);
    row.set(QStringLiteral("title"), title);
    row.set(QStringLiteral("interval"), interval);
    row.set(QStringLiteral("next_due_date"), nextDueDate);
    row.set(QStringLiteral("account_channel"), accountChannel);
    // The rowread functions do not accept a bool QVariant, so both flags are written as qint64.
    row.set(QStringLiteral("is_income"), qint64{isIncome ? 1 : 0});
    row.set(QStringLiteral("counter_account"), counterAccount);
    row.set(QStringLiteral("net_amount"), netAmount);
    row.set(QStringLiteral("tax_rate"), taxRate);
    row.set(QStringLiteral("gross_amount"), grossAmount);
    row.set(QStringLiteral("is_active"), qint64{isActive ? 1 : 0});
    return row;
}

}  // namespace kassolto
