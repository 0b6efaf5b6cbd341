/*
 * Runs the report calculations for one filter setting and gathers them in one value. The filter
 * comes first because EÜR, UStVA, SuSa and the reverse-charge sums read its result; the ELSTER
 * fields come last because they are made from the finished EÜR and UStVA.
 */
#include "services/reports_results.h"

namespace kassolto {

ReportResults ReportResults::compute(const std::optional<CompanySettings>& settings,
                                     std::shared_ptr<const std::vector<JournalEntry>> entries,
                                     const std::vector<AccountItem>& accounts,
                                     const std::vector<AssetItem>& assets, int year,
                                     bool onlyLocked, const QString& periodCode) {
    ReportResults r;
    // A null list becomes an empty one, so the dereference below is valid and the reports run over
    // no bookings.
    r.bookings = entries ? std::move(entries) : std::make_shared<const std::vector<JournalEntry>>();
    const std::vector<JournalEntry>& all = *r.bookings;
    r.filtered = reports::filteredEntries(all, year, onlyLocked, periodCode);
    r.hasTestData = reports::hasTestData(all);
    ReportSet reports = ReportingService::computeReports(accounts, year, r.filtered);
    r.euer = std::move(reports.euer);
    r.ustva = std::move(reports.ustva);
    r.susa = std::move(reports.susa);
    // The BWA ignores the period; for the whole year its bookings are the filtered ones.
    if (periodCode == QLatin1String("YEAR")) {
        r.bwa = std::move(reports.bwa);
    } else {
        // The local variable reports does not hide the namespace here, since a name before :: is
        // looked up among namespaces and types alone.
        r.bwa = ReportingService::computeMonthlyBwaOf(
            accounts, year, reports::bwaYearEntries(all, year, onlyLocked));
    }
    r.reverseCharge = reports::reverseChargeTotals(r.filtered);
    if (settings) {
        r.elsterFields = ReportingService::computeElsterTransferSheet(assets, r.euer, *settings,
                                                                     r.ustva.lines, year);
    }
    return r;
}

std::vector<JournalEntry> ReportResults::filteredCopy() const {
    std::vector<JournalEntry> copy;
    copy.reserve(filtered.size());
    for (const JournalEntry* entry : filtered) copy.push_back(*entry);
    return copy;
}

}  // namespace kassolto
