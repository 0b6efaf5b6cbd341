/*
 * Applies one set of behaviour and scrolling settings to a table view, leaving only the row height
 * and the vertical scroll bar policy to the caller.
 */
#include "screens/data_table_view_setup.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace kassolto {

void setUpDataTableView(QTableView* view, int rowHeight, Qt::ScrollBarPolicy verticalBar) {
    view->setFrameShape(QFrame::NoFrame);
    view->setShowGrid(false);
    view->setWordWrap(false);
    // Turns off Qt's own selection; ContactsTableView, for one, keeps its marks itself.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setAutoScroll(false);  // a click must not scroll its cell into view
    view->setMouseTracking(true);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(verticalBar);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum could be larger than rowHeight, so it is lowered before the height
    // is set.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    // One step moves half a row, for example 20 px for rows of 40.
    view->verticalScrollBar()->setSingleStep(rowHeight / 2);
}

}  // namespace kassolto
