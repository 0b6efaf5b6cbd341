/*
 * Builds a multi-page A4 report by writing PDF operators straight into one byte buffer per page.
 * The draw methods share the cursor m_y, the height where the next block begins: each asks
 * ensureSpace for room, which may open a new page, draws below the cursor and lowers it. Texts
 * pass through encodeWinAnsiHex, and long ones through wrapText first, whose line count sets the
 * height of the row. buildPdfBytes comes last: it adds the footers, which need the final number of
 * pages, and wraps the buffers in numbered PDF objects with a cross-reference table.
 */
#include "services/native_report_pdf_builder.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kassolto {
namespace {

// Horizontal and vertical frame in points on a page of 595.28 by 841.89. kContentWidth is kRight -
// kLeft and has to follow when either changes. Content stays between 735, below the letterhead
// rule at 768, and 58, above the footer rule at 46.
constexpr double kLeft = 32.0;
constexpr double kRight = 563.28;
constexpr double kContentWidth = 531.28;
constexpr double kContentTop = 735.0;
constexpr double kBottomLimit = 58.0;
constexpr double kLineHeight = 10.5;

// The strings are copied unchanged in front of the operators rg (fill) and RG (stroke), so each
// must hold three numbers from 0 to 1 with decimal points.
constexpr ReportPdfColour kTitleColour{"0.07 0.09 0.15"};
constexpr ReportPdfColour kBody{"0.10 0.14 0.20"};
constexpr ReportPdfColour kColumnHeader{"0.15 0.20 0.28"};
constexpr ReportPdfColour kSecondary{"0.25 0.30 0.38"};
constexpr ReportPdfColour kLetterheadGrey{"0.35 0.40 0.48"};
constexpr ReportPdfColour kBoxLabel{"0.30 0.35 0.42"};
constexpr ReportPdfColour kFooterGrey{"0.40 0.45 0.52"};
constexpr ReportPdfColour kHeaderBand{"0.93 0.95 0.98"};
constexpr ReportPdfColour kSubtotalBand{"0.95 0.96 0.98"};
constexpr ReportPdfColour kHighlightBand{"0.93 0.95 0.99"};
constexpr ReportPdfColour kSeparator{"0.85 0.88 0.92"};
constexpr ReportPdfColour kRuleGrey{"0.80 0.84 0.88"};

// QByteArray::number ignores the locale, so the separator is a point, as PDF requires, even on a
// German system.
QByteArray twoDecimals(double value) { return QByteArray::number(value, 'f', 2); }

// An estimate from the number of characters, not from font metrics: 13 regular characters at size
// 7.5 count as 13 * 7.5 * 0.49 = 47.8 points. Right-aligned text therefore ends only roughly at
// its edge.
double textWidth(const QString& text, double size, bool bold) {
    return static_cast<double>(text.size()) * size * (bold ? 0.53 : 0.49);
}

// "<colour> RG <width> w <x1> <y> m <x2> <y> l S" with y as given (the two fixed rules pass
// it as an integer).
QByteArray lineOperator(ReportPdfColour colour, double width, double x1, double x2,
                        const QByteArray& y) {
    // Colour and line width are written with every line, so a line never inherits them from what
    // was drawn before.
    return QByteArray(colour.rgb) + " RG " + NativeReportPdfBuilder::shortNumber(width) + " w " +
           NativeReportPdfBuilder::shortNumber(x1) + ' ' + y + " m " +
           NativeReportPdfBuilder::shortNumber(x2) + ' ' + y + " l S\n";
}

}  // namespace

NativeReportPdfBuilder::NativeReportPdfBuilder(QString companyName, QString addressLine,
                                               QString taxInfoLine, QString title,
                                               QString periodLine, QString footerText)
    : m_companyName(std::move(companyName)),
      m_addressLine(std::move(addressLine)),
      m_taxInfoLine(std::move(taxInfoLine)),
      m_title(std::move(title)),
      m_periodLine(std::move(periodLine)),
      m_footerText(std::move(footerText)) {
    // Must run after the members are set, because it prints them. It also ensures that a report
    // without any content has one page.
    startNewPage();
}

