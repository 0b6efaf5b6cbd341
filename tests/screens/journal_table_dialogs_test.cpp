/*
 * Drives the journal card's edit dialog and period close dialog with simulated input, then checks
 * what reached the database. Each test arms onNextDialog() first and clicks afterwards, because
 * the dialog runs its own event loop and the armed handler is what operates and closes it.
 * Handlers copy what they see into locals of the test, which are compared once the dialog has
 * closed. One fixture holds a single booking whose net and tax do not fit its tax case; the other
 * spreads six bookings over channels, months and lock states, so that a wrong filter or cut-off
 * changes a count.
 */
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "screens/journal_table_test_support.h"
#include "screens/searchable_account_field.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/resizable_dialog.h"

namespace kassolto::test {
namespace {

// Selects by item data, not by label. setCurrentIndex() alone does not emit activated(), which Qt
// keeps for user input, so a listener to that signal would miss the change. If the data is not in
// the list, the assertion ends only this helper and the calling test goes on.
void choose(QComboBox* combo, const QVariant& data) {
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << data.toString().toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);  // as a user's choice
}

// Picks an account in the edit dialog's account field through its search dialog, as a user does.
void pickAccount(QDialog* dialog, const char* field, const QString& number) {
    auto* accountField = dialog->findChild<SearchableAccountField*>(QString::fromLatin1(field));
    ASSERT_NE(accountField, nullptr) << field;
    EXPECT_FALSE(accountField->isDense());
    // The watcher must run before the click, since the search dialog is operated while
    // mouseClick() has not returned yet. As a child of the edit dialog it cannot outlive it.
    auto* timer = new QTimer(dialog);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, number] {
        // Until the search opens, the edit dialog itself is the active modal widget. The cast to
        // AccountSearchDialog makes those early ticks do nothing.
        auto* search = qobject_cast<AccountSearchDialog*>(QApplication::activeModalWidget());
        if (!search || !search->isVisible()) return;
        // Stopped before typing, so that a tick arriving while events are handled cannot start the
        // choice a second time.
        timer->stop();
        timer->deleteLater();
        QTest::keyClicks(search->searchEdit(), number);
        ASSERT_TRUE(search->listedNumbers().contains(number));
        search->choose(number);
    });
    timer->start();
    QTest::mouseClick(accountField->box(), Qt::LeftButton);
    EXPECT_EQ(accountField->value(), number);
}

class JournalTableEditTest : public JournalTableCardTest {
  protected:
    JournalTableEditTest() {
        JournalEntry e = booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-03-01"));
        // 90 and 29 add up to 119 but match neither 7 % nor 19 %. A save that recomputes turns
        // them into 100 and 19, so the stored values show whether a save took place.
        e.netAmount = 90;  // not the split of 119 with STANDARD
        e.taxAmount = 29;
        e.taxRate = 7;
        m_id = add(e);
        reload();
        showWindow();
    }

    void doubleClickRow(const QString& number) {
        // Aims at column 4, away from the action icons in column 9. settle() then runs what the
        // double click posted, including a whole dialog up to its closing.
        const QRect cell = view()->visualRect(model()->index(rowOf(number), 4));
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
    }

    // Reads the booking from the database by id, since the card's row may be older than the store.
    // If it is gone, the test is marked failed and gets a default entry, so its remaining checks
    // still run.
    JournalEntry stored() {
        for (const JournalEntry& e : db().getJournalEntries()) {
            if (e.id == m_id) return e;
        }
        ADD_FAILURE() << "booking gone";
        return {};
    }

    qint64 m_id = 0;
};

