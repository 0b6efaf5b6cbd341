#include "services/contacts_table_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kassolto {

std::vector<double> ContactsTableLayout::defaultWidths() {
    return {94, 88, 96, 190, 130, 135, 225, 135, 135, 105};
}

double ContactsTableLayout::sum(const std::vector<double>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

double ContactsTableLayout::tableWidth(double available, const std::vector<double>& widths) {
    return std::max({available - kFreeSpace, kMinTableWidth, sum(widths)});
}

double ContactsTableLayout::scale(double available, const std::vector<double>& widths) {
    const double total = sum(widths);
    return total > 0 ? tableWidth(available, widths) / total : 1.0;
}

std::vector<int> ContactsTableLayout::shownWidths(const std::vector<double>& widths, double scale) {
    // Rounding the running edges, not each column, keeps the sum and opens no gap.
    std::vector<int> shown;
    shown.reserve(widths.size());
    double edge = 0;
    long previous = 0;
    for (double w : widths) {
        edge += w * scale;
        const long rounded = std::lround(edge);
        shown.push_back(static_cast<int>(rounded - previous));
        previous = rounded;
    }
    return shown;
}

void ContactsTableLayout::dragDivider(std::vector<double>& widths, int i, double dx, double scale) {
    if (i < 0 || i >= static_cast<int>(widths.size()) || !(scale > 0)) return;
    double& w = widths[static_cast<size_t>(i)];
    w = std::clamp(w + dx / scale, kMinColumn, kMaxColumn);
}

}  // namespace kassolto
