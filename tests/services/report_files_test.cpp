/*
 * Checks the two export files, the DATEV booking batch and the ELSTER XML, byte by byte and by
 * reading them back. Bookings or form fields go through the reporting service into a temporary
 * folder. The written bytes are compared with a full expected text, then split or parsed again to
 * show that the structure survives awkward input. Creation time and year are passed in, which
 * keeps the output repeatable. Where iconv or xmllint is installed, it gives a second opinion. The
 * last test covers paths that cannot be written.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "models/errors.h"
#include "services/file_text.h"
#include "services/reporting_service.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// A fixed moment, because both formats contain the creation time. The 123 milliseconds appear in
// both: 20250615103000123 in DATEV and 10:30:00.123 in the XML.
const QDateTime kCreatedAt(QDate(2025, 6, 15), QTime(10, 30, 0, 123));

JournalEntry booking(const char* doc, const char* date, const char* debit, const char* credit,
                     double gross, const char* taxCase, double rate, const char* text,
                     bool locked = false) {
    JournalEntry e;
    e.docNumber = s(doc);
    e.bookingDate = s(date);
    // The document date follows the booking date, so a test sets one date per entry.
    e.documentDate = e.bookingDate;
    e.debitAccount = s(debit);
    e.creditAccount = s(credit);
    e.grossAmount = gross;
    e.taxRate = rate;
    e.taxCase = s(taxCase);
    e.description = s(text);
    e.isLocked = locked;
    return e;
}

// Splits a DATEV line at the semicolons outside quotes ("" inside quotes is one quote).
QStringList datevFields(const QString& line) {
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            // A doubled quote counts as content inside quotes alone. An empty field "" therefore
            // opens and closes normally.
            if (quoted && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current += c;
                // Skips the second quote of the pair, which would otherwise end the field.
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char(';') && !quoted) {
            fields.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no semicolon behind it. A line that ends with one therefore yields an
    // empty last field, and n separators give n + 1 fields.
    fields.append(current);
    return fields;
}

// Lets the optional checks run just where the program is on the search path.
bool hasTool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Builds on the storage fixture for its database and adds a temporary folder for the exported
// files.
class ReportFilesTest : public StorageTest {
  protected:
    const std::vector<AccountItem>& skr03() {
        // Reads the chart on first use and keeps it, so the returned reference stays valid for the
        // rest of the test.
        if (m_skr03.empty()) m_skr03 = db().getAccounts(QStringLiteral("SKR03"));
        return m_skr03;
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        // A file that cannot be opened gives empty bytes, so the comparison with the expected text
        // fails instead of the helper.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    // The folder and the files in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    std::vector<AccountItem> m_skr03;
};

TEST_F(ReportFilesTest, DatevFileMatchesTheGoldenBytes) {
    // Each entry brings its own trouble: a locked expense, a negative amount with a long dash and
    // a semicolon, a month with one digit, quotes with line breaks in the text, and an amount that
    // is zero but for a rounding rest. The last one, -(0.1 + 0.2 - 0.3), is about -5.6e-17.
    const std::vector<JournalEntry> entries = {
        booking("BU-2025-0007", "2025-03-05", "4930", "1200", 119.0, "STANDARD", 19, "Büromaterial",
                true),
        booking("BU-2025-0008", "2025-04-01", "1200", "8400", -119.0, "STANDARD", 19,
                "Storno – Rechnung; 100 €"),
        booking("BU-2025-0009", "2025-3-05", "1200", "8336", 500.0, "REVERSE_CHARGE", 0,
                "EU-Leistung"),
        booking("BU\"10", "2025/01/01", "3123", "1200", 1000.0, "REVERSE_CHARGE", 0,
                "Fachbuch \"X\"\nTeil\t2"),
        booking("BU-2025-0011", "2025-12-31", "4930", "1200", -(0.1 + 0.2 - 0.3), "EXEMPT", 7,
                "Rest"),
    };
    const QString file = path("EXTF.csv");
    // The export returns the path it wrote to.
    EXPECT_EQ(ReportingService::exportDatevBuchungsstapelCsv(entries, skr03(), CompanySettings{},
                                                             file, 2025, kCreatedAt),
              file);
    // Amounts are written without sign, and S or H carries it: -119 becomes 119,00 with H. The
    // rounding rest prints as 0,00 but still gets H. The document date is day then month without
    // padding, so 2025-3-05 gives 053. In the text, quotes turn into apostrophes and breaks into
    // blanks, while the document number keeps its quote, doubled. The f after \xe4 is written as
    // \x66, because a plain f would be read as part of the hex escape.
    const QByteArray expected =
        "\"EXTF\";700;21;\"Buchungsstapel\";12;20250615103000123;;\"KQ\";\"Kassolto\";\"\";10001;"
        "10001;20250101;4;20250101;20251231;\"Export 2025\";\"KQ\";1;0;0;\"EUR\";;;;\"\";\"03\";;\n"
        "Umsatz (ohne Soll/Haben-Kz);Soll/Haben-Kennzeichen;WKZ Umsatz;Kurs;Basis-Umsatz;"
        "WKZ Basis-Umsatz;Konto;Gegenkonto (ohne BU-Schl\xfcssel);BU-Schl\xfcssel;Belegdatum;"
        "Belegfeld 1;Belegfeld 2;Skonto;Buchungstext;Postensperre;Diverse Adressnummer;"
        "Gesch\xe4\x66tspartnerbank;Sachverhalt;Zinssperre;Beleglink;Beleginfo - Art 1;"
        "Beleginfo - Inhalt 1;Festschreibung\n"
        "119,00;\"S\";\"EUR\";;;;4930;1200;\"9\";0503;\"BU-2025-0007\";;;\"B\xfcromaterial\";0;;;;;"
        ";"
        "\"Beleg\";\"BU-2025-0007\";1\n"
        "119,00;\"H\";\"EUR\";;;;1200;8400;\"3\";0104;\"BU-2025-0008\";;;"
        "\"Storno - Rechnung; 100 \x80\";0;;;;;;\"Beleg\";\"BU-2025-0008\";0\n"
        "500,00;\"S\";\"EUR\";;;;1200;8336;\"\";053;\"BU-2025-0009\";;;\"EU-Leistung\";0;;;;;;"
        "\"Beleg\";\"BU-2025-0009\";0\n"
        "1000,00;\"S\";\"EUR\";;;;3123;1200;\"94\";0101;\"BU\"\"10\";;;\"Fachbuch 'X' Teil "
        "2\";0;;;;;;"
        "\"Beleg\";\"BU\"\"10\";0\n"
        "0,00;\"H\";\"EUR\";;;;4930;1200;\"8\";3112;\"BU-2025-0011\";;;\"Rest\";0;;;;;;"
        "\"Beleg\";\"BU-2025-0011\";0\n";
    const QByteArray written = readAll(file);
    EXPECT_EQ(written, expected);

    // The byte comparison covers these three as well, but here a failure names the broken rule: no
    // byte order mark, line feeds alone, no negative zero.
    EXPECT_FALSE(written.startsWith("\xef\xbb\xbf"));
    EXPECT_FALSE(written.contains('\r'));
    EXPECT_FALSE(written.contains("-0,00"));
    const QStringList lines = QString::fromLatin1(written).split(QLatin1Char('\n'));
    // Header line, column line, five bookings and the empty rest.
    ASSERT_EQ(lines.size(), 2 + 5 + 1);  // the last line feed leaves one empty part
    // The header has its own field count, and each line from the column names on has 23.
    EXPECT_EQ(datevFields(lines[0]).size(), 29);
    for (int i = 1; i < lines.size() - 1; ++i) EXPECT_EQ(datevFields(lines[i]).size(), 23) << i;
    EXPECT_EQ(datevFields(lines[5])[10], s("BU\"10"));

    if (hasTool("iconv")) {
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1252"),
                                              QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
        ASSERT_TRUE(iconv.waitForFinished(10000));
        // Exit code 0 means iconv could convert every byte from CP1252, and the euro sign checks
        // that \x80 was the right one.
        EXPECT_EQ(iconv.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(iconv.readAllStandardOutput()).contains(s("100 €")));
    }
}

TEST_F(ReportFilesTest, DatevHeaderAndKeysFollowChartAndTaxMode) {
    CompanySettings settings;
    settings.chartOfAccounts = QStringLiteral("SKR04");
    settings.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    const std::vector<AccountItem> skr04 = db().getAccounts(QStringLiteral("SKR04"));
    // The bookings are dated 2025 while the export below is asked for 2024, so the header dates
    // can come from the year argument alone.
    const std::vector<JournalEntry> entries = {
        booking("A", "2025-08-01", "1800", "4400", 119.0, "STANDARD", 19, "Erlös"),
        booking("B", "2025-08-02", "5923", "1800", 100.0, "REVERSE_CHARGE", 0, "RC"),
        booking("C", "2025-08-03", "1800", "4185", 0.0, "KLEINUNTERNEHMER", 0, "Null")};
    const QStringList lines = QString::fromLatin1(ReportingService::buildDatevBuchungsstapelCsv(
                                                      entries, skr04, settings, 2024, kCreatedAt))
                                  .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    const QStringList header = datevFields(lines[0]);
    EXPECT_EQ(header[14], s("20240101"));  // the whole year, whatever the period
    EXPECT_EQ(header[15], s("20241231"));
    EXPECT_EQ(header[26], s("04"));
    // In this tax mode entry A has no key, although it is a STANDARD booking at 19 %.
    EXPECT_EQ(datevFields(lines[2])[8], s(""));
    EXPECT_EQ(datevFields(lines[3])[8], s("94"));  // recipient's reverse charge, also § 19
    // Exactly zero counts as S, unlike the tiny negative amount of the golden file, which gets H.
    EXPECT_EQ(datevFields(lines[4]).mid(0, 2), (QStringList{s("0,00"), s("S")}));

    const QByteArray empty =
        ReportingService::buildDatevBuchungsstapelCsv({}, skr04, settings, 2025, kCreatedAt);
    // Without bookings the header and the column line are still written.
    EXPECT_EQ(empty.count('\n'), 2);
}

// A control character in a document number (the mass import takes "RE<TAB>7") must not split
// the record: every line keeps the column line's field count.
TEST_F(ReportFilesTest, DatevDocumentNumbersWithControlCharactersKeepTheRecordWhole) {
    struct Case {
        const char* doc;
        const char* written;
    };
    // Each control character becomes one blank, so \r\n leaves two. The last literal is split
    // after \x1f because the following digits would otherwise extend the hex escape.
    const std::vector<Case> cases = {
        {"RE\t7", "RE 7"}, {"RE\n8", "RE 8"}, {"RE\r\n9", "RE  9"}, {"RE\"\x1f" "10", "RE\" 10"}};
    std::vector<JournalEntry> entries;
    for (const Case& c : cases) {
        entries.push_back(booking(c.doc, "2025-05-02", "1200", "8400", 119.0, "STANDARD", 19,
                                  "Zeile\teins\nzwei"));
    }
    const QByteArray bytes = ReportingService::buildDatevBuchungsstapelCsv(
        entries, skr03(), CompanySettings{}, 2025, kCreatedAt);
    // The cast is needed where char is signed: CP1252 bytes above 127 would be negative and fail
    // the comparison.
    for (const char c : bytes) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    // Takes off the empty part behind the final line feed, so the remaining lines are header,
    // columns and one record per case.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 2 + static_cast<int>(cases.size()));
    // The column line sets the measure for the records below it.
    const qsizetype columns = datevFields(lines[1]).size();
    EXPECT_EQ(columns, 23);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].written);
        const QStringList fields = datevFields(lines[static_cast<int>(i) + 2]);
        // Asserted before the fields are read by position, since a split record would have too
        // few.
        ASSERT_EQ(fields.size(), columns);
        // The document number is written twice per record, and both places have to be treated
        // alike.
        EXPECT_EQ(fields[10], s(cases[i].written));  // Belegfeld 1
        EXPECT_EQ(fields[21], s(cases[i].written));  // Beleginfo - Inhalt 1
        EXPECT_EQ(fields[13], s("Zeile eins zwei"));
    }
}

TEST(DatevBuKeyTest, OutputKeysOnExpensesBecomeInputKeys) {
    struct Case {
        const char* ruleKey;
        bool revenue;
        bool expense;
        const char* expected;
    };
    // The swap from 3 to 9 and 2 to 8 happens for an expense account without a revenue account.
    // With both or neither, the key stays. 94 goes the other way: it is dropped for revenue alone
    // and kept in the other combinations. An empty key stays empty.
    const std::vector<Case> cases = {
        {"3", false, true, "9"},    {"2", false, true, "8"},   {"3", true, false, "3"},
        {"2", true, false, "2"},    {"3", true, true, "3"},    {"3", false, false, "3"},
        {"94", true, false, ""},    {"94", false, true, "94"}, {"94", true, true, "94"},
        {"94", false, false, "94"}, {"", false, true, ""},     {"", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ruleKey << c.revenue << c.expense);
        EXPECT_EQ(filetext::mappedDatevBuKey(s(c.ruleKey), c.revenue, c.expense), s(c.expected));
    }
}

TEST_F(ReportFilesTest, ElsterXmlMatchesTheGoldenBytes) {
    CompanySettings settings;
    // Contains all five characters that XML escapes, plus \x01, which XML 1.0 does not allow even
    // in escaped form.
    settings.companyName = s("Müller & Söhne <GmbH> \"A\" 'B'\x01");
    settings.ownerName = s("Jörg Müller");
    settings.taxNumber = QStringLiteral("048/123/45678");
    settings.vatId = QString();
    // The first field has a hint and an ordinary amount. The second has no hint and the same tiny
    // negative rest as in the DATEV test.
    const std::vector<ElsterFormField> fields = {
        {QStringLiteral("USTVA"), QStringLiteral("KZ 81"), s("Umsätze 19 %"), s("Hinweis & mehr"),
         1234.5, QStringLiteral("1234,50"), false},
        {QStringLiteral("EUER_ERGEBNIS"), QStringLiteral("Zeile 96"), s("Gewinn"), QString(),
         -(0.1 + 0.2 - 0.3), QStringLiteral("0,00"), true},
    };
    const QString file = path("ELSTER.xml");
    EXPECT_EQ(ReportingService::exportElsterXml(fields, QStringLiteral("Q2"),
                                                s("2. Quartal (Apr–Jun) 2025"), settings, file,
                                                2025, kCreatedAt),
              file);
    // The amount is written twice: from the number with a dot and two decimals, and as the ready
    // German text with a comma. The rounding rest gives 0.00 without a minus sign. An empty hint
    // leaves its element out, whereas the empty VAT id keeps an empty element.
    const QByteArray expected =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ElsterTransferpaket version=\"1.0\" software=\"Kassolto\" "
            "erstelltAm=\"2025-06-15T10:30:00.123\">\n"
            "  <Steuerpflichtiger>\n"
            "    <Unternehmen>Müller &amp; Söhne &lt;GmbH&gt; &quot;A&quot; &apos;B&apos;"
            "</Unternehmen>\n"
            "    <Inhaber>Jörg Müller</Inhaber>\n"
            "    <Steuernummer>048/123/45678</Steuernummer>\n"
            "    <UStIdNr></UStIdNr>\n"
            "    <Besteuerungsart>REGEL</Besteuerungsart>\n"
            "    <Kontenrahmen>SKR03</Kontenrahmen>\n"
            "  </Steuerpflichtiger>\n"
            "  <Zeitraum>\n"
            "    <Jahr>2025</Jahr>\n"
            "    <PeriodeCode>Q2</PeriodeCode>\n"
            "    <Bezeichnung>2. Quartal (Apr–Jun) 2025</Bezeichnung>\n"
            "  </Zeitraum>\n"
            "  <FormularKennzahlen>\n"
            "    <Feld bereich=\"USTVA\" kennzahl=\"KZ 81\">\n"
            "      <Bezeichnung>Umsätze 19 %</Bezeichnung>\n"
            "      <WertBetrag>1234.50</WertBetrag>\n"
            "      <WertElsterFormat>1234,50</WertElsterFormat>\n"
            "      <Hinweis>Hinweis &amp; mehr</Hinweis>\n"
            "    </Feld>\n"
            "    <Feld bereich=\"EUER_ERGEBNIS\" kennzahl=\"Zeile 96\">\n"
            "      <Bezeichnung>Gewinn</Bezeichnung>\n"
            "      <WertBetrag>0.00</WertBetrag>\n"
            "      <WertElsterFormat>0,00</WertElsterFormat>\n"
            "    </Feld>\n"
            "  </FormularKennzahlen>\n"
            "</ElsterTransferpaket>\n")
            .toUtf8();
    const QByteArray written = readAll(file);
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(written.startsWith("\xef\xbb\xbf"));

    if (hasTool("xmllint")) {
        // With --noout xmllint just parses the file, and an exit code other than 0 reports an
        // error in it.
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}),
                  0);
    }
    QXmlStreamReader reader(written);
    QString company;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Unternehmen")) {
            // readElementText resolves the entities, so the name can be compared in its original
            // form.
            company = reader.readElementText();
        }
    }
    // The loop also ends on a parse error, so reaching the end proves nothing until this check.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // The name comes back unchanged apart from the control character, which was left out.
    EXPECT_EQ(company, s("Müller & Söhne <GmbH> \"A\" 'B'"));
}

TEST_F(ReportFilesTest, ElsterXmlOfAnEmptySheetIsWellFormedWithoutNegativeZeros) {
    // The tax lines are computed first, because the transfer sheet takes them as input. Without
    // bookings they are all that feeds it besides default settings.
    const UstvaResult ustva = ReportingService::computeUstva(skr03(), {});
    const std::vector<ElsterFormField> fields = ReportingService::computeElsterTransferSheet(
        {}, {}, CompanySettings{}, ustva.lines, 2025);
    const QString file = path("empty.xml");
    ReportingService::exportElsterXml(fields, QStringLiteral("YEAR"), s("Gesamtes Jahr 2025"),
                                      CompanySettings{}, file, 2025, kCreatedAt);
    const QByteArray written = readAll(file);
    // The blank after Feld restricts the count to opening tags. All 13 fields are present even
    // when there is nothing to report.
    EXPECT_EQ(written.count("<Feld "), 13);
    // Both notations are searched, since each field holds its amount with a dot and with a comma.
    EXPECT_FALSE(written.contains("-0.00"));
    EXPECT_FALSE(written.contains("-0,00"));
    if (hasTool("xmllint")) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}),
                  0);
    }
}

TEST_F(ReportFilesTest, AFailedWriteThrowsWithThePathAndLeavesNoFile) {
    // The folders in this path do not exist, and the export is expected to fail instead of
    // creating them.
    const QString missing = path("kein/Ordner/datei.csv");
    try {
        ReportingService::exportDatevBuchungsstapelCsv({}, skr03(), CompanySettings{}, missing,
                                                       2025, kCreatedAt);
        // Reached if nothing was thrown, and ends the test as failed.
        FAIL() << "no error";
    } catch (const FileSystemError& e) {
        // The error keeps the path as given, and its text form quotes it behind the German
        // message.
        EXPECT_EQ(e.path(), missing);
        EXPECT_EQ(e.textForm(), s("FileSystemException: Datei konnte nicht geschrieben werden., "
                                  "path = '") +
                                    missing + QLatin1Char('\''));
    }
    EXPECT_FALSE(QFile::exists(missing));
    // Here the path is the temporary folder itself, which cannot be opened as a file. The XML
    // export has to report that with the same error type.
    EXPECT_THROW(ReportingService::exportElsterXml({}, QStringLiteral("YEAR"), QString(),
                                                   CompanySettings{}, path("."), 2025, kCreatedAt),
                 FileSystemError);
}

}  // namespace
}  // namespace kassolto::test
