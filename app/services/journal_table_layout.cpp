/*
 * Does the stateless arithmetic behind the journal table's columns, keyboard selection and
 * scrolling, with width scaling delegated to table_column_layout. Widths are kept unscaled, so a
 * drag measured on screen is divided by the scale first.
 */
#include "services/journal_table_layout.h"

#include <algorithm>

#include "services/table_column_layout.h"

namespace kassolto {

std::vector<double> JournalTableLayout::defaultWidths() {
    return {125, 102, 92, 160, 250, 130, 105, 95, 110, 185};
}

double JournalTableLayout::sum(const std::vector<double>& widths) {
    return table_column_layout::sum(widths);
}

double JournalTableLayout::tableWidth(double available, const std::vector<double>& widths) {
    return table_column_layout::tableWidth(available, widths, kScrollBarSpace, kMinTableWidth);
}

double JournalTableLayout::scale(double available, const std::vector<double>& widths) {
    return table_column_layout::scale(available, widths, kScrollBarSpace, kMinTableWidth);
}

std::vector<int> JournalTableLayout::shownWidths(const std::vector<double>& widths, double scale) {
    return table_column_layout::shownWidths(widths, scale);
}

void JournalTableLayout::dragHandle(std::vector<double>& w, int i, double dx, double scale) {
    const int n = static_cast<int>(w.size());
    if (i < 0 || i >= n || scale <= 0) return;
    const auto at = [&w](int k) -> double& { return w[static_cast<size_t>(k)]; };
    if (i == n - 1) {
        at(i) = std::clamp(at(i) + dx / scale, kMinLastColumn, kMaxLastColumn);
        return;
    }
    // The neighbour gives up what this column gains, and its limit caps the gain, so the pair's
    // sum stays the same. At scale 1, dragging 125 | 102 by +60 asks for 185 | 42; the neighbour
    // stops at 60 and this column gets 167.
    const double a = std::clamp(at(i) + dx / scale, kMinColumn, kMaxColumn);
    const double b = std::clamp(at(i + 1) - (a - at(i)), kMinColumn, kMaxColumn);
    at(i) = at(i) + (at(i + 1) - b);
    at(i + 1) = b;
}

std::optional<JournalTableLayout::Move> JournalTableLayout::moveSelection(
    const std::vector<qint64>& rowIds, std::optional<qint64> selected, int delta) {
    if (rowIds.empty()) return std::nullopt;
    const int n = static_cast<int>(rowIds.size());
    // Without a selection, or with one no longer among the rows, the first row is chosen whatever
    // the delta.
    int position = 0;
    if (selected) {
        const auto it = std::find(rowIds.begin(), rowIds.end(), *selected);
        if (it != rowIds.end()) {
            position = std::clamp(static_cast<int>(it - rowIds.begin()) + delta, 0, n - 1);
        }
    }
    return Move{rowIds[static_cast<size_t>(position)], position};
}

int JournalTableLayout::scrollTarget(int position, int maxOffset) {
    // Leaves 120 pixels above the row: position 10 gives 460 - 120 = 340, positions 0 to 2 give 0.
    // A negative maxOffset is raised to 0 because std::clamp needs ordered bounds.
    return std::clamp(position * kRowHeight - 120, 0, std::max(0, maxOffset));
}

}  // namespace kassolto
