/*
 * Pins down the report PDF writer at three levels: text encoding, wrapping and number format as
 * plain functions, then the drawing operators of single rows, then whole files with several pages.
 * Row methods move a cursor down from y = 735 and open a new page when a row does not fit. The
 * tests read that cursor after each call, build the bytes and cut the content streams out to
 * compare operators. Expected coordinates are exact, so a change to a margin, row height or width
 * factor shows up here.
 */
#include "services/native_report_pdf_builder.h"

#include "services/letter_test_support.h"
#include "services/report_pdf_test_support.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

using B = NativeReportPdfBuilder;

QString u(const char* text) { return QString::fromUtf8(text); }

// The content streams of a report PDF, in page order.
std::vector<QByteArray> contentStreams(const QByteArray& pdf) {
    // Collected by declared length, one entry per stream.
    std::vector<QByteArray> streams;
    qsizetype at = 0;
    // The marker is 11 characters long, hence the at + 11 below.
    while ((at = pdf.indexOf("<< /Length ", at)) >= 0) {
        const qsizetype lengthEnd = pdf.indexOf(' ', at + 11);
        const qsizetype length = pdf.mid(at + 11, lengthEnd - at - 11).toLongLong();
        const qsizetype start = pdf.indexOf("stream\n", at) + 7;
        streams.push_back(pdf.mid(start, length));
        // The search resumes behind the stream, so bytes inside the content cannot be taken for
        // another length entry.
        at = start + length;
    }
    return streams;
}

