/*
 * Checks how the invoice design settings are located, read from JSON, written back and turned into
 * accent colours. The fixture derives the file path from the test database's data directory, the
 * same directory that load and save receive, so a test can plant or inspect the exact bytes those
 * calls use. Loading falls back to the defaults on bad content, while a failed save throws.
 */
#include <QFile>

#include "models/errors.h"
#include "services/einvoice_test_support.h"
#include "services/invoice_design_config.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class InvoiceDesignConfigTest : public StorageTest {
  protected:
    QString path() { return InvoiceDesignConfig::configFile(db().getAppDataDirectoryPath()); }
    // ASSERT_TRUE leaves only this helper when it fails; the calling test runs on with the failure
    // recorded.
    void store(const QByteArray& bytes) { ASSERT_TRUE(writeBytes(path(), bytes)); }
};

TEST_F(InvoiceDesignConfigTest, FileLiesBesideTheProductFolder) {
    EXPECT_EQ(path(), dataRoot() + QStringLiteral("/invoice_design_config.json"));
}

// A file is taken or rejected as a whole: one value of the wrong kind, here a string for
// logoOnLeft, also discards the valid accent beside it. A null or an unknown key is skipped
// instead and the rest still counts.
TEST_F(InvoiceDesignConfigTest, LoadTable) {
    InvoiceDesignConfig teal;
    teal.accentHex = QStringLiteral("#0F766E");
    InvoiceDesignConfig emptyIntro;
    emptyIntro.introText.clear();
    struct Case {
        const char* name;
        std::optional<QByteArray> file;  // none: no file
        InvoiceDesignConfig expected;
    };
    const std::vector<Case> cases = {
        {"no file", std::nullopt, InvoiceDesignConfig::defaults()},
        {"accent only", QByteArray(R"({"accentHex":"#0F766E"})"), teal},
        {"wrong kind", QByteArray(R"({"accentHex":"#0F766E","logoOnLeft":"true"})"), InvoiceDesignConfig::defaults()},
        {"array", QByteArray(R"([{"accentHex":"#0F766E"}])"), InvoiceDesignConfig::defaults()},
        {"damaged", QByteArray(R"({"accentHex":)"), InvoiceDesignConfig::defaults()},
        {"invalid utf-8", QByteArray("{\"phone\":\"\xff\"}"), InvoiceDesignConfig::defaults()},
        {"nulls and unknown keys", QByteArray(R"({"phone":null,"x":1,"accentHex":"#0F766E"})"), teal},
        {"empty intro stays empty", QByteArray(R"({"introText":""})"), emptyIntro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so a file left by the previous case must not reach a case that
        // expects none.
        QFile::remove(path());
        if (c.file) store(*c.file);
        const InvoiceDesignConfig loaded =
            InvoiceDesignConfig::load(db().getAppDataDirectoryPath());
        EXPECT_TRUE(loaded == c.expected);
    }
    QFile::remove(path());
    EXPECT_EQ(InvoiceDesignConfig::load(db().getAppDataDirectoryPath()).accentColor(), 0xFF1E3A8Au);
}

// Leading # signs are dropped, even two of them, and exactly six hex digits must remain. Five or
// seven digits, a G or an empty text give the default accent, with alpha always FF.
TEST_F(InvoiceDesignConfigTest, AccentColour) {
    struct Case {
        const char* hex;
        quint32 argb;
    };
    const std::vector<Case> cases = {
        {"#0F766E", 0xFF0F766Eu}, {"0f766e", 0xFF0F766Eu}, {"##881337", 0xFF881337u},
        {"#0F766", 0xFF1E3A8Au},  {"#0F766E0", 0xFF1E3A8Au}, {"#0G766E", 0xFF1E3A8Au}, {"", 0xFF1E3A8Au},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        InvoiceDesignConfig d;
        d.accentHex = QString::fromLatin1(c.hex);
        EXPECT_EQ(d.accentColor(), c.argb);
    }
    InvoiceDesignConfig d;
    // Channels are scaled by 255, so 0x80 becomes 128/255 and not 0.5.
    d.accentHex = QStringLiteral("#FF8000");
    const auto rgb = d.accentRgb();
    EXPECT_DOUBLE_EQ(rgb[0], 1.0);
    EXPECT_DOUBLE_EQ(rgb[1], 128 / 255.0);
    EXPECT_DOUBLE_EQ(rgb[2], 0.0);
}

TEST_F(InvoiceDesignConfigTest, SaveWritesCompactJsonInTableOrderAndRoundTrips) {
    // The initialisers are positional and follow the key order of the JSON below, so reordering
    // the struct's fields breaks this test. The null QString is written as an empty string and
    // still compares equal after loading, because Qt treats null and empty strings as equal.
    const InvoiceDesignConfig design{QStringLiteral("#166534"), QStringLiteral("/tmp/logo \"ä\".png"), true,
                                     QStringLiteral("030 123"), QStringLiteral("info@firma.de"),
                                     QStringLiteral("www.firma.de"), QStringLiteral("Sparkasse"),
                                     QString(), QStringLiteral("Gruß\nTeam"), false, true, false, true};
    design.save(db().getAppDataDirectoryPath());
    EXPECT_EQ(readBytes(path()),
              QByteArray(R"({"accentHex":"#166534","logoPath":"/tmp/logo \"ä\".png","logoOnLeft":true,)"
                         R"("phone":"030 123","email":"info@firma.de","website":"www.firma.de",)"
                         R"("bankName":"Sparkasse","introText":"","closingText":"Gruß\nTeam",)"
                         R"("showServiceDate":false,"showTaxColumn":true,"showPaymentStatusBox":false,)"
                         R"("showZebraRows":true})"));
    EXPECT_TRUE(InvoiceDesignConfig::load(db().getAppDataDirectoryPath()) == design);
}

TEST_F(InvoiceDesignConfigTest, SaveThatCannotWriteFailsAndKeepsNothingHalfWritten) {
    // With a directory on that path no file can be put there, whatever rights the test runs with.
    QDir().mkpath(path());  // a folder where the file should be
    EXPECT_THROW(InvoiceDesignConfig::defaults().save(db().getAppDataDirectoryPath()),
                 FileSystemError);
}

}  // namespace
}  // namespace kassolto::test
