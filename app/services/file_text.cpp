#include "services/file_text.h"

namespace kassolto::filetext {

QString sanitizedFileStem(const QString& text) {
    QString stem;
    stem.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        stem.append(keep ? c : QLatin1Char('_'));
    }
    return stem.left(100);
}

}  // namespace kassolto::filetext
