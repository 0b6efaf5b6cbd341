/*
 * Picks one year's bookings and invoices by the year prefix of their date text and derives
 * counters, EÜR result, open receivables and a capped list. Filter and search narrow only the
 * list; the counters and the EÜR cover the whole year. The list points into the caller's entries,
 * so that vector must outlive the result unchanged.
 */
#include "services/overview_figures.h"

namespace kassolto {

bool OverviewFigures::passes(const JournalEntry& entry, const QString& filter,
                             const QString& term) {
    if (filter == QLatin1String("LOCKED") && !entry.isLocked) return false;
    if (filter == QLatin1String("OPEN") && entry.isLocked) return false;
    if (term.isEmpty()) return true;
    // Only the entry's side is lower-cased here, so term must arrive lower-case; compute does that
    // once before its loop.
    return entry.docNumber.toLower().contains(term) || entry.description.toLower().contains(term) ||
           entry.debitAccount.toLower().contains(term) ||
           entry.creditAccount.toLower().contains(term);
}

OverviewFigures OverviewFigures::compute(int year, const std::vector<AccountItem>& accounts,
                                         const std::vector<JournalEntry>& entries,
                                         const std::vector<InvoiceRecord>& invoices,
                                         const QString& filter, const QString& search) {
    OverviewFigures f;
    const QString prefix = QString::number(year) + QLatin1Char('-');
    const QString term = search.trimmed().toLower();
    JournalEntryRefs yearEntries;
    for (const JournalEntry& entry : entries) {
        if (!entry.bookingDate.startsWith(prefix)) continue;
        yearEntries.push_back(&entry);
        if (entry.isLocked) ++f.lockedBookings;
        // The cap is tested first: after 50 hits passes is no longer called, while the counting
        // above goes on.
        if (static_cast<int>(f.listed.size()) < kMaxListed && passes(entry, filter, term)) {
            f.listed.push_back(&entry);
        }
    }
    f.yearBookings = static_cast<int>(yearEntries.size());
    f.euer = ReportingService::computeEuerOf(accounts, yearEntries);
    for (const InvoiceRecord& invoice : invoices) {
        if (!invoice.issueDate.startsWith(prefix)) continue;
        // Any status but PAID counts as open.
        if (invoice.docType != QLatin1String("INVOICE") || invoice.status == QLatin1String("PAID")) {
            continue;
        }
        f.openReceivables += invoice.openAmount();
    }
    return f;
}

}  // namespace kassolto
