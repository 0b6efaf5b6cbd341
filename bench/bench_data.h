#pragma once

#include <QString>

namespace kassolto::bench {

// Years the generated journal covers; the years before the last are locked and closed.
inline constexpr int kBenchFirstYear = 2022;
inline constexpr int kBenchLastYear = 2025;

// Creates <appDataRoot>/Kassolto/kassolto.db through DatabaseHelper (real schema and seed), then
// adds `bookings` journal rows with their INSERT audit rows in one transaction: the years from
// firstYear to kBenchLastYear (four by default), numbers BU-YYYY-NNNN per year in date order,
// the usual SKR03 accounts. The same arguments always give the same rows. The file is
// checkpointed and closed on return, so it can be copied.
void buildBenchDatabase(const QString& appDataRoot, int bookings,
                        int firstYear = kBenchFirstYear);

}  // namespace kassolto::bench
