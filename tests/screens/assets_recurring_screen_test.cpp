/*
 * Runs the screen for assets and recurring bookings against a test database and checks journal
 * entries, key figures, messages and the number of window reloads. Opening the screen first books
 * active templates that are due and then shows the figures, so most tests store their data before
 * openScreen. Later steps click the same buttons a user would and read the result from the
 * database and the message bar. Failures are provoked with a period lock, a renamed table or a
 * trigger.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "assets_screen_test_support.h"
#include "widgets/app_format.h"
#include "widgets/kpi_metric_card.h"
#include "widgets/message_bar.h"
#include "widgets/status_chip.h"

namespace kassolto::test {
namespace {

// Qt reads a single & in a button text as the shortcut mark, so a visible one is written as &&;
// this turns it back into what the user sees. A missing button gives an empty string, so the
// comparison fails instead of the test crashing.
QString buttonText(QAbstractButton* b) {
    return b ? b->text().replace(QStringLiteral("&&"), QStringLiteral("&")) : QString();
}

TEST_F(AssetsScreenTest, OpeningBooksWhatIsDueOnceAndReportsItInGreen) {
    // The monthly rent is due in March, April and May, the yearly insurance once in May, which
    // makes the four bookings expected below.
    db().insertRecurringBooking(monthly(QStringLiteral("Miete"), QStringLiteral("2025-03-15")));
    db().insertRecurringBooking(monthly(QStringLiteral("Versicherung"),
                                        QStringLiteral("2025-05-15"), QStringLiteral("YEARLY")));

    openScreen();
    std::vector<QString> dates;
    for (const JournalEntry& e : db().getJournalEntries()) dates.push_back(e.bookingDate);
    // Sorted so that the check does not depend on the order in which the journal returns its
    // entries.
    std::sort(dates.begin(), dates.end());
    EXPECT_EQ(dates,
              (std::vector<QString>{QStringLiteral("2025-03-15"), QStringLiteral("2025-04-15"),
                                    QStringLiteral("2025-05-15"), QStringLiteral("2025-05-15")}));
    // The whole run causes one reload, not one per booking.
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(
        MessageBar::currentText(&window()),
        QStringLiteral("Automatische Dauerbuchung: 4 fällige Buchung(en) wurden automatisch ins "
                       "Journal übernommen."));
    EXPECT_EQ(MessageBar::currentColor(&window()), MessageBar::successColor());
    EXPECT_EQ(screen().tab(), QStringLiteral("ASSETS"));

    // Another opening finds nothing due.
    openScreen();
    // The first run moved the due dates past the current day, so the journal stays at four
    // entries. The reload count carries over from the first opening; another reload would make it
    // 2.
    EXPECT_EQ(db().getJournalEntries().size(), 4u);
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(MessageBar::currentText(&window()), QString());
}

TEST_F(AssetsScreenTest, AnUnreadableTemplateDateIsSkippedWithARedLineAndTheRestBooked) {
    // Dates the journal refuses, as an older file may hold them; read before "Miete".
    db().insertRecurringBooking(monthly(QStringLiteral("Altvertrag"), QStringLiteral("15.03.2025")));
    // This date has the right form but does not exist in the calendar, so checking the pattern
    // alone would let it through.
    db().insertRecurringBooking(monthly(QStringLiteral("Leasing"), QStringLiteral("2025-02-30")));
    db().insertRecurringBooking(monthly(QStringLiteral("Miete"), QStringLiteral("2025-05-15")));

    openScreen();
    // The two unreadable templates come first and must not stop the run before the rent. The check
    // also guards front() below against an empty list.
    ASSERT_EQ(db().getJournalEntries().size(), 1u);
    EXPECT_EQ(db().getJournalEntries().front().description, QStringLiteral("Miete (Dauerbuchung)"));
    EXPECT_EQ(reloads(), 1);
    // One line per skipped template, then the usual count, all in a single message. A single
    // skipped template is enough to turn the whole message red, although a booking succeeded.
    EXPECT_EQ(MessageBar::currentText(&window()),
              QStringLiteral("Dauerbuchung Altvertrag: ungültiges Fälligkeitsdatum 15.03.2025.\n"
                             "Dauerbuchung Leasing: ungültiges Fälligkeitsdatum 2025-02-30.\n"
                             "Automatische Dauerbuchung: 1 fällige Buchung(en) wurden automatisch "
                             "ins Journal übernommen."));
    EXPECT_EQ(MessageBar::currentColor(&window()), MessageBar::errorColor());
}

TEST_F(AssetsScreenTest, KeyFiguresAndTabsWithAStuckAndAPausedTemplate) {
    // The lock covers 2025-04-01, so the first template cannot be booked and stays due; this is
    // the stuck one. The paused template is overdue as well but is left out of the run.
    setLockedUntil(QStringLiteral("2025-04-30"));
    db().insertRecurringBooking(monthly(QStringLiteral("Gesperrt"), QStringLiteral("2025-04-01")));
    RecurringBookingItem paused = monthly(QStringLiteral("Pause"), QStringLiteral("2025-01-01"));
    paused.isActive = false;
    db().insertRecurringBooking(paused);
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("Laptop"),
                           QStringLiteral("2024-07-15"), 1200.0));
    // Bought after the fiscal year shown: it counts in the number of assets and the acquisition
    // total, but adds nothing to depreciation or book value for 2025.
    db().insertAsset(asset(QStringLiteral("ANL-102"), QStringLiteral("Später"),
                           QStringLiteral("2026-02-01"), 500.0));

    openScreen();
    EXPECT_EQ(reloads(), 0);  // the refused run stays silent
    EXPECT_EQ(MessageBar::currentText(&window()), QString());

    auto* recurringCard = find<KpiMetricCard>("kpiRecurring");
    ASSERT_NE(recurringCard, nullptr);
    // Only the active template is counted on the card, while the tab further down counts both. An
    // overdue template that is paused does not count as due in either place.
    EXPECT_EQ(recurringCard->value(), QStringLiteral("1 aktiv"));
    EXPECT_EQ(recurringCard->color(), QColor::fromRgba(0xFF92400E));
    EXPECT_EQ(recurringCard->footnote(), QStringLiteral("1 jetzt fällig"));
    EXPECT_EQ(find<KpiMetricCard>("kpiAcquisition")->value(), AppFormat::eur(1700.0));
    EXPECT_EQ(find<KpiMetricCard>("kpiAcquisition")->footnote(),
              QStringLiteral("2 Anlagegut/Anlagegüter"));
    EXPECT_EQ(find<KpiMetricCard>("kpiDepreciation")->title(),
              QStringLiteral("Jahres-AfA 2025 (AVEÜR)"));
    // The laptop loses 400 a year, a third of 1200. For 2024 only July to December count, which is
    // 200, so the book value at the end of 2025 is 1200 - 200 - 400 = 600.
    EXPECT_EQ(find<KpiMetricCard>("kpiDepreciation")->value(), AppFormat::eur(400.0));
    EXPECT_EQ(find<KpiMetricCard>("kpiBookValue")->title(),
              QStringLiteral("Restbuchwert (31.12.2025)"));
    EXPECT_EQ(find<KpiMetricCard>("kpiBookValue")->value(), AppFormat::eur(600.0));

    EXPECT_EQ(buttonText(find<QAbstractButton>("tabAssets")),
              QStringLiteral("Anlagenverzeichnis & AfA (2)"));
    EXPECT_EQ(buttonText(find<QAbstractButton>("tabRecurring")),
              QStringLiteral("Dauerbuchungen (2 · 1 fällig)"));
    EXPECT_EQ(buttonText(find<QAbstractButton>("bookAfaButton")),
              QStringLiteral("Jahres-AfA 2025 buchen"));
    // The button belongs to the other tab and must not exist yet, although a booking is due.
    EXPECT_EQ(find<QAbstractButton>("bookAllDueButton"), nullptr);

    click("tabRecurring");
    // Lets pending events finish, so that the lookups below find the widgets of the new tab.
    QApplication::processEvents();
    EXPECT_EQ(screen().tab(), QStringLiteral("RECURRING"));
    EXPECT_EQ(buttonText(find<QAbstractButton>("bookAllDueButton")),
              QStringLiteral("Alle 1 fälligen jetzt buchen"));
    std::vector<QString> chips;
    for (auto* chip : screen().findChildren<StatusChip*>(QStringLiteral("recurringStatus"))) {
        chips.push_back(chip->label());
    }
    std::sort(chips.begin(), chips.end());
    EXPECT_EQ(chips, (std::vector<QString>{QStringLiteral("Fällig"), QStringLiteral("Pausiert")}));

    // Booking all due meets the lock again: red, nothing reloaded.
    click("bookAllDueButton");
    // The refusal that stayed silent on opening is reported once the user asks for the booking.
    // Only the beginning is compared, because the rest of the text carries the dates.
    EXPECT_TRUE(MessageBar::currentText(&window()).startsWith(
        QStringLiteral("Fehler beim Ausführen fälliger Dauerbuchungen: Bad state: GoBD-Sperre")));
    EXPECT_EQ(MessageBar::currentColor(&window()), MessageBar::errorColor());
    EXPECT_EQ(reloads(), 0);
}

TEST_F(AssetsScreenTest, NothingDueShowsTheGreenCardAndNoBookAllButton) {
    // The first of June must not be due yet, while other tests expect 2025-05-15 to be booked. The
    // fixture's current day therefore has to lie from 15 to 31 May 2025, and a change to it breaks
    // these expectations.
    db().insertRecurringBooking(monthly(QStringLiteral("Miete"), QStringLiteral("2025-06-01")));
    openScreen();
    EXPECT_EQ(reloads(), 0);
    auto* card = find<KpiMetricCard>("kpiRecurring");
    // Green replaces the brown of the previous test as soon as nothing is due.
    EXPECT_EQ(card->color(), QColor::fromRgba(0xFF1B7F4E));
    EXPECT_EQ(card->footnote(), QStringLiteral("Automatisch aktuell"));
    click("tabRecurring");
    QApplication::processEvents();
    EXPECT_EQ(buttonText(find<QAbstractButton>("tabRecurring")),
              QStringLiteral("Dauerbuchungen (1)"));
    EXPECT_EQ(find<QAbstractButton>("bookAllDueButton"), nullptr);
    ASSERT_NE(find<StatusChip>("recurringStatus"), nullptr);
    EXPECT_EQ(find<StatusChip>("recurringStatus")->label(), QStringLiteral("Automatik aktiv"));
    // The stored ISO date is shown in German form; account and payment method come from the
    // template.
    EXPECT_EQ(find<QLabel>("recurringSubtitle")->text(),
              QStringLiteral("Monatlich · Konto 4920 · Bank · Nächste Ausführung: 01.06.2025"));

    // The switch pauses the template; the reload that follows books nothing.
    click("recurringSwitch");
    QApplication::processEvents();
    // Read from the database, so the switch has to store the new state and not just redraw the
    // row.
    EXPECT_FALSE(db().getRecurringBookings().front().isActive);
    EXPECT_EQ(find<StatusChip>("recurringStatus")->label(), QStringLiteral("Pausiert"));
    EXPECT_EQ(reloads(), 1);

    // Early booking books the future date once, the template stays paused.
    click("recurringExecute");
    QApplication::processEvents();
    // A pause stops the automatic run but not a booking asked for by hand. The date moves on by
    // one month, from 1 June to 1 July, so a second click would book the next month.
    EXPECT_EQ(db().getJournalEntries().size(), 1u);
    EXPECT_EQ(db().getRecurringBookings().front().nextDueDate, QStringLiteral("2025-07-01"));
    EXPECT_EQ(MessageBar::currentText(&window()),
              QStringLiteral("Dauerbuchung „Miete“ (%1) wurde verbucht und auf den nächsten Termin "
                             "fortgeschrieben.")
                  .arg(AppFormat::eur(119.0)));

    // Templates are deleted without a question, unlike assets, so no modal is handled here. The
    // entry already booked stays in the journal.
    click("recurringDelete");
    QApplication::processEvents();
    EXPECT_TRUE(db().getRecurringBookings().empty());
    EXPECT_EQ(db().getJournalEntries().size(), 1u);
    // With no template left, the empty list offers a button for creating the first one.
    EXPECT_NE(screen().findChild<QWidget*>(QStringLiteral("firstRecurringButton")), nullptr);
}

TEST_F(AssetsScreenTest, AFailedLoadKeepsTheRingAndSaysWhy) {
    // Renaming the table makes the query for the assets fail with a real database error.
    db().database().exec("ALTER TABLE assets RENAME TO assets_away");
    // Loading does not finish in this test, so it waits for the error message instead.
    m_openWithoutWaiting = true;
    openScreen();
    ASSERT_TRUE(waitUntil([this] { return !MessageBar::currentText(&window()).isEmpty(); }));
    EXPECT_TRUE(screen().isLoading());
    EXPECT_NE(find<QWidget>("assetsRecurringSpinner"), nullptr);
    EXPECT_TRUE(
        MessageBar::currentText(&window()).startsWith(QStringLiteral("DatabaseException: ")));
    EXPECT_EQ(MessageBar::currentColor(&window()), MessageBar::errorColor());

    // A later load after the table is back shows the screen.
    db().database().exec("ALTER TABLE assets_away RENAME TO assets");
    // Another fiscal year makes the screen load again; the same step is used in the test for the
    // year change.
    SectionArgs args = screen().args();
    args.fiscalYear = 2024;
    screen().applyArgs(args);
    // Checked without waiting, so the load has to be complete when applyArgs returns.
    EXPECT_FALSE(screen().isLoading());
}

TEST_F(AssetsScreenTest, ARunThatStoredSomethingBeforeFailingStillReloadsTheWindow) {
    // Each template's move to the given date fails.
    db().database().exec(
        "CREATE TRIGGER stop_move BEFORE UPDATE OF next_due_date ON recurring_bookings WHEN "
        "(OLD.title = 'Miete' AND NEW.next_due_date = '2025-06-10') OR (OLD.title = 'Wartung' "
        "AND NEW.next_due_date = '2025-05-10') BEGIN SELECT RAISE(ABORT, 'stop'); END");
    // The opening run books April of the rent, then fails on May: silent, but the window
    // reloads.
    db().insertRecurringBooking(monthly(QStringLiteral("Miete"), QStringLiteral("2025-04-10")));
    // A paused template is left out of the opening run, so its March date is still there for the
    // click further down.
    RecurringBookingItem paused = monthly(QStringLiteral("Wartung"), QStringLiteral("2025-03-10"));
    paused.isActive = false;
    db().insertRecurringBooking(paused);
    openScreen();
    // April is booked and the date moves to 10 May. The May booking would move it to 10 June,
    // which the trigger refuses, and its entry is undone too: an entry and the move of its date
    // are stored together or not at all.
    EXPECT_EQ(db().getJournalEntries().size(), 1u);
    // The April entry is in the database although the run failed, so the window has to reload or
    // it would show old data.
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(MessageBar::currentText(&window()), QString());

    // The paused one, booked early, gets March stored before April fails.
    click("tabRecurring");
    QApplication::processEvents();
    const auto rows = screen().findChildren<QAbstractButton*>(QStringLiteral("recurringExecute"));
    // Both templates have a row, the paused one included; the count has to be right before front()
    // is used.
    ASSERT_EQ(rows.size(), 2);
    rows.front()->click();  // the earliest due first
    // Booking by hand works through the overdue months in turn. March is stored and moves the date
    // to 10 April; April fails on the move to 10 May. Together with the rent for April that makes
    // two entries.
    EXPECT_EQ(db().getJournalEntries().size(), 2u);
    // Here the user started the booking, so the failure is shown, unlike in the opening run.
    EXPECT_EQ(MessageBar::currentText(&window()),
              QStringLiteral("Fehler bei Dauerbuchung: DatabaseException: stop"));
    EXPECT_EQ(reloads(), 2);

    // Failing before storing anything posts nothing: the list was not reloaded, and the stored
    // date (April) is where the booking starts again.
    screen().findChildren<QAbstractButton*>(QStringLiteral("recurringExecute")).front()->click();
    // This click begins with April and fails at once, so neither the journal nor the reload count
    // changes.
    EXPECT_EQ(db().getJournalEntries().size(), 2u);
    EXPECT_EQ(reloads(), 2);
}

TEST_F(AssetsScreenTest, DialogWidthFollowsTheWindow) {
    struct Case {
        int window, preferred, expected;
    };
    // The expected width is the window's less 48, but at least 320 and at most the preferred
    // width. A window of 369 gives 321, one of 300 would give 252 and is raised to 320, and 700
    // gives 652 unless only 560 is preferred.
    for (const Case& c : std::vector<Case>{{300, 740, 320},
                                           {368, 740, 320},
                                           {369, 740, 321},
                                           {1000, 740, 740},
                                           {1000, 840, 840},
                                           {700, 740, 652},
                                           {700, 840, 652},
                                           {700, 560, 560}}) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(AssetsRecurringScreen::responsiveDialogWidth(c.window, c.preferred), c.expected);
    }
}

TEST_F(AssetsScreenTest, YearlyDepreciationAsksThenBooksAndReportsNeutrally) {
    // The laptop is bought in July, so 2025 gets six months of its yearly 400, which is 200. The
    // plotter is in its first full year with 1299 / 3 = 433. Together they make the 633 in the
    // question.
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("Laptop"),
                           QStringLiteral("2025-07-15"), 1200.0));
    db().insertAsset(asset(QStringLiteral("ANL-102"), QStringLiteral("Plotter"),
                           QStringLiteral("2024-10-01"), 1299.0));
    openScreen();

    // Copied out while the dialog is open, because the label may be gone once the dialog has
    // closed.
    QString question;
    withModal([this] { click("bookAfaButton"); },
              [&](QWidget* modal) {
                  question = modal->findChild<QLabel*>(QStringLiteral("confirmText"))->text();
                  EXPECT_EQ(modal->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
                            QStringLiteral("Jahres-AfA 2025 verbuchen?"));
                  auto* yes = modal->findChild<QPushButton*>(QStringLiteral("confirmAccept"));
                  EXPECT_EQ(yes->text(), QStringLiteral("AfA 2025 jetzt buchen"));
                  yes->click();
              });
    EXPECT_EQ(question,
              QStringLiteral("Es werden für 2 Anlagegut/Anlagegüter die Abschreibungen zum "
                             "31.12.2025 mit einer Gesamtsumme von %1 als Journalbuchungen "
                             "erzeugt.")
                  .arg(AppFormat::eur(633.0)));
    // One journal entry per asset, not a single entry for the total.
    EXPECT_EQ(db().getJournalEntries().size(), 2u);
    EXPECT_EQ(MessageBar::currentText(&window()),
              QStringLiteral("2 AfA-Buchung(en) für 2025 erfolgreich im Journal verbucht."));
    // The report is neither green like the automatic run nor red like a failure.
    EXPECT_NE(MessageBar::currentColor(&window()), MessageBar::successColor());
    EXPECT_NE(MessageBar::currentColor(&window()), MessageBar::errorColor());
    EXPECT_EQ(reloads(), 1);
    for (auto* chip : screen().findChildren<StatusChip*>(QStringLiteral("assetStatus"))) {
        EXPECT_EQ(chip->label(), QStringLiteral("AfA 2025 gebucht"));
    }

    click("bookAfaButton");  // nothing left: no question
    // Both assets are booked for 2025 now, so the click leads straight to the message. It is made
    // without withModal, since no dialog opens.
    EXPECT_EQ(MessageBar::currentText(&window()),
              QStringLiteral(
                  "Für das Wirtschaftsjahr 2025 stehen keine ungebuchten AfA-Beträge mehr aus."));
}

TEST_F(AssetsScreenTest, LockedYearShowsTheRefusalAndBooksNothing) {
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("Laptop"),
                           QStringLiteral("2024-07-15"), 1200.0));
    // Yearly depreciation is booked on 31 December, so the lock has to reach that very day to stop
    // it.
    setLockedUntil(QStringLiteral("2025-12-31"));
    openScreen();
    // The question still appears in a locked year; the refusal comes only after the user has
    // confirmed.
    withModal([this] { click("bookAfaButton"); },
              [](QWidget* modal) {
                  modal->findChild<QPushButton*>(QStringLiteral("confirmAccept"))->click();
              });
    EXPECT_EQ(MessageBar::currentText(&window()),
              QStringLiteral("Fehler beim Verbuchen der AfA: Bad state: GoBD-Sperre: Buchungsdatum "
                             "(2025-12-31) liegt im festgeschriebenen Zeitraum bis 2025-12-31."));
    EXPECT_TRUE(db().getJournalEntries().empty());
    // The asset must not be marked as booked when its journal entry was refused, or the amount
    // would be missing from the books without notice.
    EXPECT_EQ(db().getAssets().front().lastBookedYear, 0);
}

TEST_F(AssetsScreenTest, DeletingAnAssetAsksFirst) {
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("Laptop"),
                           QStringLiteral("2024-07-15"), 1200.0));
    openScreen();
    auto* table = find<QTableWidget>("assetsTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 10);
    EXPECT_EQ(table->horizontalHeaderItem(7)->text(), QStringLiteral("AfA 2025"));
    // Column 7 holds the depreciation of the year and column 8 the book value at its end: 1200 -
    // 200 for 2024 - 400 for 2025 = 600.
    EXPECT_EQ(table->item(0, 7)->text(), AppFormat::eur(400.0));
    EXPECT_EQ(table->item(0, 8)->text(), AppFormat::eur(600.0));
    EXPECT_EQ(find<StatusChip>("assetStatus")->label(), QStringLiteral("AfA 2025 offen"));

    // Builds the callback for withModal: it checks the wording, then clicks accept or cancel. The
    // choice is captured by value because the parameter no longer exists when the callback runs.
    const auto answer = [](bool yes) {
        return [yes](QWidget* modal) {
            EXPECT_EQ(
                modal->findChild<QLabel*>(QStringLiteral("confirmText"))->text(),
                QStringLiteral("Möchten Sie „ANL-101 – Laptop“ wirklich aus dem "
                               "Anlagenverzeichnis löschen? Bereits erzeugte Journalbuchungen "
                               "bleiben GoBD-konform erhalten."));
            EXPECT_EQ(modal->findChild<QPushButton*>(QStringLiteral("confirmAccept"))->text(),
                      QStringLiteral("Löschen"));
            modal
                ->findChild<QPushButton*>(yes ? QStringLiteral("confirmAccept")
                                              : QStringLiteral("confirmCancel"))
                ->click();
        };
    };
    // Cancel comes first, while the asset is still there, and must leave both the database and the
    // reload count untouched.
    withModal([this] { click("assetDelete"); }, answer(false));
    EXPECT_EQ(db().getAssets().size(), 1u);
    EXPECT_EQ(reloads(), 0);
    withModal([this] { click("assetDelete"); }, answer(true));
    QApplication::processEvents();
    EXPECT_TRUE(db().getAssets().empty());
    EXPECT_EQ(reloads(), 1);
    // Success needs no message; the empty list with its button for a first asset shows the result.
    EXPECT_EQ(MessageBar::currentText(&window()), QString());
    EXPECT_NE(find<QWidget>("firstAssetButton"), nullptr);
}

TEST_F(AssetsScreenTest, YearChangeReloadsWithoutADueRun) {
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("Laptop"),
                           QStringLiteral("2024-07-15"), 1200.0));
    openScreen();
    // Stored after the opening run and already due, so it would be booked if the year change
    // started another run.
    db().insertRecurringBooking(monthly(QStringLiteral("Miete"), QStringLiteral("2025-05-01")));
    SectionArgs args = screen().args();
    args.fiscalYear = 2024;
    screen().applyArgs(args);
    QApplication::processEvents();
    // In 2024 only July to December count: half of 400 is 200, which leaves 1200 - 200 = 1000.
    EXPECT_EQ(find<KpiMetricCard>("kpiDepreciation")->value(), AppFormat::eur(200.0));
    EXPECT_EQ(find<KpiMetricCard>("kpiBookValue")->value(), AppFormat::eur(1000.0));
    EXPECT_TRUE(db().getJournalEntries().empty());
    // The template has been loaded, so the empty journal shows that no run took place and not that
    // the data was old.
    EXPECT_EQ(screen().recurring().size(), 1u);
}

}  // namespace
}  // namespace kassolto::test
