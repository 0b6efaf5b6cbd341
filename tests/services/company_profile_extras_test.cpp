/*
 * Saves and loads the extra company profile fields as a JSON file in the test's own data folder.
 * The tests check the exact bytes on disk as well as the loaded object, and write faulty files by
 * hand to see what loading makes of them. Loading answers bad content with the defaults, while a
 * failed save throws.
 */
#include "services/company_profile_extras.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class CompanyProfileExtrasTest : public StorageTest {
  protected:
    QString path() {
        return QDir(dataRoot()).filePath(QStringLiteral("Kassolto/company_profile_extras.json"));
    }
    // Creates the folder first, since opening a file for writing does not create its parents. A
    // failed ASSERT leaves only this helper, not the calling test, and the file is closed when the
    // QFile goes out of scope.
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray readFile() {
        QFile file(path());
        // A file that cannot be opened reads as empty, so the byte comparisons fail instead of the
        // helper.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Compared byte for byte, so key order, the absence of spaces and unescaped umlauts all count.
// QJsonObject sorts its keys by name, so an object written out directly would not give this order.
// The line break in closingText is the two characters \n on disk.
const char* const kDefaultFile =
    "{\"phone\":\"\",\"email\":\"\",\"website\":\"\",\"bankName\":\"\",\"footerExtraLine\":\"\","
    "\"accentHex\":\"#1E3A8A\",\"logoPath\":\"\",\"logoOnLeft\":false,"
    "\"introText\":\"Vielen Dank für Ihren Auftrag und das entgegengebrachte Vertrauen. "
    "Vereinbarungsgemäß berechnen wir Ihnen folgende Leistungen:\","
    "\"closingText\":\"Für Rückfragen stehen wir Ihnen jederzeit gerne zur Verfügung.\\nMit "
    "freundlichen Grüßen\",\"showServiceDate\":true,\"showTaxColumn\":true,"
    "\"showPaymentStatusBox\":true,\"showZebraRows\":true}";

TEST_F(CompanyProfileExtrasTest, FirstSaveWritesAllFourteenKeysCompactAsUtf8) {
    EXPECT_FALSE(QDir(dataRoot()).exists(QStringLiteral("Kassolto")));
    EXPECT_EQ(CompanyProfileExtras::load(db().getAppDataDirectoryPath()),
              CompanyProfileExtras::defaults());
    EXPECT_TRUE(QDir(dataRoot()).exists(QStringLiteral("Kassolto")));

    CompanyProfileExtras::defaults().save(db().getAppDataDirectoryPath());
    EXPECT_EQ(readFile(), QByteArray(kDefaultFile));

    // The arguments run bankName, email, footerExtraLine, phone, website, not in file order. All
    // are strings, so the compiler would not notice a swap; the expected text below does.
    const CompanyProfileExtras changed = CompanyProfileExtras::defaults().copyWith(
        QStringLiteral("Sparkasse Köln"), QStringLiteral("info@example.com"),
        QStringLiteral("HRB 1234 – \"Amtsgericht\" \\ Köln\t"), QStringLiteral("0221 123"),
        QStringLiteral("www.example.com"));
    changed.save(db().getAppDataDirectoryPath());
    const QByteArray bytes = readFile();
    EXPECT_TRUE(bytes.startsWith(
        "{\"phone\":\"0221 123\",\"email\":\"info@example.com\",\"website\":\"www.example.com\","
        "\"bankName\":\"Sparkasse Köln\","
        "\"footerExtraLine\":\"HRB 1234 – \\\"Amtsgericht\\\" \\\\ Köln\\t\",\"accentHex\""))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(CompanyProfileExtras::load(db().getAppDataDirectoryPath()), changed);
}

TEST_F(CompanyProfileExtrasTest, AnyUnreadableFileLoadsAsTheDefaultsInEveryField) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    // One bad value discards the whole file: in the first case the valid email and the false flag
    // are lost along with the numeric phone. The bytes FF and FE can never occur in UTF-8.
    const std::vector<Case> cases = {
        {"number for a text", R"({"phone": 123, "email": "a@b.de", "showZebraRows": false})"},
        {"text for a flag", R"({"email": "a@b.de", "logoOnLeft": "ja"})"},
        {"array", R"([{"phone": "1"}])"},
        {"broken", R"({"phone": "1",)"},
        {"empty", ""},
        {"invalid UTF-8", QByteArray("{\"phone\": \"\xFF\xFE\", \"email\": \"a@b.de\"}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.content);
        EXPECT_EQ(CompanyProfileExtras::load(db().getAppDataDirectoryPath()),
                  CompanyProfileExtras::defaults());
    }
}

TEST_F(CompanyProfileExtrasTest, NullAndMissingKeysTakeTheirDefaultsAndOtherKeysAreDropped) {
    // Unlike a value of the wrong type, null harms only its own key: showZebraRows returns to true
    // while the email is kept.
    writeFile(R"({"showZebraRows": null, "phone": null, "email": "a@b.de",
                 "accentHex": "#FF0000", "showTaxColumn": false, "altesFeld": [1, 2]})");
    const CompanyProfileExtras loaded = CompanyProfileExtras::load(db().getAppDataDirectoryPath());
    EXPECT_TRUE(loaded.showZebraRows);
    EXPECT_TRUE(loaded.showServiceDate);
    EXPECT_FALSE(loaded.showTaxColumn);
    EXPECT_EQ(loaded.phone, QString());
    EXPECT_EQ(loaded.email, QStringLiteral("a@b.de"));
    EXPECT_EQ(loaded.accentHex, QStringLiteral("#FF0000"));
    EXPECT_EQ(loaded.closingText, CompanyProfileExtras::defaults().closingText);

    loaded.save(db().getAppDataDirectoryPath());
    const QByteArray bytes = readFile();
    EXPECT_FALSE(bytes.contains("altesFeld"));
    EXPECT_TRUE(bytes.contains("\"accentHex\":\"#FF0000\""));
    EXPECT_TRUE(bytes.contains("\"showTaxColumn\":false"));
}

TEST_F(CompanyProfileExtrasTest, SaveIntoAFolderThatCannotBeWrittenThrows) {
    // Opening a folder for writing fails whatever rights the user has, so the test needs no change
    // of permissions.
    QDir().mkpath(path());  // a folder where the file should be
    EXPECT_THROW(CompanyProfileExtras::defaults().save(db().getAppDataDirectoryPath()),
                 FileSystemError);
}

}  // namespace
}  // namespace kassolto::test
