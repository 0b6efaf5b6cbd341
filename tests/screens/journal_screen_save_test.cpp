/*
 * Follows a booking from the form into the database and back into the screen: the checks before
 * saving, the stored values, the message, the key figures and the next number. Further tests cover
 * refused saves, failed loads, a change of fiscal year and the sharing of the main window's
 * journal list. Bookings stored directly need an open() or reload() before the screen shows them.
 * Where a test looks at the time between a save and its reload, or at a load that fails, it uses
 * its own click or signal spy in place of the fixture's waiting helpers.
 */
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "screens/journal_screen_fixture.h"
#include "screens/journal_table_card.h"
#include "screens/section_registry.h"
#include "widgets/background_work.h"
#include "widgets/elided_label.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/kpi_metric_card.h"

namespace kassolto::test {
namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Turns each key figure card into one line, "title = value", with " | footnote" added only if the
// card has one. The order of the cards is kept, so comparing the whole list also checks their
// order.
QStringList cardValues(JournalScreen& screen) {
    QStringList values;
    for (KpiMetricCard* card : screen.keyFigureCards()) {
        values << card->title() + QStringLiteral(" = ") + card->value() +
                      (card->footnote() ? QStringLiteral(" | ") + *card->footnote() : QString());
    }
    return values;
}

TEST_F(JournalScreenTest, SavingStoresTheBookingSelectsItAndReportsIt) {
    JournalScreen& screen = open();
    EXPECT_EQ(card().numberPreview()->text(), s("Beleg-Nr.: BU-2025-0001"));
    EXPECT_EQ(card().debitField()->text(), s("3000 – Roh-, Hilfs- und Betriebsstoffe (19 % VSt)"));
    EXPECT_EQ(card().debitField()->label(), s("Sollkonto (SKR03 · 93)"));

    QTest::keyClicks(card().descriptionEdit(), s("Druckerpapier"));
    QTest::keyClicks(card().amountEdit(), s("119"));
    // 119 gross at 19 % is 119 / 1.19 = 100 net plus 19 tax. The amounts have a non-breaking space
    // before the euro sign, so an ordinary space would not match.
    EXPECT_EQ(card().splitLabel()->text(), s("Aufteilung: Netto 100,00\u00A0€  |  Steuer (19 %): "
                                             "19,00\u00A0€  |  Brutto: 119,00\u00A0€"));
    clickSave();

    const std::vector<JournalEntry> stored = db().getJournalEntries();
    ASSERT_EQ(stored.size(), 1u);
    const JournalEntry& e = stored[0];
    EXPECT_EQ(e.docNumber, s("BU-2025-0001"));
    EXPECT_EQ(e.bookingDate, s("2025-06-15"));
    EXPECT_EQ(e.debitAccount, s("3000"));
    EXPECT_EQ(e.creditAccount, s("1100"));
    // Compared exactly, so a rounding remainder left in the net or tax amount would fail the test.
    EXPECT_EQ(e.grossAmount, 119.0);
    EXPECT_EQ(e.netAmount, 100.0);
    EXPECT_EQ(e.taxAmount, 19.0);
    EXPECT_EQ(e.description, s("Druckerpapier"));
    EXPECT_FALSE(e.isLocked);
    // Comes from the fixture's fixed clock, to the millisecond.
    EXPECT_EQ(e.createdAt, s("2025-06-15T10:30:00.000"));

    EXPECT_EQ(message(), s("Buchung BU-2025-0001 gespeichert (Status: Offen / bearbeitbar)."));
    EXPECT_NE(messageColor(), MessageBar::errorColor());
    EXPECT_EQ(screen.tableCard()->selectedEntryId(), e.id);
    // After the save the form is ready for the next booking: the number moves on, description and
    // amount are empty and the cursor is back in the description.
    EXPECT_EQ(card().numberPreview()->text(), s("Beleg-Nr.: BU-2025-0002"));
    EXPECT_TRUE(card().descriptionEdit()->text().isEmpty());
    EXPECT_TRUE(card().amountEdit()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), card().descriptionEdit());
    // Lets pending events run before counting, so a change report that is still queued, or a
    // second one, would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(dataChangedCalls, 1);
    // One booking, not yet locked: 0 of 1, with 1 still open.
    EXPECT_TRUE(cardValues(screen).contains(s("GoBD-Festschreibung = 0 / 1 | 1 noch bearbeitbar")));

