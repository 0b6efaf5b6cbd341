#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace kassolto {

// An indeterminate progress ring; it turns only while it is visible.
class BusySpinner : public QWidget {
    Q_OBJECT
  public:
    explicit BusySpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {40, 40}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QVariantAnimation* m_animation;
    int m_angle = 0;
};

}  // namespace kassolto
