/*
 * Checks a dialog whose panel lies centred over a window, can be dragged by its header and resized
 * by handles, first as plain layout arithmetic and then on shown widgets. The layout takes the
 * window size, the stored size and the drag offset, and returns the panel rectangle, the offset in
 * effect and the largest size allowed. Stored values are kept apart from shown ones, so a squeezed
 * panel regains its size when the window grows. The widget tests cover two modes: the dialog spans
 * the window as a layer, or the dialog window is the panel alone.
 */
#include "widgets/resizable_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "support/test_support.h"
#include "widgets/resizable_dialog_geometry.h"
#include "widgets/window_compositing.h"

namespace kassolto {
namespace {

// Smallest size a stored size is raised to. The window still wins over it: at 500 x 300 the panel
// is 468 x 268.
const QSizeF kMinimum(620, 320);

// Without an offset the panel starts at half the free space: (1200 - 880) / 2 = 160 and (800 -
// 600) / 2 = 100. The offset is added after being limited to that same room, so 5000 counts as 160
// and -5000 as -100, which puts the panel at (320, 0).
TEST(ResizableDialogGeometryTest, PanelIsCentredClampedAndKeptInsideTheWindow) {
    const struct {
        const char* name;
        QSizeF window;
        // The wanted size, which may be too small or too large for the window: 400 x 200 is shown
        // as 620 x 320, and 880 x 600 as 668 x 468 in a 700 x 500 window.
        QSizeF stored;
        // The raw drag distance from the centre, not yet limited.
        QPointF offset;
        QRectF panel;
        // The offset after limiting. In the 640 x 340 window the room is measured from the minimum
        // size and not from the smaller panel: (640 - 620) / 2 = 10, so 40 becomes 10 and the
        // panel starts at 16 + 10 = 26.
        QPointF shown;
        // The window less 16 px on both sides, but not below the minimum: 1200 x 800 gives 1168 x
        // 768, while 500 x 300 gives 620 x 320.
        QSizeF largest;
    } cases[] = {
        {"centred at the stored size",
         {1200, 800},
         {880, 600},
         {0, 0},
         {160, 100, 880, 600},
         {0, 0},
         {1168, 768}},
        {"moved within the room",
         {1200, 800},
         {880, 600},
         {-50, 30},
         {110, 130, 880, 600},
         {-50, 30},
         {1168, 768}},
        {"dragged far beyond stops at the edges",
         {1200, 800},
         {880, 600},
         {5000, -5000},
         {320, 0, 880, 600},
         {160, -100},
         {1168, 768}},
        // Dragging back from 5000: nothing moves until the pointer is back within the room.
        {"coming back still beyond",
         {1200, 800},
         {880, 600},
         {500, 0},
         {320, 100, 880, 600},
         {160, 0},
         {1168, 768}},
        {"coming back inside",
         {1200, 800},
         {880, 600},
         {100, 0},
         {260, 100, 880, 600},
         {100, 0},
         {1168, 768}},
        {"small window: window less 16 px margins",
         {500, 300},
         {880, 600},
         {40, 40},
         {16, 16, 468, 268},
         {0, 0},
         {620, 320}},
        {"window between minimum and minimum plus margins",
         {640, 340},
         {880, 600},
         {40, 40},
         {26, 26, 608, 308},
         {10, 10},
         {620, 320}},
        {"shrunk window squeezes the panel",
         {700, 500},
         {880, 600},
         {0, 0},
         {16, 16, 668, 468},
         {0, 0},
         {668, 468}},
        {"grown again: the stored size is back",
         {1400, 900},
         {880, 600},
         {0, 0},
         {260, 150, 880, 600},
         {0, 0},
         {1368, 868}},
        {"stored below the minimum shows the minimum",
         {1200, 800},
         {400, 200},
         {0, 0},
         {290, 240, 620, 320},
         {0, 0},
         {1168, 768}},
        {"right handle +40 widens 20 px to each side",
         {1200, 800},
         {920, 600},
         {0, 0},
         {140, 100, 920, 600},
         {0, 0},
         {1168, 768}},
    };
    for (const auto& c : cases) {
        const ResizableDialogGeometry g =
            ResizableDialogLayout::compute(c.window, c.stored, c.offset, kMinimum);
        EXPECT_EQ(g.panel, c.panel) << c.name;
        EXPECT_EQ(g.shownOffset, c.shown) << c.name;
        EXPECT_EQ(g.largest, c.largest) << c.name;
    }
}

// The sum of size and delta is limited, not the delta: 880 - 500 = 380 becomes 620 and 880 + 500 =
// 1380 becomes 1168. The upper bound is the largest width in a window 1200 wide.
TEST(ResizableDialogGeometryTest, ResizeStopsAtTheMinimumAndTheLargestSize) {
    const struct {
        qreal stored;
        qreal delta;
        qreal expected;
    } cases[] = {
        {880, 40, 920},
        {880, -500, 620},
        {880, 500, 1168},
        {1500, -10, 1168},  // a size kept from a larger window snaps to the bound
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResizableDialogLayout::resized(c.stored, c.delta, 620, 1168), c.expected)
            << c.stored << " + " << c.delta;
    }
}

class ResizableDialogTest : public ::testing::Test {
  protected:
    ResizableDialogTest() {
        // The same window size as in most layout cases, so their numbers hold for the widgets too.
        m_window.resize(1200, 800);
        m_window.show();
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    std::unique_ptr<ResizableDialog> open(const QList<QWidget*>& actions,
                                          ResizableDialog::Options options = {}) {
        auto dialog = std::make_unique<ResizableDialog>(
            &m_window, QStringLiteral("Rechnung erstellen"), new QLabel(QStringLiteral("Inhalt")),
            actions, options);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Lives in the fixture, so dialogs held by a test body are destroyed before the window they
    // lie over.
    QWidget m_window;
};

TEST_F(ResizableDialogTest, ResetTooltipNamesTheOpeningSizeAndFooterNeedsActions) {
    ResizableDialog::Options options;
    // The fraction shows that the tooltip cuts the width down to 1020 and does not round it to
    // 1021.
    options.initialWidth = 1020.7;
    options.initialHeight = 600;
    options.minWidth = 720;
    auto bare = open({}, options);
    EXPECT_EQ(bare->resetButton()->toolTip(),
              QStringLiteral("Größe & Position zurücksetzen (1020") + QChar(0x00D7) +
                  QStringLiteral("600)"));
    EXPECT_EQ(bare->closeButton()->toolTip(), QStringLiteral("Schließen"));
    EXPECT_EQ(bare->footer(), nullptr);
    // One divider without a footer; the footer brings the second one.
    EXPECT_EQ(bare->findChildren<QFrame*>(QStringLiteral("resizableDialogDivider")).size(), 1);
    EXPECT_EQ(bare->size(), m_window.size());
    bare->close();

    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    auto* save = new QPushButton(QStringLiteral("Speichern"));
    auto withActions = open({cancel, save}, options);
    ASSERT_NE(withActions->footer(), nullptr);
    EXPECT_EQ(withActions->findChildren<QFrame*>(QStringLiteral("resizableDialogDivider")).size(),
              2);
    // right() is the last pixel inside the button, so this asks for at least 9 free pixels between
    // the two buttons, with cancel on the left.
    EXPECT_LT(cancel->geometry().right() + 10, save->geometry().left() + 1);
    EXPECT_GT(save->mapTo(withActions->panel(), QPoint(save->width(), 0)).x(),
              withActions->panel()->width() - 40);  // right-aligned
}

TEST_F(ResizableDialogTest, DraggingTheHeaderAndTheRightHandleThenResetting) {
    auto dialog = open({});
    ASSERT_EQ(dialog->panelGeometry(), QRect(160, 100, 880, 600));

    // Pointer positions are taken in the dialog's own (fixed) coordinates, as a real pointer.
    QWidget* header = dialog->header();
    const QPoint grip = header->mapTo(dialog.get(), QPoint(300, header->height() / 2));
    // Converts anew for each event, since the header moves with the panel. A point fixed in header
    // coordinates would travel along and no longer describe the pointer's path.
    const auto on = [&](QWidget* w, QPoint inDialog) { return w->mapFrom(dialog.get(), inDialog); };
    QTest::mousePress(header, Qt::LeftButton, {}, on(header, grip));
    EXPECT_TRUE(dialog->isDraggingHeader());
    // An offset of 1000 is cut to the room of 160, so the left edge stops at 160 + 160 = 320.
    QTest::mouseMove(header, on(header, grip + QPoint(1000, 0)));
    EXPECT_EQ(dialog->panelGeometry().topLeft(), QPoint(320, 100));
    // Back by 500: the stored offset is still beyond the room, so the panel stays.
    QTest::mouseMove(header, on(header, grip + QPoint(500, 0)));
    EXPECT_EQ(dialog->panelGeometry().topLeft(), QPoint(320, 100));
    QTest::mouseMove(header, on(header, grip + QPoint(100, 0)));
    EXPECT_EQ(dialog->panelGeometry().topLeft(), QPoint(260, 100));
    QTest::mouseRelease(header, Qt::LeftButton, {}, on(header, grip + QPoint(100, 0)));
    EXPECT_FALSE(dialog->isDraggingHeader());
    // After the release the stored offset is the pointer's last distance from the grip, not the
    // sum of the moves.
    EXPECT_EQ(dialog->dragOffset(), QPointF(100, 0));

    // Back to the centre and 880 x 600, so the handle numbers below start from a known place.
    dialog->resetGeometry();
    ResizeHandle* right = dialog->handle(ResizableDialog::Handle::Right);
    const QPoint edge = right->mapTo(dialog.get(), QPoint(4, 100));
    QTest::mousePress(right, Qt::LeftButton, {}, on(right, edge));
    EXPECT_EQ(dialog->activeHandle(), QStringLiteral("right"));
    QTest::mouseMove(right, on(right, edge + QPoint(40, 0)));
    QTest::mouseRelease(right, Qt::LeftButton, {}, on(right, edge + QPoint(40, 0)));
    // The 40 px go into the width, and the panel stays centred: it grows by 20 on both sides, so x
    // goes from 160 to 140.
    EXPECT_EQ(dialog->panelGeometry(), QRect(140, 100, 920, 600));
    EXPECT_EQ(dialog->activeHandle(), QString());

    dialog->resetButton()->click();
    EXPECT_EQ(dialog->panelGeometry(), QRect(160, 100, 880, 600));
    EXPECT_EQ(dialog->storedSize(), QSizeF(880, 600));

    // The window shrinks and grows again: the dialog follows and regains its size.
    m_window.resize(700, 500);
    // 700 - 32 = 668 and 500 - 32 = 468. Only the shown size shrinks; the stored 880 x 600 is used
    // again as soon as it fits.
    EXPECT_EQ(dialog->panelGeometry(), QRect(16, 16, 668, 468));
    m_window.resize(1200, 800);
    EXPECT_EQ(dialog->panelGeometry(), QRect(160, 100, 880, 600));
}

// Where the window system does not composite, the dialog window is the panel alone, placed
// where the panel lies over the window; moving and resizing move and resize the window.
class OpaqueResizableDialogTest : public ResizableDialogTest {
  protected:
    // Runs after the base class has shown the window but before a test opens its dialog, which is
    // when the mode has to be known.
    OpaqueResizableDialogTest() { WindowCompositing::setOverride(false); }
    // Removes the override, so that later tests get the detected answer again.
    ~OpaqueResizableDialogTest() override { WindowCompositing::setOverride(std::nullopt); }

    // The dialog window's place in the covered window's coordinates.
    QRect windowInHost(const ResizableDialog& dialog) const {
        // The dialog is a window of its own here, so its place is converted by way of global
        // coordinates.
        return QRect(m_window.mapFromGlobal(dialog.mapToGlobal(QPoint(0, 0))), dialog.size());
    }
};

TEST_F(ResizableDialogTest, OffscreenTheDialogCoversTheWindowWithItsLayer) {
    // No override is set in this fixture, so this relies on what is detected where the tests run.
    EXPECT_TRUE(WindowCompositing::isActive());
    auto dialog = open({});
    EXPECT_TRUE(dialog->isOverlay());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog->size(), m_window.size());
}

TEST_F(OpaqueResizableDialogTest, TheDialogIsThePanelAndFollowsMovesAndResizes) {
    auto dialog = open({new QPushButton(QStringLiteral("Speichern"))});
    EXPECT_FALSE(dialog->isOverlay());
    EXPECT_FALSE(dialog->testAttribute(Qt::WA_TranslucentBackground));
    ASSERT_EQ(dialog->panelGeometry(), QRect(160, 100, 880, 600));
    // Even in this mode panelGeometry is given in the covered window's coordinates, while the
    // panel widget itself fills the dialog from (0, 0).
    EXPECT_EQ(windowInHost(*dialog), dialog->panelGeometry());
    EXPECT_EQ(dialog->panel()->geometry(), dialog->rect());
    // Nothing outside the panel is painted: its pixels are the panel's own white.
    const QImage shot = dialog->grab().toImage();
    // The mask drops the alpha byte. The samples lie 2 to 3 px inside the bottom and left edges,
    // where a margin around the panel would show first.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 3).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shot.pixelColor(3, shot.height() / 2).rgb() & 0xFFFFFF, 0xFFFFFFu);

    // Pointer positions in the covered window's coordinates, which stay put while the dialog
    // window moves under the pointer.
    const auto on = [&](QWidget* w, QPoint inHost) {
        return w->mapFromGlobal(m_window.mapToGlobal(inHost));
    };
    QWidget* header = dialog->header();
    const QPoint grip = m_window.mapFromGlobal(header->mapToGlobal(QPoint(300, 20)));
    QTest::mousePress(header, Qt::LeftButton, {}, on(header, grip));
    QTest::mouseMove(header, on(header, grip + QPoint(1000, 0)));
    EXPECT_EQ(dialog->panelGeometry().topLeft(), QPoint(320, 100));
    EXPECT_EQ(windowInHost(*dialog), dialog->panelGeometry());
    QTest::mouseMove(header, on(header, grip + QPoint(100, 30)));
    QTest::mouseRelease(header, Qt::LeftButton, {}, on(header, grip + QPoint(100, 30)));
    // The offset (100, 30) is within the room of 160 and 100, so it applies in full: 160 + 100 =
    // 260 and 100 + 30 = 130.
    EXPECT_EQ(dialog->panelGeometry(), QRect(260, 130, 880, 600));
    EXPECT_EQ(windowInHost(*dialog), dialog->panelGeometry());

    dialog->resetGeometry();
    ResizeHandle* right = dialog->handle(ResizableDialog::Handle::Right);
    const QPoint edge = m_window.mapFromGlobal(right->mapToGlobal(QPoint(4, 100)));
    QTest::mousePress(right, Qt::LeftButton, {}, on(right, edge));
    QTest::mouseMove(right, on(right, edge + QPoint(40, 0)));
    QTest::mouseRelease(right, Qt::LeftButton, {}, on(right, edge + QPoint(40, 0)));
    EXPECT_EQ(dialog->panelGeometry(), QRect(140, 100, 920, 600));
    EXPECT_EQ(windowInHost(*dialog), dialog->panelGeometry());
    // right() is the last pixel inside, so the handle must end flush with the widened window.
    EXPECT_EQ(right->geometry().right(), dialog->width() - 1);

    // The covered window shrinks and moves: the dialog stays inside it.
    m_window.resize(700, 500);
    EXPECT_EQ(dialog->panelGeometry(), QRect(16, 16, 668, 468));
    EXPECT_EQ(windowInHost(*dialog), dialog->panelGeometry());
    m_window.move(m_window.pos() + QPoint(50, 40));
    // Moving the covered window changes its global position, so this holds only if the dialog
    // window moved along.
    EXPECT_EQ(windowInHost(*dialog), dialog->panelGeometry());
}

}  // namespace
}  // namespace kassolto
