// The report PDFs:
//  - the annual EÜR report of one page (eight accounts, three assets, six VAT lines) against
//    libharu drawing the same texts, rectangles and lines on one A4 page with the same
//    base-14 fonts, not embedded (the fair side), and against QPdfWriter with QPainter (which
//    embeds a font subset, so it does more work: a peer figure only);
//  - the tax-advisor report with 300 SuSa rows.
//
//   build/bench/report_ui_bench [--quick] [google benchmark flags]

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <string>

#ifdef KASSOLTO_HAVE_HPDF
#include <hpdf.h>

#include "haru_bytes.h"
#endif

#include "bench_report.h"
#include "models/money.h"
#include "services/annual_euer_report.h"
#include "services/reporting_service.h"
#include "services/tax_advisor_report.h"

namespace kassolto::bench {
namespace {

// Fills one synthetic year with figures, renders the annual report from it, and parses the PDF's
// content stream back into a list of drawing steps. The QPdfWriter and libharu painters replay
// that list, so their timings rest on the parse picking up what the report drew. The registered
// benchmarks capture the year, the steps and the report closure by reference from main's stack and
// run before main returns. Ratios are then looked up by benchmark name, so a name has to be
// spelled the same at registration and at lookup.
QString u(const char* text) { return QString::fromUtf8(text); }

// Input for both reports. The three sums at the end are derived from accounts and have to be kept
// in step with them.
struct Year {
    std::vector<EuerAccountDetailRow> accounts;
    std::vector<AssetItem> assets;
    std::vector<UstvaLineSummary> ustva;
    std::vector<BwaMonthRow> bwa;
    std::vector<SusaAccountRow> susa;
    CompanySettings settings;
    double income = 0, expense = 0, profit = 0;
};

// Derives every figure from loop indices, so each run of the program renders the same input.
Year benchYear() {
    Year y;
    for (int i = 0; i < 8; ++i) {
        // Rows 0 to 2 are income (8300 to 8302), rows 3 to 7 expenses (4903 to 4907). With net
        // amounts from 1000.00 to 1962.15 the income sums to 3412.35 and the expenses to 8436.25.
        const bool income = i < 3;
        const double net = 1000.0 + 137.45 * i;
        y.accounts.push_back(
            {QString::number(income ? 8300 + i : 4900 + i),
             u(income ? "Erlöse 19 % USt " : "Bürobedarf und Porto ") + QString::number(i),
             u(income ? "Anlage EÜR Zeile 14" : "Anlage EÜR Zeile 37"),
             u(income ? "INCOME" : "EXPENSE"), 3 + i, net, net * 0.19, net * 1.19});
        (income ? y.income : y.expense) += net;
    }
    // Rounding removes the binary residue of the summed doubles. The year ends in a loss of
    // 5023.90.
    y.profit = money::roundCents(y.income - y.expense);
    for (int i = 0; i < 3; ++i) {
        AssetItem a;
        a.assetNumber = u("INV-00") + QString::number(i + 1);
        a.name = u("Anlagegut ") + QString::number(i + 1);
        // The literal 0 before the month works only while i + 2 has one digit. The dates run from
        // 2024-02-15 to 2024-04-15.
        a.purchaseDate = QStringLiteral("2024-0%1-15").arg(i + 2);
        a.acquisitionNet = 1500.0 + 500 * i;
        y.assets.push_back(a);
    }
    for (const char* code : {"81", "86", "21", "46", "66", "83"}) {
        y.ustva.push_back(
            {u(code), u("Steuerpflichtige Umsätze zum Steuersatz von 19 %"), 5000.0, 950.0});
    }
    // Each row agrees with itself: 1000 less 200 is 800, and less another 300 is 500.
    for (int m = 1; m <= 12; ++m) {
        y.bwa.push_back({QStringLiteral("Monat %1").arg(m), 1000.0, 200.0, 800.0, 300.0, 500.0});
    }
    // The last figure is the first less the second, so row 299 holds 399, 50 and 349.
    for (int i = 0; i < 300; ++i) {
        y.susa.push_back({QString::number(1000 + i), u("Sachkonto Ü ") + QString::number(i),
                          100.0 + i, 50.0, 50.0 + i});
    }
    y.settings.companyName = u("Müller Bench GmbH");
    y.settings.street = u("Hauptstraße 1");
    return y;
}

// One drawing step of the annual report's page, read back from its content stream.
struct DrawOp {
    enum Kind { Text, Rect, Line } kind = Text;
    // PDF points, with y counting up from the bottom of the page. For a Line, w is the x of the
    // end point and not a width, and h stays 0.
    double x = 0, y = 0, w = 0, h = 0, size = 0;
    bool bold = false;
    QString text;
};

// Reads the first stream in the file, which has to be the uncompressed page content with one
// complete drawing step per line. Steps keep their order, because later ones paint over earlier
// ones.
std::vector<DrawOp> pageOps(const QByteArray& pdf) {
    // 7 is the length of "stream\n", so start is the first content byte.
    const qsizetype start = pdf.indexOf("stream\n") + 7;
    const qsizetype end = pdf.indexOf("\nendstream", start);
    std::vector<DrawOp> ops;
    for (const QByteArray& line : pdf.mid(start, end - start).split('\n')) {
        // Splitting keeps empty parts, so the fixed positions below hold only with exactly one
        // space between tokens.
        const QList<QByteArray> t = line.split(' ');
        DrawOp op;
        if (line.startsWith("BT ")) {
            op.bold = line.contains("/F2");
            // A line shaped like "BT 0 0 0 rg /F1 9 Tf 1 0 0 1 40 800 Tm" fits these positions:
            // size 9, x 40, y 800.
            op.size = t[6].toDouble();
            op.x = t[12].toDouble();
            op.y = t[13].toDouble();
            const QByteArray hex =
                line.mid(line.indexOf('<') + 1, line.indexOf('>') - line.indexOf('<') - 1);
            // Latin-1 maps each byte to the code point of the same value, so toLatin1 in haruPdf
            // gets the same bytes back.
            op.text = QString::fromLatin1(QByteArray::fromHex(hex));
        } else if (line.endsWith(" re f") || line.endsWith(" re B")) {
            op.kind = DrawOp::Rect;
            // Counting from the end makes the position independent of what precedes the rectangle.
            // "10 20 30 40 re f" has n = 6, so x is t[0] and the height t[3].
            const qsizetype n = t.size();
            op.x = t[n - 6].toDouble();
            op.y = t[n - 5].toDouble();
            op.w = t[n - 4].toDouble();
            op.h = t[n - 3].toDouble();
        } else if (line.endsWith(" l S")) {
            op.kind = DrawOp::Line;
            // The end point's y is not read: a line is taken to be level.
            op.x = t[5].toDouble();
            op.y = t[6].toDouble();
            op.w = t[8].toDouble();
        } else {
            continue;
        }
        ops.push_back(op);
    }
    return ops;
}

// Sets up a new writer on each call, so document setup and font embedding belong to the measured
// time.
QByteArray qtPdf(const std::vector<DrawOp>& ops) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dpi one painter unit is one PDF point, so the steps need no scaling.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont regular(QStringLiteral("Helvetica"));
    QFont bold = regular;
    bold.setBold(true);
    // Height of A4 in points. The painter's y grows downwards, so each y is flipped: 800 becomes
    // 41.89.
    const double top = 841.89;
    for (const DrawOp& op : ops) {
        switch (op.kind) {
            case DrawOp::Text: {
                QFont& font = op.bold ? bold : regular;
                // Both fonts are reused between steps, so the size is set before each text.
                font.setPointSizeF(op.size);
                painter.setFont(font);
                painter.setPen(QColor(26, 36, 51));
                painter.drawText(QPointF(op.x, top - op.y), op.text);
                break;
            }
            case DrawOp::Rect:
                // The step's y is the bottom edge while QRectF wants the top one, hence the extra
                // subtraction of the height.
                painter.fillRect(QRectF(op.x, top - op.y - op.h, op.w, op.h),
                                 QColor(237, 242, 250));
                break;
            case DrawOp::Line:
                painter.setPen(QPen(QColor(217, 224, 235), 0.4));
                painter.drawLine(QPointF(op.x, top - op.y), QPointF(op.w, top - op.y));
                break;
        }
    }
    // Finishes the PDF into the buffer. Left to the painter's destructor, this could happen after
    // the return value has been formed.
    painter.end();
    return bytes;
}

#ifdef KASSOLTO_HAVE_HPDF
// The same page from libharu with the same base-14 fonts, not embedded, in WinAnsi, and
// uncompressed like ours: the plainest writer doing the same work.
QByteArray haruPdf(const std::vector<DrawOp>& ops) {
    // With no error handler given, libharu reports failure through return values. A null document
    // yields an empty array.
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (!pdf) return {};
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
    for (const DrawOp& op : ops) {
        switch (op.kind) {
            case DrawOp::Text: {
                const QByteArray text = op.text.toLatin1();
                // libharu accepts text output only between BeginText and EndText, and path drawing
                // only outside them, so each text step closes its own block.
                HPDF_Page_BeginText(page);
                HPDF_Page_SetFontAndSize(page, op.bold ? bold : regular,
                                         static_cast<HPDF_REAL>(op.size));
                HPDF_Page_SetRGBFill(page, 26 / 255.0f, 36 / 255.0f, 51 / 255.0f);
                HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(op.x),
                                  static_cast<HPDF_REAL>(op.y), text.constData());
                HPDF_Page_EndText(page);
                break;
            }
            case DrawOp::Rect:
                // Texts and rectangles share the page's fill colour, so each step sets its own.
                // Its y needs no flip, since libharu also counts from the bottom.
                HPDF_Page_SetRGBFill(page, 237 / 255.0f, 242 / 255.0f, 250 / 255.0f);
                HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(op.x),
                                    static_cast<HPDF_REAL>(op.y), static_cast<HPDF_REAL>(op.w),
                                    static_cast<HPDF_REAL>(op.h));
                HPDF_Page_Fill(page);
                break;
            case DrawOp::Line:
                HPDF_Page_SetLineWidth(page, 0.4f);
                HPDF_Page_SetRGBStroke(page, 217 / 255.0f, 224 / 255.0f, 235 / 255.0f);
                HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(op.x), static_cast<HPDF_REAL>(op.y));
                HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(op.w), static_cast<HPDF_REAL>(op.y));
                HPDF_Page_Stroke(page);
                break;
        }
    }
    return haruDocumentBytes(pdf);
}
#endif

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto;
    using namespace kassolto::bench;
    BenchOptions options = initBench(argc, argv, 0);
    const bool quick = options.quick;
    // Has to precede the application object, which picks the platform on construction. A value set
    // by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(options.argc, options.argv.data());

    const Year year = benchYear();
    // A fixed time keeps the report's content independent of when the benchmark runs.
    const QDateTime at(QDate(2025, 6, 15), QTime(10, 30));
    const EuerResult euer{.accountDetails = year.accounts,
                          .lines = {},
                          .profitNet = year.profit,
                          .totalExpenseNet = year.expense,
                          .totalIncomeNet = year.income};
    const auto annual = [&] {
        return buildDetailedAnnualEuerPdf(euer, year.assets, false, u("Gesamtes Jahr 2025"),
                                          year.settings, 40, year.ustva, 2025, at);
    };
    const QByteArray sample = annual();
    // pageOps reads one stream only, so with more pages the other writers would draw less than the
    // report. The space after the 1 keeps counts such as 12 from matching.
    if (!sample.contains("/Count 1 ")) {
        std::fprintf(stderr, "the annual report is not one page\n");
        return 1;
    }
    const std::vector<DrawOp> ops = pageOps(sample);
    std::printf("annual report: %zu drawing steps, %lld bytes\n", ops.size(),
                static_cast<long long>(sample.size()));

    const auto setUp = [quick](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (quick) {
            b->MinTime(0.01)->Repetitions(1);
        } else {
            b->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
        }
    };
    setUp(benchmark::RegisterBenchmark("annualEuerPdf", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(annual().size());
    }));
    setUp(benchmark::RegisterBenchmark("qPdfWriterSamePage", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(qtPdf(ops).size());
    }));
