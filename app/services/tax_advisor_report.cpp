/*
 * Writes the report as a PDF by hand, without a PDF library. The build function at the end places
 * rows from top to bottom and lowers y itself between them; the writer class turns each text into
 * drawing operators in the current page's buffer and opens a new page when y gets too low. Text
 * passes through the WinAnsi encoder, which also escapes it, before it reaches a buffer. assemble
 * comes last and wraps the finished buffers in PDF objects with their byte offsets.
 */
#include "services/tax_advisor_report.h"

#include <QStringList>
#include <algorithm>

#include "models/money.h"
#include "services/helvetica_widths.h"

namespace kassolto {
namespace taxadvisorpdf {

// The result is ready to stand between the parentheses of a PDF string and must not be escaped
// again. Latin-1 letters keep their code as a single byte, so ü becomes 0xFC; characters without a
// case here become a question mark.
QByteArray encodeWinAnsi(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == 0x2013 || u == 0x2014) {
            bytes.append('-');
        } else if (u == 0x00B7) {
            bytes.append('|');
        } else if (u == 0x20AC) {
            bytes.append('\x80');
        } else if (u == u'(' || u == u')' || u == u'\\') {
            // A bare parenthesis or backslash could end the PDF string early or change its
            // meaning.
            bytes.append('\\');
            bytes.append(static_cast<char>(u));
        } else if (u >= 32 && u <= 255) {
            bytes.append(static_cast<char>(u));
        } else {
            // A character outside the basic plane takes two UTF-16 units; skipping the second
            // gives one question mark instead of two.
            if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) ++i;
            bytes.append('?');
        }
    }
    return bytes;
}

// Measures the encoded bytes, so a replaced character counts with the width of its replacement.
// Font widths are in thousandths of the font size: 5000 units at size 9 are 45 points.
double textWidth(const QString& text, double size, bool bold) {
    const QByteArray bytes = encodeWinAnsi(text);
    int units = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A backslash only escapes the byte after it.
        if (bytes.at(i) == '\\' && i + 1 < bytes.size()) ++i;
        units += HelveticaWidths::byteWidth(static_cast<unsigned char>(bytes.at(i)), bold);
    }
    return units * size / 1000.0;
}

// Text that fits is returned whole. Otherwise characters are dropped from the end until the rest
// and the ellipsis fit together; if not even one character fits, the ellipsis stands alone,
// whatever maxWidth is.
QByteArray fittedText(const QString& text, double maxWidth, double size, bool bold) {
    if (textWidth(text, size, bold) <= maxWidth) return encodeWinAnsi(text);
    // The ellipsis is written as its WinAnsi byte 0x85.
    const double room = maxWidth - HelveticaWidths::byteWidth(0x85, bold) * size / 1000.0;
    qsizetype keep = text.size();
    while (keep > 0) {
        --keep;
        // Cutting between the halves of a surrogate pair would leave a lone half, so both go
        // together.
        if (keep > 0 && text.at(keep).isLowSurrogate() && text.at(keep - 1).isHighSurrogate()) {
            --keep;
        }
        if (textWidth(text.left(keep), size, bold) <= room) break;
    }
    // The ellipsis is added after encoding because the encoder would turn it into a question mark.
    // Trimming avoids a blank in front of it.
    return encodeWinAnsi(text.left(keep).trimmed()) + '\x85';
}

}  // namespace taxadvisorpdf

namespace {

// In points, and equal to the MediaBox width that assemble writes. The usable line is 595 - 2 * 45
// = 505 points.
constexpr double kPageWidth = 595;
// startNewPage has the same 45 inside its operator strings, so the two must change together.
constexpr double kLeftMargin = 45;
// The right margin mirrors the left one.
constexpr double kLineWidth = kPageWidth - 2 * kLeftMargin;
// Space kept between a cut name and the amount right of it.
constexpr double kNameGap = 6;

// QByteArray::number writes a decimal point whatever the locale is, as PDF operators require.
QByteArray oneDecimal(double value) { return QByteArray::number(value, 'f', 1); }

QString amountText(double value) { return money::commaAmount(value) + QStringLiteral(" €"); }

// The writer state of one report: page buffers, the current y and the header texts.
class TaxAdvisorPdf {
  public:
    // subtitleParts: what follows the page title in the sub-title, each part after " | ".
    TaxAdvisorPdf(QString headerTitle, QStringList subtitleParts)
        : m_headerTitle(std::move(headerTitle)), m_subtitleParts(std::move(subtitleParts)) {}