// Shortest decimal form that still has a point: 8 gives "8.0" and 7.8 gives "7.8". Format 'f'
// matters because PDF numbers may not have an exponent.
QByteArray NativeReportPdfBuilder::shortNumber(double value) {
    if (value == 0.0) return QByteArrayLiteral("0.0");
    QByteArray text = QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains('.')) text += ".0";
    return text;
}

// Turns text into the hex digits of a PDF string, two per byte. Hex needs no escaping of brackets
// or backslashes. What has no mapping here becomes "?", byte 63.
QByteArray NativeReportPdfBuilder::encodeWinAnsiHex(const QString& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    QByteArray hex;
    hex.reserve(text.size() * 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        unsigned char byte = 63;
        // In this range the code point is used as the byte: "ä", U+00E4, becomes E4. The dashes,
        // the ellipsis and the euro sign lie outside it and need their own cases; the euro sign
        // becomes 80.
        if (u >= 32 && u <= 255) {
            byte = static_cast<unsigned char>(u);
        } else if (u == 0x2013) {
            byte = 150;
        } else if (u == 0x2014) {
            byte = 151;
        } else if (u == 0x2026) {
            byte = 133;
        } else if (u == 0x20AC) {
            byte = 128;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;  // one character, one "?"
        }
        hex.append(kDigits[byte >> 4]);
        hex.append(kDigits[byte & 0xF]);
    }
    return hex;
}

// Breaks text greedily into lines by a character count estimated from width and font size. The
// result always has at least one line, so row heights computed from it are never zero.
QStringList NativeReportPdfBuilder::wrapText(const QString& text, double width, double size,
                                             bool bold) {
    // simplified turns line breaks and runs of spaces into single spaces, so breaks in the input
    // are not kept.
    const QString clean = text.simplified();
    if (clean.isEmpty()) return {QString()};
    // For width 166 at size 8 this gives 166 / 4 = 41.5, so 41 characters. The factors are a
    // little larger than those in textWidth, so lines break slightly early. The lower bound of 8
    // also keeps the chunk loop below moving forward.
    const int perLine =
        std::clamp(static_cast<int>(std::floor(width / (size * (bold ? 0.55 : 0.5)))), 8, 200);
    if (clean.size() <= perLine) return {clean};

    QStringList lines;
    QString current;
    for (const QString& word : clean.split(QLatin1Char(' '))) {
        // A word too long for any line is cut into pieces of perLine characters, 90 at a limit of
        // 41 into 41, 41 and 8. Its last piece stays on a line of its own; the next word does not
        // join it.
        if (word.size() > perLine) {
            if (!current.isEmpty()) lines.append(current);
            current.clear();
            for (qsizetype at = 0; at < word.size(); at += perLine) {
                lines.append(word.mid(at, perLine));
            }
        } else if (current.isEmpty()) {
            current = word;
        } else if (current.size() + 1 + word.size() <= perLine) {
            // The 1 in the test above is the space added here.
            current += QLatin1Char(' ') + word;
        } else {
            lines.append(current);
            current = word;
        }
    }
    if (!current.isEmpty()) lines.append(current);
    return lines;
}

// Has to be called before a block reads m_y or takes cur(), since both change when a page is
// opened. A block that ends exactly at the limit still fits. The check is made once, so a block
// taller than a whole page is not divided.
void NativeReportPdfBuilder::ensureSpace(double height) {
    if (m_y - height < kBottomLimit) startNewPage();
}

// Opens a page, resets the cursor and prints the letterhead at fixed heights above the content
// area. Table headings are not repeated, so a table that runs over continues with its rows.
void NativeReportPdfBuilder::startNewPage() {
    m_pages.emplace_back();
    m_y = kContentTop;
    // Taken after emplace_back, so that it refers to the new page.
    QByteArray& page = cur();
    text(page, true, kDarkBlue, m_companyName, kLeft, 804, 12);
    if (!m_addressLine.isEmpty())
        text(page, false, kLetterheadGrey, m_addressLine, kLeft, 790, 7.8);
    if (!m_taxInfoLine.isEmpty())
        text(page, false, kLetterheadGrey, m_taxInfoLine, kLeft, 779, 7.8);
    textRight(page, true, kTitleColour, m_title, kRight, 804, 10.5);
    textRight(page, false, kSecondary, m_periodLine, kRight, 790, 8.3);
    page += lineOperator(kDarkBlue, 1.2, kLeft, kRight, QByteArrayLiteral("768"));
}

