#pragma once

#include <Qt>

class QTableView;

namespace kassolto {

// The settings the data tables' views share: no grid, no selection or editing of Qt's own,
// per-pixel scrolling, a horizontal scroll bar always shown and fixed rows of rowHeight.
void setUpDataTableView(QTableView* view, int rowHeight, Qt::ScrollBarPolicy verticalBar);

}  // namespace kassolto
