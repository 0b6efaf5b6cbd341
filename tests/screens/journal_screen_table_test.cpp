/*
 * Drives the entry form and the table card together on one journal screen. Bookings are stored
 * first and the screen is opened afterwards, so the table starts from a filled journal. One test
 * then types a booking into the form and saves it, the other clicks an action in a table row and
 * confirms the dialog. Both follow the change through the reload into the table model and into the
 * key figure card that counts locked bookings.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "screens/journal_screen_fixture.h"
#include "screens/journal_table_card.h"
#include "screens/journal_table_delegate.h"
#include "screens/journal_table_header.h"
#include "screens/journal_table_model.h"
#include "screens/journal_table_view.h"
#include "widgets/kpi_metric_card.h"

namespace kassolto::test {
namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The entry form and the real table card together on the journal screen.
class JournalScreenTableTest : public JournalScreenTest {
  protected:
    // Sixty open bookings of January to May, so a new booking of today is far from the top
    // once the table is sorted by date ascending.
    void storeYear() {
        // Booking i lies 2 * i days after 1 January: 0001 is on 3 January and 0060 on 1 May.
        // Number order and date order therefore agree, and a date sort puts BU-2025-0001 first.
        for (int i = 1; i <= 60; ++i) {
            // The byte arrays are named variables because constData() points into them and must
            // stay valid during the call below.
            const QByteArray number =
                QStringLiteral("BU-2025-%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
            const QByteArray date = QDate(2025, 1, 1).addDays(i * 2).toString(Qt::ISODate).toUtf8();
            store(booking(number.constData(), date.constData(), "4930", "1200", 11.9, "STANDARD",
                          "Büromaterial"));
        }
    }

    JournalTableView* view() {
        return screen().tableCard()->findChild<JournalTableView*>(s("journalTableView"));
    }
    // The cast is unchecked: it holds as long as the view's model is a JournalTableModel. The
    // delegate below follows the same rule.
    JournalTableModel* model() { return static_cast<JournalTableModel*>(view()->model()); }
    JournalTableDelegate* delegate() {
        return static_cast<JournalTableDelegate*>(view()->itemDelegate());
    }
    // Joins value and footnote of the card found by its title, as in "0 / 61 | 61 noch
    // bearbeitbar". Without such a card the result is empty, so a comparison fails instead of
    // crashing.
    QString lockFigure() {
        for (KpiMetricCard* card : screen().keyFigureCards()) {
            if (card->title() == s("GoBD-Festschreibung")) {
                return card->value() + s(" | ") + card->footnote().value_or(QString());
            }
        }
        return QString();
    }
    // Lets posted work (row actions, queued loads) run.
    static void settle(int ms = 30) {
        // processEvents() returns early once nothing is pending, so the loop repeats until the
        // time is up and also catches events that arrive later.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(JournalScreenTableTest, ASavedBookingShowsSelectedAndScrolledIntoViewInTheTable) {
    storeYear();
    open();
    ASSERT_EQ(model()->rowCount(), 60);
    // Sorted by date ascending through the header: today's booking comes last.
    auto* header = static_cast<JournalTableHeader*>(view()->horizontalHeader());
    // Column 1 is the date; sending the header's signal directly spares the test the pixel
    // position of a click.
    emit header->sortRequested(1);
    ASSERT_EQ(model()->entryAt(0).docNumber, s("BU-2025-0001"));

    QTest::keyClicks(card().descriptionEdit(), s("Druckerpapier"));
    QTest::keyClicks(card().amountEdit(), s("59,50"));
    clickSave();
    QCoreApplication::processEvents();

    const std::vector<JournalEntry> stored = db().getJournalEntries();
    ASSERT_EQ(stored.size(), 61u);
    const JournalEntry& saved = stored.front();  // today's date, the highest id
    ASSERT_EQ(saved.docNumber, s("BU-2025-0061"));
    EXPECT_EQ(screen().tableCard()->selectedEntryId(), saved.id);
    ASSERT_EQ(model()->rowCount(), 61);
    const int row = model()->rowOfId(saved.id);
    EXPECT_EQ(row, 60);  // the sort the user chose is kept across the reload
    // visualRect() answers in viewport coordinates, so overlapping the viewport's own rectangle
    // means that part of the row is on screen.
    const QRect shown = view()->visualRect(model()->index(row, 4));
    EXPECT_TRUE(view()->viewport()->rect().intersects(shown)) << "row not scrolled into view";
    EXPECT_GT(view()->verticalScrollBar()->value(), 0);
    // The table paints that row as the selected one.
    const QImage painted = view()->viewport()->grab().toImage();
    const QPoint inside(shown.left() + 40, shown.center().y());
    // The grabbed image is in device pixels: at a ratio of 2 the logical point (40, 100) is read
    // at (80, 200).
    EXPECT_EQ(painted.pixelColor(inside * painted.devicePixelRatio()).rgb(),
              QColor::fromRgba(0xFFDBEAFE).rgb());
    EXPECT_EQ(lockFigure(), s("0 / 61 | 61 noch bearbeitbar"));
}

TEST_F(JournalScreenTableTest, LockingThroughTheRowActionUpdatesTheLockKeyFigure) {
    storeYear();
    open();
    EXPECT_EQ(lockFigure(), s("0 / 60 | 60 noch bearbeitbar"));
    const int row = 0;
    // A copy, not a reference: the reload after locking exchanges the model's rows, and the id is
    // needed afterwards.
    const JournalEntry entry = model()->entryAt(row);
    ASSERT_FALSE(entry.isLocked);

    bool confirmed = false;
    // The answer is registered before the click, because the click is what brings up the modal
    // dialog.
    whenModal([&](QWidget* dialog) {
        for (auto* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == s("Unwiderruflich festschreiben")) {
                confirmed = true;
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no confirm button";
    });
    const QRect cell = view()->visualRect(model()->index(row, 9));
    const QRect lock = delegate()->actionRect(cell, entry, JournalRowAction::Lock);
    ASSERT_TRUE(lock.isValid());
    // The spy exists before the click, so a load that finishes early is still counted.
    QSignalSpy loaded(&screen(), &JournalScreen::dataLoaded);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, lock.center());
    ASSERT_TRUE(loaded.wait(10000));
    settle();

    EXPECT_TRUE(confirmed);
    EXPECT_EQ(lockFigure(), s("1 / 60 | 59 noch bearbeitbar"));
    EXPECT_EQ(dataChangedCalls, 1);
    // The row is looked up again by id, since a row number from before the reload need not fit any
    // more.
    const int after = model()->rowOfId(entry.id);
    ASSERT_GE(after, 0);
    EXPECT_TRUE(model()->entryAt(after).isLocked);
    EXPECT_EQ(screen().tableCard()->findChild<QPushButton*>(s("journalTableCloseChip"))->text(),
              s("59 offene festschreiben"));
}

}  // namespace
}  // namespace kassolto::test
