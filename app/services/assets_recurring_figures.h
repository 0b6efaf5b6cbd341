#pragma once

#include <QString>
#include <vector>

#include "models/asset_item.h"
#include "models/recurring_booking_item.h"

namespace kassolto {

// The key figures of the assets and recurring bookings section for a fiscal year.
struct AssetsRecurringFigures {
    int assetCount = 0;
    double acquisition = 0.0;   // every asset, whatever its purchase year
    double depreciation = 0.0;  // the year's depreciation, not rounded again
    double bookValue = 0.0;     // book values at the end of the year
    int templateCount = 0;
    int active = 0;
    int due = 0;  // active templates due by today

    static AssetsRecurringFigures compute(const std::vector<AssetItem>& assets,
                                          const std::vector<RecurringBookingItem>& templates,
                                          int year, const QString& todayIso);
};

}  // namespace kassolto