TEST(NativeReportPdfBuilderTest, HexEncoding) {
    struct Case {
        QString text;
        QByteArray hex;
    };
    // Hex strings need no escaping, so brackets and the backslash appear as plain codes (28, 29,
    // 5C). The euro sign and both dashes have codes of their own, while typographic quotes and
    // control characters become 3F, the question mark.
    const std::vector<Case> cases = {
        {u("Größe – 5 €"), "4772F6DF65209620352080"},
        {u("„Test“"), "3F546573743F"},
        {u("a—b…"), "61976285"},
        {u("(x)\\ ·"), "2878295C20B7"},
        {u("a\tb\nc\x1f"), "613F623F633F"},
        {u("Hi 😀"), "4869203F"},  // a surrogate pair is one character
        {QString(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(B::encodeWinAnsiHex(c.text), c.hex);
    }
}

TEST(NativeReportPdfBuilderTest, WrapText) {
    struct Case {
        const char* name;
        QString text;
        double width;
        double size;
        bool bold;
        QStringList lines;
    };
    const QString longWord = QString(90, QLatin1Char('x'));
    // The limits fit an average character width of about 0.50 of the font size, or 0.55 in bold:
    // 166 / 8 / 0.50 = 41.5 gives 41 characters, and 531.28 / 10 / 0.55 = 96.6 gives 96. A width
    // of 10 at size 10 would leave 2 and is raised to 8. After a long word is split, its rest "kl"
    // stands alone, although "kl mn" would fit into 8.
    const std::vector<Case> cases = {
        {"empty gives one empty line", QString(), 166, 8, false, {QString()}},
        {"whitespace runs collapse", u("  a \t\n b  "), 166, 8, false, {u("a b")}},
        {"90 characters without spaces at 41",
         longWord,
         166,
         8,
         false,
         {longWord.left(41), longWord.mid(41, 41), longWord.mid(82)}},
        {"words fill up to 8 characters (clamped)",
         u("aaa bbb cc dddd"),
         10,
         10,
         false,
         {u("aaa bbb"), u("cc dddd")}},
        {"a long word ends the current line",
         u("ab cdefghijkl mn"),
         10,
         10,
         false,
         {u("ab"), u("cdefghij"), u("kl"), u("mn")}},
        {"bold fits fewer: 96 characters at 10",
         QString(97, QLatin1Char('a')),
         531.28,
         10,
         true,
         {QString(96, QLatin1Char('a')), u("a")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(B::wrapText(c.text, c.width, c.size, c.bold), c.lines);
    }
}

TEST(NativeReportPdfBuilderTest, ShortNumbers) {
    // Whole numbers keep one decimal and others have no padding zeros, so 12 becomes 12.0 and
    // 531.28 stays as it is.
    const std::vector<std::pair<double, QByteArray>> cases = {
        {12, "12.0"}, {7.3, "7.3"}, {10.5, "10.5"}, {531.28, "531.28"},       {700.5, "700.5"},
        {0, "0.0"},   {18, "18.0"}, {0.4, "0.4"},   {735 - 44 - 0.0, "691.0"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(B::shortNumber(value), text) << value;
}

TEST(NativeReportPdfBuilderTest, EmptyDocumentHasLetterheadFooterAndOnePage) {
    // The replacement turns 300 letters into 30 words of nine letters, each followed by a blank,
    // so the footer has places to wrap.
    B pdf(u("Firma"), QString(), u("Kontenrahmen: SKR03"), u("Titel"), u("Zeitraum: X"),
          QString(300, QLatin1Char('w')).replace(QString(10, QLatin1Char('w')), u("wwwwwwwww ")));
    EXPECT_EQ(pdf.y(), 735.0);
    const QByteArray bytes = pdf.buildPdfBytes();
    EXPECT_TRUE(xrefProblems(bytes).isEmpty()) << xrefProblems(bytes).join(u("; ")).toStdString();
    // Four fixed objects come first, then a page and its content for each page. One page therefore
    // uses objects 5 and 6, and /Size counts one more for object 0.
    EXPECT_TRUE(bytes.contains("/Kids [5 0 R] /Count 1"));
    EXPECT_TRUE(bytes.contains("/Size 7 "));
    const auto streams = contentStreams(bytes);
    ASSERT_EQ(streams.size(), 1u);
    // The order of the lines is part of the check, since the indexes below rely on it.
    const QList<QByteArray> lines = streams[0].split('\n');
    // Letterhead without an address line: company, tax line, title, period, rule.
    EXPECT_EQ(lines[0],
              "BT 0.12 0.23 0.54 rg /F2 12.0 Tf 1 0 0 1 32.00 804.00 Tm <4669726D61> Tj ET");
    EXPECT_TRUE(lines[1].startsWith("BT 0.35 0.40 0.48 rg /F1 7.8 Tf 1 0 0 1 32.00 779.00 Tm <"));
    // "Titel" bold 10.5: 563.28 - 5 * 10.5 * 0.53 = 535.45499…
    EXPECT_EQ(lines[2],
              "BT 0.07 0.09 0.15 rg /F2 10.5 Tf 1 0 0 1 535.45 804.00 Tm <546974656C> Tj ET");
    EXPECT_TRUE(lines[3].startsWith("BT 0.25 0.30 0.38 rg /F1 8.3 Tf 1 0 0 1 "));
    EXPECT_EQ(lines[4], "0.12 0.23 0.54 RG 1.2 w 32.0 768 m 563.28 768 l S");
    EXPECT_EQ(lines[5], "0.80 0.84 0.88 RG 0.6 w 32.0 46 m 563.28 46 l S");
    // Three footer lines wrap out of the text; two are drawn, then the page number.
    EXPECT_TRUE(lines[6].contains(" 32.00 35.00 Tm <"));
    EXPECT_TRUE(lines[7].contains(" 32.00 26.00 Tm <"));
    // "Seite 1 von 1": 563.28 - 13 * 7.5 * 0.49 = 515.50499…
    EXPECT_EQ(lines[8], "BT 0.40 0.45 0.52 rg /F1 7.5 Tf 1 0 0 1 515.50 35.00 Tm <" +
                            B::encodeWinAnsiHex(u("Seite 1 von 1")) + "> Tj ET");
    EXPECT_EQ(lines.size(), 10);            // the stream ends with "\n"
    EXPECT_EQ(pdf.buildPdfBytes(), bytes);  // assembled once
}

TEST(NativeReportPdfBuilderTest, RowOperatorsAndHeights) {
    B pdf(u("F"), u("A"), u("T"), u("Titel"), u("P"), u("Fuß"));
    // The bar takes 19 (735 to 716) and 14 follow as a gap, which gives 702.
    pdf.drawSubtotalRow(u("Summe"), u("1,00 €"), B::kIncomeGreen);
    EXPECT_EQ(pdf.y(), 702.0);
    pdf.drawAccountDetailRow(QString(), QString(), QString(), QString(), QString(), QString());
    EXPECT_EQ(pdf.y(), 684.0);  // an empty cell is one line: 10.5 + 7.5
    // The box is 44 high, from 684 down to 640, and 16 of gap lead to 624.
    pdf.drawSummaryBox(u("1"), u("2"), u("3"), false);
    EXPECT_EQ(pdf.y(), 624.0);
    pdf.drawUstvaRow(u("KZ 83"), u("Beschreibung"), u("BMG"), u("St"), true);
    EXPECT_EQ(pdf.y(), 606.0);
    const QList<QByteArray> lines = contentStreams(pdf.buildPdfBytes())[0].split('\n');
    // These four lines must follow each other directly. The separator comes right after the
    // subtotal's value, so the empty cells of the detail row draw no text.
    const QList<QByteArray> expected = {
        "0.95 0.96 0.98 rg 32.0 716.0 531.28 19.0 re f",
        "BT 0.10 0.14 0.20 rg /F2 8.5 Tf 1 0 0 1 36.00 722.00 Tm <53756D6D65> Tj ET",
        // "1,00 €" bold 9: 559.28 - 6 * 9 * 0.53 = 530.66
        "BT 0.08 0.50 0.24 rg /F2 9.0 Tf 1 0 0 1 530.66 722.00 Tm <312C30302080> Tj ET",
        "0.85 0.88 0.92 RG 0.4 w 32.0 684.0 m 563.28 684.0 l S",
    };
    const qsizetype first = lines.indexOf(expected[0]);
    // Stops here if the bar is missing, because the loop would otherwise index from -1.
    ASSERT_GE(first, 0);
    for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[first + i], expected[i]);
    EXPECT_TRUE(
        lines.contains("0.95 0.96 0.98 rg 0.80 0.84 0.88 RG 0.7 w 32.0 640.0 531.28 44.0 re B"));
    EXPECT_TRUE(lines.contains("0.93 0.95 0.99 rg 32.0 606.0 531.28 18.0 re f"));
    // A negative profit is red, right-aligned at 551.28.
    EXPECT_TRUE(
        lines.contains("BT 0.73 0.11 0.11 rg /F2 12.0 Tf 1 0 0 1 544.92 651.00 Tm <33> Tj ET"));
}

TEST(NativeReportPdfBuilderTest, RowsThatDoNotFitMoveToANewPage) {
    B pdf(u("F"), QString(), QString(), u("T"), u("P"), u("Fuß"));
    // 18 per row: after 37 rows y = 69; the 38th would end at 51 (< 58 with its 2 reserve).
    for (int i = 0; i < 37; ++i)
        pdf.drawAccountDetailRow(u("1"), u("n"), u("l"), u("1"), u("2"), u("3"));
    EXPECT_EQ(pdf.y(), 69.0);
    EXPECT_EQ(pdf.pageCount(), 1);
    // This row opens page 2 and then lowers the cursor by its own 18. The loop further down adds
    // rows until page 3 exists, so it does not depend on how many asset rows fit.
    pdf.drawAccountDetailRow(u("1"), u("n"), u("l"), u("1"), u("2"), u("3"));
    EXPECT_EQ(pdf.pageCount(), 2);
    EXPECT_EQ(pdf.y(), 735.0 - 18.0);
    while (pdf.pageCount() < 3) pdf.drawAssetRow(u("1"), u("n"), u("d"), u("1"), u("2"), u("3"));
    const QByteArray bytes = pdf.buildPdfBytes();
    // Page n is object 3 + 2n and its content 4 + 2n, so page 3 is object 9 with content 10, and
    // /Size is 11.
    EXPECT_TRUE(bytes.contains("/Kids [5 0 R 7 0 R 9 0 R] /Count 3"));
    EXPECT_TRUE(bytes.contains("10 0 obj\n<< /Length "));
    EXPECT_TRUE(bytes.contains("/Size 11 "));
    EXPECT_TRUE(xrefProblems(bytes).isEmpty());
    const auto streams = contentStreams(bytes);
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_TRUE(streams[2].contains(B::encodeWinAnsiHex(u("Seite 3 von 3"))));
    // Page 2 was full before page 3 existed, yet it names the total of 3, so the number is written
    // after the last page is known.
    EXPECT_TRUE(streams[1].contains(B::encodeWinAnsiHex(u("Seite 2 von 3"))));
    // The row moved as a whole: its separator is on page 2 at 735 - 18.
    EXPECT_TRUE(streams[1].contains("32.0 717.0 m 563.28 717.0 l S"));
    // The page number is the last thing drawn on each page.
    for (const QByteArray& s : streams) EXPECT_TRUE(s.endsWith("> Tj ET\n"));
    // Text is written as hex digits, so even umlauts and the euro sign leave no byte above 127.
    // The assertion ends the test at the first such byte.
    for (char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 128) << "ASCII only";
}

}  // namespace
}  // namespace kassolto::test
