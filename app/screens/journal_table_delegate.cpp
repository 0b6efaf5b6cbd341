/*
 * Draws the cells of the journal table, turns mouse clicks on the icons in the actions column into
 * actionClicked signals, and shows the tooltips. paint serves an unmarked cell from a cache of
 * pixmaps or has paintCell draw it, while selected and hovered rows are drawn directly. Drawing,
 * clicks and tooltips all take the button positions from actionRect, so they agree on where a
 * button is. The cache is keyed by the address of the booking, so it has to be emptied before the
 * model frees or changes its bookings.
 */
#include "screens/journal_table_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <memory>

#include "services/journal_table_rows.h"
#include "theme/app_theme.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// Selection wins over hover, and hover wins over the tint of a booking that is not locked.
constexpr QRgb kSelectedBackground = 0xFFDBEAFE;
constexpr QRgb kSelectedBar = AppTheme::kPrimary;
constexpr QRgb kHoveredBackground = AppTheme::kPrimaryContainer;
constexpr QRgb kHoveredBar = AppTheme::kInversePrimary;
constexpr QRgb kOpenBackground = 0xFFFFFBEB;
constexpr QRgb kDivider = AppTheme::kOutlineVariant;
constexpr QRgb kTagBackground = 0xFFECEFF1;  // blue-grey
constexpr QRgb kTagText = AppTheme::kRaisedButton;
constexpr QRgb kAttachmentBlue = AppTheme::kPrimary;
// Left and right margin of a text cell: a cell 100 pixels wide leaves 80 for its text.
constexpr int kCellPadding = 10;

QColor actionColor(JournalRowAction action, const JournalEntry& entry) {
    switch (action) {
        case JournalRowAction::Receipt:
            return AppTheme::color(entry.documentId ? kAttachmentBlue : AppTheme::kSecondary);
        case JournalRowAction::Reverse:
            return AppTheme::color(AppTheme::kAmber);
        case JournalRowAction::Lock:
            return AppTheme::color(AppTheme::kTertiary);
        case JournalRowAction::Edit:
            return AppTheme::color(AppTheme::kPrimary);
        case JournalRowAction::Delete:
            return AppTheme::color(AppTheme::kError);
    }
    // Reached only by a value outside the listed actions, since every case above returns.
    return AppTheme::color(AppTheme::kOnSurface);
}

// Receipt tests documentId just as actionColor does, so icon and colour change together once a
// document is attached.
Symbol actionSymbol(JournalRowAction action, const JournalEntry& entry) {
    switch (action) {
        case JournalRowAction::Receipt:
            return entry.documentId ? Symbol::PaperClip : Symbol::Upload;
        case JournalRowAction::Reverse:
            return Symbol::Undo;
        case JournalRowAction::Lock:
            return Symbol::LockOpen;
        case JournalRowAction::Edit:
            return Symbol::Edit;
        case JournalRowAction::Delete:
            return Symbol::Delete;
    }
    return Symbol::Clear;
}

}  // namespace

// Both pointers are read again on later paints, so the model and the marks must live as long as
// the delegate is in use.
JournalTableDelegate::JournalTableDelegate(const JournalTableModel* model,
                                           const JournalTableMarks* marks, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_marks(marks) {
    // A reset may free the bookings the kept cells were drawn from.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            &JournalTableDelegate::clearCellCache);
    // The cache key holds a booking's address, not its contents. A booking changed in place would
    // otherwise keep showing its old picture.
    connect(model, &QAbstractItemModel::dataChanged, this, &JournalTableDelegate::clearCellCache);
}

void JournalTableDelegate::clearCellCache() { m_cells.clear(); }

// The same size for every cell, so no text has to be measured to lay out the rows.
QSize JournalTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {100, 46};
}

