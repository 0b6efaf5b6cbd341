#include "services/journal_table_rows.h"

#include <QStringList>
#include <algorithm>
#include <future>
#include <memory>

#include "models/umlaut_repair.h"
#include "services/serial_worker.h"

namespace kassolto {

namespace {

// The one thread that builds search texts, one index after another. A thread per build ended
// after the load's reader and so put its malloc arena first in line for the next reader, which
// then paged in fresh memory for half the journal; a lasting thread keeps its arena to itself.
SerialWorker& textBuilder() {
    static SerialWorker worker;
    return worker;
}

// Never typed into a one-line search field, so a query cannot match across two texts.
const QChar kSeparator(0x0001);

// The bit of a character in a text's letter mask: a-z and 0-9 each have one of their own,
// every other character shares one of the remaining 28 with others.
constexpr int kOwnBits = 36;
int letterBit(char16_t c) {
    if (c >= u'a' && c <= u'z') return c - u'a';
    if (c >= u'0' && c <= u'9') return 26 + (c - u'0');
    return kOwnBits + c % (64 - kOwnBits);
}

quint64 letterMask(QStringView text) {
    quint64 mask = 0;
    for (QChar c : text) mask |= quint64(1) << letterBit(c.unicode());
    return mask;
}

// The shown German form of a stored yyyy-MM-dd date.
QString germanDate(const QString& iso) {
    const QStringList parts = iso.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3) return iso.trimmed();
    return parts[2].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
           parts[1].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
           parts[0].rightJustified(4, QLatin1Char('0'));
}

// Four UTF-16 units of text from position from, a missing one as 0, as one number: ordering
// these numbers never contradicts the text order (a shorter text is a prefix and sorts first),
// so only equal numbers need the texts compared further.
quint64 packHead(const QString& text, qsizetype from) {
    quint64 head = 0;
    for (qsizetype i = from; i < from + 4; ++i) {
        head = (head << 16) | (i < text.size() ? text[i].unicode() : 0u);
    }
    return head;
}

QString accountsKey(const JournalEntry& e) {
    return e.debitAccount + QStringLiteral("->") + e.creditAccount;
}

// germanDate appended to text; a well-formed date without the detour over a list.
void appendGermanDate(QString& text, const QString& iso) {
    const bool plain = iso.size() == 10 && iso[4] == QLatin1Char('-') &&
                       iso[7] == QLatin1Char('-') && !iso[0].isSpace() && !iso[9].isSpace();
    if (!plain || iso.count(QLatin1Char('-')) != 2) {
        text += germanDate(iso);
        return;
    }
    const QStringView view(iso);
    text += view.mid(8, 2);
    text += QLatin1Char('.');
    text += view.mid(5, 2);
    text += QLatin1Char('.');
    text += view.mid(0, 4);
}

// Every searched text of a booking, lower case, one separator between: number, text, both
// account labels (each begins with its number, so the bare numbers need no copy of their
// own), the stored and the German date. The parts are joined first and lower-cased once, in
// place; lower-casing works letter by letter, so that is the same as joining the lower-cased
// parts.
QString searchText(const JournalEntry& e, const QHash<QString, QString>& labels) {
    const auto debit = labels.constFind(e.debitAccount);
    const auto credit = labels.constFind(e.creditAccount);
    const QString& debitLabel = debit == labels.constEnd() ? e.debitAccount : *debit;
    const QString& creditLabel = credit == labels.constEnd() ? e.creditAccount : *credit;
    QString text;
    text.reserve(e.docNumber.size() + e.description.size() + debitLabel.size() +
                 creditLabel.size() + 2 * e.bookingDate.size() + 8);
    text += e.docNumber;
    text += kSeparator;
    text += e.description;
    text += kSeparator;
    text += debitLabel;
    text += kSeparator;
    text += creditLabel;
    text += kSeparator;
    text += e.bookingDate;
    text += kSeparator;
    appendGermanDate(text, e.bookingDate);
    text += kSeparator;
    return std::move(text).toLower();
}

}  // namespace

