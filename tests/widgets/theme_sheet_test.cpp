/*
 * Checks the replacement of @names in style sheet text by theme colours. One test compares whole
 * snippets, including names that begin with another name and text that must stay as it is; the
 * other checks further names against the theme constants they stand for.
 */
#include "theme/theme_sheet.h"

#include <gtest/gtest.h>

#include "theme/app_theme.h"

namespace kassolto {
namespace {

struct Case {
    const char* name;
    QString css;
    QString expected;
};

// A name that starts another one must not take its place: "@outlineVariant" is not "@outline"
// followed by "Variant".
TEST(ThemedStyleSheet, NamesBecomeTheThemeColoursTheyStandFor) {
    // Longer and shorter names appear side by side, so cutting @amberDark to @amber would leave a
    // stray "Dark" in the result. Only @ starts a name, which is why "#card" and "#0B3D91" pass
    // through.
    const Case cases[] = {
        {"one name", QStringLiteral("color: @error;"), QStringLiteral("color: #B91C1C;")},
        {"a longer name beside its shorter start",
         QStringLiteral("border: 1px solid @outlineVariant; background: @outline;"),
         QStringLiteral("border: 1px solid #E2E8F0; background: #CBD5E1;")},
        {"container and text roles",
         QStringLiteral("background: @primaryContainer; color: @onPrimaryContainer;"),
         QStringLiteral("background: #EFF6FF; color: #1E3A8A;")},
        {"white ground and white text", QStringLiteral("background: @surface; color: @onPrimary;"),
         QStringLiteral("background: #FFFFFF; color: #FFFFFF;")},
        {"fixed colours", QStringLiteral("@successStrong @success @amberDark @amber"),
         QStringLiteral("#15803D #1B7F4E #92400E #D97706")},
        {"numbers and object names stay", QStringLiteral("#card { color: #0B3D91; }"),
         QStringLiteral("#card { color: #0B3D91; }")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(themed(c.css), c.expected);
    }
}

TEST(ThemedStyleSheet, EveryNameGivesItsConstant) {
    const std::pair<const char*, QRgb> roles[] = {
        {"@primary", AppTheme::kPrimary},
        {"@secondary", AppTheme::kSecondary},
        {"@secondaryContainer", AppTheme::kSecondaryContainer},
        {"@tertiary", AppTheme::kTertiary},
        {"@errorContainer", AppTheme::kErrorContainer},
        {"@onSurface", AppTheme::kOnSurface},
        {"@onSurfaceVariant", AppTheme::kOnSurfaceVariant},
        {"@caption", AppTheme::kCaption},
        {"@inverseSurface", AppTheme::kInverseSurface},
        {"@inversePrimary", AppTheme::kInversePrimary},
        {"@window", AppTheme::kWindowBackground},
        {"@raised", AppTheme::kRaisedButton},
        {"@hint", AppTheme::kHint},
    };
    for (const auto& [token, argb] : roles) {
        SCOPED_TRACE(token);
        // Compares colours and not text, so the spelling of the hex digits does not matter.
        // fromRgba keeps the alpha of the constant, so a constant that is not opaque would fail
        // against an opaque colour.
        EXPECT_EQ(QColor(themed(QString::fromLatin1(token))), QColor::fromRgba(argb));
    }
}

}  // namespace
}  // namespace kassolto
