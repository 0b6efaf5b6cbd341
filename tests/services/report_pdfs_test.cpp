// The annual EÜR report and the tax-advisor report as the PDF tools read them.
#include <QFile>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "services/annual_euer_report.h"
#include "services/letter_test_support.h"
#include "services/native_report_pdf_builder.h"
#include "services/report_pdf_test_support.h"
#include "services/tax_advisor_report.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// The golden test relies on these defaults, so changing one changes the bytes it compares. The 41
// is the booking count that reappears in the footer as "alle 41 Buchungen".
QByteArray annualPdf(const ReportFixture& f, const QString& period = u("Gesamtes Jahr 2025"),
                     bool onlyLocked = false) {
    return buildDetailedAnnualEuerPdf(f.euer(), f.assets, onlyLocked, period, f.settings, 41,
                                      f.ustva, 2025, reportCreatedAt());
}

QByteArray advisorPdf(const ReportFixture& f, double rcNet = 900.0, double rcTax = 171.0) {
    return buildTaxAdvisorBundlePdfBytes(f.euer(), f.bwa, u("Gesamtes Jahr 2025"), f.settings,
                                         f.susa, {.netSum = rcNet, .taxSum = rcTax}, 2025,
                                         reportCreatedAt());
}

// The checks every report PDF must pass; returns the text pdftotext reads.
QString checkedText(const QByteArray& pdf, const QString& name, int pages, const char* pageSize) {
    // The directory and the PDF in it are removed when this function returns. The qpdf call below
    // reads the path handed to inspectPdf(), so that call has to come first.
    QTemporaryDir dir;
    const PdfReport r = inspectPdf(pdf, dir.filePath(name));
    EXPECT_EQ(r.qpdfExit, 0);
    const ToolResult qpdf = runTool(u("qpdf"), {u("--check"), dir.filePath(name)});
    EXPECT_FALSE(qpdf.out.contains(u("WARNING")) || qpdf.err.contains(u("WARNING")))
        << qpdf.out.toStdString();
    // Collapsing the white space turns the padded columns into "Pages: 3 " with single blanks. The
    // blank after the number keeps an expected 1 from matching 12 pages.
    const QString info = r.info.simplified();
    EXPECT_TRUE(info.contains(u("Pages: ") + QString::number(pages) + u(" ")))
        << r.info.toStdString();
    EXPECT_TRUE(r.info.contains(u(pageSize))) << r.info.toStdString();
    EXPECT_TRUE(info.contains(u("PDF version: 1.4")));
    // Exactly two fonts: Type 1, WinAnsi, not embedded.
    const QStringList fontLines = r.fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(fontLines.size(), 2) << r.fonts.toStdString();
    for (const QString& line : fontLines) {
        // The type "Type 1" splits into two words, which puts the encoding at index 3 and the
        // embedded flag at index 4. value() gives an empty string for a missing column, so a short
        // line fails the checks instead of reading out of range.
        const QStringList cols = line.simplified().split(u' ');
        EXPECT_TRUE(cols.value(0) == u("Helvetica") || cols.value(0) == u("Helvetica-Bold"));
        EXPECT_TRUE(line.contains(u(" Type 1 ")) && line.contains(u(" WinAnsi ")));
        EXPECT_EQ(cols.value(4), u("no")) << "embedded";
    }
    EXPECT_TRUE(xrefProblems(pdf).isEmpty()) << xrefProblems(pdf).join(u("; ")).toStdString();
    return r.text;
}

