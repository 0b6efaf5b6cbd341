/*
 * Keeps the templates of repeating bookings in the recurring_bookings table and turns the due ones
 * into journal entries. A run walks the templates in due-date order, reads settings and accounts
 * once for the whole run, and books each template date by date until its next date lies past the
 * limit. Every occurrence gets its own write, which also moves the template's next_due_date, so
 * that stored date tells where the following call has to resume. Adding, deleting and pausing a
 * template write their audit entry inside the same write call as the change.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "database/database_helper_p.h"
#include "database/sql_util.h"
#include "models/errors.h"
#include "models/money.h"
#include "services/recurring_rules.h"

namespace kassolto {

namespace {

const char* const kTable = "recurring_bookings";
const QString kTableName = QStringLiteral("recurring_bookings");
// Limits one template in one call, not the whole run. A monthly template 100 months behind gets 60
// postings now; next_due_date has then moved 60 steps, so the other 40 are still due for a later
// call.
constexpr int kMaxPostingsPerCall = 60;

// Another run moved the template between our read and our update.
struct TemplateMoved {};

}  // namespace

// Paused templates are returned too, since the query does not filter on is_active. The id settles
// the order of equal due dates, so a run hands out document numbers in a repeatable order.
std::vector<RecurringBookingItem> DatabaseHelper::getRecurringBookings() {
    return read([](SQLite::Database& db) {
        std::vector<RecurringBookingItem> items;
        sql::forEachRow(
            db, "SELECT * FROM recurring_bookings ORDER BY next_due_date ASC, id ASC", {},
            [&items](const Row& row) { items.push_back(RecurringBookingItem::fromMap(row)); });
        return items;
    });
}

qint64 DatabaseHelper::insertRecurringBooking(const RecurringBookingItem& item) {
    return write([&](SQLite::Database& db) {
        const qint64 id = sql::insertRow(db, kTable, item.toMap());
        writeAuditLog(QStringLiteral("INSERT_RECURRING"),
                      QStringLiteral("Dauerbuchung angelegt: %1 (%2 EUR).")
                          .arg(item.title, money::pointAmount(item.grossAmount)),
                      QString::number(id), kTableName);
        return id;
    });
}

void DatabaseHelper::deleteRecurringBooking(qint64 id) {
    write([&](SQLite::Database& db) {
        sql::execute(db, "DELETE FROM recurring_bookings WHERE id = ?", {sql::idValue(id)});
        writeAuditLog(QStringLiteral("DELETE_RECURRING"),
                      QStringLiteral("Dauerbuchung #%1 gelöscht.").arg(id), QString::number(id),
                      kTableName);
    });
}

void DatabaseHelper::setRecurringBookingActive(qint64 id, bool active) {
    write([&](SQLite::Database& db) {
        sql::execute(db, "UPDATE recurring_bookings SET is_active = ? WHERE id = ?",
                     {QVariant::fromValue<qint64>(active ? 1 : 0), sql::idValue(id)});
        writeAuditLog(
            active ? QStringLiteral("ACTIVATE_RECURRING") : QStringLiteral("PAUSE_RECURRING"),
            (active ? QStringLiteral("Dauerbuchung #%1 aktiviert.")
                    : QStringLiteral("Dauerbuchung #%1 pausiert."))
                .arg(id),
            QString::number(id), kTableName);
    });
}

RecurringRunResult DatabaseHelper::processDueRecurringBookings(
    const std::optional<QString>& untilIsoDate) {
    // Declared first so that it lives until the function returns and spans the reading of the
    // templates as well as their bookings.
    BookingRun run(*this);
    const QString until = untilIsoDate.value_or(m_clock->today());
    RecurringRunResult result;
    std::optional<RecurringBookingBasis> basis;
    for (const RecurringBookingItem& item : getRecurringBookings()) {
        // The journal refuses such a date; one such template must not stop every other one.
        if (item.isActive && !RecurringRules::hasReadableDueDate(item)) {
            result.unreadableDueDates.push_back({item.title, item.nextDueDate});
            continue;
        }
        if (!RecurringRules::isDue(item, until)) continue;
        // Read at the first due template: a run with nothing due needs neither settings nor
        // accounts, and later templates share the same copy.
        if (!basis) basis = readRecurringBookingBasis();
        const int made = bookRecurringOccurrences(item, until, *basis);
        // 0 means that the stored template moved before the first posting could commit, so it does
        // not count as processed here.
        if (made > 0) {
            result.createdBookings += made;
            ++result.processedTemplates;
        }
    }
    return result;
}

// Books one template without the active and due checks of processDueRecurringBookings. The loop
// posts before it compares dates, so the next occurrence is attempted even if it lies after
// untilIsoDate.
int DatabaseHelper::executeRecurringBooking(const RecurringBookingItem& item,
                                            const QString& untilIsoDate) {
    BookingRun run(*this);
    return bookRecurringOccurrences(item, untilIsoDate, readRecurringBookingBasis());
}

DatabaseHelper::RecurringBookingBasis DatabaseHelper::readRecurringBookingBasis() {
    RecurringBookingBasis basis;
    basis.settings = getCompanySettings();
    // Needs the settings first, because they name the chart whose accounts are read.
    basis.accounts = getAccounts(basis.settings.chartOfAccounts);
    return basis;
}

int DatabaseHelper::bookRecurringOccurrences(const RecurringBookingItem& item,
                                             const QString& untilIsoDate,
                                             const RecurringBookingBasis& basis) {
    // The stored template, not the caller's copy: a copy shown before an earlier booking would
    // book the same dates again.
    RecurringBookingItem current = item;
    // A template without an id has no stored row: the caller's copy is used as it is, and no date
    // is moved after a posting.
    if (item.id) {
        const std::optional<Row> stored = read([&](SQLite::Database& db) {
            return sql::queryFirst(db, "SELECT * FROM recurring_bookings WHERE id = ?",
                                   {sql::idValue(*item.id)});
        });
        if (!stored) {
            throw StateError(QStringLiteral("Dauerbuchung #%1 nicht gefunden.").arg(*item.id));
        }
        current = RecurringBookingItem::fromMap(*stored);
    }

    const CompanySettings& settings = basis.settings;
    const std::optional<AccountItem> money =
        RecurringRules::moneyAccount(basis.accounts, current.accountChannel);
    if (!money) {
        throw StateError(QStringLiteral("Im Kontenrahmen %1 ist kein aktives Konto vorhanden.")
                             .arg(settings.chartOfAccounts));
    }
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    const RecurringPostingAmounts amounts = RecurringRules::postingAmounts(current, smallBusiness);

    // Built once for all occurrences; the loop changes only the document number, the two dates and
    // the creation time.
    JournalEntry entry;
    entry.accountChannel = current.accountChannel;
    // Income debits the money account and credits the counter account; an expense swaps the two.
    entry.debitAccount = current.isIncome ? money->accountNumber : current.counterAccount;
    entry.creditAccount = current.isIncome ? current.counterAccount : money->accountNumber;
    entry.netAmount = amounts.net;
    entry.taxAmount = amounts.tax;
    entry.grossAmount = amounts.gross;
    entry.taxRate = amounts.rate;
    entry.taxCase = amounts.taxCase;
    entry.description = current.title + QStringLiteral(" (Dauerbuchung)");
    entry.isLocked = false;

    QString due = current.nextDueDate;
    int count = 0;
    while (true) {
        bool ok = false;
        // The document number follows the year of the due date, not of the run: "2024-12-31"
        // booked in January 2025 asks for a 2024 number.
        int year = due.section(QLatin1Char('-'), 0, 0).toInt(&ok, 10);
        if (!ok) year = m_clock->currentYear();
        QDate dueDate = QDate::fromString(due, Qt::ISODate);
        if (!dueDate.isValid()) dueDate = m_clock->now().date();
        const QString next = formatIsoDate(advanceRecurringDate(dueDate, current.interval));

        // The number, the posting and the template's new date commit together, so a stop in
        // between never leaves a booked occurrence due again.
        try {
            write([&](SQLite::Database& db) {
                entry.docNumber = getNextBookingDocNumber(year);
                entry.bookingDate = due;
                entry.documentDate = due;
                entry.createdAt = m_clock->timestamp();
                insertJournalEntry(entry);
                if (current.id) {
                    // The old date in the WHERE clause is the guard against double booking: if
                    // another run has moved the template, or it was deleted, no row matches.
                    // Throwing then leaves the write before the number and the posting can commit.
                    const int changed =
                        sql::execute(db,
                                     "UPDATE recurring_bookings SET next_due_date = ? "
                                     "WHERE id = ? AND next_due_date = ?",
                                     {next, sql::idValue(*current.id), due});
                    if (changed == 0) throw TemplateMoved{};
                }
            });
        } catch (const TemplateMoved&) {
            // Occurrences committed in earlier rounds stay booked and are still counted.
            break;
        }
        ++count;
        // Text comparison works because both dates are zero-padded year first. A monthly template
        // due 2025-01-15 with the limit 2025-03-20 posts January, February and March, then stops
        // at 2025-04-15; a date equal to the limit is still booked.
        if (next > untilIsoDate || count >= kMaxPostingsPerCall) break;
        due = next;
    }
    return count;
}

QDate DatabaseHelper::advanceRecurringDate(const QDate& date, const QString& interval) {
    // Stays at one month for an interval that matches none of the names below.
    int months = 1;
    if (interval == QLatin1String("YEARLY")) {
        months = 12;
    } else if (interval == QLatin1String("HALF_YEARLY")) {
        months = 6;
    } else if (interval == QLatin1String("QUARTERLY")) {
        months = 3;
    }
    // Counts months from 0 so that division gives the year carry. November plus a quarter is 10 +
    // 3 = 13: one year on, and 13 % 12 + 1 = 2, February.
    const int m = (date.month() - 1) + months;
    const int year = date.year() + m / 12;
    const int month = m % 12 + 1;
    // Without the cap, 31 January plus one month would be an invalid date; it becomes 28 February,
    // or 29 in a leap year.
    const int day = std::min(date.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

// The padding matters beyond display: bookRecurringOccurrences compares these strings and stores
// them as the next due date. 5 March 2025 gives "2025-03-05".
QString DatabaseHelper::formatIsoDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace kassolto
