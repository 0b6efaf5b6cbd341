#pragma once

#include <QLatin1String>
#include <QString>

namespace kassolto {

// Text tests run on every booking of a report, without a call into Qt's general comparison,
// which costs more than the rest of a booking's work for these few characters.
inline bool equalsAscii(const QString& text, QLatin1String ascii) {
    if (text.size() != ascii.size()) return false;
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        if (t[i].unicode() != static_cast<unsigned char>(ascii.data()[i])) return false;
    }
    return true;
}

inline bool startsWithAscii(const QString& text, QLatin1String ascii) {
    if (text.size() < ascii.size()) return false;
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        if (t[i].unicode() != static_cast<unsigned char>(ascii.data()[i])) return false;
    }
    return true;
}

inline bool startsWithText(const QString& text, const QString& prefix) {
    const qsizetype n = prefix.size();
    if (text.size() < n) return false;
    const QChar* t = text.constData();
    const QChar* p = prefix.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] != p[i]) return false;
    }
    return true;
}

}  // namespace kassolto
