#pragma once

#include <QString>

namespace kassolto {

// A tooltip that shows stored or imported text as it is: Qt would render a text that looks like
// HTML as markup. Empty stays empty, so no tooltip appears.
QString plainToolTip(const QString& text);

}  // namespace kassolto
