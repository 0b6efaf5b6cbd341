#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace kassolto {

// The bar at the bottom of the window that reports an outcome for a few seconds. A new message
// replaces the one shown.
class MessageBar {
public:
    static constexpr int kDefaultMs = 4000;
    static const QColor& errorColor();    // 0xFFB91C1C
    static const QColor& successColor();  // 0xFF1B7F4E

    // anyWidget: any widget of the window the bar belongs to.
    static void showError(QWidget* anyWidget, const QString& text, int ms = kDefaultMs);
    static void showSuccess(QWidget* anyWidget, const QString& text, int ms = kDefaultMs);
    // The bar's default colours (dark surface, light text).
    static void showInfo(QWidget* anyWidget, const QString& text, int ms = kDefaultMs);
    // A given background colour, for screens whose success green is their own.
    static void showWithColor(QWidget* anyWidget, const QString& text, const QColor& color,
                              int ms = kDefaultMs);

    // The text currently shown in that window's bar, '' when none (tests).
    static QString currentText(QWidget* anyWidget);
    static QColor currentColor(QWidget* anyWidget);
};

}  // namespace kassolto
