/*
 * Exercises the mass import of CSV files into the journal, from reading and column mapping to
 * booking, and the saved mapping templates. parseCsvFile fills csvRows and the mapping in the
 * screen's shared state; tests may then change the mapping there before the import button or
 * executeImport books the rows. Results are checked in the message bar, the preview table, the
 * journal and the audit log. One test also runs the bank tab, because both tabs must reject
 * unreadable files with the same messages and keep what they had loaded.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include "import_export_test_support.h"
#include "services/data_exchange_import.h"
#include "widgets/plain_tool_tip.h"

namespace kassolto::test {
namespace {

// Builds ten bookable rows dated 1 to 10 March 2025, such as "3.03.2025;Verkauf 3;119,00". With
// the flag set, row 5 is dated 20.12.2024 instead, so a lock up to the end of 2024 hits in the
// middle with valid rows on both sides.
QByteArray tenRows(bool lockHitInRow5) {
    QByteArray csv = "Datum;Beschreibung;Betrag\n";
    for (int i = 1; i <= 10; ++i) {
        const QByteArray date = (lockHitInRow5 && i == 5) ? QByteArray("20.12.2024")
                                                          : QByteArray::number(i) + ".03.2025";
        csv += date + ";Verkauf " + QByteArray::number(i) + ";119,00\n";
    }
    return csv;
}

// Runs the same loaded rows twice, first against a lock and then without it. The first run must
// leave no booking behind and must not stand in the way of the second.
TEST_F(ImportExportScreenTest, CsvLoadMapsAndImportIsAllOrNothing) {
    ImportExportScreen& screen = open();
    ImportExportCsvTab* tab = screen.csvTab();
    platform().openAnswers.push_back(writeFile(QStringLiteral("shop.csv"), tenRows(true)));
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("pickCsvButton")), Qt::LeftButton);
    const ImportExportState& s = screen.state();
    ASSERT_EQ(s.csvRows.size(), 10u);
    // Column indexes count from 0 and are derived from the header names Datum, Beschreibung and
    // Betrag.
    EXPECT_EQ(s.mapping.date, 0);
    EXPECT_EQ(s.mapping.description, 1);
    EXPECT_EQ(s.mapping.grossAmount, 2);
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("csvFileStatus"))->text(),
              QStringLiteral("Geladen: shop.csv (10 Datenzeilen, 3 Spalten)"));
    auto* importButton = tab->findChild<QPushButton*>(QStringLiteral("importButton"));
    EXPECT_EQ(importButton->text(), QStringLiteral("10 Zeilen jetzt ins Journal importieren"));

    setLockedUntil(QStringLiteral("2024-12-31"));
    // The earlier count is needed because the audit log may already hold entries at this point.
    const qint64 auditBefore = count("SELECT COUNT(*) FROM audit_log");
    runAction([&] { QTest::mouseClick(importButton, Qt::LeftButton); });
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 0);
    // The log of the blocked attempt has to survive although the bookings are undone. Exactly one
    // more entry also means that rows 1 to 4, which were acceptable, left no trace.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), auditBefore + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'BLOCKED_LOCKED_PERIOD'"), 1);
    EXPECT_EQ(barText(),
              QStringLiteral("Fehler beim CSV-Import: Bad state: GoBD-Sperre: Buchungsdatum "
                             "(2024-12-20) liegt im festgeschriebenen Zeitraum bis 2024-12-31. "
                             "(Datenzeile 5; es wurde keine Buchung importiert.)"));
    EXPECT_EQ(barColor(), MessageBar::errorColor());
    EXPECT_TRUE(importButton->isEnabled());
    EXPECT_EQ(m_reloads, 0);

    // An empty date lifts the lock. Row 5 keeps its date in 2024 and is now booked with the
    // others, which gives ten entries.
    setLockedUntil(QString());
    runAction([&] { QTest::mouseClick(importButton, Qt::LeftButton); });
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 10);
    EXPECT_EQ(barText(),
              QStringLiteral("CSV-Import abgeschlossen: 10 Buchung(en) importiert (0 übersprungen)."));
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(screen.state().journalEntries.size(), 10u);
}

// Covers the two ways a row can fail to be booked: without a mapped amount column the whole import
// is refused, while single unusable rows are skipped and counted.
TEST_F(ImportExportScreenTest, CsvImportNeedsAnAmountColumnAndCountsSkips) {
    ImportExportScreen& screen = open();
    ImportExportCsvTab* tab = screen.csvTab();
    // Row a has an impossible date and row b no amount, so only row c can be booked: 1 imported, 2
    // skipped.
    tab->parseCsvFile(writeFile(QStringLiteral("x.csv"),
                                "Datum;Text;Brutto\n31.02.2024;a;10\n01.03.2025;b;\n01.03.2025;c;5\n"));
    // -1 marks a column as not assigned. The header Brutto had been recognised, so the mapping has
    // to be removed by hand to reach the refusal.
    screen.state().mapping.grossAmount = -1;
    tab->executeImport();
    EXPECT_EQ(barText(), QStringLiteral("Bitte mindestens eine Betragsspalte (Brutto oder Netto) zuordnen."));
    screen.state().mapping.grossAmount = 2;
    runAction([&] { tab->executeImport(); });
    EXPECT_EQ(barText(),
              QStringLiteral("CSV-Import abgeschlossen: 1 Buchung(en) importiert (2 übersprungen)."));

    tab->parseCsvFile(filePath(QStringLiteral("missing.csv")));
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Datei konnte nicht gelesen werden: ")));
    // The failed read must not replace the path of the file whose rows are still loaded.
    EXPECT_EQ(screen.state().csvFilePath, filePath(QStringLiteral("x.csv")));
}

// The rows stay loaded after an import, so a second click could book them twice. The entry count
// of 10, 20 and 30 shows which of the clicks really booked.
TEST_F(ImportExportScreenTest, ImportingTheSameRowsAgainAsksFirst) {
    ImportExportScreen& screen = open();
    ImportExportCsvTab* tab = screen.csvTab();
    const QString path = writeFile(QStringLiteral("shop.csv"), tenRows(false));
    tab->parseCsvFile(path);
    auto* importButton = tab->findChild<QPushButton*>(QStringLiteral("importButton"));
    runAction([&] { QTest::mouseClick(importButton, Qt::LeftButton); });
    ASSERT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 10);
    EXPECT_EQ(screen.state().csvRows.size(), 10u);  // the rows stay
    // The money account's label names the account the rows were booked on.
    auto* channel = tab->findChild<QComboBox*>(QStringLiteral("channelBox"));
    EXPECT_EQ(channel->itemText(0), QStringLiteral("Bank (1100)"));
    EXPECT_EQ(channel->itemText(1), QStringLiteral("Kasse (1000)"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries WHERE debit_account = '1100'"), 10);

    QString question;
    // The answer must be prepared before the click, since the question appears while the click is
    // being handled. The second argument receives the wording of the question.
    answerNextConfirm(false, &question);
    QTest::mouseClick(importButton, Qt::LeftButton);
    EXPECT_EQ(question, QStringLiteral("Diese Zeilen wurden bereits importiert. Noch einmal buchen?"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 10);
    // Declining must also clear the running flag, or the next attempt would find an import still
    // in progress.
    EXPECT_FALSE(screen.state().isImporting);
    // Still the one reload of the first import: the declined attempt changed nothing.
    EXPECT_EQ(m_reloads, 1);

    answerNextConfirm(true);
    runAction([&] { QTest::mouseClick(importButton, Qt::LeftButton); });
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 20);

    // A new reading of the file is a new load: it imports without the question.
    tab->parseCsvFile(path);
    QString unexpected;
    answerNextConfirm(false, &unexpected);  // would cancel a question that must not come
    runAction([&] { QTest::mouseClick(importButton, Qt::LeftButton); });
    EXPECT_EQ(unexpected, QString());
    // Had the question come up, the prepared refusal would have stopped the import at 20 entries.
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 30);
}

// Covers the same limits as in the bank tab: 200 characters in the cell, 1000 in the tooltip and
// 1000 in the booking text.
TEST_F(ImportExportScreenTest, AHugeCellIsPreviewedCutAndItsBookingTextIsCutOnImport) {
    ImportExportScreen& screen = open();
    ImportExportCsvTab* tab = screen.csvTab();
    const QByteArray huge(500000, 'x');
    // One character above the limit of 1000, to catch a cut that starts one too late.
    const QByteArray thousandAndOne(1001, 'y');
    tab->parseCsvFile(
        writeFile(QStringLiteral("lang.csv"), "Datum;Beschreibung;Betrag\n01.03.2025;" + huge +
                                                  ";10\n02.03.2025;" + thousandAndOne +
                                                  ";20\n03.03.2025;kurz;30\n"));
    auto* preview = tab->findChild<QTableWidget*>(QStringLiteral("csvPreview"));
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->rowCount(), 3);
    struct Case {
        int row;
        QString shown;
        QString tip;
    };
    const QString ellipsis(QChar(0x2026));
    // The ellipsis takes one of the places, so 199 and 999 characters of the original remain. The
    // short text has to pass through unchanged, without an ellipsis.
    const std::vector<Case> cases = {
        {0, QString(199, u'x') + ellipsis, QString(999, u'x') + ellipsis},
        {1, QString(199, u'y') + ellipsis, QString(999, u'y') + ellipsis},
        {2, QStringLiteral("kurz"), QStringLiteral("kurz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QTableWidgetItem* cell = preview->item(c.row, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), c.shown);
        EXPECT_EQ(cell->toolTip(), plainToolTip(c.tip));  // imported text never as markup
    }

    runAction([&] { tab->executeImport(); });
    EXPECT_EQ(barText(), QStringLiteral("CSV-Import abgeschlossen: 3 Buchung(en) importiert "
                                        "(0 übersprungen, 2 Texte gekürzt)."));
    SQLite::Statement q(db().database(),
                        "SELECT length(description), substr(description, 1, 1) "
                        "FROM journal_entries ORDER BY id");
    // SQLite's length counts characters of a text, not bytes. The first letter ties each entry to
    // its source row, as the two cut texts have the same length.
    for (const auto& [length, first] : {std::pair{1000, "x"}, {1000, "y"}, {4, "k"}}) {
        ASSERT_TRUE(q.executeStep());
        EXPECT_EQ(q.getColumn(0).getInt(), length);
        EXPECT_EQ(q.getColumn(1).getString(), first);
    }
}

// Both tabs name what is wrong with a file they cannot read, and keep what was loaded.
TEST_F(ImportExportScreenTest, AnEmptyOrUtf16FileIsNamedAsSuchInBothTabs) {
    ImportExportScreen& screen = open();
    const QString empty = QStringLiteral("Die Datei ist leer.");
    const QString notText =
        QStringLiteral("Die Datei ist keine Textdatei in UTF-8 oder Windows-1252.");
    // The text is taken from memory in the machine's byte order, which on a little-endian machine
    // agrees with the mark FF FE. The 26 units of two bytes cover everything but the final line
    // feed.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE", 2) +
        QByteArray::fromRawData(reinterpret_cast<const char*>(u"Datum;Betrag\n01.03.2025;10\n"),
                                2 * 26);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Byte arrays that contain NUL bytes or a mark are built with an explicit length, because
    // construction from a plain C string would stop at the first NUL and the test would see an
    // ordinary short text.
    const std::vector<Case> cases = {
        {"no byte", QByteArray(), empty},
        {"blank lines only", "\r\n  \n\t\n", empty},
        {"UTF-16 with its mark", utf16, notText},
        // Chinese text in UTF-16 holds no NUL byte: the mark alone tells.
        {"UTF-16 big-endian mark", QByteArray("\xFE\xFF\x4E\x2D\x65\x87", 6), notText},
        {"NUL bytes without a mark", QByteArray("Datum;Betrag\n01.03.2025;1\0\0\n", 29), notText},
    };
    // The header has to suit both tabs, since the same file is loaded in each and must survive the
    // failed reads that follow.
    const QString good = writeFile(QStringLiteral("gut.csv"),
                                   "Buchungstag;Name;Verwendungszweck;Betrag\n"
                                   "02.06.2025;Kunde AG;Zahlung;119,00\n");
    screen.csvTab()->parseCsvFile(good);
    screen.bankTab()->parseBankCsv(good);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file name per case keeps the path different from the good one, so an overwritten
        // path in the state would be noticed.
        const QString path = writeFile(QStringLiteral("fall%1.csv").arg(index++), c.bytes);
        screen.csvTab()->parseCsvFile(path);
        EXPECT_EQ(barText(), c.message);
        EXPECT_EQ(barColor(), MessageBar::errorColor());
        EXPECT_EQ(screen.state().csvFilePath, good);
        EXPECT_EQ(screen.state().csvRows.size(), 1u);

        // Both tabs report the same text. Without this reset, the message left by the CSV tab
        // would satisfy the check of the bank tab even if that reported nothing.
        MessageBar::showSuccess(&screen, QStringLiteral("zurückgesetzt"));
        screen.bankTab()->parseBankCsv(path);
        EXPECT_EQ(barText(), c.message);
        EXPECT_EQ(screen.state().bankCsvPath, good);
        EXPECT_EQ(screen.state().bankRows.size(), 1u);
    }
}

// Goes through the life of a template: saving under a new name, replacing an existing one,
// rejecting a blank name, applying one and failing to write.
TEST_F(ImportExportScreenTest, TemplatesSaveReplaceAndApply) {
    ImportExportScreen& screen = open();
    ImportExportCsvTab* tab = screen.csvTab();
    tab->parseCsvFile(writeFile(QStringLiteral("shop.csv"), tenRows(false)));
    ImportExportState& s = screen.state();
    std::optional<QString> answer = QStringLiteral("  Shopify  ");
    QString offered;
    // The prompt is replaced by a function that records the suggested name and returns the current
    // answer. Both variables are captured by reference, so assigning answer steers the next save.
    tab->setTemplateNamePrompt([&](const QString& initial) {
        offered = initial;
        return answer;
    });
    tab->saveCurrentTemplate();
    EXPECT_EQ(offered, QStringLiteral("Massenimport / Shop CSV"));
    // The blanks around the entered name are trimmed before it is stored and reported.
    EXPECT_EQ(barText(), QStringLiteral("Import-Vorlage „Shopify“ gespeichert."));
    answer = QStringLiteral("Amazon");
    tab->saveCurrentTemplate();
    // The name saved last becomes the suggestion for the next save.
    EXPECT_EQ(offered, QStringLiteral("Shopify"));
    // Changes the mapping before saving under a name already in use, so a replaced template can be
    // told from an untouched one: gross amount 1 instead of 2.
    s.mapping.grossAmount = 1;
    answer = QStringLiteral("Shopify");
    tab->saveCurrentTemplate();
    const auto saved = dataexchange::parseTemplatesFile(readAll(screen.templateFilePath()));
    ASSERT_EQ(saved.size(), 2u);
    // Shopify was written last but keeps its first place. Appending the replacement or sorting by
    // name would both put Amazon in front.
    EXPECT_EQ(saved.begin().key(), "Shopify");  // replaced in its place
    EXPECT_EQ(saved["Shopify"]["colGrossAmount"], 1);

    // Only blanks remain, and after trimming the name is empty. Nothing may be saved, so the file
    // still holds two templates.
    answer = QStringLiteral("   ");
    tab->saveCurrentTemplate();
    EXPECT_EQ(dataexchange::parseTemplatesFile(readAll(screen.templateFilePath())).size(), 2u);

    // Clears the column so that the 2 found afterwards can only come from the Amazon template,
    // which was saved before the mapping was changed to 1.
    s.mapping.grossAmount = -1;
    tab->applyTemplate(QStringLiteral("Amazon"));
    EXPECT_EQ(s.mapping.grossAmount, 2);
    EXPECT_EQ(s.selectedTemplate, QStringLiteral("Amazon"));

    // A save that cannot be written is reported, not silent.
    QDir(screen.templateFilePath()).removeRecursively();
    QFile::remove(screen.templateFilePath());
    // A directory in the place of the template file makes writing fail without relying on file
    // permissions. The file has to be deleted first, since a directory cannot be created over it.
    QDir().mkpath(screen.templateFilePath());
    answer = QStringLiteral("Neu");
    tab->saveCurrentTemplate();
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Vorlage konnte nicht gespeichert werden: ")));
    EXPECT_EQ(barColor(), MessageBar::errorColor());
}

TEST_F(ImportExportScreenTest, ScreenshotMassImportTab) {
    ImportExportScreen& screen = open();
    // parseCsvFile works without the tab being in front, but the picture shows the current tab, so
    // it has to be switched first.
    screen.tabs()->setCurrentIndex(1);
    screen.csvTab()->parseCsvFile(writeFile(QStringLiteral("shop.csv"), tenRows(false)));
    screenshot(QStringLiteral("import_export_csv.png"));
}

}  // namespace
}  // namespace kassolto::test
