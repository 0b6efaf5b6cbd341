/*
 * Checks the dialog for new recurring bookings, from its input rules to what saving leaves in the
 * database. The tests set tax mode, chart, lock or accounts first and open the screen afterwards,
 * then work on the modal dialog inside a callback and look at stored templates, postings, reload
 * count and message bar once it has closed. Saving does two things in order: it stores the
 * template, then runs all due templates, so that one save can create several postings or report
 * the failure of another template. Input errors appear in the dialog's own message bar, errors of
 * the due run in that of the main window.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "assets_screen_test_support.h"
#include "screens/account_choice_box.h"
#include "screens/recurring_template_dialog.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

class RecurringDialogTest : public AssetsScreenTest {
  protected:
    // Reads the stored settings, changes two fields and writes all of them back, so the other
    // settings keep their values. Leaving out the chart sets SKR03 again, whatever was stored
    // before.
    void setTaxMode(const QString& mode, const QString& chart = QStringLiteral("SKR03")) {
        CompanySettings settings = db().getCompanySettings();
        settings.taxMode = mode;
        settings.chartOfAccounts = chart;
        db().saveCompanySettings(settings);
    }

    // Opens the new-template dialog from the screen and hands it to fill.
    void withDialog(const std::function<void(RecurringTemplateDialog*)>& fill) {
        click("tabRecurring");
        QApplication::processEvents();
        // The first function opens the dialog, the second works on it while it is modal. An ASSERT
        // in there leaves only that function, so the test's own checks after withDialog still run.
        withModal([this] { click("newRecurringButton"); },
                  [&](QWidget* modal) {
                      auto* dialog = qobject_cast<RecurringTemplateDialog*>(modal);
                      ASSERT_NE(dialog, nullptr);
                      fill(dialog);
                  });
        QApplication::processEvents();
    }

    static void choose(QComboBox* box, const QVariant& value) {
        const int index = box->findData(value);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex. Without
        // this line the dialog's reactions to a choice would not run.
        emit box->activated(index);
    }

    static void pickDate(GermanDatePickerField* field, QDate date) {
        // The calendar is a second modal dialog on top of the template dialog. Selecting the date
        // alone is not enough; the test also presses the confirm button, as a user would.
        withModal([field] { field->openCalendar(); },
                  [date](QWidget* calendarDialog) {
                      calendarDialog
                          ->findChild<QCalendarWidget*>(
                              QString::fromLatin1(GermanDatePickerField::kCalendarName))
                          ->setSelectedDate(date);
                      calendarDialog
                          ->findChild<QPushButton*>(
                              QString::fromLatin1(GermanDatePickerField::kConfirmButtonName))
                          ->click();
                  });
    }
};

TEST_F(RecurringDialogTest, UnreadableGrossKeepsTheDialogOpenWithTheInputMessage) {
    openScreen();
    withDialog([](RecurringTemplateDialog* dialog) {
        EXPECT_EQ(dialog->width(), 740);
        // With a title set, only the gross amount can cause the refusal.
        dialog->titleEdit()->setText(QStringLiteral("Internet"));
        // Each text fails for its own reason. "1.234,56" has a thousands point, although a decimal
        // comma alone is accepted elsewhere in these tests; "inf" and "nan" are texts that Qt's
        // number parsing accepts, so they need a check of their own; "0" is a number but no valid
        // amount.
        for (const char* text : {"1.234,56", "inf", "nan", "0", ""}) {
            SCOPED_TRACE(text);
            dialog->grossEdit()->setText(QString::fromLatin1(text));
            dialog->saveButton()->click();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(MessageBar::currentText(dialog),
                      QStringLiteral("Bitte Buchungstext und gültigen Bruttobetrag eingeben."));
            EXPECT_EQ(MessageBar::currentColor(dialog), MessageBar::errorColor());
        }
        // Inputs carry their labels.
        EXPECT_EQ(dialog->grossEdit()->accessibleName(), QStringLiteral("Bruttobetrag (€)"));
        EXPECT_EQ(dialog->rateBox()->accessibleName(), QStringLiteral("Steuersatz"));
    });
    // A refused save must neither store a template nor make the screen reload.
    EXPECT_TRUE(db().getRecurringBookings().empty());
    EXPECT_EQ(reloads(), 0);
}

TEST_F(RecurringDialogTest, SmallBusinessOffersOnlyTheParagraph19Rate) {
    setTaxMode(QStringLiteral("KLEINUNTERNEHMER_19"));
    openScreen();
    withDialog([](RecurringTemplateDialog* dialog) {
        ASSERT_EQ(dialog->rateBox()->count(), 1);
        EXPECT_EQ(dialog->rateBox()->itemText(0), QStringLiteral("0 % (§ 19 UStG)"));
        // Choosing an account leaves the rate at 0.
        dialog->accountBox()->setCurrentIndex(1);
        emit dialog->accountBox()->activated(1);
        EXPECT_EQ(dialog->rateBox()->count(), 1);
        dialog->titleEdit()->setText(QStringLiteral("Software-Abo"));
        dialog->grossEdit()->setText(QStringLiteral("119"));
        choose(dialog->intervalBox(), QStringLiteral("YEARLY"));
        pickDate(dialog->dueDateField(), QDate(2025, 9, 1));
        dialog->saveButton()->click();
    });
    const auto stored = db().getRecurringBookings();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0].taxRate, 0.0);
    // At rate 0 nothing is taken out of the gross amount, so net is the full 119; at 19 % it would
    // be 100.
    EXPECT_DOUBLE_EQ(stored[0].netAmount, 119.0);
    EXPECT_EQ(stored[0].interval, QStringLiteral("YEARLY"));
    // The stored date is still the one picked, so the due run after saving has not moved this
    // template on.
    EXPECT_EQ(stored[0].nextDueDate, QStringLiteral("2025-09-01"));
    EXPECT_EQ(reloads(), 1);
}

TEST_F(RecurringDialogTest, DirectionSwitchesTheAccountListAndKeepsTheRate) {
    struct Case {
        const char* chart;
        const char* start;
        const char* revenue;
        const char* expense;
    };
    // Per chart: the account shown at the start, the one after switching to revenue, and the one
    // after switching back. The way back does not restore the first account: SKR03 starts with
    // 4920 but returns to 3000.
    for (const Case& c :
         std::vector<Case>{{"SKR03", "4920", "8100", "3000"}, {"SKR04", "6805", "4120", "5100"}}) {
        SCOPED_TRACE(c.chart);
        setTaxMode(QStringLiteral("REGEL"), QString::fromLatin1(c.chart));
        openScreen();
        withDialog([&](RecurringTemplateDialog* dialog) {
            EXPECT_EQ(dialog->accountBox()->currentNumber(), QString::fromLatin1(c.start));
            EXPECT_EQ(dialog->accountLabel()->text(), QStringLiteral("Aufwandskonto"));
            EXPECT_EQ(dialog->rateBox()->currentData().toDouble(), 19.0);
            EXPECT_TRUE(dialog->accountBox()->currentText().startsWith(
                QString::fromLatin1(c.start) + QStringLiteral(" – ")));
            // The item data of the direction box is a bool: true selects revenue, false expense.
            choose(dialog->directionBox(), true);
            EXPECT_EQ(dialog->accountLabel()->text(), QStringLiteral("Erlöskonto"));
            EXPECT_EQ(dialog->accountBox()->currentNumber(), QString::fromLatin1(c.revenue));
            EXPECT_EQ(dialog->rateBox()->currentData().toDouble(), 19.0);
            choose(dialog->directionBox(), false);
            EXPECT_EQ(dialog->accountBox()->currentNumber(), QString::fromLatin1(c.expense));
            dialog->reject();
        });
    }
}

TEST_F(RecurringDialogTest, SavingBooksThePastOccurrencesAtOnce) {
    openScreen();
    withDialog([](RecurringTemplateDialog* dialog) {
        dialog->titleEdit()->setText(QStringLiteral("Telefon"));
        dialog->grossEdit()->setText(QStringLiteral("119,00"));
        // The past dates 15 March, 15 April and 15 May are booked at once, which gives three
        // postings and moves the next due date to 15 June. The interval is left untouched and is
        // thus monthly.
        pickDate(dialog->dueDateField(), QDate(2025, 3, 15));
        dialog->saveButton()->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    const auto stored = db().getRecurringBookings();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].nextDueDate, QStringLiteral("2025-06-15"));
    EXPECT_EQ(stored[0].counterAccount, QStringLiteral("4920"));
    const auto postings = db().getJournalEntries();
    ASSERT_EQ(postings.size(), 3u);
    for (const JournalEntry& e : postings) {
        // 119.00 gross at 19 % splits into 119 / 1.19 = 100.00 net and 19.00 tax.
        EXPECT_DOUBLE_EQ(e.netAmount, 100.0);
        EXPECT_DOUBLE_EQ(e.taxAmount, 19.0);
    }
    // One reload for the save as a whole, not one per posting.
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(MessageBar::currentText(&window()), QString());  // no success message
}

TEST_F(RecurringDialogTest, AFailingDueRunAfterSavingStoresOneTemplateAndReportsTheLock) {
    // An older template stuck in the locked period makes every due run fail.
    db().insertRecurringBooking(monthly(QStringLiteral("Alt"), QStringLiteral("2025-01-10")));
    setLockedUntil(QStringLiteral("2025-01-31"));
    openScreen();
    withDialog([](RecurringTemplateDialog* dialog) {
        dialog->titleEdit()->setText(QStringLiteral("Neu"));
        dialog->grossEdit()->setText(QStringLiteral("49,90"));
        dialog->saveButton()->click();
        // The dialog closes although the due run fails, because its own template is already
        // stored. If it stayed open, a second click on save could store the template twice.
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(db().getRecurringBookings().size(), 2u);
    EXPECT_EQ(
        MessageBar::currentText(&window()),
        QStringLiteral("Fehler beim Ausführen fälliger Dauerbuchungen: Bad state: GoBD-Sperre: "
                       "Buchungsdatum (2025-01-10) liegt im festgeschriebenen Zeitraum bis "
                       "2025-01-31."));
    // The screen's list must show both templates as well: the reload takes place in spite of the
    // failure.
    EXPECT_EQ(screen().recurring().size(), 2u);
    EXPECT_EQ(reloads(), 1);
}

TEST_F(RecurringDialogTest, AccountOutsideAnEmptyListStillShows) {
    // Switches off every expense account, so the dialog has nothing to offer for its default
    // direction.
    db().database().exec("UPDATE accounts SET is_active = 0 WHERE account_type = 'EXPENSE'");
    openScreen();
    withDialog([](RecurringTemplateDialog* dialog) {
        EXPECT_EQ(dialog->accountBox()->count(), 1);
        EXPECT_EQ(dialog->accountBox()->currentNumber(), QStringLiteral("4920"));
        // The default account remains as the only item. It shows the bare number, without the dash
        // and name that listed accounts have.
        EXPECT_EQ(dialog->accountBox()->currentText(), QStringLiteral("4920"));
        dialog->reject();
    });
}

}  // namespace
}  // namespace kassolto::test
