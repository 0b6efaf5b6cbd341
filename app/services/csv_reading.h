#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kassolto {

// Reading of the CSV files the data-exchange screen imports (mass import and bank statements).
namespace csv {

// Trims the characters the importers treat as blank, the byte-order mark U+FEFF included
// (QString::trimmed keeps it).
QString trimCsv(const QString& text);
bool isCsvBlank(QChar c);

// UTF-8 when the bytes are valid UTF-8, else Windows-1252 (a spreadsheet's "€" is 0x80).
QString decodeCsvBytes(const QByteArray& bytes);

// A chosen file's text as decodeCsvBytes gives it. Throws FormatError "Die Datei ist leer." for a
// file without a non-blank character, and "Die Datei ist keine Textdatei in UTF-8 oder
// Windows-1252." for one that begins with a UTF-16 byte-order mark or holds NUL bytes (read as
// single bytes it would show as garbage, or as nothing at all).
QString decodeCsvFile(const QByteArray& bytes);

// A cell as the previews show it: at most 200 characters, a cut one ending in "…". Painting the
// whole of a huge cell on every repaint would freeze the window.
inline constexpr qsizetype kPreviewCellLength = 200;
// The tooltip of a preview cell: at most 1,000 characters.
inline constexpr qsizetype kPreviewToolTipLength = 1000;
QString previewCellText(const QString& text);
QString previewToolTip(const QString& text);

// Lines at "\n", "\r\n" and "\r"; lines that are blank once trimmed are dropped.
QStringList nonBlankLines(const QString& text);

// ";" unless tabs outnumber both others (tab) or commas outnumber semicolons (",").
QString detectDelimiter(const QString& line);

// Fields of one line; quotes may open mid-field, "" inside quotes is one quote, every field is
// trimmed, an unclosed quote takes the rest of the line.
QStringList splitCsvLine(const QString& line, const QString& delimiter);

struct CsvTable {
    QString delimiter;
    QStringList headers;
    std::vector<QStringList> rows;
};

// The whole file; none when no non-blank line is left.
std::optional<CsvTable> readCsvTable(const QString& text, bool hasHeaderRow,
                                     const std::optional<QString>& forcedDelimiter);

struct ColumnMapping {
    int date = -1;
    int docNumber = -1;
    int description = -1;
    int grossAmount = -1;
    int netAmount = -1;
    int taxRate = -1;
    int direction = -1;
    int counterAccount = -1;
    bool operator==(const ColumnMapping&) const = default;
};

// Per field the leftmost column whose lower-cased name contains one of its keywords.
ColumnMapping autoDetectColumns(const QStringList& headers);

// "1.234,56 €", "1,234.56", "-0,50"; none for empty text or anything that is not a plain
// decimal number (no inf, nan or hex; an overflowing "1e400" gives none too).
std::optional<double> parseGermanOrUsNumber(const QString& text);

// ISO prefix or d.m.yy(yy) to yyyy-MM-dd, else "<fiscalYear>-01-01". Not checked for being a
// real calendar day: callers use isRealIsoDate for that.
QString parseAnyDateToIso(const QString& text, int fiscalYear);

// yyyy-MM-dd naming a day that exists.
bool isRealIsoDate(const QString& iso);

// The year of a date text (before its first "-"), or fallback.
int yearOfDate(const QString& isoDate, int fallback);

}  // namespace csv
}  // namespace kassolto