QString JournalTableRules::accountLabel(const std::vector<AccountItem>& accounts,
                                        const QString& number) {
    for (const AccountItem& account : accounts) {
        if (account.accountNumber == number) {
            return number + QLatin1Char(' ') + fixUmlautEncoding(account.name);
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
            m_labels.insert(account.accountNumber, account.accountNumber + QLatin1Char(' ') +
                                                       fixUmlautEncoding(account.name));
        }
        if (account.accountType == QLatin1String("BANK") ||
            account.accountType == QLatin1String("CASH")) {
            m_moneyAccounts.insert(account.accountNumber, true);
        }
    }

    stopSearchTexts();  // an earlier build's texts are not needed any more
    m_yearRows.clear();
    m_sorted.clear();
    m_sortedBy.reset();
    m_reversed.clear();
    const QString prefix = QString::number(fiscalYear) + QLatin1Char('-');
    const std::vector<JournalEntry>& list = *m_entries;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const JournalEntry& entry = list[static_cast<size_t>(i)];
        if (entry.bookingDate.startsWith(prefix)) m_yearRows.push_back(i);
        // Its reversal may be dated in another year.
        if (entry.reversalOfId) m_reversed.insert(*entry.reversalOfId, true);
    }

    // The searched texts are needed only by the first search, so they are built on a thread of
    // their own while the rows are sorted and shown; the first search waits for them.
    m_searchTexts = std::make_shared<SearchTexts>();
    auto build = [texts = m_searchTexts, entries = m_entries, labels = m_labels,
                  rows = m_yearRows] {
        texts->texts.reserve(rows.size());
        texts->letters.reserve(rows.size());
        for (int position : rows) {
            if (texts->stop.load(std::memory_order_relaxed)) return;
            texts->texts.push_back(searchText((*entries)[static_cast<size_t>(position)], labels));
            texts->letters.push_back(letterMask(texts->texts.back()));
        }
    };
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(build));
    m_searchTextsReady = task->get_future();
    if (!textBuilder().post([task] { (*task)(); })) (*task)();  // no thread to build them on
}

JournalTableIndex::~JournalTableIndex() { stopSearchTexts(); }

JournalTableIndex& JournalTableIndex::operator=(JournalTableIndex&& other) noexcept {
    if (this == &other) return *this;
    stopSearchTexts();  // the texts of the data being replaced are not needed any more
    m_fiscalYear = other.m_fiscalYear;
    m_entries = std::move(other.m_entries);
    m_labels = std::move(other.m_labels);
    m_moneyAccounts = std::move(other.m_moneyAccounts);
    m_reversed = std::move(other.m_reversed);
    m_yearRows = std::move(other.m_yearRows);
    m_searchTexts = std::move(other.m_searchTexts);
    m_searchTextsReady = std::move(other.m_searchTextsReady);
    m_sorted = std::move(other.m_sorted);
    m_sortedBy = other.m_sortedBy;
    return *this;
}

void JournalTableIndex::waitForSearchTexts() {
    if (!m_searchTextsReady.valid()) return;
    std::future<void> ready = std::move(m_searchTextsReady);
    ready.get();  // a failed build fails here, on the caller's thread
}

void JournalTableIndex::stopSearchTexts() {
    if (!m_searchTextsReady.valid()) return;
    m_searchTexts->stop = true;
    m_searchTextsReady.wait();
    m_searchTextsReady = std::future<void>();
}

QString JournalTableIndex::accountLabel(const QString& number) const {
    const auto it = m_labels.constFind(number);
    return it == m_labels.constEnd() ? number : *it;
}

