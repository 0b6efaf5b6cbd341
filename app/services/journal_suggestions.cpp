/*
 * Finds an earlier booking that fits a typed text or a contact and turns it into values for a new
 * one. The two searches walk the shared entries from the front and return the first fit, so the
 * order of that list decides which booking is offered. They return pointers into the list, valid
 * only while it lives unchanged. The static methods then work on one booking alone and need no
 * list of entries.
 */
#include "services/journal_suggestions.h"

#include <QSet>

#include "services/journal_tax_rules.h"

namespace kassolto {

JournalSuggestions::JournalSuggestions(std::shared_ptr<const std::vector<JournalEntry>> entries)
    : m_entries(std::move(entries)) {}

namespace {

// Below U+0100 toLower maps one character to one, inside the same range, so a text of such
// characters can be lowered while it is searched instead of copied first.
struct Latin1Lower {
    char16_t map[256];
    constexpr Latin1Lower() : map() {
        for (int c = 0; c < 256; ++c) {
            // Upper and lower case lie 0x20 apart in both ranges, so "Ä" (0xC4) becomes "ä"
            // (0xE4). 0xD7 is the multiplication sign and has no lower case.
            const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
            map[c] = static_cast<char16_t>(upper ? c + 0x20 : c);
        }
    }
};
constexpr Latin1Lower kLatin1Lower;

enum class Found { No, Yes, NotLatin1 };

// Whether text.toLower() contains lowered (already lower case, not empty), for texts below
// U+0100; NotLatin1 as soon as another character shows up.
Found containsLowered(QStringView text, QStringView lowered) {
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    const char16_t* t = lowered.utf16();
    const qsizetype m = lowered.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The whole text is checked before the search, because the table has 256 places and a
        // larger character would index past its end.
        if (s[i] > 0xFF) return Found::NotLatin1;
    }
    // Needs at least one character in lowered; findOffer passes three or more.
    const char16_t first = t[0];
    // A text shorter than the search runs no round and gives No. With 5 characters and a search of
    // 3, the starts 0 to 2 are tried.
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (kLatin1Lower.map[s[i]] != first) continue;
        qsizetype k = 1;
        while (k < m && kLatin1Lower.map[s[i + k]] == t[k]) ++k;
        if (k == m) return Found::Yes;
    }
    return Found::No;
}

}  // namespace

const JournalEntry* JournalSuggestions::findOffer(const QString& typedText) const {
    const QString t = typedText.trimmed().toLower();
    // Counted after trimming, so " ab " is still too short to search for.
    if (t.size() < 3 || !m_entries) return nullptr;
    for (const JournalEntry& entry : *m_entries) {
        // Reversals are passed over, so an offer never copies the booking that cancels another.
        if (entry.reversalOfId) continue;
        switch (containsLowered(entry.description, t)) {
            case Found::Yes:
                return &entry;
            case Found::No:
                break;
            case Found::NotLatin1:
                // Full case mapping may change the length ("İ"), so lower the copy.
                if (entry.description.toLower().contains(t)) return &entry;
                break;
        }
    }
    return nullptr;
}

const JournalEntry* JournalSuggestions::latestOfContact(qint64 contactId) const {
    if (!m_entries) return nullptr;
    for (const JournalEntry& entry : *m_entries) {
        // This is the latest booking only if the entries come newest first, since the first hit is
        // returned.
        if (entry.contactId == contactId && !entry.reversalOfId) return &entry;
    }
    return nullptr;
}

TakenAssignment JournalSuggestions::takeOver(const JournalEntry& booking,
                                             const std::vector<AccountItem>& accounts) {
    // The numbers of all cash and bank accounts are collected first, because the booking type is
    // derived from which side moves money.
    QSet<QString> moneyNumbers;
    for (const AccountItem& account : accounts) {
        if (account.accountType == QLatin1String("CASH") ||
            account.accountType == QLatin1String("BANK")) {
            moneyNumbers.insert(account.accountNumber);
        }
    }
    TakenAssignment taken;
    taken.channel = booking.accountChannel;
    taken.debitAccount = booking.debitAccount;
    taken.creditAccount = booking.creditAccount;
    taken.taxCase = booking.taxCase;
    taken.contactId = booking.contactId;
    const bool debitMoney = moneyNumbers.contains(booking.debitAccount);
    const bool creditMoney = moneyNumbers.contains(booking.creditAccount);
    if (debitMoney && creditMoney) {
        taken.bookingType = QStringLiteral("TRANSFER");
    } else if (debitMoney) {
        taken.bookingType = QStringLiteral("INCOME");
    } else {
        // Also reached when neither side is a money account, and thus for every booking if
        // accounts is empty. A debited bank account with a revenue account in credit gives INCOME
        // instead.
        taken.bookingType = QStringLiteral("EXPENSE");
    }
    taken.taxReason = QStringLiteral("Vorschlag aus ") + booking.docNumber +
                      QStringLiteral(" übernommen: ") +
                      JournalTaxRules::taxCaseLabel(booking.taxCase);
    return taken;
}

// Carries no channel, booking type or contact, so the form keeps its own.
ContactAssignment JournalSuggestions::contactAssignment(const JournalEntry& booking) {
    return {booking.debitAccount, booking.creditAccount, booking.taxCase,
            QStringLiteral("Kontierung vom letzten Vorgang dieses Kontakts (") + booking.docNumber +
                QStringLiteral(") übernommen")};
}

// The escapes are German quotation marks and an arrow, as in: („Miete“): Soll 4210 → Haben 1200,
// followed by the tax label in brackets.
QString JournalSuggestions::bannerText(const JournalEntry& booking) {
    return QStringLiteral("Bekannte Buchung erkannt (\u201E") + booking.description +
           QStringLiteral("\u201C): Soll ") + booking.debitAccount +
           QStringLiteral(" \u2192 Haben ") + booking.creditAccount + QStringLiteral(" (") +
           JournalTaxRules::taxCaseLabel(booking.taxCase) + QStringLiteral(")");
}

}  // namespace kassolto