#ifdef KASSOLTO_HAVE_HPDF
    std::printf("libharu draws the same page: %lld bytes\n",
                static_cast<long long>(haruPdf(ops).size()));
    setUp(benchmark::RegisterBenchmark("libharuSamePage", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(haruPdf(ops).size());
    }));
#else
    std::printf("built without libharu (apt-get install libhpdf-dev): its comparison is skipped\n");
#endif
    // The month rows and the 300 account rows are used by this report only.
    setUp(benchmark::RegisterBenchmark("taxAdvisorPdf300SusaRows", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                buildTaxAdvisorBundlePdfBytes(euer, year.bwa, u("Gesamtes Jahr 2025"),
                                              year.settings, year.susa, {}, 2025, at)
                    .size());
        }
    }));
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    // Without libharu no benchmark of the second name has run, so there is no time to divide by.
    printRatio("annual EÜR PDF/libharu", reporter.ratio("annualEuerPdf", "libharuSamePage"), 1.0,
               3);
    printRatio("annual EÜR PDF/QPdfWriter (peer, embeds a font subset)",
               reporter.ratio("annualEuerPdf", "qPdfWriterSamePage"), 0.25, 3);
    // Skipped when a benchmark filter left this one out. Nanoseconds divided by 1e6 give
    // milliseconds.
    if (const auto t = reporter.nanos("taxAdvisorPdf300SusaRows")) {
        std::printf("tax-advisor PDF, 300 SuSa rows: %.3f ms\n", *t / 1e6);
    }
    return 0;
}
