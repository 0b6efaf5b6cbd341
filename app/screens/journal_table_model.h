#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <optional>
#include <vector>

#include "models/journal_entry.h"

namespace kassolto {

class JournalTableIndex;

// The buttons of a row's action column, in their order.
enum class JournalRowAction { Receipt, Reverse, Lock, Edit, Delete };

// The ids the rows are marked by; ids, not positions, so they survive sorting and reloads.
struct JournalTableMarks {
    std::optional<qint64> selected;
    std::optional<qint64> hovered;
};

// The filtered and sorted bookings of the journal table. DisplayRole is each cell's shown text,
// ToolTipRole the cell's tooltip (the accounts' names in column 3, the buttons' in column 9).
class JournalTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Role { EntryIdRole = Qt::UserRole + 1, LockedRole };

    explicit JournalTableModel(QObject* parent = nullptr);

    // Replaces the rows: positions into the index's entries, in shown order.
    void setRows(const JournalTableIndex* index, std::vector<int> rows);
    // Other rows of the same index, as a filter change gives them: the rows are exchanged
    // without a reset, so the view keeps its header and scroll bars and repaints only them.
    void filterRows(std::vector<int> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const JournalEntry& entryAt(int row) const;
    qint64 idAt(int row) const;
    int rowOfId(std::optional<qint64> id) const;  // -1 when not shown
    std::vector<qint64> ids() const;

    // reversed: a reversal of the booking exists, so it offers none.
    static std::vector<JournalRowAction> actionsFor(const JournalEntry& entry,
                                                    bool reversed = false);
    // The actions of a shown booking.
    std::vector<JournalRowAction> rowActions(const JournalEntry& entry) const;
    static QString actionToolTip(JournalRowAction action, const JournalEntry& entry);
    static QString columnTitle(int column);
    static Qt::Alignment columnAlignment(int column);

  private:
    const JournalTableIndex* m_index = nullptr;
    std::vector<int> m_rows;
};

}  // namespace kassolto