// The expected texts follow from the fixture: account 8400 has 12 bookings on its form line, hence
// "Zeile 14 (12x)", and its gross is 27906.10. Amounts here carry a dot between thousands, which
// the tax-advisor report leaves out.
TEST(AnnualEuerReportTest, PassesThePdfToolsAndReadsBack) {
    const ReportFixture f = reportFixture();
    const QByteArray pdf = annualPdf(f, u("1. Quartal (Jan–Mär) 2025"));
    const QString text = checkedText(pdf, u("jahr.pdf"), 1, "595.28 x 841.89");
    for (const char* expected :
         {"Müller & Söhne (Werkstatt) GmbH",
          "Jana Müller · Hauptstraße 5 · 10115 Berlin",
          "St.-Nr.: 30/123/45678 · USt-IdNr.: DE123456789 · Kontenrahmen: SKR03 · Regelbesteuerung",
          "Jahresauswertung (Anlage EÜR 2025)",
          "Zeitraum: 1. Quartal (Jan–Mär) 2025",
          "1. Betriebseinnahmen – Aufschlüsselung nach Sachkonten",
          "23.450,50 €",
          "27.906,10 €",
          "Anlage EÜR Zeile 14 (12x)",
          "Summe Betriebseinnahmen",
          "Summe Betriebsausgaben",
          "Miete (Büro \"Nord\")",
          "Notebook 15\" (EDV)",
          "10.02.2024",
          "AfA 2025",
          "Summe Anlagenverzeichnis",
          "KZ 83",
          "BMG: 26.450,50 €",
          "-1.290,55 €",
          "Erstellt mit Kassolto am 15.06.2025 10:30 (alle 41 Buchungen)",
          "Seite 1 von 1"}) {
        EXPECT_TRUE(text.contains(u(expected))) << expected;
    }
    // The period's dash is WinAnsi 150 inside a hex string.
    EXPECT_TRUE(pdf.contains(NativeReportPdfBuilder::encodeWinAnsiHex(u("(Jan–Mär)"))));
    // Text is written as hex strings, so the readable form must be absent. Even a literal with an
    // escaped parenthesis would contain these four characters.
    EXPECT_TRUE(pdf.contains("(Jan") == false);
}

// The comparison is byte for byte, so a moved coordinate or a reordered object fails it even when
// the page looks the same.
TEST(AnnualEuerReportTest, MatchesTheGoldenFile) {
    const QByteArray pdf = annualPdf(reportFixture());
    EXPECT_EQ(pdf, goldenBytes(u("annual_euer_report.pdf"), pdf));
}

// The 60 extra rows make 68 accounts in total, which fill three pages, so a change to row height
// or margins can alter the expected count. The totals stay those of the fixture. Passing true for
// onlyLocked swaps the booking count in the footer for the note on locked bookings.
TEST(AnnualEuerReportTest, LongListsFlowOverPagesWithPageNumbers) {
    ReportFixture f = reportFixture();
    for (int i = 0; i < 60; ++i) {
        f.accounts.push_back({QString::number(4000 + i), u("Kostenkonto ") + QString::number(i),
                              u("Anlage EÜR Zeile 37"), u("EXPENSE"), 1, 10.0, 1.9, 11.9});
    }
    const QString text = checkedText(annualPdf(f, u("Gesamtes Jahr 2025"), true), u("lang.pdf"), 3,
                                     "595.28 x 841.89");
    EXPECT_TRUE(text.contains(u("Seite 1 von 3")));
    EXPECT_TRUE(text.contains(u("Seite 3 von 3")));
    EXPECT_TRUE(text.contains(u("(nur GoBD-festgeschriebene Buchungen)")));
    EXPECT_EQ(text.count(u("Jahresauswertung (Anlage EÜR 2025)")), 3);  // letterhead on every page
}

