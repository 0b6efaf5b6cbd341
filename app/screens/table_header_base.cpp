/*
 * Paints and drives a horizontal table header in which the mouse either sorts or drags a column's
 * width. A left press over a handle strip starts a drag whose steps go to handleMoved; a press
 * elsewhere remembers the section, and a release over that same section emits sortRequested. The
 * header's own clicking, moving and resizing are switched off so that they don't compete. Neither
 * path changes a width or the sort state here: the subclass receives the drag steps, and the arrow
 * turns only when setSortState is called.
 */
#include "screens/table_header_base.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "theme/app_theme.h"

namespace kassolto {

namespace {

constexpr int kArrowSpace = 16;

}  // namespace

TableHeaderBase::TableHeaderBase(const Options& options, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent),
      m_options(options),
      m_sortColumn(options.sortColumn),
      m_sortAscending(options.sortAscending) {
    setObjectName(options.objectName);
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    // Qt clamps section sizes to a minimum taken from the style; 1 leaves the lower limit to the
    // code that sets the widths.
    setMinimumSectionSize(1);
    // Fixed stops Qt's own edge dragging, while resizeSection still works from code.
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedHeight(options.height);
    setMouseTracking(true);
}

QSize TableHeaderBase::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(m_options.height);
    return size;
}

// Emits no signal, so a slot of sortRequested can call it without starting a loop.
void TableHeaderBase::setSortState(int column, bool ascending) {
    m_sortColumn = column;
    m_sortAscending = ascending;
    viewport()->update();
}

// The handle is the strip just inside a section's right edge. With a section at 100 that is 80
// wide and a handleWidth of 8, x from 172 to 179 hits it, while 180 already belongs to the next
// section.
int TableHeaderBase::handleAt(const QPoint& pos) const {
    const int section = logicalIndexAt(pos);
    if (section < 0) return -1;
    const int right = sectionViewportPosition(section) + sectionSize(section);
    return pos.x() >= right - m_options.handleWidth && pos.x() < right ? section : -1;
}

void TableHeaderBase::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), AppTheme::color(AppTheme::kSurfaceContainerHighest));
    // The base class opens its own painter on the same viewport, and a widget takes only one
    // active painter at a time.
    painter.end();
    QHeaderView::paintEvent(event);
    // Drawn after the base class so that the sections can't cover the bottom pixel row.
    QPainter line(viewport());
    line.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1),
                  AppTheme::color(AppTheme::kOutline));
}

void TableHeaderBase::paintTitle(QPainter* painter, const QRect& rect, const QRect& area,
                                 qreal fontPx, const QString& title, Qt::Alignment align,
                                 bool sorted) const {
    const QFont font = AppTheme::font(this->font(), fontPx, true);
    painter->setFont(font);
    const QFontMetrics fm(font);
    // An area 100 wide leaves 84 for a sorted title. The arrow spans 5 to 13 pixels after the text
    // and so fits the reserved 16.
    const int textRoom = std::max(0, area.width() - (sorted ? kArrowSpace : 0));
    const QString shown = fm.elidedText(title, Qt::ElideRight, textRoom);
    const int textWidth = fm.horizontalAdvance(shown);
    int textLeft = area.left();
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 99, an unsorted text
    // 40 wide starts at 60 and a sorted one at 44.
    if (align & Qt::AlignRight)
        textLeft = area.right() - (sorted ? kArrowSpace : 0) - textWidth + 1;
    painter->setPen(AppTheme::color(AppTheme::kOnSurfaceVariant));
    painter->drawText(QRect(textLeft, area.top(), textWidth, area.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, shown);

    if (!sorted) return;
    // Up for ascending, down for descending.
    const qreal cx = textLeft + textWidth + 9;
    const qreal cy = rect.center().y() + 0.5;
    QPainterPath arrow;
    // y grows downwards, so -1 puts the tip at cy - 5, above the barbs at cy - 1.
    const qreal dir = m_sortAscending ? -1 : 1;
    arrow.moveTo(cx, cy - 5 * dir);
    arrow.lineTo(cx, cy + 5 * dir);
    arrow.moveTo(cx - 4, cy + 1 * dir);
    arrow.lineTo(cx, cy + 5 * dir);
    arrow.lineTo(cx + 4, cy + 1 * dir);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(AppTheme::color(AppTheme::kPrimary), 1.8, Qt::SolidLine, Qt::RoundCap,
                         Qt::RoundJoin));
    painter->drawPath(arrow);
}

void TableHeaderBase::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const int handle = handleAt(pos);
    if (handle >= 0) {
        m_dragColumn = handle;
        m_lastX = event->globalPosition().x();
        viewport()->update();
        return;
    }
    m_pressedSection = logicalIndexAt(pos);
}

// Each dx is the step since the previous event, not the distance from the press: x going 300, 304,
// 309 reports 4 and then 5. Hover and cursor stay as they are during a drag.
void TableHeaderBase::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragColumn >= 0) {
        const double x = event->globalPosition().x();
        const double dx = x - m_lastX;
        m_lastX = x;
        if (dx != 0) handleMoved(m_dragColumn, dx);
        return;
    }
    const int handle = handleAt(event->position().toPoint());
    if (handle != m_hoveredHandle) {
        m_hoveredHandle = handle;
        viewport()->update();
    }
    if (handle >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TableHeaderBase::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_dragColumn >= 0) {
        m_dragColumn = -1;  // nothing happens at the end of a drag
        viewport()->update();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(pos);
    const int pressed = m_pressedSection;
    // Cleared before the signal, so a slot finds no press pending.
    m_pressedSection = -1;
    if (section >= 0 && section == pressed &&
        (m_options.releaseOnHandleSorts || handleAt(pos) < 0) && isSortable(section)) {
        emit sortRequested(section);
    }
}

// Qt sends this event in place of the second press; without passing it on, the second release
// would find no pressed section and would not sort.
void TableHeaderBase::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click is another click.
    mousePressEvent(event);
}

void TableHeaderBase::leaveEvent(QEvent* event) {
    if (m_hoveredHandle >= 0 && m_dragColumn < 0) {
        m_hoveredHandle = -1;
        viewport()->update();
    }
    QHeaderView::leaveEvent(event);
}

}  // namespace kassolto
