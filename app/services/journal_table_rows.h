#pragma once

#include <QHash>
#include <QString>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/journal_entry.h"

namespace kassolto {

// What the journal table shows of the fiscal year: journal ("ALL", "BANK", "CASH"), lock status
// ("ALL", "OPEN", "LOCKED") and the search text.
struct JournalTableFilter {
    QString channel = QStringLiteral("ALL");
    QString status = QStringLiteral("ALL");
    QString query;
};

// The shown texts and sort keys of the journal table's columns.
class JournalTableRules {
  public:
    static constexpr int kColumnCount = 10;
    static constexpr int kActionsColumn = 9;

    // Number, blank and repaired name of the first account with that number; else the number.
    static QString accountLabel(const std::vector<AccountItem>& accounts, const QString& number);
    static QString channelLabel(const QString& channel);
    static QString taxLabel(const QString& taxCase);
    static bool isSortable(int column) { return column >= 0 && column < kActionsColumn; }
};

// The fiscal year's bookings prepared once per load: each row's lower-case search text (built on
// a thread of its own, the first search waits for it). Searching and filtering then only
// compare prepared texts, and the sorted order is kept until the sort or the data changes, so a
// keystroke does not sort again. Nothing in it touches widgets: a load builds it on its worker
// thread.
class JournalTableIndex {
  public:
    static constexpr int kDefaultSortColumn = 0;
    static constexpr bool kDefaultSortAscending = false;

    JournalTableIndex() = default;
    JournalTableIndex(JournalTableIndex&&) = default;
    JournalTableIndex& operator=(JournalTableIndex&& other) noexcept;
    ~JournalTableIndex();

    void load(int fiscalYear, std::shared_ptr<const std::vector<JournalEntry>> entries,
              const std::vector<AccountItem>& accounts);

    // Positions in entries() of the rows to show, in shown order.
    std::vector<int> rows(const JournalTableFilter& filter, int sortColumn, bool ascending);
    // Sorts ahead, so the first rows() in that order does not wait for it.
    void prepareSort(int sortColumn, bool ascending) { sortedYearRows(sortColumn, ascending); }

    const std::vector<JournalEntry>& entries() const { return *m_entries; }
    const std::shared_ptr<const std::vector<JournalEntry>>& sharedEntries() const {
        return m_entries;
    }
    // What the index built beyond the lists it was handed (the search texts): holding it keeps
    // that alive after the index goes, so the holder decides which thread frees it.
    std::shared_ptr<const void> builtData() const { return m_searchTexts; }
    int fiscalYear() const { return m_fiscalYear; }
    // Positions in entries() of the fiscal year's bookings, in entries' order.
    const std::vector<int>& yearRows() const { return m_yearRows; }
    // The same as JournalTableRules::accountLabel over the loaded accounts.
    QString accountLabel(const QString& number) const;
    // A BANK or CASH account of the loaded ones.
    bool isMoneyAccount(const QString& number) const { return m_moneyAccounts.contains(number); }
    // A booking that a row of the whole journal reverses.
    bool isReversed(qint64 id) const { return m_reversed.contains(id); }

    // Key comparison of one column over two year rows (positions into the year list).
    bool less(int column, int a, int b) const;

  private:
    const std::vector<int>& sortedYearRows(int sortColumn, bool ascending);
    void waitForSearchTexts();
    void stopSearchTexts();

    int m_fiscalYear = 0;
    std::shared_ptr<const std::vector<JournalEntry>> m_entries =
        std::make_shared<const std::vector<JournalEntry>>();
    QHash<QString, QString> m_labels;
    QHash<QString, bool> m_moneyAccounts;
    QHash<qint64, bool> m_reversed;
    std::vector<int> m_yearRows;  // positions in entries() of the year's bookings
    // Each year row's searched texts, lower case; complete once m_searchTextsReady is done.
    struct SearchTexts {
        std::vector<QString> texts;
        // Per text, which characters occur (see letterBit): a query with a character the text
        // lacks is ruled out without reading the text.
        std::vector<quint64> letters;
        std::atomic<bool> stop{false};  // the texts are not needed any more
    };
    std::shared_ptr<SearchTexts> m_searchTexts = std::make_shared<SearchTexts>();
    std::future<void> m_searchTextsReady;
    std::vector<int> m_sorted;  // positions into m_yearRows
    std::optional<std::pair<int, bool>> m_sortedBy;
};

}  // namespace kassolto
