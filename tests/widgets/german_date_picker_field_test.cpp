/*
 * Drives a read-only date field and its calendar dialog through real widgets and checks what the
 * user sees and what the field reports. A value goes in as an ISO string, is shown in German
 * order, and a confirmed pick comes back through a callback that appends to a list in the fixture.
 * Opening the calendar blocks in an event loop until the dialog is gone, so a test first arms a
 * poll timer that acts on the dialog, then opens it, and checks the results once the call returns.
 */
#include "widgets/german_date_picker_field.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "models/clock.h"
#include "support/test_support.h"

namespace kassolto {
namespace {

class DatePickerFieldTest : public ::testing::Test {
  protected:
    // The callback captures the fixture, which outlives a field held by the test body, so a report
    // cannot reach a dead list.
    std::unique_ptr<GermanDatePickerField> makeField(const QString& value,
                                                     bool allowClear = false) {
        auto field = std::make_unique<GermanDatePickerField>(
            QStringLiteral("Buchungsdatum *"), value,
            [this](const QString& iso) { reported.push_back(iso); }, false, allowClear);
        // With the clock fixed, the date an empty field opens at is 2025-06-15 on whatever day the
        // tests run.
        field->setClock(std::make_shared<FixedClock>(test::fixedNow()));
        return field;
    }

    // Runs `act` on the calendar dialog as soon as it is open; `act` must close it.
    void whenCalendarOpens(GermanDatePickerField& field,
                           std::function<void(QDialog&, QCalendarWidget&)> act) {
        // Reset on each call, so a second opening in one test cannot pass on the flag left by the
        // first.
        m_sawDialog = false;
        // The field owns the timer, so a poll whose dialog did not appear ends with the field.
        auto* poll = new QTimer(&field);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this, &field, poll, act] {
            auto* dialog = field.findChild<QDialog*>(
                QString::fromLatin1(GermanDatePickerField::kCalendarDialogName));
            // The dialog may exist before it is shown; acting on it then would be too early, so
            // the poll waits for both.
            if (!dialog || !dialog->isVisible()) return;
            // Stopped before `act` runs, so the 5 ms timer cannot call `act` a second time. It is
            // deleted later and not at once because this lambda belongs to the timer's own
            // connection and is still running.
            poll->stop();
            poll->deleteLater();
            m_sawDialog = true;
            auto* calendar = dialog->findChild<QCalendarWidget*>(
                QString::fromLatin1(GermanDatePickerField::kCalendarName));
            ASSERT_NE(calendar, nullptr);
            act(*dialog, *calendar);
        });
        poll->start();
    }

    static QPushButton* button(QDialog& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    bool sawDialog() const { return m_sawDialog; }

    // The ISO strings in the order the field reported them; clearing the field adds an empty
    // string.
    std::vector<QString> reported;

  private:
    bool m_sawDialog = false;
};

TEST_F(DatePickerFieldTest, EmptyFieldShowsTheHintAndOpensTheCalendarAtToday) {
    auto field = makeField(QString());
    EXPECT_EQ(field->shownText(), QString());
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("TT.MM.JJJJ"));
    EXPECT_TRUE(field->lineEdit()->isReadOnly());
    EXPECT_EQ(field->calendarAction()->toolTip(), QStringLiteral("Kalender öffnen"));

