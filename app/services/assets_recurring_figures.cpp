/*
 * Adds up asset values for one year and counts the recurring templates in one pass over each list;
 * empty lists leave all figures at zero.
 */
#include "services/assets_recurring_figures.h"

#include "services/recurring_rules.h"

namespace kassolto {

AssetsRecurringFigures AssetsRecurringFigures::compute(
    const std::vector<AssetItem>& assets, const std::vector<RecurringBookingItem>& templates,
    int year, const QString& todayIso) {
    AssetsRecurringFigures figures;
    figures.assetCount = static_cast<int>(assets.size());
    for (const AssetItem& asset : assets) {
        figures.acquisition += asset.acquisitionNet;
        figures.depreciation += asset.annualAfaForYear(year);
        figures.bookValue += asset.bookValueAtEndOfYear(year);
    }
    figures.templateCount = static_cast<int>(templates.size());
    for (const RecurringBookingItem& item : templates) {
        // Two separate counts: a template can raise both. Today's date is passed in, so the result
        // doesn't depend on the clock.
        if (item.isActive) ++figures.active;
        if (RecurringRules::isDue(item, todayIso)) ++figures.due;
    }
    return figures;
}

}  // namespace kassolto
