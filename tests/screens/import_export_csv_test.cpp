#include <QComboBox>
#include <QPushButton>

#include "import_export_test_support.h"
#include "services/data_exchange_import.h"

namespace kassolto::test {
namespace {

QByteArray tenRows(bool lockHitInRow5) {
    QByteArray csv = "Datum;Beschreibung;Betrag\n";
    for (int i = 1; i <= 10; ++i) {
        const QByteArray date = (lockHitInRow5 && i == 5) ? QByteArray("20.12.2024")
                                                          : QByteArray::number(i) + ".03.2025";
        csv += date + ";Verkauf " + QByteArray::number(i) + ";119,00\n";
    }
    return csv;
}

TEST_F(ImportExportScreenTest, CsvLoadMapsAndImportIsAllOrNothing) {
    ImportExportScreen& screen = open();
    ImportExportCsvTab* tab = screen.csvTab();
    platform().openAnswers.push_back(writeFile(QStringLiteral("shop.csv"), tenRows(true)));
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("pickCsvButton")), Qt::LeftButton);
    const ImportExportState& s = screen.state();
    ASSERT_EQ(s.csvRows.size(), 10u);
    EXPECT_EQ(s.mapping.date, 0);
    EXPECT_EQ(s.mapping.description, 1);
    EXPECT_EQ(s.mapping.grossAmount, 2);
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("csvFileStatus"))->text(),
              QStringLiteral("Geladen: shop.csv (10 Datenzeilen, 3 Spalten)"));
    auto* importButton = tab->findChild<QPushButton*>(QStringLiteral("importButton"));
    EXPECT_EQ(importButton->text(), QStringLiteral("10 Zeilen jetzt ins Journal importieren"));

    setLockedUntil(QStringLiteral("2024-12-31"));
    const qint64 auditBefore = count("SELECT COUNT(*) FROM audit_log");
    runAction([&] { QTest::mouseClick(importButton, Qt::LeftButton); });
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), auditBefore + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'BLOCKED_LOCKED_PERIOD'"), 1);
    EXPECT_EQ(barText(),
              QStringLiteral("Fehler beim CSV-Import: Bad state: GoBD-Sperre: Buchungsdatum "
                             "(2024-12-20) liegt im festgeschriebenen Zeitraum bis 2024-12-31. "
                             "(Datenzeile 5; es wurde keine Buchung importiert.)"));
    EXPECT_EQ(barColor(), MessageBar::errorColor());
    EXPECT_TRUE(importButton->isEnabled());
    EXPECT_EQ(m_reloads, 0);

    setLockedUntil(QString());
    runAction([&] { QTest::mouseClick(importButton, Qt::LeftButton); });
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 10);
    EXPECT_EQ(barText(),
              QStringLiteral("CSV-Import abgeschlossen: 10 Buchung(en) importiert (0 übersprungen)."));
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(screen.state().journalEntries.size(), 10u);
}

TEST_F(ImportExportScreenTest, CsvImportNeedsAnAmountColumnAndCountsSkips) {
    ImportExportScreen& screen = open();
    ImportExportCsvTab* tab = screen.csvTab();
    tab->parseCsvFile(writeFile(QStringLiteral("x.csv"),
                                "Datum;Text;Brutto\n31.02.2024;a;10\n01.03.2025;b;\n01.03.2025;c;5\n"));
    screen.state().mapping.grossAmount = -1;
    tab->executeImport();
    EXPECT_EQ(barText(), QStringLiteral("Bitte mindestens eine Betragsspalte (Brutto oder Netto) zuordnen."));
    screen.state().mapping.grossAmount = 2;
    runAction([&] { tab->executeImport(); });
    EXPECT_EQ(barText(),
              QStringLiteral("CSV-Import abgeschlossen: 1 Buchung(en) importiert (2 übersprungen)."));

    tab->parseCsvFile(filePath(QStringLiteral("missing.csv")));
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Datei konnte nicht gelesen werden: ")));
    EXPECT_EQ(screen.state().csvFilePath, filePath(QStringLiteral("x.csv")));
}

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
    answerNextConfirm(false, &question);
    QTest::mouseClick(importButton, Qt::LeftButton);
    EXPECT_EQ(question, QStringLiteral("Diese Zeilen wurden bereits importiert. Noch einmal buchen?"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 10);
    EXPECT_FALSE(screen.state().isImporting);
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
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 30);
}

TEST_F(ImportExportScreenTest, TemplatesSaveReplaceAndApply) {
    ImportExportScreen& screen = open();
    ImportExportCsvTab* tab = screen.csvTab();
    tab->parseCsvFile(writeFile(QStringLiteral("shop.csv"), tenRows(false)));
    ImportExportState& s = screen.state();
    std::optional<QString> answer = QStringLiteral("  Shopify  ");
    QString offered;
    tab->setTemplateNamePrompt([&](const QString& initial) {
        offered = initial;
        return answer;
    });
    tab->saveCurrentTemplate();
    EXPECT_EQ(offered, QStringLiteral("Massenimport / Shop CSV"));
    EXPECT_EQ(barText(), QStringLiteral("Import-Vorlage „Shopify“ gespeichert."));
    answer = QStringLiteral("Amazon");
    tab->saveCurrentTemplate();
    EXPECT_EQ(offered, QStringLiteral("Shopify"));
    s.mapping.grossAmount = 1;
    answer = QStringLiteral("Shopify");
    tab->saveCurrentTemplate();
    const auto saved = dataexchange::parseTemplatesFile(readAll(screen.templateFilePath()));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.begin().key(), "Shopify");  // replaced in its place
    EXPECT_EQ(saved["Shopify"]["colGrossAmount"], 1);

    answer = QStringLiteral("   ");
    tab->saveCurrentTemplate();
    EXPECT_EQ(dataexchange::parseTemplatesFile(readAll(screen.templateFilePath())).size(), 2u);

    s.mapping.grossAmount = -1;
    tab->applyTemplate(QStringLiteral("Amazon"));
    EXPECT_EQ(s.mapping.grossAmount, 2);
    EXPECT_EQ(s.selectedTemplate, QStringLiteral("Amazon"));

    // A save that cannot be written is reported, not silent.
    QDir(screen.templateFilePath()).removeRecursively();
    QFile::remove(screen.templateFilePath());
    QDir().mkpath(screen.templateFilePath());
    answer = QStringLiteral("Neu");
    tab->saveCurrentTemplate();
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Vorlage konnte nicht gespeichert werden: ")));
    EXPECT_EQ(barColor(), MessageBar::errorColor());
}

TEST_F(ImportExportScreenTest, ScreenshotMassImportTab) {
    ImportExportScreen& screen = open();
    screen.tabs()->setCurrentIndex(1);
    screen.csvTab()->parseCsvFile(writeFile(QStringLiteral("shop.csv"), tenRows(false)));
    screenshot(QStringLiteral("import_export_csv.png"));
}

}  // namespace
}  // namespace kassolto::test
