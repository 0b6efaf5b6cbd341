/*
 * Turns the bytes of a CSV file into text, the text into a table, and single cells into numbers
 * and dates. The usual path is decodeCsvFile, then readCsvTable, which cuts lines, picks a
 * delimiter from the first line and splits each line; autoDetectColumns then guesses a column for
 * each field from the headers. The cell parsers work on their own and report unusable input
 * through an empty optional or a fallback value; only decodeCsvFile throws. One definition of
 * blank, isCsvBlank, serves trimming, line dropping and the empty-file check, so these steps agree
 * with each other.
 */
#include "services/csv_reading.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

#include "models/errors.h"

namespace kassolto::csv {

namespace {

// The ellipsis counts towards the limit: with a limit of 200, a text of 201 characters becomes 199
// plus "…", while one of exactly 200 stays whole. Lengths are in UTF-16 code units.
QString cutTo(const QString& text, qsizetype length) {
    return text.size() > length ? text.left(length - 1) + QChar(0x2026) : text;
}

}  // namespace

QString previewCellText(const QString& text) { return cutTo(text, kPreviewCellLength); }

QString previewToolTip(const QString& text) { return cutTo(text, kPreviewToolTipLength); }

bool isCsvBlank(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F ||
           u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

QString trimCsv(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isCsvBlank(text.at(begin))) ++begin;
    while (end > begin && isCsvBlank(text.at(end - 1))) --end;
    // Returning text itself shares its data instead of allocating a copy, which pays off as most
    // calls run once per cell.
    if (begin == 0 && end == text.size()) return text;
    return text.mid(begin, end - begin);
}

QString decodeCsvBytes(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // Windows-1252 differs from ISO-8859-1 only in 0x80-0x9F; the five bytes it leaves
    // undefined keep their Latin-1 meaning.
    static constexpr char16_t k80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Starts over after the failed UTF-8 attempt: one byte becomes exactly one character here, so
    // the text gets the length of the byte array and its former content is overwritten.
    text.resize(bytes.size());
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        // Byte 0x80 becomes U+20AC through the table, while 0xE4 lies outside the range and
        // becomes U+00E4 directly.
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(k80[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

QString decodeCsvFile(const QByteArray& bytes) {
    const FormatError empty(QStringLiteral("Die Datei ist leer."));
    if (bytes.isEmpty()) throw empty;
    // Has to be checked before decoding: the fallback in decodeCsvBytes accepts any byte sequence,
    // so a UTF-16 file would come through as text without an error.
    const bool utf16Mark = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (utf16Mark || bytes.contains('\0')) {
        throw FormatError(
            QStringLiteral("Die Datei ist keine Textdatei in UTF-8 oder Windows-1252."));
    }
    QString text = decodeCsvBytes(bytes);
    // Catches files that have bytes but no content, such as one holding only line breaks. The same
    // message is thrown as for zero bytes.
    if (std::all_of(text.cbegin(), text.cend(), isCsvBlank)) throw empty;
    return text;
}

// Lines are cut before quotes are looked at, so a line break ends the line inside a quoted field
// too. The kept lines are not trimmed; that is left to the splitting into fields.
QStringList nonBlankLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto take = [&](qsizetype end) {
        const QStringView line = QStringView(text).mid(start, end - start);
        bool blank = true;
        for (QChar c : line) {
            if (!isCsvBlank(c)) {
                blank = false;
                break;
            }
        }
        if (!blank) lines.append(line.toString());
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            take(i);
            // Skips the "\n" of a "\r\n" pair so that the pair counts as one break.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    // Takes the last line when the text does not end with a line break.
    if (start < n) take(n);
    return lines;
}

// Ties go to the semicolon, then to the comma: "a;b,c" has one of each and gives ";". Characters
// inside quotes are counted as well.
QString detectDelimiter(const QString& line) {
    const auto semicolons = line.count(QLatin1Char(';'));
    const auto commas = line.count(QLatin1Char(','));
    const auto tabs = line.count(QLatin1Char('\t'));
    if (tabs > semicolons && tabs > commas) return QStringLiteral("\t");
    if (commas > semicolons) return QStringLiteral(",");
    return QStringLiteral(";");
}

// One pass with a single quote flag. The line "x ""y"""; z gives the two fields x "y" and z: the
// doubled quotes each add one quote, the third one at the end closes the field, and only then does
// the semicolon separate.
QStringList splitCsvLine(const QString& line, const QString& delimiter) {
    QStringList fields;
    QString buffer;
    bool inQuotes = false;
    // Only the first character of the delimiter is used, and an empty one falls back to the
    // semicolon, so at(0) is not reached on an empty string.
    const QChar delim = delimiter.isEmpty() ? QLatin1Char(';') : delimiter.at(0);
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                buffer += QLatin1Char('"');
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == delim && !inQuotes) {
            fields.append(trimCsv(buffer));
            buffer.clear();
        } else {
            buffer += c;
        }
    }
    // The last field has no delimiter after it and is added here. "a;" therefore gives two fields,
    // the second one empty.
    fields.append(trimCsv(buffer));
    return fields;
}

std::optional<CsvTable> readCsvTable(const QString& text, bool hasHeaderRow,
                                     const std::optional<QString>& forcedDelimiter) {
    const QStringList lines = nonBlankLines(text);
    if (lines.isEmpty()) return std::nullopt;
    CsvTable table;
    table.delimiter = forcedDelimiter ? *forcedDelimiter : detectDelimiter(lines.first());
    std::vector<QStringList> split;
    split.reserve(static_cast<size_t>(lines.size()));
    qsizetype columns = 0;
    for (const QString& line : lines) {
        split.push_back(splitCsvLine(line, table.delimiter));
        // The widest line decides the number of headers. Rows are not padded to it, so a row may
        // be shorter than headers and its size has to be checked before a cell is read.
        columns = std::max(columns, split.back().size());
    }
    const auto generated = [](qsizetype i) { return QStringLiteral("Spalte %1").arg(i + 1); };
    for (qsizetype i = 0; i < columns; ++i) {
        // Gaps in the header line are filled by position: "Datum;;Betrag" above a row of four
        // fields gives Datum, Spalte 2, Betrag, Spalte 4.
        if (hasHeaderRow && i < split.front().size() && !split.front().at(i).isEmpty())
            table.headers.append(split.front().at(i));
        else
            table.headers.append(generated(i));
    }
    // Moves the rows out of split, so the header line has to be read before this. The + 1 stays in
    // range because at least one line exists; a file with just a header gives no rows.
    table.rows.assign(std::make_move_iterator(split.begin() + (hasHeaderRow ? 1 : 0)),
                      std::make_move_iterator(split.end()));
    return table;
}

namespace {

// Columns form the outer loop, so the position in the file decides and the order of the words does
// not matter.
int leftmostColumn(const QStringList& lowered, std::initializer_list<const char16_t*> words) {
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        for (const char16_t* w : words) {
            if (lowered.at(i).contains(QStringView(w))) return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

// Each field is searched on its own, so one column can serve several: "Belegdatum" contains both
// "datum" and "beleg" and can become date and docNumber. A field without a match stays -1, which
// has to be checked before it is used as an index.
ColumnMapping autoDetectColumns(const QStringList& headers) {
    QStringList lowered;
    for (const QString& h : headers) lowered.append(h.toLower());
    ColumnMapping m;
    m.date = leftmostColumn(lowered, {u"datum", u"date", u"valuta", u"buchungstag", u"erstellt"});
    m.docNumber = leftmostColumn(lowered, {u"beleg", u"rechnungsnr", u"rechnungsnummer",
                                           u"nummer", u"invoice", u"id"});
    m.description = leftmostColumn(lowered, {u"text", u"beschreibung", u"verwendungszweck",
                                             u"kunde", u"artikel", u"buchungstext", u"name"});
    m.grossAmount = leftmostColumn(
        lowered, {u"brutto", u"betrag", u"umsatz", u"gesamt", u"summe", u"amount", u"wert"});
    m.netAmount = leftmostColumn(lowered, {u"netto", u"net"});
    m.taxRate = leftmostColumn(lowered, {u"ust", u"mwst", u"steuer", u"tax"});
    m.direction = leftmostColumn(lowered, {u"soll/haben", u"typ", u"art", u"richtung"});
    m.counterAccount = leftmostColumn(lowered, {u"konto", u"sachkonto", u"gegenkonto"});
    return m;
}

std::optional<double> parseGermanOrUsNumber(const QString& input) {
    QString s = input;
    s.remove(QStringLiteral("€"));
    s.remove(QStringLiteral("EUR"));
    s.remove(QChar(0x00A0));
    s.remove(QLatin1Char(' '));
    s = trimCsv(s);
    if (s.isEmpty()) return std::nullopt;
    const bool hasComma = s.contains(QLatin1Char(','));
    if (hasComma && s.contains(QLatin1Char('.'))) {
        // With both signs present, the later one is the decimal sign and the other is grouping. In
        // "1.234,56" the comma comes last, so the dot goes and the result is 1234.56; "1,234.56"
        // gives the same value the other way round.
        if (s.lastIndexOf(QLatin1Char('.')) > s.lastIndexOf(QLatin1Char(','))) {
            s.remove(QLatin1Char(','));
        } else {
            s.remove(QLatin1Char('.'));
            s.replace(QLatin1Char(','), QLatin1Char('.'));
        }
    } else if (hasComma) {
        // A comma on its own is a decimal sign, so "1,234" is read as 1.234. "1,234,567" turns
        // into "1.234.567", which the pattern below rejects.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (!pattern.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString parseAnyDateToIso(const QString& text, int fiscalYear) {
    const QString t = trimCsv(text);
    static const QRegularExpression iso(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}"));
    // Whatever follows the date is cut off, so "2024-03-05T10:00" gives "2024-03-05".
    if (iso.match(t).hasMatch()) return t.left(10);
    static const QRegularExpression dotted(
        QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{2,4})"));
    const auto m = dotted.match(t);
    if (m.hasMatch()) {
        QString year = m.captured(3);
        // Two-digit years are placed in the 2000s: "5.3.24" becomes "2024-03-05", with day and
        // month padded to two digits.
        if (year.size() == 2) year.prepend(QStringLiteral("20"));
        return year + QLatin1Char('-') + m.captured(2).rightJustified(2, QLatin1Char('0')) +
               QLatin1Char('-') + m.captured(1).rightJustified(2, QLatin1Char('0'));
    }
    return QStringLiteral("%1-01-01").arg(fiscalYear);
}

bool isRealIsoDate(const QString& iso) {
    if (iso.size() != 10) return false;
    return QDate::fromString(iso, QStringLiteral("yyyy-MM-dd")).isValid();
}

int yearOfDate(const QString& isoDate, int fallback) {
    bool ok = false;
    // Without a "-" the whole text is taken as the year. Empty or non-numeric text fails to
    // convert and gives the fallback.
    const int year = isoDate.section(QLatin1Char('-'), 0, 0).toInt(&ok);
    return ok ? year : fallback;
}

}  // namespace kassolto::csv
