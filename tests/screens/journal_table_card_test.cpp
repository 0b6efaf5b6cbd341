/*
 * Tests the table card on its own: texts, filters, search, sorting, selection, column widths and
 * drawing. The fixture fills one year with thirty bookings whose channel, lock state, date and
 * amount follow from a running number, so expected counts can be worked out by hand. Input goes in
 * as real clicks, keys and pointer moves, and results are read from the model, the header or the
 * pixels of a grabbed image. Two tests compare images, because the table exchanges rows without a
 * reset and keeps drawn cells, and both must look like a fresh drawing.
 */
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>

#include "screens/journal_table_header.h"
#include "screens/journal_table_test_support.h"
#include "widgets/elided_label.h"

namespace kassolto::test {
namespace {

class JournalTableCardViewTest : public JournalTableCardTest {
  protected:
    JournalTableCardViewTest() {
        // Of the thirty bookings, ten fall on each channel and seven, the multiples of 4, are
        // locked. Days run from i % 28 + 1: booking 27 is on the 28th and booking 28 on the 1st,
        // while the 2nd and 3rd occur twice. The sort test relies on the first and last day being
        // unique.
        for (int i = 1; i <= 30; ++i) {
            const QString channel = i % 3 == 0   ? QStringLiteral("CASH")
                                    : i % 3 == 1 ? QStringLiteral("BANK")
                                                 : QStringLiteral("GENERAL");
            add(booking(QStringLiteral("BU-2025-%1").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("2025-02-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                        channel, i % 4 == 0, 10.0 * i,
                        i == 7 ? QStringLiteral("Miete Büro") : QStringLiteral("Porto %1").arg(i)));
        }
        // A booking of another year, which must stay out of the count of 30 in the title.
        add(booking(QStringLiteral("BU-2024-0001"), QStringLiteral("2024-05-05")));
        reload();
        showWindow();
    }

    QString title() const { return child<ElidedLabel>("journalTableTitle")->text(); }
    QString numberAt(int row) const { return model()->entryAt(row).docNumber; }
    JournalTableHeader* header() const {
        return static_cast<JournalTableHeader*>(view()->horizontalHeader());
    }
};

TEST_F(JournalTableCardViewTest, ShowsTheYearWithTitleChipCellsAndTooltips) {
    EXPECT_EQ(title(), QStringLiteral("Journal & Kassenbuch 2025 (30)"));
    // Thirty bookings of the year less the seven locked ones leave 23.
    EXPECT_EQ(child<QPushButton>("journalTableCloseChip")->text(),
              QStringLiteral("23 offene festschreiben"));
    EXPECT_EQ(numberAt(0), QStringLiteral("BU-2025-0030"));  // numbers descending at first
    EXPECT_EQ(view()->verticalHeader()->defaultSectionSize(), 46);
    EXPECT_EQ(view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(header()->height(), 40);

    // Booking 7 gives the cells below: 7 % 3 is 1, so Bank; 7 % 28 + 1 is 8, so 8 February; 10.0 *
    // 7 is 70,00.
    const int row = rowOf(QStringLiteral("BU-2025-0007"));
    const auto cell = [&](int column, int role = Qt::DisplayRole) {
        return model()->index(row, column).data(role).toString();
    };
    EXPECT_EQ(cell(1), QStringLiteral("08.02.2025"));
    EXPECT_EQ(cell(2), QStringLiteral("Bank"));
    EXPECT_EQ(cell(3), QStringLiteral("4930 → 1200"));
    EXPECT_EQ(cell(5), QStringLiteral("19 % Regelsteuersatz"));
    EXPECT_EQ(cell(8), QStringLiteral("70,00\u00A0€"));
    EXPECT_EQ(cell(3, Qt::ToolTipRole),
              QStringLiteral("Soll: 4930 Bürobedarf / Druckzubehör / Kleinteile (19 % VSt)\n"
                             "Haben: 1200 Bank (Geschäftskonto)"));
    // An open booking has four actions, and the cell's tooltip lists them one per line.
    EXPECT_EQ(cell(9, Qt::ToolTipRole),
              QStringLiteral("Beleg (PDF/Bild/XML) digital anhängen\nGoBD-festschreiben\n"
                             "Bearbeiten\nEntwurf löschen"));
    // Debit is an expense account: money going out, red.
    EXPECT_EQ(model()->index(row, 8).data(Qt::ForegroundRole).value<QColor>(),
              QColor::fromRgba(0xFFB91C1C));
}

// At the journal's width of a 1280 px window the filters go below the title, which keeps its
// full text; a wide card has both on one line.
TEST_F(JournalTableCardViewTest, ToolbarWrapsWhenNarrowAndKeepsTheTitle) {
    const auto top = [this](const char* name) {
        // Both positions are mapped to the card, since a widget's own y counts from its direct
        // parent and could not be compared.
        return child<QWidget>(name)->mapTo(m_card, QPoint(0, 0)).y();
    };
    m_window.resize(900, 600);
    // The layout follows a resize through events, so the test waits for it. The margin of 20 px
    // separates a second line from widgets of different height on the same line.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return top("journalTableSearch") > top("journalTableTitle") + 20; }, 5000));
    // A larger minimum would keep the window from getting as narrow as 900 px.
    EXPECT_LE(m_card->minimumSizeHint().width(), 900);
    auto* title = child<ElidedLabel>("journalTableTitle");
    // A label at least as wide as its size hint has room for its full text and need not shorten
    // it.
    EXPECT_GE(title->width(), title->sizeHint().width());
    m_window.resize(1600, 600);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(top("journalTableSearch") - top("journalTableTitle")) < 20; }, 5000));
}

TEST_F(JournalTableCardViewTest, TooltipsNameTheButtonUnderThePointer) {
    const int row = rowOf(QStringLiteral("BU-2025-0004"));  // locked
    // With numbers descending, 0004 is in row 26, 1196 px below the first row. It has to be
    // scrolled into view before its rectangle is taken, as the rectangle depends on the scroll
    // position.
    view()->scrollTo(model()->index(row, 9));
    const QRect cell = view()->visualRect(model()->index(row, 9));
    const auto tipAt = [&](QPoint pos) {
        // The help event is sent directly, so the test need not wait for the hover delay. It
        // carries the position twice: in the viewport for finding the button, and on the screen
        // for placing the tip.
        QHelpEvent help(QEvent::ToolTip, pos, view()->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view()->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const JournalEntry& entry = model()->entryAt(row);
    EXPECT_EQ(tipAt(delegate()->actionRect(cell, entry, JournalRowAction::Reverse).center()),
              QStringLiteral("GoBD-Storno (Generalumkehr) buchen"));
    EXPECT_EQ(tipAt(delegate()->actionRect(cell, entry, JournalRowAction::Receipt).center()),
              QStringLiteral("Beleg (PDF/Bild/XML) digital anhängen"));
}

TEST_F(JournalTableCardViewTest, FiltersSearchAndEmptyText) {
    child<QAbstractButton>("journalChannelFilter_CASH")->click();
    // The cash bookings are the multiples of 3 up to 30, which makes ten; the status filter below
    // then works on top of this one.
    EXPECT_EQ(title(), QStringLiteral("Journal & Kassenbuch 2025 (10)"));
    child<QAbstractButton>("journalStatusFilter_LOCKED")->click();
    EXPECT_EQ(title(), QStringLiteral("Journal & Kassenbuch 2025 (2)"));  // 12 and 24
    child<QAbstractButton>("journalChannelFilter_ALL")->click();
    child<QAbstractButton>("journalStatusFilter_ALL")->click();

    auto* search = child<QLineEdit>("journalTableSearch");
    // Typed in capitals although the booking says "Miete Büro": the search ignores case.
    QTest::keyClicks(search, QStringLiteral("MIETE"));
    EXPECT_EQ(title(), QStringLiteral("Journal & Kassenbuch 2025 (1)"));
    // Without this the next keys would be added to the old search text.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("gibt es nicht"));
    EXPECT_TRUE(child<QLabel>("journalTableEmpty")->isVisible());
    EXPECT_FALSE(view()->isVisible());  // no header either
    EXPECT_EQ(
        child<QLabel>("journalTableEmpty")->text(),
        QStringLiteral("Keine Buchungen im Wirtschaftsjahr 2025 für diesen Filter vorhanden."));
    search->clear();
    EXPECT_TRUE(view()->isVisible());
}

TEST_F(JournalTableCardViewTest, ASearchShowsWhatAFreshLoadWithItShows) {
    // A keystroke exchanges the rows without a reset; the table must come out as a reload
    // with the same search draws it: rows, scroll range and position, and every pixel.
    struct Case {
        const char* query;
        int rows;
    };
    // "porto 1" matches 1 and 10 to 19, so eleven; "porto 3" matches 3 and 30. "porto" gives 29,
    // because booking 7 has the rent text. The order makes the table shrink and grow in turn.
    const Case cases[] = {{"porto 1", 11}, {"porto 3", 2}, {"", 30}, {"miete", 1}, {"porto", 29}};
    auto* search = child<QLineEdit>("journalTableSearch");
    // Starts at the very bottom, so that the first search, with fewer rows, leaves the old scroll
    // position out of range.
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    for (const Case& c : cases) {
        search->setText(QString::fromUtf8(c.query));
        settle();
        ASSERT_EQ(model()->rowCount(), c.rows) << c.query;
        const QImage typed = view()->grab().toImage();
        const int maximum = view()->verticalScrollBar()->maximum();
        // The range is the height of the rows less the visible part, but not below 0: two rows
        // take 92 px, and thirty take 1380 px.
        EXPECT_EQ(maximum, std::max(0, c.rows * 46 - view()->viewport()->height())) << c.query;
        // Position and image are taken before the reload, which is the reference they are compared
        // with.
        const int value = view()->verticalScrollBar()->value();
        reload();
        settle();
        EXPECT_EQ(view()->verticalScrollBar()->maximum(), maximum) << c.query;
        EXPECT_EQ(view()->verticalScrollBar()->value(), value) << c.query;
        EXPECT_EQ(view()->grab().toImage(), typed) << c.query;
    }
}

TEST_F(JournalTableCardViewTest, KeptCellsNeverShowWhatChangedSince) {
    // The table keeps drawn cells; after each change it must show what it draws afresh.
    const auto drawnAfresh = [&] {
        // With the kept cells dropped, the grab has to draw each visible cell anew and shows how
        // the table should look.
        delegate()->clearCellCache();
        return view()->grab().toImage();
    };
    // The test holds on to the vector it hands to the card, so it can change a booking in place.
    // The address stays the same, and a kept cell recognised by address alone would show the old
    // text.
    auto entries = std::make_shared<std::vector<JournalEntry>>(db().getJournalEntries());
    const auto accounts =
        std::make_shared<std::vector<AccountItem>>(db().getAccounts(QStringLiteral("SKR03")));
    const auto setData = [&] {
        m_card->setData(2025, entries, accounts,
                        std::make_shared<CompanySettings>(db().getCompanySettings()), 23);
    };
    setData();
    // 0027 is in row 3 at the start, near the top, and it is open, since 27 is no multiple of 4.
    // So it can be locked further down.
    const int row = rowOf(QStringLiteral("BU-2025-0027"));
    // Subtracting the addresses gives the booking's place in the vector. This needs entryAt() to
    // return a reference into the vector passed to setData(), not a copy.
    const auto index = &model()->entryAt(row) - std::as_const(*entries).data();
    const auto pointAt = [&](int column) {
        return view()->visualRect(model()->index(row, column)).center();
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"text of a booking, same place in memory", [&] {
             // A load may put its bookings where the last one had them.
             (*entries)[static_cast<size_t>(index)].description = QStringLiteral("Porto geändert");
             setData();
         }},
        {"booking locked", [&] {
             (*entries)[static_cast<size_t>(index)].isLocked = true;
             setData();
         }},
        {"colours", [&] {
             QPalette palette = view()->palette();
             palette.setColor(QPalette::Base, QColor(0xFFF0F4F8));
             view()->setPalette(palette);
         }},
        {"pointer on a row", [&] {
             QTest::mouseMove(view()->viewport(), pointAt(4));
         }},
        {"pointer on an action", [&] {
             const QRect cell = view()->visualRect(model()->index(row, 9));
             QTest::mouseMove(view()->viewport(),
                              delegate()
                                  ->actionRect(cell, model()->entryAt(row), JournalRowAction::Receipt)
                                  .center());
         }},
        {"pointer gone", [&] { QTest::mouseMove(view()->viewport(), QPoint(2, 600)); }},
        {"column narrower", [&] { header()->resizeSection(4, header()->sectionSize(4) - 40); }},
    };
    // Without this first grab there would be no kept cells for the first change to make outdated.
    view()->grab();  // every visible cell kept
    for (const Case& c : cases) {
        // The cases build on one another: each change is made to the table as the cases before it
        // left it.
        c.apply();
        settle();
        // Taken before drawnAfresh() runs, as that clears the very cells under test.
        const QImage shown = view()->grab().toImage();
        EXPECT_EQ(shown, drawnAfresh()) << c.change;
    }

    // Below the last row the view shows its background, also where rows were a moment ago.
    auto* search = child<QLineEdit>("journalTableSearch");
    search->setText(QStringLiteral("miete"));
    settle();
    ASSERT_EQ(model()->rowCount(), 1);
    const QImage one = view()->viewport()->grab().toImage();
    EXPECT_EQ(one.pixelColor(20, one.height() - 5), view()->palette().color(QPalette::Base));
    // With one row of 46 px left, y = 56 lies 10 px inside the place where the second row was. The
    // background must have been painted over it.
    EXPECT_EQ(one.pixelColor(20, 46 + 10), view()->palette().color(QPalette::Base));
}

TEST_F(JournalTableCardViewTest, HeaderTapsSortAndHoverOnlyRepaints) {
    // Counts the model's resets, which tell a rebuild of the rows from a mere repaint.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    const auto tap = [&](int column) {
        // Twenty pixels into the section, well away from the handle near its right border, where a
        // press starts a drag.
        const int x = header()->sectionViewportPosition(column) + 20;
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, QPoint(x, 20));
    };
    tap(1);  // first tap on another column: ascending
    EXPECT_EQ(header()->sortColumn(), 1);
    EXPECT_TRUE(header()->sortAscending());
    // Booking 28 is the only one on 1 February and booking 27 the only one on the 28th, so the
    // first row is certain in both directions.
    EXPECT_EQ(model()->entryAt(0).bookingDate, QStringLiteral("2025-02-01"));
    tap(1);
    EXPECT_FALSE(header()->sortAscending());
    EXPECT_EQ(model()->entryAt(0).bookingDate, QStringLiteral("2025-02-28"));
    tap(9);  // "Aktionen" does not sort
    EXPECT_EQ(header()->sortColumn(), 1);
    // One reset for each of the two sorting taps; the tap on the actions column added none.
    EXPECT_EQ(resets.count(), 2);

