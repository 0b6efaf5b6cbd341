/*
 * Checks the reports screen from the database up to what the user sees: key figures per period,
 * report tables, the tax sheet, sample data, exports and failures. Most tests seed the sample
 * year, open the screen, change a period, report or filter and compare the texts shown with sums
 * worked out by hand. Loading runs in the background, so a test that causes a reload has to wait
 * for it before reading the cards. Confirmations and save dialogs are answered in advance, before
 * the click that raises them. Exports are checked by file, message, audit row and opened files
 * together.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>

#include "reports_screen_test_support.h"
#include "screens/reports_elster_sheet.h"
#include "widgets/app_format.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

QString eur(double v) { return AppFormat::eur(v); }

TEST_F(ReportsScreenTest, SampleYearFiguresPerPeriod) {
    seedSampleData();
    // Stores the same sample bookings for the year before. If the year were ignored, the sums
    // below would double.
    seedSampleData(2024);  // other years never count
    open();
    struct Case {
        const char* period;
        double income;
        double expense;
        double payable;
    } cases[] = {
        {"YEAR", 3700.00, 484.90, 643.00 - 89.30},
        {"Q1", 1900.00, 390.00, 228.00 + 38.00 + 35.00 - 57.00 - 9.50 - 7.60},
        {"M03", 500.00, 40.00, 35.00 - 7.60},
        {"Q3", 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        screen().selectPeriod(QString::fromLatin1(c.period));
        const QStringList values = cardValues();
        ASSERT_EQ(values.size(), 4);
        EXPECT_EQ(values[0], eur(c.income)) << c.period;
        EXPECT_EQ(values[1], eur(c.expense)) << c.period;
        EXPECT_EQ(values[2], eur(c.income - c.expense)) << c.period;
        EXPECT_EQ(values[3], eur(c.payable)) << c.period;
    }
    // The BWA keeps its twelve months whatever the period.
    screen().selectReport(QStringLiteral("BWA"));
    EXPECT_EQ(find<QTableView>(QStringLiteral("bwaTable"))->model()->rowCount(), 12);
    // 17 choices: the whole year, four quarters and twelve months.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("periodCombo"))->count(), 17);
}

TEST_F(ReportsScreenTest, GobdChipShowsOnlyLockedBookings) {
    seedSampleData();
    open();
    // The pointer is kept over the click, so the chip must change its text in place and not be
    // replaced by a new button.
    auto* chip = find<QPushButton>(QStringLiteral("gobdFilterChip"));
    EXPECT_EQ(chip->text(), QStringLiteral("Alle Buchungen inkl. Entwürfe"));
    click(QStringLiteral("gobdFilterChip"));
    EXPECT_TRUE(screen().onlyLocked());
    EXPECT_EQ(chip->text(), QStringLiteral("Nur GoBD-festgeschriebene"));
    // None of the sample bookings is locked, so the filter leaves nothing and all four cards fall
    // to zero. The extra brackets are needed because the macro would otherwise split the list at
    // its commas.
    EXPECT_EQ(cardValues(), (QStringList{eur(0), eur(0), eur(0), eur(0)}));
    EXPECT_EQ(find<QWidget>(QStringLiteral("euerEmpty"))->isVisibleTo(&window()), true);
    EXPECT_EQ(labelText(QStringLiteral("euerFooterProfit")),
              QStringLiteral("Steuerlicher Gewinn / Verlust: ") + eur(0));
}

TEST_F(ReportsScreenTest, SusaSearchFiltersAndKeepsFocus) {
    seedSampleData();
    open();
    click(QStringLiteral("reportSegment_SUSA"));
    // Taken before the search from the unfiltered results, as the number of rows to come back to
    // at the end.
    const int all = static_cast<int>(screen().results().susa.size());
    auto* search = find<QLineEdit>(QStringLiteral("susaSearchField"));
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("84"));
    // Focus, text and cursor are checked because a field rebuilt on each key would lose them, and
    // typing would stop after the first character.
    EXPECT_EQ(search, QApplication::focusWidget());
    EXPECT_EQ(search->text(), QStringLiteral("84"));
    EXPECT_EQ(search->cursorPosition(), 2);
    EXPECT_EQ(screen().susaSearch(), QStringLiteral("84"));
    auto* table = find<QTableView>(QStringLiteral("susaTable"));
    ASSERT_EQ(table->model()->rowCount(), 1);  // 8400 Erlöse 19 %
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("8400"));
    // Makes sure the search really hid something; with a single account in the year, the row check
    // above would prove nothing.
    EXPECT_LT(1, all);
    const auto* view = find<QWidget>(QStringLiteral("reportsSusaView"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("reportTitle"))->text(),
              QStringLiteral("Summen- und Saldenliste (SKR03 · 1 bebuchte Konten)"));
    // The footer adds only the rows the search leaves. 8400 holds the gross sales of 1428, 238 and
    // 2142, together 3808.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("susaFooterCredit"))->text(),
              QStringLiteral("Gesamtsumme Haben: ") + eur(1428.00 + 238.00 + 2142.00));
    // An all-space search shows every row again.
    search->setText(QStringLiteral("   "));
    EXPECT_EQ(table->model()->rowCount(), all);
}

TEST_F(ReportsScreenTest, CancellingTotalsShowNoNegativeZero) {
    // 0.3 on one debit account against 0.1 and 0.2 on two credit accounts: the footer's
    // difference is a tiny negative remainder.
    for (const auto& [credit, amount] : {std::pair{"8400", 0.1}, std::pair{"8300", 0.2}}) {
        JournalEntry e;
        // Asked for inside the loop, after the previous entry is stored, so that the second entry
        // gets a number of its own.
        e.docNumber = db().getNextBookingDocNumber(2025);
        e.bookingDate = QStringLiteral("2025-02-01");
        e.documentDate = e.bookingDate;
        e.debitAccount = QStringLiteral("1200");
        e.creditAccount = QString::fromLatin1(credit);
        e.grossAmount = e.netAmount = amount;
        e.description = QStringLiteral("Rundung");
        e.createdAt = QStringLiteral("2025-02-01T10:00:00.000");
        db().insertJournalEntry(e);
    }
    open();
    click(QStringLiteral("reportSegment_SUSA"));
    const auto* view = find<QWidget>(QStringLiteral("reportsSusaView"));
    const QString diff = view->findChild<QLabel*>(QStringLiteral("susaFooterDifference"))->text();
    EXPECT_EQ(diff, QStringLiteral("Differenz: ") + eur(0));
    // A tiny negative number rounded to cents would read as minus zero. This check also holds if
    // the formatter itself were to put a sign before a zero.
    EXPECT_FALSE(diff.contains(QLatin1Char('-')));
}

TEST_F(ReportsScreenTest, CopyMarksOneFieldAndSaysSo) {
    seedSampleData();
    open();
    click(QStringLiteral("reportSegment_ELSTER"));
    auto buttons = find<QWidget>(QStringLiteral("reportsElsterSheet"))
                       ->findChildren<QPushButton*>(QStringLiteral("elsterCopyButton"));
    ASSERT_GT(buttons.size(), 3);
    // The key is read before the click, so the later checks do not depend on this button still
    // existing.
    const QString key = buttons[2]->property("copyKey").toString();
    buttons[2]->click();
    ASSERT_EQ(platform().clipboard.size(), 1);
    EXPECT_EQ(screen().lastCopiedFieldKey(), key);
    EXPECT_TRUE(MessageBar::currentText(&screen()).contains(
        QStringLiteral(") in Zwischenablage kopiert – bereit zum Einfügen in Mein ELSTER.")));
    // The list is fetched again, since the sheet may have replaced its buttons after the click and
    // the old pointers would then be invalid.
    buttons = find<QWidget>(QStringLiteral("reportsElsterSheet"))
                  ->findChildren<QPushButton*>(QStringLiteral("elsterCopyButton"));
    int marked = 0;
    for (QPushButton* b : buttons) {
        if (b->text() == QLatin1String("Kopiert")) {
            ++marked;
            EXPECT_EQ(b->property("copyKey").toString(), key);
        }
    }
    // At least one, not exactly one: several buttons may share a key, and each of them is then
    // marked.
    EXPECT_GE(marked, 1);
    // The mark survives a reload.
    screen().loadData();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(screen().lastCopiedFieldKey(), key);
}

// Report and period belong to the user's choice and outlast the change of year; only the figures
// are new. Nothing is booked in 2024, so income drops to zero, which shows that the screen did not
// keep the figures of 2025.
TEST_F(ReportsScreenTest, YearChangeKeepsChoicesAndReloads) {
    seedSampleData();
    open();
    screen().selectReport(QStringLiteral("USTVA"));
    screen().selectPeriod(QStringLiteral("Q2"));
    changeYear(2024);
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(screen().selectedReport(), QStringLiteral("USTVA"));
    EXPECT_EQ(screen().selectedPeriod(), QStringLiteral("Q2"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("reportsUstvaView"))
                  ->findChild<QLabel*>(QStringLiteral("reportTitle"))
                  ->text(),
              QStringLiteral("Umsatzsteuer-Voranmeldung (ELSTER-Kennzahlen 2024 · Q2)"));
    EXPECT_EQ(cardValues()[0], eur(0));
}

TEST_F(ReportsScreenTest, SmallBusinessCardAndSheetWithoutVatSection) {
    // The tax mode is stored before the screen opens, so the first load already sees it.
    CompanySettings settings = db().getCompanySettings();
    settings.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    db().saveCompanySettings(settings);
    seedSampleData();
    open();
    const QList<KpiMetricCard*> cards = screen().keyFigureCards();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[3]->title(), QStringLiteral("USt-Status (§ 19 UStG)"));
    EXPECT_EQ(cards[3]->value(), QStringLiteral("0,00 € (befreit)"));
    EXPECT_EQ(cards[3]->footnote(), QStringLiteral("Keine UStVA-Pflicht"));
    click(QStringLiteral("reportSegment_ELSTER"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("elsterBox_USTVA")), nullptr);
    // The other box must exist, or the missing box above could simply mean that the sheet was not
    // built.
    EXPECT_NE(find<QWidget>(QStringLiteral("elsterBox_AVEUR")), nullptr);
}

// One button does both jobs: it creates sample bookings while there are none and removes them once
// they exist. The test takes it through the full cycle on the same pointer.
TEST_F(ReportsScreenTest, SampleDataButtonsCreateAndRemove) {
    open();
    auto* button = find<QPushButton>(QStringLiteral("sampleDataButton"));
    EXPECT_EQ(button->text(), QStringLiteral("Testdaten anlegen"));
    // Cancelled: nothing made.
    answerConfirmation(false);
    button->click();
    EXPECT_TRUE(db().getJournalEntries().empty());

    QString title;
    QString text;
    // Also hands back the title and text of the question, so the test can check what the user was
    // asked.
    answerConfirmation(true, &title, &text);
    button->click();
    EXPECT_EQ(title, QStringLiteral("Realistische Testdaten anlegen?"));
    EXPECT_TRUE(text.contains(QStringLiteral("für das Wirtschaftsjahr 2025 angelegt")));
    EXPECT_EQ(db().getJournalEntries().size(), 9u);
    EXPECT_EQ(MessageBar::currentText(&screen()),
              QStringLiteral("9 Testbuchungen für 2025 wurden erfolgreich angelegt."));
    // The bookings are written by the time the click returns, but the button's new text is checked
    // only after the reload has finished.
    ASSERT_TRUE(waitForLoad());
    // The cancelled attempt above caused no reload, so this is the first one.
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(button->text(), QStringLiteral("[TEST]-Daten entfernen"));

    answerConfirmation(true, &title, &text);
    button->click();
    EXPECT_EQ(title, QStringLiteral("Alle offenen [TEST]-Buchungen entfernen?"));
    EXPECT_EQ(text, QStringLiteral("Es werden 9 offene Testbuchungen wieder aus dem Journal entfernt."));
    EXPECT_TRUE(db().getJournalEntries().empty());
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(button->text(), QStringLiteral("Testdaten anlegen"));
    EXPECT_EQ(reloads(), 2);
}

TEST_F(ReportsScreenTest, SeedingIntoLockedPeriodShowsTheRefusal) {
    CompanySettings settings = db().getCompanySettings();
    // The lock reaches to the end of January of the year to be seeded, so the database refuses the
    // sample bookings. The screen shows that refusal as an error and asks for no reload.
    settings.lockedUntilDate = QStringLiteral("2025-01-31");
    db().saveCompanySettings(settings);
    open();
    answerConfirmation(true);
    click(QStringLiteral("sampleDataButton"));
    EXPECT_TRUE(MessageBar::currentText(&screen())
                    .startsWith(QStringLiteral("Fehler beim Erzeugen der Testdaten: Bad state: ")));
    EXPECT_EQ(MessageBar::currentColor(&screen()), MessageBar::errorColor());
    EXPECT_EQ(reloads(), 0);
}

TEST_F(ReportsScreenTest, EachExportWritesItsFileAuditAndMessage) {
    seedSampleData();
    open();
    // Period and report are chosen first because they enter the proposed file names: Q1 in each of
    // them, SUSA only in the summary's name.
    screen().selectPeriod(QStringLiteral("Q1"));
    screen().selectReport(QStringLiteral("SUSA"));
    struct Case {
        const char* button;
        const char* title;
        const char* proposed;
        const char* audit;  // "" = none
        const char* message;
        // True for the two PDF exports, which are opened in a viewer after saving; the data files
        // are only written.
        bool opens;
    } cases[] = {
        {"datevButton", "DATEV Buchungsstapel (EXTF CSV) exportieren",
         "EXTF_Buchungsstapel_2025_Q1.csv", "DATEV_EXPORT",
         "DATEV-Buchungsstapel (6 Buchungen) gespeichert: ", false},
        {"summaryCsvButton", "Auswertung als CSV speichern", "Auswertung_SUSA_2025_Q1.csv", "",
         "Auswertung gespeichert: ", false},
        {"elsterXmlButton", "ELSTER-XML-Transferdatei speichern", "ELSTER_Transfer_2025_Q1.xml",
         "ELSTER_XML_EXPORT", "ELSTER-XML erfolgreich gespeichert: ", false},
        {"taxAdvisorPdfButton", "Steuerberater-Komplettbericht (EÜR, SuSa & BWA) als PDF speichern",
         "Steuerberater_Bericht_2025_Q1.pdf", "TAX_ADVISOR_PDF_EXPORT",
         "Steuerberaterbericht gespeichert: ", true},
        {"annualPdfButton", "Detaillierte Jahresauswertung (EÜR & Inventar) als PDF speichern",
         "Jahresauswertung_EUER_2025_Q1.pdf", "EUER_PDF_EXPORT",
         "Jahresauswertung als PDF gespeichert: ", true},
    };
    for (const Case& c : cases) {
        // Decoded as UTF-8 like the titles and messages below, some of which contain umlauts that
        // a Latin-1 reading would garble.
        const QString path = folder() + QLatin1Char('/') + QString::fromUtf8(c.proposed);
        // Cancel first: nothing written.
        platform().saveAnswers.push_back(std::nullopt);
        click(QString::fromLatin1(c.button));
        EXPECT_FALSE(QFile::exists(path)) << c.button;

        platform().saveAnswers.push_back(path);
        // Taken before the export, so the check below measures what this one export adds to the
        // list.
        const size_t opened = static_cast<size_t>(platform().openedFiles.size());
        click(QString::fromLatin1(c.button));
        // The last recorded dialog is the one just answered; the cancelled one stands before it.
        const auto& dialog = platform().dialogs.back();
        EXPECT_EQ(dialog.title, QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.proposedName, QString::fromUtf8(c.proposed));
        EXPECT_TRUE(QFile::exists(path)) << c.button;
        EXPECT_EQ(MessageBar::currentText(&screen()), QString::fromUtf8(c.message) + path);
        // An empty text means that no audit row is expected. Elsewhere exactly one row must exist,
        // which also proves that the cancelled attempt left none. The row names the written file
        // in record_id.
        if (*c.audit) {
            const auto rows = auditRows(QString::fromLatin1(c.audit));
            ASSERT_EQ(rows.size(), 1u) << c.audit;
            EXPECT_EQ(rows[0].value(u"record_id").toString(), path);
            EXPECT_EQ(rows[0].value(u"table_name").toString(), QStringLiteral("export"));
        }
        EXPECT_EQ(static_cast<size_t>(platform().openedFiles.size()), opened + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(MessageBar::currentColor(&screen()), MessageBar::successColor());
        }
    }
    // The details state the number of bookings in the chosen period, but the year and not the
    // quarter.
    EXPECT_EQ(auditRows(QStringLiteral("DATEV_EXPORT"))[0].value(u"details").toString(),
              QStringLiteral("DATEV-Buchungsstapel CSV (6 Buchungen, Jahr 2025) exportiert."));
}

TEST_F(ReportsScreenTest, FailedExportShowsErrorWithoutAuditOrConfirmation) {
    seedSampleData();
    open();
    for (const char* button : {"datevButton", "elsterXmlButton", "annualPdfButton"}) {
        // The folder "fehlt" does not exist, so each write fails.
        platform().saveAnswers.push_back(folder() + QStringLiteral("/fehlt/datei.out"));
        click(QString::fromLatin1(button));
        EXPECT_TRUE(MessageBar::currentText(&screen())
                        .startsWith(QStringLiteral("Export fehlgeschlagen: ")))
            << button;
        EXPECT_EQ(MessageBar::currentColor(&screen()), MessageBar::errorColor());
    }
    // Audit rows stand for files that were really written, so a failed export must leave none. Nor
    // may the PDF export try to open a file that is not there.
    EXPECT_TRUE(auditRows(QStringLiteral("DATEV_EXPORT")).empty());
    EXPECT_TRUE(auditRows(QStringLiteral("ELSTER_XML_EXPORT")).empty());
    EXPECT_TRUE(auditRows(QStringLiteral("EUER_PDF_EXPORT")).empty());
    EXPECT_TRUE(platform().openedFiles.isEmpty());
}

}  // namespace
}  // namespace kassolto::test

namespace kassolto::test {
namespace {

TEST_F(ReportsScreenTest, LockedOnlyDatevAndPdfWithoutViewer) {
    seedSampleData();
    const auto entries = db().getJournalEntries();
    // Both entries are locked before the screen opens. With the filter on, the batch holds these 2
    // bookings instead of all 9.
    db().lockJournalEntry(*entries[0].id);
    db().lockJournalEntry(*entries[1].id);
    open();
    click(QStringLiteral("gobdFilterChip"));
    const QString csv = folder() + QStringLiteral("/datev.csv");
    platform().saveAnswers.push_back(csv);
    click(QStringLiteral("datevButton"));
    EXPECT_EQ(MessageBar::currentText(&screen()),
              QStringLiteral("DATEV-Buchungsstapel (2 Buchungen) gespeichert: ") + csv);

    // No program to show the PDF: the file and its audit row stay, the save is confirmed in
    // green and the missing viewer follows on a second line.
    platform().openResult = false;
    struct Case {
        const char* button;
        const char* file;
        const char* audit;
        const char* message;
    };
    const Case cases[] = {
        {"taxAdvisorPdfButton", "/bericht.pdf", "TAX_ADVISOR_PDF_EXPORT",
         "Steuerberaterbericht gespeichert: "},
        {"annualPdfButton", "/jahr.pdf", "EUER_PDF_EXPORT", "Jahresauswertung als PDF gespeichert: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const QString pdf = folder() + QString::fromLatin1(c.file);
        platform().saveAnswers.push_back(pdf);
        click(QString::fromLatin1(c.button));
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(auditRows(QString::fromLatin1(c.audit)).size(), 1u);
        // The path appears twice, once in each line. The colour stays that of success, because the
        // save worked and only the viewer is missing.
        EXPECT_EQ(MessageBar::currentText(&screen()),
                  QString::fromUtf8(c.message) + pdf +
                      QStringLiteral("\nKein Programm zum Öffnen der Datei gefunden: ") + pdf);
        EXPECT_EQ(MessageBar::currentColor(&screen()), MessageBar::successColor());
    }
}

}  // namespace
}  // namespace kassolto::test

namespace kassolto::test {
namespace {

TEST_F(ReportsScreenTest, FailedLoadSaysWhyAndKeepsTheSpinner) {
    // Without this table the load hits a database error, which the screen has to catch and show.
    db().database().exec("DROP TABLE assets");
    // The window is built by hand, with only the year and the database set. It owns layout and
    // screen as their parent, so all are gone when the test ends. The screen only borrows the
    // database pointer, and the fixture keeps the database alive for longer than that.
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 720);
    auto* layout = new QVBoxLayout(window.get());
    SectionArgs args;
    args.fiscalYear = 2025;
    args.db = &db();
    auto* reports = new ReportsScreen(args, window.get());
    layout->addWidget(reports);
    window->show();
    // The failure arrives later from the load, so the test polls for the message instead of
    // reading it once.
    ASSERT_TRUE(waitUntil([&] {
        return MessageBar::currentText(reports).startsWith(
            QStringLiteral("Auswertungen konnten nicht geladen werden: DatabaseException: "));
    }));
    // After a failed load there are no figures to show. The screen stays in its loading state and
    // makes no cards, so that nobody takes zeros for real results.
    EXPECT_TRUE(reports->isLoading());
    EXPECT_TRUE(reports->keyFigureCards().isEmpty());
}

}  // namespace
}  // namespace kassolto::test
