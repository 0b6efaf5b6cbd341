/*
 * Checks the DATEV, ELSTER and journal exports in two ways: byte for byte against stored golden
 * files, and by rules on single lines and fields. The same fixed journal, chart, settings and
 * creation time feed the builders, after entriesOfYear has picked the year. DATEV text then goes
 * through encodeDatev, while the other two are compared as UTF-8. Line indices in the checks
 * follow the order of the entries in journal(), so adding or moving one shifts both the indices
 * and the golden files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "services/csv_reading.h"
#include "services/data_exchange_export.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

using namespace kassolto::dataexchange;

// The path starts from this source file, so the golden files are read from the source tree, which
// must be present when the test runs.
QString goldenPath(const QString& name) {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
           QStringLiteral("/data_exchange_golden/") + name;
}

// Byte for byte; on a difference the actual bytes land beside /tmp for a look.
void expectGolden(const QByteArray& actual, const QString& name) {
    QFile file(goldenPath(name));
    // A golden file that cannot be opened becomes an empty array. The separate check for emptiness
    // below then fails, even if the export were empty as well.
    const QByteArray golden = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (golden != actual) {
        QFile out(QDir::tempPath() + QStringLiteral("/actual_") + name);
        if (out.open(QIODevice::WriteOnly)) out.write(actual);
    }
    EXPECT_FALSE(golden.isEmpty()) << name.toStdString();
    EXPECT_EQ(golden, actual) << name.toStdString();
}

AccountItem account(const char* number, const char* type, const char* name, const char* line) {
    AccountItem a;
    a.accountNumber = QString::fromUtf8(number);
    a.accountType = QString::fromUtf8(type);
    a.name = QString::fromUtf8(name);
    a.euerLine = QString::fromUtf8(line);
    return a;
}

// The account type matters beyond the label: 8400 as REVENUE and 4930 as EXPENSE lead to different
// DATEV keys for the same tax rate.
std::vector<AccountItem> chart() {
    return {account("1200", "BANK", "Bank", ""),
            account("4930", "EXPENSE", "Bürobedarf", "Anlage EÜR Zeile 37"),
            account("8400", "REVENUE", "Erlöse 19 % USt", "Anlage EÜR Zeile 14")};
}

// The gross amount is the sum of net and tax, so a reversal passes both negated and gets a
// negative gross as well. The document date repeats the booking date, and the lock is set by the
// caller.
JournalEntry entry(const char* doc, const char* date, const char* debit, const char* credit,
                   double net, double tax, double rate, const char* taxCase,
                   const QString& text) {
    JournalEntry e;
    e.docNumber = QString::fromUtf8(doc);
    e.bookingDate = QString::fromUtf8(date);
    e.documentDate = e.bookingDate;
    e.debitAccount = QString::fromUtf8(debit);
    e.creditAccount = QString::fromUtf8(credit);
    e.netAmount = net;
    e.taxAmount = tax;
    e.grossAmount = net + tax;
    e.taxRate = rate;
    e.taxCase = QString::fromUtf8(taxCase);
    e.description = text;
    return e;
}

std::vector<JournalEntry> journal() {
    std::vector<JournalEntry> all;
    // Packs quotes, a line break, a tab, a dash, an emoji and the euro sign into one entry, so
    // each export has to escape or replace them.
    all.push_back(entry("RE \"7\"", "2025-12-31", "1200", "8400", 100.0, 19.0, 19.0, "STANDARD",
                        QStringLiteral("Kunde \"Müller\"\nZeile\t2 – Bank 😀 €")));
    // Marks the entry just added, so it has to come before the next push_back.
    all.back().isLocked = true;
    all.push_back(entry("BU-2025-0002", "2025-11-03", "4930", "1200", 100.0, 19.0, 19.0,
                        "STANDARD", QStringLiteral("Büromaterial")));
    // Its reversal: same accounts, negated amounts.
    all.push_back(entry("BU-2025-0003", "2025-11-04", "4930", "1200", -100.0, -19.0, 19.0,
                        "STANDARD", QStringLiteral("STORNO zu BU-2025-0002: Büromaterial")));
    all.back().isLocked = true;
    all.push_back(entry("BU-2025-0004", "2025-10-01", "4930", "1200", 100.0, 7.0, 7.0, "REDUCED",
                        QStringLiteral("Fachbuch")));
    all.push_back(entry("BU-2025-0005", "2025-09-30", "4930", "1200", 50.0, 9.5, 19.0,
                        "REVERSE_CHARGE", QStringLiteral("Google Ireland Ltd – Ads")));
    // A semicolon in the document number and a text that starts like a spreadsheet formula, both
    // for the quoting rules of the exports.
    all.push_back(entry("RE;7", "2025-01-02", "1200", "8400", 10.0, 0.0, 0.0, "EXEMPT",
                        QStringLiteral("=HYPERLINK(\"http://x\")")));
    // The only entry outside 2025. The year filter must drop it, which leaves six of the seven.
    all.push_back(entry("BU-2024-0009", "2024-12-31", "1200", "8400", 50.0, 9.5, 19.0,
                        "STANDARD", QStringLiteral("Vorjahr")));
    return all;
}

// Returns a fresh value on each call, so a test can change the tax mode or chart in its own copy
// without affecting the others.
CompanySettings settings() {
    CompanySettings s;
    s.companyName = QStringLiteral("Müller \"&\" Söhne");
    s.taxNumber = QStringLiteral("12/345/67890");
    s.vatId = QStringLiteral("DE123456789");
    s.chartOfAccounts = QStringLiteral("SKR03");
    s.taxMode = QStringLiteral("REGEL");
    return s;
}

// The creation time is passed in rather than read from the clock, so the golden bytes stay the
// same on every run.
const QDateTime kCreated(QDate(2026, 1, 10), QTime(9, 8, 7, 65));

TEST(DataExchangeExport, YearFilterKeepsOrder) {
    const auto year = entriesOfYear(journal(), 2025);
    ASSERT_EQ(year.size(), 6u);
    // The entry of 31 December stays first although later ones have earlier dates: the filter
    // keeps the given order and does not sort.
    EXPECT_EQ(year.front().docNumber, u"RE \"7\""_qs);
    EXPECT_TRUE(entriesOfYear(journal(), 2023).empty());
}

TEST(DataExchangeExport, DatevGolden) {
    const QString text =
        buildDatevExtfCsv(entriesOfYear(journal(), 2025), settings(), 2025, chart(), kCreated);
    expectGolden(encodeDatev(text), QStringLiteral("datev_2025.csv"));
}

TEST(DataExchangeExport, DatevRowRules) {
    const std::vector<JournalEntry> year = entriesOfYear(journal(), 2025);
    const QStringList lines =
        buildDatevExtfCsv(year, settings(), 2025, chart(), kCreated).split(QLatin1Char('\n'));
    // Two heading lines, six entries and the empty piece after the last line break. The first
    // entry has a line break in its text, so the count also shows that it did not reach the
    // output.
    ASSERT_EQ(lines.size(), 2 + 6 + 1);
    EXPECT_EQ(lines.at(0).count(QLatin1Char(';')), 28);
    EXPECT_EQ(lines.at(1).split(QLatin1Char(';')).size(), 50);
    // Entry lines need the quote-aware split, because the document number RE;7 contains the
    // delimiter.
    for (int i = 2; i < 8; ++i) EXPECT_EQ(csv::splitCsvLine(lines.at(i), u";"_qs).size(), 50) << i;
    // The original and its reversal cancel: S and H on the same Konto.
    EXPECT_TRUE(lines.at(3).startsWith(u"119,00;\"S\";\"EUR\";;;;4930;1200;\"9\";0311;"_qs));
    // The amount is written without a sign: a gross of -100 - 19 = -119 becomes 119,00, and the H
    // in the second field carries the direction. The date is day and month only, so 4 November is
    // 0411.
    EXPECT_TRUE(lines.at(4).startsWith(u"119,00;\"H\";\"EUR\";;;;4930;1200;\"9\";0411;"_qs));
    EXPECT_TRUE(lines.at(5).startsWith(u"107,00;\"S\";\"EUR\";;;;4930;1200;\"8\";"_qs));
    // The quotes inside the document number are doubled and the whole is quoted again, so RE "7"
    // ends in three quotes.
    EXPECT_TRUE(lines.at(2).contains(u";\"3\";3112;\"RE \"\"7\"\"\";\"\";;"_qs));
    EXPECT_TRUE(lines.at(6).contains(u";\"94\";"_qs));

    CompanySettings small = settings();
    small.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    small.chartOfAccounts = QStringLiteral("SKR04");
    const QStringList smallLines =
        buildDatevExtfCsv(year, small, 2025, chart(), kCreated).split(QLatin1Char('\n'));
    EXPECT_TRUE(smallLines.at(0).contains(u";\"04\";;"_qs));
    // For a small business the tax key is empty in each line, whatever the rate or tax case. The
    // plain split is enough here, as field 8 stands before the document number that contains a
    // semicolon.
    for (int i = 2; i < 8; ++i) EXPECT_EQ(smallLines.at(i).split(QLatin1Char(';')).at(8), u"\"\""_qs);

    // A revenue booking keeps the output-VAT keys; 5 % and 16 % follow the rate alone.
    JournalEntry revenue7 = year.front();
    revenue7.taxRate = 7.0;
    EXPECT_EQ(datevBuKeyFor(revenue7, settings(), chart()), u"2"_qs);
    JournalEntry exempt19 = year.front();
    exempt19.taxCase = QStringLiteral("EXEMPT");
    EXPECT_EQ(datevBuKeyFor(exempt19, settings(), chart()), u"3"_qs);
    // Reverse charge on a revenue booking has no key, whereas the purchase from abroad in the
    // journal got 94 above.
    JournalEntry sellerRc = year.front();
    sellerRc.taxCase = QStringLiteral("REVERSE_CHARGE");
    EXPECT_EQ(datevBuKeyFor(sellerRc, settings(), chart()), QString());

    // Without entries the two heading lines remain, and the first still spans the whole year that
    // was passed in.
    const QStringList empty =
        buildDatevExtfCsv({}, settings(), 2024, chart(), kCreated).split(QLatin1Char('\n'));
    EXPECT_EQ(empty.size(), 3);
    EXPECT_TRUE(empty.at(0).contains(u";20240101;4;20240101;20241231;"_qs));
}

// A control character in a document number (the mass import takes "RE<TAB>7") must not split
// the record: every line keeps the column line's field count, counted quote-aware.
TEST(DataExchangeExport, DatevDocumentNumbersWithControlCharactersKeepTheRecordWhole) {
    struct Case {
        const char* doc;
        const char* written;
    };
    // Each control character becomes one blank, so CR and LF leave two, while quotes and
    // semicolons are kept. The last literal is split after \x1f because a hex escape would
    // otherwise take the following "10" as more digits.
    const std::vector<Case> cases = {
        {"RE\t7", "RE 7"}, {"RE\n8", "RE 8"}, {"RE\r\n9", "RE  9"}, {"RE\";\x1f" "10", "RE\"; 10"}};
    std::vector<JournalEntry> entries;
    for (const Case& c : cases) {
        entries.push_back(entry(c.doc, "2025-05-02", "1200", "8400", 100.0, 19.0, 19.0,
                                "STANDARD", QStringLiteral("Zeile\teins\nzwei")));
    }
    const QByteArray bytes =
        encodeDatev(buildDatevExtfCsv(entries, settings(), 2025, chart(), kCreated));
    // The cast is needed where char is signed: there a byte such as 0xFC would be negative and
    // seem to be below 0x20.
    for (const char c : bytes) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    // Takes off the empty piece after the final line break, so the size checked next counts real
    // lines only.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 2 + static_cast<int>(cases.size()));
    const qsizetype columns = csv::splitCsvLine(lines.at(1), u";"_qs).size();
    EXPECT_EQ(columns, 50);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].written);
        // The offset of 2 skips the two heading lines, so entry i is compared with case i.
        const QStringList fields = csv::splitCsvLine(lines.at(static_cast<int>(i) + 2), u";"_qs);
        ASSERT_EQ(fields.size(), columns);
        EXPECT_EQ(fields.at(10), QString::fromLatin1(cases[i].written));  // Belegfeld 1
        EXPECT_EQ(fields.at(13), u"Zeile eins zwei"_qs);
    }
}

TEST(DataExchangeExport, DatevEncodingWalksCodePoints) {
    // Both dashes become a hyphen, and characters without a replacement become a question mark.
    // The emoji takes two UTF-16 units but must give a single question mark; going unit by unit
    // would write two.
    EXPECT_EQ(encodeDatev(QStringLiteral("ü–—😀€§")), QByteArray("\xFC--??\xA7"));
}

TEST(DataExchangeExport, ElsterGolden) {
    const QString text = buildElsterCsv(entriesOfYear(journal(), 2025), chart(), settings(), 2025);
    expectGolden(text.toUtf8(), QStringLiteral("elster_2025.csv"));
    // An empty year still produces the full set of lines, with amounts written as 0,00 instead of
    // being left out.
    const QStringList empty =
        buildElsterCsv({}, chart(), settings(), 2024).split(QLatin1Char('\n'));
    EXPECT_EQ(empty.size(), 15);
    EXPECT_EQ(empty.at(13), u"UStVA KZ 66;Abziehbare Vorsteuerbetraege (inkl. § 13b);0,00"_qs);
}

TEST(DataExchangeExport, ElsterReversalCancelsKz81) {
    // A revenue booking and its reversal (same accounts, negated amounts) net KZ 81 to 0.
    std::vector<JournalEntry> pair = {
        entry("A", "2025-05-01", "1200", "8400", 100.0, 19.0, 19.0, "STANDARD", u"a"_qs),
        entry("B", "2025-05-02", "1200", "8400", -100.0, -19.0, 19.0, "STANDARD", u"b"_qs)};
    CompanySettings small = settings();
    small.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    const QStringList lines = buildElsterCsv(pair, chart(), small, 2025).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(3), u"Besteuerungsart;Kleinunternehmer (§ 19 UStG)"_qs);
    // The semicolon belongs to the expected ending: without it, 100,00 would pass too.
    EXPECT_TRUE(lines.at(9).endsWith(u";0,00"_qs));
}

TEST(DataExchangeExport, JournalGoldenGuardsCells) {
    const QString text = buildJournalCsv(entriesOfYear(journal(), 2025));
    expectGolden(text.toUtf8(), QStringLiteral("journal_2025.csv"));
    EXPECT_TRUE(text.contains(u"\n\"RE;7\";2025-01-02;"_qs));
    // The apostrophe before the equals sign makes a spreadsheet show the cell as text instead of
    // running it as a formula. Quotes inside are doubled, and an entry that is not locked ends in
    // "Offen".
    EXPECT_TRUE(text.contains(u";\"'=HYPERLINK(\"\"http://x\"\")\";Offen\n"_qs));
    // With no entries a single line is left, the heading.
    EXPECT_EQ(buildJournalCsv({}).count(QLatin1Char('\n')), 1);
}

}  // namespace
}  // namespace kassolto::test
