#pragma once

#include <QColor>
#include <QWidget>

namespace kassolto {

// One line of plain text, cut with an ellipsis when it does not fit. Never interprets markup,
// so stored text is safe to show.
class ElidedLabel : public QWidget {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, const QFont& font, const QColor& color,
                QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // What fits into the current width.
    QString shownText() const;
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_text;
    QColor m_color;
};

}  // namespace kassolto
