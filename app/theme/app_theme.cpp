/*
 * Builds the application's look and installs it: a base widget style, a palette and a style sheet,
 * bundled as one Theme value. lightTheme() assembles the three without touching the running
 * application, and Theme::apply() then sets them in a fixed order. Palette and sheet both draw on
 * the AppTheme constants, the sheet by way of themed(), which swaps its @names for hex values.
 */
#include "theme/app_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "theme/theme_sheet.h"

namespace kassolto {

namespace {

// Selectors such as QFrame[card="true"] match dynamic properties, which Qt evaluates when a widget
// is polished. A screen that changes one on a widget already shown has to have it polished again.
QString buildStyleSheet() {
    // The outlined rules must stay below the plain QPushButton ones: QPushButton:hover and
    // QPushButton[outlined="true"] are equally specific, so the later one wins. Moved up, an
    // outlined button would take the dark #455A64 border on hover.
    QString css = QStringLiteral(R"css(
QFrame[card="true"] {
    background-color: @surface;
    border: 1px solid @outlineVariant;
    border-radius: 12px;
}

QFrame[divider="true"] {
    background-color: @outline;
    border: none;
    min-height: 1px; max-height: 1px;
}

QWidget[topBar="true"] {
    background-color: @surface;
    border: none;
    border-bottom: 1px solid @outline;
}

QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
    background-color: @surface;
    color: @onSurface;
    border: 1px solid @outline;
    border-radius: 6px;
    padding: 6px 8px;
    selection-background-color: @primary;
    selection-color: @onPrimary;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus {
    border: 1px solid @primary;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled,
QSpinBox:disabled, QDoubleSpinBox:disabled, QDateEdit:disabled {
    background-color: @secondaryContainer;
    color: @hint;
}
QComboBox::drop-down { border: none; width: 22px; }

QPushButton {
    background-color: @raised;
    color: #ffffff;
    border: 1px solid @raised;
    border-radius: 8px;
    padding: 7px 16px;
    font-weight: 600;
}
QPushButton:hover { background-color: #455A64; border-color: #455A64; }
QPushButton:pressed { background-color: #263238; border-color: #263238; }
QPushButton:focus { border-color: @primary; }
QPushButton:disabled { background-color: @outlineVariant; border-color: @outlineVariant; color: @hint; }

QPushButton[outlined="true"] {
    background-color: @surface;
    color: @onSurface;
    border: 1px solid @outline;
}
QPushButton[outlined="true"]:hover { background-color: @secondaryContainer; }
QPushButton[outlined="true"]:pressed { background-color: @outlineVariant; }
QPushButton[outlined="true"]:focus { border-color: @primary; }
QPushButton[outlined="true"]:disabled { background-color: @surface; color: @hint; }

QToolButton {
    background: transparent;
    border: none;
    border-radius: 6px;
    padding: 3px;
}
QToolButton:hover { background-color: @secondaryContainer; }
QToolButton:pressed { background-color: @outlineVariant; }

QToolTip {
    background-color: @inverseSurface;
    color: #ffffff;
    border: none;
    padding: 4px 8px;
}

QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: @surface; }
QCalendarWidget QToolButton { color: @onSurface; font-weight: 600; padding: 4px 8px; }
QCalendarWidget QAbstractItemView {
    background-color: @surface;
    selection-background-color: @primary;
    selection-color: @onPrimary;
}
)css");
    // @raised, for one, comes out as #37474F. A new @name in the sheet needs a row in the table
    // behind themed(), or it is not turned into its colour.
    return themed(css);
}

QPalette buildPalette() {
    const auto c = [](QRgb argb) { return QColor::fromRgba(argb); };
    QPalette p;
    p.setColor(QPalette::Window, c(AppTheme::kWindowBackground));
    p.setColor(QPalette::WindowText, c(AppTheme::kOnSurface));
    p.setColor(QPalette::Base, c(AppTheme::kSurface));
    p.setColor(QPalette::AlternateBase, c(AppTheme::kWindowBackground));
    p.setColor(QPalette::Text, c(AppTheme::kOnSurface));
    p.setColor(QPalette::PlaceholderText, c(AppTheme::kHint));
    p.setColor(QPalette::Button, c(AppTheme::kSurface));
    p.setColor(QPalette::ButtonText, c(AppTheme::kOnSurface));
    p.setColor(QPalette::BrightText, c(AppTheme::kOnPrimary));
    p.setColor(QPalette::Highlight, c(AppTheme::kPrimary));
    p.setColor(QPalette::HighlightedText, c(AppTheme::kOnPrimary));
    p.setColor(QPalette::Link, c(AppTheme::kPrimary));
    p.setColor(QPalette::LinkVisited, c(AppTheme::kOnPrimaryContainer));
    p.setColor(QPalette::ToolTipBase, c(AppTheme::kInverseSurface));
    p.setColor(QPalette::ToolTipText, c(AppTheme::kOnPrimary));
    // Light to Shadow run from the lightest tone to the darkest, the order styles expect when they
    // draw edges and bevels.
    p.setColor(QPalette::Light, c(AppTheme::kSurface));
    p.setColor(QPalette::Midlight, c(AppTheme::kOutlineVariant));
    p.setColor(QPalette::Mid, c(AppTheme::kOutline));
    p.setColor(QPalette::Dark, c(AppTheme::kCaption));
    p.setColor(QPalette::Shadow, c(AppTheme::kOnSurfaceVariant));
    // Calls without a group fill all colour groups, so these overrides come last; placed earlier,
    // they would be overwritten by kOnSurface.
    p.setColor(QPalette::Disabled, QPalette::WindowText, c(AppTheme::kHint));
    p.setColor(QPalette::Disabled, QPalette::Text, c(AppTheme::kHint));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c(AppTheme::kHint));
    return p;
}

}  // namespace

QFont AppTheme::font(const QFont& base, qreal logicalPixels, bool bold) {
    QFont f = base;
    // 14 px becomes 10.5 pt, hence the fractional setter; the size must be above zero.
    f.setPointSizeF(logicalPixels * 0.75);
    f.setBold(bold);
    return f;
}

AppTheme::Theme AppTheme::lightTheme() {
    return Theme{QStringLiteral("Fusion"), buildPalette(), buildStyleSheet()};
}

void AppTheme::Theme::apply(QApplication& app) const {
    // An unknown style name yields null and leaves the current style in place. The style goes
    // first since switching it can reset the palette; the application takes ownership of the
    // object.
    if (QStyle* style = QStyleFactory::create(styleName)) app.setStyle(style);
    app.setPalette(palette);
    app.setStyleSheet(styleSheet);
}

}  // namespace kassolto