    // Filled inside the callback because the dialog may no longer exist once the click returns.
    // Capturing these locals by reference works because the click does not return before the
    // dialog has closed.
    QDate initial;
    QString heading;
    QDate first;
    QDate last;
    QStringList buttonOrder;
    whenCalendarOpens(*field, [&](QDialog& dialog, QCalendarWidget& calendar) {
        initial = calendar.selectedDate();
        first = calendar.minimumDate();
        last = calendar.maximumDate();
        heading = dialog.windowTitle();
        QPushButton* cancel = button(dialog, GermanDatePickerField::kCancelButtonName);
        QPushButton* confirm = button(dialog, GermanDatePickerField::kConfirmButtonName);
        buttonOrder << cancel->text() << confirm->text();
        // The list above is filled in a fixed order and proves only the labels; the x positions
        // prove which button stands on the left.
        EXPECT_LT(cancel->x(), confirm->x());
        cancel->click();
    });
    // A click on the field itself opens the calendar.
    field->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(field.get()));
    // The click runs the whole dialog session: the armed poll presses cancel inside it, and only
    // then does this line return.
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);

    ASSERT_TRUE(sawDialog());
    EXPECT_EQ(initial, QDate(2025, 6, 15));
    EXPECT_EQ(first, QDate(2000, 1, 1));
    EXPECT_EQ(last, QDate(2100, 12, 31));
    EXPECT_EQ(heading, QStringLiteral("Buchungsdatum *"));
    EXPECT_EQ(buttonOrder,
              (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Übernehmen")}));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(field->shownText(), QString());
}

TEST_F(DatePickerFieldTest, ConfirmingReportsTheIsoDateEvenWhenUnchanged) {
    auto field = makeField(QStringLiteral("2024-03-07"));
    EXPECT_EQ(field->shownText(), QStringLiteral("07.03.2024"));

    whenCalendarOpens(*field, [&](QDialog& dialog, QCalendarWidget& calendar) {
        // The calendar starts at the field's value, not at the fixed today.
        EXPECT_EQ(calendar.selectedDate(), QDate(2024, 3, 7));
        button(dialog, GermanDatePickerField::kConfirmButtonName)->click();
    });
    field->openCalendar();
    ASSERT_TRUE(sawDialog());
    // Comparing the whole list also proves that one confirm gives exactly one report, even though
    // the date stayed 2024-03-07.
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("2024-03-07")});

    whenCalendarOpens(*field, [&](QDialog& dialog, QCalendarWidget& calendar) {
        calendar.setSelectedDate(QDate(2024, 12, 1));
        button(dialog, GermanDatePickerField::kConfirmButtonName)->click();
    });
    // The icon's action is a second way to the same dialog. The pick 2024-12-01 is shown as
    // 01.12.2024 but reported in ISO order.
    field->calendarAction()->trigger();
    ASSERT_TRUE(sawDialog());
    EXPECT_EQ(field->shownText(), QStringLiteral("01.12.2024"));
    EXPECT_EQ(reported.back(), QStringLiteral("2024-12-01"));
}

TEST_F(DatePickerFieldTest, CancelAndClosingChangeNothing) {
    auto field = makeField(QStringLiteral("2024-03-07"));
    whenCalendarOpens(*field, [&](QDialog& dialog, QCalendarWidget& calendar) {
        // The selection is moved first, so the test would notice a field that follows the calendar
        // before it is confirmed.
        calendar.setSelectedDate(QDate(2024, 12, 1));
        button(dialog, GermanDatePickerField::kCancelButtonName)->click();
    });
    field->openCalendar();
    ASSERT_TRUE(sawDialog());

    whenCalendarOpens(*field, [&](QDialog& dialog, QCalendarWidget& calendar) {
        calendar.setSelectedDate(QDate(2024, 12, 1));
        dialog.reject();  // Esc or the window's close button
    });
    field->openCalendar();
    ASSERT_TRUE(sawDialog());

    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(field->shownText(), QStringLiteral("07.03.2024"));
}

// The bounds are 2000-01-01 and 2100-12-31. A value from 1999 opens at the lower one and a value
// from 2150 at the upper one, so neither falls back to today.
TEST_F(DatePickerFieldTest, ShownDateOutsideTheRangeOpensAtTheNearestEnd) {
    for (const auto& [value, expected] :
         {std::pair{QStringLiteral("1999-06-15"), QDate(2000, 1, 1)},
          std::pair{QStringLiteral("2150-01-01"), QDate(2100, 12, 31)}}) {
        auto field = makeField(value);
        QDate initial;
        whenCalendarOpens(*field, [&](QDialog& dialog, QCalendarWidget& calendar) {
            initial = calendar.selectedDate();
            dialog.reject();
        });
        field->openCalendar();
        ASSERT_TRUE(sawDialog());
        EXPECT_EQ(initial, expected) << value.toStdString();
    }
}

