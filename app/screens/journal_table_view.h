#pragma once

#include <QMargins>
#include <QSize>
#include <QTableView>

namespace kassolto {

class JournalTableDelegate;
class JournalTableModel;
struct JournalTableMarks;

// The journal table's view: rows of 46 px, both scroll bars always on, hover and selection as
// ids (only repainted), Arrow Up and Down move the selection.
class JournalTableView : public QTableView {
    Q_OBJECT
  public:
    JournalTableView(JournalTableModel* model, JournalTableDelegate* delegate,
                     JournalTableMarks* marks, QWidget* parent = nullptr);

  signals:
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    void selectionMoveRequested(int delta);
    void widthChanged();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

  private:
    void updateHover(const QPoint& pos);

    JournalTableModel* m_model;
    JournalTableDelegate* m_delegate;
    JournalTableMarks* m_marks;
    // What the last geometry update was computed from.
    struct GeometryInputs {
        int rows = -1;
        int columnsLength = -1;
        int rowsLength = -1;
        int headerHeight = -1;
        QSize viewport;
        QSize maximumViewport;
        QMargins margins;
        bool rightToLeft = false;
        bool operator==(const GeometryInputs&) const = default;
    };
    GeometryInputs m_geometryInputs;
};

}  // namespace kassolto
