#pragma once

#include <QString>
#include <vector>

#include "models/journal_entry.h"

namespace kassolto {

// Which bookings each report of the reports screen sees, and the texts that name a period.
// Widget-free, so the rules are tested without a screen.
namespace reports {

struct PeriodChoice {
    QString code;   // YEAR, Q1 … Q4, M01 … M12
    QString label;  // "Gesamtes Jahr", "1. Quartal (Jan–Mär)", "Januar (01)", …
};

struct ReportChoice {
    QString code;   // EUR, USTVA, ELSTER, BWA, SUSA
    QString label;
};

// The 17 periods in the order of the drop-down.
const std::vector<PeriodChoice>& periodChoices();
// The five reports in the order of the selector.
const std::vector<ReportChoice>& reportChoices();

// The month a period keeps a booking for: the second part of the date read as a number, 0 when
// there is none or it is not a number ("2025-3-05" is March).
int bookingMonth(const QString& bookingDate);

// Whether a booking of the given month counts for the period code.
bool periodKeepsMonth(const QString& periodCode, int month);

// The bookings of the year (booking date beginning "<year>-"), only locked ones when asked,
// in the period; in the order given, by address into entries.
JournalEntryRefs filteredEntries(const std::vector<JournalEntry>& entries, int year,
                                 bool onlyLocked, const QString& periodCode);

// What the BWA gets: the year and lock tests alone, whatever the period.
JournalEntryRefs bwaYearEntries(const std::vector<JournalEntry>& entries, int year,
                                bool onlyLocked);

// "Gesamtes Jahr 2025", "1. Quartal (Jan–Mär) 2025", and for a month "M03 / 2025".
QString periodHumanLabel(const QString& periodCode, int year);

struct ReverseChargeTotals {
    double netSum = 0.0;
    double taxSum = 0.0;
};

// Plain sums of net and tax over the REVERSE_CHARGE bookings, not rounded.
ReverseChargeTotals reverseChargeTotals(const JournalEntryRefs& entries);

// Whether some open booking of any year has a text beginning "[TEST]".
bool hasTestData(const std::vector<JournalEntry>& entries);

}  // namespace reports
}  // namespace kassolto
