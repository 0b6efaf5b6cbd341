#include "services/native_report_pdf_builder.h"

namespace kassolto {

NativeReportPdfBuilder::NativeReportPdfBuilder(QString companyName, QString addressLine,
                                               QString taxInfoLine, QString title,
                                               QString periodLine, QString footerText)
    : m_companyName(std::move(companyName)),
      m_addressLine(std::move(addressLine)),
      m_taxInfoLine(std::move(taxInfoLine)),
      m_title(std::move(title)),
      m_periodLine(std::move(periodLine)),
      m_footerText(std::move(footerText)) {
    m_pages.emplace_back();
}

void NativeReportPdfBuilder::drawSummaryBox(const QString&, const QString&, const QString&, bool) {}
void NativeReportPdfBuilder::drawSectionTitle(const QString&) {}
void NativeReportPdfBuilder::drawAccountTableHeader(const QString&) {}
void NativeReportPdfBuilder::drawAccountDetailRow(const QString&, const QString&, const QString&,
                                                  const QString&, const QString&,
                                                  const QString&) {}
void NativeReportPdfBuilder::drawSubtotalRow(const QString&, const QString&, ReportPdfColour) {}
void NativeReportPdfBuilder::drawEmptyNotice(const QString&) {}
void NativeReportPdfBuilder::drawAssetTableHeader(int) {}
void NativeReportPdfBuilder::drawAssetRow(const QString&, const QString&, const QString&,
                                          const QString&, const QString&, const QString&) {}
void NativeReportPdfBuilder::drawAssetTotalRow(const QString&, const QString&, const QString&) {}
void NativeReportPdfBuilder::drawUstvaRow(const QString&, const QString&, const QString&,
                                          const QString&, bool) {}
QByteArray NativeReportPdfBuilder::buildPdfBytes() { return {}; }
QByteArray NativeReportPdfBuilder::encodeWinAnsiHex(const QString&) { return {}; }
QStringList NativeReportPdfBuilder::wrapText(const QString&, double, double, bool) { return {}; }
QByteArray NativeReportPdfBuilder::shortNumber(double) { return {}; }

}  // namespace kassolto
