// The main window at its default size of 1280 x 720: what a user reaches for fits into it.
#include <QComboBox>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include "main/main_window_test_support.h"
#include "screens/contacts_screen.h"
#include "screens/contacts_table_model.h"
#include "screens/contacts_table_view.h"
#include "screens/journal_screen.h"
#include "widgets/elided_label.h"
#include "widgets/kpi_metric_card.h"
#include "widgets/plain_tool_tip.h"

namespace kassolto::test {
namespace {

// Indexes into the navigation order that setSelectedSection() takes. If that order changes, the
// casts of currentScreen() below give null and the tests stop there.
constexpr int kJournalSection = 1;
constexpr int kContactsSection = 4;

bool insideWindow(QWidget* window, QWidget* widget) {
    // window->rect() starts at (0, 0), so the widget's origin has to be mapped into window
    // coordinates before the two can be compared. The whole widget must lie inside: a button 40
    // wide at x = 1250 reaches to 1289, past the last column 1279 of a 1280 wide window.
    const QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return widget->isVisible() && window->rect().contains(shown);
}

TEST_F(MainWindowTest, SelectingAContactKeepsTheWindowAndItsButtonsInside) {
    // Long contact numbers make the edit button as wide as it gets.
    for (const char* number : {"K-100000001", "K-100000002"}) {
        // Both contacts are stored before the window opens, so its first load already finds them.
        // Two are needed to go from one selection to another as well as from none to one.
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
    // Baseline while no contact is selected. A top-level window grows when its layout needs more
    // room, so a selection that raised this minimum above 1280 would push the window wider.
    const int minimumBefore = w.minimumSizeHint().width();
    ASSERT_LE(minimumBefore, 1280);

    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        ContactsTableView* view = screen->tableView();
        // visualRect() answers in viewport coordinates, hence the click goes to the viewport and
        // not to the view. Column 3 merely supplies a cell to hit in the row.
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

JournalScreen* openJournal(AccountingMainScreen& w) {
    w.setSelectedSection(kJournalSection);
    auto* journal = qobject_cast<JournalScreen*>(w.currentScreen());
    if (!journal) return nullptr;
    // dataLoaded is awaited only while a load is running. After a finished load the signal would
    // not come again, and the wait would use up its 20 seconds and return null.
    if (journal->isLoading()) {
        QSignalSpy spy(journal, &JournalScreen::dataLoaded);
        if (!spy.wait(20000)) return nullptr;
    }
    QCoreApplication::processEvents();
    return journal;
}

TEST_F(MainWindowTest, EveryChosenTaxKeyReadsInFull) {
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    JournalScreen* journal = openJournal(w);
    ASSERT_NE(journal, nullptr);
    auto* combo = journal->findChild<QComboBox*>(QStringLiteral("taxCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 5);
    for (int i = 0; i < combo->count(); ++i) {
        SCOPED_TRACE(combo->itemText(i).toStdString());
        combo->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user. Emitting it by hand runs what is connected to such a choice, and the check of
        // currentIndex() below shows that the choice survived it.
        emit combo->activated(i);
        QCoreApplication::processEvents();
        ASSERT_EQ(combo->currentIndex(), i);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        // The style tells how much of the combo box is left for text once frame and arrow are
        // taken off. With a text 180 pixels wide, a box of 200 whose arrow takes 30 leaves 170 and
        // fails.
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(combo->currentText()));
        EXPECT_EQ(w.width(), 1280);
    }
}

TEST_F(MainWindowTest, KeyFigureTitlesStayOnOneLineAndCarryTheirText) {
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    JournalScreen* journal = openJournal(w);
    ASSERT_NE(journal, nullptr);
    const QList<KpiMetricCard*> cards = journal->findChildren<KpiMetricCard*>();
    ASSERT_EQ(cards.size(), 4);
    for (KpiMetricCard* card : cards) {
        auto* title = card->findChild<ElidedLabel*>(QStringLiteral("kpiTitle"));
        ASSERT_NE(title, nullptr);
        SCOPED_TRACE(title->text().toStdString());
        // A wrapped title would be at least two font heights tall.
        EXPECT_EQ(title->height(), title->fontMetrics().height());  // one line
        EXPECT_EQ(title->toolTip(), plainToolTip(title->text()));
        // A title too long for its card may be cut, but then it has to end with the ellipsis
        // U+2026; the tool tip checked above still carries the full text.
        EXPECT_TRUE(title->shownText() == title->text() ||
                    title->shownText().endsWith(QChar(0x2026)));
    }
}

}  // namespace
}  // namespace kassolto::test
