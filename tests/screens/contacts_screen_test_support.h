/*
 * Puts a real contacts screen into a fixed-size window over the test database and drives it with
 * synthetic mouse input. A test stores its rows with add(), calls open(), and then uses the lookup
 * and click helpers, which reach the table through m_screen and so need open() to have run. The
 * click helpers end in settle(), which spins the event loop so that queued work is done before the
 * next expectation. A modal dialog blocks the test that triggers it, so its handling has to be
 * registered beforehand with onNextDialog().
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "screens/contact_dialog.h"
#include "screens/contacts_screen.h"
#include "screens/contacts_table_delegate.h"
#include "screens/contacts_table_header.h"
#include "screens/contacts_table_model.h"
#include "screens/contacts_table_view.h"
#include "support/test_support.h"
#include "widgets/message_bar.h"

namespace kassolto::test {

// The contacts screen in a 1280 x 720 window over a temporary database with a fixed clock.
class ContactsScreenTest : public StorageTest {
  protected:
    ContactsScreenTest() {
        m_window.resize(1280, 720);
        m_layout = new QVBoxLayout(&m_window);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    // Creates the screen (which loads the stored contacts) and shows the window.
    void open() {
        SectionArgs args;
        args.db = &db();
        args.onDataChanged = [this] { ++m_dataChanges; };
        m_screen = new ContactsScreen(args, &m_window);
        m_layout->addWidget(m_screen);
        m_window.show();
        // Clicks are aimed at cell rectangles, which are dependable only once the window is shown
        // and laid out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        settle();
    }

    // Writes straight to the database and not through the screen, so call it before open() for the
    // row to be in the first load. The city comes before the names: add("K-1", "CUSTOMER", "",
    // "Kiel", "Eva") sets city and first name.
    qint64 add(const char* number, const char* type = "CUSTOMER", const char* company = "",
               const char* city = "", const char* first = "", const char* last = "") {
        ContactRecord c;
        c.contactNumber = QString::fromUtf8(number);
        c.contactType = QString::fromUtf8(type);
        c.companyName = QString::fromUtf8(company);
        c.firstName = QString::fromUtf8(first);
        c.lastName = QString::fromUtf8(last);
        c.city = QString::fromUtf8(city);
        return db().insertContact(c);
    }

    ContactsTableView* view() const { return m_screen->tableView(); }
    ContactsTableModel* model() const { return m_screen->tableModel(); }
    ContactsTableHeader* header() const { return m_screen->tableHeader(); }
    template <typename T>
    T* child(const char* name) const {
        // Null when no descendant has both this object name and type T.
        return m_screen->findChild<T*>(QString::fromLatin1(name));
    }

    QStringList shownNumbers() const {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r) out << model()->contactAt(r).contactNumber;
        return out;
    }
    int rowOf(const QString& number) const {
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (model()->contactAt(r).contactNumber == number) return r;
        }
        return -1;
    }
    bool tableShown() const {
        return child<QStackedWidget>("contactsTableArea")->currentIndex() == 0;
    }
    // The point is in viewport coordinates, which is why clicks go to viewport() and not to the
    // view itself.
    QPoint cellCenter(int row, int column) const {
        return view()->visualRect(model()->index(row, column)).center();
    }
    void clickRow(const QString& number, int column = 3) {
        const int row = rowOf(number);
        // A failed ASSERT leaves just this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_GE(row, 0) << number.toStdString();
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, cellCenter(row, column));
        settle();
    }
    void clickAction(const QString& number, ContactRowAction action) {
        const int row = rowOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        // Column 0 must be in view before its rectangle is read, or the click would land beside
        // the action.
        view()->horizontalScrollBar()->setValue(0);
        const QRect cell = view()->visualRect(model()->index(row, 0));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                          ContactsTableDelegate::actionRect(cell, action).center());
        settle();
    }
    void clickHeader(int column) {
        // The section position already takes scrolling into account; 20 pixels further lies inside
        // the section as long as it is wider than that.
        const int x = header()->sectionViewportPosition(column) + 20;
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, QPoint(x, 20));
        settle();
    }

    // Acts on the next modal dialog once it shows (the action's exec() waits for it).
    void onNextDialog(std::function<void(QDialog*)> act) {
        // Polls every 5 ms, because the nested event loop of exec() still fires timers. Register
        // it right before the action that opens the dialog: until one shows, the timer keeps
        // waiting and would take a later one.
        auto* timer = new QTimer(&m_window);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            // Stopped before act runs, since act may spin the event loop and the timer would then
            // act on the same dialog again.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        });
        timer->start();
    }

    static QAbstractButton* buttonLabelled(QWidget* dialog, const QString& text) {
        for (auto* b : dialog->findChildren<QAbstractButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }

    // Keeps processing for the full time even when nothing is pending, so short timers started by
    // the last input can fire too.
    static void settle(int ms = 30) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QString message() { return MessageBar::currentText(&m_window); }

    // Owns the screen through the Qt parent, and is destroyed before the StorageTest base, so the
    // screen goes first.
    QWidget m_window;
    QVBoxLayout* m_layout = nullptr;
    ContactsScreen* m_screen = nullptr;
    int m_dataChanges = 0;
};

}  // namespace kassolto::test