    // Locked at once: the lock figure counts it at once.
    QTest::mouseClick(card().lockChip(), Qt::LeftButton);
    EXPECT_EQ(card().lockChip()->text(), s("Sofort GoBD-festschreiben"));
    QTest::keyClicks(card().descriptionEdit(), s("Porto"));
    QTest::keyClicks(card().amountEdit(), s("12,5"));
    QTest::keyClick(card().amountEdit(), Qt::Key_Return);  // Enter saves
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(message(), s("Buchung BU-2025-0002 gespeichert und GoBD-festgeschrieben."));
    // Index 0 is now the second booking: of two bookings with the same date, the later one is
    // listed first.
    EXPECT_TRUE(db().getJournalEntries()[0].isLocked);
    EXPECT_EQ(db().getJournalEntries()[0].grossAmount, 12.5);
    // The booking just stored counts as locked, the earlier one stays open: 1 of 2, with 1 still
    // open.
    EXPECT_TRUE(cardValues(screen).contains(s("GoBD-Festschreibung = 1 / 2 | 1 noch bearbeitbar")));
    EXPECT_EQ(card().lockChip()->text(), s("Sofort GoBD-festschreiben"));  // kept
}

TEST_F(JournalScreenTest, TheThreeChecksInOrderWithTheirFocus) {
    CompanySettings settings = db().getCompanySettings();
    settings.chartOfAccounts = QStringLiteral("KEIN");  // no accounts of this chart
    db().saveCompanySettings(settings);
    JournalScreen& screen = open();
    // With no accounts to choose from there is no suggestion either, which is what lets the
    // account check be reached further down.
    EXPECT_EQ(form().debitAccount(), std::nullopt);
    EXPECT_EQ(card().debitField()->text(), s("Konto wählen..."));

    // Puts the cursor somewhere else first, so finding it in the amount field shows that the
    // refusal moved it there.
    card().descriptionEdit()->setFocus();
    clickSave();
    EXPECT_EQ(message(), s("Bitte einen gültigen Bruttobetrag ungleich 0 eingeben."));
    EXPECT_EQ(QApplication::focusWidget(), card().amountEdit());
    // Switching to net changes both the label of the field and the wording of the refusal.
    QTest::mouseClick(card().grossNetChip(), Qt::LeftButton);
    EXPECT_EQ(card().amountLabel()->text(), s("Netto (€) *"));
    // An amount with a grouping dot is refused, although a decimal comma alone is accepted, as
    // with 12,5 in the save test above.
    QTest::keyClicks(card().amountEdit(), s("1.234,56"));
    clickSave();
    EXPECT_EQ(message(), s("Bitte einen gültigen Nettobetrag ungleich 0 eingeben."));

    // A valid amount passes the first check, so the missing accounts are reported next, even
    // though the description is empty too.
    card().amountEdit()->clear();
    QTest::keyClicks(card().amountEdit(), s("10"));
    clickSave();
    EXPECT_EQ(message(), s("Bitte Sollkonto und Habenkonto auswählen."));

    settings.chartOfAccounts = QStringLiteral("SKR03");
    db().saveCompanySettings(settings);
    // The reload brings the accounts in and keeps the typed 10, so only the last check, for the
    // description, is left to fail.
    reload();
    clickSave();
    EXPECT_EQ(message(), s("Bitte einen Buchungstext / Verwendungszweck eingeben."));
    EXPECT_EQ(QApplication::focusWidget(), card().descriptionEdit());
    // Refused input is a hint and not shown in the error colour, unlike a save that fails in the
    // database.
    EXPECT_NE(messageColor(), MessageBar::errorColor());
    EXPECT_TRUE(db().getJournalEntries().empty());
    EXPECT_EQ(screen.keyFigures().yearCount, 0);
}

