#pragma once

#include <QAbstractButton>

namespace kassolto {

// One tile of the side navigation: symbol square, title, subtitle and chevron, drawn in the
// section's accent when it is the shown section.
class SectionTile : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int kSymbolSquare = 44;

    explicit SectionTile(int index, QWidget* parent = nullptr);

    int index() const { return m_index; }
    QString title() const;
    QString subtitle() const;
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_index;
    bool m_selected = false;
};

}  // namespace kassolto
