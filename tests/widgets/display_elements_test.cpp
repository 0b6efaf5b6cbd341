/*
 * Checks the small display widgets by what ends up on the screen: tooltip text, painted pixels,
 * and labels cut to fit. Where getters would not reveal a difference, the widgets or symbols are
 * rendered and their images compared. The other tests read colours, texts and sizes back from
 * widgets built with known values.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTextDocument>

#include "support/test_support.h"
#include "widgets/elided_label.h"
#include "widgets/kpi_metric_card.h"
#include "widgets/status_chip.h"
#include "widgets/symbols.h"

namespace kassolto {
namespace {

QColor argb(QRgb value) { return QColor::fromRgba(value); }

// What a tooltip shows: Qt renders a text that looks like markup as rich text.
QString shownToolTip(const QString& tip) {
    // Plain text passes unchanged. Anything else goes through a QTextDocument, which drops tags
    // and resolves entities, so stored text comes back whole only if the widget escaped it; an
    // unescaped bold name would lose its tags here.
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST(PlainToolTipTest, StoredTextShowsAsTypedInTooltips) {
    // The names cover a tag, a lone ampersand, an entity that was typed as such and must not
    // shrink to a bare ampersand, and text with nothing special.
    const QString names[] = {QStringLiteral("<b>Fett</b> & Co"), QStringLiteral("Müller & Söhne"),
                             QStringLiteral("<img src=x> A&amp;B"), QStringLiteral("Kurz")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ElidedLabel label;
        label.setText(name);
        EXPECT_EQ(shownToolTip(label.toolTip()), name);
        StatusChip chip(StatusChip::neutralLook(name));
        EXPECT_EQ(shownToolTip(chip.toolTip()), name);
    }
    ElidedLabel empty;
    empty.setText(QString());
    EXPECT_TRUE(empty.toolTip().isEmpty());
}

// A symbol the drawing switch misses paints an empty square without any warning.
TEST(SymbolsTest, EverySymbolDrawsSomethingAndNoTwoLookTheSame) {
    std::vector<QImage> drawn;
    // Takes ShieldOff as the last value and expects no gaps from 0 up to it. A symbol added behind
    // it is not tested until this bound moves.
    for (int i = 0; i <= static_cast<int>(Symbol::ShieldOff); ++i) {
        // One fixed pixel format, so that reading alpha and comparing images work alike for every
        // symbol.
        const QImage image = symbolPixmap(static_cast<Symbol>(i), Qt::black, 24)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Counts pixels that are not fully transparent. The symbols are drawn in black on a
            // clear ground, so alpha is what tells ink from background.
            for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
        }
        EXPECT_GT(inked, 10) << "symbol " << i;
        // Compares with every symbol drawn before, which covers each pair once by the end of the
        // outer loop.
        for (size_t j = 0; j < drawn.size(); ++j) {
            EXPECT_NE(image, drawn[j]) << "symbols " << j << " and " << i;
        }
        drawn.push_back(image);
    }
}

TEST(StatusChipTest, FactoriesFillInTheirLabelsOnlyWhenEmpty) {
    // An empty label brings the default, so openLook() gives Offen, while a given one such as
    // Teilbezahlt stays. neutralLook() has no default and leaves the label empty. Colour and icon
    // do not depend on the label.
    const struct {
        StatusChipLook look;
        QString label;
        QRgb foreground;
        Symbol icon;
    } cases[] = {
        {StatusChip::openLook(QString()), QStringLiteral("Offen"), 0xFF92400E, Symbol::Clock},
        {StatusChip::openLook(QStringLiteral("Teilbezahlt")), QStringLiteral("Teilbezahlt"),
         0xFF92400E, Symbol::Clock},
        {StatusChip::paidLook(QString()), QStringLiteral("Bezahlt"), 0xFF1B7F4E,
         Symbol::CheckCircle},
        {StatusChip::paidLook(QStringLiteral("In RE gewandelt")), QStringLiteral("In RE gewandelt"),
         0xFF1B7F4E, Symbol::CheckCircle},
        {StatusChip::neutralLook(QString()), QString(), 0xFF334155, Symbol::LabelOutline},
        {StatusChip::overdueLook(), QStringLiteral("Fällig"), 0xFFB91C1C, Symbol::Warning},
        {StatusChip::lockedLook(), QStringLiteral("Festgeschrieben (GoBD)"), 0xFF0F766E,
         Symbol::Lock},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.look.label, c.label);
        EXPECT_EQ(c.look.foregroundColor, argb(c.foreground)) << c.label.toStdString();
        EXPECT_EQ(c.look.icon, c.icon) << c.label.toStdString();
    }

    // open() and paid() return a bare pointer to a chip without a parent, so the test has to own
    // it.
    std::unique_ptr<StatusChip> open(StatusChip::open());
    EXPECT_EQ(open->label(), QStringLiteral("Offen"));
    EXPECT_EQ(open->backgroundColor(), argb(0xFFFEF3C7));
    EXPECT_EQ(open->borderColor(), argb(0xFFD97706));
    std::unique_ptr<StatusChip> paid(StatusChip::paid(QStringLiteral("OPOS-Treffer")));
    EXPECT_EQ(paid->label(), QStringLiteral("OPOS-Treffer"));
}

TEST(StatusChipTest, NarrowChipCutsItsLabelWithAnEllipsisOnOneLine) {
    StatusChip chip(StatusChip::paidLook(QStringLiteral("EN 16931 XML-Struktur gültig")));
    const QSize natural = chip.sizeHint();
    chip.resize(natural);
    // The whole label fits at the natural size, so the cut seen below can only come from the
    // smaller width.
    EXPECT_EQ(chip.shownText(), chip.label());

    // Half the width would make a wrapping label use the tripled height; the chip must cut the
    // text instead.
    chip.resize(natural.width() / 2, natural.height() * 3);
    const QString shown = chip.shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    // Only as wide as its content, and as high as one line whatever it is given.
    EXPECT_EQ(chip.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    // The hint does not shrink with the chip, so a layout that gains room can give it the full
    // width again.
    EXPECT_EQ(chip.sizeHint(), natural);
    EXPECT_LT(StatusChip(StatusChip::openLook(QString())).sizeHint().width(), natural.width());
}

TEST(KpiMetricCardTest, ShowsTwoLinesWithoutFootnoteAndThreeWithIt) {
    const QColor green = argb(0xFF15803D);
    KpiMetricCard plain(QStringLiteral("Einnahmen"), QStringLiteral("1.234,50 €"), green,
                        Symbol::BarChart);
    KpiMetricCard noted(QStringLiteral("Ausgaben"), QStringLiteral("99,00 €"), green,
                        Symbol::LongReceipt, QStringLiteral("3 offene Belege"));

    // The lines run from top to bottom: title, value, then the footnote if there is one.
    ASSERT_EQ(plain.lines().size(), 2);
    EXPECT_EQ(plain.lines()[0]->text(), QStringLiteral("Einnahmen"));
    EXPECT_EQ(plain.lines()[1]->text(), QStringLiteral("1.234,50 €"));
    EXPECT_EQ(plain.lines()[1]->color(), green);

    ASSERT_EQ(noted.lines().size(), 3);
    EXPECT_EQ(noted.lines()[2]->text(), QStringLiteral("3 offene Belege"));
    // The footnote has a colour of its own and does not take the green given to the card.
    EXPECT_EQ(noted.lines()[2]->color(), argb(0xFFD97706));
}

TEST(KpiMetricCardTest, NewFiguresLookAsACardMadeWithThem) {
    const QColor green = argb(0xFF15803D);
    const QColor red = argb(0xFFB91C1C);
    KpiMetricCard updated(QStringLiteral("Ergebnis"), QStringLiteral("1.234,50 €"), green,
                          Symbol::Wallet, QStringLiteral("Wirtschaftsjahr 2024"));
    KpiMetricCard made(QStringLiteral("Ergebnis"), QStringLiteral("-7,00 €"), red, Symbol::Wallet,
                       QStringLiteral("Wirtschaftsjahr 2025"));
    for (KpiMetricCard* card : {&updated, &made}) {
        // Both cards get the same width and have the same number of lines, so their images can be
        // compared pixel by pixel.
        card->resize(260, card->sizeHint().height());
        card->show();
    }
    // The cards have to differ at first, or the equality at the end would prove nothing about the
    // setters.
    ASSERT_NE(updated.grab().toImage(), made.grab().toImage());
    updated.setValue(QStringLiteral("-7,00 €"), red);
    updated.setFootnote(QStringLiteral("Wirtschaftsjahr 2025"));
    EXPECT_EQ(updated.value(), QStringLiteral("-7,00 €"));
    EXPECT_EQ(updated.color(), red);
    EXPECT_EQ(updated.footnote(), QStringLiteral("Wirtschaftsjahr 2025"));
    EXPECT_EQ(updated.grab().toImage(), made.grab().toImage());  // the symbol's tint too
}

TEST(KpiMetricCardTest, CardsInARowShareItsWidthEquallyAndCutLongTexts) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QColor blue = argb(0xFF1967D2);
    auto* shortCard = new KpiMetricCard(QStringLiteral("Gewinn"), QStringLiteral("0,00 €"), blue,
                                        Symbol::Calculator);
    // Title and value ask for far more room than its neighbours need, so equal widths show that
    // the row is not divided by content.
    auto* longCard =
        new KpiMetricCard(QStringLiteral("Ein sehr langer Titel, der in keine schmale Karte passt"),
                          QStringLiteral("1.234.567.890,12 €"), blue, Symbol::BarChart,
                          QStringLiteral("Fußnote mit recht viel Text darin"));
    auto* third =
        new KpiMetricCard(QStringLiteral("Offen"), QStringLiteral("7,00 €"), blue, Symbol::Clock);
    // Adding the cards makes the row their parent, so they are deleted together with it.
    for (auto* card : {shortCard, longCard, third}) layout->addWidget(card);
    // Room for three cards of 240 and two gaps of 12, which makes 744; there are no outer margins.
    row.resize(3 * 240 + 24, 120);
    row.show();
    // Applies the layout now, so the widths below are final without waiting for an event.
    layout->activate();

    EXPECT_EQ(shortCard->width(), longCard->width());
    EXPECT_EQ(longCard->width(), third->width());
    EXPECT_TRUE(longCard->lines()[0]->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(shortCard->lines()[0]->shownText(), QStringLiteral("Gewinn"));
}

}  // namespace
}  // namespace kassolto
