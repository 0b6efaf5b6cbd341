#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/invoice_item_record.h"
#include "models/invoice_record.h"
#include "services/invoice_design_config.h"
#include "services/letter_pdf_canvas.h"

namespace kassolto {

// The two one-page A4 letters as PDF bytes. They read nothing and write no file; the caller
// decodes the design's logo (decodeLogoForPdf) and hands it in.
class LetterPdfWriter {
  public:
    // Invoice, quote or incoming invoice. paymentDate: ISO date of the latest linked booking.
    static QByteArray buildProfessionalA4PdfBytes(const ContactRecord& contact,
                                                  const InvoiceDesignConfig& design,
                                                  const InvoiceRecord& document,
                                                  const std::vector<InvoiceItemRecord>& items,
                                                  const std::optional<QString>& paymentDate,
                                                  const CompanySettings& settings,
                                                  const std::optional<LetterLogo>& logo);

    // Payment reminder (level 0) or dunning letter (1, 2). today: ISO date of the letter.
    static QByteArray buildDunningA4PdfBytes(const QString& bodyText, const ContactRecord& contact,
                                             int overdueDays, const InvoiceDesignConfig& design,
                                             int level, double interest, double fee,
                                             const InvoiceRecord& invoice,
                                             const QString& newDeadline,
                                             const CompanySettings& settings,
                                             const std::optional<LetterLogo>& logo,
                                             const QString& today);
};

}  // namespace kassolto