    // Baseline of the current row, measured from the bottom of the page, so going down means
    // subtracting. startNewPage sets it anew.
    double y = 785;

    // Has to run before the first draw call, because append writes to the last page buffer and
    // needs one to exist.
    void startNewPage(const QString& title) {
        m_pages.emplace_back();
        QByteArray& page = m_pages.back();
        // The band starts at 832 and is 10 high, reaching the page top at 842. Each q and Q pair
        // keeps a colour from leaking into what follows.
        page += "q 0.11 0.23 0.54 rg 0 832 595 10 re f Q\n";
        page += "q 0.11 0.23 0.54 rg BT /F2 13 Tf 45 806 Td (" +
                taxadvisorpdf::fittedText(m_headerTitle, kLineWidth, 13, true) + ") Tj ET Q\n";
        const QStringList lines = subtitleLines(title);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The lines stand at 792 and 781, which leaves the second one 13 points above the
            // first row at 768.
            page += "q 0.35 0.38 0.44 rg BT /F1 9 Tf 45 " + QByteArray::number(792 - 11 * i) +
                    " Td (" + taxadvisorpdf::fittedText(lines.at(i), kLineWidth, 9, false) +
                    ") Tj ET Q\n";
        }
        y = 768;
    }

    // The page break is tested here and in drawCutRow, but not in drawRightText. The left text of
    // a row therefore goes first: it may move y to the new page, and the amounts then follow it
    // there.
    void drawRow(double x, const QString& text, bool bold = false, double size = 9) {
        if (y < 55) startNewPage(QStringLiteral("Fortsetzung Steuerberaterbericht"));
        append(x, taxadvisorpdf::encodeWinAnsi(text), bold, size);
    }

    // A row whose text must end before limitX (the amounts to its right): cut with "…".
    void drawCutRow(double x, const QString& text, double limitX) {
        if (y < 55) startNewPage(QStringLiteral("Fortsetzung Steuerberaterbericht"));
        // With a limit of 499.1 and x at 55, the text gets 499.1 - 6 - 55 = 438.1 points.
        append(x, taxadvisorpdf::fittedText(text, limitX - kNameGap - x, 9, false), false, 9);
    }

    // Estimates the width at 0.51 of the font size per character instead of measuring it: ten
    // characters at size 9 count as 45.9 points, so text ending at 545 starts at 499.1. Callers
    // use the same estimate to limit the name on the left, so name and amount agree on where the
    // amount begins.
    static double rightStart(double rightX, const QString& text, double size = 9) {
        return rightX - static_cast<double>(text.size()) * size * 0.51;
    }

    void drawRightText(double rightX, const QString& text, bool bold = false, double size = 9) {
        append(rightStart(rightX, text, size), taxadvisorpdf::encodeWinAnsi(text), bold, size);
    }

    QByteArray assemble() const;

  private:
    // One line while it fits between the margins; else broken before a " | " part, in at most
    // two lines, so the second still clears the first row of the page.
    QStringList subtitleLines(const QString& title) const {
        const QString separator = QStringLiteral(" | ");
        const QString whole = QStringList(QStringList{title} + m_subtitleParts).join(separator);
        if (taxadvisorpdf::textWidth(whole, 9, false) <= kLineWidth) return {whole};
        QString first = title;
        qsizetype next = 0;
        while (next < m_subtitleParts.size()) {
            const QString longer = first + separator + m_subtitleParts.at(next);
            if (taxadvisorpdf::textWidth(longer, 9, false) > kLineWidth) break;
            first = longer;
            ++next;
        }
        // Reached when there are no parts and the title alone is too wide: with parts, the last
        // one would complete the whole text that has just failed to fit.
        if (next == m_subtitleParts.size()) return {first};
        return {first, m_subtitleParts.mid(next).join(separator)};
    }

    // Expects bytes that are already encoded and escaped, and writes them at the current y without
    // moving it.
    void append(double x, const QByteArray& encoded, bool bold, double size) {
        QByteArray& page = m_pages.back();
        page += "q 0.12 0.14 0.18 rg BT ";
        page += bold ? "/F2 " : "/F1 ";
        page += oneDecimal(size) + " Tf " + oneDecimal(x) + ' ' + oneDecimal(y) + " Td (" +
                encoded + ") Tj ET Q\n";
    }

    QString m_headerTitle;
    QStringList m_subtitleParts;
    // One content stream per page, in page order.
    std::vector<QByteArray> m_pages;
};

