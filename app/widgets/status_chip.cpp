/*
 * Draws a small rounded label with an optional symbol in front and shortens the text when space is
 * tight. A StatusChipLook carries text, colours and symbol; the look functions fill in ready-made
 * ones, and the factories wrap them in a widget. Measuring, eliding and painting share the same
 * paddings and chipFont, so a chip given its sizeHint has room for the full label.
 */
#include "widgets/status_chip.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "theme/app_theme.h"
#include "widgets/plain_tool_tip.h"

namespace kassolto {

namespace {

constexpr int kSymbolSize = 13;
constexpr int kSymbolGap = 5;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 3;
constexpr qreal kRadius = 8;
constexpr qreal kLabelPixels = 11.5;

// Space before the text: 8 + 13 + 5 = 26 with a symbol, 8 without.
int leadWidth(const StatusChipLook& look) {
    return kPaddingX + (look.icon ? kSymbolSize + kSymbolGap : 0);
}

// Takes the full chip width, not the text width: 100 px with a symbol leaves 100 - 26 - 8 = 66 for
// the label. The qMax covers chips narrower than their paddings.
QString fitted(const StatusChipLook& look, const QFont& font, int width) {
    const QFontMetrics fm(font);
    return fm.elidedText(look.label, Qt::ElideRight, qMax(0, width - leadWidth(look) - kPaddingX));
}

}  // namespace

StatusChip::StatusChip(const QString& label, const QColor& foreground, const QColor& background,
                       const QColor& border, std::optional<Symbol> icon, QWidget* parent)
    : StatusChip(StatusChipLook{label, foreground, background, border, icon}, parent) {}

StatusChip::StatusChip(StatusChipLook look, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)) {
    setObjectName(QStringLiteral("statusChip"));
    // Maximum lets a layout narrow the chip down to minimumSizeHint but not widen it past
    // sizeHint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Holds the whole label, so it can still be read when the drawn text is elided. It is read
    // from m_look because look has been moved from.
    setToolTip(plainToolTip(m_look.label));
    setAccessibleName(m_look.label);
}

StatusChipLook StatusChip::neutralLook(const QString& label) {
    return {label, AppTheme::color(AppTheme::kOnSurfaceVariant),
            AppTheme::color(AppTheme::kSecondaryContainer), AppTheme::color(AppTheme::kOutline),
            Symbol::LabelOutline};
}

// An empty label falls back to the standard word, as in paidLook; neutralLook keeps it empty.
StatusChipLook StatusChip::openLook(const QString& label) {
    return {label.isEmpty() ? QStringLiteral("Offen") : label,
            AppTheme::color(AppTheme::kAmberDark), AppTheme::color(0xFFFEF3C7),
            AppTheme::color(AppTheme::kAmber), Symbol::Clock};
}

StatusChipLook StatusChip::paidLook(const QString& label) {
    return {label.isEmpty() ? QStringLiteral("Bezahlt") : label,
            AppTheme::color(AppTheme::kSuccess), AppTheme::color(0xFFDCFCE7),
            AppTheme::color(AppTheme::kSuccess), Symbol::CheckCircle};
}

StatusChipLook StatusChip::overdueLook() {
    return {QStringLiteral("Fällig"), AppTheme::color(AppTheme::kError),
            AppTheme::color(AppTheme::kErrorContainer), AppTheme::color(AppTheme::kError),
            Symbol::Warning};
}

StatusChipLook StatusChip::lockedLook() {
    return {QStringLiteral("Festgeschrieben (GoBD)"), AppTheme::color(AppTheme::kTertiary),
            AppTheme::color(0xFFCCFBF1), AppTheme::color(AppTheme::kTertiary), Symbol::Lock};
}

// With a null parent the caller owns the returned chip, as with the other factories.
StatusChip* StatusChip::neutral(const QString& label, QWidget* parent) {
    return new StatusChip(neutralLook(label), parent);
}

StatusChip* StatusChip::open(const QString& label, QWidget* parent) {
    return new StatusChip(openLook(label), parent);
}

StatusChip* StatusChip::paid(const QString& label, QWidget* parent) {
    return new StatusChip(paidLook(label), parent);
}

StatusChip* StatusChip::overdue(QWidget* parent) { return new StatusChip(overdueLook(), parent); }

StatusChip* StatusChip::locked(QWidget* parent) { return new StatusChip(lockedLook(), parent); }

// Matches what paintEvent draws, which passes the same font and the widget's full width.
QString StatusChip::shownText() const { return fitted(m_look, chipFont(font()), width()); }

QFont StatusChip::chipFont(const QFont& base) { return AppTheme::font(base, kLabelPixels, true); }

QSize StatusChip::sizeFor(const StatusChipLook& look, const QFont& base) {
    const QFontMetrics fm(chipFont(base));
    // Rounded up: an integer advance that falls short would elide a label that fits.
    const int textWidth = qCeil(QFontMetricsF(chipFont(base)).horizontalAdvance(look.label));
    const int height = qMax(fm.height(), kSymbolSize) + 2 * kPaddingY;
    // The exact counterpart of fitted: a label 60.2 px wide counts as 61, the chip with a symbol
    // is 26 + 61 + 8 = 95 wide, and fitted gets 95 - 34 = 61 back.
    return {leadWidth(look) + textWidth + kPaddingX, height};
}

QSize StatusChip::sizeHint() const { return sizeFor(m_look, font()); }

// Leaves room for the symbol and a lone ellipsis, the shortest form of a cut label.
QSize StatusChip::minimumSizeHint() const {
    const QFontMetrics fm(chipFont(font()));
    return {leadWidth(m_look) + fm.horizontalAdvance(QChar(0x2026)) + kPaddingX,
            sizeHint().height()};
}

// base is the font before chipFont; the chip's own size is applied inside. Saving and restoring
// leaves the caller's painter state as it was.
void StatusChip::paint(QPainter& painter, const QRect& rect, const StatusChipLook& look,
                       const QFont& base) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px pen on the outer pixels, so the border is sharp and
    // stays inside rect.
    const QRectF frame = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(look.borderColor, 1));
    painter.setBrush(look.backgroundColor);
    painter.drawRoundedRect(frame, kRadius, kRadius);

    int x = rect.left() + kPaddingX;
    if (look.icon) {
        // The symbol is rendered for the device's pixel ratio, with 1.0 when the painter has no
        // device.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap symbol =
            symbolPixmap(*look.icon, look.foregroundColor, kSymbolSize, false, dpr);
        painter.drawPixmap(x, rect.top() + (rect.height() - kSymbolSize) / 2, symbol);
        x += kSymbolSize + kSymbolGap;
    }
    const QFont font = chipFont(base);
    painter.setFont(font);
    painter.setPen(look.foregroundColor);
    // QRect::right() is left + width - 1, hence the + 1: for a chip 95 wide at 0 with x at 26, 94
    // - 8 - 26 + 1 = 61, the width fitted allows.
    const QRect textRect(x, rect.top(), qMax(0, rect.right() - kPaddingX - x + 1), rect.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fitted(look, font, rect.width()));
    painter.restore();
}

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn at its natural height even if a layout stretches the widget.
    QRect area = rect();
    const int height = qMin(area.height(), sizeHint().height());
    // A 40 px high widget with a 21 px hint starts at (40 - 21) / 2 = 9. setTop keeps the bottom
    // edge and so changes the height, which is why setHeight has to follow.
    area.setTop((rect().height() - height) / 2);
    area.setHeight(height);
    paint(painter, area, m_look, font());
}

}  // namespace kassolto