TEST_F(JournalTableEditTest, SavingNormalisesTheAmountsAndReadsCommaAmounts) {
    struct Case {
        const char* amount;  // nullptr: left as it is
        double gross, net, tax;
    };
    // The cases share one booking, so each starts from what the one before saved. 119 / 1.19 gives
    // 100 and leaves 19; 119,5 gives 100.42 after rounding and leaves 19.08. The text 1.234,56 is
    // expected to leave the stored 119.5 as it was, and -238 between blanks is expected as 238,
    // split into 200 and 38.
    for (const Case& c : {Case{nullptr, 119, 100, 19}, Case{"119,5", 119.5, 100.42, 19.08},
                          Case{"1.234,56", 119.5, 100.42, 19.08}, Case{" -238 ", 238, 200, 38}}) {
        QSizeF size;
        QString title;
        onNextDialog([&](QDialog* dialog) {
            title = dialog->findChild<QLabel*>(QStringLiteral("resizableDialogTitle"))->text();
            // With any other dialog type the size stays invalid and the comparison with 880 x 600
            // fails.
            if (auto* frame = qobject_cast<ResizableDialog*>(dialog)) size = frame->storedSize();
            auto* amount = dialog->findChild<QLineEdit*>(QStringLiteral("journalEditAmount"));
            if (c.amount) {
                // keyClicks() adds to the text already there, so the old amount has to go first.
                amount->clear();
                QTest::keyClicks(amount, QString::fromUtf8(c.amount));
            }
            buttonLabelled(dialog, QStringLiteral("Änderungen speichern"))->click();
        });
        doubleClickRow(QStringLiteral("BU-2025-0001"));
        EXPECT_EQ(title, QStringLiteral("Offene Buchung bearbeiten (BU-2025-0001)"));
        EXPECT_EQ(size, QSizeF(880, 600));
        const JournalEntry e = stored();
        EXPECT_DOUBLE_EQ(e.grossAmount, c.gross) << (c.amount ? c.amount : "unchanged");
        EXPECT_DOUBLE_EQ(e.netAmount, c.net) << (c.amount ? c.amount : "unchanged");
        EXPECT_DOUBLE_EQ(e.taxAmount, c.tax) << (c.amount ? c.amount : "unchanged");
        EXPECT_DOUBLE_EQ(e.taxRate, 19);
        EXPECT_FALSE(e.isLocked);
    }
    EXPECT_EQ(message(), QString());  // a save shows nothing
}

TEST_F(JournalTableEditTest, AccountsSetTheTaxKeyAndCancelWritesNothing) {
    QString debitText, debitLabel;
    onNextDialog([&](QDialog* dialog) {
        auto* debit =
            dialog->findChild<SearchableAccountField*>(QStringLiteral("journalEditDebit"));
        // Read before the picks below, which replace the field's text.
        debitText = debit->text();
        debitLabel = debit->label();
        pickAccount(dialog, "journalEditDebit", QStringLiteral("1200"));
        pickAccount(dialog, "journalEditCredit", QStringLiteral("1000"));
        // The tax box was not touched here: EXEMPT has to come from picking 1200 against 1000, in
        // place of the booking's STANDARD.
        EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("journalEditTax"))->currentData(),
                  QVariant(QStringLiteral("EXEMPT")));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    doubleClickRow(QStringLiteral("BU-2025-0001"));
    EXPECT_EQ(debitLabel, QStringLiteral("Sollkonto (SKR03)"));
    EXPECT_TRUE(debitText.startsWith(QStringLiteral("4930 – "))) << debitText.toStdString();
    EXPECT_EQ(stored().debitAccount, QStringLiteral("4930"));
    // The counter moves only on dataChanged, so 0 shows that the cancelled dialog reported no
    // change.
    EXPECT_EQ(m_dataChanges, 0);

    onNextDialog([&](QDialog* dialog) {
        pickAccount(dialog, "journalEditDebit", QStringLiteral("1200"));
        pickAccount(dialog, "journalEditCredit", QStringLiteral("1000"));
        choose(dialog->findChild<QComboBox*>(QStringLiteral("journalEditChannel")),
               QStringLiteral("CASH"));
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("journalEditText"));
        text->clear();
        QTest::keyClicks(text, QStringLiteral("Geldtransit"));
        QTest::keyClick(text, Qt::Key_Return);  // Enter in the text saves
    });
    doubleClickRow(QStringLiteral("BU-2025-0001"));
    const JournalEntry e = stored();
    EXPECT_EQ(e.debitAccount, QStringLiteral("1200"));
    EXPECT_EQ(e.creditAccount, QStringLiteral("1000"));
    EXPECT_EQ(e.taxCase, QStringLiteral("EXEMPT"));
    EXPECT_EQ(e.accountChannel, QStringLiteral("CASH"));
    EXPECT_EQ(e.description, QStringLiteral("Geldtransit"));
    // The old tax of 29 has to go together with the change to EXEMPT.
    EXPECT_DOUBLE_EQ(e.taxAmount, 0);
    EXPECT_EQ(m_dataChanges, 1);
}

