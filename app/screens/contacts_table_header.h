#pragma once

#include "screens/table_header_base.h"

namespace kassolto {

// The contacts table's header: bold titles with the sort arrow, a click on a label to sort and
// at every cell's right edge a 9 px strip that drags the column's width.
class ContactsTableHeader : public TableHeaderBase {
    Q_OBJECT
  public:
    explicit ContactsTableHeader(QWidget* parent = nullptr);

    // The column whose drag strip lies under the point, -1 when none.
    int dragStripAt(const QPoint& pos) const { return handleAt(pos); }
    // The centre of a column's drag strip in header coordinates (tests).
    QPoint dragStripCenter(int column) const;

  signals:
    // A drag update: dx screen pixels on the divider of the column.
    void dividerDragged(int column, double dx);

  protected:
    bool isSortable(int column) const override;
    void handleMoved(int column, double dx) override { emit dividerDragged(column, dx); }
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace kassolto