// Writes one self-contained text object: colour, font, position, string. F1 is the regular and F2
// the bold font; the names must match the page resources in buildPdfBytes. y is the baseline, not
// the upper edge.
void NativeReportPdfBuilder::text(QByteArray& buffer, bool bold, ReportPdfColour colour,
                                  const QString& text, double x, double y, double size) {
    buffer += "BT ";
    buffer += colour.rgb;
    buffer += bold ? " rg /F2 " : " rg /F1 ";
    buffer += shortNumber(size);
    buffer += " Tf 1 0 0 1 ";
    buffer += twoDecimals(x);
    buffer += ' ';
    buffer += twoDecimals(y);
    buffer += " Tm <";
    buffer += encodeWinAnsiHex(text);
    buffer += "> Tj ET\n";
}

void NativeReportPdfBuilder::textRight(QByteArray& buffer, bool bold, ReportPdfColour colour,
                                       const QString& text, double rightX, double y, double size) {
    // The parameter text hides the method of that name, hence this->.
    this->text(buffer, bold, colour, text, rightX - textWidth(text, size, bold), y, size);
}

// x and y name the lower left corner. PDF paints in order, so a band must be written before the
// text that stands on it.
void NativeReportPdfBuilder::fillRect(ReportPdfColour colour, double x, double y, double width,
                                      double height) {
    cur() += QByteArray(colour.rgb) + " rg " + shortNumber(x) + ' ' + shortNumber(y) + ' ' +
             shortNumber(width) + ' ' + shortNumber(height) + " re f\n";
}

void NativeReportPdfBuilder::separator(double y) {
    cur() += lineOperator(kSeparator, 0.4, kLeft, kRight, shortNumber(y));
}

void NativeReportPdfBuilder::drawSummaryBox(const QString& incomeText, const QString& expenseText,
                                            const QString& profitText, bool profitIsNotNegative) {
    // Asks for the 44 points of the box and 10 more, although the cursor moves by 60: part of the
    // gap below may run past the bottom limit.
    ensureSpace(54);
    const double top = m_y;
    const double boxY = top - 44;
    // The operator B fills and strokes the rectangle at once, so both colours are set in front of
    // it.
    cur() += "0.95 0.96 0.98 rg 0.80 0.84 0.88 RG 0.7 w " + shortNumber(kLeft) + ' ' +
             shortNumber(boxY) + ' ' + shortNumber(kContentWidth) + ' ' + shortNumber(44) +
             " re B\n";
    QByteArray& page = cur();
    // The texts are inset by 12 points on both sides, 32 + 12 = 44 and 563.28 - 12 = 551.28.
    text(page, false, kBoxLabel, QStringLiteral("Betriebseinnahmen"), 44, boxY + 28, 8.2);
    text(page, false, kBoxLabel, QStringLiteral("Betriebsausgaben"), 227, boxY + 28, 8.2);
    textRight(page, false, kBoxLabel, QStringLiteral("Steuerlicher Gewinn / Verlust (EÜR)"), 551.28,
              boxY + 28, 8.2);
    text(page, true, kIncomeGreen, incomeText, 44, boxY + 11, 11.5);
    text(page, true, kExpenseRed, expenseText, 227, boxY + 11, 11.5);
    // The sign comes in as a flag because the amount is already formatted text here; zero counts
    // as not negative.
    textRight(page, true, profitIsNotNegative ? kDarkBlue : kExpenseRed, profitText, 551.28,
              boxY + 11, 12);
    m_y = top - 60;
}