    // Steps of 23 px are half a row: y runs from 10 to 194 and passes over five rows without a
    // further reset.
    for (int y = 10; y < 200; y += 23) {
        QTest::mouseMove(view()->viewport(), QPoint(300, y));
    }
    EXPECT_EQ(resets.count(), 2);
}

TEST_F(JournalTableCardViewTest, ArrowKeysMoveTheSelectionWhichSurvivesFiltersAndReloads) {
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Up);  // nothing selected: the first row
    EXPECT_EQ(m_card->selectedEntryId(), model()->entryAt(0).id);
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(m_card->selectedEntryId(), model()->entryAt(2).id);
    // The selection is remembered as a booking id, not as a row, which is what lets it outlive
    // filters and reloads.
    const auto selected = m_card->selectedEntryId();

    // Hidden by a filter it stays selected and marks its row again once shown.
    QTest::keyClicks(child<QLineEdit>("journalTableSearch"), QStringLiteral("Miete"));
    EXPECT_EQ(m_card->selectedEntryId(), selected);
    child<QLineEdit>("journalTableSearch")->clear();
    reload();
    EXPECT_EQ(m_card->selectedEntryId(), selected);

    const int last = model()->rowCount() - 1;
    // Starts at the last row to show that a further Down stays there and does not wrap to the top.
    m_card->selectEntry(model()->entryAt(last).id);
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(m_card->selectedEntryId(), model()->entryAt(last).id);
    // The longer wait gives the scrolling time to reach its end before the position is read.
    settle(200);
    EXPECT_EQ(view()->verticalScrollBar()->value(), view()->verticalScrollBar()->maximum());

    // A click selects its row.
    view()->verticalScrollBar()->setValue(0);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                      view()->visualRect(model()->index(0, 2)).center());
    EXPECT_EQ(m_card->selectedEntryId(), model()->entryAt(0).id);
}

