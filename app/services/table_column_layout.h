#pragma once

#include <vector>

namespace kassolto {

// The width rule the data tables share: stored column widths are stretched to the view and
// drawn in whole pixels.
namespace table_column_layout {

double sum(const std::vector<double>& widths);
// The largest of available - freeSpace, minTableWidth and the sum of the widths.
double tableWidth(double available, const std::vector<double>& widths, double freeSpace,
                  double minTableWidth);
// Table width over the sum; 1 when the widths sum to nothing.
double scale(double available, const std::vector<double>& widths, double freeSpace,
             double minTableWidth);
// Whole-pixel drawn widths whose sum is the rounded table width.
std::vector<int> shownWidths(const std::vector<double>& widths, double scale);

}  // namespace table_column_layout

}  // namespace kassolto
