#include "services/tax_advisor_report.h"

namespace kassolto {

QByteArray buildTaxAdvisorBundlePdfBytes(const std::vector<EuerAccountDetailRow>&,
                                         const std::vector<BwaMonthRow>&, const QString&,
                                         const CompanySettings&,
                                         const std::vector<SusaAccountRow>&, double, double,
                                         double, double, double, int, const QDateTime&) {
    return {};
}

namespace taxadvisorpdf {
QByteArray encodeWinAnsi(const QString&) { return {}; }
}  // namespace taxadvisorpdf
}  // namespace kassolto
