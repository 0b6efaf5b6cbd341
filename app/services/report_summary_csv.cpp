#include "services/report_summary_csv.h"

#include "services/file_text.h"

namespace kassolto {

QByteArray ReportSummaryCsv::build(const QString&, const std::vector<EuerAccountDetailRow>&,
                                   const std::vector<BwaMonthRow>&,
                                   const std::vector<ElsterFormField>&,
                                   const std::vector<SusaAccountRow>&,
                                   const std::vector<UstvaLineSummary>&, double, double) {
    return {};
}

QString ReportSummaryCsv::write(const QString& path, const QString& reportCode,
                                const std::vector<EuerAccountDetailRow>& euerRows,
                                const std::vector<BwaMonthRow>& bwaMonths,
                                const std::vector<ElsterFormField>& elsterFields,
                                const std::vector<SusaAccountRow>& susaRows,
                                const std::vector<UstvaLineSummary>& ustvaLines,
                                double reverseChargeNetSum, double reverseChargeTaxSum) {
    filetext::writeFileAtomically(path, build(reportCode, euerRows, bwaMonths, elsterFields,
                                              susaRows, ustvaLines, reverseChargeNetSum,
                                              reverseChargeTaxSum));
    return path;
}

QString ReportSummaryCsv::quoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace kassolto