// The buttons stand side by side as one group centred in the cell. The group depends on what
// rowActions returns for this booking, so the same action can sit elsewhere in another row. An
// action the booking does not offer gives a null rectangle, which contains no point.
QRect JournalTableDelegate::actionRect(const QRect& cell, const JournalEntry& entry,
                                       JournalRowAction action) const {
    const std::vector<JournalRowAction> actions = m_model->rowActions(entry);
    const int count = static_cast<int>(actions.size());
    const int left = cell.left() + (cell.width() - count * kButtonWidth) / 2;
    const int top = cell.top() + (cell.height() - kButtonHeight) / 2;
    for (int i = 0; i < count; ++i) {
        if (actions[static_cast<size_t>(i)] == action) {
            return {left + i * kButtonWidth, top, kButtonWidth, kButtonHeight};
        }
    }
    return {};
}

// The buttons touch but do not overlap, so a point hits at most one of them. Both cell and pos
// must be in the same coordinates, here those of the viewport.
std::optional<JournalRowAction> JournalTableDelegate::actionAt(const QRect& cell,
                                                               const JournalEntry& entry,
                                                               const QPoint& pos) const {
    for (JournalRowAction action : m_model->rowActions(entry)) {
        if (actionRect(cell, entry, action).contains(pos)) return action;
    }
    return std::nullopt;
}

// Only stores the state and requests no repaint: the caller has to update the cells that lose or
// gain the highlight.
void JournalTableDelegate::setHoveredAction(const QModelIndex& index,
                                            std::optional<JournalRowAction> action) {
    m_hoveredIndex = index;
    m_hoveredAction = action;
}

void JournalTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    if (!index.isValid()) return;
    const JournalEntry& entry = m_model->entryAt(index.row());
    // The id is tested first because two empty optionals compare equal: with nothing selected, a
    // booking without an id would otherwise count as selected.
    const bool selected = entry.id && m_marks->selected == entry.id;
    const bool hovered = !selected && entry.id && m_marks->hovered == entry.id;
    const QRect cell = option.rect;
    // Laying out the texts is most of a repaint, and a keystroke or a scroll shows mostly cells
    // drawn before. At a fractional scale cells do not fall on whole pixels, so they are drawn
    // directly there, as are the marked rows, which change with every move of the pointer.
    const qreal dpr = painter->device()->devicePixelRatioF();
    const int scale = static_cast<int>(dpr);
    // The cell holding the hovered action is left out because its highlight would be kept in the
    // cache. A painter that scales or rotates is left out because it would distort a finished
    // pixmap. With a ratio of 1.25, scale becomes 1 and the comparison fails, so the cell is drawn
    // directly.
    if (selected || hovered || m_hoveredIndex == index || cell.isEmpty() || scale != dpr ||
        painter->transform().type() > QTransform::TxTranslate) {
        paintCell(painter, option, index, entry, selected, hovered);
        return;
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        // About three screens of cells.
        const QSize area = view->viewport()->size() * scale;
        // Counted in KiB at 4 bytes per pixel, with a floor of 1 MiB. A viewport of 1000 by 600 at
        // scale 1 gives 3 * 1000 * 600 * 4 / 1024 = 7031.
        const qsizetype budget = std::max<qsizetype>(
            1024, 3 * qsizetype(area.width()) * area.height() * 4 / 1024);
        if (m_cells.maxCost() != budget) m_cells.setMaxCost(budget);
    }
    // Size and scale are part of the key, so a resized column or another screen scale misses the
    // old pictures and draws new ones. Selection and hover need no place in it, as such cells have
    // already returned above.
    const CellKey key{&entry, index.column(), cell.size(), scale};
    if (const QPixmap* kept = m_cells.object(key)) {
        painter->drawPixmap(cell.topLeft(), *kept);
        return;
    }
    // A new pixmap has undefined contents, which is fine here because paintCell first fills the
    // whole cell. Its ratio is set before painting so that drawing uses logical pixels and the
    // icons are fetched at the right resolution.
    auto pixmap = std::make_unique<QPixmap>(cell.size() * scale);
    pixmap->setDevicePixelRatio(scale);
    {
        // The inner scope ends this painter before the pixmap is drawn or handed over. The cell is
        // moved to the origin, since the pixmap knows nothing of its place in the table.
        QPainter cellPainter(pixmap.get());
        QStyleOptionViewItem local = option;
        local.rect = QRect(QPoint(0, 0), cell.size());
        paintCell(&cellPainter, local, index, entry, false, false);
    }
    painter->drawPixmap(cell.topLeft(), *pixmap);
    // One is added so that even a tiny cell costs something. A cell of 100 by 46 at scale 2 has
    // 200 * 92 pixels, which gives 71 + 1 = 72.
    const qsizetype cost = qsizetype(pixmap->width()) * pixmap->height() * 4 / 1024 + 1;
    // The cache takes ownership and may delete the pixmap at once if it exceeds the budget, so it
    // is drawn and its cost worked out beforehand.
    m_cells.insert(key, pixmap.release(), cost);
}

