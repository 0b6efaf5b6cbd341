/*
 * Checks the repair of damaged German account texts and the chart of accounts written into a new
 * database. The two repair functions and the lookup of seeded numbers are tested alone with tables
 * of cases. The fixture tests then read the seeded accounts, and finally let the program open a
 * hand-built older file. That file has to be complete and closed before db() is first used,
 * because opening it is what starts the migration.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>

#include "models/umlaut_repair.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

// Builds text from single UTF-16 units, so that look-alike or invisible characters such as U+009C
// can be told apart in the source. Code points above U+FFFF do not fit.
QString chars(std::initializer_list<char16_t> codePoints) {
    QString text;
    for (char16_t c : codePoints) text.append(QChar(c));
    return text;
}

// The broken texts arise when UTF-8 bytes are read as one character each. "ä" is C3 A4 and turns
// into U+00C3 U+00A4. Bytes from 80 to 9F depend on the code page: "Ü" is C3 9C, which gives
// U+009C in Latin-1 but U+0153 in Windows-1252, hence two cases for "EÜR". The euro sign, E2 82
// AC, becomes three characters.
TEST(FixUmlautEncoding, RepairsEachMisreadSequence) {
    struct Case {
        QString broken;
        QString expected;
    };
    // Read as a single character, C3 is the lead byte that the umlauts and "ß" share in UTF-8. The
    // character after it decides which letter is meant.
    const QString a3 = chars({0x00C3});
    const std::vector<Case> cases = {
        {a3 + chars({0x00A4}) + QStringLiteral("nderung"), utf8("änderung")},
        {QStringLiteral("Gr") + a3 + chars({0x00B6}) + QStringLiteral("\u00DFe"), utf8("Größe")},
        {QStringLiteral("B") + a3 + chars({0x00BC}) + QStringLiteral("ro"), utf8("Büro")},
        {a3 + chars({0x201E}) + QStringLiteral("rzte"), utf8("Ärzte")},
        {a3 + chars({0x2013}) + QStringLiteral("l"), utf8("Öl")},
        {QStringLiteral("E") + a3 + chars({0x0153}) + QStringLiteral("R"), utf8("EÜR")},
        {QStringLiteral("E") + a3 + chars({0x009C}) + QStringLiteral("R"), utf8("EÜR")},
        {QStringLiteral("Stra") + a3 + chars({0x0178}) + QStringLiteral("e"), utf8("Straße")},
        {chars({0x00C2, 0x00A7}) + QStringLiteral(" 19"), utf8("§ 19")},
        {QStringLiteral("800 ") + chars({0x00E2, 0x201A, 0x00AC}), utf8("800 €")},
        {QStringLiteral("a ") + chars({0x00E2, 0x20AC, 0x201C}) + QStringLiteral(" b"),
         utf8("a \u2013 b")},
        {QStringLiteral("a ") + chars({0x00E2, 0x20AC, 0x201D}) + QStringLiteral(" b"),
         utf8("a \u2014 b")},
        // Every occurrence, several sequences in one text.
        {QStringLiteral("Geb") + a3 + chars({0x00BC}) + QStringLiteral("hren f") + a3 +
             chars({0x00BC}) + QStringLiteral("r ") + chars({0x00C2, 0x00A7}) + QStringLiteral("4"),
         utf8("Gebühren für §4")},
        // Correct and unrelated texts stay as they are, the word repairs are not part of it.
        {utf8("Erlöse 19 % – Büro"), utf8("Erlöse 19 % – Büro")},
        {QStringLiteral("Erlse ermigt Bro"), QStringLiteral("Erlse ermigt Bro")},
        {QString(), QString()},
        // A lone lead character is not a sequence.
        {a3 + QStringLiteral("x"), a3 + QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        // One assertion serves all cases, so the trace has to carry the input that failed.
        SCOPED_TRACE(c.broken.toStdString());
        EXPECT_EQ(fixUmlautEncoding(c.broken), c.expected);
    }
}

// Here the letter is gone altogether, so no byte pattern can bring it back and only known words
// can be restored. A match may sit inside a longer word, as in "Brobedarf". The last case is
// already correct and must come back unchanged, so running the repair again does no harm.
TEST(RepairSeededAccountText, AlsoRestoresLostLetters) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Erlse 19 % Umsatzsteuer"), utf8("Erlöse 19 % Umsatzsteuer")},
        {QStringLiteral("Brobedarf"), utf8("Bürobedarf")},
        {QStringLiteral("Gter / Waren"), utf8("Güter / Waren")},
        // Case-sensitive: a lower-case "gter" is left alone.
        {QStringLiteral("Wirtschaftsgter"), QStringLiteral("Wirtschaftsgter")},
        {QStringLiteral("Sonstige Abgaben / Gebhren"), utf8("Sonstige Abgaben / Gebühren")},
        {QStringLiteral("Beitrge (IHK)"), utf8("Beiträge (IHK)")},
        {QStringLiteral("Vergtung"), utf8("Vergütung")},
        {QStringLiteral("USt ermigt"), utf8("USt ermäßigt")},
        {QStringLiteral("Ermigt 7 %"), utf8("Ermäßigt 7 %")},
        // Encoding first, then words.
        {QStringLiteral("Erl") + chars({0x00C3, 0x00B6}) + QStringLiteral("se"), utf8("Erlöse")},
        {utf8("Büroeinrichtung"), utf8("Büroeinrichtung")},
    };
    for (const auto& [broken, expected] : cases) {
        SCOPED_TRACE(broken.toStdString());
        EXPECT_EQ(repairSeededAccountText(broken), expected);
    }
}

// Chart and number count as a pair, and both are compared as exact text: "027" is not "0027", and
// "skr03" is not "SKR03". A number that is known in one chart says nothing about the other.
TEST(IsSeededAccount, KnowsTheChartOfEachNumber) {
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"SKR03", "0027", true}, {"SKR03", "8921", true},  {"SKR04", "0135", true},
        {"SKR04", "7685", true}, {"SKR04", "4930", false}, {"SKR03", "4711", false},
        {"SKR03", "027", false}, {"skr03", "0027", false},
    };
    for (const auto& [chart, number, seeded] : cases) {
        SCOPED_TRACE(std::string(chart) + " " + number);
        EXPECT_EQ(DatabaseHelper::isSeededAccount(QString::fromLatin1(chart),
                                                  QString::fromLatin1(number)),
                  seeded);
    }
}

using ChartSeedTest = StorageTest;

// The ids are part of the expectation. SKR03 fills 1 to 93 and SKR04 starts at 94, so a row added,
// dropped or moved ahead of a sampled one shifts its id and fails here.
TEST_F(ChartSeedTest, SeedsRowsInTableOrderWithAllTheirValues) {
    // The fields stand in the order of the initialisers below. Account numbers are text because of
    // leading zeros as in "0027", and an empty string means that no code or line is assigned.
    struct Expected {
        qint64 id;
        const char* chart;
        const char* number;
        const char* name;
        const char* type;
        double rate;
        const char* taxCase;
        const char* ustva;
        const char* euerLine;
    };
    const std::vector<Expected> cases = {
        {1, "SKR03", "0027", "EDV-Software / Lizenzen", "ASSET", 0.0, "EXEMPT", "", "Anlage AVEÜR"},
        {10, "SKR03", "1200", "Bank (Geschäftskonto)", "BANK", 0.0, "EXEMPT", "", ""},
        {17, "SKR03", "1576", "Abziehbare Vorsteuer 19 %", "ASSET", 19.0, "STANDARD", "66",
         "Anlage EÜR Zeile 47"},
        {30, "SKR03", "3123", "Sonstige Leistungen EU-Unternehmer § 13b UStG", "EXPENSE", 0.0,
         "REVERSE_CHARGE", "46", "Anlage EÜR Zeile 24"},
        {82, "SKR03", "8195", "Erlöse als Kleinunternehmer (§ 19 Abs. 1 UStG)", "REVENUE", 0.0,
         "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 11"},
        {93, "SKR03", "8921", "Verwendung von Gegenständen für private Zwecke (19 % USt)",
         "REVENUE", 19.0, "STANDARD", "81", "Anlage EÜR Zeile 20"},
        {94, "SKR04", "0135", "EDV-Software / Lizenzen", "ASSET", 0.0, "EXEMPT", "",
         "Anlage AVEÜR"},
        {123, "SKR04", "4300", "Erlöse 7 % Umsatzsteuer", "REVENUE", 7.0, "REDUCED", "86",
         "Anlage EÜR Zeile 14"},
        {128, "SKR04", "4610", "Entnahme von Gegenständen ohne USt (Kleinunternehmer)", "REVENUE",
         0.0, "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 20"},
        {168, "SKR04", "7685", "Kfz-Steuer", "EXPENSE", 0.0, "EXEMPT", "", "Anlage EÜR Zeile 43"},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.number);
        const auto found = rows(QStringLiteral("SELECT * FROM accounts WHERE id = %1").arg(e.id));
        // Has to stop the test, since front() on an empty vector is undefined.
        ASSERT_EQ(found.size(), 1u);
        const Row& row = found.front();
        EXPECT_EQ(row.value(u"chart_code").toString(), utf8(e.chart));
        EXPECT_EQ(row.value(u"account_number").toString(), utf8(e.number));
        EXPECT_EQ(row.value(u"name").toString(), utf8(e.name));
        EXPECT_EQ(row.value(u"account_type").toString(), utf8(e.type));
        // Exact comparison is fine for these rates: 0, 7 and 19 have exact double values.
        EXPECT_EQ(row.value(u"default_tax_rate").toDouble(), e.rate);
        EXPECT_EQ(row.value(u"tax_case").toString(), utf8(e.taxCase));
        EXPECT_EQ(row.value(u"ustva_code").toString(), utf8(e.ustva));
        EXPECT_EQ(row.value(u"euer_line").toString(), utf8(e.euerLine));
        EXPECT_EQ(row.value(u"is_active").toLongLong(), 1);
    }
}

// Runs over the whole table, not a sample. A seeded row that isSeededAccount does not know would
// miss the word repair, and a repair that changed a correct text would damage the rows it is meant
// to heal.
TEST_F(ChartSeedTest, SeededTextsSurviveTheirOwnRepair) {
    for (const Row& row :
         rows(QStringLiteral("SELECT chart_code, account_number, name, euer_line FROM accounts"))) {
        const QString name = row.value(u"name").toString();
        const QString line = row.value(u"euer_line").toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(DatabaseHelper::isSeededAccount(row.value(u"chart_code").toString(),
                                                    row.value(u"account_number").toString()));
        EXPECT_EQ(repairSeededAccountText(name), name);
        EXPECT_EQ(repairSeededAccountText(line), line);
    }
}

// The repair of stored accounts runs with the migration of a version-3 file.
TEST_F(ChartSeedTest, RepairWritesOnlyBrokenRowsAndSparesCustomWords) {
    // This has to be the path at which db() later looks for its file; otherwise a new database
    // would be created and the rows below never seen.
    const QString folder = QDir(dataRoot()).filePath(QStringLiteral("Kassolto"));
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(folder);
    {
        // Lives in its own block so that the connection is closed before the program opens the
        // file.
        SQLite::Database raw(QDir(folder).filePath(QStringLiteral("kassolto.db")).toStdString(),
                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The trigger notes each updated row, even if the new values equal the old ones, so
        // needless writes show up. SKR04 6815 is misread in both name and line, and 4400 has lost
        // a letter. SKR03 4711 is a correct custom name that begins like "Brobedarf", and 4712 is
        // a custom name with lost letters. SKR04 4712 is custom and misread. The version number
        // set last makes the program treat the file as an old one.
        raw.exec(
            "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, chart_code TEXT NOT "
            "NULL, account_number TEXT NOT NULL, name TEXT NOT NULL, account_type TEXT NOT NULL, "
            "default_tax_rate REAL NOT NULL DEFAULT 0.0, tax_case TEXT NOT NULL DEFAULT 'EXEMPT', "
            "ustva_code TEXT NOT NULL DEFAULT '', euer_line TEXT NOT NULL DEFAULT '', "
            "is_active INTEGER NOT NULL DEFAULT 1, UNIQUE(chart_code, account_number));"
            "CREATE TABLE updated_accounts (account TEXT);"
            "CREATE TRIGGER note_update AFTER UPDATE ON accounts BEGIN "
            "INSERT INTO updated_accounts VALUES (new.chart_code || ':' || new.account_number); "
            "END;"
            "INSERT INTO accounts (chart_code, account_number, name, account_type, euer_line) "
            "VALUES ('SKR04', '6815', 'BÃ¼robedarf', 'EXPENSE', 'Anlage EÃœR Zeile 37');"
            "INSERT INTO accounts (chart_code, account_number, name, account_type) "
            "VALUES ('SKR04', '4400', 'Erlse (alt)', 'REVENUE');"
            "INSERT INTO accounts (chart_code, account_number, name, account_type) "
            "VALUES ('SKR03', '4711', 'Broschüren', 'EXPENSE');"
            "INSERT INTO accounts (chart_code, account_number, name, account_type) "
            "VALUES ('SKR03', '4712', 'Vergtung Erlse', 'EXPENSE');"
            "INSERT INTO accounts (chart_code, account_number, name, account_type, euer_line) "
            "VALUES ('SKR04', '4712', 'MÃ¼ll', 'EXPENSE', 'Anlage EÃœR Zeile 37');"
            "PRAGMA user_version = 3;");
    }

    // Needs the chart as well, since 4712 exists in both. The first call opens the database and
    // thereby runs the migration.
    const auto nameOf = [this](const char* chart, const char* number) {
        return scalarText(QStringLiteral("SELECT name FROM accounts WHERE chart_code = '%1' AND "
                                         "account_number = '%2'")
                              .arg(QString::fromLatin1(chart), QString::fromLatin1(number)));
    };
    EXPECT_EQ(nameOf("SKR04", "6815"), utf8("Bürobedarf"));
    EXPECT_EQ(
        scalarText(QStringLiteral("SELECT euer_line FROM accounts WHERE chart_code = 'SKR04' AND "
                                  "account_number = '6815'")),
        utf8("Anlage EÜR Zeile 37"));
    // SKR04 4400 is a seeded number, so its lost letter comes back.
    EXPECT_EQ(nameOf("SKR04", "4400"), utf8("Erlöse (alt)"));
    // Custom accounts only get the encoding repair.
    EXPECT_EQ(nameOf("SKR03", "4711"), utf8("Broschüren"));
    // As a seeded name this would become "Vergütung Erlöse". A user's own wording is not guessed
    // at.
    EXPECT_EQ(nameOf("SKR03", "4712"), utf8("Vergtung Erlse"));
    // The misread sequence is unambiguous, so it is repaired in custom accounts too.
    EXPECT_EQ(nameOf("SKR04", "4712"), utf8("Müll"));

    // Written rows: the three repaired ones and the two accounts the seed always updates.
    QStringList updated;
    // Duplicates are kept on purpose. SKR04 6815 needs both name and line repaired yet may appear
    // only once, so both have to go into one update. Accounts that the seed adds to the file do
    // not show up, because inserts do not fire the trigger.
    for (const Row& row :
         rows(QStringLiteral("SELECT account FROM updated_accounts ORDER BY account"))) {
        updated << row.value(u"account").toString();
    }
    // SKR03 4711 and 4712 are missing from the list, which proves that rows without a misread
    // sequence were not written. SKR03 8195 and SKR04 4185 come from the seed, the other three
    // from the repair.
    EXPECT_EQ(updated, (QStringList{QStringLiteral("SKR03:8195"), QStringLiteral("SKR04:4185"),
                                    QStringLiteral("SKR04:4400"), QStringLiteral("SKR04:4712"),
                                    QStringLiteral("SKR04:6815")}));
}

}  // namespace
}  // namespace kassolto::test
