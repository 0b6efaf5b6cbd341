/*
 * Draws table cells directly from the roles of InvoiceTableModel: a chip for the status, icons for
 * the actions and elided text elsewhere. Painting and hit testing share actionRect, so a click
 * position maps to the icon drawn there. Column numbers and tooltip beginnings have to stay in
 * step with the model, because both select what is drawn.
 */
#include "screens/invoice_table_delegate.h"

#include <QPainter>

#include "screens/invoice_table_model.h"
#include "services/invoice_list_rules.h"
#include "theme/app_theme.h"
#include "widgets/status_chip.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {
// The tooltip doubles as the key, so rewording one in the model can change its icon.
// "Zahlungserinnerung" must be tested before "Zahlung", which is its prefix; otherwise reminders
// would get the payment icon.
Symbol symbolFor(const QString& tooltip) {
    if (tooltip.startsWith(QLatin1String("PDF"))) return Symbol::PdfFile;
    if (tooltip.startsWith(QLatin1String("Zahlungserinnerung"))) return Symbol::Warning;
    if (tooltip.startsWith(QLatin1String("Angebot"))) return Symbol::Autorenew;
    if (tooltip.startsWith(QLatin1String("Zahlung"))) return Symbol::AccountBalance;
    return Symbol::CheckCircle;
}
QColor colorFor(const QString& tooltip) {
    if (tooltip.startsWith(QLatin1String("Zahlungserinnerung"))) return QColor(AppTheme::kError);
    if (tooltip.startsWith(QLatin1String("Zahlung"))) return QColor(AppTheme::kSuccess);
    return QColor(AppTheme::kOnPrimaryContainer);
}
}  // namespace

// Centres the whole group in the cell. For three actions the width is 3 * 30 + 2 * 4 = 98; in a
// cell from x = 0 with width 200 the centre is 99, so the buttons start at 50, 84 and 118.
QRect InvoiceTableDelegate::actionRect(const QRect& cell, int count, int i) {
    const int width = count * kActionSize + (count - 1) * kActionGap;
    const int left = cell.center().x() - width / 2;
    return QRect(left + i * (kActionSize + kActionGap), cell.center().y() - kActionSize / 2,
                 kActionSize, kActionSize);
}

// Only x is compared, so the full cell height counts as the button. QRect::right() is the last
// pixel inside, hence the inclusive test; in the example of actionRect, x = 79 hits action 0 and x
// = 80 falls into the gap and gives -1.
int InvoiceTableDelegate::actionAt(const QRect& cell, int count, int x) {
    for (int i = 0; i < count; ++i) {
        const QRect r = actionRect(cell, count, i);
        if (x >= r.left() && x <= r.right()) return i;
    }
    return -1;
}

void InvoiceTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QVariant bg = index.data(Qt::BackgroundRole);
    // Filled before the column branches, so chip and icon cells also show the row colour.
    if (bg.canConvert<QBrush>() && bg.value<QBrush>().style() != Qt::NoBrush) {
        painter->fillRect(option.rect, bg.value<QBrush>());
    }
    if (index.column() == 8) {
        const auto kind = InvoiceChipKind(index.data(InvoiceTableModel::ChipRole).toInt());
        const QString text = index.data(Qt::DisplayRole).toString();
        StatusChipLook look = kind == InvoiceChipKind::Paid      ? StatusChip::paidLook(text)
                              : kind == InvoiceChipKind::Overdue ? StatusChip::overdueLook()
                                                                 : StatusChip::openLook(text);
        // overdueLook() takes no text, so the model's wording is set here, before sizeFor measures
        // the label.
        look.label = text;
        const QSize size = StatusChip::sizeFor(look, option.font);
        // Leaves 10 pixels on both sides; in a cell 100 wide the chip is at most 80.
        const QRect r(option.rect.left() + 10, option.rect.center().y() - size.height() / 2,
                      std::min(size.width(), option.rect.width() - 20), size.height());
        painter->save();
        StatusChip::paint(*painter, r, look, option.font);
        painter->restore();
        return;
    }
    if (index.column() == 9) {
        const QStringList tips = index.data(InvoiceTableModel::ActionsRole).toStringList();
        for (int i = 0; i < tips.size(); ++i) {
            const QRect r = actionRect(option.rect, int(tips.size()), i);
            // The inset of 6 shrinks the 30 pixel button to the 18 pixel icon; the hit area stays
            // larger than the picture.
            painter->drawPixmap(r.adjusted(6, 6, -6, -6),
                                symbolPixmap(symbolFor(tips[i]), colorFor(tips[i]), 18, false,
                                             painter->device()->devicePixelRatioF()));
        }
        return;
    }
    QStyleOptionViewItem opt = option;
    // Fills in the text, font and alignment that the model supplies, so the elision below measures
    // with the cell's own font.
    initStyleOption(&opt, index);
    opt.rect = option.rect.adjusted(10, 0, -10, 0);
    opt.backgroundBrush = Qt::NoBrush;
    opt.state &= ~QStyle::State_Selected;
    opt.state &= ~QStyle::State_HasFocus;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(QColor(AppTheme::kOnSurface));
    const QString shown = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, opt.rect.width());
    painter->drawText(opt.rect, int(opt.displayAlignment), shown);
    painter->restore();
}

}  // namespace kassolto
