/*
 * Declares the item delegate that ContactsTableView installs on itself. The view passes it the
 * icon under the mouse through setHoveredAction, and asks the static actionAt whether a point lies
 * on an icon. The model and the marks come in as const pointers, so the delegate can read them but
 * not change them.
 */
#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <optional>

#include "screens/contacts_table_model.h"

namespace kassolto {

// Paints every cell of the contacts table (texts, selection and hover, the two action icons)
// and takes the clicks on the icons; no widget per row.
class ContactsTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int kButtonSize = 32;
    static constexpr int kIconSize = 19;

    ContactsTableDelegate(const ContactsTableModel* model, const ContactsTableMarks* marks,
                          QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static QRect actionRect(const QRect& cell, ContactRowAction action);
    // Empty when the point hits neither icon. The cell rectangle and the point must be in the same
    // coordinates; the view passes visualRect(index) and the mouse position in the viewport.
    static std::optional<ContactRowAction> actionAt(const QRect& cell, const QPoint& pos);
    void setHoveredAction(const QModelIndex& index, std::optional<ContactRowAction> action);

  signals:
    void actionClicked(const ContactRecord& contact, ContactRowAction action);

  private:
    const ContactsTableModel* m_model;
    const ContactsTableMarks* m_marks;
    // A persistent index becomes invalid when the model resets, so after
    // ContactsTableModel::setRows it no longer points at a row.
    QPersistentModelIndex m_pressedIndex;
    std::optional<ContactRowAction> m_pressedAction;
    QPersistentModelIndex m_hoveredIndex;
    std::optional<ContactRowAction> m_hoveredAction;
};

}  // namespace kassolto
