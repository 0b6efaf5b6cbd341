#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/journal_entry.h"

namespace kassolto {

// What taking an earlier booking's assignment sets on the entry form.
struct TakenAssignment {
    QString channel;
    QString debitAccount;
    QString creditAccount;
    QString taxCase;
    std::optional<qint64> contactId;  // none: the form keeps its contact
    QString bookingType;
    QString taxReason;
};

// The assignment copied from a contact's most recent booking.
struct ContactAssignment {
    QString debitAccount;
    QString creditAccount;
    QString taxCase;
    QString taxReason;
};

// Finds earlier bookings whose assignment the entry form may reuse. Works on the loaded list
// (newest first); reversals are never a source.
class JournalSuggestions {
  public:
    JournalSuggestions() = default;
    explicit JournalSuggestions(std::shared_ptr<const std::vector<JournalEntry>> entries);

    // The first booking whose text contains the typed text in lower case; none below three
    // characters. A plain scan on every keystroke, stopping at the first match.
    const JournalEntry* findOffer(const QString& typedText) const;

    // The first non-reversal booking of the contact.
    const JournalEntry* latestOfContact(qint64 contactId) const;

    static TakenAssignment takeOver(const JournalEntry& booking,
                                    const std::vector<AccountItem>& accounts);
    static ContactAssignment contactAssignment(const JournalEntry& booking);
    // "Bekannte Buchung erkannt („…“): Soll … → Haben … (…)"
    static QString bannerText(const JournalEntry& booking);

  private:
    std::shared_ptr<const std::vector<JournalEntry>> m_entries;
};

}  // namespace kassolto
