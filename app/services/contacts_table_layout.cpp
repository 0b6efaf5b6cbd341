/*
 * Keeps the stored column widths of a table apart from the widths drawn on screen. The arithmetic
 * is handed to table_column_layout together with this table's limits; only the drag of a divider
 * is worked out here. A drag changes the stored widths, so scale and shownWidths have to be
 * computed again afterwards.
 */
#include "services/contacts_table_layout.h"

#include <algorithm>

#include "services/table_column_layout.h"

namespace kassolto {

std::vector<double> ContactsTableLayout::defaultWidths() {
    return {94, 88, 96, 190, 130, 135, 225, 135, 135, 105};
}

double ContactsTableLayout::sum(const std::vector<double>& widths) {
    return table_column_layout::sum(widths);
}

double ContactsTableLayout::tableWidth(double available, const std::vector<double>& widths) {
    return table_column_layout::tableWidth(available, widths, kFreeSpace, kMinTableWidth);
}

double ContactsTableLayout::scale(double available, const std::vector<double>& widths) {
    return table_column_layout::scale(available, widths, kFreeSpace, kMinTableWidth);
}

std::vector<int> ContactsTableLayout::shownWidths(const std::vector<double>& widths, double scale) {
    return table_column_layout::shownWidths(widths, scale);
}

void ContactsTableLayout::dragDivider(std::vector<double>& widths, int i, double dx, double scale) {
    // Written as !(scale > 0) so that NaN is turned away along with zero and negative values
    // before the division.
    if (i < 0 || i >= static_cast<int>(widths.size()) || !(scale > 0)) return;
    double& w = widths[static_cast<size_t>(i)];
    // Screen pixels are converted back to stored units: at scale 1.5 a drag of 30 pixels widens a
    // column of 190 by 20 to 210. The clamp then holds the result between 62 and 520, and the
    // other columns keep their stored widths.
    w = std::clamp(w + dx / scale, kMinColumn, kMaxColumn);
}

}  // namespace kassolto
