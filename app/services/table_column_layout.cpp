/*
 * Stretches column widths to fill a view and rounds them to pixels without losing the total.
 */
#include "services/table_column_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kassolto::table_column_layout {

double sum(const std::vector<double>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

double tableWidth(double available, const std::vector<double>& widths, double freeSpace,
                  double minTableWidth) {
    return std::max({available - freeSpace, minTableWidth, sum(widths)});
}

double scale(double available, const std::vector<double>& widths, double freeSpace,
             double minTableWidth) {
    const double total = sum(widths);
    // With 500 available, 20 free, a minimum of 300 and widths summing to 240, the table is 480
    // wide and the scale 2. The sum is itself a candidate for the width, so columns are not
    // shrunk.
    return total > 0 ? tableWidth(available, widths, freeSpace, minTableWidth) / total : 1.0;
}

std::vector<int> shownWidths(const std::vector<double>& widths, double scale) {
    // Rounding the running edges, not each column, keeps the sum and opens no gap.
    std::vector<int> shown;
    shown.reserve(widths.size());
    double edge = 0;
    long previous = 0;
    for (double w : widths) {
        // Three widths of 10.4 at scale 1 have edges 10.4, 20.8 and 31.2, rounded to 10, 21 and
        // 31, so the columns become 10, 11 and 10.
        edge += w * scale;
        const long rounded = std::lround(edge);
        shown.push_back(static_cast<int>(rounded - previous));
        previous = rounded;
    }
    return shown;
}

}  // namespace kassolto::table_column_layout
