#include "services/native_report_pdf_builder.h"
#include "services/reporting_service.h"

namespace kassolto {

QByteArray ReportingService::buildDetailedAnnualEuerPdf(
    const std::vector<EuerAccountDetailRow>&, const std::vector<AssetItem>&, bool, const QString&,
    const CompanySettings&, int, double, double, double, const std::vector<UstvaLineSummary>&, int,
    const QDateTime&) {
    return NativeReportPdfBuilder(QString(), QString(), QString(), QString(), QString(), QString())
        .buildPdfBytes();
}

}  // namespace kassolto
