/*
 * Turns a style sheet written with @names into one with hex colours, by plain text replacement.
 * The names and their colours come from a table that is built once, ordered longest name first,
 * and then walked from top to bottom for each sheet.
 */
#include "theme/theme_sheet.h"

#include <QColor>
#include <algorithm>
#include <utility>
#include <vector>

#include "theme/app_theme.h"

namespace kassolto {

namespace {

struct Role {
    QString token;
    QString hex;
};

std::vector<Role> roles() {
    const std::pair<const char*, QRgb> named[] = {
        {"@primary", AppTheme::kPrimary},
        {"@onPrimary", AppTheme::kOnPrimary},
        {"@primaryContainer", AppTheme::kPrimaryContainer},
        {"@onPrimaryContainer", AppTheme::kOnPrimaryContainer},
        {"@secondary", AppTheme::kSecondary},
        {"@secondaryContainer", AppTheme::kSecondaryContainer},
        {"@tertiary", AppTheme::kTertiary},
        {"@error", AppTheme::kError},
        {"@errorContainer", AppTheme::kErrorContainer},
        {"@surface", AppTheme::kSurface},
        {"@onSurface", AppTheme::kOnSurface},
        {"@onSurfaceVariant", AppTheme::kOnSurfaceVariant},
        {"@caption", AppTheme::kCaption},
        {"@outline", AppTheme::kOutline},
        {"@outlineVariant", AppTheme::kOutlineVariant},
        {"@inverseSurface", AppTheme::kInverseSurface},
        {"@inversePrimary", AppTheme::kInversePrimary},
        {"@window", AppTheme::kWindowBackground},
        {"@success", AppTheme::kSuccess},
        {"@successStrong", AppTheme::kSuccessStrong},
        {"@amber", AppTheme::kAmber},
        {"@amberDark", AppTheme::kAmberDark},
        {"@raised", AppTheme::kRaisedButton},
        {"@hint", AppTheme::kHint},
    };
    std::vector<Role> list;
    for (const auto& [token, argb] : named) {
        // HexRgb leaves out the alpha byte: kPrimary 0xFF1967D2 becomes "#1967D2".
        list.push_back(
            {QString::fromLatin1(token), QColor::fromRgba(argb).name(QColor::HexRgb).toUpper()});
    }
    // "@outlineVariant" must be replaced before "@outline" eats its start.
    std::sort(list.begin(), list.end(),
              [](const Role& a, const Role& b) { return a.token.size() > b.token.size(); });
    return list;
}

}  // namespace

QString themed(const QString& css) {
    // Built on the first call and shared by later ones; the initialisation of a local static is
    // thread-safe.
    static const std::vector<Role> table = roles();
    QString out = css;
    // The inserted hex values contain no @, so a later pass cannot match inside an earlier result.
    // Names are matched case-sensitively, and text without a known name passes through unchanged.
    for (const Role& role : table) out.replace(role.token, role.hex);
    return out;
}

}  // namespace kassolto
