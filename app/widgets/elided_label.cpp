/*
 * Shows one line of text that ends in an ellipsis where the widget is too narrow; the tool tip is
 * made from the full text. The shortening is worked out afresh at each paint, so a resize needs no
 * handling of its own.
 */
#include "widgets/elided_label.h"

#include <QPainter>
#include <QtMath>

#include "widgets/plain_tool_tip.h"

namespace kassolto {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent), m_color(0x0F, 0x17, 0x2A) {
    // Ignored keeps a long text from widening its layout; the height stays at one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const QColor& color,
                         QWidget* parent)
    : ElidedLabel(parent) {
    setFont(font);
    m_color = color;
    setText(text);
}

void ElidedLabel::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    setToolTip(plainToolTip(text));
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const {
    // A line break in stored text would otherwise be drawn as a second line.
    QString oneLine = m_text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    return fontMetrics().elidedText(oneLine, Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize ElidedLabel::sizeHint() const {
    // Rounded up, since a width cut from 61.2 to 61 would elide a text that should just fit.
    return {qCeil(QFontMetricsF(font()).horizontalAdvance(m_text)), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownText());
}

}  // namespace kassolto
