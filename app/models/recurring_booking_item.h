#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/row.h"

namespace kassolto {

// A recurring booking template (table recurring_bookings).
struct RecurringBookingItem {
    std::optional<qint64> id;
    QString title;
    QString interval = QStringLiteral("MONTHLY");
    QString nextDueDate;
    QString accountChannel = QStringLiteral("BANK");
    bool isIncome = false;
    QString counterAccount = QStringLiteral("4930");
    double netAmount = 0.0;
    double taxRate = 19.0;
    double grossAmount = 0.0;
    bool isActive = true;

    static RecurringBookingItem fromMap(const Row& row);
    Row toMap() const;
    bool operator==(const RecurringBookingItem&) const = default;
};

// An active template the due run skipped because its next due date does not read.
struct UnreadableDueDate {
    QString title;
    QString value;
    bool operator==(const UnreadableDueDate&) const = default;
};

// What a due run made: postings, templates that made at least one, and the templates it
// skipped for their unreadable date (in run order).
struct RecurringRunResult {
    int createdBookings = 0;
    int processedTemplates = 0;
    std::vector<UnreadableDueDate> unreadableDueDates;
};

}  // namespace kassolto
