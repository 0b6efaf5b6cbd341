/*
 * Paints a navigation tile by hand on top of a plain button, which supplies clicks and keyboard
 * handling. The tile keeps only its index and a selected flag; texts, accent and symbols are
 * looked up in NavigationSection whenever they are needed. Changing the flag requests a repaint,
 * and the paint routine derives each colour, weight and symbol from it. The size hints use the
 * same fonts and paddings as the painting, so the two must be changed together.
 */
#include "main/section_tile.h"

#include <QPainter>
#include <QPainterPath>

#include "theme/app_theme.h"
#include "widgets/navigation_section.h"

namespace kassolto {

namespace {

constexpr int kPadding = 10;
constexpr int kChevron = 20;
const QColor kTitleColor(0x0F, 0x17, 0x2A);
const QColor kSubtitleColor(0x64, 0x74, 0x8B);
const QColor kBorderColor(0xE2, 0xE8, 0xF0);
const QColor kChevronColor(0x94, 0xA3, 0xB8);

// Strength 0 gives white and 1 the full accent. At 0.12 a channel of 0.0 becomes 0.88, while a
// channel of 1.0 stays 1.0.
QColor tint(const QColor& accent, qreal strength) {
    // Accent blended onto white, so the tile stays opaque.
    return QColor::fromRgbF(1.0 - (1.0 - accent.redF()) * strength,
                            1.0 - (1.0 - accent.greenF()) * strength,
                            1.0 - (1.0 - accent.blueF()) * strength);
}

// Copies the widget's font and changes only the weight, so family and size follow the application
// font.
QFont titleFont(const QFont& base, bool bold) {
    QFont font = base;
    font.setWeight(bold ? QFont::Bold : QFont::DemiBold);
    return font;
}

// Smaller type loses the dots of "Ü" ("EÜR") on common screens.
QFont subtitleFont(const QFont& base) {
    return AppTheme::font(base, 12);
}

}  // namespace

SectionTile::SectionTile(int index, QWidget* parent) : QAbstractButton(parent), m_index(index) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so the dotted focus frame appears for
    // keyboard users and not after each mouse selection.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title());
    setToolTip(title());
}

QString SectionTile::title() const { return NavigationSection::at(m_index).title; }

QString SectionTile::subtitle() const { return NavigationSection::at(m_index).subtitle; }

void SectionTile::setSelected(bool selected) {
    // Setting the same state again costs no repaint, so a caller may set it on all tiles after
    // each change.
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

QSize SectionTile::sizeHint() const {
    // Measured with the bold font even when the tile is not selected, so the height stays the same
    // when the selection moves. The 2 is the gap between the two text lines, as in paintEvent.
    const int textHeight = QFontMetrics(titleFont(font(), true)).height() +
                           QFontMetrics(subtitleFont(font())).height() + 2;
    // The symbol square sets the lower bound: with text up to 44 pixels high the tile is 44 + 2 *
    // 10 = 64 high.
    return {300, std::max(kSymbolSquare, textHeight) + 2 * kPadding};
}

QSize SectionTile::minimumSizeHint() const {
    // The width may shrink to the symbol square and its padding, 64 pixels; the texts are elided
    // to fit.
    return {kSymbolSquare + 2 * kPadding, sizeHint().height()};
}

void SectionTile::paintEvent(QPaintEvent*) {
    const NavigationSection& section = NavigationSection::at(m_index);
    const QColor& accent = section.accent;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal border = m_selected ? 2.0 : 1.0;
    // A pen is centred on its outline, so the frame moves inwards by half the pen width. With the
    // 2 pixel border that is 1 pixel per side; otherwise the outer half would be cut off at the
    // widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(m_selected ? accent : kBorderColor, border));
    painter.setBrush(m_selected ? tint(accent, 0.08) : QColor(Qt::white));
    painter.drawRoundedRect(frame, 12, 12);

    const QRect square(kPadding, (height() - kSymbolSquare) / 2, kSymbolSquare, kSymbolSquare);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? accent : tint(accent, 0.12));
    painter.drawRoundedRect(square, 10, 10);
    const SectionSymbol& form = m_selected ? section.activeIcon : section.icon;
    const int symbolSize = 24;
    // The symbol is centred in its square, (44 - 24) / 2 = 10 pixels from each side. The device
    // pixel ratio is passed along so that it is rendered for the screen's resolution.
    painter.drawPixmap(square.x() + (kSymbolSquare - symbolSize) / 2,
                       square.y() + (kSymbolSquare - symbolSize) / 2,
                       symbolPixmap(form.symbol, m_selected ? QColor(Qt::white) : accent,
                                    symbolSize, form.filled, devicePixelRatioF()));

    const QRect chevron(width() - kPadding - kChevron, (height() - kChevron) / 2, kChevron,
                        kChevron);
    painter.drawPixmap(chevron.topLeft(),
                       symbolPixmap(Symbol::ChevronRight, m_selected ? accent : kChevronColor,
                                    kChevron, false, devicePixelRatioF()));

    // QRect::right() is the last pixel inside the square, hence the + 1. The square covers 10 to
    // 53, so the text begins at 53 + 1 + 10 = 64.
    const int textLeft = square.right() + 1 + kPadding;
    // At a width of 300 the chevron starts at 270, which leaves 270 - 8 - 64 = 198 pixels for
    // text. In a narrow tile the difference turns negative and is held at 0.
    const int textWidth = std::max(0, chevron.left() - 8 - textLeft);
    const QFont tFont = titleFont(font(), m_selected);
    const QFont sFont = subtitleFont(font());
    const QFontMetrics tMetrics(tFont);
    const QFontMetrics sMetrics(sFont);
    // Both lines and their gap are centred as one block: in a 64 pixel tile, lines of 20 and 16
    // start at (64 - 38) / 2 = 13.
    const int textTop = (height() - tMetrics.height() - sMetrics.height() - 2) / 2;

    painter.setFont(tFont);
    painter.setPen(m_selected ? accent : kTitleColor);
    painter.drawText(QRect(textLeft, textTop, textWidth, tMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     tMetrics.elidedText(section.title, Qt::ElideRight, textWidth));
    painter.setFont(sFont);
    painter.setPen(kSubtitleColor);
    painter.drawText(QRect(textLeft, textTop + tMetrics.height() + 2, textWidth, sMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     sMetrics.elidedText(section.subtitle, Qt::ElideRight, textWidth));

    if (hasFocus()) {
        painter.setPen(QPen(accent, 1, Qt::DotLine));
        // The brush still holds the colour of the symbol square; without clearing it, this last
        // rectangle would be filled and cover the tile's content.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 10, 10);
    }
}

}  // namespace kassolto
