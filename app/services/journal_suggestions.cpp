#include "services/journal_suggestions.h"

#include <QSet>

#include "services/journal_tax_rules.h"

namespace kassolto {

JournalSuggestions::JournalSuggestions(std::shared_ptr<const std::vector<JournalEntry>> entries)
    : m_entries(std::move(entries)) {}

const JournalEntry* JournalSuggestions::findOffer(const QString& typedText) const {
    const QString t = typedText.trimmed().toLower();
    if (t.size() < 3 || !m_entries) return nullptr;
    for (const JournalEntry& entry : *m_entries) {
        if (entry.reversalOfId) continue;
        if (entry.description.toLower().contains(t)) return &entry;
    }
    return nullptr;
}

const JournalEntry* JournalSuggestions::latestOfContact(qint64 contactId) const {
    if (!m_entries) return nullptr;
    for (const JournalEntry& entry : *m_entries) {
        if (entry.contactId == contactId && !entry.reversalOfId) return &entry;
    }
    return nullptr;
}

TakenAssignment JournalSuggestions::takeOver(const JournalEntry& booking,
                                             const std::vector<AccountItem>& accounts) {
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
        taken.bookingType = QStringLiteral("EXPENSE");
    }
    taken.taxReason = QStringLiteral("Vorschlag aus ") + booking.docNumber +
                      QStringLiteral(" übernommen: ") +
                      JournalTaxRules::taxCaseLabel(booking.taxCase);
    return taken;
}

ContactAssignment JournalSuggestions::contactAssignment(const JournalEntry& booking) {
    return {booking.debitAccount, booking.creditAccount, booking.taxCase,
            QStringLiteral("Kontierung vom letzten Vorgang dieses Kontakts (") + booking.docNumber +
                QStringLiteral(") übernommen")};
}

QString JournalSuggestions::bannerText(const JournalEntry& booking) {
    return QStringLiteral("Bekannte Buchung erkannt (\u201E") + booking.description +
           QStringLiteral("\u201C): Soll ") + booking.debitAccount +
           QStringLiteral(" \u2192 Haben ") + booking.creditAccount + QStringLiteral(" (") +
           JournalTaxRules::taxCaseLabel(booking.taxCase) + QStringLiteral(")");
}

}  // namespace kassolto