// Here m_y serves as the baseline of the first line, while the table blocks treat it as their
// upper edge. The space asked for exceeds what is used: two lines ask for 34 and use 29.
void NativeReportPdfBuilder::drawSectionTitle(const QString& title) {
    const QStringList lines = wrapText(title, kContentWidth, 10, true);
    ensureSpace(static_cast<double>(lines.size()) * 13 + 8);
    for (const QString& line : lines) {
        text(cur(), true, kDarkBlue, line, kLeft, m_y, 10);
        m_y -= 13;
    }
    m_y -= 3;
}

// The x positions are those of drawAccountDetailRow and have to be changed in both places.
void NativeReportPdfBuilder::drawAccountTableHeader(const QString& taxColumnLabel) {
    ensureSpace(22);
    const double top = m_y;
    fillRect(kHeaderBand, kLeft, top - 18, kContentWidth, 18);
    QByteArray& page = cur();
    const double t = top - 13;
    text(page, true, kColumnHeader, QStringLiteral("Konto"), 36, t, 8);
    text(page, true, kColumnHeader, QStringLiteral("Kontobezeichnung"), 76, t, 8);
    text(page, true, kColumnHeader, QStringLiteral("Anlage EÜR / Belege"), 248, t, 8);
    textRight(page, true, kColumnHeader, QStringLiteral("Netto"), 426, t, 8);
    textRight(page, true, kColumnHeader, taxColumnLabel, 494, t, 8);
    textRight(page, true, kColumnHeader, QStringLiteral("Brutto"), 559.28, t, 8);
    m_y = top - 18;
}

void NativeReportPdfBuilder::drawAccountDetailRow(const QString& accountNumber,
                                                  const QString& accountName,
                                                  const QString& euerLineText, const QString& net,
                                                  const QString& tax, const QString& gross) {
    // The widths end just before the next column: 76 + 166 = 242 against 248 for the following
    // text. Sizes must match those used for drawing below, as the line length depends on them.
    const QStringList nameLines = wrapText(accountName, 166, 8);
    const QStringList lineLines = wrapText(euerLineText, 116, 7.6);
    // The taller of the two wrapped cells sets the row height: one line gives 18 points, two give
    // 28.5.
    const double h =
        static_cast<double>(std::max(nameLines.size(), lineLines.size())) * kLineHeight + 7.5;
    ensureSpace(h + 2);
    const double top = m_y;
    // The rule lies on the lower edge of the row, where the next row begins.
    separator(top - h);
    QByteArray& page = cur();
    const double t = top - 11.5;
    text(page, true, kBody, accountNumber, 36, t, 8);
    for (qsizetype i = 0; i < nameLines.size(); ++i) {
        text(page, false, kBody, nameLines.at(i), 76, t - static_cast<double>(i) * kLineHeight, 8);
    }
    for (qsizetype i = 0; i < lineLines.size(); ++i) {
        text(page, false, kLetterheadGrey, lineLines.at(i), 248,
             t - static_cast<double>(i) * kLineHeight, 7.6);
    }
    textRight(page, true, kBody, net, 426, t, 8);
    textRight(page, false, kSecondary, tax, 494, t, 7.8);
    textRight(page, false, kBody, gross, 559.28, t, 8);
    m_y = top - h;
}

void NativeReportPdfBuilder::drawSubtotalRow(const QString& label, const QString& amountText,
                                             ReportPdfColour colour) {
    // The band takes 19 points and the cursor moves by 33, which leaves 14 before the next block.
    ensureSpace(26);
    const double top = m_y;
    fillRect(kSubtotalBand, kLeft, top - 19, kContentWidth, 19);
    text(cur(), true, kBody, label, 36, top - 13, 8.5);
    textRight(cur(), true, colour, amountText, 559.28, top - 13, 9);
    m_y = top - 33;
}

// Plain text in place of a table, without band or rule. One line takes 10.5 + 7 + 4 = 21.5 points,
// and the cursor moves by as much as was asked for.
void NativeReportPdfBuilder::drawEmptyNotice(const QString& notice) {
    const QStringList lines = wrapText(notice, 519.28, 8.2);
    const double h = static_cast<double>(lines.size()) * kLineHeight + 7;
    ensureSpace(h + 4);
    const double top = m_y;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text(cur(), false, kFooterGrey, lines.at(i), 36,
             top - 11 - static_cast<double>(i) * kLineHeight, 8.2);
    }
    m_y = top - h - 4;
}

