/*
 * Turns mouse and key input on the journal table into row signals and hover marks, and keeps
 * repainting and layout work small. The hovered id goes into the marks shared through m_marks and
 * the hovered button into the delegate, after which the viewport is repainted. Selection is not
 * changed here: clicks and arrow keys are only announced by signals. The model, delegate and marks
 * are used without null checks and must outlive the view's event handling.
 */
#include "screens/journal_table_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>

#include "screens/data_table_view_setup.h"
#include "screens/journal_table_delegate.h"
#include "screens/journal_table_model.h"
#include "services/journal_table_layout.h"
#include "services/journal_table_rows.h"

namespace kassolto {

namespace {

// The delegate draws every cell whole; the row panel underneath is drawn only for what it is
// there for, a selection or an alternate row, and skips the style's colour work otherwise.
class RowPanelStyle : public QProxyStyle {
  public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelItemViewRow) {
            const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            // The cast gives null for an option of another type; such a call is drawn by the base
            // style as usual.
            if (item && !(item->state & State_Selected) &&
                !(item->features & QStyleOptionViewItem::Alternate)) {
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

JournalTableView::JournalTableView(JournalTableModel* model, JournalTableDelegate* delegate,
                                   JournalTableMarks* marks, QWidget* parent)
    : QTableView(parent), m_model(model), m_delegate(delegate), m_marks(marks) {
    setObjectName(QStringLiteral("journalTableView"));
    setModel(model);
    setItemDelegate(delegate);
    setUpDataTableView(this, JournalTableLayout::kRowHeight, Qt::ScrollBarAlwaysOn);
    // Every cell draws its whole rectangle; only the rest of the viewport needs its background.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    auto* style = new RowPanelStyle;
    // setStyle() does not take ownership, so the view becomes the parent and deletes the style.
    style->setParent(this);
    // This sends a StyleChange to changeEvent(), which uses m_delegate; the member is already set
    // by the initializer list.
    setStyle(style);
}

// Because the viewport is marked opaque, Qt does not erase it first, and whatever the cells leave
// free has to be filled here. Three rows of 46 px, unscrolled in a 400 px high viewport, leave y
// 138 to 399, plus any strip beside the last column.
void JournalTableView::paintEvent(QPaintEvent* event) {
    QRegion rest = event->region();
    const int rows = model() ? model()->rowCount() : 0;
    const int columns = model() ? model()->columnCount() : 0;
    if (rows > 0 && columns > 0) {
        const QRect first = visualRect(model()->index(0, 0));
        const QRect last = visualRect(model()->index(rows - 1, columns - 1));
        rest -= QRect(first.topLeft(), last.bottomRight()).normalized();
    }
    // The block ends the painter's life before the base class opens its own on the viewport; two
    // painters cannot be active on one widget at a time.
    if (!rest.isEmpty()) {
        QPainter painter(viewport());
        const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
        for (const QRect& r : rest) painter.fillRect(r, background);
    }
    QTableView::paintEvent(event);
}

// Over empty space the index is invalid, and the mark, the button and the cursor are all cleared.
void JournalTableView::updateHover(const QPoint& pos) {
    const QModelIndex index = indexAt(pos);
    std::optional<qint64> hovered;
    std::optional<JournalRowAction> action;
    if (index.isValid()) {
        hovered = m_model->entryAt(index.row()).id;
        if (index.column() == JournalTableRules::kActionsColumn) {
            action = m_delegate->actionAt(visualRect(index), m_model->entryAt(index.row()), pos);
        }
    }
    // Compared before the mark is overwritten on the next line; afterwards the change could no
    // longer be seen.
    const bool rowChanged = hovered != m_marks->hovered;
    m_marks->hovered = hovered;
    m_delegate->setHoveredAction(index, action);
    if (action) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    // Hover only repaints; the rows stay as they are.
    if (rowChanged || index.column() == JournalTableRules::kActionsColumn) viewport()->update();
}

void JournalTableView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        setFocus(Qt::MouseFocusReason);
        // Emitted before the base class handles the press, and also when the press lands on an
        // action button.
        emit rowClicked(index.row());
    }
    QTableView::mousePressEvent(event);
}

void JournalTableView::mouseMoveEvent(QMouseEvent* event) {
    updateHover(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}

void JournalTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const bool onButton =
            index.column() == JournalTableRules::kActionsColumn &&
            m_delegate->actionAt(visualRect(index), m_model->entryAt(index.row()), pos);
        // A double click on a button is left to the base class, so two quick clicks on an icon do
        // not count as opening the row.
        if (!onButton) {
            emit rowDoubleClicked(index.row());
            event->accept();
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}

void JournalTableView::leaveEvent(QEvent* event) {
    if (m_marks->hovered) {
        m_marks->hovered.reset();
        // The delegate's button is cleared along with the mark, before the repaint, so that
        // neither is drawn as hovered any more.
        m_delegate->setHoveredAction(QModelIndex(), std::nullopt);
        viewport()->update();
    }
    QTableView::leaveEvent(event);
}

void JournalTableView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // Down gives 1 and Up gives -1. The key is not passed on, so Qt's own current cell does
        // not move as well.
        emit selectionMoveRequested(event->key() == Qt::Key_Down ? 1 : -1);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void JournalTableView::updateGeometries() {
    // Qt lays out the header and scroll bars again on every row change, and that repaints the
    // scroll bars and everything behind them; when nothing they follow has changed, the
    // layout in place is already the one it would compute.
    const GeometryInputs inputs{.rows = model() ? model()->rowCount() : 0,
                                .columnsLength = horizontalHeader()->length(),
                                .rowsLength = verticalHeader()->length(),
                                .headerHeight = horizontalHeader()->sizeHint().height(),
                                .viewport = viewport()->size(),
                                .maximumViewport = maximumViewportSize(),
                                .margins = viewportMargins(),
                                .rightToLeft = isRightToLeft()};
    // Sorting 200 rows anew leaves all inputs equal and stops here; filtering them to 40 changes
    // the row count and goes on. The first call gets through because the stored counts start at
    // -1.
    if (inputs == m_geometryInputs) return;
    QTableView::updateGeometries();
    // The inputs were read before the base call. If that call itself changes one of them, the next
    // comparison differs and the layout runs once more.
    m_geometryInputs = inputs;
}

void JournalTableView::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            // The kept cell pixmaps were drawn with the old font, colours or direction and would
            // otherwise be shown again.
            m_delegate->clearCellCache();
            break;
        default:
            break;
    }
    QTableView::changeEvent(event);
}

void JournalTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Sent for each resize, including one that changes only the height.
    emit widthChanged();
}

}  // namespace kassolto
