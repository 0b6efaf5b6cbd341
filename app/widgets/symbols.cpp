/*
 * Draws the app's icons from vector paths and hands them out as pixmaps or icons, so no image
 * files are loaded here. symbolIcon asks symbolPixmap for a normal and a double resolution;
 * symbolPixmap first looks in Qt's global pixmap cache and on a miss lets drawSymbol pick the
 * drawing function for the symbol. Those functions work through SymbolPainter, which turns one set
 * of paths into either an outlined or a filled form. The shared state is the QPainter's pen, brush
 * and composition mode, which the helpers set again before drawing. Order matters in the filled
 * form, because a detail erases what is already there and so has to follow its body.
 */
#include "widgets/symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtMath>

namespace kassolto {

namespace {

// Every symbol is drawn on a 24 × 24 grid and scaled to the requested size.
constexpr qreal kGrid = 24.0;

// Width in grid units, so it grows with the icon: at 24 pixels a stroke is 2 pixels wide, at 48
// pixels it is 4. A stroke reaches 1 unit to either side of its path, which is why the shapes keep
// some distance from the grid's border.
constexpr qreal kStroke = 2.0;

// Wraps a QPainter that is already scaled to the grid and decides per call how a path looks in the
// outlined or the filled form. Drawing functions call body() first and detail() or detailDot()
// after it; the other way round a filled body would paint over the cuts.
class SymbolPainter {
  public:
    SymbolPainter(QPainter& p, const QColor& color, bool filled)
        : m_p(p), m_color(color), m_filled(filled) {}

