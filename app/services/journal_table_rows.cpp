#include "services/journal_table_rows.h"

#include <QStringList>
#include <algorithm>

#include "database/database_helper.h"

namespace kassolto {

namespace {

// Never typed into a one-line search field, so a query cannot match across two texts.
const QChar kSeparator(0x0001);

// The shown German form of a stored yyyy-MM-dd date.
QString germanDate(const QString& iso) {
    const QStringList parts = iso.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3) return iso.trimmed();
    return parts[2].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
           parts[1].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
           parts[0].rightJustified(4, QLatin1Char('0'));
}

}  // namespace

QString JournalTableRules::accountLabel(const std::vector<AccountItem>& accounts,
                                        const QString& number) {
    for (const AccountItem& account : accounts) {
        if (account.accountNumber == number) {
            return number + QLatin1Char(' ') + DatabaseHelper::fixUmlautEncoding(account.name);
        }
    }
    return number;
}

QString JournalTableRules::channelLabel(const QString& channel) {
    if (channel == QLatin1String("CASH")) return QStringLiteral("Kasse");
    if (channel == QLatin1String("BANK")) return QStringLiteral("Bank");
    return QStringLiteral("Allgemein");
}

QString JournalTableRules::taxLabel(const QString& taxCase) {
    if (taxCase == QLatin1String("STANDARD")) return QStringLiteral("19 % Regelsteuersatz");
    if (taxCase == QLatin1String("REDUCED")) return QStringLiteral("7 % Ermäßigt");
    if (taxCase == QLatin1String("KLEINUNTERNEHMER")) return QStringLiteral("0 % § 19 UStG");
    if (taxCase == QLatin1String("REVERSE_CHARGE")) return QStringLiteral("0 % Reverse Charge");
    return QStringLiteral("0 % Steuerfrei / Ohne");
}

void JournalTableIndex::load(int fiscalYear,
                             std::shared_ptr<const std::vector<JournalEntry>> entries,
                             const std::vector<AccountItem>& accounts) {
    m_fiscalYear = fiscalYear;
    m_entries = entries ? std::move(entries) : std::make_shared<const std::vector<JournalEntry>>();
    m_labels.clear();
    m_moneyAccounts.clear();
    for (const AccountItem& account : accounts) {
        // The first account of a number wins, as in the plain scan.
        if (!m_labels.contains(account.accountNumber)) {
            m_labels.insert(account.accountNumber,
                            account.accountNumber + QLatin1Char(' ') +
                                DatabaseHelper::fixUmlautEncoding(account.name));
        }
        if (account.accountType == QLatin1String("BANK") ||
            account.accountType == QLatin1String("CASH")) {
            m_moneyAccounts.insert(account.accountNumber, true);
        }
    }

    m_yearRows.clear();
    m_sorted.clear();
    m_sortedBy.reset();
    const QString prefix = QString::number(fiscalYear) + QLatin1Char('-');
    const std::vector<JournalEntry>& list = *m_entries;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const JournalEntry& e = list[static_cast<size_t>(i)];
        if (!e.bookingDate.startsWith(prefix)) continue;
        YearRow row;
        row.entry = i;
        row.lowerText = e.description.toLower();
        row.accountsKey = e.debitAccount + QStringLiteral("->") + e.creditAccount;
        const QString parts[] = {e.docNumber.toLower(),
                                 row.lowerText,
                                 e.debitAccount.toLower(),
                                 e.creditAccount.toLower(),
                                 accountLabel(e.debitAccount).toLower(),
                                 accountLabel(e.creditAccount).toLower(),
                                 e.bookingDate,
                                 germanDate(e.bookingDate)};
        qsizetype length = 0;
        for (const QString& part : parts) length += part.size() + 1;
        row.search.reserve(length);
        for (const QString& part : parts) {
            row.search += part;
            row.search += kSeparator;
        }
        m_yearRows.push_back(std::move(row));
    }
}

QString JournalTableIndex::accountLabel(const QString& number) const {
    const auto it = m_labels.constFind(number);
    return it == m_labels.constEnd() ? number : *it;
}

bool JournalTableIndex::less(int column, int a, int b) const {
    const YearRow& ra = m_yearRows[static_cast<size_t>(a)];
    const YearRow& rb = m_yearRows[static_cast<size_t>(b)];
    const JournalEntry& ea = (*m_entries)[static_cast<size_t>(ra.entry)];
    const JournalEntry& eb = (*m_entries)[static_cast<size_t>(rb.entry)];
    switch (column) {
        case 0:
            return ea.docNumber < eb.docNumber;
        case 1: {
            const int byDate = ea.bookingDate.compare(eb.bookingDate);
            if (byDate != 0) return byDate < 0;
            return ea.id.value_or(0) < eb.id.value_or(0);
        }
        case 2:
            return ea.accountChannel < eb.accountChannel;
        case 3:
            return ra.accountsKey < rb.accountsKey;
        case 4:
            return ra.lowerText < rb.lowerText;
        case 5:
            return ea.taxCase < eb.taxCase;
        case 6:
            return ea.netAmount < eb.netAmount;
        case 7:
            return ea.taxAmount < eb.taxAmount;
        case 8:
            return ea.grossAmount < eb.grossAmount;
        default:
            return false;
    }
}

const std::vector<int>& JournalTableIndex::sortedYearRows(int sortColumn, bool ascending) {
    const std::pair<int, bool> key(sortColumn, ascending);
    if (m_sortedBy == key) return m_sorted;
    m_sorted.resize(m_yearRows.size());
    for (size_t i = 0; i < m_sorted.size(); ++i) m_sorted[i] = static_cast<int>(i);
    if (JournalTableRules::isSortable(sortColumn)) {
        // Descending swaps the arguments: negating the result would break the strict weak
        // ordering std::sort relies on as soon as two keys are equal.
        if (ascending) {
            std::sort(m_sorted.begin(), m_sorted.end(),
                      [&](int a, int b) { return less(sortColumn, a, b); });
        } else {
            std::sort(m_sorted.begin(), m_sorted.end(),
                      [&](int a, int b) { return less(sortColumn, b, a); });
        }
    }
    m_sortedBy = key;
    return m_sorted;
}

std::vector<int> JournalTableIndex::rows(const JournalTableFilter& filter, int sortColumn,
                                         bool ascending) {
    const std::vector<int>& sorted = sortedYearRows(sortColumn, ascending);
    const QString query = filter.query.trimmed().toLower();
    const bool allChannels = filter.channel == QLatin1String("ALL");
    const bool onlyOpen = filter.status == QLatin1String("OPEN");
    const bool onlyLocked = filter.status == QLatin1String("LOCKED");
    std::vector<int> shown;
    shown.reserve(sorted.size());
    for (int position : sorted) {
        const YearRow& row = m_yearRows[static_cast<size_t>(position)];
        const JournalEntry& e = (*m_entries)[static_cast<size_t>(row.entry)];
        if (!allChannels && e.accountChannel != filter.channel) continue;
        if (onlyOpen && e.isLocked) continue;
        if (onlyLocked && !e.isLocked) continue;
        if (!query.isEmpty() && !row.search.contains(query)) continue;
        shown.push_back(row.entry);
    }
    return shown;
}

}  // namespace kassolto
