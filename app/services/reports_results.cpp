#include "services/reports_results.h"

namespace kassolto {

ReportResults ReportResults::compute(const std::optional<CompanySettings>& settings,
                                     const std::vector<JournalEntry>& entries,
                                     const std::vector<AccountItem>& accounts,
                                     const std::vector<AssetItem>& assets, int year,
                                     bool onlyLocked, const QString& periodCode) {
    ReportResults r;
    r.filtered = reports::filteredEntries(entries, year, onlyLocked, periodCode);
    // The BWA ignores the period; for the whole year its entries are the filtered ones.
    std::vector<JournalEntry> yearEntries;
    const bool wholeYear = periodCode == QLatin1String("YEAR");
    if (!wholeYear) yearEntries = reports::bwaYearEntries(entries, year, onlyLocked);
    r.hasTestData = reports::hasTestData(entries);
    r.euer = ReportingService::computeEuer(accounts, r.filtered);
    r.ustva = ReportingService::computeUstva(accounts, r.filtered);
    r.reverseCharge = reports::reverseChargeTotals(r.filtered);
    if (settings) {
        r.elsterFields = ReportingService::computeElsterTransferSheet(assets, r.euer, *settings,
                                                                     r.ustva.lines, year);
    }
    r.susa = ReportingService::computeSusa(accounts, r.filtered);
    r.bwa = ReportingService::computeMonthlyBwa(accounts, year, wholeYear ? r.filtered : yearEntries);
    return r;
}

}  // namespace kassolto
