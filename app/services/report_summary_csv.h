#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "services/reporting_service.h"

namespace kassolto {

// The summary CSV of the selected report (EUR, USTVA, ELSTER, SUSA, anything else BWA):
// ";" separated, LF line ends, amounts "1234,50", single-byte text of the DATEV file.
class ReportSummaryCsv {
  public:
    static QByteArray build(const QString& reportCode,
                            const std::vector<EuerAccountDetailRow>& euerRows,
                            const std::vector<BwaMonthRow>& bwaMonths,
                            const std::vector<ElsterFormField>& elsterFields,
                            const std::vector<SusaAccountRow>& susaRows,
                            const std::vector<UstvaLineSummary>& ustvaLines,
                            double reverseChargeNetSum, double reverseChargeTaxSum);
    // Writes build(...) to path through QSaveFile; an existing file is replaced only when all
    // is written. Returns the path; a failed write throws FileSystemError.
    static QString write(const QString& path, const QString& reportCode,
                         const std::vector<EuerAccountDetailRow>& euerRows,
                         const std::vector<BwaMonthRow>& bwaMonths,
                         const std::vector<ElsterFormField>& elsterFields,
                         const std::vector<SusaAccountRow>& susaRows,
                         const std::vector<UstvaLineSummary>& ustvaLines,
                         double reverseChargeNetSum, double reverseChargeTaxSum);
    // A text field in double quotes, an inner quote doubled.
    static QString quoted(const QString& text);
};

}  // namespace kassolto
