#pragma once

#include <vector>

namespace kassolto {

// Column widths of the contacts table: stored widths, their scaling to the view and the drag
// of a column divider.
class ContactsTableLayout {
  public:
    static constexpr int kHeaderHeight = 42;
    static constexpr int kRowHeight = 44;
    static constexpr int kDragStrip = 9;
    static constexpr int kLabelGap = 8;  // the label area leaves this much free at the right
    static constexpr double kFreeSpace = 12;
    static constexpr double kMinTableWidth = 320;
    static constexpr double kMinColumn = 62;
    static constexpr double kMaxColumn = 520;

    // 94, 88, 96, 190, 130, 135, 225, 135, 135, 105 (sum 1333).
    static std::vector<double> defaultWidths();
    static double sum(const std::vector<double>& widths);
    // The largest of available - 12, 320 and the sum of the widths.
    static double tableWidth(double available, const std::vector<double>& widths);
    // Table width over the sum, never below 1.
    static double scale(double available, const std::vector<double>& widths);
    // Whole-pixel drawn widths whose sum is the rounded table width.
    static std::vector<int> shownWidths(const std::vector<double>& widths, double scale);
    // A drag of dx screen pixels on the divider of column i.
    static void dragDivider(std::vector<double>& widths, int i, double dx, double scale);
};

}  // namespace kassolto