TEST_F(JournalScreenTest, PeriodLockRefusalIsRedAndTheFormKeepsItsValues) {
    CompanySettings settings = db().getCompanySettings();
    // The form's date, 2025-06-15, lies before this day and so inside the locked period.
    settings.lockedUntilDate = QStringLiteral("2025-12-31");
    db().saveCompanySettings(settings);
    open();
    // Set directly on the form without picking a file, to see whether the receipt survives the
    // refusal.
    form().setReceipt(77, s("beleg.pdf"));
    QTest::keyClicks(card().descriptionEdit(), s("Miete"));
    QTest::keyClicks(card().amountEdit(), s("950"));
    clickSave();
    EXPECT_EQ(message(), s("Bad state: GoBD-Sperre: Buchungsdatum (2025-06-15) liegt im "
                           "festgeschriebenen Zeitraum bis 2025-12-31."));
    EXPECT_EQ(messageColor(), MessageBar::errorColor());
    EXPECT_TRUE(db().getJournalEntries().empty());
    // Text, amount and receipt all stay, so the user can correct the date and save again without
    // typing anything twice.
    EXPECT_EQ(card().descriptionEdit()->text(), s("Miete"));
    EXPECT_EQ(card().amountEdit()->text(), s("950"));
    EXPECT_EQ(card().receiptButton()->text(), s("beleg.pdf"));
    // The saving state has to end after a failure as well, because further saves are turned away
    // while it lasts.
    EXPECT_FALSE(form().isSaving());
    // Nothing was stored, so nothing may be reported as changed.
    EXPECT_EQ(dataChangedCalls, 0);
}

TEST_F(JournalScreenTest, BookingDateOfAnotherYearTakesThatYearsNumber) {
    store(booking("BU-2024-0001", "2024-03-01", "4930", "1200", 11.9, "STANDARD", "Alt"));
    JournalScreen& screen = open(2024);
    EXPECT_EQ(card().numberPreview()->text(), s("Beleg-Nr.: BU-2024-0002"));

    // Registered before the calendar opens. It picks 3 February 2025 while the screen shows 2024.
    whenModal([](QWidget* dialog) {
        auto* calendar = dialog->findChild<QCalendarWidget*>(
            QString::fromLatin1(GermanDatePickerField::kCalendarName));
        calendar->setSelectedDate(QDate(2025, 2, 3));
        dialog
            ->findChild<QPushButton*>(
                QString::fromLatin1(GermanDatePickerField::kConfirmButtonName))
            ->click();
    });
    card().dateField()->openCalendar();
    EXPECT_EQ(form().bookingIsoDate(), s("2025-02-03"));
    QTest::keyClicks(card().descriptionEdit(), s("Neu"));
    QTest::keyClicks(card().amountEdit(), s("50"));
    clickSave();
    // The number follows the booking date, not the year on screen: the preview said BU-2024-0002,
    // but the booking becomes the first of 2025.
    EXPECT_EQ(message(), s("Buchung BU-2025-0001 gespeichert (Status: Offen / bearbeitbar)."));
    EXPECT_EQ(db().getJournalEntries()[0].bookingDate, s("2025-02-03"));
    // The booking used no number of 2024, so the preview for the year on screen stays the same.
    EXPECT_EQ(card().numberPreview()->text(), s("Beleg-Nr.: BU-2024-0002"));
    EXPECT_EQ(screen.keyFigures().yearCount, 1);              // only the 2024 booking
    EXPECT_EQ(card().dateField()->value(), s("2025-02-03"));  // the date is kept
}

