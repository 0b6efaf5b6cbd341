#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

namespace kassolto {

// Column widths, scaling, column drags and the keyboard selection of the journal table.
class JournalTableLayout {
  public:
    static constexpr int kRowHeight = 46;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kHandleWidth = 10;
    static constexpr double kScrollBarSpace = 14;
    static constexpr double kMinTableWidth = 320;
    static constexpr double kMinColumn = 60;
    static constexpr double kMaxColumn = 620;
    static constexpr double kMinLastColumn = 95;
    static constexpr double kMaxLastColumn = 420;

    // 125, 102, 92, 160, 250, 130, 105, 95, 110, 185 (sum 1354).
    static std::vector<double> defaultWidths();
    static double sum(const std::vector<double>& widths);
    // The table's width in an available width: the largest of available - 14, 320 and the sum.
    static double tableWidth(double available, const std::vector<double>& widths);
    static double scale(double available, const std::vector<double>& widths);
    // Whole-pixel widths of the columns at that scale whose sum is the rounded table width.
    static std::vector<int> shownWidths(const std::vector<double>& widths, double scale);

    // A drag update of dx screen pixels on the handle of column i.
    static void dragHandle(std::vector<double>& widths, int i, double dx, double scale);

    struct Move {
        qint64 id = 0;
        int position = 0;
    };
    // The selection after Arrow Down (+1) or Arrow Up (-1); nothing without rows.
    static std::optional<Move> moveSelection(const std::vector<qint64>& rowIds,
                                             std::optional<qint64> selected, int delta);
    // Where the row list scrolls to bring a selected row into view.
    static int scrollTarget(int position, int maxOffset);
};

}  // namespace kassolto
