/*
 * Pins the way from the raw bytes of a CSV file to typed values. Bytes are decoded to text, a
 * delimiter is given or detected, lines are split into a table, headings are matched to columns,
 * and single cells are parsed as amounts or dates. An unusable table or amount gives an empty
 * optional, while a date gives a string in every case below and needs isRealIsoDate as a second
 * check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "services/csv_reading.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

using namespace kassolto::csv;

TEST(CsvReading, SplitLineFollowsQuotesAndTrimsTheFullBlankSet) {
    struct Case {
        QString line;
        QString delimiter;
        QStringList fields;
    };
    // Inside quotes a doubled quote stands for one quote and the delimiter is plain text. A quote
    // in the middle of a field also switches quoting on, so ab"c;d"e;f gives abc;de and f. A quote
    // left open runs to the end of the line, and a trailing delimiter adds an empty field.
    // Trimming reaches quoted text too, so " padded " loses its blanks.
    const Case cases[] = {
        {QStringLiteral("a;b;c"), QStringLiteral(";"), {u"a"_qs, u"b"_qs, u"c"_qs}},
        {QStringLiteral("a;\"b;c\";d"), QStringLiteral(";"), {u"a"_qs, u"b;c"_qs, u"d"_qs}},
        {QStringLiteral("\"say \"\"hi\"\"\""), QStringLiteral(";"), {u"say \"hi\""_qs}},
        {QStringLiteral("ab\"c;d\"e;f"), QStringLiteral(";"), {u"abc;de"_qs, u"f"_qs}},
        {QStringLiteral("x;\"open;rest"), QStringLiteral(";"), {u"x"_qs, u"open;rest"_qs}},
        {QStringLiteral("a;"), QStringLiteral(";"), {u"a"_qs, QString()}},
        {QStringLiteral("nodelim"), QStringLiteral(","), {u"nodelim"_qs}},
        {QStringLiteral("\" padded \",\t1\t"), QStringLiteral(","), {u"padded"_qs, u"1"_qs}},
        {QStringLiteral("a\tb"), QStringLiteral("\t"), {u"a"_qs, u"b"_qs}},
        // U+FEFF (kept by QString::trimmed), no-break and narrow no-break spaces go.
        {QString(QChar(0xFEFF)) + QStringLiteral("Datum") + QChar(0x202F) +
             QStringLiteral(";") + QChar(0x00A0) + QStringLiteral("Betrag"),
         QStringLiteral(";"),
         {u"Datum"_qs, u"Betrag"_qs}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitCsvLine(c.line, c.delimiter), c.fields) << c.line.toStdString();
    }
}

TEST(CsvReading, DelimiterFromFirstLineCounts) {
    struct Case {
        QString line;
        QString delimiter;
    };
    // The most frequent candidate wins: the first line has two semicolons and three commas, so the
    // comma is taken. Ties go to the semicolon, then the comma, then the tab, as the two lines
    // with three against three show. A line with none of them gets the semicolon.
    const Case cases[] = {
        {QStringLiteral("a;b;c,d,e,f"), QStringLiteral(",")},
        {QStringLiteral("a\tb\tc\td;e;f;g"), QStringLiteral(";")},
        {QStringLiteral("a\tb\tc\td,e,f,g"), QStringLiteral(",")},
        {QStringLiteral("a\tb\tc;d"), QStringLiteral("\t")},
        {QStringLiteral("a,b;c"), QStringLiteral(";")},
        {QStringLiteral("plain"), QStringLiteral(";")},
    };
    for (const Case& c : cases) EXPECT_EQ(detectDelimiter(c.line), c.delimiter);
}

TEST(CsvReading, TableNamesColumnsAndKeepsShortRows) {
    // CRLF, a lone CR and a lone LF all end a line, and blank lines are dropped. The last row has
    // four cells against three headings, so a fourth heading is made up, just as the empty second
    // one gets its name from its position.
    const auto table = readCsvTable(
        QStringLiteral("Datum;;Betrag\r\n\r\n   \n01.02.2024;x\r05.03.2024;y;12,50;extra\n"),
        true, std::nullopt);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->delimiter, u";"_qs);
    EXPECT_EQ(table->headers,
              (QStringList{u"Datum"_qs, u"Spalte 2"_qs, u"Betrag"_qs, u"Spalte 4"_qs}));
    ASSERT_EQ(table->rows.size(), 2u);
    // The short row keeps its two cells and is not padded to the table width, so a reader must
    // check the length before taking a cell by column index.
    EXPECT_EQ(table->rows[0], (QStringList{u"01.02.2024"_qs, u"x"_qs}));

    // A given delimiter switches detection off: split at the semicolon, "a,b" stays one cell and
    // the table has one column. Without a header row both lines count as data.
    const auto noHeader = readCsvTable(QStringLiteral("a,b\nc,d\n"), false, QStringLiteral(";"));
    ASSERT_TRUE(noHeader);
    EXPECT_EQ(noHeader->headers, QStringList{u"Spalte 1"_qs});
    EXPECT_EQ(noHeader->rows.size(), 2u);

    // A file with only a heading line is a valid table with no rows, whereas the blank file at the
    // end of this test gives no table at all.
    const auto headerOnly = readCsvTable(QStringLiteral("Datum;Betrag"), true, std::nullopt);
    ASSERT_TRUE(headerOnly);
    EXPECT_TRUE(headerOnly->rows.empty());
    EXPECT_EQ(autoDetectColumns(headerOnly->headers).date, 0);
    EXPECT_EQ(autoDetectColumns(headerOnly->headers).grossAmount, 1);

    EXPECT_FALSE(readCsvTable(QStringLiteral(" \n\t\r\n"), true, std::nullopt));
}

TEST(CsvReading, DecodingFallsBackToWindows1252) {
    // A UTF-8 byte-order mark disappears from the first name.
    const QByteArray bom = QByteArray("\xEF\xBB\xBF") + "Datum;Betrag";
    EXPECT_EQ(splitCsvLine(decodeCsvBytes(bom), u";"_qs).first(), u"Datum"_qs);
    // 0xE4 is "ä", 0x80 the euro sign of a spreadsheet's CSV.
    const QString text = decodeCsvBytes(QByteArray("M\xE4rz;12,50 \x80"));
    EXPECT_EQ(text, QStringLiteral("März;12,50 €"));
    const auto amount = parseGermanOrUsNumber(splitCsvLine(text, u";"_qs).at(1));
    ASSERT_TRUE(amount);
    EXPECT_DOUBLE_EQ(*amount, 12.5);
    // Valid UTF-8 must not take the fallback: read as Windows-1252, each of the two umlaut pairs
    // would become two characters.
    EXPECT_EQ(decodeCsvBytes(QByteArray("Gr\xC3\xBC\xC3\x9F")), QStringLiteral("Grüß"));
}

TEST(CsvReading, ColumnDetectionTakesLeftmostMatch) {
    // Each field searches the headings on its own, so one column can serve two fields: index 0 is
    // both document number and description, index 3 both gross amount and tax rate. "Brutto" at
    // index 4 loses because a match stands further left.
    const ColumnMapping m = autoDetectColumns(
        {u"Kundennummer"_qs, u"Rechnungsnummer"_qs, u"Zahlungsart"_qs, u"Umsatzsteuer"_qs,
         u"Brutto"_qs, u"Netto"_qs, u"Gegenkonto"_qs, u"Spalte 8"_qs});
    EXPECT_EQ(m.docNumber, 0);
    EXPECT_EQ(m.description, 0);  // "kunde"
    EXPECT_EQ(m.direction, 2);
    EXPECT_EQ(m.grossAmount, 3);
    EXPECT_EQ(m.taxRate, 3);
    EXPECT_EQ(m.netAmount, 5);
    EXPECT_EQ(m.counterAccount, 6);
    EXPECT_EQ(m.date, -1);
    // Generated headings match nothing, which leaves a mapping equal to the default one.
    EXPECT_EQ(autoDetectColumns({u"Spalte 1"_qs, u"Spalte 2"_qs}), ColumnMapping{});
}

TEST(CsvReading, AmountsNeedAPlainDecimalNumber) {
    struct Case {
        QString text;
        std::optional<double> value;
    };
    // When both marks occur, the later one is the decimal mark: 1.234,56 and 1,234.56 both give
    // 1234.56. A single mark is taken as decimal, so 1.234 stays below two and is not read as
    // thousands. Blanks, the euro sign and upper-case EUR are removed, but any other leftover
    // rejects the cell. An exponent is accepted unless the value overflows, as with 1e400.
    const Case cases[] = {
        {QStringLiteral("1.234,56 €"), 1234.56},
        {QStringLiteral("EUR 1 234,00"), 1234.0},
        {QStringLiteral("1,234.56"), 1234.56},
        {QStringLiteral("12,5"), 12.5},
        {QStringLiteral("1,234"), 1.234},
        {QStringLiteral("1.234"), 1.234},
        {QStringLiteral("-0,50"), -0.5},
        {QStringLiteral("-19,99 €"), -19.99},
        {QStringLiteral("+3"), 3.0},
        {QStringLiteral("1e3"), 1000.0},
        {QString(QChar(0x00A0)) + QStringLiteral("7,00"), 7.0},
        {QString(), std::nullopt},
        {QStringLiteral("€"), std::nullopt},
        {QStringLiteral("n/a"), std::nullopt},
        {QStringLiteral("19%"), std::nullopt},
        {QStringLiteral("1.234.567"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("0x1A"), std::nullopt},
        {QStringLiteral("1e400"), std::nullopt},
        {QStringLiteral("eur 5"), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = parseGermanOrUsNumber(c.text);
        // Has to stop the test on a mismatch, because the comparison below reads both optionals.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text.toStdString();
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text.toStdString();
        }
    }
}

TEST(CsvReading, DatesAreIsoOrDottedElseFirstOfFiscalYear) {
    struct Case {
        QString text;
        QString iso;
        bool real;
    };
    // Text after a complete ISO or dotted date is ignored, and a two-digit year falls into the
    // 2000s, so 99 becomes 2099. An impossible day such as 31.02. keeps its digits and is caught
    // only by isRealIsoDate. Any other form, even 2024-3-5, turns into 1 January of the year
    // passed in and then counts as real.
    const Case cases[] = {
        {QStringLiteral("2024-03-05T10:15:00"), QStringLiteral("2024-03-05"), true},
        {QStringLiteral(" 5.3.24 "), QStringLiteral("2024-03-05"), true},
        {QStringLiteral("31.12.99"), QStringLiteral("2099-12-31"), true},
        {QStringLiteral("05.03.2024 14:30"), QStringLiteral("2024-03-05"), true},
        {QStringLiteral("31.02.2024"), QStringLiteral("2024-02-31"), false},
        {QStringLiteral("2024-13-45"), QStringLiteral("2024-13-45"), false},
        {QStringLiteral("2024-3-5"), QStringLiteral("2025-01-01"), true},
        {QStringLiteral("31/12/2024"), QStringLiteral("2025-01-01"), true},
        {QString(), QStringLiteral("2025-01-01"), true},
    };
    for (const Case& c : cases) {
        const QString iso = parseAnyDateToIso(c.text, 2025);
        EXPECT_EQ(iso, c.iso) << c.text.toStdString();
        EXPECT_EQ(isRealIsoDate(iso), c.real) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace kassolto::test
