/*
 * Checks the drawing layer under the letters piece by piece: text encoding, width estimate, word
 * wrap, drawing commands, page header and the assembled PDF file. Static helpers are called
 * directly, while drawing tests create a canvas, issue commands and read the content stream they
 * add up to. Expected values are mostly exact bytes, so a change in number format, spacing or
 * object order shows at once. The logo test uses zlib to unpack the image and compare it with its
 * source pixels.
 */
#include <zlib.h>

#include "services/letter_pdf_canvas.h"
#include "services/letter_test_support.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

using C = LetterPdfCanvas;

// Parentheses and backslashes are escaped because they have a meaning in PDF strings. Some
// typographic quotes and dashes are replaced by plain characters, a bullet by a hyphen and a
// middle dot by a bar. What has no replacement, including tabs and line feeds, becomes a question
// mark, so a text never breaks the line structure of the content stream.
TEST(LetterPdfCanvasTest, WinAnsiEncoding) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("(a) \\ b"), QByteArray("\\(a\\) \\\\ b")},
        {QStringLiteral("5 €"), QByteArray("5 \x80")},
        {QStringLiteral("Größe"), QByteArray("Gr\xf6\xdf" "e")},
        {QStringLiteral("„Zitat“ – gut — ‚x‘ • a·b"), QByteArray("\"Zitat\" - gut - 'x' - a|b")},
        {QStringLiteral("it’s ”x” …"), QByteArray("it?s ?x? ?")},
        {QStringLiteral("a\tb\nc"), QByteArray("a?b?c")},
        {QStringLiteral("Hi 😀!"), QByteArray("Hi ?!")},  // one code point, one "?"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(C::encodeWinAnsi(c.text), c.bytes);
    }
}

// Widths grow with the font size and depend on a class of character; bold makes "Ab1" wider but
// not "Mm". The emoji takes two UTF-16 units but counts once, as 5.1 and not 10.2.
TEST(LetterPdfCanvasTest, WidthEstimate) {
    EXPECT_DOUBLE_EQ(C::estimateTextWidth(QStringLiteral("Mm"), 10, false), 16.8);
    EXPECT_DOUBLE_EQ(C::estimateTextWidth(QStringLiteral("Mm"), 10, true), 16.8);
    EXPECT_NEAR(C::estimateTextWidth(QStringLiteral("Ab1"), 10, false), 17.4, 1e-9);
    EXPECT_NEAR(C::estimateTextWidth(QStringLiteral("Ab1"), 10, true), 18.3, 1e-9);
    EXPECT_NEAR(C::estimateTextWidth(QStringLiteral("€ 😀"), 10, false), 5.6 + 2.9 + 5.1, 1e-9);
}

