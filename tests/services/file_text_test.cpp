/*
 * Checks the text helpers that turn invoice and booking data into file names, single-byte text,
 * XML content and DATEV fields. Each helper is called directly with literal input and its whole
 * result compared, so the tests share no state and run in any order. The larger tests loop over
 * local case tables, where a new rule or boundary is one more row.
 */
#include "services/file_text.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// Each character outside the kept set becomes its own underscore, without merging: the space, the
// umlaut and the dot before pdf give three in a row. Dots and slashes are replaced too, so a stem
// can't climb out of its folder.
TEST(FileTextTest, SanitizedFileStemKeepsOnlySafeCharactersAndCutsAt100) {
    EXPECT_EQ(filetext::sanitizedFileStem(QStringLiteral("RE-2025/0042 ä.pdf")),
              QStringLiteral("RE-2025_0042___pdf"));
    EXPECT_EQ(filetext::sanitizedFileStem(QStringLiteral("../../etc")), QStringLiteral("______etc"));
    EXPECT_EQ(filetext::sanitizedFileStem(QString(150, QLatin1Char('a'))).size(), 100);
}

}  // namespace
}  // namespace kassolto::test

namespace kassolto::test {
namespace {

TEST(FileTextTest, SingleByteEncoderWalksByCodePoint) {
    struct Case {
        QString text;
        QByteArray expected;
    };
    // The e after \xdf is written as \x65 because a hex escape takes in every hex digit that
    // follows, and a plain e would be read as part of it.
    const std::vector<Case> cases = {
        {QString::fromUtf8("Grüße ÄÖÜß"), QByteArray("Gr\xfc\xdf\x65 \xc4\xd6\xdc\xdf")},
        {QString::fromUtf8("a–b—c"), QByteArray("a-b-c")},
        {QString::fromUtf8("100 €"), QByteArray("100 \x80")},
        // Not Windows-1252: "‚" and "Œ" have bytes there but are "?" here; a pair is one "?".
        {QString::fromUtf8("‚Œ😀x"), QByteArray("???x")},
        {QString(QChar(0xD800)) + QLatin1Char('y'), QByteArray("?y")},  // a lone surrogate
        {QString(QChar(0x00FF)) + QChar(0x0100), QByteArray("\xff?")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filetext::singleByteEncoded(c.text), c.expected) << c.text.toStdString();
    }
}

// The input already holds an escaped ampersand, which must come out as &amp;amp; since the helper
// treats its input as plain text. Tab, line feed and carriage return survive, and a proper
// surrogate pair stays whole while lone halves vanish.
TEST(FileTextTest, XmlEscapeDropsWhatXmlForbidsThenEscapesAmpersandFirst) {
    QString text = QString::fromUtf8("a&b<c>d\"e'f &amp; ü\t\n\r");
    text += QChar(0x01);
    text += QChar(0x0B);
    text += QChar(0xFFFE);
    text += QChar(0xDC00);  // lone low surrogate
    text += QString::fromUtf8("😀");
    text += QChar(0xD83D);  // lone high surrogate at the end
    EXPECT_EQ(filetext::xmlEscape(text),
              QString::fromUtf8("a&amp;b&lt;c&gt;d&quot;e&apos;f &amp;amp; ü\t\n\r😀"));
}

// Control characters are replaced one for one and nothing is trimmed, so \r\n leaves two spaces
// and a trailing 0x1F leaves one.
TEST(FileTextTest, DatevBookingTextHasNoControlCharactersOrQuotes) {
    EXPECT_EQ(filetext::datevBookingText(QString::fromUtf8("Fachbuch \"X\"\nTeil\t2")),
              QString::fromUtf8("Fachbuch 'X' Teil 2"));
    EXPECT_EQ(filetext::datevBookingText(QStringLiteral("a\r\nb") + QChar(0x1F)),
              QStringLiteral("a  b "));
    EXPECT_EQ(filetext::datevQuoted(QStringLiteral("BU\"1")), QStringLiteral("\"BU\"\"1\""));
}

// The two DATEV files decide the key by different rules; each case shows where they part.
TEST(FileTextTest, DatevBuKeyRulesByTaxCaseAndByTaxRate) {
    // byCase lets STANDARD and REDUCED fix the key even at rate 0; byRate then gives none.
    struct Case {
        const char* name;
        const char* taxCase;
        double rate;
        bool smallBusiness;
        const char* byCase;
        const char* byRate;
    };
    const std::vector<Case> cases = {
        {"standard at 19 %", "STANDARD", 19.0, false, "3", "3"},
        {"standard case without a rate", "STANDARD", 0.0, false, "3", ""},
        {"reduced case without a rate", "REDUCED", 0.0, false, "2", ""},
        {"exempt case at 19 % follows the rate", "EXEMPT", 19.0, false, "3", "3"},
        {"18 % is the lowest full rate", "EXEMPT", 18.0, false, "3", "3"},
        {"just below 18 % is reduced", "EXEMPT", 17.99, false, "2", "2"},
        {"6 % is the lowest reduced rate", "EXEMPT", 6.0, false, "2", "2"},
        {"just below 6 % has no key", "EXEMPT", 5.99, false, "", ""},
        {"reverse charge", "REVERSE_CHARGE", 19.0, false, "94", "94"},
        {"reverse charge of a small business", "REVERSE_CHARGE", 19.0, true, "94", ""},
        {"standard of a small business", "STANDARD", 19.0, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalEntry e;
        e.taxCase = QString::fromLatin1(c.taxCase);
        e.taxRate = c.rate;
        EXPECT_EQ(filetext::datevBuKeyByTaxCase(e, c.smallBusiness), QString::fromLatin1(c.byCase));
        EXPECT_EQ(filetext::datevBuKeyByTaxRate(e, c.smallBusiness), QString::fromLatin1(c.byRate));
    }
}

// The date must split into exactly three parts at the hyphens, otherwise the result is 0101. Parts
// are joined without padding, so 2025-3-5 gives 53.
TEST(FileTextTest, DatevBelegdatumIsDayThenMonthAsStored) {
    struct Case {
        const char* date;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"2025-03-05", "0503"}, {"2025-3-5", "53"},   {"20250305", "0101"},
        {"", "0101"},           {"2025-03", "0101"}, {"2025-03-05-1", "0101"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filetext::datevBelegdatum(QString::fromLatin1(c.date)),
                  QString::fromLatin1(c.expected))
            << c.date;
    }
}

}  // namespace
}  // namespace kassolto::test
