/*
 * Paints the cells of the contacts table and turns mouse and tooltip events in its actions column
 * into edit and delete. Row highlights come from the shared marks, which hold contact ids, so they
 * follow a contact when rows are sorted. actionRect is the one source of the icons' geometry:
 * painting, hit testing and tooltips all use it and stay aligned. A click needs a press and a
 * release on the same icon of the same cell; then actionClicked is emitted with the row's contact.
 */
#include "screens/contacts_table_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "services/contacts_list.h"
#include "services/contacts_table_layout.h"
#include "theme/app_theme.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

constexpr QRgb kSelectedBackground = 0xFFE0F2FE;
constexpr QRgb kHoveredBackground = AppTheme::kSecondaryContainer;
constexpr QRgb kDivider = AppTheme::kOutlineVariant;
constexpr int kCellPadding = 10;
constexpr qreal kCellFontPx = 12.5;

}  // namespace

ContactsTableDelegate::ContactsTableDelegate(const ContactsTableModel* model,
                                             const ContactsTableMarks* marks, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_marks(marks) {}

QSize ContactsTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {100, ContactsTableLayout::kRowHeight};
}

// Centres the two square buttons side by side, edit first. With a kButtonSize of 32, for example,
// a cell from x = 0 with width 100 gives left = (100 - 64) / 2 = 18, so edit starts at 18 and
// delete at 50. In a cell narrower than both, the pair sticks out on the left and right.
QRect ContactsTableDelegate::actionRect(const QRect& cell, ContactRowAction action) {
    const int left = cell.left() + (cell.width() - 2 * kButtonSize) / 2;
    const int top = cell.top() + (cell.height() - kButtonSize) / 2;
    const int slot = action == ContactRowAction::Edit ? 0 : 1;
    return {left + slot * kButtonSize, top, kButtonSize, kButtonSize};
}

std::optional<ContactRowAction> ContactsTableDelegate::actionAt(const QRect& cell,
                                                                const QPoint& pos) {
    for (ContactRowAction action : {ContactRowAction::Edit, ContactRowAction::Delete}) {
        // Cut to the cell because paint clips there too: a part of an icon that is not drawn
        // cannot be clicked.
        if (actionRect(cell, action).intersected(cell).contains(pos)) return action;
    }
    return std::nullopt;
}

// Only stores the state for the next paint. It requests no repaint, so the caller has to do that
// for the old and the new cell.
void ContactsTableDelegate::setHoveredAction(const QModelIndex& index,
                                             std::optional<ContactRowAction> action) {
    m_hoveredIndex = index;
    m_hoveredAction = action;
}

void ContactsTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    if (!index.isValid()) return;
    const ContactRecord& contact = m_model->contactAt(index.row());
    const QRect cell = option.rect;
    const int column = index.column();
    // The check for an id comes first because two empty optionals compare equal: without it, every
    // contact lacking an id would look selected while nothing is selected. Selection wins over
    // hover.
    const bool selected = contact.id && m_marks->selected == contact.id;
    const bool hovered = !selected && contact.id && m_marks->hovered == contact.id;

    painter->save();
    painter->setClipRect(cell);
    if (selected) {
        painter->fillRect(cell, AppTheme::color(kSelectedBackground));
    } else if (hovered) {
        painter->fillRect(cell, AppTheme::color(kHoveredBackground));
    }
    // Drawn after the background, so the line stays visible on highlighted rows. QRect::bottom()
    // is the last pixel row inside the cell: 39 for a cell of height 40 at y = 0.
    painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1),
                      AppTheme::color(kDivider));

    if (column == ContactsList::kActionsColumn) {
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal dpr = painter->device()->devicePixelRatioF();
        for (ContactRowAction action : {ContactRowAction::Edit, ContactRowAction::Delete}) {
            const QRect box = actionRect(cell, action);
            const QColor color = AppTheme::color(
                action == ContactRowAction::Edit ? AppTheme::kPrimary : AppTheme::kError);
            // The halo is the icon's own colour at an alpha of 28 of 255, about 11 percent, so the
            // row's background shows through.
            if (m_hoveredIndex == index && m_hoveredAction == action) {
                QColor halo = color;
                halo.setAlpha(28);
                painter->setPen(Qt::NoPen);
                painter->setBrush(halo);
                painter->drawRoundedRect(box.adjusted(2, 2, -2, -2), 8, 8);
            }
            const QPixmap icon =
                symbolPixmap(action == ContactRowAction::Edit ? Symbol::Edit : Symbol::Delete,
                             color, kIconSize, false, dpr);
            painter->drawPixmap(box.left() + (box.width() - kIconSize) / 2,
                                box.top() + (box.height() - kIconSize) / 2, icon);
        }
    } else {
        const QFont font = AppTheme::font(option.font, kCellFontPx, ContactsList::isBold(column));
        painter->setFont(font);
        painter->setPen(AppTheme::color(AppTheme::kOnSurface));
        // Leaves out the padding and the divider's pixel. A cell 100 px wide keeps 80 for text;
        // one of 15 px would give -5, which is raised to 0 for eliding.
        const QRect content = cell.adjusted(kCellPadding, 0, -kCellPadding, -1);
        const QFontMetrics fm(font);
        // Drawn as plain text: stored names never act as markup.
        painter->drawText(content, ContactsTableModel::columnAlignment(column) | Qt::TextSingleLine,
                          fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                        std::max(0, content.width())));
    }
    painter->restore();
}

// Returning true marks the event as handled here; false leaves it to the view. Events outside the
// actions column and buttons other than the left one are not taken.
bool ContactsTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                        const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (!index.isValid() || index.column() != ContactsList::kActionsColumn) return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
        event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const std::optional<ContactRowAction> action =
        actionAt(option.rect, mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        // Remembered for the release. A press beside the icons stores an empty action, which
        // cannot become a click.
        m_pressedIndex = index;
        m_pressedAction = action;
        return false;  // the press still selects the row
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The second press of a double click starts nothing: one click, one action.
        m_pressedAction.reset();
        return action.has_value();
    }
    // Pressing on edit and releasing on delete does nothing. In a double click the first release
    // emits, the second press clears the stored action, and the second release therefore finds no
    // match.
    const bool clicked = action && m_pressedIndex == index && m_pressedAction == action;
    m_pressedAction.reset();
    // A release on an icon counts as handled even when it completes no click.
    if (!clicked) return action.has_value();
    emit actionClicked(m_model->contactAt(index.row()), *action);
    return true;
}

// Shows a tooltip for each icon; the other columns keep the default behaviour. Between the icons a
// tip still showing is hidden.
bool ContactsTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (!event || !view || !index.isValid() || event->type() != QEvent::ToolTip ||
        index.column() != ContactsList::kActionsColumn) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const std::optional<ContactRowAction> action = actionAt(option.rect, event->pos());
    if (!action) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // The icon's rectangle is passed along, so the tip disappears once the mouse leaves that icon,
    // even within the same cell.
    QToolTip::showText(event->globalPos(), ContactsTableModel::actionToolTip(*action),
                       view->viewport(), actionRect(option.rect, *action));
    return true;
}

}  // namespace kassolto