// Shares its x positions with drawAssetRow, and the three amount columns also with
// drawAssetTotalRow.
void NativeReportPdfBuilder::drawAssetTableHeader(int year) {
    ensureSpace(22);
    const double top = m_y;
    fillRect(kHeaderBand, kLeft, top - 18, kContentWidth, 18);
    QByteArray& page = cur();
    const double t = top - 13;
    text(page, true, kColumnHeader, QStringLiteral("Inv.-Nr."), 36, t, 8);
    text(page, true, kColumnHeader, QStringLiteral("Bezeichnung / Kategorie"), 90, t, 8);
    text(page, true, kColumnHeader, QStringLiteral("Anschaffung"), 297, t, 8);
    textRight(page, true, kColumnHeader, QStringLiteral("AK Netto"), 424, t, 8);
    textRight(page, true, kColumnHeader, QStringLiteral("AfA ") + QString::number(year), 494, t, 8);
    textRight(page, true, kColumnHeader, QStringLiteral("Restwert"), 559.28, t, 8);
    m_y = top - 18;
}

void NativeReportPdfBuilder::drawAssetRow(const QString& assetNumber,
                                          const QString& nameAndCategory,
                                          const QString& purchaseDate, const QString& cost,
                                          const QString& depreciation, const QString& bookValue) {
    // Starting at 90, a width of 200 ends at 290, before the date at 297. At size 8 this allows 50
    // characters per line.
    const QStringList lines = wrapText(nameAndCategory, 200, 8);
    const double h = static_cast<double>(lines.size()) * kLineHeight + 7.5;
    ensureSpace(h + 2);
    const double top = m_y;
    separator(top - h);
    QByteArray& page = cur();
    const double t = top - 11.5;
    text(page, true, kBody, assetNumber, 36, t, 8);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text(page, false, kBody, lines.at(i), 90, t - static_cast<double>(i) * kLineHeight, 8);
    }
    text(page, false, kSecondary, purchaseDate, 297, t, 8);
    textRight(page, false, kBody, cost, 424, t, 8);
    textRight(page, false, kExpenseRed, depreciation, 494, t, 8);
    textRight(page, true, kBody, bookValue, 559.28, t, 8);
    m_y = top - h;
}

// The totals come in as finished text; nothing is added up here, so the caller must pass sums that
// match the rows drawn.
void NativeReportPdfBuilder::drawAssetTotalRow(const QString& costTotal,
                                               const QString& depreciationTotal,
                                               const QString& bookValueTotal) {
    ensureSpace(26);
    const double top = m_y;
    fillRect(kSubtotalBand, kLeft, top - 19, kContentWidth, 19);
    QByteArray& page = cur();
    const double t = top - 13;
    text(page, true, kBody, QStringLiteral("Summe Anlagenverzeichnis"), 36, t, 8.3);
    textRight(page, true, kBody, costTotal, 424, t, 8.3);
    textRight(page, true, kExpenseRed, depreciationTotal, 494, t, 8.3);
    textRight(page, true, kDarkBlue, bookValueTotal, 559.28, t, 8.5);
    m_y = top - 33;
}

void NativeReportPdfBuilder::drawUstvaRow(const QString& kennzahlLabel, const QString& description,
                                          const QString& baseText, const QString& taxText,
                                          bool highlight) {
    // highlight is passed on because those lines are drawn bold and need more room: 69 characters
    // fit instead of 76.
    const QStringList lines = wrapText(description, 304, 7.9, highlight);
    const double h = static_cast<double>(lines.size()) * kLineHeight + 7.5;
    ensureSpace(h + 2);
    const double top = m_y;
    // Band first, then rule and texts, so that it covers neither.
    if (highlight) fillRect(kHighlightBand, kLeft, top - h, kContentWidth, h);
    separator(top - h);
    QByteArray& page = cur();
    const double t = top - 11.5;
    text(page, true, kDarkBlue, kennzahlLabel, 36, t, 8);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text(page, highlight, kBody, lines.at(i), 78, t - static_cast<double>(i) * kLineHeight,
             7.9);
    }
    textRight(page, false, kLetterheadGrey, baseText, 490, t, 7.6);
    textRight(page, highlight, kBody, taxText, 559.28, t, 8.2);
    m_y = top - h;
}

