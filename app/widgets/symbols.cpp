#include "widgets/symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtMath>

namespace kassolto {

namespace {

// Every symbol is drawn on a 24 × 24 grid and scaled to the requested size.
constexpr qreal kGrid = 24.0;
constexpr qreal kStroke = 2.0;

class SymbolPainter {
  public:
    SymbolPainter(QPainter& p, const QColor& color, bool filled)
        : m_p(p), m_color(color), m_filled(filled) {}

    void outlinePen(qreal width = kStroke) {
        QPen pen(m_color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    void fillBrush() {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(m_color);
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Details on a filled shape are punched out so they show whatever lies below.
    void cutPen(qreal width = kStroke) {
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
        if (m_filled) {
            cutPen(width);
        } else {
            outlinePen(width);
        }
        m_p.drawPath(path);
    }
    void detailDot(QPointF center, qreal radius) {
        if (m_filled) {
            cutBrush();
        } else {
            fillBrush();
        }
        m_p.drawEllipse(center, radius, radius);
    }
    void stroke(const QPainterPath& path, qreal width = kStroke) {
        outlinePen(width);
        m_p.drawPath(path);
    }
    void solid(const QPainterPath& path) {
        fillBrush();
        m_p.drawPath(path);
    }
    bool filled() const { return m_filled; }

  private:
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

void drawInventoryBox(SymbolPainter& s) {
    s.body(roundedRect(3, 3.5, 18, 5, 1));
    s.body(roundedRect(4.5, 8.5, 15, 12, 1));
    s.detail(line(9.5, 12.5, 14.5, 12.5));
}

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
    back.arcMoveTo(QRectF(13, 4.5, 7, 7), 110);
    back.arcTo(QRectF(13, 4.5, 7, 7), 110, -250);
    back.moveTo(17.5, 15.2);
    back.cubicTo(20, 15.8, 21.5, 17.5, 21.5, 20.5);
    s.stroke(back);
}

void arrowHead(QPainterPath& p, QPointF tip, qreal dx, qreal dy, qreal size) {
    // dx, dy: unit direction the arrow points to.
    const QPointF back = tip - QPointF(dx, dy) * size;
    const QPointF normal(-dy, dx);
    p.moveTo(back + normal * size);
    p.lineTo(tip);
    p.lineTo(back - normal * size);
}

void drawImportExport(SymbolPainter& s) {
    QPainterPath p;
    p.addPath(line(8, 4, 8, 18));
    arrowHead(p, QPointF(8, 4), 0, -1, 4);
    p.addPath(line(16, 6, 16, 20));
    arrowHead(p, QPointF(16, 20), 0, 1, 4);
    s.stroke(p);
}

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
            s.detailDot(QPointF(8.5 + col * 3.5, 12.5 + row * 3), 1.05);
        }
    }
}

void drawClock(SymbolPainter& s) {
    s.body(circle(12, 12, 9));
    s.detail(polyline({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
}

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
    s.detailDot(QPointF(12, 17), 1.2);
}

void drawLock(SymbolPainter& s) {
    QPainterPath shackle;
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 7.5);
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
    s.stroke(rings);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            s.detailDot(QPointF(8 + col * 4, 13.5 + row * 3.8), 1.05);
        }
    }
}

void drawCross(SymbolPainter& s, qreal inset) {
    QPainterPath p;
    p.addPath(line(inset, inset, kGrid - inset, kGrid - inset));
    p.addPath(line(kGrid - inset, inset, inset, kGrid - inset));
    s.stroke(p, 2.2);
}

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
    arrowHead(p, QPointF(17, 17), M_SQRT1_2, M_SQRT1_2, 4.2);
    arrowHead(p, QPointF(7, 7), -M_SQRT1_2, -M_SQRT1_2, 4.2);
    s.stroke(p, 2.2);
}

void drawSave(SymbolPainter& s) {
    QPainterPath disk;
    disk.moveTo(4, 3.5);
    disk.lineTo(16.5, 3.5);
    disk.lineTo(20.5, 7.5);
    disk.lineTo(20.5, 20.5);
    disk.lineTo(4, 20.5);
    disk.closeSubpath();
    s.body(disk);
    s.detail(roundedRect(7.5, 3.5, 8, 5, 0.5), 1.6);
    s.detail(roundedRect(7.5, 13, 9.5, 7.5, 0.5), 1.6);
}

void drawAdd(SymbolPainter& s) {
    QPainterPath p;
    p.addPath(line(12, 5, 12, 19));
    p.addPath(line(5, 12, 19, 12));
    s.stroke(p, 2.2);
}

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
        case Symbol::Save:
            return drawSave(s);
        case Symbol::Add:
            return drawAdd(s);
        case Symbol::ShieldOff:
            return drawShieldOff(s);
    }
}

}  // namespace

QPixmap symbolPixmap(Symbol symbol, const QColor& color, int size, bool filled,
                     qreal devicePixelRatio) {
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int pixels = qMax(1, qRound(size * dpr));
    // Tiles and cards ask for their symbols at every paint.
    const QString key =
        QStringLiteral("kassolto-symbol-%1-%2-%3-%4")
            .arg(QString::number(static_cast<int>(symbol)), QString::number(color.rgba(), 16),
                 QString::number(pixels), QString::number(filled ? 1 : 0));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        pixmap.setDevicePixelRatio(dpr);
        return pixmap;
    }
    pixmap = QPixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixels / kGrid, pixels / kGrid);
        SymbolPainter s(painter, color, filled);
        drawSymbol(s, symbol);
    }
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