    // Sets the composition mode as well as pen and brush, because an earlier cut may have left it
    // on Clear and the next stroke would then erase instead of paint.
    void outlinePen(qreal width = kStroke) {
        QPen pen(m_color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Without a pen the shape ends exactly at its path, so a dot of radius 1.5 really measures 1.5
    // units.
    void fillBrush() {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(m_color);
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Details on a filled shape are punched out so they show whatever lies below.
    void cutPen(qreal width = kStroke) {
        // The colour has no influence here: Clear makes the covered pixels transparent whatever
        // the source is. The target therefore needs an alpha channel, which symbolPixmap provides.
        QPen pen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        m_p.setCompositionMode(QPainter::CompositionMode_Clear);
    }
    void cutBrush() {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(Qt::black);
        m_p.setCompositionMode(QPainter::CompositionMode_Clear);
    }
    // The body of a symbol: filled in the filled form, stroked otherwise.
    void body(const QPainterPath& path) {
        // The filled form is filled and then stroked with the same pen as the outlined one, so
        // both reach 1 unit beyond the path and an icon keeps its size when it switches form.
        if (m_filled) {
            fillBrush();
            m_p.drawPath(path);
            outlinePen();  // round the edges like the outlined form
            m_p.drawPath(path);
        } else {
            outlinePen();
            m_p.drawPath(path);
        }
    }
    // Inner strokes: in the colour on an outline, cut out of a filled body.
    void detail(const QPainterPath& path, qreal width = kStroke) {
        // The cut goes through everything painted so far, not just the last body. The brush is
        // empty in both forms, so a closed path yields a line around its area and the area itself
        // stays as it was.
        if (m_filled) {
            cutPen(width);
        } else {
            outlinePen(width);
        }
        m_p.drawPath(path);
    }
    // A full dot in the colour on an outline, a hole of the same radius in a filled body. The
    // radius is in grid units.
    void detailDot(QPointF center, qreal radius) {
        if (m_filled) {
            cutBrush();
        } else {
            fillBrush();
        }
        m_p.drawEllipse(center, radius, radius);
    }
    // Paints in the colour in both forms. Over a filled body it merges with that body, so there it
    // is visible just where it reaches beyond the edge.
    void stroke(const QPainterPath& path, qreal width = kStroke) {
        outlinePen(width);
        m_p.drawPath(path);
    }
    // For parts that stay filled even in the outlined form, such as arrow heads and the small lock
    // of drawLockClock.
    void solid(const QPainterPath& path) {
        fillBrush();
        m_p.drawPath(path);
    }
    // Lets a drawing function choose different shapes for the two forms, where swapping pen and
    // brush is not enough; see drawGear and drawClear.
    bool filled() const { return m_filled; }

  private:
    // Held by reference, so the painter has to outlive this object and stay active while it is
    // used.
    QPainter& m_p;
    QColor m_color;
    bool m_filled;
};

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath circle(qreal cx, qreal cy, qreal r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// The path stays open; a caller that needs the last edge, like drawBankBuilding, closes it. The
// first point has to be a moveTo, because a lineTo on an empty path would start at (0, 0). An
// empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first) {
            path.moveTo(pt);
            first = false;
        } else {
            path.lineTo(pt);
        }
    }
    return path;
}

QPainterPath line(qreal x1, qreal y1, qreal x2, qreal y2) {
    return polyline({QPointF(x1, y1), QPointF(x2, y2)});
}

// The tiles lie 3 units apart in both directions, for instance 3 + 10 = 13 to 16 on the left. The
// strokes take 1 unit from either side, which leaves a visible gap of 1.
void drawDashboard(SymbolPainter& s) {
    QPainterPath p;
    p.addRoundedRect(QRectF(3, 3, 8, 10), 1.5, 1.5);
    p.addRoundedRect(QRectF(3, 16, 8, 5), 1.5, 1.5);
    p.addRoundedRect(QRectF(14, 3, 7, 5), 1.5, 1.5);
    p.addRoundedRect(QRectF(14, 11, 7, 10), 1.5, 1.5);
    s.body(p);
}

void drawLongReceipt(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(5, 2.5);
    // The paper is 14 units wide and gets six slanted pieces of about 2.33 units per edge. Odd
    // steps go inwards and even ones back out, so the sixth ends exactly on the corner: (19, 2.5)
    // at the top, (5, 21.5) at the bottom. An odd number of steps would miss it.
    const qreal step = 14.0 / 6.0;
    // Torn edges at top and bottom.
    for (int i = 1; i <= 6; ++i) p.lineTo(5 + i * step, (i % 2) ? 4 : 2.5);
    p.lineTo(19, 21.5);
    for (int i = 1; i <= 6; ++i) p.lineTo(19 - i * step, (i % 2) ? 20 : 21.5);
    p.closeSubpath();
    s.body(p);
    QPainterPath lines;
    lines.addPath(line(8.5, 8.5, 15.5, 8.5));
    lines.addPath(line(8.5, 12, 15.5, 12));
    lines.addPath(line(8.5, 15.5, 12.5, 15.5));
    s.detail(lines, 1.6);
}

// Lid and box share the edge at y 8.5, so in the filled form they join into one silhouette.
void drawInventoryBox(SymbolPainter& s) {
    s.body(roundedRect(3, 3.5, 18, 5, 1));
    s.body(roundedRect(4.5, 8.5, 15, 12, 1));
    s.detail(line(9.5, 12.5, 14.5, 12.5));
}

// The page has the same corner points as documentOutline; a change to one has to be made in the
// other if the document symbols are to match.
void drawRequestQuote(SymbolPainter& s) {
    QPainterPath doc;
    doc.moveTo(6, 2.5);
    doc.lineTo(14, 2.5);
    doc.lineTo(19, 7.5);
    doc.lineTo(19, 21.5);
    doc.lineTo(6, 21.5);
    doc.closeSubpath();
    s.body(doc);
    s.detail(polyline({QPointF(14, 2.5), QPointF(14, 7.5), QPointF(19, 7.5)}), 1.6);
    // A small euro sign stands for the price in the quote.
    QPainterPath euro;
    // arcMoveTo puts the start on the arc itself; without it arcTo would first draw a line from
    // the origin. Qt counts angles counter-clockwise from three o'clock, so the arc runs from 50
    // to 310 degrees and leaves 100 degrees open on the right.
    euro.arcMoveTo(QRectF(8.5, 10, 7, 8), 50);
    euro.arcTo(QRectF(8.5, 10, 7, 8), 50, 260);
    euro.addPath(line(7.5, 13.2, 12.5, 13.2));
    euro.addPath(line(7.5, 15, 12.5, 15));
    s.detail(euro, 1.5);
}

void drawPeople(SymbolPainter& s) {
    QPainterPath front;
    front.addEllipse(QPointF(9, 8), 3.5, 3.5);
    QPainterPath shoulders;
    shoulders.moveTo(2.5, 20.5);
    shoulders.cubicTo(2.5, 15, 15.5, 15, 15.5, 20.5);
    shoulders.closeSubpath();
    front.addPath(shoulders);
    s.body(front);
    QPainterPath back;
    // The negative sweep runs clockwise from 110 degrees over the top and the right side to 220
    // degrees. The head stays open on the left, where the front person stands.
    back.arcMoveTo(QRectF(13, 4.5, 7, 7), 110);
    back.arcTo(QRectF(13, 4.5, 7, 7), 110, -250);
    back.moveTo(17.5, 15.2);
    back.cubicTo(20, 15.8, 21.5, 17.5, 21.5, 20.5);
    // The person behind is a plain stroke in both forms, so in the filled form it stays distinct
    // from the solid one in front.
    s.stroke(back);
}

// Appends an open head of two strokes to p as a new subpath, so shaft and head can share one path.
// Tip (8, 4), direction (0, -1) and size 4 give the back point (8, 8) and the wing ends (12, 8)
// and (4, 8), which makes a right angle at the tip.
void arrowHead(QPainterPath& p, QPointF tip, qreal dx, qreal dy, qreal size) {
    // dx, dy: unit direction the arrow points to.
    const QPointF back = tip - QPointF(dx, dy) * size;
    // The direction turned by 90 degrees. It has the same length as the direction, so a vector
    // that is not of length 1 would enlarge the whole head.
    const QPointF normal(-dy, dx);
    p.moveTo(back + normal * size);
    p.lineTo(tip);
    p.lineTo(back - normal * size);
}

// Drawn with strokes alone, so the outlined and the filled form look the same.
void drawImportExport(SymbolPainter& s) {
    QPainterPath p;
    p.addPath(line(8, 4, 8, 18));
    arrowHead(p, QPointF(8, 4), 0, -1, 4);
    p.addPath(line(16, 6, 16, 20));
    arrowHead(p, QPointF(16, 20), 0, 1, 4);
    s.stroke(p);
}

// Heights and tops are chosen so that the bars share the base line at y 20: 11 + 9, 4 + 16 and 8 +
// 12.
void drawBarChart(SymbolPainter& s) {
    QPainterPath p;
    p.addRoundedRect(QRectF(4, 11, 4, 9), 1, 1);
    p.addRoundedRect(QRectF(10, 4, 4, 16), 1, 1);
    p.addRoundedRect(QRectF(16, 8, 4, 12), 1, 1);
    s.body(p);
}

void drawCloudDone(SymbolPainter& s) {
    QPainterPath cloud;
    cloud.moveTo(6.5, 19);
    cloud.cubicTo(1.5, 19, 1.5, 12, 6, 11.5);
    cloud.cubicTo(7, 5, 16.5, 4.5, 18, 10.5);
    cloud.cubicTo(23, 11, 23, 19, 17.5, 19);
    cloud.closeSubpath();
    s.body(cloud);
    s.detail(polyline({QPointF(9, 14), QPointF(11.2, 16.2), QPointF(15.5, 11.8)}), 1.8);
}

void drawGear(SymbolPainter& s) {
    QPainterPath gear;
    const QPointF c(12, 12);
    const int teeth = 8;
    const qreal outer = 9.5;
    const qreal inner = 7.2;
    for (int i = 0; i < teeth * 4; ++i) {
        // Four points make up one tooth, 32 in total, 11.25 degrees apart. Phases 0 and 1 lie on
        // the outer radius and phases 2 and 3 on the inner one, so teeth and gaps take turns. The
        // offset of 1.5 merely rotates the wheel: the first point is at -16.875 degrees.
        const qreal angle = (i - 1.5) * M_PI * 2 / (teeth * 4);
        const int phase = i % 4;
        const qreal r = (phase == 0 || phase == 1) ? outer : inner;
        const QPointF pt = c + QPointF(qCos(angle), qSin(angle)) * r;
        if (i == 0) {
            gear.moveTo(pt);
        } else {
            gear.lineTo(pt);
        }
    }
    gear.closeSubpath();
    s.body(gear);
    // detailDot would paint a solid dot on the outlined gear, but the hub should be a ring there;
    // the filled gear gets a hole instead.
    if (s.filled()) {
        s.detailDot(c, 3);
    } else {
        s.stroke(circle(12, 12, 3));
    }
}

void drawRefresh(SymbolPainter& s) {
    QPainterPath p;
    const QRectF r(4.5, 4.5, 15, 15);
    p.arcMoveTo(r, 40);
    // Runs from 40 to 330 degrees and leaves a gap of 70 degrees on the right for the arrow head.
    p.arcTo(r, 40, 290);
    s.stroke(p);
    // Arrow head at the start of the arc, pointing along the turn.
    const QPointF tip(12 + 7.5 * qCos(qDegreesToRadians(40.0)),
                      12 - 7.5 * qSin(qDegreesToRadians(40.0)));
    QPainterPath head;
    head.moveTo(tip + QPointF(0.5, -5));
    head.lineTo(tip + QPointF(1.2, 0.8));
    head.lineTo(tip + QPointF(-4.5, 0.6));
    head.closeSubpath();
    s.solid(head);
    // A thin stroke over the filled triangle rounds its corners and makes it slightly larger.
    s.stroke(head, 1.0);
}

void drawShield(SymbolPainter& s) {
    QPainterPath shield;
    shield.moveTo(12, 2.5);
    shield.lineTo(20, 5.5);
    shield.lineTo(20, 11);
    shield.cubicTo(20, 16, 16.5, 19.8, 12, 21.5);
    shield.cubicTo(7.5, 19.8, 4, 16, 4, 11);
    shield.lineTo(4, 5.5);
    shield.closeSubpath();
    s.body(shield);
    s.detail(polyline({QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9.5)}), 1.8);
}

void drawChevronRight(SymbolPainter& s) {
    s.stroke(polyline({QPointF(9, 5.5), QPointF(15.5, 12), QPointF(9, 18.5)}), 2.4);
}

void drawCalculator(SymbolPainter& s) {
    s.body(roundedRect(4.5, 2.5, 15, 19, 2));
    s.detail(roundedRect(7.5, 5.5, 9, 3.5, 0.5), 1.4);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The keys lie at x 8.5, 12 and 15.5 and at y 12.5, 15.5 and 18.5, below the display,
            // whose frame ends at y 9.
            s.detailDot(QPointF(8.5 + col * 3.5, 12.5 + row * 3), 1.05);
        }
    }
}

