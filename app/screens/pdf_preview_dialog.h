#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "models/invoice_record.h"
#include "screens/invoice_letter_context.h"
#include "widgets/resizable_dialog.h"

namespace kassolto {

class DatabaseHelper;

// The latest booking date linked to a paid or partly paid document (reversal bookings left
// out); none without an id, without a paid amount, without bookings or when the read fails.
std::optional<QString> findPaymentDateIso(DatabaseHelper& db, const InvoiceRecord& document);

// The small dialog over a letter that was written to a temporary file: open it, save a copy
// or go to the letterhead design.
class PdfPreviewDialog : public ResizableDialog {
    Q_OBJECT
  public:
    PdfPreviewDialog(QWidget* parent, const InvoiceRecord& document, const QString& recipientName,
                     const std::optional<QString>& paymentDate, QByteArray pdfBytes,
                     QString fileStem, QString tempFilePath);

    // Set when the dialog closed through "Design anpassen".
    bool designRequested() const { return m_designRequested; }
    const QString& tempFilePath() const { return m_tempFilePath; }

  private:
    struct Parts {
        QWidget* content = nullptr;
        QPushButton* design = nullptr;
        QPushButton* close = nullptr;
        QPushButton* save = nullptr;
        QPushButton* open = nullptr;
    };
    static Parts buildParts(const InvoiceRecord& document, const QString& recipientName,
                            const std::optional<QString>& paymentDate);
    PdfPreviewDialog(QWidget* parent, const InvoiceRecord& document, Parts parts,
                     QByteArray pdfBytes, QString fileStem, QString tempFilePath);

    void saveCopy();
    void openTempFile();

    QByteArray m_bytes;
    QString m_stem;
    QString m_tempFilePath;
    bool m_designRequested = false;
};

// The row action "PDF anzeigen, speichern & drucken": builds the letter once, writes it to a
// new "veltra_pdf_…" folder and shows the dialog; "Design anpassen" closes it and then calls
// openDesignDialog. Failures show in the red bar of `parent`'s window.
void previewOrPrintInvoicePdf(QWidget* parent, const InvoiceLetterContext& context,
                              const InvoiceRecord& document,
                              const std::function<void()>& openDesignDialog);

}  // namespace kassolto
