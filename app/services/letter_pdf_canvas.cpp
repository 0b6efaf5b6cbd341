/*
 * Draws a one-page letter as PDF operators and wraps them into a complete PDF file. The drawing
 * methods append to one shared content buffer, so later calls paint over earlier ones; finish
 * hands that buffer and the logo to assemble, which adds the page, font and image objects and the
 * cross-reference table. Positions are in points on a 595 by 842 page with the origin at the
 * bottom left, so moving down the page means subtracting from y. Text placement and wrapping rest
 * on estimated character widths, not on font metrics.
 */
#include "services/letter_pdf_canvas.h"

#include <zlib.h>

#include <QRegularExpression>
#include <algorithm>

#include "models/errors.h"
#include "models/money.h"

namespace kassolto {

namespace {

// Each colour is a ready-made operand list of red, green and blue from 0 to 1, written unchanged
// in front of the rg or RG operator.
const QString kSenderDetails = QStringLiteral("0.32 0.36 0.42");
const QString kSenderLine = QStringLiteral("0.42 0.46 0.52");
const QString kBoxLabel = QStringLiteral("0.35 0.38 0.44");
const QString kBoxFill = QStringLiteral("0.96 0.97 0.99");
const QString kBoxBorder = QStringLiteral("0.84 0.87 0.92");
const QString kFooterTitle = QStringLiteral("0.25 0.28 0.34");
const QString kFooterLine = QStringLiteral("0.38 0.42 0.48");
const QString kDefaultText = QStringLiteral("0.12 0.14 0.18");

QByteArray latin1(const QString& text) { return text.toLatin1(); }

// The drawing operations write straight into the content bytes: a letter has a few hundred of
// them, and building each as a text first took about a third of the letter's time.
void appendFixed(QByteArray& out, double value, int decimals) {
    const QByteArray text = QByteArray::number(value, 'f', decimals);
    // A negative number that rounds to zero consists of a sign, a point and zeros: -0.04 with one
    // decimal becomes "-0.0", with two zeros in four characters, and loses its sign. "-0.5" has
    // one zero and keeps it. The count assumes a decimal point, so decimals must be at least 1.
    if (text.startsWith('-') && text.count('0') == text.size() - 2) {
        out.append(text.constData() + 1, text.size() - 1);  // no "-0.0"
    } else {
        out += text;
    }
}

QString fixed(double value, int decimals) {
    QByteArray text;
    appendFixed(text, value, decimals);
    return QString::fromLatin1(text);
}

// "a b", one decimal each: a point, or a width and height.
void appendPair(QByteArray& out, double a, double b) {
    appendFixed(out, a, 1);
    out += ' ';
    appendFixed(out, b, 1);
}

// The colour operands, which are ASCII.
void appendAscii(QByteArray& out, const QString& text) {
    for (const QChar c : text) out += c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '?';
}

// The trim drops the joining blank when one part is empty, and two empty parts give an empty text,
// which drawTextLeft skips.
QString trimmedJoin(const QString& a, const QString& b) {
    return (a + QLatin1Char(' ') + b).trimmed();
}

}  // namespace

// Design and settings are copied into the canvas, so changes the caller makes afterwards do not
// reach the letter.
LetterPdfCanvas::LetterPdfCanvas(const InvoiceDesignConfig& design, const CompanySettings& settings,
                                 std::optional<LetterLogo> logo)
    : m_design(design), m_settings(settings), m_logo(std::move(logo)) {
    const auto rgb = design.accentRgb();
    m_accent = fixed(rgb[0], 3) + QLatin1Char(' ') + fixed(rgb[1], 3) + QLatin1Char(' ') +
               fixed(rgb[2], 3);
    m_companyName = settings.companyName.isEmpty() ? QStringLiteral("Meine Firma")
                                                   : settings.companyName;
    // drawHeader divides by both dimensions and assemble declares them in the image object, so
    // they must be positive and match the bytes: 10 by 5 pixels need exactly 150. The cast comes
    // before the multiplication so that the product is not computed in int.
    if (m_logo && (m_logo->width <= 0 || m_logo->height <= 0 ||
                   m_logo->rgbBytes.size() !=
                       static_cast<qsizetype>(m_logo->width) * m_logo->height * 3)) {
        m_logo.reset();  // a logo that does not add up is no logo
    }
    m_content.reserve(16 * 1024);
}

// The newline keeps this line's last operator apart from the next operation; the bytes are written
// as they are, without escaping.
void LetterPdfCanvas::emitLine(const QByteArray& line) {
    m_content += line;
    m_content += '\n';
}

QString LetterPdfCanvas::coordinate(double value) { return fixed(value, 1); }
QString LetterPdfCanvas::width(double value) { return fixed(value, 2); }

QString LetterPdfCanvas::money(double amount) {
    // The name before :: is looked up only among namespaces, types and templates, so this reaches
    // the money namespace and not this method of the same name.
    return money::commaAmount(amount) + QStringLiteral(" €");
}

// The parts are padded and reordered, not parsed: "2024-3-5" becomes "05.03.2024". A text that
// does not split into three parts at its hyphens comes back trimmed but otherwise unchanged.
QString LetterPdfCanvas::germanDate(const QString& iso) {
    const QString trimmed = iso.trimmed();
    if (trimmed.isEmpty()) return QString();
    const QStringList parts = trimmed.split(QLatin1Char('-'));
    if (parts.size() != 3) return trimmed;
    return parts[2].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
           parts[1].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
           parts[0].rightJustified(4, QLatin1Char('0'));
}

// x and y are the lower left corner. The q and Q pair saves and restores the graphics state, so
// colour and line width do not leak into later operations. Both must be set before the rectangle,
// because PDF allows no such operators between building a path and painting it.
void LetterPdfCanvas::fillRect(double x, double y, double w, double h, const QString& rgbFill,
                               const std::optional<QString>& borderStroke) {
    m_content += "q ";
    appendAscii(m_content, rgbFill);
    m_content += " rg ";
    if (borderStroke) {
        appendAscii(m_content, *borderStroke);
        m_content += " RG 0.6 w ";
    }
    appendPair(m_content, x, y);
    m_content += ' ';
    appendPair(m_content, w, h);
    // B fills and strokes, f only fills. The stroke is centred on the edge, so a border reaches
    // 0.3 points beyond the given size.
    m_content += borderStroke ? " re B Q\n" : " re f Q\n";
}

void LetterPdfCanvas::drawLine(double x1, double y1, double x2, double y2,
                               const LetterLineStyle& style) {
    m_content += "q ";
    appendAscii(m_content, style.rgbStroke);
    m_content += " RG ";
    appendFixed(m_content, style.width, 2);
    m_content += " w ";
    appendPair(m_content, x1, y1);
    m_content += " m ";
    appendPair(m_content, x2, y2);
    m_content += " l S Q\n";
}

// y is the baseline of the text. The font names F1 and F2 must match the resources that assemble
// declares for the page.
void LetterPdfCanvas::drawTextLeft(double x, double y, const QString& text,
                                   const LetterTextStyle& style) {
    if (text.isEmpty()) return;
    m_content += "q ";
    appendAscii(m_content, style.rgbFill);
    m_content += style.bold ? " rg BT /F2 " : " rg BT /F1 ";
    appendFixed(m_content, style.size, 1);
    m_content += " Tf ";
    appendPair(m_content, x, y);
    m_content += " Td (";
    // The text sits inside a PDF string in parentheses, so it has to go through the escaping in
    // appendWinAnsi; a bare closing parenthesis could end the string early.
    appendWinAnsi(m_content, text);
    m_content += ") Tj ET Q\n";
}

void LetterPdfCanvas::drawTextRight(double right, double y, const QString& text,
                                    const LetterTextStyle& style) {
    // "10,00" at size 10 is estimated at (4 × 0.56 + 0.29) × 10 = 25.3 points, so with right = 540
    // it starts at 514.7. The right edge is only as exact as this estimate.
    drawTextLeft(right - estimateTextWidth(text, style.size, style.bold), y, text, style);
}

QByteArray LetterPdfCanvas::encodeWinAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 8);
    appendWinAnsi(out, text);
    return out;
}