// Blanks and tabs in a row act as one separator. At width 24 two words fit, but a third would need
// 23.3 + 2.9 + 10.2 = 36.4. A word wider than the line is neither cut nor dropped and stands
// alone. Text of blanks only still gives one empty line, and an empty paragraph keeps its place.
TEST(LetterPdfCanvasTest, WordWrap) {
    struct Case {
        const char* name;
        QString text;
        double width;
        QStringList lines;
    };
    // "aa" is 10.2 wide at size 10, "aa aa" 23.3.
    const std::vector<Case> cases = {
        {"two paragraphs with an empty line", QStringLiteral("eins\n\nzwei"), 100,
         {QStringLiteral("eins"), QString(), QStringLiteral("zwei")}},
        {"blanks only", QStringLiteral("   "), 100, {QString()}},
        {"exact width fits", QStringLiteral("aa aa"), 23.3, {QStringLiteral("aa aa")}},
        {"greedy fill", QStringLiteral("aa  aa\taa aa"), 24, {QStringLiteral("aa aa"), QStringLiteral("aa aa")}},
        {"long word alone", QStringLiteral("a Donaudampfschifffahrt b"), 20,
         {QStringLiteral("a"), QStringLiteral("Donaudampfschifffahrt"), QStringLiteral("b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(C::wrapText(c.text, c.width, 10), c.lines);
    }
}

// Each command is wrapped in q and Q, so its colour and line width do not leak into the next one.
// Coordinates are rounded to one decimal, 10.25 to 10.3, and line widths to two. A rectangle with
// a stroke colour is filled and outlined (B), one without is only filled (f). Colour strings are
// copied as given, and an empty text adds nothing at all.
TEST(LetterPdfCanvasTest, OperatorsAndFormats) {
    const InvoiceDesignConfig design;
    const CompanySettings settings;
    LetterPdfCanvas c(design, settings, std::nullopt);
    c.fillRect(55, 10.25, 485, 22, QStringLiteral("1.00 1.00 1.00"));
    c.fillRect(1, 2, 3, 4, QStringLiteral("0.1 0.2 0.3"), QStringLiteral("0.4 0.5 0.6"));
    c.drawLine(55, 82, 540, 82);
    c.drawLine(1, 2, 3, 4, {.rgbStroke = QStringLiteral("1 0 0"), .width = 0.35});
    c.drawLine(-0.04, -3.5, 0, 0);  // no "-0.0"
    c.drawTextLeft(55, 725, QStringLiteral("Müller (GmbH)"), {.size = 7.5});
    c.drawTextLeft(55, 725, QString());  // nothing
    c.drawTextLeft(10, 20, QStringLiteral("X"), {.bold = true, .rgbFill = c.accent(), .size = 12.5});
    EXPECT_EQ(c.content(),
              QByteArray("q 1.00 1.00 1.00 rg 55.0 10.3 485.0 22.0 re f Q\n"
                         "q 0.1 0.2 0.3 rg 0.4 0.5 0.6 RG 0.6 w 1.0 2.0 3.0 4.0 re B Q\n"
                         "q 0.78 0.80 0.84 RG 0.60 w 55.0 82.0 m 540.0 82.0 l S Q\n"
                         "q 1 0 0 RG 0.35 w 1.0 2.0 m 3.0 4.0 l S Q\n"
                         "q 0.78 0.80 0.84 RG 0.60 w 0.0 -3.5 m 0.0 0.0 l S Q\n"
                         "q 0.12 0.14 0.18 rg BT /F1 7.5 Tf 55.0 725.0 Td (M\xfcller \\(GmbH\\)) Tj ET Q\n"
                         "q 0.118 0.227 0.541 rg BT /F2 12.5 Tf 10.0 20.0 Td (X) Tj ET Q\n"));
    // Amounts have a decimal comma, two decimals and no thousands separator.
    EXPECT_EQ(C::money(1234.5), QStringLiteral("1234,50 €"));
    EXPECT_EQ(C::money(-5), QStringLiteral("-5,00 €"));
}

TEST(LetterPdfCanvasTest, ByteExactPageWithoutLogo) {
    // The content is 4 bytes, which is what /Length states; the line feed before endstream is not
    // counted. Offsets in the xref table count bytes from the start of the file: the header line
    // takes 9, so object 1 starts at 9. Object 6 starts at 450 and is 53 bytes long, hence
    // startxref 503. Any change to an object's text shifts the offsets behind it.
    const QByteArray pdf = C::assemble("q Q\n", std::nullopt);
    EXPECT_EQ(pdf, QByteArray(
        "%PDF-1.4\n"
        "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >> endobj\n"
        "4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> endobj\n"
        "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >> endobj\n"
        "6 0 obj << /Length 4 >> stream\nq Q\n\nendstream endobj\n"
        "xref\n0 7\n0000000000 65535 f \n"
        "0000000009 00000 n \n0000000058 00000 n \n0000000115 00000 n \n"
        "0000000251 00000 n \n0000000348 00000 n \n0000000450 00000 n \n"
        "trailer << /Size 7 /Root 1 0 R >>\nstartxref\n503\n%%EOF\n"));
}

TEST(LetterPdfCanvasTest, LogoObjectInflatesToTheRgbBytes) {
    // Three by two pixels at three bytes each make 18 bytes, all different, so swapped or missing
    // bytes would be noticed.
    LetterLogo logo{3, 2, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12", 18)};
    const QByteArray pdf = C::assemble("q Q\n", logo);
    EXPECT_TRUE(pdf.contains("/XObject << /Im1 7 0 R >>"));
    EXPECT_TRUE(pdf.contains("trailer << /Size 8 /Root 1 0 R >>"));
    const QByteArray head = "7 0 obj << /Type /XObject /Subtype /Image /Width 3 /Height 2 "
                            "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length ";
    const qsizetype at = pdf.indexOf(head);
    ASSERT_GE(at, 0);
    // Reads the number between the end of the head and the next blank. The check of the bytes
    // behind the packed data then proves that this length is exact.
    const qsizetype length = pdf.mid(at + head.size(), pdf.indexOf(' ', at + head.size()) - at - head.size()).toLongLong();
    const qsizetype start = pdf.indexOf("stream\n", at) + 7;
    const QByteArray packed = pdf.mid(start, length);
    EXPECT_EQ(pdf.mid(start + length, 18), QByteArray("\nendstream endobj\n"));
    QByteArray unpacked(64, '\0');
    // On entry this is the room in the buffer, 64 bytes for 18 expected; uncompress overwrites it
    // with the number of bytes produced.
    uLongf size = 64;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.constData()), static_cast<uLong>(packed.size())),
              Z_OK);
    EXPECT_EQ(unpacked.left(static_cast<qsizetype>(size)), logo.rgbBytes);
    // The recorded xref offset of object 7 points at it.
    EXPECT_TRUE(pdf.contains(QByteArray::number(at).rightJustified(10, '0') + " 00000 n \ntrailer"));
}

// The logo is scaled to fit 135 by 48 points with its proportions kept: 600 by 100 becomes 135 by
// 22.5, while a single pixel grows to 48 by 48. The top edge is at 816 in each case, for example
// 793.5 + 22.5. On the right it ends at 540 and pushes the company name down to 752; on the left
// it starts at 55 and the name stays at 802.
TEST(LetterPdfCanvasTest, LogoPlacementAndCompanyNamePosition) {
    struct Case {
        int w, h;
        bool left;
        QString cm;
        QString nameY;
    };
    const std::vector<Case> cases = {
        {1, 1, false, QStringLiteral("q 48.0 0 0 48.0 492.0 768.0 cm /Im1 Do Q"), QStringLiteral(" 752.0 Td")},
        {600, 100, false, QStringLiteral("q 135.0 0 0 22.5 405.0 793.5 cm /Im1 Do Q"), QStringLiteral(" 752.0 Td")},
        {600, 100, true, QStringLiteral("q 135.0 0 0 22.5 55.0 793.5 cm /Im1 Do Q"), QStringLiteral(" 802.0 Td")},
    };
    for (const Case& c : cases) {
        InvoiceDesignConfig design;
        design.logoOnLeft = c.left;
        CompanySettings settings;
        LetterPdfCanvas canvas(design, settings,
                               LetterLogo{c.w, c.h, QByteArray(c.w * c.h * 3, '\x7f')});
        canvas.drawHeader(ContactRecord{});
        const QStringList lines = QString::fromLatin1(canvas.content()).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(1), c.cm);
        EXPECT_TRUE(lines.value(2).contains(c.nameY)) << lines.value(2).toStdString();
    }
    // Pixel data that does not add up is no logo.
    CompanySettings settings;
    // Two by two pixels need 12 bytes, but only 5 are given. The logo has to vanish from both the
    // page content and the file's objects, since a reference without its object would leave the
    // PDF inconsistent.
    LetterPdfCanvas broken(InvoiceDesignConfig{}, settings, LetterLogo{2, 2, QByteArray(5, 'x')});
    broken.drawHeader(ContactRecord{});
    EXPECT_FALSE(broken.content().contains("/Im1"));
    EXPECT_FALSE(broken.finish().contains("7 0 obj"));
}

