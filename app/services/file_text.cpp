/*
 * Turns texts and journal entries into what the output files hold: file-name stems, single-byte
 * CSV text, escaped XML, DATEV fields and booking keys. The functions share no state, and the text
 * rules return a new value and leave their input alone. A key from one of the two rule functions
 * is meant to pass through mappedDatevBuKey, which adapts it to the kind of booking. Only
 * writeFileAtomically touches the disk.
 */
#include "services/file_text.h"

#include <QSaveFile>
#include <QStringList>

#include "models/errors.h"

namespace kassolto::filetext {

// Works on UTF-16 units, so "ä" gives one "_" and a surrogate pair two. Different texts can share
// a stem: "RE/1" and "RE_1" both give "RE_1". Empty text gives an empty stem.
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

QByteArray singleByteEncoded(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u <= 0xFF) {
            bytes.append(static_cast<char>(u));
        } else if (u == 0x2013 || u == 0x2014) {
            bytes.append('-');
        } else if (u == 0x20AC) {
            // The euro sign's byte in Windows-1252; ISO-8859-1 has none.
            bytes.append('\x80');
        } else {
            // One "?" per code point: a surrogate pair is one character.
            if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) ++i;
            bytes.append('?');
        }
    }
    return bytes;
}

QString xmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out.append(c);
                out.append(text.at(++i));
            }
            continue;  // a lone high surrogate is dropped
        }
        if (c.isLowSurrogate()) continue;  // lone
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF) {
            continue;
        }
        switch (u) {
            case u'&':
                out.append(QLatin1String("&amp;"));
                break;
            case u'<':
                out.append(QLatin1String("&lt;"));
                break;
            case u'>':
                out.append(QLatin1String("&gt;"));
                break;
            case u'"':
                out.append(QLatin1String("&quot;"));
                break;
            case u'\'':
                out.append(QLatin1String("&apos;"));
                break;
            default:
                out.append(c);
        }
    }
    return out;
}

QString datevControlsAsBlanks(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    }
    return out;
}

QString datevBookingText(const QString& text) {
    QString out = datevControlsAsBlanks(text);
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    return out;
}

// Apply it after datevBookingText, which would turn the added quotes into apostrophes. Empty text
// gives a bare pair of quotes.
QString datevQuoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// "2024-03-05" gives "0503"; an empty date splits into one part and gives "0101".
QString datevBelegdatum(const QString& isoDate) {
    const QStringList parts = isoDate.split(QLatin1Char('-'));
    if (parts.size() != 3) return QStringLiteral("0101");
    return parts.at(2) + parts.at(1);
}

// A rate of 19 gives "3", 7 gives "2" and 5 no key. The "3" test runs first, so STANDARD at 7
// still gives "3", as does REDUCED at 19.
QString datevBuKeyByTaxCase(const JournalEntry& e, bool smallBusiness) {
    if (e.taxCase == QLatin1String("REVERSE_CHARGE")) return QStringLiteral("94");
    if (smallBusiness) return QString();
    if (e.taxCase == QLatin1String("STANDARD") || e.taxRate >= 18.0) return QStringLiteral("3");
    if (e.taxCase == QLatin1String("REDUCED") || e.taxRate >= 6.0) return QStringLiteral("2");
    return QString();
}

// The small-business test comes first here, so its REVERSE_CHARGE entry gets no key, where
// datevBuKeyByTaxCase gives "94". STANDARD at rate 0 gets none either, but "3" there.
QString datevBuKeyByTaxRate(const JournalEntry& e, bool smallBusiness) {
    if (smallBusiness) return QString();
    if (e.taxCase == QLatin1String("REVERSE_CHARGE")) return QStringLiteral("94");
    if (e.taxRate >= 18.0) return QStringLiteral("3");
    if (e.taxRate >= 6.0) return QStringLiteral("2");
    return QString();
}

// A booking with both flags set, or neither, keeps its key unchanged.
QString mappedDatevBuKey(const QString& ruleKey, bool revenueBooking, bool expenseBooking) {
    if (expenseBooking && !revenueBooking) {
        if (ruleKey == QLatin1String("3")) return QStringLiteral("9");
        if (ruleKey == QLatin1String("2")) return QStringLiteral("8");
    }
    if (revenueBooking && !expenseBooking && ruleKey == QLatin1String("94")) return QString();
    return ruleKey;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // The chain stops at the first failure, so commit, which puts the new file in place, runs only
    // after a full write; a short write counts as failure.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("Datei konnte nicht geschrieben werden."), path);
    }
}

}  // namespace kassolto::filetext
