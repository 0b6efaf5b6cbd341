#pragma once

#include <QHeaderView>

namespace kassolto {

// The contacts table's header: bold titles with the sort arrow, a click on a label to sort and
// at every cell's right edge a 9 px strip that drags the column's width.
class ContactsTableHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit ContactsTableHeader(QWidget* parent = nullptr);

    void setSortState(int column, bool ascending);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // The column whose drag strip lies under the point, -1 when none.
    int dragStripAt(const QPoint& pos) const;
    // The centre of a column's drag strip in header coordinates (tests).
    QPoint dragStripCenter(int column) const;

  signals:
    void sortRequested(int column);
    // A drag update: dx screen pixels on the divider of the column.
    void dividerDragged(int column, double dx);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

  private:
    int m_sortColumn = 1;
    bool m_sortAscending = true;
    int m_dragColumn = -1;
    double m_lastX = 0;
    int m_pressedSection = -1;
    int m_hoveredStrip = -1;
};

}  // namespace kassolto