// Builds the report with no accounts, assets or VAT lines, so the placeholder sentences appear and
// the profit is the only figure that varies.
TEST(AnnualEuerReportTest, EdgeCases) {
    struct Case {
        const char* name;
        double profit;
        const char* shown;
        const char* colour;
    };
    // The profit's colour and form: blue from 0 up, red below, never "-0,00".
    const std::vector<Case> cases = {
        {"zero", 0.0, "0,00 €", "0.12 0.23 0.54"},
        {"negative zero", -0.0, "0,00 €", "0.12 0.23 0.54"},
        {"minus one cent", -0.01, "-0,01 €", "0.73 0.11 0.11"},
        {"a loss", -250.5, "-250,50 €", "0.73 0.11 0.11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompanySettings settings;
        // This report's encoder has no mapping for the German quotation marks, so they come out as
        // question marks in the text checked below.
        settings.companyName = u("„Zitat“ GmbH");
        settings.taxMode = u("KLEINUNTERNEHMER_19");
        EuerResult euer;
        euer.profitNet = c.profit;
        const QByteArray pdf = buildDetailedAnnualEuerPdf(
            euer, {}, false, u("Gesamtes Jahr 2025"), settings, 0, {}, 2025, reportCreatedAt());
        const QByteArray hex = NativeReportPdfBuilder::encodeWinAnsiHex(u(c.shown));
        // The pattern stops before the x and y of the text matrix, so the profit may move on the
        // page. Its colour, bold font and size are still pinned.
        EXPECT_TRUE(pdf.contains(QByteArray("BT ") + c.colour + " rg /F2 12.0 Tf 1 0 0 1 ") &&
                    pdf.contains("<" + hex + "> Tj ET"));
        EXPECT_FALSE(pdf.contains(NativeReportPdfBuilder::encodeWinAnsiHex(u("-0,00"))));
        // Negative zero compares equal to 0.0, so both zero cases go on to the text checks and
        // only the two losses stop here.
        if (c.profit != 0.0) continue;
        const QString text = checkedText(pdf, u("leer.pdf"), 1, "595.28 x 841.89");
        EXPECT_TRUE(text.contains(u("Keine Betriebseinnahmen im gewählten Zeitraum verbucht.")));
        EXPECT_TRUE(text.contains(u("Keine Betriebsausgaben im gewählten Zeitraum verbucht.")));
        EXPECT_TRUE(text.contains(
            u("Keine Anlagegüter / Inventar-Posten im Anlagenverzeichnis hinterlegt.")));
        EXPECT_TRUE(text.contains(u("Kontenrahmen: SKR03 · Kleinunternehmer § 19 UStG")));
        EXPECT_TRUE(text.contains(u("?Zitat? GmbH")));
        EXPECT_EQ(text.count(u("0,00 €")), 5);  // box three times, two subtotals
    }
}

// The period names a single month, yet the depreciation columns must still cover the whole year
// 2025.
TEST(AnnualEuerReportTest, AssetsShowTheWholeYearsDepreciation) {
    const ReportFixture f = reportFixture();
    const QByteArray pdf = annualPdf(f, u("M03 / 2025"));
    const AssetItem& later = f.assets[2];  // bought 2026
    EXPECT_EQ(later.annualAfaForYear(2025), 0.0);
    const QByteArray row = NativeReportPdfBuilder::encodeWinAnsiHex(u("Lieferwagen (KFZ)"));
    // This has to stop the test on failure, because the position found below would otherwise be -1
    // and the slice meaningless.
    ASSERT_TRUE(pdf.contains(row));
    const QByteArray tail = pdf.mid(pdf.indexOf(row), 600);
    // The angle brackets make the match cover a whole string. Without the opening one, the
    // purchase price "24.000,00 €" in the same row would count as well, since it ends in "0,00 €".
    EXPECT_EQ(tail.count("<" + NativeReportPdfBuilder::encodeWinAnsiHex(u("0,00 €")) + ">"), 2);
    double afa = 0;
    // The asset bought in 2026 adds 0, so the expected total is the depreciation of the first two
    // assets.
    for (const AssetItem& a : f.assets) afa += a.annualAfaForYear(2025);
    EXPECT_TRUE(
        pdf.contains(NativeReportPdfBuilder::encodeWinAnsiHex(money::groupedEuroAmount(afa))));
}

TEST(TaxAdvisorReportTest, LiteralEncoding) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // Parentheses and backslashes are escaped, both dashes become a hyphen and the middle dot a
    // bar, while the annual report keeps the en dash as 150. Unmapped and control characters give
    // a question mark, and the emoji gives just one although it takes two UTF-16 units in a
    // QString. The first literal is split after \xfc because the following d would be read as
    // another hex digit.
    const std::vector<Case> cases = {
        {u("Büro (Nord) \\ Süd"), QByteArray("B\xfcro \\(Nord\\) \\\\ S\xfc"
                                             "d")},
        {u("5 € – 6 — 7"), QByteArray("5 \x80 - 6 - 7")},
        {u("a·b"), QByteArray("a|b")},
        {u("中 „x“ …"), QByteArray("? ?x? ?")},
        {u("a\tb\nc"), QByteArray("a?b?c")},
        {u("😀"), QByteArray("?")},
        {u("ÿ~ "), QByteArray("\xff~ ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(taxadvisorpdf::encodeWinAnsi(c.text), c.bytes);
    }
}

// With 65 rows added to the fixture's five, the balance list runs on to a third page, which brings
// in the "Fortsetzung" heading.
TEST(TaxAdvisorReportTest, PassesThePdfToolsAndReadsBack) {
    ReportFixture f = reportFixture();
    for (int i = 0; i < 65; ++i) {
        f.susa.push_back({QString::number(6000 + i), u("Sachkonto ") + QString::number(6000 + i),
                          12.5, 0.0, 12.5});
    }
    ASSERT_EQ(f.susa.size(), 70u);
    const QByteArray pdf = advisorPdf(f);
    const QString text = checkedText(pdf, u("stb.pdf"), 3, "595 x 842");
    for (const char* expected :
         {"Müller & Söhne (Werkstatt) GmbH - Steuerberaterbericht 2025",
          // Too long for one line between the margins: broken before a part.
          "Teil 1: Einnahmen-Überschuss-Rechnung & Monats-BWA | Zeitraum: Gesamtes Jahr 2025 | "
          "Kontenrahmen: SKR03\nErstellt: 15.06.2025",
          "1. Zusammenfassung EÜR (Gesamtes Jahr 2025)", "25550,50 €",
          "Davon Reverse Charge § 13b UStG (Netto / 19 % Steuer):", "900,00 € / 171,00 €",
          "Erlöse 19 % USt", "Sonstiger Betriebsbedarf - Kleinteile", "Dezember",
          "Teil 2: Summen- und Saldenliste (SuSa)", "Summen- und Saldenliste (SKR03)",
          "Fortsetzung Steuerberaterbericht | Zeitraum:", "Gesamtsumme SuSa"}) {
        EXPECT_TRUE(text.contains(u(expected))) << expected;
    }
    EXPECT_TRUE(pdf.contains("(8400  Erl\xf6se 19 % USt)"));
    // Ten characters, bold 9, ending at 545 start at 545 - 45.9.
    EXPECT_TRUE(
        pdf.contains("q 0.12 0.14 0.18 rg BT /F2 9.0 Tf 499.1 752.0 Td (25550,50 \x80) Tj ET Q\n"));
    // Each page takes two object numbers, the page itself and then its content stream, starting at
    // 5. Three pages therefore end with stream 10, and /Size is 11 because object 0 counts too.
    EXPECT_TRUE(pdf.contains("/Kids [5 0 R 7 0 R 9 0 R] /Count 3"));
    EXPECT_TRUE(pdf.contains("10 0 obj << /Length "));
    EXPECT_TRUE(pdf.contains("trailer << /Size 11 /Root 1 0 R >>"));
}

// One word as pdftotext -bbox places it.
struct WordBox {
    // Counted from 1, since the page tag is met before the first word on that page.
    int page = 0;
    // In points from the top left corner, with y growing downwards, unlike the coordinates inside
    // the PDF.
    QRectF box;
    QString text;
};

std::vector<WordBox> wordBoxes(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u("boxes.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the buffered bytes, so the tool started next sees the complete file.
    file.close();
    const ToolResult r = runTool(u("pdftotext"), {u("-bbox"), path, u("-")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<WordBox> words;
    int page = 0;
    // Matches one word per line of the tool's output. Entities stay undecoded, so an ampersand
    // reads as "&amp;" in the text, which here serves only for failure messages.
    const QRegularExpression word(
        u("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
          "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& line : r.out.split(u'\n')) {
        if (line.contains(u("<page "))) ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (!m.hasMatch()) continue;
        words.push_back({page,
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                         m.captured(5)});
    }
    return words;
}

// Measures the placed words and not the strings, because a text that is too wide still reads back
// correctly. Each case pairs the longest account names with a different heading, as period and
// company name share the space at the top.
TEST(TaxAdvisorReportTest, NoTextRunsOverAnotherOrOffThePage) {
    struct Case {
        const char* name;
        const char* period;
        const char* company;
    };
    const std::vector<Case> cases = {
        {"whole year", "Gesamtes Jahr 2025", "Müller & Söhne (Werkstatt) GmbH"},
        {"a quarter", "1. Quartal (Jan–Mär) 2025", "Müller & Söhne (Werkstatt) GmbH"},
        {"a long company name", "4. Quartal (Okt–Dez) 2025",
         "Gemeinnützige Kinder- und Jugendhilfe Nordhafen-Süd Beratungs- und Betreuungs GmbH"},
    };
    ReportFixture f = reportFixture();
    // The longest names of the seeded charts, in both lists.
    const QString fees = u("Nebenkosten des Geldverkehrs / Kontoführung / PayPal-Gebühren");
    const QString reverse =
        u("Erlöse aus im anderen EU-Land steuerpflichtigen Leistungen (Reverse Charge)");
    // A long name meets a long negative amount in the same row. The appended rows do not change
    // the fixture's totals.
    f.accounts.push_back({u("4970"), fees, u("Sonstige"), u("EXPENSE"), 3, -12345678.9, 0, 0});
    f.accounts.push_back({u("8336"), reverse, u("Umsatz"), u("INCOME"), 1, 900, 0, 900});
    f.susa.push_back({u("4970"), fees, 12345678.9, 0, 12345678.9});
    f.susa.push_back({u("8336"), reverse, 0, 900, -900});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.settings.companyName = u(c.company);
        const QByteArray pdf = buildTaxAdvisorBundlePdfBytes(
            f.euer(), f.bwa, u(c.period), f.settings, f.susa, {.netSum = 900, .taxSum = 171}, 2025,
            reportCreatedAt());
        // Runs only when the variable names a folder. The case name becomes part of the file name,
        // as in tax_advisor_whole_year.pdf, and a folder that cannot be written to does not fail
        // the test.
        if (const QString folder = qEnvironmentVariable("KASSOLTO_SCREENSHOT_DIR");
            !folder.isEmpty()) {
            QFile out(folder + u("/tax_advisor_") + QString::fromLatin1(c.name).replace(u' ', u'_') +
                      u(".pdf"));  // to look at
            if (out.open(QIODevice::WriteOnly)) out.write(pdf);
        }
        const std::vector<WordBox> words = wordBoxes(pdf);
        // Without this, empty output from the tool would leave nothing to compare and the loops
        // below would pass.
        ASSERT_GT(words.size(), 100u);
        for (size_t i = 0; i < words.size(); ++i) {
            const WordBox& a = words[i];
            EXPECT_GE(a.box.left(), 45.0 - 0.01) << a.text.toStdString();
            EXPECT_LE(a.box.right(), 550.0 + 0.01) << a.text.toStdString();
            // Starting at i + 1 compares each pair once and keeps a word from being tested against
            // itself.
            for (size_t j = i + 1; j < words.size(); ++j) {
                const WordBox& b = words[j];
                if (a.page != b.page) continue;
                const QRectF both = a.box.intersected(b.box);
                // Both sides must exceed the tolerance. Neighbours that merely share an edge have
                // an intersection of width or height 0 and are accepted.
                EXPECT_FALSE(both.width() > 0.01 && both.height() > 0.01)
                    << a.text.toStdString() << " / " << b.text.toStdString();
            }
        }
        // The long names are cut, with the ellipsis (0x85), not dropped.
        EXPECT_TRUE(pdf.contains("(4970  Nebenkosten des Geldverkehrs"));
        EXPECT_TRUE(pdf.contains("\x85) Tj"));
        const QString text = checkedText(pdf, u("stb.pdf"), 2, "595 x 842");
        // This report writes the en dash as a hyphen, so the expected period needs the same
        // replacement: "Jan–Mär" is read back as "Jan-Mär".
        EXPECT_TRUE(text.contains(u("Zeitraum: ") + u(c.period).replace(QChar(0x2013), u'-')));
        EXPECT_TRUE(text.contains(u("Erstellt: 15.06.2025")));
    }
}

TEST(TaxAdvisorReportTest, MatchesTheGoldenFile) {
    const QByteArray pdf = advisorPdf(reportFixture());
    EXPECT_EQ(pdf, goldenBytes(u("tax_advisor_report.pdf"), pdf));
}

TEST(TaxAdvisorReportTest, NoBookingsGiveTwoPagesOfZeros) {
    ReportFixture f = reportFixture();
    // With no company name the heading falls back to "Buchhaltung".
    f.settings.companyName.clear();
    std::vector<BwaMonthRow> months;
    // Only the name is carried over, and the amounts keep their default values.
    for (const BwaMonthRow& m : f.bwa) months.push_back({m.monthName});
    const QByteArray pdf =
        buildTaxAdvisorBundlePdfBytes({}, months, u("Gesamtes Jahr 2025"), f.settings, {}, {},
                                      2025, reportCreatedAt());
    const QString text = checkedText(pdf, u("leer.pdf"), 2, "595 x 842");
    EXPECT_TRUE(text.contains(u("Buchhaltung - Steuerberaterbericht 2025")));
    EXPECT_FALSE(text.contains(u("Reverse Charge")));
    // That makes 42 amounts, 36 of them from twelve months with three each. One more BWA column in
    // the report would raise the count by twelve.
    EXPECT_EQ(text.count(u("0,00 €")), 3 + 12 * 3 + 3);
}

// The row appears when either sum is nonzero after rounding to cents, not when it is positive, so
// a pure reversal of -100.00 is still shown. The 1e-13 pair is nonzero as a double but rounds to
// 0.00 on both sides.
TEST(TaxAdvisorReportTest, ReverseChargeRowFollowsTheRoundedSums) {
    struct Case {
        const char* name;
        double net;
        double tax;
        const char* shown;  // "" when the row is left out
    };
    const std::vector<Case> cases = {
        {"ordinary", 100.0, 19.0, "100,00 € / 19,00 €"},
        {"only a reversal", -100.0, -19.0, "-100,00 € / -19,00 €"},
        {"a cancelled pair", 1e-13, -1e-13, ""},
        {"nothing", 0.0, 0.0, ""},
        {"net without tax", 500.0, 0.0, "500,00 € / 0,00 €"},
    };
    const ReportFixture f = reportFixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray pdf = advisorPdf(f, c.net, c.tax);
        const QByteArray label = taxadvisorpdf::encodeWinAnsi(u("Davon Reverse Charge"));
        EXPECT_EQ(pdf.contains(label), *c.shown != 0);
        if (*c.shown) {
            // The parentheses tie the match to the complete string, so "100,00 €" cannot be
            // satisfied by the tail of a longer amount.
            EXPECT_TRUE(pdf.contains("(" + taxadvisorpdf::encodeWinAnsi(u(c.shown)) + ")"));
        }
        EXPECT_FALSE(pdf.contains("-0,00"));
    }
}

// In binary, 0.1 + 0.2 is slightly more than 0.3, so debit minus credit is a tiny negative number
// that would print with a minus sign unless it is rounded first.
TEST(TaxAdvisorReportTest, SusaTotalsThatCancelShowZero) {
    ReportFixture f = reportFixture();
    f.susa = {{u("1000"), u("Kasse"), 0.3, 0.0, 0.3},
              {u("1200"), u("Bank"), 0.0, 0.1, -0.1},
              {u("1300"), u("Bank 2"), 0.0, 0.2, -0.2}};
    // Confirms that the input really produces the negative remainder, as the test would prove
    // nothing with an exact zero.
    ASSERT_LT(0.3 - (0.1 + 0.2), 0.0);
    const QByteArray pdf = advisorPdf(f);
    EXPECT_FALSE(pdf.contains("-0,00"));
    // The last line of the file's content is the difference, right-aligned at 545.
    const qsizetype end = pdf.lastIndexOf(") Tj ET Q\n");
    // Searches backwards from the end marker to the start of the same text block. The 10 added
    // below is the length of that marker, so the slice includes it.
    const qsizetype start = pdf.lastIndexOf("q 0.12", end);
    // Widths are estimated at 0.51 of the font size per character: six characters at size 9 take
    // 27.54, and 545 - 27.54 prints as 517.5. The ten characters of "25550,50 €" take 45.9 by the
    // same rule.
    EXPECT_EQ(pdf.mid(start, end - start + 10).toStdString(),
              "q 0.12 0.14 0.18 rg BT /F2 9.0 Tf 517.5 693.0 Td (0,00 \x80) Tj ET Q\n");
}

}  // namespace
}  // namespace kassolto::test
