#include "widgets/resizable_dialog_geometry.h"

#include <algorithm>

namespace kassolto {

namespace {

// Like std::clamp, but a bound pair that crossed (possible only with odd inputs) keeps the low
// bound instead of being undefined.
qreal bounded(qreal value, qreal low, qreal high) { return std::max(low, std::min(value, high)); }

}  // namespace

ResizableDialogGeometry ResizableDialogLayout::compute(const QSizeF& window, const QSizeF& stored,
                                                       const QPointF& storedOffset,
                                                       const QSizeF& minimum) {
    const qreal margins = 2 * kWindowMargin;
    const QSizeF largest(std::max(window.width() - margins, minimum.width()),
                         std::max(window.height() - margins, minimum.height()));
    const qreal w = bounded(stored.width(), minimum.width(), largest.width());
    const qreal h = bounded(stored.height(), minimum.height(), largest.height());

    const qreal gx = std::max((window.width() - w) / 2, 0.0);
    const qreal gy = std::max((window.height() - h) / 2, 0.0);
    const QPointF shown(bounded(storedOffset.x(), -gx, gx), bounded(storedOffset.y(), -gy, gy));

    // Never larger than the window less its margins, even below the minimum size.
    const qreal pw = std::max(0.0, std::min(w, window.width() - margins));
    const qreal ph = std::max(0.0, std::min(h, window.height() - margins));
    const QRectF panel((window.width() - pw) / 2 + shown.x(),
                       (window.height() - ph) / 2 + shown.y(), pw, ph);
    return {panel, shown, largest};
}

qreal ResizableDialogLayout::resized(qreal stored, qreal delta, qreal minimum, qreal largest) {
    return bounded(stored + delta, minimum, largest);
}

}  // namespace kassolto
