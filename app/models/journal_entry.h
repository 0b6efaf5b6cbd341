#pragma once

#include <QString>
#include <optional>

#include "models/row.h"

namespace kassolto {

// One booking (table journal_entries).
struct JournalEntry {
    std::optional<qint64> id;
    QString docNumber;
    QString bookingDate;   // yyyy-MM-dd
    QString documentDate;  // yyyy-MM-dd
    QString accountChannel = QStringLiteral("GENERAL");
    QString debitAccount;
    QString creditAccount;
    double netAmount = 0.0;
    double taxAmount = 0.0;
    double grossAmount = 0.0;
    double taxRate = 0.0;
    QString taxCase = QStringLiteral("EXEMPT");
    QString description;
    std::optional<qint64> contactId;
    std::optional<qint64> invoiceId;
    std::optional<qint64> documentId;
    bool isLocked = false;
    std::optional<qint64> reversalOfId;
    QString createdAt;

    static JournalEntry fromMap(const Row& row);
    Row toMap() const;
    bool operator==(const JournalEntry&) const = default;
};

// Bookings picked out of a list that outlives their use, by address: a year or a period of the
// loaded journal without a copy of it.
using JournalEntryRefs = std::vector<const JournalEntry*>;

}  // namespace kassolto
