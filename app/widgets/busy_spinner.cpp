/*
 * Draws a pale ring with a dark arc circling on it once a second. An endless animation supplies
 * the angle and asks for the repaints; show and hide events start and stop it.
 */
#include "widgets/busy_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kassolto {

BusySpinner::BusySpinner(QWidget* parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    setFixedSize(sizeHint());
    m_animation->setStartValue(0);
    m_animation->setEndValue(360);
    m_animation->setDuration(1000);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = 4.0;
    // Half of the 4 px pen falls outside the ring's outline, so the inset keeps the stroke from
    // being clipped.
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(0x1E, 0x3A, 0x8A), pen, Qt::SolidLine, Qt::RoundCap));
    // Angles count in sixteenths of a degree, counter-clockwise from three o'clock, so the minus
    // turns the arc clockwise: at 90 it starts at -1440, six o'clock, and spans 100 degrees.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

}  // namespace kassolto