void LetterPdfCanvas::appendWinAnsi(QByteArray& out, const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text.at(i).unicode();
        // A surrogate pair is read as one character, so an emoji becomes one question mark instead
        // of two.
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (cp) {
            // Typographic marks the two fonts lack, written as their plain forms.
            case 0x2013: case 0x2014: case 0x2022:
                out += '-';
                continue;
            case 0x201E: case 0x201C:
                out += '"';
                continue;
            case 0x201A: case 0x2018:
                out += '\'';
                continue;
            case 0x00B7:
                out += '|';
                continue;
            // The euro sign has the code 0x80 in WinAnsi, far from its Unicode value, so the
            // default branch would turn it into a question mark.
            case 0x20AC:
                out += static_cast<char>(0x80);
                continue;
            // These three have a meaning inside a PDF string and need a backslash in front.
            case U'(': case U')': case U'\\':
                out += '\\';
                out += static_cast<char>(cp);
                continue;
            default:
                // Control characters become question marks too, including line breaks, so
                // multi-line text has to be split first, as wrapText does.
                out += cp >= 0x20 && cp <= 0xFF ? static_cast<char>(cp) : '?';
        }
    }
}

// The factors are rough character widths as fractions of the font size, and bold widens only
// capitals and the default group. Pairs are combined as in appendWinAnsi, so each counts as one
// character. wrapText and drawTextRight both depend on this estimate, so changing a factor moves
// line breaks as well as right-aligned text.
double LetterPdfCanvas::estimateTextWidth(const QString& text, double size, bool bold) {
    double sum = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        double factor;
        switch (cp) {
            case U' ': case U',': case U'.': case U':': case U'i': case U'l': case U'I':
                factor = 0.29;
                break;
            case U'm': case U'w': case U'M': case U'W':
                factor = 0.84;
                break;
            default:
                if ((cp >= U'0' && cp <= U'9') || cp == 0x20AC) {
                    factor = 0.56;
                } else if (cp >= U'A' && cp <= U'Z') {
                    factor = bold ? 0.72 : 0.67;
                } else {
                    factor = bold ? 0.55 : 0.51;
                }
        }
        sum += factor;
    }
    return sum * size;
}

