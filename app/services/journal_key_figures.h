#pragma once

#include <vector>

#include "models/account_item.h"
#include "models/journal_entry.h"

namespace kassolto {

// The four sums and the lock counts above the journal, over the fiscal year's bookings.
// Stored signed amounts count as they are, so a booking and its reversal add 0.
struct JournalKeyFigures {
    double cash = 0.0;
    double bank = 0.0;
    double outputTax = 0.0;
    double inputTax = 0.0;
    int yearCount = 0;
    int openCount = 0;

    int lockedCount() const { return yearCount - openCount; }

    static JournalKeyFigures compute(const std::vector<JournalEntry>& entries, int fiscalYear,
                                     const std::vector<AccountItem>& accounts);
    // The same over the fiscal year's positions in entries, found beforehand (in entries'
    // order, so the sums add up in the same order).
    static JournalKeyFigures computeRows(const std::vector<JournalEntry>& entries,
                                         const std::vector<int>& yearRows,
                                         const std::vector<AccountItem>& accounts);
};

}  // namespace kassolto
