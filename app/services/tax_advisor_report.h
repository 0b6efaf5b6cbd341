#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "models/company_settings.h"
#include "services/reporting_service.h"
#include "services/reports_filters.h"

namespace kassolto {

// The tax-advisor report ("Steuerberaterbericht"): EÜR summary and accounts, monthly BWA and
// SuSa of one period as a multi-page A4 PDF. createdAt (local time) gives the date in the
// page headers; the EÜR's lines are not read. Cannot fail on data: unwritable characters
// become "?".
QByteArray buildTaxAdvisorBundlePdfBytes(const EuerResult& euer,
                                         const std::vector<BwaMonthRow>& bwaRows,
                                         const QString& periodLabel,
                                         const CompanySettings& settings,
                                         const std::vector<SusaAccountRow>& susaRows,
                                         const reports::ReverseChargeTotals& reverseCharge,
                                         int year, const QDateTime& createdAt);

namespace taxadvisorpdf {

// Bytes of a text inside a literal string: "–" and "—" as "-", "·" as "|", "€" 0x80,
// "(", ")" and "\" escaped with a backslash, 32-255 as they are, anything else "?".
QByteArray encodeWinAnsi(const QString& text);

// The width in points of a text written in Helvetica (bold: Helvetica-Bold) at size.
double textWidth(const QString& text, double size, bool bold);

// encodeWinAnsi of the text, or of its longest start that fits into maxWidth points followed
// by the ellipsis byte 0x85.
QByteArray fittedText(const QString& text, double maxWidth, double size, bool bold);

}  // namespace taxadvisorpdf
}  // namespace kassolto
