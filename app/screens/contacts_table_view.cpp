/*
 * Turns mouse events on the contacts table into row signals and hover marks. Moves go through
 * updateHover, which writes the hovered id into the shared marks and the hovered icon into the
 * delegate, then repaints. Presses and double clicks are reported as row numbers, and clicks on
 * the icons are left to the delegate through the base class. Mouse tracking is switched on by
 * setUpDataTableView; without it, moves would arrive only while a button is held.
 */
#include "screens/contacts_table_view.h"

#include <QMouseEvent>

#include "screens/contacts_table_delegate.h"
#include "screens/contacts_table_model.h"
#include "screens/data_table_view_setup.h"
#include "services/contacts_list.h"
#include "services/contacts_table_layout.h"

namespace kassolto {

ContactsTableView::ContactsTableView(ContactsTableModel* model, ContactsTableDelegate* delegate,
                                     ContactsTableMarks* marks, QWidget* parent)
    : QTableView(parent), m_model(model), m_delegate(delegate), m_marks(marks) {
    setObjectName(QStringLiteral("contactsTableView"));
    setModel(model);
    setItemDelegate(delegate);
    setUpDataTableView(this, ContactsTableLayout::kRowHeight, Qt::ScrollBarAsNeeded);
}

void ContactsTableView::updateHover(const QPoint& pos) {
    const QModelIndex index = indexAt(pos);
    // Both stay empty when the mouse is below the last row or beside the columns, which clears the
    // previous hover.
    std::optional<qint64> hovered;
    std::optional<ContactRowAction> action;
    if (index.isValid()) {
        hovered = m_model->contactAt(index.row()).id;
        if (index.column() == ContactsList::kActionsColumn) {
            action = ContactsTableDelegate::actionAt(visualRect(index), pos);
        }
    }
    const bool changed = hovered != m_marks->hovered;
    m_marks->hovered = hovered;
    m_delegate->setHoveredAction(index, action);
    if (action) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    // Moving from one icon to the other keeps the same row id, so the actions column repaints even
    // when changed is false.
    if (changed || index.column() == ContactsList::kActionsColumn) viewport()->update();
}

void ContactsTableView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        setFocus(Qt::MouseFocusReason);
        // Emitted before the base class handles the press, so receivers run before the delegate
        // gets the event. A press on an icon also counts as a press on its row.
        emit rowPressed(index.row());
    }
    QTableView::mousePressEvent(event);
}

void ContactsTableView::mouseMoveEvent(QMouseEvent* event) {
    updateHover(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}

void ContactsTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // The second of two quick clicks on an icon arrives as a double click. It goes on to the
        // base class, so it does not count as a double click on the row.
        const bool onButton = index.column() == ContactsList::kActionsColumn &&
                              ContactsTableDelegate::actionAt(visualRect(index), pos);
        if (!onButton) {
            emit rowDoubleClicked(index.row());
            event->accept();
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}

void ContactsTableView::leaveEvent(QEvent* event) {
    if (m_marks->hovered) {
        m_marks->hovered.reset();
        // The invalid index and the empty action take the highlight off the icon as well, since no
        // further move event comes once the mouse is outside.
        m_delegate->setHoveredAction(QModelIndex(), std::nullopt);
        viewport()->update();
    }
    QTableView::leaveEvent(event);
}

void ContactsTableView::resizeEvent(QResizeEvent* event) {
    // The base class goes first, so receivers of widthChanged find the resize already handled.
    QTableView::resizeEvent(event);
    emit widthChanged();
}

}  // namespace kassolto
