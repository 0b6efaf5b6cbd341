/*
 * Builds a card from a tinted symbol on the left and a column of elided text lines on the right.
 * The constructor creates the lines once; later calls to setValue and setFootnote update both the
 * stored figures and the existing child widgets, so the two must be changed together. Whether
 * there is a footnote line is settled at construction. Width hints are fixed numbers, while the
 * height follows from the layout.
 */
#include "widgets/kpi_metric_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/elided_label.h"

namespace kassolto {

namespace {

constexpr int kCircleRadius = 20;
constexpr int kSymbolSize = 22;
// Every card asks for the same width, so equal stretch gives equal shares of the row.
constexpr int kPreferredWidth = 200;
constexpr int kMinimumWidth = 120;

// Draws the symbol over a faint disc of the same colour, so a single colour sets the look of both.
class TintedSymbol : public QWidget {
  public:
    TintedSymbol(Symbol symbol, const QColor& color, QWidget* parent)
        : QWidget(parent), m_symbol(symbol), m_color(color) {
        // The disc fills the widget: radius 20 gives a fixed size of 40 by 40.
        setFixedSize(2 * kCircleRadius, 2 * kCircleRadius);
    }

    void setColor(const QColor& color) {
        if (color == m_color) return;
        m_color = color;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        // Applied to a copy, so the symbol itself is drawn with the unchanged colour.
        fill.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QPointF(kCircleRadius, kCircleRadius), kCircleRadius, kCircleRadius);
        // The pixmap is requested for the screen's pixel ratio and on each paint, so a move to
        // another screen or a new colour needs no cache to be refreshed.
        const QPixmap symbol =
            symbolPixmap(m_symbol, m_color, kSymbolSize, false, devicePixelRatioF());
        // Centres the symbol in the disc: 20 - 22 / 2 = 9, which leaves 9 pixels on either side of
        // its 22.
        const int offset = kCircleRadius - kSymbolSize / 2;
        p.drawPixmap(offset, offset, symbol);
    }

  private:
    Symbol m_symbol;
    QColor m_color;
};

}  // namespace

KpiMetricCard::KpiMetricCard(const QString& title, const QString& value, const QColor& color,
                             Symbol icon, const std::optional<QString>& footnote, QWidget* parent)
    : QFrame(parent),
      m_title(title),
      m_value(value),
      m_color(color),
      m_icon(icon),
      m_footnote(footnote) {
    setObjectName(QStringLiteral("kpiMetricCard"));
    setProperty(AppTheme::kCardProperty, true);
    setAttribute(Qt::WA_StyledBackground);
    // The own style keeps the card's look also where no theme is applied (tests, tools).
    setStyleSheet(
        themed(QStringLiteral("#kpiMetricCard { background-color: @surface; border: 1px solid "
                              "@outlineVariant; border-radius: 12px; }")));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Part of the equal sharing: cards with the same stretch and the same preferred width get the
    // same share of a row.
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    m_symbol = new TintedSymbol(icon, color, this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    // Lines become direct children of the card in the order they are added. lines() relies on both
    // for finding them and for their top-to-bottom order.
    auto addLine = [&](const QString& name, const QString& text, const QFont& font,
                       const QColor& lineColor) {
        auto* line = new ElidedLabel(text, font, lineColor, this);
        line->setObjectName(name);
        column->addWidget(line);
        return line;
    };
    addLine(QStringLiteral("kpiTitle"), title, AppTheme::font(font(), 12.5),
            AppTheme::color(AppTheme::kCaption));
    m_valueLine =
        addLine(QStringLiteral("kpiValue"), value, AppTheme::font(font(), 20, true), color);
    // An empty but present footnote still creates the line, so its text can be filled in later.
    if (footnote) {
        m_footnoteLine = addLine(QStringLiteral("kpiFootnote"), *footnote, AppTheme::font(font(), 11.5),
                AppTheme::color(AppTheme::kAmber));
    }
    row->addLayout(column, 1);
}

QList<ElidedLabel*> KpiMetricCard::lines() const {
    return findChildren<ElidedLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

void KpiMetricCard::setValue(const QString& value, const QColor& color) {
    m_value = value;
    m_color = color;
    m_valueLine->setText(value);
    m_valueLine->setColor(color);
    // The cast holds because the constructor assigns nothing but a TintedSymbol to m_symbol; the
    // header declares a plain QWidget since that type is local to this file.
    static_cast<TintedSymbol*>(m_symbol)->setColor(color);
}

void KpiMetricCard::setFootnote(const QString& footnote) {
    // Without a footnote line the call is dropped before m_footnote is touched, so footnote()
    // keeps reporting none.
    if (!m_footnoteLine) return;
    m_footnote = footnote;
    m_footnoteLine->setText(footnote);
}

// A fixed width keeps long titles or values from making one card wider than its neighbours; the
// text is elided instead.
QSize KpiMetricCard::sizeHint() const { return {kPreferredWidth, QFrame::sizeHint().height()}; }

QSize KpiMetricCard::minimumSizeHint() const {
    return {kMinimumWidth, QFrame::minimumSizeHint().height()};
}

}  // namespace kassolto
