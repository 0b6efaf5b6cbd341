#pragma once

#include <QStyledItemDelegate>

namespace kassolto {

// Paints the status chip and the row action icons, so no row holds widgets.
class InvoiceTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int kActionSize = 30;
    static constexpr int kActionGap = 4;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The action under x within the cell rectangle, -1 when none.
    static int actionAt(const QRect& cell, int count, int x);
    static QRect actionRect(const QRect& cell, int count, int i);
};

}  // namespace kassolto