TEST_F(JournalTableCardViewTest, DraggingAHandleMovesTheBorderWithinItsLimits) {
    // A wide window stretches the columns; a drag moves the border by the pointer's distance.
    m_window.resize(1800, 720);
    settle();
    const int before0 = header()->sectionSize(0);
    const int before1 = header()->sectionSize(1);
    EXPECT_GT(before0, 125);
    // The handle is caught 4 px left of the border between columns 0 and 1.
    const int handleX = header()->sectionViewportPosition(0) + before0 - 4;
    QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, QPoint(handleX, 20));
    QTest::mouseMove(header()->viewport(), QPoint(handleX + 30, 20));
    QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, QPoint(handleX + 30, 20));
    EXPECT_NEAR(header()->sectionSize(0), before0 + 30, 1);
    // The sum stays the same: what the first column gains, its right neighbour gives up. One pixel
    // is allowed for rounding.
    EXPECT_NEAR(header()->sectionSize(0) + header()->sectionSize(1), before0 + before1, 1);
    EXPECT_EQ(header()->sortColumn(), 0);  // a drag is no tap

    // Set up after the first drag, so the count of 0 below speaks for the second one.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    const int x = header()->sectionViewportPosition(0) + header()->sectionSize(0) - 4;
    QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, QPoint(x, 20));
    // Far more than the neighbour can give, so the border must stop where column 1 reaches its
    // least width.
    QTest::mouseMove(header()->viewport(), QPoint(x + 900, 20));
    QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, QPoint(x + 900, 20));
    // The least width of 60 grows with the stretched columns. A viewport of 1340 px gives a scale
    // of 1 and a limit of 60; one of 1778 px gives about 1.32 and a limit of about 79.
    const double scale = (view()->viewport()->width() + 14.0) / 1354.0;
    EXPECT_NEAR(header()->sectionSize(1), 60 * scale, 1);
    EXPECT_EQ(resets.count(), 0);  // a drag never rebuilds the rows
}

}  // namespace
}  // namespace kassolto::test