TEST_F(JournalTableEditTest, ALockedBookingIsNeverEditedAndAFailedSaveShowsRed) {
    // Locked meanwhile: the dialog still opens from the stale row, the store refuses.
    db().lockJournalEntry(m_id);
    onNextDialog([&](QDialog* dialog) {
        buttonLabelled(dialog, QStringLiteral("Änderungen speichern"))->click();
    });
    doubleClickRow(QStringLiteral("BU-2025-0001"));
    EXPECT_TRUE(
        message().startsWith(QStringLiteral("Bad state: GoBD-Sperre: Buchung BU-2025-0001")));
    EXPECT_EQ(messageColor(), QColor::fromRgba(0xFFB91C1C));
    // A save would have recomputed the net amount to 100, so 90 shows that the refused one left it
    // alone.
    EXPECT_DOUBLE_EQ(stored().netAmount, 90);

    // After the reload the row is locked: a double click does nothing.
    reload();
    bool opened = false;
    // Should a dialog open after all, the handler closes it, so the test fails on the flag instead
    // of waiting in the dialog's loop.
    onNextDialog([&](QDialog* dialog) {
        opened = true;
        dialog->reject();
    });
    doubleClickRow(QStringLiteral("BU-2025-0001"));
    EXPECT_FALSE(opened);
}

// Five open bookings and a locked one. Up to the fixed today, 2025-06-15, four are open but only
// two of them are BANK, so a count that ignored the channel filter would show 4 instead of 2.
class PeriodCloseTest : public JournalTableCardTest {
  protected:
    PeriodCloseTest() {
        add(booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-01-10"),
                    QStringLiteral("BANK")));
        add(booking(QStringLiteral("BU-2025-0002"), QStringLiteral("2025-02-10"),
                    QStringLiteral("CASH")));
        add(booking(QStringLiteral("BU-2025-0003"), QStringLiteral("2025-02-11"),
                    QStringLiteral("GENERAL")));
        add(booking(QStringLiteral("BU-2025-0004"), QStringLiteral("2025-05-02"),
                    QStringLiteral("BANK")));
        // One day past the second quarter: Q2 must leave it out, Q4 must take it in.
        add(booking(QStringLiteral("BU-2025-0005"), QStringLiteral("2025-07-01"),
                    QStringLiteral("BANK")));
        // Already locked, and dated before the 5 January cut-off picked later, where the count
        // must still be 0.
        add(booking(QStringLiteral("BU-2025-0006"), QStringLiteral("2025-01-03"),
                    QStringLiteral("BANK"), true));
        reload();
        showWindow();
    }

    qint64 openOf(const char* channel) {
        return scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries WHERE is_locked = 0 "
                                        "AND account_channel = '%1'")
                             .arg(QLatin1String(channel)));
    }
};

