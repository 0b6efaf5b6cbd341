#pragma once

#include <QLayout>
#include <QList>

namespace kassolto {

// Lays its widgets out left to right and starts a new line when the next one does not fit, so
// the reports toolbar keeps all its controls at 1280 px and on wide screens alike.
class ReportsFlowLayout : public QLayout {
  public:
    explicit ReportsFlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~ReportsFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

  private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

}  // namespace kassolto
