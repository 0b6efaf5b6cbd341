#include "screens/contacts_table_header.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "screens/contacts_table_model.h"
#include "services/contacts_list.h"
#include "services/contacts_table_layout.h"
#include "theme/app_theme.h"

namespace kassolto {

namespace {

constexpr int kPadding = 10;
constexpr int kArrowSpace = 16;
constexpr qreal kHeaderFontPx = 12.5;

}  // namespace

ContactsTableHeader::ContactsTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("contactsTableHeader"));
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(1);
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedHeight(ContactsTableLayout::kHeaderHeight);
    setMouseTracking(true);
}

QSize ContactsTableHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(ContactsTableLayout::kHeaderHeight);
    return size;
}

void ContactsTableHeader::setSortState(int column, bool ascending) {
    m_sortColumn = column;
    m_sortAscending = ascending;
    viewport()->update();
}

int ContactsTableHeader::dragStripAt(const QPoint& pos) const {
    const int section = logicalIndexAt(pos);
    if (section < 0) return -1;
    const int right = sectionViewportPosition(section) + sectionSize(section);
    return pos.x() >= right - ContactsTableLayout::kDragStrip && pos.x() < right ? section : -1;
}

QPoint ContactsTableHeader::dragStripCenter(int column) const {
    const int right = sectionViewportPosition(column) + sectionSize(column);
    return {right - (ContactsTableLayout::kDragStrip + 1) / 2, height() / 2};
}

void ContactsTableHeader::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), AppTheme::color(AppTheme::kSurfaceContainerHighest));
    painter.end();
    QHeaderView::paintEvent(event);
    QPainter line(viewport());
    line.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1),
                  AppTheme::color(AppTheme::kOutline));
}

void ContactsTableHeader::paintSection(QPainter* painter, const QRect& rect,
                                       int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, AppTheme::color(AppTheme::kSurfaceContainerHighest));
    const QFont font = AppTheme::font(this->font(), kHeaderFontPx, true);
    painter->setFont(font);
    const QFontMetrics fm(font);
    const bool sorted = logicalIndex == m_sortColumn && ContactsList::isSortable(logicalIndex);
    // The label leaves the drag strip's 8 px free on the right.
    const QRect area = rect.adjusted(kPadding, 0, -ContactsTableLayout::kLabelGap - kPadding, -1);
    const int textRoom = std::max(0, area.width() - (sorted ? kArrowSpace : 0));
    const QString title =
        fm.elidedText(ContactsList::columnTitle(logicalIndex), Qt::ElideRight, textRoom);
    const int textWidth = fm.horizontalAdvance(title);
    const Qt::Alignment align = ContactsTableModel::columnAlignment(logicalIndex);
    int textLeft = area.left();
    if (align & Qt::AlignRight)
        textLeft = area.right() - (sorted ? kArrowSpace : 0) - textWidth + 1;
    painter->setPen(AppTheme::color(AppTheme::kOnSurfaceVariant));
    painter->drawText(QRect(textLeft, area.top(), textWidth, area.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, title);

    if (sorted) {
        // Up for ascending, down for descending.
        const qreal cx = textLeft + textWidth + 9;
        const qreal cy = rect.center().y() + 0.5;
        QPainterPath arrow;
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

    // The divider in the middle of the drag strip.
    const bool active = logicalIndex == m_hoveredStrip || logicalIndex == m_dragColumn;
    const int stripLeft = rect.right() + 1 - ContactsTableLayout::kDragStrip;
    const int lineX = stripLeft + ContactsTableLayout::kDragStrip / 2;
    painter->fillRect(
        QRect(lineX - (active ? 1 : 0), rect.top() + 10, active ? 3 : 1, rect.height() - 20),
        AppTheme::color(active ? AppTheme::kPrimary : AppTheme::kOutline));
    painter->restore();
}

void ContactsTableHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const int strip = dragStripAt(pos);
    if (strip >= 0) {
        m_dragColumn = strip;
        m_lastX = event->globalPosition().x();
        viewport()->update();
        return;
    }
    m_pressedSection = logicalIndexAt(pos);
}

void ContactsTableHeader::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragColumn >= 0) {
        const double x = event->globalPosition().x();
        const double dx = x - m_lastX;
        m_lastX = x;
        if (dx != 0) emit dividerDragged(m_dragColumn, dx);
        return;
    }
    const int strip = dragStripAt(event->position().toPoint());
    if (strip != m_hoveredStrip) {
        m_hoveredStrip = strip;
        viewport()->update();
    }
    if (strip >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void ContactsTableHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_dragColumn >= 0) {
        m_dragColumn = -1;
        viewport()->update();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(pos);
    const int pressed = m_pressedSection;
    m_pressedSection = -1;
    if (section >= 0 && section == pressed && dragStripAt(pos) < 0 &&
        ContactsList::isSortable(section)) {
        emit sortRequested(section);
    }
}

void ContactsTableHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click is another click.
    mousePressEvent(event);
}

void ContactsTableHeader::leaveEvent(QEvent* event) {
    if (m_hoveredStrip >= 0 && m_dragColumn < 0) {
        m_hoveredStrip = -1;
        viewport()->update();
    }
    QHeaderView::leaveEvent(event);
}

}  // namespace kassolto
