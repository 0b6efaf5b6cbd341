#pragma once

#include "screens/table_header_base.h"

namespace kassolto {

// The journal table's header: bold titles, the sort arrow, a tap to sort and at every cell's
// right edge a 10 px handle that drags the column border.
class JournalTableHeader : public TableHeaderBase {
    Q_OBJECT
  public:
    explicit JournalTableHeader(QWidget* parent = nullptr);

    // The column whose handle lies under the point, -1 when none.
    using TableHeaderBase::handleAt;
    using TableHeaderBase::isDragging;

    // The columns are fixed: a change of the rows (a search) leaves nothing to lay out.
    void doItemsLayout() override;

  signals:
    // A drag update: dx screen pixels on the handle of the column.
    void handleDragged(int column, double dx);

  protected:
    bool isSortable(int column) const override;
    void handleMoved(int column, double dx) override { emit handleDragged(column, dx); }
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace kassolto