// Lines are filled greedily, word by word. At size 10 and a width of 40, "Ihr Auto ist" breaks
// after "Auto": "Ihr Auto" is estimated at 38.0, the whole text at 54.0. Blank paragraphs stay as
// empty lines, so an empty text yields one empty line, while runs of blanks inside a paragraph
// shrink to one.
QStringList LetterPdfCanvas::wrapText(const QString& text, double maxWidth, double size, bool bold) {
    QStringList lines;
    for (const QString& rawParagraph : text.split(QLatin1Char('\n'))) {
        const QString paragraph = rawParagraph.trimmed();
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QString current;
        for (const QString& word : paragraph.split(blanks, Qt::SkipEmptyParts)) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (estimateTextWidth(candidate, size, bold) > maxWidth) {
                // A first word that is too wide must not push an empty line ahead of it. Words are
                // not split, so such a word gets a line of its own and runs past maxWidth.
                if (!current.isEmpty()) lines << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        if (!current.isEmpty()) lines << current;
    }
    return lines;
}

double LetterPdfCanvas::drawHeader(const ContactRecord& contact) {
    fillRect(0, 832, 595, 10, m_accent);
    if (m_logo) {
        // The smaller factor keeps the proportions inside a box of 135 by 48 points: 400 by 100
        // pixels give 0.3375 and thus 135 by 33.75. Smaller logos are enlarged to fit as well.
        const double s = std::min(135.0 / m_logo->width, 48.0 / m_logo->height);
        const double w = m_logo->width * s;
        const double h = m_logo->height * s;
        const double x = m_design.logoOnLeft ? 55.0 : 540.0 - w;
        const double y = 816.0 - h;
        // PDF draws an image into a unit square, so the matrix has to scale it to w by h and move
        // it to x, y. Im1 is the name assemble gives the logo.
        emitLine(latin1(QStringLiteral("q ") + coordinate(w) + QStringLiteral(" 0 0 ") +
                        coordinate(h) + QLatin1Char(' ') + coordinate(x) + QLatin1Char(' ') +
                        coordinate(y) + QStringLiteral(" cm /Im1 Do Q")));
    }
    // A logo on the right can reach down to 816 - 48 = 768 in the same column, so the name and the
    // details below it start lower.
    const double nameY = (m_logo && !m_design.logoOnLeft) ? 752.0 : 802.0;
    drawTextRight(540, nameY, m_companyName, {.bold = true, .rgbFill = m_accent, .size = 12.5});

    QStringList details;
    if (!m_settings.ownerName.isEmpty()) details << m_settings.ownerName;
    if (!m_settings.street.isEmpty()) details << m_settings.street;
    details << trimmedJoin(m_settings.zipCode, m_settings.city);  // keeps its place when empty
    if (!m_design.phone.isEmpty()) details << QStringLiteral("Tel.: ") + m_design.phone;
    if (!m_design.email.isEmpty()) details << m_design.email;
    if (!m_design.website.isEmpty()) details << m_design.website;
    double y = nameY - 14;
    // y moves on even for an empty entry, which draws nothing but leaves its gap.
    for (const QString& line : details) {
        drawTextRight(540, y, line, {.rgbFill = kSenderDetails, .size = 8.5});
        y -= 11.5;
    }

    drawTextLeft(55, 725,
                 (m_companyName + QStringLiteral(" - ") + m_settings.street +
                  QStringLiteral(" - ") + m_settings.zipCode + QLatin1Char(' ') + m_settings.city)
                     .trimmed(),
                 {.rgbFill = kSenderLine, .size = 7.5});
    drawLine(55, 721.5, 290, 721.5, {.rgbStroke = m_accent, .width = 0.5});

    QStringList names;
    if (!contact.companyName.isEmpty()) names << contact.companyName;
    if (!contact.personFullName().isEmpty()) names << contact.personFullName();
    // The contact's general name is used only when there is neither a company nor a person name.
    // The first line is bold, whichever name it holds.
    if (names.isEmpty()) names << contact.name;
    double ry = 705;
    for (qsizetype i = 0; i < names.size(); ++i) {
        drawTextLeft(55, ry, names[i], {.bold = i == 0, .size = 10.5});
        ry -= 14;
    }
    if (!contact.street.isEmpty()) {
        drawTextLeft(55, ry, contact.street, {.size = 10});
        ry -= 13.5;
    }
    const QString place = trimmedJoin(contact.zipCode, contact.city);
    if (!place.isEmpty()) {
        drawTextLeft(55, ry, place, {.size = 10});
        ry -= 13.5;
    }
    // With company, person, street and place the baselines are 705, 691, 677 and 663.5, and 650 is
    // returned.
    return ry;
}

void LetterPdfCanvas::drawInfoBox(const std::vector<LetterInfoEntry>& entries) {
    // The top edge stays at 672 and the box grows downwards: three entries give a height of 56, a
    // lower edge at 616 and baselines at 657, 643 and 629. This 14 point step must match the one
    // in the loop.
    const double e = 14.0 * static_cast<double>(entries.size()) + 14.0;
    fillRect(330, 672 - e, 210, e, kBoxFill, kBoxBorder);
    for (size_t i = 0; i < entries.size(); ++i) {
        const double y = 657.0 - 14.0 * static_cast<double>(i);
        drawTextLeft(340, y, entries[i].label, {.rgbFill = kBoxLabel, .size = 8.8});
        drawTextRight(530, y, entries[i].value,
                      {.bold = entries[i].bold, .rgbFill = kDefaultText, .size = 8.8});
    }
}

void LetterPdfCanvas::drawBankLine(const QString& prefix, double y) {
    QString text = prefix + m_companyName + QStringLiteral("  |  ");
    // An empty bank name drops out together with its separator, while the IBAN and BIC labels are
    // written in any case. The line is not wrapped.
    if (!m_design.bankName.isEmpty()) text += m_design.bankName + QStringLiteral("  |  ");
    text += QStringLiteral("IBAN: ") + m_settings.iban + QStringLiteral("  |  BIC: ") + m_settings.bic;
    drawTextLeft(55, y, text, {.bold = true, .rgbFill = m_accent, .size = 9});
}

void LetterPdfCanvas::drawFooter() {
    drawLine(55, 82, 540, 82, {.rgbStroke = m_accent, .width = 0.8});
    const LetterTextStyle title{.bold = true, .rgbFill = kFooterTitle, .size = 7.8};
    const LetterTextStyle line{.rgbFill = kFooterLine, .size = 7.5};

    drawTextLeft(55, 70, m_companyName, title);
    if (!m_settings.street.isEmpty()) drawTextLeft(55, 60, m_settings.street, line);
    drawTextLeft(55, 50, trimmedJoin(m_settings.zipCode, m_settings.city), line);

    // Entries left out of a list close up, so the columns have no gaps, unlike the company block
    // on the left with its fixed positions.
    const auto column = [&](double x, const QString& heading, const QStringList& lines) {
        drawTextLeft(x, 70, heading, title);
        double y = 60;
        for (const QString& text : lines) {
            drawTextLeft(x, y, text, line);
            y -= 10;
        }
    };
    QStringList contactLines;
    if (!m_settings.ownerName.isEmpty()) contactLines << QStringLiteral("Inh.: ") + m_settings.ownerName;
    if (!m_design.phone.isEmpty()) contactLines << QStringLiteral("Tel.: ") + m_design.phone;
    if (!m_design.email.isEmpty()) contactLines << m_design.email;
    column(220, QStringLiteral("Kontakt & Inhaber"), contactLines);

    QStringList bankLines;
    if (!m_settings.iban.isEmpty()) bankLines << QStringLiteral("IBAN: ") + m_settings.iban;
    if (!m_settings.bic.isEmpty()) bankLines << QStringLiteral("BIC: ") + m_settings.bic;
    // Both tax numbers share one line, which keeps this column to three lines at most, with
    // baselines at 60, 50 and 40.
    QStringList tax;
    if (!m_settings.taxNumber.isEmpty()) tax << QStringLiteral("St.-Nr.: ") + m_settings.taxNumber;
    if (!m_settings.vatId.isEmpty()) tax << QStringLiteral("USt-IdNr.: ") + m_settings.vatId;
    if (!tax.isEmpty()) bankLines << tax.join(QStringLiteral(" | "));
    column(380, QStringLiteral("Bank & Steuerdaten"), bankLines);
}

// The buffer is left untouched, so drawing can go on afterwards, but a file already returned does
// not change with it.
QByteArray LetterPdfCanvas::finish() const { return assemble(m_content, m_logo); }

// The object numbers are written out in the texts and the cross-reference table counts by
// position, so objects must be pushed in the order 1, 2, 3 and so on. The logo comes last as
// number 7, which leaves no hole when it is absent. A direct caller must pass a logo whose bytes
// match its dimensions, and content that draws Im1 needs one.
QByteArray LetterPdfCanvas::assemble(const QByteArray& content, const std::optional<LetterLogo>& logo) {
    std::vector<QByteArray> objects;
    objects.emplace_back("1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n");
    objects.emplace_back("2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n");
    QByteArray page =
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 "
        "4 0 R /F2 5 0 R >>";
    if (logo) page += " /XObject << /Im1 7 0 R >>";
    page += " >> /Contents 6 0 R >> endobj\n";
    objects.push_back(page);
    objects.emplace_back(
        "4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
        "endobj\n");
    objects.emplace_back(
        "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
        "/WinAnsiEncoding >> endobj\n");
    // The length covers the content alone; the line break before endstream is not part of the
    // stream.
    QByteArray stream = "6 0 obj << /Length " + QByteArray::number(content.size()) + " >> stream\n";
    stream += content;
    stream += "\nendstream endobj\n";
    objects.push_back(std::move(stream));
    if (logo) {
        // length goes in as the buffer's capacity, the worst case for this input, and comes back
        // as the size really used. The buffer must then be cut to it, since the image's Length
        // entry is taken from packed. The zlib format that compress2 writes is what FlateDecode
        // expects.
        uLongf length = compressBound(static_cast<uLong>(logo->rgbBytes.size()));
        QByteArray packed(static_cast<qsizetype>(length), Qt::Uninitialized);
        const int rc = compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                                 reinterpret_cast<const Bytef*>(logo->rgbBytes.constData()),
                                 static_cast<uLong>(logo->rgbBytes.size()), 6);
        if (rc != Z_OK) throw AppError(QStringLiteral("Firmenlogo konnte nicht komprimiert werden."));
        packed.truncate(static_cast<qsizetype>(length));
        QByteArray image = "7 0 obj << /Type /XObject /Subtype /Image /Width " +
                           QByteArray::number(logo->width) + " /Height " +
                           QByteArray::number(logo->height) +
                           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
                           "/Length " +
                           QByteArray::number(packed.size()) + " >> stream\n";
        image += packed;
        image += "\nendstream endobj\n";
        objects.push_back(std::move(image));
    }

    QByteArray file = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (const QByteArray& object : objects) {
        // Offsets count bytes from the start of the file, so the header must already be in place:
        // the first object lies at 9. Anything inserted before the objects later would make the
        // table wrong.
        offsets.push_back(file.size());
        file += object;
    }
    const qsizetype xref = file.size();
    // The extra one is the free entry 0 that heads the table, so six objects give 7, and 8 with a
    // logo.
    const QByteArray count = QByteArray::number(static_cast<qsizetype>(objects.size()) + 1);
    file += "xref\n0 " + count + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) {
        // A table entry must be exactly 20 bytes, hence the ten padded digits and the blank before
        // the line break: "0000000009 00000 n" for the first object.
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    file += "trailer << /Size " + count + " /Root 1 0 R >>\nstartxref\n" +
            QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

}  // namespace kassolto
