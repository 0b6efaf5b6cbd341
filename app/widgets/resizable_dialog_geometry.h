#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace kassolto {

// Where the panel of a ResizableDialog lies in a window of a given size. The stored size and
// offset are what the user chose; only the shown ones are clamped, so a panel squeezed by a
// small window regains its size when the window grows again.
struct ResizableDialogGeometry {
    QRectF panel;         // in window coordinates
    QPointF shownOffset;  // from the centred position
    QSizeF largest;       // the bounds for resizing
};

class ResizableDialogLayout {
  public:
    static constexpr qreal kWindowMargin = 16;

    static ResizableDialogGeometry compute(const QSizeF& window, const QSizeF& stored,
                                           const QPointF& storedOffset, const QSizeF& minimum);

    // A resize step of one edge: the new stored extent, kept within [minimum, largest].
    static qreal resized(qreal stored, qreal delta, qreal minimum, qreal largest);
};

}  // namespace kassolto