TEST_F(PeriodCloseTest, WithTheFilterBankOnlyBankBookingsAreCountedAndLocked) {
    auto* chip = child<QPushButton>("journalTableCloseChip");
    ASSERT_TRUE(chip->isVisible());
    // Read before the filter is set, so it covers all channels: six bookings less the locked one.
    EXPECT_EQ(chip->text(), QStringLiteral("5 offene festschreiben"));
    child<QAbstractButton>("journalChannelFilter_BANK")->click();

    QStringList seen;
    // Read after the free date 05.01.2025 is picked, when no booking is affected. It starts as
    // true so that the check fails if the handler does not get that far.
    bool confirmEnabledAtQ1 = true;
    onNextDialog([&](QDialog* dialog) {
        auto* affected = dialog->findChild<QLabel*>(QStringLiteral("periodCloseAffected"));
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("periodCloseConfirm"));
        auto* preset = dialog->findChild<QComboBox*>(QStringLiteral("periodClosePreset"));
        auto* date = dialog->findChild<GermanDatePickerField*>(QStringLiteral("periodCloseDate"));
        // Starts at today, 2025-06-15: the BANK bookings of January and May.
        seen << affected->text() << confirm->text();
        EXPECT_EQ(preset->itemText(7), QStringLiteral("Bis Ende März 2025 (31.03.2025)"));

        choose(preset, QStringLiteral("M1"));
        seen << affected->text();
        choose(preset, QStringLiteral("Q4"));
        seen << affected->text() << date->value();

        // A picked date is a free cut-off again.
        onNextDialog([](QDialog* calendarDialog) {
            calendarDialog->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2025, 1, 5));
            calendarDialog
                ->findChild<QPushButton*>(
                    QString::fromLatin1(GermanDatePickerField::kConfirmButtonName))
                ->click();
        });
        // The watcher takes whichever visible dialog is modal, and the period dialog already is.
        // Nothing that runs events may therefore come between arming it and opening the calendar.
        date->openCalendar();
        seen << affected->text() << preset->currentData().toString();
        confirmEnabledAtQ1 = confirm->isEnabled();

        // Q2 brings back the bookings of January and May, so there is something to confirm again.
        choose(preset, QStringLiteral("Q2"));
        seen << confirm->text();
        confirm->click();
    });
    chip->click();
    settle();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("Betroffene Buchungen bis 15.06.2025: 2"),
                                 QStringLiteral("2 Buchung(en) festschreiben"),
                                 QStringLiteral("Betroffene Buchungen bis 31.01.2025: 1"),
                                 QStringLiteral("Betroffene Buchungen bis 31.12.2025: 3"),
                                 QStringLiteral("2025-12-31"),
                                 QStringLiteral("Betroffene Buchungen bis 05.01.2025: 0"),
                                 QStringLiteral("CUSTOM"),
                                 QStringLiteral("2 Buchung(en) festschreiben")}));
    EXPECT_FALSE(confirmEnabledAtQ1);
    EXPECT_EQ(openOf("BANK"), 1);  // the July booking
    EXPECT_EQ(openOf("CASH"), 1);
    EXPECT_EQ(openOf("GENERAL"), 1);
    EXPECT_EQ(message(), QStringLiteral("2 Buchung(en) wurden GoBD-festgeschrieben."));
    // 5 less the 2 just locked. reload() counts the open bookings of all channels, so CASH and
    // GENERAL are in it beside the July booking.
    EXPECT_EQ(child<QPushButton>("journalTableCloseChip")->text(),
              QStringLiteral("3 offene festschreiben"));
}

TEST_F(PeriodCloseTest, CancelLocksNothingAndAnEarlierYearStartsAtItsEnd) {
    add(booking(QStringLiteral("BU-2024-0001"), QStringLiteral("2024-11-30")));
    // 2024 lies before the clock's year, so the cut-off starts at 31 December instead of today and
    // the 2025 bookings fall behind it.
    reload(2024);
    QString affected;
    onNextDialog([&](QDialog* dialog) {
        affected = dialog->findChild<QLabel*>(QStringLiteral("periodCloseAffected"))->text();
        buttonLabelled(dialog, QStringLiteral("Abbrechen"))->click();
    });
    child<QPushButton>("journalTableCloseChip")->click();
    settle();
    EXPECT_EQ(affected, QStringLiteral("Betroffene Buchungen bis 31.12.2024: 1"));
    // The one locked booking is BU-2025-0006, which the fixture stored that way.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries WHERE is_locked = 1")),
              1);
    EXPECT_EQ(m_dataChanges, 0);
}

}  // namespace
}  // namespace kassolto::test
