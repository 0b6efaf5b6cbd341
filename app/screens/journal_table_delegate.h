#pragma once

#include <QCache>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <optional>

#include "screens/journal_table_model.h"

namespace kassolto {

// Paints every cell of the journal table (number tag, lock icon, selection and hover bar, the
// action icons) and takes the clicks on the action icons; no widget per row.
class JournalTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int kButtonWidth = 34;
    static constexpr int kButtonHeight = 32;
    static constexpr int kIconSize = 19;
    static constexpr int kBarWidth = 5;

    JournalTableDelegate(const JournalTableModel* model, const JournalTableMarks* marks,
                         QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The action button of the row's action cell at a point, if any.
    std::optional<JournalRowAction> actionAt(const QRect& cell, const JournalEntry& entry,
                                             const QPoint& pos) const;
    QRect actionRect(const QRect& cell, const JournalEntry& entry, JournalRowAction action) const;
    // The button under the pointer, drawn raised.
    void setHoveredAction(const QModelIndex& index, std::optional<JournalRowAction> action);
    // Drawn cells are kept until the rows' bookings, the font, the colours or the style change.
    void clearCellCache();

  signals:
    // A click on an action icon: the row's booking as shown.
    void actionClicked(const JournalEntry& entry, JournalRowAction action);

  private:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const JournalEntry& entry, bool selected, bool hovered) const;

    // A drawn cell: the booking by address (the model's entries stay put until it resets), the
    // column and the cell's size; the rows marked by hover or selection are never kept.
    struct CellKey {
        const JournalEntry* entry;
        int column;
        QSize size;
        int scale;
        bool operator==(const CellKey&) const = default;
        friend size_t qHash(const CellKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.entry, key.column, key.size.width(), key.size.height(),
                              key.scale);
        }
    };

    const JournalTableModel* m_model;
    const JournalTableMarks* m_marks;
    QPersistentModelIndex m_pressedIndex;
    std::optional<JournalRowAction> m_pressedAction;
    QPersistentModelIndex m_hoveredIndex;
    std::optional<JournalRowAction> m_hoveredAction;
    mutable QCache<CellKey, QPixmap> m_cells;  // cost in KiB
};

}  // namespace kassolto
