/*
 * Drives the overview section inside the main window against a test database and reads back its
 * cards, status line, list, search and filter. A test books its entries first, then opens the
 * window and waits for the load, so the entries are there when the figures are read. The overview
 * is looked up anew at each use by casting the window's current screen, which gives null while
 * another section shows; that is why tests assert on it first. Search text and filter are also
 * read from the window's data, because they have to outlast a change of section.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "main/main_window_test_support.h"
#include "screens/overview_screen.h"
#include "widgets/app_format.h"
#include "widgets/kpi_metric_card.h"

namespace kassolto::test {
namespace {

class OverviewScreenTest : public MainWindowTest {
  protected:
    // Stores one booking of 119.00 gross and 100.00 net in March of the given year. The day is 1 +
    // i % 28, so i = 27 falls on the 28th and i = 28 on the 1st again. Bookings 3, 5 and 6 each
    // differ from the rest in one field, which gives the searches below exactly one hit apiece.
    void book(int i, bool locked, const QString& year = QStringLiteral("2025")) {
        JournalEntry e;
        e.docNumber = QStringLiteral("BU-%1-%2").arg(year).arg(i, 4, 10, QLatin1Char('0'));
        e.bookingDate = QStringLiteral("%1-03-%2").arg(year).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        e.documentDate = e.bookingDate;
        e.accountChannel = QStringLiteral("BANK");
        e.debitAccount = i == 5 ? QStringLiteral("4920") : QStringLiteral("4930");
        e.creditAccount = i == 6 ? QStringLiteral("1000") : QStringLiteral("1200");
        e.grossAmount = 119.0;
        e.netAmount = 100.0;
        e.taxAmount = 19.0;
        e.taxRate = 19.0;
        e.taxCase = QStringLiteral("STANDARD");
        e.description = i == 3 ? QStringLiteral("Druckerpapier GROSSPACKUNG") : QStringLiteral("Bürobedarf");
        e.createdAt = QStringLiteral("2025-03-01T10:00:00.000");
        const qint64 id = db().insertJournalEntry(e);
        if (locked) db().lockJournalEntry(id);
    }

    OverviewScreen* overview() { return qobject_cast<OverviewScreen*>(window().currentScreen()); }
    // Follows both pointers unchecked, so it may be called only while the overview is the current
    // section and holds a label of that name.
    QString label(const char* name) {
        return overview()->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
};

TEST_F(OverviewScreenTest, EmptyYear) {
    // The only booking lies in 2024 while the window shows 2025, so it must count neither in the
    // cards nor in the status nor in the list.
    book(1, false, QStringLiteral("2024"));
    openWindow();
    ASSERT_TRUE(waitForLoad(window()));
    ASSERT_NE(overview(), nullptr);
    const auto cards = overview()->keyFigureCards();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0]->value(), AppFormat::eur(0));
    EXPECT_EQ(cards[0]->footnote(), QStringLiteral("Wirtschaftsjahr 2025"));
    EXPECT_EQ(cards[3]->footnote(), QStringLiteral("0 Kontakte im Stamm"));
    EXPECT_EQ(label("overviewStatus"), QStringLiteral("GoBD-Status: 0 von 0 Buchungen festgeschrieben"));
    EXPECT_TRUE(overview()->findChild<QLabel*>(QStringLiteral("overviewEmpty"))->isVisibleTo(overview()));
    EXPECT_EQ(overview()->shownRows(), 0);
}

TEST_F(OverviewScreenTest, ListsFiftySearchesFiltersAndOpensJournal) {
    // i % 3 == 0 holds for 0, 3 and so on up to 117, so 40 of the 120 are locked and 80 stay open.
    for (int i = 0; i < 120; ++i) book(i, i % 3 == 0);
    openWindow();
    ASSERT_TRUE(waitForLoad(window()));
    ASSERT_NE(overview(), nullptr);
    EXPECT_EQ(overview()->shownRows(), 50);
    EXPECT_EQ(label("overviewListHeader"), QStringLiteral("Buchungen im Wirtschaftsjahr 2025 (50 angezeigt)"));
    EXPECT_EQ(label("overviewStatus"), QStringLiteral("GoBD-Status: 40 von 120 Buchungen festgeschrieben"));
    // The card adds net amounts: 120 times 100.00 is 12000, where gross would give 14280.
    EXPECT_EQ(overview()->keyFigureCards()[1]->value(), AppFormat::eur(12000));
    EXPECT_EQ(overview()->keyFigureCards()[2]->color(), QColor::fromRgba(0xFFB91C1C));

    const QList<KpiMetricCard*> cards = overview()->keyFigureCards();

    QLineEdit* search = overview()->searchField();
    search->setFocus();
    // Only booking 3 has this text. Lower case and the outer spaces must not prevent the match,
    // yet the window's data keeps the text exactly as typed.
    QTest::keyClicks(search, QStringLiteral(" druckerpapier grosspackung "));
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(overview()->shownRows(), 1);
    // The cards stay and take the new figures; none is made anew.
    EXPECT_EQ(overview()->keyFigureCards(), cards);
    EXPECT_EQ(window().data().searchText, QStringLiteral(" druckerpapier grosspackung "));

    // An account number on either side.
    search->setText(QStringLiteral("4920"));
    EXPECT_EQ(overview()->shownRows(), 1);
    search->setText(QStringLiteral("1000"));
    EXPECT_EQ(overview()->shownRows(), 1);

    // Every booking but number 3 has this text, and 3 is locked anyway, so the open filter still
    // leaves all 80 open bookings.
    search->setText(QStringLiteral("bürobedarf"));
    overview()->findChild<QPushButton*>(QStringLiteral("overviewFilter_OPEN"))->click();
    EXPECT_EQ(window().data().bookingFilter, QStringLiteral("OPEN"));
    for (const JournalEntry* e : overview()->figures().listed) EXPECT_FALSE(e->isLocked);
    EXPECT_EQ(overview()->shownRows(), 50);  // 80 open matches, capped

    overview()->findChild<QPushButton*>(QStringLiteral("newBookingButton"))->click();
    // Runs the event loop for 10 ms, so that work queued by the click is done before the section
    // is read.
    QTest::qWait(10);
    EXPECT_EQ(window().shownSection(), 1);
    EXPECT_EQ(window().fiscalYear(), 2025);

    // Search and filter survive the change of section.
    window().setSelectedSection(0);
    // The section is fetched again instead of using the earlier search pointer, which need not
    // outlive the change of section.
    ASSERT_NE(overview(), nullptr);
    EXPECT_EQ(overview()->searchField()->text(), QStringLiteral("bürobedarf"));
    EXPECT_TRUE(overview()->findChild<QPushButton*>(QStringLiteral("overviewFilter_OPEN"))->isChecked());
}

// The rows are made a few at a time after the first ones; every listed booking still gets its
// row, in list order.
TEST_F(OverviewScreenTest, EveryListedBookingGetsItsRowOnceTheWindowIsIdle) {
    for (int i = 0; i < 60; ++i) book(i, false);
    openWindow();
    ASSERT_TRUE(waitForLoad(window()));
    ASSERT_NE(overview(), nullptr);
    // Collects the document numbers of the visible rows. findChildren returns them in child order,
    // so the comparison at the end is about the order of the row widgets in the object tree, not
    // their position on screen.
    const auto shownRows = [this] {
        QStringList shown;
        for (QWidget* row : overview()->findChildren<QWidget*>(QStringLiteral("overviewRow"))) {
            if (row->isVisibleTo(overview())) {
                shown.append(row->findChild<QLabel*>(QStringLiteral("overviewRowDoc"))->text());
            }
        }
        return shown;
    };
    // Waiting keeps the event loop running, which the delayed rows need. With >= a surplus row
    // ends the wait too and then fails the size check below, instead of running into the ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRows().size() >= 50; }, 10000));
    const QStringList shown = shownRows();
    QStringList expected;
    for (const JournalEntry* e : overview()->figures().listed) expected.append(e->docNumber);
    EXPECT_EQ(expected.size(), 50);
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace kassolto::test
