/*
 * Drives the confirmation dialog and the message bar as a user would and checks what they show and
 * answer. ConfirmDialog::ask() returns only once the question is settled, so every answer is
 * queued on a timer beforehand and runs inside the dialog's event loop. The message bar is
 * addressed through a label inside the window and then looked up in the window by its object name.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "support/test_support.h"
#include "widgets/confirm_dialog.h"
#include "widgets/message_bar.h"

namespace kassolto {
namespace {

class ConfirmDialogTest : public ::testing::Test {
  protected:
    ConfirmDialogTest() { m_window.resize(800, 600); }

    // Answers the dialog with `act` once it is open and returns what ask() returned.
    bool ask(const std::function<void(QDialog&)>& act) {
        // Must be queued before ask() is entered, since nothing after that call runs until the
        // dialog is answered. With a delay of 0 it fires on the first turn of the event loop, when
        // the dialog is already a child of the window.
        QTimer::singleShot(0, &m_window, [this, act] {
            auto* dialog = m_window.findChild<QDialog*>(QStringLiteral("confirmDialog"));
            if (!dialog) {
                ADD_FAILURE() << "no confirmation dialog";
                return;
            }
            m_buttons.clear();
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) m_buttons.push_back(b);
            // findChildren() does not go by screen position, so the buttons are sorted from left
            // to right. x() counts from the parent widget, so this order holds only while the
            // buttons share one parent.
            std::sort(m_buttons.begin(), m_buttons.end(),
                      [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
            m_body = dialog->findChild<QLabel*>(QStringLiteral("confirmText"));
            act(*dialog);
        });
        return ConfirmDialog::ask(&m_window, QStringLiteral("Buchung löschen?"),
                                  QStringLiteral("<b>BU-2025-0001</b> wird gelöscht."),
                                  QStringLiteral("Löschen"));
    }

    // Searches the buttons collected by the latest ask(), so it is meant for use inside `act`; an
    // unknown label gives null.
    QPushButton* buttonLabelled(const QString& text) const {
        for (QPushButton* b : m_buttons) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }

    QWidget m_window;
    // Refilled by each ask(). The buttons belong to that dialog, so tests read them only while it
    // is open.
    std::vector<QPushButton*> m_buttons;
    QLabel* m_body = nullptr;
};

TEST_F(ConfirmDialogTest, CancelComesFirstAndOnlyTheConfirmButtonSaysYes) {
    QStringList order;
    // Starts as the format that must not be found, so the check below passes only if the label was
    // really read.
    Qt::TextFormat bodyFormat = Qt::RichText;
    EXPECT_TRUE(ask([&](QDialog&) {
        for (QPushButton* b : m_buttons) order << b->text();
        bodyFormat = m_body->textFormat();
        buttonLabelled(QStringLiteral("Löschen"))->click();
    }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Löschen")}));
    EXPECT_EQ(bodyFormat, Qt::PlainText);

    const std::pair<const char*, std::function<void(QDialog&)>> noAnswers[] = {
        {"Abbrechen", [&](QDialog&) { buttonLabelled(QStringLiteral("Abbrechen"))->click(); }},
        {"Escape", [&](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"closed", [&](QDialog& d) { d.close(); }},
    };
    for (const auto& [name, act] : noAnswers) EXPECT_FALSE(ask(act)) << name;
}

TEST(ConfirmDialogParentTest, ParentDeletedWhileTheQuestionIsOpenAnswersNo) {
    // The asking screen itself goes, or the window it sits in (a screen rebuilt or replaced).
    for (const bool deleteOuter : {false, true}) {
        SCOPED_TRACE(deleteOuter ? "outer window deleted" : "parent deleted");
        auto* outer = new QWidget;
        auto* screen = new QWidget(outer);
        // Turns null when the screen is destroyed, so it can be tested afterwards without touching
        // the deleted widget.
        QPointer<QWidget> watch(screen);
        bool dialogWasOpen = false;
        // Fires while ask() is still on the stack. The dialog is a descendant of the screen and is
        // destroyed with it, yet ask() still has to return, with false.
        QTimer::singleShot(20, [&] {
            auto* dialog = screen->findChild<QDialog*>(QStringLiteral("confirmDialog"));
            dialogWasOpen = dialog && dialog->isVisible();
            delete (deleteOuter ? outer : screen);
        });
        EXPECT_FALSE(ConfirmDialog::ask(screen, QStringLiteral("Buchung löschen?"),
                                        QStringLiteral("Wirklich?"), QStringLiteral("Löschen"),
                                        ConfirmStyle{QColor(0xB9, 0x1C, 0x1C), Symbol::Lock}));
        EXPECT_TRUE(dialogWasOpen);
        EXPECT_TRUE(watch.isNull());
        // Deleting the outer window has already taken the screen along; in the other case the
        // outer window is still there and is freed here.
        if (!deleteOuter) delete outer;
    }
}

class MessageBarTest : public ::testing::Test {
  protected:
    MessageBarTest() {
        auto* layout = new QVBoxLayout(&m_window);
        m_inner = new QLabel(QStringLiteral("Inhalt"));
        layout->addWidget(m_inner);
        m_window.resize(900, 600);
        m_window.show();
        // Geometry is checked later, so the window has to be really shown first. It is an EXPECT
        // because gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QWidget* bar() const {
        return m_window.findChild<QWidget*>(QStringLiteral("kassoltoMessageBar"));
    }

    QWidget m_window;
    // Owned by the window, which becomes its parent through the layout.
    QLabel* m_inner;
};

TEST_F(MessageBarTest, ShowsPlainTextInTheOutcomeColourAndReplacesTheShownMessage) {
    EXPECT_EQ(MessageBar::currentText(m_inner), QString());

    MessageBar::showError(m_inner, QStringLiteral("Bad state: <i>gesperrt</i>"));
    // Shown through the inner label and read through the window: both lead to the same bar.
    EXPECT_EQ(MessageBar::currentText(&m_window), QStringLiteral("Bad state: <i>gesperrt</i>"));
    // The value is read as alpha, red, green, blue: FF is opaque, then B9, 1C and 1C.
    EXPECT_EQ(MessageBar::currentColor(m_inner), QColor::fromRgba(0xFFB91C1C));
    auto* text = bar()->findChild<QLabel*>();
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text(), QStringLiteral("Bad state: <i>gesperrt</i>"));

    MessageBar::showSuccess(m_inner, QStringLiteral("Gespeichert"));
    EXPECT_EQ(MessageBar::currentText(m_inner), QStringLiteral("Gespeichert"));
    EXPECT_EQ(MessageBar::currentColor(m_inner), QColor::fromRgba(0xFF1B7F4E));
    MessageBar::showInfo(m_inner, QStringLiteral("3 Buchungen erzeugt"));
    EXPECT_EQ(MessageBar::currentColor(m_inner), QColor::fromRgba(0xFF0F172A));
    // Three messages were shown by now, and still only one bar exists in the window.
    EXPECT_EQ(m_window.findChildren<QWidget*>(QStringLiteral("kassoltoMessageBar")).size(), 1);
}

TEST_F(MessageBarTest, LiesAtTheBottomOverTheContentFollowsResizesAndHidesItself) {
    MessageBar::showError(m_inner, QStringLiteral("Fehler"));
    // Used again after the second showError(), so the test also relies on the bar being kept for
    // the next message.
    QWidget* shown = bar();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parentWidget(), &m_window);
    const auto* timer = shown->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), MessageBar::kDefaultMs);

    m_window.resize(1200, 700);
    QCoreApplication::processEvents();
    // The bottom edge must lie below 680, that is within the last 20 pixels of the new height.
    EXPECT_GT(shown->geometry().bottom(), 700 - 20);
    // Left and right margin must match exactly: a bar 400 wide sits at 400 and leaves 1200 - 400 -
    // 400 = 400. An odd width could not pass, as the spare pixels would not halve.
    EXPECT_EQ(shown->x(), 1200 - shown->x() - shown->width());  // centred

    MessageBar::showError(m_inner, QStringLiteral("Kurz"), 0);
    QTest::qWait(0);
    // Turns the event loop until the message has expired, but at most 100 times, so a bar that
    // stays fails the test instead of hanging it.
    for (int i = 0; i < 100 && !MessageBar::currentText(m_inner).isEmpty(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(MessageBar::currentText(m_inner), QString());
    EXPECT_TRUE(shown->isHidden());
}

}  // namespace
}  // namespace kassolto
