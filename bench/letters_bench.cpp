// letters_bench: the letter PDF writer against libharu drawing the same page with the same
// base-14 fonts, not embedded (and against QPdfWriter + QPainter, which embeds a font subset, as
// a peer figure), and the e-invoice writer/reader against libxml2's parser on the same bytes.
// Each runs three times; the ratios compare medians of CPU time.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#ifdef KASSOLTO_HAVE_HPDF
#include <hpdf.h>

#include "haru_bytes.h"
#endif
#include <string>

#include "bench_report.h"
#include "models/clock.h"
#include "services/einvoice_service.h"
#include "services/letter_pdf_writer.h"

namespace kassolto::bench {
namespace {

// The seller side of each generated invoice. The benchmarks call it again inside their timed
// loops, so building these strings counts towards our side's time.
CompanySettings company() {
    CompanySettings s;
    s.companyName = QStringLiteral("Müller & Söhne GmbH");
    s.ownerName = QStringLiteral("Erika Müller");
    s.street = QStringLiteral("Lindenstraße 5");
    s.zipCode = QStringLiteral("10115");
    s.city = QStringLiteral("Berlin");
    s.taxNumber = QStringLiteral("30/123/45678");
    s.vatId = QStringLiteral("DE123456789");
    s.iban = QStringLiteral("DE02 1203 0000 0000 2020 51");
    s.bic = QStringLiteral("BYLADEM1001");
    return s;
}

ContactRecord customer() {
    ContactRecord c;
    c.id = 4;
    c.contactNumber = QStringLiteral("K-1004");
    c.companyName = QStringLiteral("Bäckerei Größl");
    c.name = c.companyName;
    c.street = QStringLiteral("Marktplatz 3");
    c.zipCode = QStringLiteral("14774");
    c.city = QStringLiteral("Brandenburg an der Havel");
    c.email = QStringLiteral("einkauf@example.com");
    return c;
}

// Builds the given number of identical positions that differ only in number and description. The
// amounts agree with each other: 2 hours at 45 make 90 net, 19 % of that is 17.1 tax, and together
// they give 107.1 gross.
std::vector<InvoiceItemRecord> items(int count) {
    std::vector<InvoiceItemRecord> list;
    for (int i = 1; i <= count; ++i) {
        InvoiceItemRecord item;
        item.positionNo = i;
        item.description = QStringLiteral("Beratungsleistung Nr. %1 vor Ort").arg(i);
        item.quantity = 2;
        item.unit = QStringLiteral("Std.");
        item.unitPriceNet = 45;
        item.taxRate = 19;
        item.lineNet = 90;
        item.lineTax = 17.1;
        item.lineGross = 107.1;
        list.push_back(item);
    }
    return list;
}

// The totals are the per-line amounts of items() times the line count, so both functions must get
// the same count. For 20 lines that is 1800 net, 342 tax and 2142 gross.
InvoiceRecord invoice(int lines) {
    InvoiceRecord inv;
    inv.id = 9;
    inv.invoiceNumber = QStringLiteral("RE-2025-0001");
    inv.issueDate = QStringLiteral("2025-06-01");
    inv.dueDate = QStringLiteral("2025-06-15");
    inv.netAmount = 90.0 * lines;
    inv.taxAmount = 17.1 * lines;
    inv.grossAmount = 107.1 * lines;
    inv.paymentTerms = QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug.");
    return inv;
}

LetterLogo logo600x200() {
    // Three bytes per pixel without row padding: 600 * 200 * 3 = 360000 bytes. imageOf() and
    // HaruCanvas::logo() both read the buffer in this layout.
    LetterLogo logo{600, 200, QByteArray(600 * 200 * 3, '\0')};
    // Fills the buffer with values from 0 to 250 that repeat after 251 bytes, starting 0, 7, 14.
    // The data is the same on every run, so the compressors get equal input each time.
    for (int i = 0; i < logo.rgbBytes.size(); ++i) logo.rgbBytes[i] = static_cast<char>((i * 7) % 251);
    return logo;
}

QImage imageOf(const LetterLogo& logo) {
    // This constructor only wraps the logo's bytes. The row length of width * 3 is passed
    // explicitly because QImage otherwise expects rows aligned to 32 bits.
    QImage image(reinterpret_cast<const uchar*>(logo.rgbBytes.constData()), logo.width, logo.height,
                 logo.width * 3, QImage::Format_RGB888);
    // The deep copy gives the image its own pixels. Without it the image would point into freed
    // memory once the logo is gone, as happens with the temporary in BM_QtLetterLogo.
    return image.copy();
}

// The drawing steps of the letter page, in Qt's page coordinates (origin top left) except the
// text baselines, which count from the bottom as in PDF.
class LetterCanvas {
  public:
    virtual ~LetterCanvas() = default;
    // Here y is the baseline's height above the bottom edge, while the rectangles and points of
    // the other methods count from the top. Each implementation flips whichever of the two its
    // library needs.
    virtual void text(double x, double y, const QString& t, bool bold) = 0;
    virtual void fill(const QRectF& r, const QColor& c) = 0;
    virtual void frame(const QRectF& r) = 0;
    virtual void line(const QPointF& a, const QPointF& b) = 0;
    virtual void logo(const QRectF& r) = 0;
};

// The same page as our letter: texts, rules, boxes and the logo on one A4 page.
void drawLetter(LetterCanvas& c, const std::vector<InvoiceItemRecord>& lines, bool withLogo) {
    // Supplies the default for bold, which the virtual method does not have, so regular text can
    // leave it out.
    const auto text = [&](double x, double y, const QString& t, bool b = false) { c.text(x, y, t, b); };
    const QColor accent(0x1E, 0x3A, 0x8A);
    // The page measures 595 by 842 points, so this bar spans the full width. The number 842
    // reappears wherever a height from the bottom is turned into one from the top.
    c.fill(QRectF(0, 0, 595, 10), accent);
    // The 135 by 45 box has the same 3:1 shape as the 600 by 200 logo, so the image is not
    // distorted.
    if (withLogo) c.logo(QRectF(405, 26, 135, 45));
    text(400, 90, QStringLiteral("Müller & Söhne GmbH"), true);
    for (int i = 0; i < 4; ++i) text(420, 76 - i * 11.5, QStringLiteral("Lindenstraße 5"));
    text(55, 725, QStringLiteral("Müller & Söhne GmbH - Lindenstraße 5 - 10115 Berlin"));
    // Both ends lie 120.5 points from the top, which puts the rule 3.5 points under the sender
    // line's baseline at 725.
    c.line(QPointF(55, 842 - 721.5), QPointF(290, 842 - 721.5));
    text(55, 705, QStringLiteral("Bäckerei Größl"), true);
    text(55, 691, QStringLiteral("Marktplatz 3"));
    text(55, 677, QStringLiteral("14774 Brandenburg an der Havel"));
    c.fill(QRectF(330, 170, 210, 98), QColor(245, 247, 252));
    c.frame(QRectF(330, 170, 210, 98));
    // The six rows run from baseline 657 down to 587 and stay inside the box above, which covers
    // heights 574 to 672 from the bottom. Only the first value is bold.
    for (int i = 0; i < 6; ++i) {
        text(340, 657 - 14 * i, QStringLiteral("Beleg-Nr.:"));
        text(480, 657 - 14 * i, QStringLiteral("RE-2025-0001"), i == 0);
    }
    text(55, 552, QStringLiteral("Rechnung RE-2025-0001"), true);
    text(55, 532, QStringLiteral("Vielen Dank für Ihren Auftrag und das entgegengebrachte Vertrauen."));
    c.fill(QRectF(55, 842 - 500, 485, 22), accent);
    for (const char* h : {"Pos.", "Leistungsbeschreibung", "Menge", "USt", "Einzelpreis", "Gesamt Netto"}) {
        text(61, 506, QString::fromLatin1(h), true);
    }
    // Baseline of the first item. Each item moves it down by 14, so after 20 items it is 480 - 280
    // = 200, and the totals and payment lines hang off that value.
    double y = 480;
    // There is no page break. With 20 items the last payment line sits at 200 - 95 = 105, above
    // the footer rule at height 82; from 22 items on it would fall below that rule.
    for (const InvoiceItemRecord& item : lines) {
        text(61, y, QString::number(item.positionNo) + QLatin1Char('.'));
        text(90, y, item.description);
        text(330, y, QStringLiteral("2 Std."));
        text(380, y, QStringLiteral("19 %"));
        text(430, y, QStringLiteral("45,00 €"));
        text(500, y, QStringLiteral("90,00 €"), true);
        // The rule lies 8 points below the item's baseline. For the first item that is 842 - 480 +
        // 8 = 370 from the top.
        c.line(QPointF(55, 842 - y + 8), QPointF(540, 842 - y + 8));
        y -= 14;
    }
    c.fill(QRectF(315, 842 - y + 20, 225, 64), QColor(245, 247, 252));
    text(327, y - 4, QStringLiteral("Summe Netto:"));
    text(327, y - 20, QStringLiteral("Umsatzsteuer:"));
    text(327, y - 46, QStringLiteral("Rechnungsbetrag Brutto:"), true);
    text(55, y - 80, QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug."));
    text(55, y - 95, QStringLiteral("Zahlungsempfänger: Müller & Söhne GmbH  |  IBAN: DE02 1203 0000 0000 2020 51"), true);
    c.line(QPointF(55, 760), QPointF(540, 760));
    // Lays nine footer entries out in three columns at x 55, 220 and 385 and three rows at heights
    // 70, 60 and 50. Entry 5 lands at 385, 60.
    for (int i = 0; i < 9; ++i) text(55 + (i % 3) * 165, 70 - (i / 3) * 10, QStringLiteral("Bank & Steuerdaten"));
}

// The usual Qt way: QPdfWriter and QPainter (which embeds a font subset).
class QtCanvas : public LetterCanvas {
  public:
    // Both fonts start out equal through their member initializers, which run before this body, so
    // only the weight is changed here. The painter and the image are borrowed and must outlive the
    // canvas.
    QtCanvas(QPainter& p, const QImage* image) : m_p(p), m_image(image) {
        m_bold.setBold(true);
    }
    void text(double x, double y, const QString& t, bool bold) override {
        m_p.setFont(bold ? m_bold : m_regular);
        // drawText places the baseline at the given point but counts from the top, so height 725
        // becomes 117.
        m_p.drawText(QPointF(x, 842 - y), t);
    }
    void fill(const QRectF& r, const QColor& c) override { m_p.fillRect(r, c); }
    // Uses the painter's current pen and brush. Nothing here changes them, so the defaults apply:
    // a black outline and no filling.
    void frame(const QRectF& r) override { m_p.drawRect(r); }
    void line(const QPointF& a, const QPointF& b) override { m_p.drawLine(a, b); }
    void logo(const QRectF& r) override {
        if (m_image) m_p.drawImage(r, *m_image);
    }

  private:
    QPainter& m_p;
    const QImage* m_image;
    QFont m_regular{QStringLiteral("Helvetica"), 10};
    QFont m_bold{QStringLiteral("Helvetica"), 10};
};

// Writes one complete PDF into memory. The writer, painter and fonts are set up anew on each call,
// so their cost is part of the measured time.
QByteArray qtLetter(const std::vector<InvoiceItemRecord>& lines, const QImage* logo) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, which lets drawLetter's coordinates be
    // used unscaled.
    writer.setResolution(72);
    // Without margins the origin is the corner of the sheet, as drawLetter assumes.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    QtCanvas canvas(p, logo);
    drawLetter(canvas, lines, logo != nullptr);
    // Ending the painter completes the PDF. It has to happen before the return, because the
    // destructors run only after the return value has been made and the result could lack its end.
    p.end();
    return bytes;
}

#ifdef KASSOLTO_HAVE_HPDF
// libharu with the base-14 fonts our letter uses, not embedded, in WinAnsi: the same work.
class HaruCanvas : public LetterCanvas {
  public:
    // The fonts are looked up once per document and belong to it, as does the page. The canvas has
    // no cleanup of its own and must not be used after the document is freed.
    HaruCanvas(HPDF_Doc pdf, HPDF_Page page, const LetterLogo* logo)
        : m_pdf(pdf), m_page(page), m_logo(logo),
          m_regular(HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding")),
          m_bold(HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding")) {}
    void text(double x, double y, const QString& t, bool bold) override {
        QByteArray bytes;
        bytes.reserve(t.size());
        for (const QChar ch : t) {
            // Turns UTF-16 into single WinAnsi bytes. The euro sign has its own code 0x80,
            // characters below 0x100 keep their value (ß is 0xDF in both), and anything else
            // becomes a question mark.
            bytes.append(ch == QChar(0x20AC) ? '\x80' : ch.unicode() < 0x100 ? static_cast<char>(ch.unicode()) : '?');
        }
        // libharu shows text only between BeginText and EndText and accepts no path drawing there,
        // so each string opens and closes its own text object. The height is passed on unflipped,
        // since PDF also counts from the bottom.
        HPDF_Page_BeginText(m_page);
        HPDF_Page_SetFontAndSize(m_page, bold ? m_bold : m_regular, 10);
        HPDF_Page_TextOut(m_page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), bytes.constData());
        HPDF_Page_EndText(m_page);
    }
    void fill(const QRectF& r, const QColor& c) override {
        // The colour has to be set before the rectangle, because libharu refuses colour changes
        // once a path has been started.
        HPDF_Page_SetRGBFill(m_page, static_cast<HPDF_REAL>(c.redF()), static_cast<HPDF_REAL>(c.greenF()),
                             static_cast<HPDF_REAL>(c.blueF()));
        rect(r);
        HPDF_Page_Fill(m_page);
    }
    void frame(const QRectF& r) override {
        rect(r);
        HPDF_Page_Stroke(m_page);
    }
    void line(const QPointF& a, const QPointF& b) override {
        // Flips both ends to PDF's origin at the bottom left: 120.5 from the top becomes 721.5.
        HPDF_Page_MoveTo(m_page, static_cast<HPDF_REAL>(a.x()), static_cast<HPDF_REAL>(842 - a.y()));
        HPDF_Page_LineTo(m_page, static_cast<HPDF_REAL>(b.x()), static_cast<HPDF_REAL>(842 - b.y()));
        HPDF_Page_Stroke(m_page);
    }
    void logo(const QRectF& r) override {
        if (!m_logo) return;
        // Loads the raw pixels as 8 bits per colour channel. This happens on every call, so
        // embedding the image is part of each measured letter.
        HPDF_Image image = HPDF_LoadRawImageFromMem(
            m_pdf, reinterpret_cast<const HPDF_BYTE*>(m_logo->rgbBytes.constData()),
            static_cast<HPDF_UINT>(m_logo->width), static_cast<HPDF_UINT>(m_logo->height),
            HPDF_CS_DEVICE_RGB, 8);
        HPDF_Page_DrawImage(m_page, image, static_cast<HPDF_REAL>(r.x()),
                            static_cast<HPDF_REAL>(842 - r.y() - r.height()),
                            static_cast<HPDF_REAL>(r.width()), static_cast<HPDF_REAL>(r.height()));
    }

  private:
    // Adds the rectangle to the current path without painting it; fill() and frame() decide how it
    // is painted. PDF wants the lower left corner, so a box with top 170 and height 98 starts at
    // 842 - 170 - 98 = 574.
    void rect(const QRectF& r) {
        HPDF_Page_Rectangle(m_page, static_cast<HPDF_REAL>(r.x()),
                            static_cast<HPDF_REAL>(842 - r.y() - r.height()),
                            static_cast<HPDF_REAL>(r.width()), static_cast<HPDF_REAL>(r.height()));
    }
    HPDF_Doc m_pdf;
    HPDF_Page m_page;
    const LetterLogo* m_logo;
    HPDF_Font m_regular;
    HPDF_Font m_bold;
};

QByteArray haruLetter(const std::vector<InvoiceItemRecord>& lines, const LetterLogo* logo) {
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    // If libharu cannot create a document, the result is an empty byte array.
    if (!pdf) return {};
    // Our letter compresses the logo only (zlib); so does this side.
    HPDF_SetCompressionMode(pdf, HPDF_COMP_IMAGE);
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    HaruCanvas canvas(pdf, page, logo);
    drawLetter(canvas, lines, logo != nullptr);
    return haruDocumentBytes(pdf);
}
#endif

void BM_OurLetterNoLogo(benchmark::State& state) {
    // Items, invoice and design are prepared outside the loop. Only the writer and the customer()
    // and company() records are timed.
    const auto lines = items(20);
    const InvoiceRecord inv = invoice(20);
    const InvoiceDesignConfig design;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LetterPdfWriter::buildProfessionalA4PdfBytes(
            customer(), design, inv, lines, std::nullopt, company(), std::nullopt));
    }
}
void BM_QtLetterNoLogo(benchmark::State& state) {
    const auto lines = items(20);
    for (auto _ : state) benchmark::DoNotOptimize(qtLetter(lines, nullptr));
}
void BM_OurLetterLogo(benchmark::State& state) {
    const auto lines = items(20);
    const InvoiceRecord inv = invoice(20);
    const InvoiceDesignConfig design;
    // Generated before the loop, so filling the 360000 bytes is not measured.
    const LetterLogo logo = logo600x200();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LetterPdfWriter::buildProfessionalA4PdfBytes(
            customer(), design, inv, lines, std::nullopt, company(), logo));
    }
}
void BM_QtLetterLogo(benchmark::State& state) {
    const auto lines = items(20);
    // The conversion to QImage is also done ahead of the loop. What remains timed is drawing and
    // embedding.
    const QImage image = imageOf(logo600x200());
    for (auto _ : state) benchmark::DoNotOptimize(qtLetter(lines, &image));
}