TEST_F(JournalScreenTest, KeyFiguresOfAnEmptyYearAndOfAReversalPair) {
    // A year without bookings shows 0 / 0 and reports all bookings as secured, since none is open.
    JournalScreen& screen = open();
    EXPECT_EQ(
        cardValues(screen),
        (QStringList{s("Kassenbuch-Saldo 2025 = 0,00\u00A0€"), s("Bank-Saldo 2025 = 0,00\u00A0€"),
                     s("USt / Vorsteuer 2025 = 0,00\u00A0€ | USt 0,00\u00A0€ · VSt 0,00\u00A0€"),
                     s("GoBD-Festschreibung = 0 / 0 | Alle Buchungen gesichert")}));

    JournalEntry sale =
        booking("BU-2025-0001", "2025-03-01", "1200", "8400", 119, "STANDARD", "Verkauf");
    sale.taxAmount = 19;
    sale.netAmount = 100;
    // Locked before it is stored, because the reversal below is for locked bookings.
    sale.isLocked = true;
    const qint64 id = store(sale);
    // The reversal adds a second booking that cancels the first: the bank figure is 119 - 119 = 0
    // and the sales tax 19 - 19 = 0. It takes the number between 0001 and the 0003 used next.
    db().reverseLockedJournalEntry(id);
    // A cash expense of 23.80 with 3.80 input tax. It lowers the cash balance to -23.80 and the
    // tax figure to 0 - 3.80 = -3.80.
    JournalEntry cash =
        booking("BU-2025-0003", "2025-04-01", "4930", "1000", 23.8, "STANDARD", "Bar", "CASH");
    cash.taxAmount = 3.8;
    store(cash);
    reload();
    // Of three bookings two are locked, so the reversal is locked like the sale it cancels, and
    // only the cash expense is open.
    EXPECT_EQ(
        cardValues(screen),
        (QStringList{s("Kassenbuch-Saldo 2025 = -23,80\u00A0€"), s("Bank-Saldo 2025 = 0,00\u00A0€"),
                     s("USt / Vorsteuer 2025 = -3,80\u00A0€ | USt 0,00\u00A0€ · VSt 3,80\u00A0€"),
                     s("GoBD-Festschreibung = 2 / 3 | 1 noch bearbeitbar")}));
    // The negative cash balance turns red, while a balance of exactly zero keeps the normal blue.
    EXPECT_EQ(screen.keyFigureCards()[0]->color(), QColor::fromRgba(0xFFB91C1C));
    EXPECT_EQ(screen.keyFigureCards()[1]->color(), QColor::fromRgba(0xFF1E3A8A));
}

TEST_F(JournalScreenTest, OneSaveAtATime) {
    open();
    QTest::keyClicks(card().descriptionEdit(), s("Erste"));
    QTest::keyClicks(card().amountEdit(), s("10"));
    // A plain click, because clickSave() would wait for the reload and the moment under test would
    // be over.
    QTest::mouseClick(card().saveButton(), Qt::LeftButton);
    ASSERT_TRUE(screen().isLoading());  // the save waits for its reload
    // Gives the form a complete second booking, so that only the running save can be what turns
    // the next two calls away.
    form().editDescription(s("Zweite"));
    form().editAmount(s("20"));
    screen().saveNewBooking();
    screen().saveNewBooking();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(db().getJournalEntries().size(), 1u);
    EXPECT_FALSE(form().isSaving());
}

TEST_F(JournalScreenTest, FailedLoadSaysSoInsteadOfSpinning) {
    JournalScreen& screen = open();
    // Takes the table away under the screen, so the next read fails inside the database.
    db().database().exec("ALTER TABLE journal_entries RENAME TO journal_entries_gone");
    QSignalSpy spy(&screen, &JournalScreen::dataLoaded);
    screen.loadData();
    ASSERT_TRUE(spy.wait(10000));
    // The dataLoaded signal also ends a failed load, but isLoading() stays true because there is
    // nothing to show. That is why the test waits with a spy of its own; the reason is kept in
    // loadFailure().
    EXPECT_TRUE(screen.isLoading());
    EXPECT_TRUE(screen.loadFailure().startsWith(
        s("Journal konnte nicht geladen werden: DatabaseException: ")))
        << screen.loadFailure().toStdString();
}

TEST_F(JournalScreenTest, NewFiscalYearReloadsAndTheRegistryBuildsTheScreen) {
    store(booking("BU-2024-0001", "2024-03-01", "4930", "1200", 11.9, "STANDARD", "Alt"));
    JournalScreen& screen = open();
    EXPECT_EQ(screen.keyFigures().yearCount, 0);
    // A copy of the current arguments with just the year changed, so the new year alone must set
    // off the reload.
    SectionArgs args = screen.args();
    args.fiscalYear = 2024;
    QSignalSpy spy(&screen, &JournalScreen::dataLoaded);
    screen.applyArgs(args);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(screen.keyFigures().yearCount, 1);
    EXPECT_EQ(card().numberPreview()->text(), s("Beleg-Nr.: BU-2024-0002"));

    // Section 1 is the journal. The screen is created without a parent, so the unique_ptr owns it.
    std::unique_ptr<SectionScreen> built(SectionRegistry::createScreen(1, args));
    EXPECT_NE(qobject_cast<JournalScreen*>(built.get()), nullptr);
}


