#include "widgets/plain_tool_tip.h"

#include <QTextDocument>

namespace kassolto {

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return {};
    // Escaped and wrapped in a paragraph, so Qt reads it as rich text that shows the characters.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace kassolto
