#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "models/asset_item.h"
#include "models/company_settings.h"
#include "services/reporting_service.h"

namespace kassolto {

// The detailed annual report ("Jahresauswertung"): the EÜR totals and accounts, the asset
// register and the UStVA figures of one period as an A4 PDF. bookingCount is named in the
// footer unless onlyLocked; createdAt (local time) gives its date. The EÜR's lines are not read.
QByteArray buildDetailedAnnualEuerPdf(const EuerResult& euer, const std::vector<AssetItem>& assets,
                                      bool onlyLocked, const QString& periodLabel,
                                      const CompanySettings& settings, int bookingCount,
                                      const std::vector<UstvaLineSummary>& ustvaLines, int year,
                                      const QDateTime& createdAt);

}  // namespace kassolto
