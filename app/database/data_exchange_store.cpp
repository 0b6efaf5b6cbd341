/*
 * Books many rows at once, either imported journal entries or lines of a bank statement. Each
 * function opens one BookingRun and does its rows in one write, so either all rows are stored or
 * none. The row counter lives outside the write, so after an exception the caller can be told
 * which row stopped the run.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QString>
#include <cmath>

#include "database/database_helper_p.h"
#include "database/sql_util.h"
#include "models/errors.h"
#include "models/money.h"
#include "services/csv_reading.h"

namespace kassolto {


namespace {

// The journal store's own checks, so that no row of an import is stored that it would refuse.
void checkImportable(const JournalEntry& entry) {
    // Must hold before the lock check in the import, which compares dates as plain text.
    if (!csv::isRealIsoDate(entry.bookingDate)) {
        throw StateError(QStringLiteral("Ungültiges Buchungsdatum: ") + entry.bookingDate);
    }
    for (const double value :
         {entry.netAmount, entry.taxAmount, entry.grossAmount, entry.taxRate}) {
        // Refuses NaN and both infinities.
        if (!std::isfinite(value)) {
            throw StateError(
                QStringLiteral("Ungültiger Betrag in Buchung %1.").arg(entry.docNumber));
        }
    }
}

}  // namespace

int DatabaseHelper::importJournalEntries(const std::vector<JournalEntry>& entries,
                                         const std::function<void(int, int)>& progress,
                                         int* failedIndex) {
    // The run holds the lock throughout, so the number draw counts on from one read per year,
    // and the settings read once stay what every row is checked against. Rows are stored as
    // insertJournalEntry stores them, with its audit row, through statements prepared once.
    BookingRun run(*this);
    const int total = static_cast<int>(entries.size());
    int index = 0;
    try {
        write([&](SQLite::Database& db) {
            // The statement below is built from the first entry, which an empty list does not
            // have.
            if (entries.empty()) return;
            const QString lockedUntil = getCompanySettings().lockedUntilDate;
            const QString table = QStringLiteral("journal_entries");
            const QString action = QStringLiteral("INSERT");
            // Later rows are bound by position, so toMap must give the same columns in the same
            // order for each entry.
            SQLite::Statement insert(db, sql::insertStatement("journal_entries", entries.front().toMap()));
            SQLite::Statement audit(db,
                                    "INSERT INTO audit_log (timestamp, table_name, record_id, "
                                    "action, details, entry_hash) VALUES (?, ?, ?, ?, ?, ?)");
            for (; index < total; ++index) {
                JournalEntry e = entries[static_cast<size_t>(index)];
                // An id brought along by the input is dropped; the row gets a new one.
                e.id.reset();
                // Done before the checks, so that their messages can name a document number.
                if (e.docNumber.isEmpty()) {
                    e.docNumber = getNextBookingDocNumber(
                        csv::yearOfDate(e.bookingDate, clock().currentYear()));
                }
                checkImportable(e);
                // ISO dates sort as text in calendar order. The lock day itself is still locked;
                // the day after it passes.
                if (!lockedUntil.isEmpty() && e.bookingDate <= lockedUntil) {
                    // The throw that follows undoes this write, and an ordinary audit row would
                    // vanish with it.
                    writeLastingAuditLog(
                        QStringLiteral("BLOCKED_LOCKED_PERIOD"),
                        QStringLiteral("Buchungsversuch in festgeschriebenem Zeitraum bis %1.")
                            .arg(lockedUntil),
                        e.docNumber, table);
                    throw StateError(
                        QStringLiteral("GoBD-Sperre: Buchungsdatum (%1) liegt im "
                                       "festgeschriebenen Zeitraum bis %2.")
                            .arg(e.bookingDate, lockedUntil));
                }
                int column = 1;
                const Row row = e.toMap();
                for (const auto& [name, value] : row.entries())
                    sql::bindValue(insert, column++, value);
                insert.exec();
                insert.reset();
                // Has to be read before the audit insert, which would replace it with its own row
                // id.
                const qint64 id = db.getLastInsertRowid();
                const QString details =
                    QStringLiteral("Beleg %1: Soll %2 an Haben %3, Brutto %4 EUR (%5).")
                        .arg(e.docNumber, e.debitAccount, e.creditAccount,
                             money::pointAmount(e.grossAmount), e.description);
                const QString recordId = QString::number(id);
                const QString timestamp = m_clock->timestamp();
                const QString hash = auditEntryHash(timestamp, table, recordId, action, details);
                int auditColumn = 1;
                for (const QString* value :
                     {&timestamp, &table, &recordId, &action, &details, &hash})
                    audit.bind(auditColumn++, value->toUtf8().toStdString());
                audit.exec();
                audit.reset();
                // Called while the write is still open. An exception from it also cancels the
                // import.
                if (progress) progress(index + 1, total);
            }
        });
    } catch (...) {
        // Counted from 0: if the second entry fails, this is 1. It is left alone on success.
        if (failedIndex != nullptr) *failedIndex = index;
        throw;
    }
    return total;
}

DatabaseHelper::BankBookingTotals DatabaseHelper::bookBankStatementRows(
    const std::vector<BankBooking>& bookings, int* failedIndex) {
    BookingRun run(*this);
    BankBookingTotals totals;
    int index = 0;
    try {
        write([&](SQLite::Database&) {
            for (; index < static_cast<int>(bookings.size()); ++index) {
                const BankBooking& b = bookings[static_cast<size_t>(index)];
                // A row with an invoice settles that invoice and creates no direct entry here; the
                // others are booked as given.
                if (b.invoiceId) {
                    recordInvoicePayment(b.channel, *b.invoiceId, b.date, b.amount);
                    ++totals.settledInvoices;
                    continue;
                }
                JournalEntry e = b.entry;
                if (e.docNumber.isEmpty()) {
                    bool ok = false;
                    // Takes the part before the first "-". If that is not a number, the current
                    // year is used.
                    const int year = e.bookingDate.section(QLatin1Char('-'), 0, 0).toInt(&ok);
                    e.docNumber = getNextBookingDocNumber(ok ? year : clock().currentYear());
                }
                insertJournalEntry(e);
                ++totals.directBookings;
            }
        });
    } catch (...) {
        // Again counted from 0. The totals are not returned in this case, since none of the rows
        // were kept.
        if (failedIndex != nullptr) *failedIndex = index;
        throw;
    }
    return totals;
}

}  // namespace kassolto
