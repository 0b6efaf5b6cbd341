#pragma once

#include <QString>

namespace kassolto {

// A style sheet with the theme's colours by name: "@error" stands for AppTheme::kError, "@surface"
// for kSurface and so on, so that screens never spell a theme colour as a number.
QString themed(const QString& css);

}  // namespace kassolto