TEST(LetterPdfCanvasTest, HeaderKeepsEmptyPlaceLineAndRecipientRules) {
    CompanySettings settings;
    settings.companyName.clear();
    settings.ownerName = QStringLiteral("Eva Ek");
    InvoiceDesignConfig design;
    design.phone = QStringLiteral("030 1");
    LetterPdfCanvas c(design, settings, std::nullopt);
    ContactRecord contact;
    contact.companyName = QStringLiteral("Firma AG");
    contact.firstName = QStringLiteral("Max");
    contact.lastName = QStringLiteral("Muster");
    contact.zipCode = QStringLiteral("12345");
    const double next = c.drawHeader(contact);
    const QStringList lines = QString::fromLatin1(c.content()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Meine Firma")).contains(QLatin1String("/F2 12.5 Tf")));
    // owner at 788, the empty place line keeps 776.5, the phone line stands at 765.
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Eva Ek")).contains(QLatin1String(" 788.0 Td")));
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Tel.: 030 1")).contains(QLatin1String(" 765.0 Td")));
    // The sender line joins name, street and place with fixed separators, so the two empty parts
    // leave the bare hyphens.
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Meine Firma -  -")).contains(QLatin1String("55.0 725.0 Td")));
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Firma AG")).contains(QLatin1String("/F2 10.5 Tf 55.0 705.0 Td")));
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("Max Muster")).contains(QLatin1String("/F1 10.5 Tf 55.0 691.0 Td")));
    EXPECT_TRUE(lineWithText(lines, QStringLiteral("12345")).contains(QLatin1String("/F1 10.0 Tf 55.0 677.0 Td")));
    EXPECT_DOUBLE_EQ(next, 663.5);
}

}  // namespace
}  // namespace kassolto::test
