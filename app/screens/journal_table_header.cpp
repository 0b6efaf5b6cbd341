#include "screens/journal_table_header.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "screens/journal_table_model.h"
#include "services/journal_table_layout.h"
#include "services/journal_table_rows.h"
#include "theme/app_theme.h"

namespace kassolto {

namespace {

constexpr int kPadding = 10;
constexpr int kArrowSpace = 16;

}  // namespace

JournalTableHeader::JournalTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("journalTableHeader"));
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(1);
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedHeight(JournalTableLayout::kHeaderHeight);
    setMouseTracking(true);
}

QSize JournalTableHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(JournalTableLayout::kHeaderHeight);
    return size;
}

void JournalTableHeader::setSortState(int column, bool ascending) {
    m_sortColumn = column;
    m_sortAscending = ascending;
    viewport()->update();
}

int JournalTableHeader::handleAt(const QPoint& pos) const {
    const int section = logicalIndexAt(pos);
    if (section < 0) return -1;
    const int right = sectionViewportPosition(section) + sectionSize(section);
    return pos.x() >= right - JournalTableLayout::kHandleWidth && pos.x() < right ? section : -1;
}

void JournalTableHeader::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), AppTheme::color(AppTheme::kSurfaceContainerHighest));
    painter.end();
    QHeaderView::paintEvent(event);
    QPainter line(viewport());
    line.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1),
                  AppTheme::color(AppTheme::kOutline));
}

void JournalTableHeader::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    painter->fillRect(rect, AppTheme::color(AppTheme::kSurfaceContainerHighest));
    const QFont font = AppTheme::font(this->font(), 13, true);
    painter->setFont(font);
    const QFontMetrics fm(font);
    const bool sorted = logicalIndex == m_sortColumn && JournalTableRules::isSortable(logicalIndex);
    const QRect area = rect.adjusted(kPadding, 0, -JournalTableLayout::kHandleWidth - 2, -1);
    const int textRoom = std::max(0, area.width() - (sorted ? kArrowSpace : 0));
    const QString title =
        fm.elidedText(JournalTableModel::columnTitle(logicalIndex), Qt::ElideRight, textRoom);
    const int textWidth = fm.horizontalAdvance(title);
    const Qt::Alignment align = JournalTableModel::columnAlignment(logicalIndex);
    int textLeft = area.left();
    if (align & Qt::AlignRight)
        textLeft = area.right() - (sorted ? kArrowSpace : 0) - textWidth + 1;
    painter->setPen(AppTheme::color(AppTheme::kOnSurfaceVariant));
    painter->drawText(QRect(textLeft, area.top(), textWidth, area.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, title);

    if (sorted) {
        // An arrow after the title: up for ascending, down for descending.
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

    // The drag handle: a short vertical bar in the last 10 px.
    const bool active = logicalIndex == m_hoveredHandle || logicalIndex == m_dragColumn;
    const int barX = rect.right() - JournalTableLayout::kHandleWidth / 2;
    painter->fillRect(QRect(barX, rect.center().y() - 8, active ? 3 : 2, 16),
                      AppTheme::color(active ? AppTheme::kPrimary : AppTheme::kOutline));
    painter->restore();
}

void JournalTableHeader::mousePressEvent(QMouseEvent* event) {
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

void JournalTableHeader::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragColumn >= 0) {
        const double x = event->globalPosition().x();
        const double dx = x - m_lastX;
        m_lastX = x;
        if (dx != 0) emit handleDragged(m_dragColumn, dx);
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

void JournalTableHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_dragColumn >= 0) {
        m_dragColumn = -1;  // nothing happens at the end of a drag
        viewport()->update();
        return;
    }
    const int section = logicalIndexAt(event->position().toPoint());
    const int pressed = m_pressedSection;
    m_pressedSection = -1;
    if (section >= 0 && section == pressed && JournalTableRules::isSortable(section)) {
        emit sortRequested(section);
    }
}

void JournalTableHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second tap is another tap.
    mousePressEvent(event);
}

void JournalTableHeader::leaveEvent(QEvent* event) {
    if (m_hoveredHandle >= 0 && m_dragColumn < 0) {
        m_hoveredHandle = -1;
        viewport()->update();
    }
    QHeaderView::leaveEvent(event);
}

}  // namespace kassolto