// Works only from option.rect and the given marks, so the same code draws to the table and into a
// cached pixmap. The painter is restored at the end because the view goes on using it for other
// cells.
void JournalTableDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index, const JournalEntry& entry,
                                     bool selected, bool hovered) const {
    const QRect cell = option.rect;
    const int column = index.column();

    painter->save();
    // The viewport leaves the cells' background to them.
    QColor background = option.palette.color(QPalette::Base);
    if (selected) {
        background = AppTheme::color(kSelectedBackground);
    } else if (hovered) {
        background = AppTheme::color(kHoveredBackground);
    } else if (!entry.isLocked) {
        background = AppTheme::color(kOpenBackground);
    }
    painter->fillRect(cell, background);
    // The divider takes the last pixel row of the cell. In a cell 46 high starting at 0 that is
    // row 45, and the bar and the text area stop at row 44.
    painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1),
                      AppTheme::color(kDivider));

    const QFont base = option.font;
    const QRect content = cell.adjusted(kCellPadding, 0, -kCellPadding, -1);

    if (column == 0) {
        if (selected || hovered) {
            painter->fillRect(QRect(cell.left(), cell.top(), kBarWidth, cell.height() - 1),
                              AppTheme::color(selected ? kSelectedBar : kHoveredBar));
        }
        // The cell is narrower by the bar, never below nothing.
        QRect area = cell.adjusted(kBarWidth + 4, 0, -2, -1);
        if (area.width() < 0) area.setWidth(0);
        QFont tagFont = AppTheme::font(base, 11);
        tagFont.setWeight(QFont::DemiBold);
        const QFontMetrics fm(tagFont);
        constexpr int kTagPadding = 5;
        constexpr int kLockSize = 13;
        const int lockSpace = entry.isLocked ? kLockSize + 3 : 0;
        // The lock's space is set aside first and the tag gets what remains. With an area of 80
        // and a locked booking, 80 - 16 leaves the tag at most 64, and its text 54. With an area
        // of 10 the difference is negative, so the tag shrinks to 0 and the check below leaves out
        // the lock.
        const int tagWidth =
            std::max(0, std::min(fm.horizontalAdvance(entry.docNumber) + 2 * kTagPadding,
                                 area.width() - lockSpace));
        const QRect tag(area.left(), cell.top() + (cell.height() - 24) / 2, tagWidth, 24);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::color(selected ? kSelectedBar : kTagBackground));
        painter->drawRoundedRect(tag, 6, 6);
        painter->setFont(tagFont);
        painter->setPen(selected ? QColor(Qt::white) : AppTheme::color(kTagText));
        painter->drawText(tag.adjusted(kTagPadding, 0, -kTagPadding, 0), Qt::AlignCenter,
                          fm.elidedText(entry.docNumber, Qt::ElideRight,
                                        std::max(0, tag.width() - 2 * kTagPadding)));
        if (entry.isLocked && area.width() >= tagWidth + lockSpace) {
            const QPixmap lock =
                symbolPixmap(Symbol::Lock, AppTheme::color(AppTheme::kTertiary), kLockSize, false,
                             painter->device()->devicePixelRatioF());
            // QRect::right is the last pixel inside the tag, so adding 4 leaves the gap of 3 that
            // lockSpace counts.
            painter->drawPixmap(tag.right() + 4, cell.top() + (cell.height() - kLockSize) / 2,
                                lock);
        }
    } else if (column == JournalTableRules::kActionsColumn) {
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal dpr = painter->device()->devicePixelRatioF();
        for (JournalRowAction action : m_model->rowActions(entry)) {
            const QRect box = actionRect(cell, entry, action);
            const QColor color = actionColor(action, entry);
            // An empty m_hoveredAction equals no action, so a hovered cell with the pointer
            // between or beside the buttons gets no highlight.
            if (m_hoveredIndex == index && m_hoveredAction == action) {
                QColor halo = color;
                halo.setAlpha(28);
                painter->setPen(Qt::NoPen);
                painter->setBrush(halo);
                painter->drawRoundedRect(box.adjusted(2, 1, -2, -1), 8, 8);
            }
            const QPixmap icon =
                symbolPixmap(actionSymbol(action, entry), color, kIconSize, false, dpr);
            painter->drawPixmap(box.left() + (box.width() - kIconSize) / 2,
                                box.top() + (box.height() - kIconSize) / 2, icon);
        }
    } else {
        const bool amount = column == 8;
        const QFont font = AppTheme::font(base, 13, amount);
        painter->setFont(font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics fm(font);
        // The text is shortened to the same width it is drawn in, so a long one ends in an
        // ellipsis instead of being cut off.
        painter->drawText(content, JournalTableModel::columnAlignment(column) | Qt::TextSingleLine,
                          fm.elidedText(text, Qt::ElideRight, content.width()));
    }
    painter->restore();
}

