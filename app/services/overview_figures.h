#pragma once

#include <QString>
#include <vector>

#include "models/account_item.h"
#include "models/invoice_record.h"
#include "models/journal_entry.h"
#include "services/reporting_service.h"

namespace kassolto {

// The overview cockpit's figures of one fiscal year, computed from the main window's lists.
struct OverviewFigures {
    static constexpr int kMaxListed = 50;

    int yearBookings = 0;
    int lockedBookings = 0;
    EuerResult euer;
    double openReceivables = 0.0;
    // The first kMaxListed bookings that pass filter and search, newest first as held.
    std::vector<const JournalEntry*> listed;

    // filter: ALL, LOCKED or OPEN; search: as typed (trimmed and lower-cased here). The
    // listed pointers point into entries.
    static OverviewFigures compute(int year, const std::vector<AccountItem>& accounts,
                                   const std::vector<JournalEntry>& entries,
                                   const std::vector<InvoiceRecord>& invoices,
                                   const QString& filter, const QString& search);

    // Whether a booking passes the filter and the lower-case search term.
    static bool passes(const JournalEntry& entry, const QString& filter, const QString& term);
};

}  // namespace kassolto