bool JournalTableIndex::less(int column, int a, int b) const {
    const JournalEntry& ea = (*m_entries)[static_cast<size_t>(m_yearRows[static_cast<size_t>(a)])];
    const JournalEntry& eb = (*m_entries)[static_cast<size_t>(m_yearRows[static_cast<size_t>(b)])];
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
            return accountsKey(ea) < accountsKey(eb);
        case 4:
            return ea.description.toLower() < eb.description.toLower();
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
        // The keys side by side, so the sort does not chase every booking for each comparison;
        // the order is that of less().
        struct Key {
            const QString* text = nullptr;  // the booking's field, or one of built
            quint64 head = 0;  // units 1-4 after the start all keys share, see packHead
            quint64 next = 0;  // units 5-8
            double number = 0;
            qint64 id = 0;
            int position = 0;
        };
        std::vector<Key> keys(m_yearRows.size());
        // The keys that are no field of the booking; reserved whole, as the keys point into it.
        std::vector<QString> built;
        if (sortColumn == 3 || sortColumn == 4) built.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            const JournalEntry& e = (*m_entries)[static_cast<size_t>(m_yearRows[i])];
            Key& k = keys[i];
            k.position = static_cast<int>(i);
            switch (sortColumn) {
                case 0:
                    k.text = &e.docNumber;
                    break;
                case 1:
                    k.text = &e.bookingDate;
                    k.id = e.id.value_or(0);
                    break;
                case 2:
                    k.text = &e.accountChannel;
                    break;
                case 3:
                    k.text = &built.emplace_back(accountsKey(e));
                    break;
                case 4:
                    k.text = &built.emplace_back(e.description.toLower());
                    break;
                case 5:
                    k.text = &e.taxCase;
                    break;
                case 6:
                    k.number = e.netAmount;
                    break;
                case 7:
                    k.number = e.taxAmount;
                    break;
                default:
                    k.number = e.grossAmount;
                    break;
            }
        }
        const bool numeric = sortColumn >= 6;
        if (!numeric && !keys.empty()) {
            // Most comparisons are decided by the first few characters after the prefix that
            // all keys share ("BU-2025-", "2025-"), compared as two numbers.
            const QString& first = *keys.front().text;
            qsizetype shared = first.size();
            for (const Key& k : keys) {
                shared = std::min(shared, k.text->size());
                const QChar* a = first.constData();
                const QChar* b = k.text->constData();
                qsizetype i = 0;
                while (i < shared && a[i] == b[i]) ++i;
                shared = i;
            }
            for (Key& k : keys) {
                k.head = packHead(*k.text, shared);
                k.next = packHead(*k.text, shared + 4);
            }
        }
        const auto keyLess = [numeric](const Key& a, const Key& b) {
            if (numeric) return a.number < b.number;
            if (a.head != b.head) return a.head < b.head;
            if (a.next != b.next) return a.next < b.next;
            const int byText = QtPrivate::compareStrings(*a.text, *b.text, Qt::CaseSensitive);
            if (byText != 0) return byText < 0;
            return a.id < b.id;  // 0 for every column but the date
        };
        // The journal's own order often is the shown one already (numbers are drawn as the
        // bookings are made). Only without equal keys is that the one order std::sort gives.
        const auto sortBy = [&keys](const auto& shownBefore) {
            const auto notBefore = [&shownBefore](const Key& a, const Key& b) {
                return !shownBefore(a, b);
            };
            if (std::adjacent_find(keys.begin(), keys.end(), notBefore) == keys.end()) return;
            std::sort(keys.begin(), keys.end(), shownBefore);
        };
        // Descending swaps the arguments: negating the result would break the strict weak
        // ordering std::sort relies on as soon as two keys are equal.
        if (ascending) {
            sortBy(keyLess);
        } else {
            sortBy([&keyLess](const Key& a, const Key& b) { return keyLess(b, a); });
        }
        for (size_t i = 0; i < keys.size(); ++i) m_sorted[i] = keys[i].position;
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
    // The texts are searched in the order they lie in memory, the sorted order only picks the
    // matches up after: a walk in sorted order would jump through memory for every row.
    std::vector<char> matches;
    if (!query.isEmpty()) {
        waitForSearchTexts();
        const std::vector<QString>& texts = m_searchTexts->texts;
        const std::vector<quint64>& letters = m_searchTexts->letters;
        const quint64 wanted = letterMask(query);
        // One character with a bit of its own is answered by the masks alone.
        const bool maskDecides = query.size() == 1 && letterBit(query[0].unicode()) < kOwnBits;
        matches.resize(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            matches[i] = (letters[i] & wanted) == wanted && (maskDecides || texts[i].contains(query));
        }
    }
    std::vector<int> shown;
    shown.reserve(sorted.size());
    for (int position : sorted) {
        if (!query.isEmpty() && !matches[static_cast<size_t>(position)]) continue;
        const int entry = m_yearRows[static_cast<size_t>(position)];
        const JournalEntry& e = (*m_entries)[static_cast<size_t>(entry)];
        if (!allChannels && e.accountChannel != filter.channel) continue;
        if (onlyOpen && e.isLocked) continue;
        if (onlyLocked && !e.isLocked) continue;
        shown.push_back(entry);
    }
    return shown;
}

}  // namespace kassolto
