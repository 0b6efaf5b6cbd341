// The main window at its default size of 1280 x 720: what a user reaches for fits into it.
#include <QPushButton>
#include <QTest>

#include "main/main_window_test_support.h"
#include "screens/contacts_screen.h"
#include "screens/contacts_table_model.h"
#include "screens/contacts_table_view.h"

namespace kassolto::test {
namespace {

constexpr int kContactsSection = 4;

bool insideWindow(QWidget* window, QWidget* widget) {
    const QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return widget->isVisible() && window->rect().contains(shown);
}

TEST_F(MainWindowTest, SelectingAContactKeepsTheWindowAndItsButtonsInside) {
    // Long contact numbers make the edit button as wide as it gets.
    for (const char* number : {"K-100000001", "K-100000002"}) {
        ContactRecord c;
        c.contactNumber = QString::fromLatin1(number);
        c.contactType = QStringLiteral("CUSTOMER");
        c.companyName = QStringLiteral("Müller Webdesign GmbH");
        c.name = c.companyName;
        db().insertContact(c);
    }
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    w.setSelectedSection(kContactsSection);
    auto* screen = qobject_cast<ContactsScreen*>(w.currentScreen());
    ASSERT_NE(screen, nullptr);
    QTRY_VERIFY(!screen->isLoading());
    QCoreApplication::processEvents();
    const int minimumBefore = w.minimumSizeHint().width();
    ASSERT_LE(minimumBefore, 1280);

    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        ContactsTableView* view = screen->tableView();
        const QRect cell = view->visualRect(screen->tableModel()->index(row, 3));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        auto* edit = screen->findChild<QPushButton*>(QStringLiteral("contactsEditButton"));
        ASSERT_TRUE(edit && edit->isVisible());

        EXPECT_LE(w.minimumSizeHint().width(), minimumBefore);
        EXPECT_EQ(w.width(), 1280);
        for (const char* name : {"contactsEditButton", "contactsNewButton", "refreshButton"}) {
            auto* button = w.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_TRUE(insideWindow(&w, button)) << name;
        }
    }
}

}  // namespace
}  // namespace kassolto::test