void drawClock(SymbolPainter& s) {
    s.body(circle(12, 12, 9));
    s.detail(polyline({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
}

// Uses the same circle as drawClock, drawMinusCircle and drawPlusCircle, so these symbols have
// equal size side by side.
void drawCheckCircle(SymbolPainter& s) {
    s.body(circle(12, 12, 9));
    s.detail(polyline({QPointF(7.8, 12.3), QPointF(10.7, 15.2), QPointF(16.3, 9.3)}));
}

void drawWarning(SymbolPainter& s) {
    QPainterPath tri;
    tri.moveTo(12, 3);
    tri.lineTo(21.5, 20);
    tri.lineTo(2.5, 20);
    tri.closeSubpath();
    s.body(tri);
    s.detail(line(12, 9.5, 12, 14));
    // The line ends at y 14 and its round cap at 15, while the dot begins at 15.8. The small gap
    // keeps line and dot apart.
    s.detailDot(QPointF(12, 17), 1.2);
}

void drawLock(SymbolPainter& s) {
    QPainterPath shackle;
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 7.5);
    // The arc starts at 180 degrees, which is (8, 7.5), just where the left leg ended, and turns
    // clockwise over the top to (16, 7.5). If the rectangle moves without the legs, arcTo adds a
    // connecting line.
    shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
    shackle.lineTo(16, 11);
    s.stroke(shackle);
    s.body(roundedRect(5, 11, 14, 10, 1.5));
    s.detailDot(QPointF(12, 16), 1.5);
}

void drawLabelOutline(SymbolPainter& s) {
    QPainterPath tag;
    tag.moveTo(3.5, 6.5);
    tag.lineTo(15.5, 6.5);
    tag.lineTo(21, 12);
    tag.lineTo(15.5, 17.5);
    tag.lineTo(3.5, 17.5);
    tag.closeSubpath();
    s.body(tag);
}

void drawCalendar(SymbolPainter& s) {
    s.body(roundedRect(3.5, 5, 17, 16, 2));
    s.detail(line(3.5, 9.5, 20.5, 9.5), 1.6);
    QPainterPath rings;
    rings.addPath(line(8, 2.5, 8, 6.5));
    rings.addPath(line(16, 2.5, 16, 6.5));
    // On a filled sheet the rings merge with it and stand out just above its upper edge.
    s.stroke(rings);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            s.detailDot(QPointF(8 + col * 4, 13.5 + row * 3.8), 1.05);
        }
    }
}

