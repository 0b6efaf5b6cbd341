#pragma once

#include <QString>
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
    std::vector<JournalEntry> filtered;
    bool hasTestData = false;
    EuerResult euer;
    UstvaResult ustva;
    reports::ReverseChargeTotals reverseCharge;
    std::vector<ElsterFormField> elsterFields;
    std::vector<SusaAccountRow> susa;
    std::vector<BwaMonthRow> bwa;

    // In this order: filter, BWA year entries (the filtered list itself for the whole year), test data, EÜR, UStVA, reverse charge, ELSTER
    // (empty without settings), SuSa, BWA.
    static ReportResults compute(const std::optional<CompanySettings>& settings,
                                 const std::vector<JournalEntry>& entries,
                                 const std::vector<AccountItem>& accounts,
                                 const std::vector<AssetItem>& assets, int year, bool onlyLocked,
                                 const QString& periodCode);
};

}  // namespace kassolto
