/*
 * Drops whitespace anywhere in the text and upper-cases the rest; other separators such as dots
 * stay.
 */
#include "models/vat_id.h"

namespace kassolto {

QString normalizedVatId(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) out += c;
    }
    return out.toUpper();
}

}  // namespace kassolto