// The inset is the distance of the line ends from the grid's border, so a smaller value gives a
// larger cross: 6 spans 12 units, the 5.5 used for Symbol::Close spans 13.
void drawCross(SymbolPainter& s, qreal inset) {
    QPainterPath p;
    p.addPath(line(inset, inset, kGrid - inset, kGrid - inset));
    p.addPath(line(kGrid - inset, inset, inset, kGrid - inset));
    s.stroke(p, 2.2);
}

// The two forms differ in shape: filled is a disc with the cross cut out, outlined is the bare
// cross without a circle.
void drawClear(SymbolPainter& s) {
    if (s.filled()) {
        s.body(circle(12, 12, 9.5));
        QPainterPath p;
        p.addPath(line(8.5, 8.5, 15.5, 15.5));
        p.addPath(line(15.5, 8.5, 8.5, 15.5));
        s.detail(p);
    } else {
        drawCross(s, 6);
    }
}

void drawAspectRatio(SymbolPainter& s) {
    s.stroke(roundedRect(2.5, 5, 19, 14, 2));
    QPainterPath corners;
    corners.addPath(polyline({QPointF(6, 11), QPointF(6, 8.5), QPointF(9, 8.5)}));
    corners.addPath(polyline({QPointF(18, 13), QPointF(18, 15.5), QPointF(15, 15.5)}));
    s.stroke(corners, 1.8);
}

void drawDragCorner(SymbolPainter& s) {
    QPainterPath p;
    p.addPath(line(7, 7, 17, 17));
    // M_SQRT1_2 makes the diagonal direction one unit long, as arrowHead expects. With (1, 1) the
    // heads would come out about 1.41 times as large.
    arrowHead(p, QPointF(17, 17), M_SQRT1_2, M_SQRT1_2, 4.2);
    arrowHead(p, QPointF(7, 7), -M_SQRT1_2, -M_SQRT1_2, 4.2);
    s.stroke(p, 2.2);
}

// Journal entry form and key figures.
void drawTill(SymbolPainter& s) {
    s.body(roundedRect(3, 12, 18, 8, 1.5));
    QPainterPath top;
    top.addRect(QRectF(6, 7, 9, 5));
    s.stroke(top);
    s.stroke(line(17, 12, 17, 6));
    s.stroke(line(15.5, 5, 18.5, 5));
    s.detail(line(7, 16, 17, 16), 1.6);
}

void drawBankBuilding(SymbolPainter& s) {
    QPainterPath roof = polyline({QPointF(3, 9), QPointF(12, 3.5), QPointF(21, 9)});
    // polyline leaves the path open, and without closing it the stroke would lack the lower edge
    // of the roof.
    roof.closeSubpath();
    s.body(roof);
    for (qreal x : {6.0, 10.0, 14.0, 18.0}) s.stroke(line(x, 11.5, x, 17.5));
    s.stroke(line(3, 20.5, 21, 20.5));
}

void drawPercent(SymbolPainter& s) {
    s.stroke(line(18, 5, 6, 19));
    // Rings in the outlined form, solid dots in the filled one, while the slash stays the same.
    s.body(circle(7, 7, 2.5));
    s.body(circle(17, 17, 2.5));
}

void drawMinusCircle(SymbolPainter& s) {
    s.body(circle(12, 12, 9));
    s.detail(line(7.5, 12, 16.5, 12));
}

void drawPlusCircle(SymbolPainter& s) {
    s.body(circle(12, 12, 9));
    QPainterPath plus = line(7.5, 12, 16.5, 12);
    plus.addPath(line(12, 7.5, 12, 16.5));
    s.detail(plus);
}

void drawSwapArrows(SymbolPainter& s) {
    QPainterPath p = line(4, 8, 19, 8);
    arrowHead(p, QPointF(20, 8), 1, 0, 4);
    p.addPath(line(20, 16, 5, 16));
    arrowHead(p, QPointF(4, 16), -1, 0, 4);
    s.stroke(p);
}

void drawCheck(SymbolPainter& s) {
    s.stroke(polyline({QPointF(5, 12.5), QPointF(9.8, 17.3), QPointF(19.5, 7)}), 2.4);
}

// The control points lie close to the centre of the star and pull the sides inwards, which gives
// the four thin points. Both stars use solid(), so the two forms look alike.
void drawSparkle(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(11, 2.5);
    p.quadTo(11.8, 9.5, 19, 11);
    p.quadTo(11.8, 12.5, 11, 19.5);
    p.quadTo(10.2, 12.5, 3, 11);
    p.quadTo(10.2, 9.5, 11, 2.5);
    s.solid(p);
    QPainterPath small;
    small.moveTo(18.5, 15);
    small.quadTo(18.9, 18.1, 21.5, 18.5);
    small.quadTo(18.9, 18.9, 18.5, 22);
    small.quadTo(18.1, 18.9, 15.5, 18.5);
    small.quadTo(18.1, 18.1, 18.5, 15);
    s.solid(small);
}

void drawLightBulb(SymbolPainter& s) {
    QPainterPath bulb;
    bulb.moveTo(9, 16.5);
    bulb.lineTo(9, 14.5);
    // Sweeps 270 degrees clockwise from lower left to lower right. The arc starts near (7, 14.5),
    // so arcTo first draws a short line there from (9, 14.5), which forms the shoulder above the
    // neck.
    bulb.arcTo(QRectF(5, 2.5, 14, 14), 225, -270);
    bulb.lineTo(15, 16.5);
    bulb.closeSubpath();
    s.body(bulb);
    s.stroke(line(9.5, 19.5, 14.5, 19.5));
    s.stroke(line(10.5, 22, 13.5, 22));
}

void drawSearch(SymbolPainter& s) {
    s.body(circle(10.5, 10.5, 6.5));
    // The handle starts on the ring's stroke, which crosses the diagonal between about 14.4 and
    // 15.8, so no gap appears between the two.
    s.stroke(line(15.5, 15.5, 20.5, 20.5), 2.4);
}

