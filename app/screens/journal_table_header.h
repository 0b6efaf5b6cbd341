#pragma once

#include <QHeaderView>

namespace kassolto {

// The journal table's header: bold titles, the sort arrow, a tap to sort and at every cell's
// right edge a 10 px handle that drags the column border.
class JournalTableHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit JournalTableHeader(QWidget* parent = nullptr);

    void setSortState(int column, bool ascending);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // The column whose handle lies under the point, -1 when none.
    int handleAt(const QPoint& pos) const;
    bool isDragging() const { return m_dragColumn >= 0; }

  signals:
    void sortRequested(int column);
    // A drag update: dx screen pixels on the handle of the column.
    void handleDragged(int column, double dx);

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
    int m_sortColumn = 0;
    bool m_sortAscending = false;
    int m_dragColumn = -1;
    double m_lastX = 0;
    int m_pressedSection = -1;
    int m_hoveredHandle = -1;
};

}  // namespace kassolto