#ifdef KASSOLTO_HAVE_HPDF
void BM_HaruLetterNoLogo(benchmark::State& state) {
    const auto lines = items(20);
    for (auto _ : state) benchmark::DoNotOptimize(haruLetter(lines, nullptr));
}
void BM_HaruLetterLogo(benchmark::State& state) {
    const auto lines = items(20);
    const LetterLogo logo = logo600x200();
    for (auto _ : state) benchmark::DoNotOptimize(haruLetter(lines, &logo));
}
// The function names are also the keys by which main() asks the reporter for results, so a renamed
// benchmark needs the same change there.
BENCHMARK(BM_HaruLetterNoLogo)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HaruLetterLogo)->Repetitions(9)->ReportAggregatesOnly(true);
#endif

void BM_XRechnungRoundTrip(benchmark::State& state) {
    const auto lines = items(20);
    const InvoiceRecord inv = invoice(20);
    // A fixed time keeps the parser's input the same whatever day the benchmark runs.
    const FixedClock clock(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    for (auto _ : state) {
        // Each iteration writes the XML and reads it back, so the figure covers both directions.
        const QString xml = EInvoiceService::generateXRechnungXml(customer(), inv, lines, company(), QString());
        benchmark::DoNotOptimize(EInvoiceService::parseEInvoiceXmlString(xml, clock));
    }
}
void BM_LibXml2RoundTripBytes(benchmark::State& state) {
    // The document is written once, before timing starts. The loop measures libxml2's parsing
    // alone, on UTF-8 bytes.
    const QByteArray bytes =
        EInvoiceService::generateXRechnungXml(customer(), invoice(20), items(20), company(), QString()).toUtf8();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "x.xml", nullptr, 0);
        benchmark::DoNotOptimize(doc);
        // The tree has to be freed in every iteration, or memory would grow with the iteration
        // count. The freeing is timed too.
        xmlFreeDoc(doc);
    }
}