void drawAccountTree(SymbolPainter& s) {
    s.body(roundedRect(3, 3.5, 7, 5, 1));
    s.body(roundedRect(14, 9.5, 7, 5, 1));
    s.body(roundedRect(14, 16.5, 7, 5, 1));
    // The lines leave the upper box at the middle of its lower edge, x 6.5, and meet the other two
    // at half height, y 12 and 19. Moving a box means moving its line as well.
    QPainterPath p = polyline({QPointF(6.5, 8.5), QPointF(6.5, 19), QPointF(14, 19)});
    p.addPath(line(6.5, 12, 14, 12));
    s.stroke(p, 1.6);
}

void drawUpload(SymbolPainter& s) {
    QPainterPath p;
    p.addPath(line(12, 4, 12, 15));
    arrowHead(p, QPointF(12, 4), 0, -1, 4.5);
    p.addPath(polyline({QPointF(4.5, 15), QPointF(4.5, 20), QPointF(19.5, 20), QPointF(19.5, 15)}));
    s.stroke(p);
}

// One continuous line that winds inwards: the half turns are 8.5, 5.5 and 3 units wide, the first
// and third through the bottom and the second over the top.
void drawPaperClip(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(16.5, 7);
    p.lineTo(16.5, 16);
    p.arcTo(QRectF(8, 11.5, 8.5, 9), 0, -180);
    p.lineTo(8, 6.5);
    p.arcTo(QRectF(8, 2.5, 5.5, 7), 180, -180);
    p.lineTo(13.5, 15.5);
    p.arcTo(QRectF(10.5, 13.5, 3, 3.5), 0, -180);
    p.lineTo(10.5, 7.5);
    s.stroke(p, 1.8);
}

void drawUndo(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(5, 10);
    p.lineTo(15, 10);
    // The half turn starts at (15, 10), where the upper line ends, and comes down on the right to
    // (15, 19), from where the lower line runs back to the left.
    p.arcTo(QRectF(10, 10, 10, 9), 90, -180);
    p.lineTo(8, 19);
    arrowHead(p, QPointF(5, 10), -1, 0, 4);
    s.stroke(p);
}

void drawLockOpen(SymbolPainter& s) {
    QPainterPath shackle;
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 7.5);
    shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
    // The right leg stops at y 8 instead of 11 as in drawLock. After the lift it ends at 6.5,
    // clear of the body, while the left leg ends at 9.5 and its round cap still touches the body's
    // edge.
    shackle.lineTo(16, 8);
    QTransform lift;
    lift.translate(0, -1.5);
    s.stroke(lift.map(shackle));
    s.body(roundedRect(5, 11, 14, 10, 1.5));
    s.detailDot(QPointF(12, 16), 1.5);
}

void drawEdit(SymbolPainter& s) {
    QPainterPath pencil;
    pencil.moveTo(4, 20);
    pencil.lineTo(5, 15.5);
    pencil.lineTo(15.5, 5);
    pencil.lineTo(19, 8.5);
    pencil.lineTo(8.5, 19);
    pencil.closeSubpath();
    s.body(pencil);
    // Parallel to the pencil's upper end, moved 2.5 units down the shaft in x and in y.
    s.detail(line(13, 7.5, 16.5, 11), 1.6);
}

