/*
 * Lets a test use the card as a user would and read back the outcome. booking() and add() put
 * entries into the database, but the card shows them only after reload(). Clicks go to the view's
 * viewport at rectangles taken from the view and its delegate, so the window must be shown first.
 * A dialog blocks the code that opened it, so onNextDialog() has to be armed before the click, and
 * settle() afterwards gives posted events time to run.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "screens/journal_table_card.h"
#include "screens/journal_table_delegate.h"
#include "screens/journal_table_model.h"
#include "screens/journal_table_view.h"
#include "support/test_support.h"
#include "widgets/message_bar.h"

namespace kassolto::test {

// The journal table card in a window over a temporary database with a fixed clock (2025-06-15),
// reloaded on every dataChanged as the journal screen does.
class JournalTableCardTest : public StorageTest {
  protected:
    JournalTableCardTest() {
        m_window.resize(1280, 720);
        auto* layout = new QVBoxLayout(&m_window);
        m_card = new JournalTableCard(db(), &m_window);
        layout->addWidget(m_card);
        // Counts first, then reloads with the default year: after a change the card shows 2025,
        // even if the test had loaded another year.
        QObject::connect(m_card, &JournalTableCard::dataChanged, m_card, [this] {
            ++m_dataChanges;
            reload();
        });
    }

    void showWindow() {
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    // Net and tax are fixed at 100 and 19 and fit only the default gross of 119; a caller passing
    // another gross sets them itself. CASH is credited to 1000, the other channels to 1200.
    JournalEntry booking(const QString& number, const QString& date,
                         const QString& channel = QStringLiteral("BANK"), bool locked = false,
                         double gross = 119, const QString& text = QStringLiteral("Büromaterial")) {
        JournalEntry e;
        e.docNumber = number;
        e.bookingDate = date;
        e.documentDate = date;
        e.accountChannel = channel;
        e.debitAccount = QStringLiteral("4930");
        e.creditAccount =
            channel == QLatin1String("CASH") ? QStringLiteral("1000") : QStringLiteral("1200");
        e.grossAmount = gross;
        e.netAmount = 100;
        e.taxAmount = 19;
        e.taxRate = 19;
        e.taxCase = QStringLiteral("STANDARD");
        e.description = text;
        e.isLocked = locked;
        e.createdAt = QStringLiteral("2025-06-15T10:30:00.000");
        return e;
    }

    qint64 add(const JournalEntry& e) { return db().insertJournalEntry(e); }

    // Hands the card fresh lists with the entries of all years. The open count takes only unlocked
    // ones of the given year, over all channels, by the start of the date: for 2024 it counts
    // 2024-11-30 but not 2025-01-10.
    void reload(int year = 2025) {
        auto entries = std::make_shared<std::vector<JournalEntry>>(db().getJournalEntries());
        int open = 0;
        for (const JournalEntry& e : *entries) {
            if (e.bookingDate.startsWith(QString::number(year) + QLatin1Char('-')) && !e.isLocked) {
                ++open;
            }
        }
        m_card->setData(
            year, entries,
            std::make_shared<std::vector<AccountItem>>(db().getAccounts(QStringLiteral("SKR03"))),
            std::make_shared<CompanySettings>(db().getCompanySettings()), open);
    }

    JournalTableView* view() const {
        return m_card->findChild<JournalTableView*>(QStringLiteral("journalTableView"));
    }
    // The unchecked cast relies on the view holding this model directly, with no proxy in between.
    JournalTableModel* model() const { return static_cast<JournalTableModel*>(view()->model()); }
    JournalTableDelegate* delegate() const {
        return static_cast<JournalTableDelegate*>(view()->itemDelegate());
    }
    template <typename T>
    T* child(const char* name) const {
        return m_card->findChild<T*>(QString::fromLatin1(name));
    }

    // Gives the row as the model has it now, or -1 if it has no such number. Rows can move with a
    // reload, so look them up again afterwards.
    int rowOf(const QString& number) const {
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (model()->entryAt(r).docNumber == number) return r;
        }
        return -1;
    }

    // Clicks a row's action icon and lets the posted action run.
    void clickAction(const QString& number, JournalRowAction action) {
        const int row = rowOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        // Scroll before asking for the rectangle: visualRect() is in viewport coordinates, and
        // column 9 can lie outside the visible part.
        view()->scrollTo(model()->index(row, 9));
        const QRect cell = view()->visualRect(model()->index(row, 9));
        const QRect button = delegate()->actionRect(cell, model()->entryAt(row), action);
        ASSERT_TRUE(button.isValid());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, button.center());
        settle();
    }

    // Acts on the next modal dialog once it shows (the action's exec() waits for it).
    // The watcher ends with the test's window.
    void onNextDialog(std::function<void(QDialog*)> act) {
        auto* timer = new QTimer(&m_window);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            // Stopped before act runs, because act may run events itself, through settle() or a
            // further dialog, and would be called again. deleteLater() is needed as the timer is
            // still emitting its signal here.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        });
        timer->start();
    }

    // Compares the whole text, including any & in it, and returns null if no button matches.
    static QAbstractButton* buttonLabelled(QWidget* dialog, const QString& text) {
        for (auto* b : dialog->findChildren<QAbstractButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }

    // Runs events for at least ms milliseconds. A dialog opened by one of them is handled inside
    // processEvents(), so this can take longer and returns only once that dialog has closed.
    static void settle(int ms = 30) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QString message() { return MessageBar::currentText(&m_window); }
    QColor messageColor() { return MessageBar::currentColor(&m_window); }

    QWidget m_window;
    JournalTableCard* m_card = nullptr;
    // Changes reported by the card itself; a test's own add() or reload() does not count.
    int m_dataChanges = 0;
};

}  // namespace kassolto::test