// Finishes the report. The result is kept in m_assembled, so anything drawn after the first call
// does not appear in later results.
QByteArray NativeReportPdfBuilder::buildPdfBytes() {
    if (!m_assembled.isEmpty()) return m_assembled;  // the footers are drawn only once
    const int n = pageCount();
    // The width leaves 75 points at the right for the page number. Only two lines are printed, at
    // 35 and 26; further text is cut off.
    QStringList footerLines = wrapText(m_footerText, 456.28, 7.3);
    if (footerLines.size() > 2) footerLines = footerLines.mid(0, 2);
    for (int i = 0; i < n; ++i) {
        QByteArray& page = m_pages[static_cast<size_t>(i)];
        page += lineOperator(kRuleGrey, 0.6, kLeft, kRight, QByteArrayLiteral("46"));
        for (qsizetype k = 0; k < footerLines.size(); ++k) {
            text(page, false, kFooterGrey, footerLines.at(k), kLeft, k == 0 ? 35 : 26, 7.3);
        }
        const QString pageLabel =
            QStringLiteral("Seite %1 von %2").arg(QString::number(i + 1), QString::number(n));
        text(page, false, kFooterGrey, pageLabel, kRight - textWidth(pageLabel, 7.5, false), 35,
             7.5);
    }

    // The position in this list fixes the object number, index + 1: catalog 1, page tree 2, fonts
    // 3 and 4, then two objects for each page. The references written below rely on this order, so
    // a new object in front would shift them.
    std::vector<QByteArray> bodies;
    bodies.reserve(4 + 2 * static_cast<size_t>(n));
    QByteArray kids;
    for (int i = 0; i < n; ++i) {
        if (i > 0) kids += ' ';
        // Page i is object 5 + 2i and its content 6 + 2i; three pages give "5 0 R 7 0 R 9 0 R".
        kids += QByteArray::number(5 + 2 * i) + " 0 R";
    }
    bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    bodies.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(n) +
                     " >>");
    bodies.push_back(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    bodies.push_back(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    for (int i = 0; i < n; ++i) {
        const QByteArray& content = m_pages[static_cast<size_t>(i)];
        bodies.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << "
            "/F1 3 0 R /F2 4 0 R >> >> /Contents " +
            QByteArray::number(6 + 2 * i) + " 0 R >>");
        // Length counts the bytes of the content alone, without the line break before endstream.
        // The content must therefore be complete, footers included.
        bodies.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                         content + "\nendstream");
    }

    QByteArray file("%PDF-1.4\n");
    std::vector<qsizetype> offsets;
    offsets.reserve(bodies.size());
    for (size_t k = 0; k < bodies.size(); ++k) {
        // Recorded before the object is appended, so it is the position of its first byte. The
        // first object starts at 9, right after the header line.
        offsets.push_back(file.size());
        file += QByteArray::number(static_cast<qulonglong>(k + 1)) + " 0 obj\n" + bodies[k] +
                "\nendobj\n";
    }
    const qsizetype xref = file.size();
    // One more than the number of objects, because the table also has an entry for object 0, the
    // head of the free list.
    const QByteArray size = QByteArray::number(static_cast<qulonglong>(bodies.size() + 1));
    file += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        // Each entry must be exactly 20 bytes, as readers find entries by multiplication: ten
        // digits, a space, five digits, a space, "n", a space and the line break. Offset 9 is
        // written as 0000000009.
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    file += "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" +
            QByteArray::number(xref) + "\n%%EOF\n";
    m_assembled = file;
    return file;
}

}  // namespace kassolto
