/*
 * Tests for the column widths of the journal table, for dragging column borders and for moving the
 * selection by keyboard steps. Widths are kept in base pixels that add up to 1354 by default; a
 * scale derived from the available space turns them into whole screen pixels, and a drag is
 * converted back by the same scale. The drag tests start from new default widths for each case,
 * because dragHandle changes the vector it is given.
 */
#include "services/journal_table_layout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kassolto {
namespace {

TEST(JournalTableLayoutTest, TableWidthAndScale) {
    const std::vector<double> w = JournalTableLayout::defaultWidths();
    EXPECT_DOUBLE_EQ(JournalTableLayout::sum(w), 1354);
    struct Case {
        double available;
        double width;
    };
    // The table takes the available width less 14, but never less than the sum of its columns:
    // 2722 - 14 = 2708, which is scale 2, while 1368 - 14 is exactly 1354.
    for (const Case& c : {Case{1000, 1354}, Case{1368, 1354}, Case{2722, 2708}, Case{100, 1354}}) {
        EXPECT_DOUBLE_EQ(JournalTableLayout::tableWidth(c.available, w), c.width) << c.available;
        EXPECT_DOUBLE_EQ(JournalTableLayout::scale(c.available, w), c.width / 1354) << c.available;
    }
    // Two columns of 100 add up to only 200, so here the lower limit of 320 for the whole table
    // applies.
    EXPECT_DOUBLE_EQ(JournalTableLayout::tableWidth(100, std::vector<double>(2, 100)), 320);
    // Shown widths add up to the rounded table width whatever the scale.
    for (double s : {1.0, 1.37, 2.0, 1.0001}) {
        const std::vector<int> shown = JournalTableLayout::shownWidths(w, s);
        // Rounding each column by itself could miss the total by some pixels. At 1.37 the total is
        // 1854.98, so the whole widths must add up to 1855.
        EXPECT_EQ(std::accumulate(shown.begin(), shown.end(), 0), std::lround(1354 * s)) << s;
    }
}

TEST(JournalTableLayoutTest, DraggingABorderKeepsBothColumnsInTheirLimitsAndTheirSum) {
    struct Case {
        int column;
        double dx;
        double scale;
        double left, right;  // widths of the column and its right neighbour afterwards
    };
    // The first two columns start at 125 and 102, together 227. A drag of 25 gives 150 and 77; a
    // drag too far leaves one column at 60 and the other at 227 - 60 = 167.
    const std::vector<Case> cases = {
        {0, 25, 1, 150, 77},
        {0, 5000, 1, 167, 60},   // the right neighbour stops at 60
        {0, -5000, 1, 60, 167},  // the column stops at 60
        {4, 1000, 1, 320, 60},
        {0, 50, 2, 150, 77},  // stretched: a screen pixel moves half a base pixel
    };
    for (const Case& c : cases) {
        std::vector<double> w = JournalTableLayout::defaultWidths();
        const double pair = w[c.column] + w[c.column + 1];
        JournalTableLayout::dragHandle(w, c.column, c.dx, c.scale);
        EXPECT_DOUBLE_EQ(w[c.column] + w[c.column + 1], pair) << c.column << c.dx;
        // Columns that are not dragged are checked too, so the limits of 60 and 620 hold for the
        // whole row.
        for (double width : w) {
            EXPECT_GE(width, 60);
            EXPECT_LE(width, 620);
        }
        EXPECT_DOUBLE_EQ(w[c.column], c.left) << c.column << c.dx;
        EXPECT_DOUBLE_EQ(w[c.column + 1], c.right) << c.column << c.dx;
        EXPECT_DOUBLE_EQ(JournalTableLayout::sum(w), 1354);
    }
}

TEST(JournalTableLayoutTest, TheActionsHandleChangesOnlyItsColumnWithin95And420) {
    for (const auto& [dx, expected] :
         std::vector<std::pair<double, double>>{{40, 225}, {1000, 420}, {-1000, 95}}) {
        std::vector<double> w = JournalTableLayout::defaultWidths();
        // Column 9 is the last one and has no right neighbour to take up the change, so the table
        // width changes with it: 185 + 40 = 225.
        JournalTableLayout::dragHandle(w, 9, dx, 1);
        EXPECT_DOUBLE_EQ(w[9], expected) << dx;
        EXPECT_DOUBLE_EQ(JournalTableLayout::sum(w) - w[9], 1354 - 185);
    }
}

TEST(JournalTableLayoutTest, MovesTheSelectionWithinTheRows) {
    const std::vector<qint64> ids = {10, 20, 30};
    struct Case {
        std::optional<qint64> selected;
        int delta;
        qint64 id;
        int position;
    };
    // With no selection, or with an id that is not in the rows, a step in either direction picks
    // the first row. At the ends the selection stays where it is and does not wrap around.
    const std::vector<Case> cases = {
        {std::nullopt, +1, 10, 0}, {std::nullopt, -1, 10, 0}, {99, -1, 10, 0}, {10, +1, 20, 1},
        {30, +1, 30, 2},           {10, -1, 10, 0},           {30, -1, 20, 1},
    };
    for (const Case& c : cases) {
        const auto move = JournalTableLayout::moveSelection(ids, c.selected, c.delta);
        // The result is dereferenced below, so the test must stop here if it is empty.
        ASSERT_TRUE(move);
        EXPECT_EQ(move->id, c.id);
        EXPECT_EQ(move->position, c.position);
    }
    // Without rows there is nothing to select, even if an id is still remembered.
    EXPECT_FALSE(JournalTableLayout::moveSelection({}, 10, 1));
    EXPECT_EQ(JournalTableLayout::scrollTarget(0, 500), 0);
    EXPECT_EQ(JournalTableLayout::scrollTarget(5, 500), 110);
    // The target is capped at the second argument, so a row far down cannot scroll past it.
    EXPECT_EQ(JournalTableLayout::scrollTarget(50, 500), 500);
}

}  // namespace
}  // namespace kassolto