TEST_F(DatePickerFieldTest, ClearButtonShowsOnlyWithTextAndWhenAllowed) {
    auto clearable = makeField(QStringLiteral("2024-12-31"), true);
    // An action's visibility is a property of its own, so it can be read although the field was
    // never shown.
    EXPECT_TRUE(clearable->clearAction()->isVisible());
    EXPECT_EQ(clearable->clearAction()->toolTip(), QStringLiteral("Datum löschen"));

    clearable->clearAction()->trigger();
    EXPECT_EQ(clearable->shownText(), QString());
    // Clearing counts as a change by the user and is reported as an empty string, unlike an empty
    // value set by the parent.
    EXPECT_EQ(reported, std::vector<QString>{QString()});
    EXPECT_FALSE(clearable->clearAction()->isVisible());

    // A picked date brings the button back.
    whenCalendarOpens(*clearable, [&](QDialog& dialog, QCalendarWidget&) {
        // Confirming without choosing a day is enough, because an empty field opens with today
        // selected.
        button(dialog, GermanDatePickerField::kConfirmButtonName)->click();
    });
    clearable->openCalendar();
    ASSERT_TRUE(sawDialog());
    EXPECT_TRUE(clearable->clearAction()->isVisible());

    // The two conditions one at a time: clearing allowed but no text, then text but clearing not
    // allowed.
    EXPECT_FALSE(makeField(QString(), true)->clearAction()->isVisible());
    EXPECT_FALSE(makeField(QStringLiteral("2024-12-31"), false)->clearAction()->isVisible());
}

TEST_F(DatePickerFieldTest, FormDeletedWhileTheCalendarIsOpenEndsItAsACancel) {
    // The form owns the field and is deleted by the timer below, so neither is held in a smart
    // pointer, which would delete it again.
    auto* form = new QWidget;
    auto* field = new GermanDatePickerField(
        QStringLiteral("Datum *"), QStringLiteral("2025-01-10"),
        [this](const QString& iso) { reported.push_back(iso); }, true, false, form);
    // Becomes null when the field is destroyed. After openCalendar returns, the raw `field`
    // pointer must not be used any more.
    QPointer<GermanDatePickerField> watch(field);
    whenCalendarOpens(*field, [&](QDialog&, QCalendarWidget& calendar) {
        calendar.setSelectedDate(QDate(2025, 2, 1));
        // The delay lets this callback finish before the form goes. Deleting it right here would
        // destroy the dialog and calendar while the callback still holds references to them. The
        // timer fires inside the calendar's event loop, while openCalendar is still on the stack.
        QTimer::singleShot(20, [form] { delete form; });
    });
    field->openCalendar();
    EXPECT_TRUE(sawDialog());
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(reported.empty());
}

TEST_F(DatePickerFieldTest, NewValueFromTheParentReplacesTheTextOnlyWhenTheValueChanged) {
    auto field = makeField(QStringLiteral("2025-01-10"));
    whenCalendarOpens(*field, [&](QDialog& dialog, QCalendarWidget& calendar) {
        calendar.setSelectedDate(QDate(2025, 2, 1));
        button(dialog, GermanDatePickerField::kConfirmButtonName)->click();
    });
    field->openCalendar();
    ASSERT_TRUE(sawDialog());
    ASSERT_EQ(field->shownText(), QStringLiteral("01.02.2025"));

    // The parent did not store the pick and passes its old value again: the pick stays.
    field->setValue(QStringLiteral("2025-01-10"));
    EXPECT_EQ(field->shownText(), QStringLiteral("01.02.2025"));

    // Single-digit month and day are accepted too and are shown padded: 2025-3-5 becomes
    // 05.03.2025.
    field->setValue(QStringLiteral("2025-3-5"));
    EXPECT_EQ(field->shownText(), QStringLiteral("05.03.2025"));
    field->setValue(QString());
    EXPECT_EQ(field->shownText(), QString());
    EXPECT_EQ(reported.size(), 1u);  // parent values are never reported back
}

}  // namespace
}  // namespace kassolto
