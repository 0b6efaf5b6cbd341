/*
 * Checks the report summary CSV byte by byte: five layouts against golden files, then wording,
 * number format, quoting and file output. CsvFixture computes the ELSTER fields once, and its
 * build passes them on with the shared report data, so a test picks only the layout code and the
 * reverse charge sums. The expected bytes are single-byte text, with umlauts as Latin-1 codes,
 * rather than UTF-8. csvFields reads lines back as a CSV reader would, which shows that quoting
 * survives a round trip.
 */
#include "services/report_summary_csv.h"

#include <QDir>
#include <QTemporaryDir>

#include "models/errors.h"
#include "services/report_pdf_test_support.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// RFC 4180 fields of one line: ";" outside quotes separates, "" inside quotes is one quote.
QStringList csvFields(const QString& line) {
    // A doubled quote counts as text only while inside quotes, so the look-ahead must come before
    // the toggle. For example a;"b;""c""" gives two fields, a and b;"c". The last field has no
    // separator after it and is appended after the loop, so an empty line yields one empty field.
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            if (quoted && i + 1 < line.size() && line.at(i + 1) == u'"') {
                current += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u';' && !quoted) {
            fields.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    fields.append(current);
    return fields;
}

// The member f must be filled before the constructor body runs, because elster is derived from it.
struct CsvFixture {
    ReportFixture f = reportFixture();
    std::vector<ElsterFormField> elster;

    CsvFixture() {
        EuerResult euer = f.euer();
        for (const EuerAccountDetailRow& r : f.accounts) {
            // Account rows become extra EÜR lines under the key "form line – account name", the
            // same shape computeEuer gives its keys, before the transfer sheet is computed from
            // them.
            euer.lines.push_back({r.euerLine + u(" – ") + r.accountName, r.category, r.net, r.count});
        }
        elster = ReportingService::computeElsterTransferSheet(f.assets, euer, f.settings, f.ustva,
                                                              2025);
    }

    // The default tax is 19 % of the default net: 900 * 0.19 = 171.
    QByteArray build(const char* code, double rcNet = 900.0, double rcTax = 171.0) const {
        return ReportSummaryCsv::build(u(code), f.accounts, f.bwa, elster, f.susa, f.ustva, rcNet,
                                       rcTax);
    }
};

TEST(ReportSummaryCsvTest, EachLayoutMatchesItsGoldenFile) {
    const CsvFixture fx;
    for (const char* code : {"EUR", "USTVA", "ELSTER", "SUSA", "BWA"}) {
        SCOPED_TRACE(code);
        const QByteArray csv = fx.build(code);
        EXPECT_EQ(csv, goldenBytes(u("summary_") + u(code).toLower() + u(".csv"), csv));
        EXPECT_TRUE(csv.endsWith('\n'));
        EXPECT_FALSE(csv.contains('\r'));
        EXPECT_FALSE(csv.startsWith("\xef\xbb\xbf"));
    }
    // An unknown code falls back to the BWA layout instead of failing.
    EXPECT_EQ(fx.build("irgendwas"), fx.build("BWA"));
}

TEST(ReportSummaryCsvTest, LayoutDetails) {
    const CsvFixture fx;
    // A tax of minus zero has to print as 0,00, without a sign.
    const QByteArray ustva = fx.build("USTVA", 0.0, -0.0);
    EXPECT_TRUE(
        ustva.startsWith("Kennzahl;Bezeichnung;Bemessungsgrundlage Netto EUR;Steuerbetrag EUR\n"));
    EXPECT_TRUE(ustva.endsWith("\xa7 13b RC;\"Reverse Charge (19 % USt / VSt)\";0,00;0,00\n"));
    EXPECT_TRUE(
        ustva.contains("KZ 66;\"Abziehbare Vorsteuerbetr\xe4ge aus Rechnungen von anderen "
                       "Unternehmern\";6792,35;-1290,55\n"));

    // The ELSTER layout: "–" of the AVEÜR hint as "-", "€" as 0x80, value texts unchanged.
    const QByteArray elster = fx.build("ELSTER");
    EXPECT_TRUE(elster.contains("AVEUR;\"AVE\xdcR Restwert\";"));
    EXPECT_TRUE(elster.contains("\"Anlage AVE\xdcR - Restbuchwert zum 31.12.2025\"\n"));
    EXPECT_TRUE(elster.contains(" \x80)\"\n"));
    EXPECT_FALSE(elster.contains("\xe2\x80"));  // no UTF-8 left

    // An empty period: the heading alone.
    EXPECT_EQ(ReportSummaryCsv::build(u("SUSA"), {}, {}, {}, {}, {}, 0, 0),
              QByteArray("Konto;Kontobezeichnung;Soll-Summe EUR;Haben-Summe EUR;Saldo EUR\n"));
    EXPECT_EQ(ReportSummaryCsv::build(u("EUR"), {}, {}, {}, {}, {}, 0, 0),
              QByteArray("Kategorie;Konto;Kontobezeichnung;Anlage E\xdcR Zeile;Anzahl Buchungen;"
                         "Netto EUR;Steuer EUR;Brutto EUR\n"));
}

TEST(ReportSummaryCsvTest, QuotesInsideNamesAreDoubledAndReadBack) {
    std::vector<EuerAccountDetailRow> rows = {
        {u("4210"), u("Büro \"Nord\""), u("Anlage EÜR Zeile 48"), u("EXPENSE"), 2, -0.001, 0, 0},
        {u("4211"), u("„Süd“; Lager"), u("Zeile \"37\""), u("EXPENSE"), 1, 1234.5, 0, 1234.5}};
    const QByteArray csv = ReportSummaryCsv::build(u("EUR"), rows, {}, {}, {}, {}, 0, 0);
    // Splitting at line feeds works because no name here contains one. The final line feed leaves
    // an empty part, which is skipped, so the heading and two rows remain.
    const QStringList lines = QString::fromLatin1(csv).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines) EXPECT_EQ(csvFields(line).size(), 8) << line.toStdString();
    EXPECT_EQ(csvFields(lines[1]).value(2), QString::fromLatin1("B\xfcro \"Nord\""));
    EXPECT_EQ(csvFields(lines[1]).value(5), u("0,00"));  // never "-0,00"
    // The typographic quotes come out as question marks, while the semicolon stays inside its
    // quoted field.
    EXPECT_EQ(csvFields(lines[2]).value(2), u("?S\u00fcd?; Lager"));
    EXPECT_EQ(csvFields(lines[2]).value(3), u("Zeile \"37\""));
    // The last three columns are unquoted numbers, so the raw line can be cut at semicolons from
    // the end.
    EXPECT_EQ(lines[2].section(u';', -3), u("1234,50;0,00;1234,50"));
}

TEST(ReportSummaryCsvTest, WriteReplacesWholeFilesAndReportsFailures) {
    const CsvFixture fx;
    QTemporaryDir dir;
    const QString path = dir.filePath(u("Auswertung_SUSA_2025_Q1.csv"));
    writeBytes(path, "alt");
    EXPECT_EQ(ReportSummaryCsv::write(path, u("SUSA"), fx.f.accounts, fx.f.bwa, fx.elster,
                                      fx.f.susa, fx.f.ustva, 0, 0),
              path);
    // Written with sums of 0 yet equal to a build with 900 and 171: the SUSA layout does not
    // depend on the reverse charge sums.
    EXPECT_EQ(readBytes(path), fx.build("SUSA"));

    // The folder "fehlt" does not exist, so the write has to throw with the full path and leave no
    // file behind.
    const QString missing = dir.filePath(u("fehlt/datei.csv"));
    try {
        ReportSummaryCsv::write(missing, u("SUSA"), {}, {}, {}, {}, {}, 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.path(), missing);
        EXPECT_TRUE(e.textForm().startsWith(u("FileSystemException: ")));
    }
    EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
}  // namespace kassolto::test
