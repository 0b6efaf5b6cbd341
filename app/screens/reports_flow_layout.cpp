/*
 * Places widgets in wrapping lines; one routine, arrange, both measures the height for a width and
 * sets the positions, so the two cannot disagree.
 */
#include "screens/reports_flow_layout.h"

#include <QWidget>

namespace kassolto {

ReportsFlowLayout::ReportsFlowLayout(QWidget* parent, int spacing)
    : QLayout(parent), m_spacing(spacing) {}

// The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
ReportsFlowLayout::~ReportsFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ReportsFlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* ReportsFlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

void ReportsFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize ReportsFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int ReportsFlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // right() is the last pixel inside, hence the + 1. The first item of a line stays even if
        // too wide. With width 300, margins 10 and spacing 8, items 120, 120 and 60 wide start at
        // 10, 138 and, wrapped, 10 again.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // Each line centres nothing: controls of one line share its top, as in a toolbar.
    return y + lineHeight - rect.y() + m.bottom();
}

}  // namespace kassolto
