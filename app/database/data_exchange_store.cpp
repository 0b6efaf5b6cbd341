#include <SQLiteCpp/SQLiteCpp.h>

#include "database/database_helper.h"

namespace kassolto {


int DatabaseHelper::importJournalEntries(const std::vector<JournalEntry>& entries,
                                         const std::function<void(int, int)>& progress,
                                         int* failedIndex) {
    // The run holds the lock throughout, so the number draw counts on from one read per year.
    BookingRun run(*this);
    const int total = static_cast<int>(entries.size());
    int index = 0;
    try {
        write([&](SQLite::Database&) {
            for (; index < total; ++index) {
                const JournalEntry& source = entries[static_cast<size_t>(index)];
                if (source.docNumber.isEmpty()) {
                    JournalEntry numbered = source;
                    bool ok = false;
                    const int year =
                        source.bookingDate.section(QLatin1Char('-'), 0, 0).toInt(&ok);
                    numbered.docNumber =
                        getNextBookingDocNumber(ok ? year : clock().currentYear());
                    insertJournalEntry(numbered);
                } else {
                    insertJournalEntry(source);
                }
                if (progress) progress(index + 1, total);
            }
        });
    } catch (...) {
        if (failedIndex != nullptr) *failedIndex = index;
        throw;
    }
    return total;
}

DatabaseHelper::BankBookingTotals DatabaseHelper::bookBankStatementRows(
    const std::vector<BankBooking>& bookings) {
    BookingRun run(*this);
    BankBookingTotals totals;
    write([&](SQLite::Database&) {
        for (const BankBooking& b : bookings) {
            if (b.invoiceId) {
                recordInvoicePayment(b.channel, *b.invoiceId, b.date, b.amount);
                ++totals.settledInvoices;
                continue;
            }
            JournalEntry e = b.entry;
            if (e.docNumber.isEmpty()) {
                bool ok = false;
                const int year = e.bookingDate.section(QLatin1Char('-'), 0, 0).toInt(&ok);
                e.docNumber = getNextBookingDocNumber(ok ? year : clock().currentYear());
            }
            insertJournalEntry(e);
            ++totals.directBookings;
        }
    });
    return totals;
}

}  // namespace kassolto
