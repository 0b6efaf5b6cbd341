/*
 * Runs a modal dialog whose panel is dragged by its header and resized by three strips. It takes
 * one of three forms: a dimmed layer over the host window, a window that is just the panel, or,
 * with no parent, an ordinary dialog. Pointer input changes the stored size and offset; relayout
 * then has ResizableDialogLayout derive the shown rectangle, and placePanel applies it to the
 * panel and its strips. ResizeHandle turns mouse events into deltas and reads the dialog's
 * m_activeHandle for its highlight. An event filter on the host keeps the dialog in step when the
 * window moves or resizes.
 */
#include "widgets/resizable_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/symbols.h"
#include "widgets/window_compositing.h"

namespace kassolto {

namespace {

constexpr int kEdgeThickness = 8;
// Smaller than the corner square, 14 against 22, so each edge strip runs 8 px under the corner
// handle and no dead spot is left between them.
constexpr int kEdgeEndGap = 14;
constexpr int kCornerSize = 22;
constexpr int kCornerSymbolSize = 14;
const QColor kBackdrop(0, 0, 0, 138);  // the usual dimming of a modal dialog

QFrame* dividerLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("resizableDialogDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(themed(QStringLiteral("background-color: @outline; border: none;")));
    return line;
}

QToolButton* headerButton(QWidget* parent, Symbol symbol, const QString& toolTip,
                          const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(symbolIcon(symbol, AppTheme::color(AppTheme::kOnSurfaceVariant), 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // Set here because a child without its own cursor would show the header's hand.
    button->setCursor(Qt::ArrowCursor);
    // Reachable by Tab, while a click leaves the keyboard focus in the content.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget* headingLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("resizableDialogTitle"));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(themed(QStringLiteral("color: @onSurface;")));
    return label;
}

// The sizes are qreal, so the casts drop any fraction: 880.0 and 600.0 read as 880×600.
QString resetToolTip(const ResizableDialog::Options& options) {
    return QStringLiteral("Größe & Position zurücksetzen (%1%2%3)")
        .arg(static_cast<qint64>(options.initialWidth))
        .arg(QChar(0x00D7))
        .arg(static_cast<qint64>(options.initialHeight));
}

}  // namespace

// The parent is replaced by its top-level window, which becomes both the dialog's parent and
// m_host. With a null parent m_host stays null and the dialog keeps its normal window frame.
ResizableDialog::ResizableDialog(QWidget* parent, QWidget* title, QWidget* content,
                                 const QList<QWidget*>& actions, const Options& options)
    : QDialog(parent ? parent->window() : nullptr),
      m_options(options),
      m_host(parent ? parent->window() : nullptr),
      m_width(options.initialWidth),
      m_height(options.initialHeight) {
    build(title, content, actions);
}

ResizableDialog::ResizableDialog(QWidget* parent, const QString& title, QWidget* content,
                                 const QList<QWidget*>& actions, const Options& options)
    : ResizableDialog(parent, headingLabel(title), content, actions, options) {}

ResizableDialog::~ResizableDialog() = default;

void ResizableDialog::build(QWidget* title, QWidget* content, const QList<QWidget*>& actions) {
    setObjectName(QStringLiteral("resizableDialog"));
    setModal(true);
    if (m_host) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        // With a compositor the dialog is the dimmed window area and the panel lies inside it.
        // Without one the clear area would turn the window black: the dialog is then just the
        // panel, placed where the panel would lie, and the window stays visible around it.
        m_overlay = WindowCompositing::isActive();
        if (m_overlay) setAttribute(Qt::WA_TranslucentBackground);
        // Qt removes the filter when the dialog is destroyed, so the host needs no cleanup.
        m_host->installEventFilter(this);
    } else {
        // Leaves exactly the initial size once compute takes off the margins: 880 + 2 * 16 = 912
        // wide and 600 + 32 = 632 high.
        resize(qRound(m_width + 2 * ResizableDialogLayout::kWindowMargin),
               qRound(m_height + 2 * ResizableDialogLayout::kWindowMargin));
    }

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("resizableDialogPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // Rounded corners need a clear backdrop; an opaque dialog window is a plain rectangle.
    m_panel->setStyleSheet(
        themed(QStringLiteral("#resizableDialogPanel { background-color: @surface; "
                              "border: 1px solid %1; border-radius: %2px; }")
                   .arg(m_host && !m_overlay ? QStringLiteral("#94a3b8")
                                             : QStringLiteral("@outlineVariant"))
                   .arg(m_host && !m_overlay ? 0 : 14)));
    auto* column = new QVBoxLayout(m_panel);
    // Keeps header, body and footer off the panel's 1 px border, which they could otherwise paint
    // over.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_header = new QWidget(m_panel);
    m_header->setObjectName(QStringLiteral("resizableDialogHeader"));
    m_header->setCursor(Qt::OpenHandCursor);
    m_header->installEventFilter(this);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(20, 12, 12, 12);
    headerRow->setSpacing(6);
    // Without a title the stretch takes its place, so the buttons stay at the right end.
    if (title) {
        title->setParent(m_header);
        headerRow->addWidget(title, 1);
    } else {
        headerRow->addStretch(1);
    }
    m_resetButton = headerButton(m_header, Symbol::AspectRatio, resetToolTip(m_options),
                                 QStringLiteral("resizableDialogReset"));
    m_closeButton = headerButton(m_header, Symbol::Close, QStringLiteral("Schließen"),
                                 QStringLiteral("resizableDialogClose"));
    headerRow->addWidget(m_resetButton);
    headerRow->addWidget(m_closeButton);
    connect(m_resetButton, &QToolButton::clicked, this, &ResizableDialog::resetGeometry);
    connect(m_closeButton, &QToolButton::clicked, this, &QDialog::reject);
    column->addWidget(m_header);
    column->addWidget(dividerLine(m_panel));

    auto* body = new QWidget(m_panel);
    body->setObjectName(QStringLiteral("resizableDialogBody"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(m_options.contentPadding);
    if (content) bodyLayout->addWidget(content);
    column->addWidget(body, 1);

    // With no actions neither the second divider nor the footer is made and m_footer stays null.
    if (!actions.isEmpty()) {
        column->addWidget(dividerLine(m_panel));
        m_footer = new QWidget(m_panel);
        m_footer->setObjectName(QStringLiteral("resizableDialogFooter"));
        auto* row = new QHBoxLayout(m_footer);
        row->setContentsMargins(20, 12, 20, 14);
        row->setSpacing(10);
        row->addStretch(1);
        for (QWidget* action : actions) row->addWidget(action);
        column->addWidget(m_footer);
    }

    // The strips are children of the panel but belong to no layout, so placePanel has to position
    // them by hand.
    m_rightHandle = new ResizeHandle(this, Handle::Right, m_panel);
    m_bottomHandle = new ResizeHandle(this, Handle::Bottom, m_panel);
    m_cornerHandle = new ResizeHandle(this, Handle::Corner, m_panel);
    // Must follow the creation of the strips, since placePanel uses all three pointers unchecked.
    relayout();
}

QString ResizableDialog::activeHandle() const {
    switch (m_activeHandle) {
        case Handle::Right:
            return QStringLiteral("right");
        case Handle::Bottom:
            return QStringLiteral("bottom");
        case Handle::Corner:
            return QStringLiteral("corner");
        case Handle::None:
            break;
    }
    return QString();
}

// In the panel-only form m_panel lies at (0, 0) of its own window, so its geometry says nothing
// about its place in the host; m_shownPanel keeps that. The overlay starts at the host's origin,
// so there both coordinate systems agree.
QRect ResizableDialog::panelGeometry() const {
    if (m_host && !m_overlay) return m_shownPanel;
    return m_panel->geometry();
}

ResizeHandle* ResizableDialog::handle(Handle which) const {
    switch (which) {
        case Handle::Right:
            return m_rightHandle;
        case Handle::Bottom:
            return m_bottomHandle;
        case Handle::Corner:
            return m_cornerHandle;
        case Handle::None:
            break;
    }
    return nullptr;
}

// Resets the stored values, while relayout still clamps what is shown: in a window 700 px wide the
// default 880 comes out as 668.
void ResizableDialog::resetGeometry() {
    m_width = m_options.initialWidth;
    m_height = m_options.initialHeight;
    m_dragOffset = QPointF(0, 0);
    relayout();
}

// Lays the overlay over the host's client area. A changed size reaches relayout through
// resizeEvent; a mere move needs no new layout, because the panel's place within the overlay stays
// the same.
void ResizableDialog::coverHostWindow() {
    if (!m_host) return;
    if (!m_overlay) return relayout();
    setGeometry(QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size()));
}

// Derives the shown geometry without altering the stored values. In a 1200 x 800 host the default
// 880 x 600 with no offset gives a panel at (160, 100) and a largest size of 1168 x 768. In a 600
// x 300 host the panel shrinks to 568 x 268, below the minimum, yet m_width stays 880.
void ResizableDialog::relayout() {
    const bool panelOnly = m_host && !m_overlay;
    const QSizeF area = panelOnly ? QSizeF(m_host->size()) : QSizeF(size());
    const ResizableDialogGeometry g =
        ResizableDialogLayout::compute(area, QSizeF(m_width, m_height), m_dragOffset,
                                       QSizeF(m_options.minWidth, m_options.minHeight));
    // Kept for handleDragged, which limits the next resize step by it.
    m_largest = g.largest;
    m_shownPanel = g.panel.toRect();
    if (panelOnly) {
        // The window itself moves and resizes; the panel fills it.
        const QRect window(m_host->mapToGlobal(m_shownPanel.topLeft()), m_shownPanel.size());
        // A size change comes back through resizeEvent, which in this form calls placePanel and
        // not relayout, so the two cannot call each other in a loop.
        if (geometry() != window) setGeometry(window);
        placePanel(rect());
    } else {
        placePanel(m_shownPanel);
    }
}

// For an 880 x 600 panel the right strip is 8 x 586 at x 872, the bottom one 866 x 8 at y 592, and
// the corner square sits at (858, 578). The qMax calls stop a tiny panel from giving a strip a
// negative length.
void ResizableDialog::placePanel(const QRect& rect) {
    m_panel->setGeometry(rect);
    const int pw = m_panel->width();
    const int ph = m_panel->height();
    m_rightHandle->setGeometry(pw - kEdgeThickness, 0, kEdgeThickness, qMax(0, ph - kEdgeEndGap));
    m_bottomHandle->setGeometry(0, ph - kEdgeThickness, qMax(0, pw - kEdgeEndGap), kEdgeThickness);
    m_cornerHandle->setGeometry(pw - kCornerSize, ph - kCornerSize, kCornerSize, kCornerSize);
    // The order matters: the corner is raised last and so wins the area it shares with each edge
    // strip.
    for (ResizeHandle* h : {m_rightHandle, m_bottomHandle, m_cornerHandle}) {
        h->raise();
        h->update();
    }
    update();
}

void ResizableDialog::setActiveHandle(Handle handle) {
    if (m_activeHandle == handle) return;
    m_activeHandle = handle;
    // All three repaint, since one may lose the highlight as another gains it.
    for (ResizeHandle* h : {m_rightHandle, m_bottomHandle, m_cornerHandle}) h->update();
}

void ResizableDialog::handleEntered(Handle handle) { setActiveHandle(handle); }

// Leaving a strip does not clear a highlight that a neighbour has already taken, so the enter and
// leave events may come in either order.
void ResizableDialog::handleLeft(Handle handle) {
    if (m_activeHandle == handle) setActiveHandle(Handle::None);
}

// With 880 stored, a minimum of 620 and a largest width of 1168, a step of +12 gives 892 and one
// of -300 stops at 620. The limit applies to the stored value itself, so after the window has
// shrunk the first step also cuts a larger remembered size down to m_largest.
void ResizableDialog::handleDragged(Handle handle, QPointF delta) {
    setActiveHandle(handle);
    if (handle == Handle::Right || handle == Handle::Corner) {
        m_width = ResizableDialogLayout::resized(m_width, delta.x(), m_options.minWidth,
                                                 m_largest.width());
    }
    if (handle == Handle::Bottom || handle == Handle::Corner) {
        m_height = ResizableDialogLayout::resized(m_height, delta.y(), m_options.minHeight,
                                                  m_largest.height());
    }
    relayout();
}

void ResizableDialog::handleDragEnded() { setActiveHandle(Handle::None); }

bool ResizableDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) coverHostWindow();
    } else if (watched == m_header) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton) break;
                m_isDraggingHeader = true;
                m_lastHeaderPos = mouse->globalPosition();
                m_header->setCursor(Qt::ClosedHandCursor);
                return true;
            }
            case QEvent::MouseMove: {
                if (!m_isDraggingHeader) break;
                auto* mouse = static_cast<QMouseEvent*>(event);
                // The stored offset follows the pointer without limit; only the shown one is
                // kept inside the window.
                m_dragOffset += mouse->globalPosition() - m_lastHeaderPos;
                // Global positions are used because the header moves along with the panel. In a
                // 1000 px wide window an 880 px panel can shift by 60: after a drag of 100 to the
                // right the stored offset is 100, and the pointer has to come back 40 before the
                // panel leaves the window's edge.
                m_lastHeaderPos = mouse->globalPosition();
                relayout();
                return true;
            }
            case QEvent::MouseButtonRelease:
            // A lost mouse grab ends the drag like a release, or later moves would go on shifting
            // the panel. The release is consumed, while the ungrab event goes on to the header.
            case QEvent::UngrabMouse:
                if (!m_isDraggingHeader) break;
                m_isDraggingHeader = false;
                m_header->setCursor(Qt::OpenHandCursor);
                return event->type() == QEvent::MouseButtonRelease;
            // The second press of a double click arrives as this event and not as a press, so it
            // starts no drag.
            case QEvent::MouseButtonDblClick:
                if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
                resetGeometry();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ResizableDialog::paintEvent(QPaintEvent* event) {
    if (!m_host || !m_overlay) return QDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), kBackdrop);
}

void ResizableDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // An opaque dialog's size is set by relayout itself; computing again could fight a window
    // manager that adjusts it.
    if (m_host && !m_overlay) {
        placePanel(rect());
    } else {
        relayout();
    }
}

void ResizableDialog::showEvent(QShowEvent* event) {
    coverHostWindow();
    QDialog::showEvent(event);
    // Needed besides coverHostWindow, which does nothing without a host and triggers no
    // resizeEvent when the overlay already has the host's size.
    relayout();
}

ResizeHandle::ResizeHandle(ResizableDialog* dialog, ResizableDialog::Handle which, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_which(which) {
    setObjectName(which == ResizableDialog::Handle::Right ? QStringLiteral("resizeHandleRight")
                  : which == ResizableDialog::Handle::Bottom
                      ? QStringLiteral("resizeHandleBottom")
                      : QStringLiteral("resizeHandleCorner"));
    setCursor(which == ResizableDialog::Handle::Right    ? Qt::SizeHorCursor
              : which == ResizableDialog::Handle::Bottom ? Qt::SizeVerCursor
                                                         : Qt::SizeFDiagCursor);
    setAttribute(Qt::WA_Hover);
    // Moves then also arrive with no button down, which is why mouseMoveEvent checks m_dragging
    // first.
    setMouseTracking(true);
}

bool ResizeHandle::isActive() const { return m_dialog->m_activeHandle == m_which; }

void ResizeHandle::enterEvent(QEnterEvent*) { m_dialog->handleEntered(m_which); }

void ResizeHandle::leaveEvent(QEvent*) {
    // A fast drag can leave the strip behind; the highlight then stays until the button is
    // released.
    if (!m_dragging) m_dialog->handleLeft(m_which);
}

void ResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_lastPos = event->globalPosition();
    m_dialog->setActiveHandle(m_which);
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    const QPointF delta = event->globalPosition() - m_lastPos;
    // Has to advance with each step, or handleDragged would add the same distance again.
    m_lastPos = event->globalPosition();
    m_dialog->handleDragged(m_which, delta);
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button does not end the drag.
    if (event->button() != Qt::LeftButton || !m_dragging) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    m_dialog->handleDragEnded();
}

// The corner shows its arrow at all times and gains a tint when active; the edge strips paint
// nothing until they are active.
void ResizeHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppTheme::color(AppTheme::kPrimary);
    const bool active = isActive();
    if (m_which == ResizableDialog::Handle::Corner) {
        if (active) {
            QColor tint = primary;
            tint.setAlphaF(0.20);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
        QColor arrow = AppTheme::color(AppTheme::kOnSurfaceVariant);
        arrow.setAlphaF(0.70);
        const int offset = (kCornerSize - kCornerSymbolSize) / 2;
        p.drawPixmap(offset, offset,
                     symbolPixmap(Symbol::DragCorner, active ? primary : arrow, kCornerSymbolSize,
                                  false, devicePixelRatioF()));
    } else if (active) {
        QColor tint = primary;
        tint.setAlphaF(0.25);
        p.fillRect(rect(), tint);
    }
}

}  // namespace kassolto
