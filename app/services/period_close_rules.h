#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/journal_entry.h"

namespace kassolto {

// The choices, start values and counts of the period close.
class PeriodCloseRules {
  public:
    struct Preset {
        QString value;  // CUSTOM, Q1..Q4, M1..M12
        QString label;
    };
    struct Counts {
        int affected = 0;
        int withoutReceipt = 0;
    };

    // The last day of the month as yyyy-MM-dd (month 12 gives the 31 December of that year).
    static QString endOfMonthIso(int year, int month);
    // Today when it lies in the year, else the year's 31 December.
    static QString startCutOff(int year, const QString& today);
    // CUSTOM, Q1..Q4, M1..M12 with their German labels (month names of de_DE).
    static std::vector<Preset> presets(int year);
    // The cut-off a preset sets; nothing for CUSTOM (the cut-off stays).
    static std::optional<QString> cutOffForPreset(const QString& value, int year);
    // The open bookings of the year in the channel (all for "ALL") dated up to the cut-off,
    // and how many of them lack a receipt.
    static Counts counts(const std::vector<JournalEntry>& entries, int year, const QString& channel,
                         const QString& cutOff);
};

}  // namespace kassolto
