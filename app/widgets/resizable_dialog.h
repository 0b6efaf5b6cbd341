#pragma once

#include <QDialog>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QSizeF>

#include "widgets/resizable_dialog_geometry.h"

class QFrame;
class QToolButton;

namespace kassolto {

class ResizeHandle;

// The frame of the large dialogs: a panel centred over the window that the user moves by its
// header and resizes by its right edge, bottom edge and lower right corner, always inside the
// window. Size and position live only as long as the dialog.
class ResizableDialog : public QDialog {
    Q_OBJECT
  public:
    struct Options {
        qreal initialWidth = 880;
        qreal initialHeight = 600;
        qreal minWidth = 620;
        qreal minHeight = 320;
        QMargins contentPadding = QMargins(24, 16, 24, 16);
    };

    enum class Handle { None, Right, Bottom, Corner };

    // Takes ownership of title, content and actions. parent: any widget of the window to cover.
    ResizableDialog(QWidget* parent, QWidget* title, QWidget* content,
                    const QList<QWidget*>& actions, const Options& options);
    // With a plain-text heading as the title.
    ResizableDialog(QWidget* parent, const QString& title, QWidget* content,
                    const QList<QWidget*>& actions, const Options& options);
    ~ResizableDialog() override;

    QSizeF storedSize() const { return {m_width, m_height}; }
    QPointF dragOffset() const { return m_dragOffset; }
    // "right", "bottom", "corner" or "".
    QString activeHandle() const;
    bool isDraggingHeader() const { return m_isDraggingHeader; }
    // In the covered window's coordinates, whichever form the dialog has.
    QRect panelGeometry() const;
    // True: a translucent layer over the whole window holds the panel; false: the dialog window
    // is only the panel (where the window system does not composite).
    bool isOverlay() const { return m_overlay; }

    QFrame* panel() const { return m_panel; }
    QWidget* header() const { return m_header; }
    QToolButton* resetButton() const { return m_resetButton; }
    QToolButton* closeButton() const { return m_closeButton; }
    QWidget* footer() const { return m_footer; }  // nullptr without actions
    ResizeHandle* handle(Handle which) const;

    void resetGeometry();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    friend class ResizeHandle;
    void build(QWidget* title, QWidget* content, const QList<QWidget*>& actions);
    void coverHostWindow();
    void relayout();
    void placePanel(const QRect& rect);
    void setActiveHandle(Handle handle);
    void handleEntered(Handle handle);
    void handleLeft(Handle handle);
    void handleDragged(Handle handle, QPointF delta);
    void handleDragEnded();

    Options m_options;
    QWidget* m_host = nullptr;  // the top-level window covered
    qreal m_width;
    qreal m_height;
    QPointF m_dragOffset;
    Handle m_activeHandle = Handle::None;
    bool m_isDraggingHeader = false;
    QPointF m_lastHeaderPos;
    QSizeF m_largest;
    bool m_overlay = false;
    QRect m_shownPanel;  // in the covered window's coordinates

    QFrame* m_panel = nullptr;
    QWidget* m_header = nullptr;
    QToolButton* m_resetButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QWidget* m_footer = nullptr;
    ResizeHandle* m_rightHandle = nullptr;
    ResizeHandle* m_bottomHandle = nullptr;
    ResizeHandle* m_cornerHandle = nullptr;
};

// One of the three resize strips over the panel's edges.
class ResizeHandle : public QWidget {
    Q_OBJECT
  public:
    ResizeHandle(ResizableDialog* dialog, ResizableDialog::Handle which, QWidget* parent);
    ResizableDialog::Handle which() const { return m_which; }
    bool isActive() const;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    ResizableDialog* m_dialog;
    ResizableDialog::Handle m_which;
    bool m_dragging = false;
    QPointF m_lastPos;
};

}  // namespace kassolto
