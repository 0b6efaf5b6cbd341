/*
 * Sets up and paints the header of the contacts table on top of TableHeaderBase. The base class
 * gets the sizes and the initial sort, ascending by column 1, and asks back through isSortable and
 * paintSection. Titles and sortability come from ContactsList and the alignment from
 * ContactsTableModel, so header and cells line up.
 */
#include "screens/contacts_table_header.h"

#include <QPainter>

#include "screens/contacts_table_model.h"
#include "services/contacts_list.h"
#include "services/contacts_table_layout.h"
#include "theme/app_theme.h"

namespace kassolto {

namespace {

constexpr int kPadding = 10;
constexpr qreal kHeaderFontPx = 12.5;

}  // namespace

ContactsTableHeader::ContactsTableHeader(QWidget* parent)
    : TableHeaderBase({.objectName = QStringLiteral("contactsTableHeader"),
                       .height = ContactsTableLayout::kHeaderHeight,
                       .handleWidth = ContactsTableLayout::kDragStrip,
                       .sortColumn = 1,
                       .sortAscending = true,
                       .releaseOnHandleSorts = false},
                      parent) {}

bool ContactsTableHeader::isSortable(int column) const {
    return ContactsList::isSortable(column);
}

// With the 9 px strip, a section at x 100 that is 80 wide ends before 180, its strip covers 171 to
// 179 and the result is 180 - 5 = 175, the x where paintSection draws the divider.
QPoint ContactsTableHeader::dragStripCenter(int column) const {
    const int right = sectionViewportPosition(column) + sectionSize(column);
    return {right - (ContactsTableLayout::kDragStrip + 1) / 2, height() / 2};
}

void ContactsTableHeader::paintSection(QPainter* painter, const QRect& rect,
                                       int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, AppTheme::color(AppTheme::kSurfaceContainerHighest));
    // The sort mark needs both conditions, so a column that cannot be sorted shows none even if it
    // is the current sort column.
    const bool sorted = logicalIndex == sortColumn() && ContactsList::isSortable(logicalIndex);
    // The label leaves the drag strip's 8 px free on the right.
    const QRect area = rect.adjusted(kPadding, 0, -ContactsTableLayout::kLabelGap - kPadding, -1);
    paintTitle(painter, rect, area, kHeaderFontPx, ContactsList::columnTitle(logicalIndex),
               ContactsTableModel::columnAlignment(logicalIndex), sorted);

    // The divider in the middle of the drag strip.
    const bool active = isHandleActive(logicalIndex);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the edge behind
    // it.
    const int stripLeft = rect.right() + 1 - ContactsTableLayout::kDragStrip;
    const int lineX = stripLeft + ContactsTableLayout::kDragStrip / 2;
    // An active divider grows from 1 to 3 px and starts one pixel further left, so it stays
    // centred on lineX.
    painter->fillRect(
        QRect(lineX - (active ? 1 : 0), rect.top() + 10, active ? 3 : 1, rect.height() - 20),
        AppTheme::color(active ? AppTheme::kPrimary : AppTheme::kOutline));
    painter->restore();
}

}  // namespace kassolto
