/*
 * Paints the journal table's header sections and tells which columns can be sorted; the sort state
 * and the title drawing come from the base class, set up here to start on column 0 in descending
 * order. Titles and alignments are read from the model's static functions, so the header and its
 * cells stay in line.
 */
#include "screens/journal_table_header.h"

#include <QPainter>

#include "screens/journal_table_model.h"
#include "services/journal_table_layout.h"
#include "services/journal_table_rows.h"
#include "theme/app_theme.h"

namespace kassolto {

namespace {

constexpr int kPadding = 10;
constexpr qreal kHeaderFontPx = 13;

}  // namespace

JournalTableHeader::JournalTableHeader(QWidget* parent)
    : TableHeaderBase({.objectName = QStringLiteral("journalTableHeader"),
                       .height = JournalTableLayout::kHeaderHeight,
                       .handleWidth = JournalTableLayout::kHandleWidth,
                       .sortColumn = 0,
                       .sortAscending = false,
                       .releaseOnHandleSorts = true},
                      parent) {}

// The base class lays out only without a model or while the section count differs from the model's
// columns.
void JournalTableHeader::doItemsLayout() {
    // The model's row changes reach the header too and would repaint it on every keystroke.
    if (model() && count() == model()->columnCount(rootIndex())) return;
    TableHeaderBase::doItemsLayout();
}

bool JournalTableHeader::isSortable(int column) const {
    return JournalTableRules::isSortable(column);
}

void JournalTableHeader::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    painter->fillRect(rect, AppTheme::color(AppTheme::kSurfaceContainerHighest));
    const bool sorted = logicalIndex == sortColumn() && JournalTableRules::isSortable(logicalIndex);
    // The title ends 2 px before the handle: with a 10 px handle, a section from x 0 to 99 leaves
    // x 10 to 87.
    const QRect area = rect.adjusted(kPadding, 0, -JournalTableLayout::kHandleWidth - 2, -1);
    paintTitle(painter, rect, area, kHeaderFontPx, JournalTableModel::columnTitle(logicalIndex),
               JournalTableModel::columnAlignment(logicalIndex), sorted);

    // The drag handle: a short vertical bar in the last 10 px.
    const bool active = isHandleActive(logicalIndex);
    // For that same section the bar starts at x 99 - 5 = 94.
    const int barX = rect.right() - JournalTableLayout::kHandleWidth / 2;
    painter->fillRect(QRect(barX, rect.center().y() - 8, active ? 3 : 2, 16),
                      AppTheme::color(active ? AppTheme::kPrimary : AppTheme::kOutline));
    painter->restore();
}

}  // namespace kassolto
