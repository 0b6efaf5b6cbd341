#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/asset_item.h"
#include "models/company_settings.h"
#include "models/journal_entry.h"
#include "services/reporting_service.h"
#include "services/reports_filters.h"

namespace kassolto {

// What the reports screen computes at each rebuild from the lists it loaded; the views and the
// export actions read one of these and never share it with another rebuild.
struct ReportResults {
    // The loaded bookings, kept alive for filtered, which points into them.
    std::shared_ptr<const std::vector<JournalEntry>> bookings;
    JournalEntryRefs filtered;
    bool hasTestData = false;
    EuerResult euer;
    UstvaResult ustva;
    reports::ReverseChargeTotals reverseCharge;
    std::vector<ElsterFormField> elsterFields;
    std::vector<SusaAccountRow> susa;
    std::vector<BwaMonthRow> bwa;

    // The filter, then EÜR, UStVA, SuSa and, for the whole year, the BWA in one pass over the
    // filtered bookings; for a period the BWA runs over the year's bookings, as it ignores the
    // period. ELSTER stays empty without settings.
    static ReportResults compute(const std::optional<CompanySettings>& settings,
                                 std::shared_ptr<const std::vector<JournalEntry>> entries,
                                 const std::vector<AccountItem>& accounts,
                                 const std::vector<AssetItem>& assets, int year, bool onlyLocked,
                                 const QString& periodCode);

    // The filtered bookings as records, for a writer that takes a list of its own.
    std::vector<JournalEntry> filteredCopy() const;
};

}  // namespace kassolto