void drawDelete(SymbolPainter& s) {
    QPainterPath bin;
    bin.moveTo(6, 7.5);
    bin.lineTo(7, 20.5);
    bin.lineTo(17, 20.5);
    bin.lineTo(18, 7.5);
    // The bin stays open at the top, where the lid's line at y 6.5 covers it.
    s.stroke(bin);
    QPainterPath lid;
    lid.addPath(line(4, 6.5, 20, 6.5));
    lid.addPath(
        polyline({QPointF(9.5, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(14.5, 6.5)}));
    lid.addPath(line(10, 10.5, 10, 17));
    lid.addPath(line(14, 10.5, 14, 17));
    s.stroke(lid, 1.8);
}

void drawLockClock(SymbolPainter& s) {
    // A clock with a small lock on its lower right.
    QPainterPath face;
    face.arcMoveTo(QRectF(2.5, 2.5, 16, 16), 330);
    // Runs from 330 degrees counter-clockwise to 250 and so leaves 80 degrees open at the lower
    // right, where the lock sits.
    face.arcTo(QRectF(2.5, 2.5, 16, 16), 330, 280);
    s.stroke(face);
    s.stroke(polyline({QPointF(10.5, 6.5), QPointF(10.5, 10.5), QPointF(13, 12)}), 1.8);
    QPainterPath shackle;
    shackle.moveTo(15, 15.5);
    shackle.lineTo(15, 14);
    shackle.arcTo(QRectF(15, 11.5, 4, 5), 180, -180);
    shackle.lineTo(19, 15.5);
    s.stroke(shackle, 1.5);
    // Filled in both forms; an outline with a hollow inside would hardly be readable at this size.
    s.solid(roundedRect(13.5, 15.5, 7, 6, 1));
}

// drawTrendingUp is this symbol mirrored at y 12, point by point; keep the two in step.
void drawTrendingDown(SymbolPainter& s) {
    s.stroke(polyline({QPointF(3, 7), QPointF(9.5, 13.5), QPointF(13.5, 9.5), QPointF(21, 17)}));
    s.stroke(polyline({QPointF(15, 17), QPointF(21, 17), QPointF(21, 11)}));
}

void drawAutorenew(SymbolPainter& s) {
    const QRectF r(5, 5, 14, 14);
    QPainterPath upper;
    upper.arcMoveTo(r, 200);
    // Both arcs turn clockwise by 150 degrees, the upper from 200 to 50 and the lower from 20 to
    // 230. That leaves two gaps of 30 degrees.
    upper.arcTo(r, 200, -150);
    s.stroke(upper);
    QPainterPath lower;
    lower.arcMoveTo(r, 20);
    lower.arcTo(r, 20, -150);
    s.stroke(lower);
    // The ends of the two arcs at 50 and 230 degrees, where the arrow heads go. They lie opposite
    // each other, so the offsets of the second head are those of the first with the signs
    // reversed.
    const QPointF a(12 + 7 * qCos(qDegreesToRadians(50.0)), 12 - 7 * qSin(qDegreesToRadians(50.0)));
    const QPointF b(12 + 7 * qCos(qDegreesToRadians(230.0)), 12 - 7 * qSin(qDegreesToRadians(230.0)));
    s.stroke(polyline({a + QPointF(-3.5, -0.5), a, a + QPointF(0.5, 3.5)}));
    s.stroke(polyline({b + QPointF(3.5, 0.5), b, b + QPointF(-0.5, -3.5)}));
}

void drawPlayArrow(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(8, 5);
    p.lineTo(19, 12);
    p.lineTo(8, 19);
    p.closeSubpath();
    s.body(p);
}

void drawSave(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(4, 4);
    p.lineTo(17, 4);
    p.lineTo(20, 7);
    p.lineTo(20, 20);
    p.lineTo(4, 20);
    p.closeSubpath();
    s.body(p);
    s.detail(roundedRect(7.5, 4, 8, 4.5, 0.5), 1.5);
    s.detail(circle(12, 14.5, 2.5), 1.5);
}

// --- letters and e-invoices ---
QPainterPath documentOutline() {
    QPainterPath p;
    p.moveTo(6, 2.5);
    p.lineTo(14, 2.5);
    p.lineTo(19, 7.5);
    p.lineTo(19, 21.5);
    p.lineTo(6, 21.5);
    p.closeSubpath();
    return p;
}

void drawPdfFile(SymbolPainter& s) {
    s.body(documentOutline());
    s.detail(polyline({QPointF(14, 2.5), QPointF(14, 7.5), QPointF(19, 7.5)}), 1.6);
    QPainterPath text;
    text.addPath(line(9, 12, 16, 12));
    text.addPath(line(9, 15.5, 16, 15.5));
    text.addPath(line(9, 19, 13, 19));
    s.detail(text, 1.6);
}

void drawPalette(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(12, 2.5);
    p.cubicTo(6.5, 2.5, 2.5, 6.8, 2.5, 12);
    p.cubicTo(2.5, 17.2, 6.5, 21.5, 11.5, 21.5);
    // This curve and the next bend inwards and form the notch at the lower edge.
    p.cubicTo(13.2, 21.5, 13.6, 20.2, 12.8, 19.1);
    p.cubicTo(11.9, 17.9, 12.6, 16.3, 14.2, 16.3);
    p.lineTo(16.5, 16.3);
    p.cubicTo(19.3, 16.3, 21.5, 14.2, 21.5, 11.4);
    p.cubicTo(21.5, 6.5, 17.2, 2.5, 12, 2.5);
    p.closeSubpath();
    s.body(p);
    s.detailDot(QPointF(7.5, 11.5), 1.4);
    s.detailDot(QPointF(10, 7), 1.4);
    s.detailDot(QPointF(15, 7), 1.4);
    s.detailDot(QPointF(17.5, 11.5), 1.4);
}

void drawPrint(SymbolPainter& s) {
    s.body(roundedRect(3, 8, 18, 9, 2));
    s.stroke(polyline({QPointF(7, 8), QPointF(7, 3.5), QPointF(17, 3.5), QPointF(17, 8)}));
    QPainterPath paper = roundedRect(7, 13.5, 10, 7.5, 0.5);
    // On the filled printer the upper part of the sheet merges with the body, and the sheet shows
    // where it hangs out below.
    s.stroke(paper);
    s.detailDot(QPointF(17.5, 11), 1.0);
}

void drawCopy(SymbolPainter& s) {
    // Just the left and upper edge of the rear sheet. The lines stop short of the front sheet,
    // since in the outlined form nothing would hide them behind it.
    s.stroke(polyline({QPointF(4, 16.5), QPointF(4, 3.5), QPointF(15, 3.5)}));
    s.body(roundedRect(8, 7.5, 12, 14, 1.5));
}

void drawEye(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(2, 12);
    p.cubicTo(5, 6.5, 8.5, 5, 12, 5);
    p.cubicTo(15.5, 5, 19, 6.5, 22, 12);
    p.cubicTo(19, 17.5, 15.5, 19, 12, 19);
    p.cubicTo(8.5, 19, 5, 17.5, 2, 12);
    p.closeSubpath();
    s.body(p);
    // A line around the pupil rather than a hole: in the filled form the ring is cut out and a dot
    // of radius 2.1 remains in its middle.
    s.detail(circle(12, 12, 3), 1.8);
}

void drawImage(SymbolPainter& s) {
    s.body(roundedRect(3, 4, 18, 16, 2));
    s.detail(polyline({QPointF(5.5, 17.5), QPointF(10, 12), QPointF(13, 15), QPointF(15.5, 12.5),
                       QPointF(19, 17.5)}),
             1.6);
    s.detailDot(QPointF(8.5, 8.5), 1.5);
}

void drawAdd(SymbolPainter& s) {
    QPainterPath p;
    p.addPath(line(12, 5, 12, 19));
    p.addPath(line(5, 12, 19, 12));
    s.stroke(p, 2.2);
}

// Repeats the outline of drawShield point by point, so a change to one shape has to be made in
// both.
void drawShieldOff(SymbolPainter& s) {
    QPainterPath shield;
    shield.moveTo(12, 2.5);
    shield.lineTo(20, 5.5);
    shield.lineTo(20, 11);
    shield.cubicTo(20, 16, 16.5, 19.8, 12, 21.5);
    shield.cubicTo(7.5, 19.8, 4, 16, 4, 11);
    shield.lineTo(4, 5.5);
    shield.closeSubpath();
    s.body(shield);
    s.stroke(line(3, 3, 21, 21), 2.0);
}

void drawTrendingUp(SymbolPainter& s) {
    s.stroke(polyline({QPointF(3, 17), QPointF(9.5, 10.5), QPointF(13.5, 14.5), QPointF(21, 7)}));
    s.stroke(polyline({QPointF(15, 7), QPointF(21, 7), QPointF(21, 13)}));
}

void drawWallet(SymbolPainter& s) {
    s.body(roundedRect(3, 6, 18, 14, 2));
    s.stroke(polyline({QPointF(5, 6), QPointF(16, 3), QPointF(17, 6)}), 1.6);
    s.detail(roundedRect(14, 11, 7, 4, 1), 1.6);
    s.detailDot(QPointF(16.5, 13), 1.0);
}

// Unlike drawLongReceipt it has a straight upper edge and a torn lower one; the teeth are set by
// hand and are a little narrower in the middle.
void drawReceipt(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(5, 2.5);
    p.lineTo(19, 2.5);
    p.lineTo(19, 21.5);
    p.lineTo(16.5, 19.5);
    p.lineTo(14, 21.5);
    p.lineTo(12, 19.5);
    p.lineTo(10, 21.5);
    p.lineTo(7.5, 19.5);
    p.lineTo(5, 21.5);
    p.closeSubpath();
    s.body(p);
    QPainterPath lines;
    lines.addPath(line(8.5, 8, 15.5, 8));
    lines.addPath(line(8.5, 12, 15.5, 12));
    lines.addPath(line(8.5, 16, 13, 16));
    s.detail(lines, 1.6);
}

void drawFlask(SymbolPainter& s) {
    QPainterPath p;
    p.moveTo(9.5, 3);
    p.lineTo(9.5, 9);
    p.lineTo(4, 19);
    p.quadTo(3.5, 21, 5.5, 21);
    p.lineTo(18.5, 21);
    p.quadTo(20.5, 21, 20, 19);
    p.lineTo(14.5, 9);
    p.lineTo(14.5, 3);
    p.closeSubpath();
    s.body(p);
    // The rim is wider than the neck, 8 to 16 against 9.5 to 14.5, and therefore shows in the
    // filled form too.
    s.stroke(line(8, 3, 16, 3), 1.8);
    s.detail(line(7, 15, 17, 15), 1.6);
}

void drawSweep(SymbolPainter& s) {
    s.stroke(line(17, 3, 11.5, 11), 2.0);
    QPainterPath brush;
    brush.moveTo(8, 10);
    brush.lineTo(15, 13.5);
    brush.lineTo(12.5, 21);
    brush.lineTo(3.5, 16.5);
    brush.closeSubpath();
    s.body(brush);
    s.detail(line(7.5, 18.5, 9.5, 14.5), 1.4);
}

void drawCodeBrackets(SymbolPainter& s) {
    s.stroke(polyline({QPointF(8, 6), QPointF(2.5, 12), QPointF(8, 18)}), 2.0);
    s.stroke(polyline({QPointF(16, 6), QPointF(21.5, 12), QPointF(16, 18)}), 2.0);
    s.stroke(line(13.5, 4.5, 10.5, 19.5), 1.8);
}

void drawSummarySheet(SymbolPainter& s) {
    s.body(roundedRect(4, 2.5, 16, 19, 2));
    QPainterPath lines;
    lines.addPath(line(7.5, 7.5, 16.5, 7.5));
    lines.addPath(line(7.5, 11.5, 16.5, 11.5));
    lines.addPath(line(7.5, 17, 16.5, 17));
    s.detail(lines, 1.6);
    // Needs its own call because it is thinner than the other lines, and one path can be drawn
    // with just one pen width.
    s.detail(line(11, 14.2, 16.5, 14.2), 1.0);
}

// Has the same points and stroke width as drawPaperClip, so both symbols look identical; change
// them together.
void drawAttachment(SymbolPainter& s) {
    // A paper clip.
    QPainterPath p;
    p.moveTo(16.5, 7);
    p.lineTo(16.5, 16);
    p.arcTo(QRectF(8, 11.5, 8.5, 9), 0, -180);
    p.lineTo(8, 6.5);
    p.arcTo(QRectF(8, 2.5, 5.5, 7), 180, -180);
    p.lineTo(13.5, 15.5);
    p.arcTo(QRectF(10.5, 13.5, 3, 3.5), 0, -180);
    p.lineTo(10.5, 7.5);
    s.stroke(p, 1.8);
}

void drawAccountBalance(SymbolPainter& s) {
    QPainterPath roof;
    roof.moveTo(12, 2.5);
    roof.lineTo(21, 7.5);
    roof.lineTo(3, 7.5);
    roof.closeSubpath();
    s.body(roof);
    for (qreal x : {6.0, 10.0, 14.0, 18.0}) s.stroke(line(x, 10.5, x, 17));
    s.body(roundedRect(3, 19, 18, 2.5, 0.5));
}

// There is no default branch, so a Symbol without a case here draws nothing and symbolPixmap
// returns, and caches, an empty transparent pixmap. A new symbol needs its drawing function and a
// case.
void drawSymbol(SymbolPainter& s, Symbol symbol) {
    switch (symbol) {
        case Symbol::Dashboard:
            return drawDashboard(s);
        case Symbol::LongReceipt:
            return drawLongReceipt(s);
        case Symbol::InventoryBox:
            return drawInventoryBox(s);
        case Symbol::RequestQuote:
            return drawRequestQuote(s);
        case Symbol::People:
            return drawPeople(s);
        case Symbol::ImportExport:
            return drawImportExport(s);
        case Symbol::BarChart:
            return drawBarChart(s);
        case Symbol::CloudDone:
            return drawCloudDone(s);
        case Symbol::Gear:
            return drawGear(s);
        case Symbol::Refresh:
            return drawRefresh(s);
        case Symbol::Shield:
            return drawShield(s);
        case Symbol::ChevronRight:
            return drawChevronRight(s);
        case Symbol::Calculator:
            return drawCalculator(s);
        case Symbol::Clock:
            return drawClock(s);
        case Symbol::CheckCircle:
            return drawCheckCircle(s);
        case Symbol::Warning:
            return drawWarning(s);
        case Symbol::Lock:
            return drawLock(s);
        case Symbol::LabelOutline:
            return drawLabelOutline(s);
        case Symbol::Calendar:
            return drawCalendar(s);
        case Symbol::Clear:
            return drawClear(s);
        case Symbol::AspectRatio:
            return drawAspectRatio(s);
        case Symbol::Close:
            return drawCross(s, 5.5);
        case Symbol::DragCorner:
            return drawDragCorner(s);
        case Symbol::Till:
            return drawTill(s);
        case Symbol::BankBuilding:
            return drawBankBuilding(s);
        case Symbol::Percent:
            return drawPercent(s);
        case Symbol::MinusCircle:
            return drawMinusCircle(s);
        case Symbol::PlusCircle:
            return drawPlusCircle(s);
        case Symbol::SwapArrows:
            return drawSwapArrows(s);
        case Symbol::PaperClip:
            return drawPaperClip(s);
        case Symbol::Check:
            return drawCheck(s);
        case Symbol::Sparkle:
            return drawSparkle(s);
        case Symbol::LightBulb:
            return drawLightBulb(s);
        case Symbol::Search:
            return drawSearch(s);
        case Symbol::AccountTree:
            return drawAccountTree(s);
        case Symbol::Upload:
            return drawUpload(s);
        case Symbol::Undo:
            return drawUndo(s);
        case Symbol::LockOpen:
            return drawLockOpen(s);
        case Symbol::Edit:
            return drawEdit(s);
        case Symbol::Delete:
            return drawDelete(s);
        case Symbol::LockClock:
            return drawLockClock(s);
        case Symbol::TrendingDown:
            return drawTrendingDown(s);
        case Symbol::Autorenew:
            return drawAutorenew(s);
        case Symbol::PlayArrow:
            return drawPlayArrow(s);
        case Symbol::PdfFile:
            return drawPdfFile(s);
        case Symbol::Palette:
            return drawPalette(s);
        case Symbol::Save:
            return drawSave(s);
        case Symbol::Print:
            return drawPrint(s);
        case Symbol::Copy:
            return drawCopy(s);
        case Symbol::Eye:
            return drawEye(s);
        case Symbol::Image:
            return drawImage(s);
        case Symbol::Add:
            return drawAdd(s);
        case Symbol::ShieldOff:
            return drawShieldOff(s);
        case Symbol::TrendingUp:
            return drawTrendingUp(s);
        case Symbol::Wallet:
            return drawWallet(s);
        case Symbol::Receipt:
            return drawReceipt(s);
        case Symbol::Flask:
            return drawFlask(s);
        case Symbol::Sweep:
            return drawSweep(s);
        case Symbol::CodeBrackets:
            return drawCodeBrackets(s);
        case Symbol::SummarySheet:
            return drawSummarySheet(s);
        case Symbol::Attachment:
            return drawAttachment(s);
        case Symbol::AccountBalance:
            return drawAccountBalance(s);
    }
}

}  // namespace