// The main window's journal stands in for the screen's own read only while nothing has changed
// since the main window read it; otherwise the screen would show a stale list.
TEST_F(JournalScreenTest, UsesTheMainWindowsJournalOnlyWhileItIsCurrent) {
    // shared says whether the screen must use the main window's own list; shown is the number of
    // bookings it must end up with.
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool shared;
        std::size_t shown;
    };
    int next = 1;
    const auto storeNext = [&] {
        // Pads the number to four digits, so 1 gives BU-2025-0001. The temporary byte array lives
        // until the end of the whole call, long enough for booking() to copy the text.
        store(booking(QStringLiteral("BU-2025-%1").arg(next++, 4, 10, QLatin1Char('0')).toUtf8().constData(),
                      "2025-03-01", "4930", "1200", 11.9, "STANDARD", "Porto"));
    };
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, true, 1},
        {"booked since", storeNext, false, 2},
        {"another connection booked since",
         [&] {
             // Writes through a second connection to the same file and changes only a text. The
             // number of bookings stays 1, so comparing counts would miss it; the stamp has to
             // notice.
             SQLite::Database other(db().getDatabaseFilePath().toStdString(),
                                    SQLite::OPEN_READWRITE);
             other.exec("UPDATE journal_entries SET description = 'Briefmarken'");
         },
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case starts again with a single booking, numbered 0001, whatever the case before it
        // left behind.
        db().database().exec("DELETE FROM journal_entries");
        next = 1;
        storeNext();
        MainWindowData main;
        // The stamp is taken before the list. A change between the two would make the list look
        // outdated and cause a fresh read, whereas the other order could pass an old list off as
        // current.
        main.journalStamp = db().journalStamp();
        main.journalEntries =
            std::make_shared<const std::vector<JournalEntry>>(db().getJournalEntries());
        c.apply();
        open(2025, &main);
        // Compares the pointers, not the contents: equal means that the very same list is in use
        // and nothing was read again.
        EXPECT_EQ(form().entries() == main.journalEntries, c.shared);
        ASSERT_EQ(form().entries()->size(), c.shown);
        // Catches an outdated list of the right length, as in the case where only the description
        // changed.
        EXPECT_EQ(form().entries()->front().description,
                  db().getJournalEntries().front().description);
    }
}

// A reload and leaving the screen free the lists they drop (on a thread of their own); lists the
// main window still shares stay whole for another screen showing them.
TEST_F(JournalScreenTest, DroppedListsAreFreedAndSharedOnesStayWhole) {
    store(booking("BU-2025-0001", "2025-03-01", "4930", "1200", 11.9, "STANDARD", "Porto"));
    open();
    // A weak pointer watches the list without keeping it alive.
    std::weak_ptr<const std::vector<JournalEntry>> dropped = form().entries();
    reload();
    // Lists are freed on another thread, so the test must wait for that before it looks.
    BackgroundWork::waitForReleases();
    EXPECT_TRUE(dropped.expired()) << "replaced by the reload";

    // Now watches the list the reload brought in, which the first screen still holds.
    dropped = form().entries();
    MainWindowData main;
    main.journalStamp = db().journalStamp();
    main.journalEntries =
        std::make_shared<const std::vector<JournalEntry>>(db().getJournalEntries());
    QWidget otherWindow;
    SectionArgs args = screen().args();
    args.mainData = &main;
    // The second screen belongs to otherWindow but is deleted by hand below; Qt then removes it
    // from its parent, so it is not deleted twice.
    auto* other = new JournalScreen(args, &otherWindow);
    QSignalSpy otherLoaded(other, &JournalScreen::dataLoaded);
    // Waits only if the load is still running, since the signal of a finished load does not come
    // again.
    ASSERT_TRUE(other->isLoading() ? otherLoaded.wait(10000) : true);
    open(2025, &main);  // the first screen goes
    BackgroundWork::waitForReleases();
    EXPECT_TRUE(dropped.expired()) << "its screen went";

    // Closing one user of the shared list must not free it for the others: the main window data
    // and the screen opened last still hold it.
    delete other;
    BackgroundWork::waitForReleases();
    // The same pointer shows that the remaining screen uses the shared list itself, and the checks
    // below show that its content is intact.
    ASSERT_EQ(form().entries(), main.journalEntries);
    ASSERT_EQ(main.journalEntries->size(), 1u);
    EXPECT_EQ(main.journalEntries->front().description, s("Porto"));
    EXPECT_EQ(screen().keyFigures().yearCount, 1);
}

}  // namespace
}  // namespace kassolto::test