QString withAttachment() {
    QString xml = EInvoiceService::generateXRechnungXml(customer(), invoice(20), items(20), company(), QString());
    // 150 KiB are 153600 bytes, which Base64 turns into 204800 characters. That text makes up most
    // of the document.
    QByteArray payload(150 * 1024, '\0');
    for (int i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 31) % 256);
    const QString reference =
        QStringLiteral("\n  <cac:AdditionalDocumentReference>\n    <cbc:ID>Anlage-1</cbc:ID>\n"
                       "    <cac:Attachment>\n      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" "
                       "filename=\"anlage.pdf\">") +
        QString::fromLatin1(payload.toBase64()) +
        QStringLiteral("</cbc:EmbeddedDocumentBinaryObject>\n    </cac:Attachment>\n"
                       "  </cac:AdditionalDocumentReference>");
    // The search text includes the line break and the two-space indent, so it depends on the
    // generator's exact formatting. The new block begins with its own line break and ends without
    // one, which keeps the next element on a line of its own.
    xml.insert(xml.indexOf(QLatin1String("\n  <cac:AccountingSupplierParty>")), reference);
    return xml;
}
void BM_ReadWithAttachment(benchmark::State& state) {
    const QString xml = withAttachment();
    const FixedClock clock(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    // Reports the UTF-8 size, the number of bytes the libxml2 counterpart parses, rather than the
    // length of the UTF-16 string.
    state.counters["bytes"] = static_cast<double>(xml.toUtf8().size());
    for (auto _ : state) benchmark::DoNotOptimize(EInvoiceService::parseEInvoiceXmlString(xml, clock));
}
void BM_LibXml2WithAttachment(benchmark::State& state) {
    const QByteArray bytes = withAttachment().toUtf8();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "x.xml", nullptr, 0);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

BENCHMARK(BM_OurLetterNoLogo)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtLetterNoLogo)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_OurLetterLogo)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtLetterLogo)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_XRechnungRoundTrip)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibXml2RoundTripBytes)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadWithAttachment)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibXml2WithAttachment)->Repetitions(9)->ReportAggregatesOnly(true);