// size is in logical pixels; the returned pixmap has size times devicePixelRatio real ones and
// carries that ratio. Qt allows QPixmapCache in the GUI thread only, so this has to be called
// there.
QPixmap symbolPixmap(Symbol symbol, const QColor& color, int size, bool filled,
                     qreal devicePixelRatio) {
    // Zero, negative and NaN ratios count as 1.
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // A size of 18 at a ratio of 1.5 gives 27 pixels. The lower limit of 1 avoids a null pixmap,
    // on which no painter could start.
    const int pixels = qMax(1, qRound(size * dpr));
    // Tiles and cards ask for their symbols at every paint.
    const QString key =
        QStringLiteral("kassolto-symbol-%1-%2-%3-%4")
            .arg(QString::number(static_cast<int>(symbol)), QString::number(color.rgba(), 16),
                 QString::number(pixels), QString::number(filled ? 1 : 0));
    QPixmap pixmap;
    // The key holds the real pixel count and not the ratio, so 32 at ratio 1 and 16 at ratio 2
    // share one entry. Anything new that changes the picture has to go into the key, or callers
    // get the wrong image.
    if (QPixmapCache::find(key, &pixmap)) {
        // The entry may have been made for another ratio. QPixmap is implicitly shared and
        // detaches on this change, so the cached copy keeps its own.
        pixmap.setDevicePixelRatio(dpr);
        return pixmap;
    }
    pixmap = QPixmap(pixels, pixels);
    // A new pixmap has undefined content. The transparent fill clears it and also gives it the
    // alpha channel that the cuts need.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is cached and its ratio is changed.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 24 units onto the real pixels, a factor of 2 for 48 pixels. The pixmap still
        // has ratio 1 at this point; setting the ratio earlier would make the painter scale a
        // second time.
        painter.scale(pixels / kGrid, pixels / kGrid);
        SymbolPainter s(painter, color, filled);
        drawSymbol(s, symbol);
    }
    // The result does not depend on the cache keeping the entry: if it is refused or dropped
    // later, the symbol is simply drawn again at the next request.
    QPixmapCache::insert(key, pixmap);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QIcon symbolIcon(Symbol symbol, const QColor& color, int size, bool filled) {
    QIcon icon;
    // Sharp on normal and on HiDPI screens.
    for (qreal dpr : {1.0, 2.0}) icon.addPixmap(symbolPixmap(symbol, color, size, filled, dpr));
    return icon;
}

}  // namespace kassolto