// An action starts on release, and only if the press was on the same button of the same cell.
// Pressing one button and releasing on another does nothing. The return value tells the view
// whether the event was handled, which is the case over any button even when no action starts.
bool JournalTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                       const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (!index.isValid() || index.column() != JournalTableRules::kActionsColumn) return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
        event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const JournalEntry& entry = m_model->entryAt(index.row());
    const std::optional<JournalRowAction> action =
        actionAt(option.rect, entry, mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedIndex = index;
        // Stored even when empty, so a press beside the buttons replaces an earlier one and a
        // later release on a button starts nothing.
        m_pressedAction = action;
        return action.has_value();
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The second press of a double click starts nothing: one click, one action.
        m_pressedAction.reset();
        return action.has_value();
    }
    const bool clicked = action && m_pressedIndex == index && m_pressedAction == action;
    // Cleared before the signal goes out, so a slot that opens a dialog or reloads the table finds
    // no press still pending. The entry is not read after the signal either, since such a reload
    // may free it.
    m_pressedAction.reset();
    if (!clicked) return action.has_value();
    emit actionClicked(entry, *action);
    return true;
}

// In the actions column the tip depends on the button under the pointer, elsewhere on the model's
// tooltip text. Other help events go to the base class.
bool JournalTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || !view || !index.isValid() || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QString tip;
    if (index.column() == JournalTableRules::kActionsColumn) {
        const JournalEntry& entry = m_model->entryAt(index.row());
        if (const auto action = actionAt(option.rect, entry, event->pos())) {
            tip = JournalTableModel::actionToolTip(*action, entry);
        }
    } else {
        tip = index.data(Qt::ToolTipRole).toString();
    }
    // Hides a tip still showing from another cell or button, which would otherwise stay beside the
    // wrong place.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Stored names are shown as plain text: what could read as markup is escaped.
    if (Qt::mightBeRichText(tip)) {
        // Escaping has to come before the line breaks are replaced, or the inserted break tags
        // would be escaped too and appear as text. The outer tag makes the tooltip read the whole
        // as rich text, so the escaped characters show as they were stored.
        tip = QStringLiteral("<qt>") +
              tip.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
              QStringLiteral("</qt>");
    }
    // The cell's rectangle is in viewport coordinates, hence the viewport as the widget. The tip
    // disappears once the pointer leaves that rectangle.
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

}  // namespace kassolto
