#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace kassolto {

// The one light theme of the program and the colours that carry a meaning on the screens.
class AppTheme {
  public:
    // Colour roles.
    static constexpr QRgb kPrimary = 0xFF1967D2;
    static constexpr QRgb kOnPrimary = 0xFFFFFFFF;
    static constexpr QRgb kPrimaryContainer = 0xFFEFF6FF;
    static constexpr QRgb kOnPrimaryContainer = 0xFF1E3A8A;
    static constexpr QRgb kSecondary = 0xFF546E7A;  // blue-grey
    static constexpr QRgb kSecondaryContainer = 0xFFF1F5F9;
    static constexpr QRgb kOnSecondaryContainer = 0xFF0F172A;
    static constexpr QRgb kTertiary = 0xFF0F766E;  // locked (GoBD) bookings
    static constexpr QRgb kError = 0xFFB91C1C;
    static constexpr QRgb kErrorContainer = 0xFFFEF2F2;
    static constexpr QRgb kSurface = 0xFFFFFFFF;
    static constexpr QRgb kOnSurface = 0xFF0F172A;
    static constexpr QRgb kSurfaceContainerHighest = 0xFFF1F5F9;
    static constexpr QRgb kOnSurfaceVariant = 0xFF334155;
    static constexpr QRgb kCaption = 0xFF475569;
    static constexpr QRgb kOutline = 0xFFCBD5E1;
    static constexpr QRgb kOutlineVariant = 0xFFE2E8F0;
    static constexpr QRgb kInverseSurface = 0xFF0F172A;
    static constexpr QRgb kInversePrimary = 0xFF93C5FD;
    static constexpr QRgb kWindowBackground = 0xFFF8FAFC;

    // Fixed colours beside the theme.
    static constexpr QRgb kSuccess = 0xFF1B7F4E;
    static constexpr QRgb kSuccessStrong = 0xFF15803D;
    static constexpr QRgb kAmber = 0xFFD97706;
    static constexpr QRgb kAmberDark = 0xFF92400E;
    static constexpr QRgb kRaisedButton = 0xFF37474F;
    static constexpr QRgb kHint = 0xFF64748B;

    static QColor color(QRgb argb) { return QColor::fromRgba(argb); }

    // Sizes in the screens are logical pixels; Qt fonts take points (1 px = 0.75 pt at 96 dpi).
    static QFont font(const QFont& base, qreal logicalPixels, bool bold = false);

    struct Theme {
        QString styleName;  // the base widget style
        QPalette palette;
        QString styleSheet;

        void apply(QApplication& app) const;
    };

    static Theme lightTheme();

    // Dynamic properties the style sheet reacts to, for screens that build these elements.
    static constexpr const char* kCardProperty = "card";          // QFrame: white card
    static constexpr const char* kOutlinedProperty = "outlined";  // QPushButton: outlined
    static constexpr const char* kDividerProperty = "divider";    // QFrame: 1 px line
    static constexpr const char* kTopBarProperty = "topBar";      // QWidget: white top bar
};

}  // namespace kassolto
