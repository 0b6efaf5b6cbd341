/*
 * Draws the logo into a square, transparent pixmap measured in device pixels. A rounded clip path
 * is set first, so whichever picture follows, the image read from the path or the coloured square
 * with its symbol, gets the same corners. The device pixel ratio is attached last, after painting
 * has ended.
 */
#include "main/app_logo.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "theme/app_theme.h"
#include "widgets/symbols.h"

// The assets sit in a static library; without this the linker drops them.
static void initAssetResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    (void)done;
}

namespace kassolto {

const QColor& AppLogo::fallbackColor() {
    static const QColor color = QColor::fromRgba(AppTheme::kOnPrimaryContainer);
    return color;
}

QPixmap AppLogo::pixmap(int size, qreal devicePixelRatio, const QString& path) {
    initAssetResources();
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    // The radius follows the pixel size, so the shape looks alike at each scale: size 32 at ratio
    // 1.5 gives 48 pixels and a radius of 11.52.
    const qreal radius = pixels * 0.24;
    rounded.addRoundedRect(QRectF(0, 0, pixels, pixels), radius, radius);
    painter.setClipPath(rounded);

    const QImage image(path);
    if (!image.isNull()) {
        // Expanding fills the square without distortion, and the overhang is centred and clipped.
        // A 200 x 100 image for 48 pixels becomes 96 x 48 and is drawn from x = -24.
        const QImage scaled =
            image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(
            QPointF((pixels - scaled.width()) / 2.0, (pixels - scaled.height()) / 2.0), scaled);
    } else {
        painter.fillRect(QRect(0, 0, pixels, pixels), fallbackColor());
        const int symbolSize = qRound(pixels * 0.6);
        const QPixmap symbol = symbolPixmap(Symbol::Calculator, Qt::white, symbolSize, true);
        const int offset = (pixels - symbolSize) / 2;
        painter.drawPixmap(QRect(offset, offset, symbolSize, symbolSize), symbol);
    }
    painter.end();
    // Set earlier, the ratio would make the painter scale its coordinates, which are device pixels
    // already.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

}  // namespace kassolto
