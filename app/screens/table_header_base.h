#pragma once

#include <QHeaderView>

namespace kassolto {

// What the data tables' headers have in common: bold titles with the sort arrow, a click on a
// label to sort and at every cell's right edge a handle that drags the column's width.
class TableHeaderBase : public QHeaderView {
    Q_OBJECT
  public:
    struct Options {
        QString objectName;
        int height = 0;
        int handleWidth = 0;
        int sortColumn = 0;
        bool sortAscending = true;
        // Whether a click released over a handle still sorts.
        bool releaseOnHandleSorts = true;
    };

    void setSortState(int column, bool ascending);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

  signals:
    void sortRequested(int column);

  protected:
    TableHeaderBase(const Options& options, QWidget* parent);

    virtual bool isSortable(int column) const = 0;
    // A drag update: dx screen pixels on the handle of the column.
    virtual void handleMoved(int column, double dx) = 0;

    // The column whose handle lies under the point, -1 when none.
    int handleAt(const QPoint& pos) const;
    bool isDragging() const { return m_dragColumn >= 0; }
    int handleWidth() const { return m_options.handleWidth; }
    // The handle under the pointer or being dragged.
    bool isHandleActive(int column) const {
        return column == m_hoveredHandle || column == m_dragColumn;
    }
    // The title, elided into the area, and after it the sort arrow when sorted.
    void paintTitle(QPainter* painter, const QRect& rect, const QRect& area, qreal fontPx,
                    const QString& title, Qt::Alignment align, bool sorted) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

  private:
    Options m_options;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
    int m_dragColumn = -1;
    double m_lastX = 0;
    int m_pressedSection = -1;
    int m_hoveredHandle = -1;
};

}  // namespace kassolto