// Object numbers are fixed by position: 1 catalog, 2 page tree, 3 and 4 the fonts, then a page and
// its content in turn. Page j is 5 + 2j and its content 6 + 2j, so two pages use 5 to 8. Objects
// must be pushed in that order, because the cross-reference table gives the first offset to object
// 1, the second to object 2 and so on.
QByteArray TaxAdvisorPdf::assemble() const {
    const int n = static_cast<int>(m_pages.size());
    std::vector<QByteArray> objects;
    objects.reserve(4 + 2 * static_cast<size_t>(n));
    QByteArray kids;
    for (int j = 0; j < n; ++j) {
        if (j > 0) kids += ' ';
        kids += QByteArray::number(5 + 2 * j) + " 0 R";
    }
    objects.push_back("1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n");
    objects.push_back("2 0 obj << /Type /Pages /Kids [" + kids + "] /Count " +
                      QByteArray::number(n) + " >> endobj\n");
    objects.push_back(
        "3 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
        ">> endobj\n");
    objects.push_back(
        "4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
        "/WinAnsiEncoding >> endobj\n");
    for (int j = 0; j < n; ++j) {
        const QByteArray& content = m_pages[static_cast<size_t>(j)];
        const QByteArray contentNumber = QByteArray::number(6 + 2 * j);
        objects.push_back(QByteArray::number(5 + 2 * j) +
                          " 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                          "/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
                          contentNumber + " 0 R >> endobj\n");
        // Length counts the content bytes alone; the line break before endstream is not part of
        // it.
        objects.push_back(contentNumber + " 0 obj << /Length " +
                          QByteArray::number(content.size()) + " >> stream\n" + content +
                          "\nendstream endobj\n");
    }

    QByteArray file("%PDF-1.4\n");
    std::vector<qsizetype> offsets;
    offsets.reserve(objects.size());
    for (const QByteArray& object : objects) {
        // Taken before the object is appended, so it is the position of its first byte; object 1
        // starts at 9, right after the header line.
        offsets.push_back(file.size());
        file += object;
    }
    const qsizetype xref = file.size();
    // Counts the free entry 0 as well: two pages make 8 objects and a size of 9.
    const QByteArray size = QByteArray::number(static_cast<qulonglong>(objects.size() + 1));
    file += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        // A cross-reference entry must be exactly 20 bytes, since readers find it by position: 10
        // digits of offset, then the 10 bytes of this suffix, including the blank before the line
        // break.
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    file += "trailer << /Size " + size + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
            "\n%%EOF\n";
    return file;
}

}  // namespace