// CPU time: other builds share the machine, and none of these wait for I/O. Without a target,
// a peer figure with both sides' times.
void printCpuRatio(const CollectingReporter& reporter, const char* label, const char* ours,
                   const char* other, double target) {
    const auto r = reporter.cpuRatio(ours, other);
    // Without a result for the pair, no line is printed and the remaining ratios still follow.
    if (!r) return;
    if (target > 0) {
        printRatio(label, r, target);
    } else {
        // The times arrive in nanoseconds; dividing by 1e3 gives microseconds, so 250000 prints as
        // 250.0.
        std::printf("ratio %s = %.2f (%.1f us against %.1f us)\n", label, r->value, r->ours / 1e3,
                    r->base / 1e3);
    }
}

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto::bench;
    // Lets the program run without a display but respects a platform the user has chosen. It must
    // come before QGuiApplication, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchOptions options = initBench(argc, argv, 0);
    // Qt keeps references to argc and argv, so options must live longer than app; declaring it
    // first ensures that.
    QGuiApplication app(options.argc, options.argv.data());  // QPdfWriter needs fonts
    xmlInitParser();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef KASSOLTO_HAVE_HPDF
    // A target of 1.0 stands for equal CPU time on both sides.
    printCpuRatio(reporter, "letter without logo / libharu", "BM_OurLetterNoLogo",
                  "BM_HaruLetterNoLogo", 1.0);
    printCpuRatio(reporter, "letter with 600x200 logo / libharu", "BM_OurLetterLogo",
                  "BM_HaruLetterLogo", 1.0);
#else
    std::printf("built without libharu (apt-get install libhpdf-dev): its comparison is skipped\n");
#endif
    // Peer figures: QPdfWriter embeds a font subset, so it does more work.
    printCpuRatio(reporter, "letter without logo / QPdfWriter (peer)", "BM_OurLetterNoLogo",
                  "BM_QtLetterNoLogo", 0);
    printCpuRatio(reporter, "letter with 600x200 logo / QPdfWriter (peer)", "BM_OurLetterLogo",
                  "BM_QtLetterLogo", 0);
    // The target of 4.0 relates writing plus reading on our side to parsing alone on the other.
    printCpuRatio(reporter, "XRechnung write+read / libxml2 parse", "BM_XRechnungRoundTrip",
                  "BM_LibXml2RoundTripBytes", 4.0);
    printCpuRatio(reporter, "200 KB XRechnung read / libxml2 parse", "BM_ReadWithAttachment",
                  "BM_LibXml2WithAttachment", 0);
    // Releases libxml2's global state, so it may run only after the last parse.
    xmlCleanupParser();
    benchmark::Shutdown();
    return 0;
}
