/*
 * Drives the export tab with real mouse clicks and checks what reaches the disk. One journal entry
 * is stored, then three cards each write a file to a path queued in the fake platform services,
 * and the test compares the proposed file name, the message bar and a run of bytes from the file.
 * The same tab then goes through a cancelled save, a write that fails and the hint card. The
 * message bar carries over between these steps, so their order matters.
 */
#include <QLabel>
#include <QPushButton>

#include "import_export_test_support.h"

namespace kassolto::test {
namespace {

TEST_F(ImportExportScreenTest, EachExportWritesItsFile) {
    JournalEntry e;
    e.docNumber = QStringLiteral("BU-2025-0001");
    e.bookingDate = QStringLiteral("2025-03-01");
    e.documentDate = e.bookingDate;
    e.accountChannel = QStringLiteral("BANK");
    e.debitAccount = QStringLiteral("1100");
    e.creditAccount = QStringLiteral("8400");
    e.netAmount = 100.0;
    e.taxAmount = 19.0;
    e.grossAmount = 119.0;
    e.taxRate = 19.0;
    e.taxCase = QStringLiteral("STANDARD");
    // The en dash and the umlaut are there on purpose: the cases below show how each file format
    // encodes them.
    e.description = QStringLiteral("Verkauf – Müller");
    e.createdAt = QStringLiteral("2025-03-01T10:00:00.000");
    // Stored before open(), which returns only after the screen has loaded.
    db().insertJournalEntry(e);
    ImportExportScreen& screen = open();
    screen.tabs()->setCurrentIndex(2);
    ImportExportExportTab* tab = screen.exportTab();
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("datevDescription"))->text(),
              QStringLiteral("Standardisierter Export für Steuerberater, DATEV "
                             "Kanzlei-Rechnungswesen und kompatible Finanzsoftware (1 Buchungen "
                             "in 2025)."));

    // Another year in the main window: no reload, the card counts that year.
    SectionArgs other = screen.args();
    other.fiscalYear = 2024;
    screen.applyArgs(other);
    EXPECT_TRUE(tab->findChild<QLabel*>(QStringLiteral("datevDescription"))->text().contains(
        QStringLiteral("(0 Buchungen in 2024)")));
    // Back to 2025, because the proposed names below carry that year and the entry belongs to it.
    other.fiscalYear = 2025;
    screen.applyArgs(other);

    struct Case {
        const char* button;
        const char* file;
        QString proposed;
        QString message;
        // Raw bytes instead of a QString, since the files differ in encoding.
        QByteArray contains;
    };
    // The DATEV file turns the en dash into a hyphen and writes ü as the single byte FC. The
    // journal file keeps UTF-8: E2 80 93 for the dash and C3 BC for ü.
    const Case cases[] = {
        {"datevCardButton", "datev.csv", QStringLiteral("EXTF_Buchungsstapel_2025.csv"),
         QStringLiteral("DATEV-Export gespeichert: "), QByteArray("\"Verkauf - M\xFCller\";")},
        {"elsterCardButton", "elster.csv", QStringLiteral("ELSTER_EUER_UStVA_2025.csv"),
         QStringLiteral("ELSTER-Übergabedatei gespeichert: "),
         QByteArray("UStVA KZ 81;Steuerpflichtige Umsaetze 19 % (Bemessungsgrundlage);100,00\n")},
        {"journalCardButton", "journal.csv", QStringLiteral("Journal_2025_Veltrano.csv"),
         QStringLiteral("Journal-CSV gespeichert: "),
         QByteArray("BU-2025-0001;2025-03-01;2025-03-01;1100;8400;100,00;19,00;119,00;19;STANDARD;"
                    "\"Verkauf \xE2\x80\x93 M\xC3\xBCller\";Offen\n")},
    };
    for (const Case& c : cases) {
        const QString path = filePath(QString::fromLatin1(c.file));
        // Queued before the click, because the export asks for its path while the click is
        // handled.
        platform().saveAnswers.push_back(path);
        QTest::mouseClick(tab->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_EQ(platform().dialogs.back().proposedName, c.proposed);
        EXPECT_EQ(barText(), c.message + path);
        EXPECT_TRUE(readAll(path).contains(c.contains)) << c.file;
    }

    // Cancelled: nothing written, nothing said.
    MessageBar::showInfo(m_screen, QStringLiteral("vorher"));
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("datevCardButton")), Qt::LeftButton);
    EXPECT_EQ(barText(), QStringLiteral("vorher"));

    // A write that fails is reported.
    platform().saveAnswers.push_back(filePath(QStringLiteral("no/such/folder/x.csv")));
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("journalCardButton")), Qt::LeftButton);
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Export fehlgeschlagen: ")));
    EXPECT_EQ(barColor(), MessageBar::errorColor());

    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("xrechnungCardButton")), Qt::LeftButton);
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Tipp: Öffne im Bereich „Rechnungen“")));
    screenshot(QStringLiteral("import_export_export.png"));
}

}  // namespace
}  // namespace kassolto::test