// Part 1 holds the EÜR summary, its accounts and the BWA months; part 2 holds the SuSa. The totals
// of part 1 are printed as passed in, while the sums under the SuSa are added up here.
QByteArray buildTaxAdvisorBundlePdfBytes(const EuerResult& euer,
                                         const std::vector<BwaMonthRow>& bwaRows,
                                         const QString& periodLabel,
                                         const CompanySettings& settings,
                                         const std::vector<SusaAccountRow>& susaRows,
                                         const reports::ReverseChargeTotals& reverseCharge,
                                         int year, const QDateTime& createdAt) {
    const QString company =
        settings.companyName.isEmpty() ? QStringLiteral("Buchhaltung") : settings.companyName;
    const QString chart = settings.chartOfAccounts;
    TaxAdvisorPdf pdf(
        company + QStringLiteral(" - Steuerberaterbericht ") + QString::number(year),
        {QStringLiteral("Zeitraum: ") + periodLabel, QStringLiteral("Kontenrahmen: ") + chart,
         QStringLiteral("Erstellt: ") + createdAt.date().toString(QStringLiteral("dd.MM.yyyy"))});

    pdf.startNewPage(QStringLiteral("Teil 1: Einnahmen-Überschuss-Rechnung & Monats-BWA"));
    pdf.drawRow(45, QStringLiteral("1. Zusammenfassung EÜR (") + periodLabel + QLatin1Char(')'),
                true, 11);
    pdf.y -= 16;
    pdf.drawRow(55, QStringLiteral("Summe Betriebseinnahmen (Netto):"));
    pdf.drawRightText(545, amountText(euer.totalIncomeNet), true);
    pdf.y -= 14;
    pdf.drawRow(55, QStringLiteral("Summe Betriebsausgaben (Netto):"));
    pdf.drawRightText(545, amountText(euer.totalExpenseNet), true);
    pdf.y -= 14;
    pdf.drawRow(55, QStringLiteral("Steuerlicher Gewinn / Verlust:"), true);
    pdf.drawRightText(545, amountText(euer.profitNet), true);
    // A period holding only a reversal has negative sums; a cancelled pair rounds to zero.
    if (money::roundCents(reverseCharge.netSum) != 0.0 ||
        money::roundCents(reverseCharge.taxSum) != 0.0) {
        pdf.y -= 14;
        pdf.drawRow(55, QStringLiteral("Davon Reverse Charge § 13b UStG (Netto / 19 % Steuer):"));
        pdf.drawRightText(545, amountText(reverseCharge.netSum) + QStringLiteral(" / ") +
                                   amountText(reverseCharge.taxSum));
    }
    pdf.y -= 24;
    pdf.drawRow(45, QStringLiteral("2. Kontenübersicht EÜR"), true, 11);
    pdf.y -= 16;
    // Long lists run on by themselves. A continuation page takes 55 of these rows, from 768 down
    // to 66; the next would stand at 53, below the limit of 55, and opens another page.
    for (const EuerAccountDetailRow& row : euer.accountDetails) {
        const QString amount = amountText(row.net);
        pdf.drawCutRow(55, row.accountNumber + QStringLiteral("  ") + row.accountName,
                       TaxAdvisorPdf::rightStart(545, amount));
        pdf.drawRightText(545, amount);
        pdf.y -= 13;
    }
    pdf.y -= 16;
    pdf.drawRow(45, QStringLiteral("3. Betriebswirtschaftliche Auswertung (BWA Monatsverlauf)"),
                true, 11);
    pdf.y -= 16;
    pdf.drawRow(55, QStringLiteral("Monat"), true);
    pdf.drawRightText(270, QStringLiteral("Erlöse Netto"), true);
    pdf.drawRightText(405, QStringLiteral("Aufwand Netto"), true);
    pdf.drawRightText(545, QStringLiteral("Ergebnis"), true);
    pdf.y -= 14;
    for (const BwaMonthRow& month : bwaRows) {
        pdf.drawRow(55, month.monthName);
        pdf.drawRightText(270, amountText(month.revenue));
        // Material and operating costs share one column, as the table has a single expense figure
        // per month.
        pdf.drawRightText(405, amountText(month.materialCost + month.operatingCosts));
        pdf.drawRightText(545, amountText(month.operatingResult), true);
        pdf.y -= 13;
    }

    // Starts a page of its own, however much room part 1 has left.
    pdf.startNewPage(QStringLiteral("Teil 2: Summen- und Saldenliste (SuSa)"));
    pdf.drawRow(45, QStringLiteral("Summen- und Saldenliste (") + chart + QLatin1Char(')'), true,
                11);
    pdf.y -= 16;
    // Kept in a variable because the loop below needs the heading's start as well as its text.
    const QString debitHead = QStringLiteral("Soll-Summe");
    pdf.drawRow(55, QStringLiteral("Konto & Bezeichnung"), true);
    pdf.drawRightText(340, debitHead, true);
    pdf.drawRightText(445, QStringLiteral("Haben-Summe"), true);
    pdf.drawRightText(545, QStringLiteral("Saldo"), true);
    pdf.y -= 14;
    double debitSum = 0.0;
    double creditSum = 0.0;
    for (const SusaAccountRow& row : susaRows) {
        const QString debit = amountText(row.debitTotal);
        // Names end before the debit column, its head included, so the column reads straight.
        pdf.drawCutRow(55, row.accountNumber + QStringLiteral("  ") + row.accountName,
                       std::min(TaxAdvisorPdf::rightStart(340, debitHead),
                                TaxAdvisorPdf::rightStart(340, debit)));
        pdf.drawRightText(340, debit);
        pdf.drawRightText(445, amountText(row.creditTotal));
        pdf.drawRightText(545, amountText(row.balance), true);
        // Summed from the unrounded values; formatting happens once, in the total row.
        debitSum += row.debitTotal;
        creditSum += row.creditTotal;
        pdf.y -= 13;
    }
    pdf.y -= 6;
    pdf.drawRow(55, QStringLiteral("Gesamtsumme SuSa"), true);
    pdf.drawRightText(340, amountText(debitSum), true);
    pdf.drawRightText(445, amountText(creditSum), true);
    // Debit minus credit, so a surplus of debits shows as positive and equal sums give zero.
    pdf.drawRightText(545, amountText(debitSum - creditSum), true);
    return pdf.assemble();
}

}  // namespace kassolto
