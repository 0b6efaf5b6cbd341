/*
 * Turns an invoice document into a letter PDF, writes it to a temporary file and offers to open
 * it, save a copy or change the design. previewOrPrintInvoicePdf() drives this: it gathers items,
 * contact and payment date, builds the bytes, writes the file and then runs the dialog. The dialog
 * holds the same bytes and the file's path, so saving and opening need no second build. Because
 * event loops run in between, parent and dialog are watched through QPointer and checked again
 * before use.
 */
#include "screens/pdf_preview_dialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/letter_logo_decoder.h"
#include "services/file_text.h"
#include "services/letter_pdf_writer.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/elided_label.h"
#include "widgets/german_date_formatter.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/screen_parts.h"

namespace kassolto {

namespace {

QWidget* titleRow(const QString& number) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(symbolPixmap(Symbol::PdfFile, QColor::fromRgba(AppTheme::kError), 22));
    layout->addWidget(icon);
    QFont font = row->font();
    // Scales relative to the default font, so the title follows the application's setting: 12 pt
    // becomes 15 pt.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setBold(true);
    auto* text = new ElidedLabel(QStringLiteral("PDF-Beleg: ") + number, font,
                                 QColor::fromRgba(AppTheme::kOnSurface), row);
    text->setObjectName(QStringLiteral("pdfPreviewTitle"));
    layout->addWidget(text, 1);
    return row;
}

}  // namespace

// Scans the whole journal and keeps the highest booking date among the entries linked to this
// document.
std::optional<QString> findPaymentDateIso(DatabaseHelper& db, const InvoiceRecord& document) {
    if (!document.id || !(document.paidAmount > 0)) return std::nullopt;
    try {
        std::optional<QString> latest;
        for (const JournalEntry& entry : db.getJournalEntries()) {
            if (entry.invoiceId != document.id || entry.reversalOfId) continue;
            // ISO dates are zero-padded and run from year to day, so comparing them as text
            // compares them in time: month 10 sorts after month 09.
            if (!latest || entry.bookingDate > *latest) latest = entry.bookingDate;
        }
        return latest;
    } catch (const std::exception&) {
        // The date merely adds a line to letter and dialog, so a failed read drops that line
        // instead of stopping the preview.
        return std::nullopt;
    }
}

// Static, because the base class constructor needs the content and the buttons before the dialog
// itself exists. The widgets made here have no parent until that constructor receives them.
PdfPreviewDialog::Parts PdfPreviewDialog::buildParts(const InvoiceRecord& document,
                                                     const QString& recipientName,
                                                     const std::optional<QString>& paymentDate) {
    Parts parts;
    auto* body = new QWidget;
    body->setFixedWidth(490);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel* recipient = plainLabel(QStringLiteral("Empfänger: ") + recipientName,
                                   QStringLiteral("pdfPreviewRecipient"));
    recipient->setWordWrap(true);
    // Kept for the payment line further down, so both lines have the same weight.
    QFont bold = recipient->font();
    bold.setBold(true);
    recipient->setFont(bold);
    layout->addWidget(recipient);
    QLabel* dates = plainLabel(
        QStringLiteral("Erstelldatum: ") + GermanDateFormatter::isoToGerman(document.issueDate) +
            QStringLiteral("  ·  Brutto: ") + AppFormat::eur(document.grossAmount),
        QStringLiteral("pdfPreviewDates"));
    dates->setWordWrap(true);
    layout->addWidget(dates);
    // Without a payment date the line is left out altogether rather than shown empty.
    if (paymentDate) {
        QLabel* paid = plainLabel(
            QStringLiteral("Bezahlt am: ") + GermanDateFormatter::isoToGerman(*paymentDate),
            QStringLiteral("pdfPreviewPaid"));
        paid->setWordWrap(true);
        paid->setFont(bold);
        paid->setStyleSheet(themed(QStringLiteral("color: @success;")));
        layout->addWidget(paid);
    }
    QLabel* hint = plainLabel(QStringLiteral(
        "Das A4-PDF wurde im professionellen DIN-5008-Briefbogen erzeugt. Sie können "
        "es direkt öffnen & drucken, speichern oder das Briefpapier-Design anpassen."));
    hint->setWordWrap(true);
    QFont hintFont = hint->font();
    hintFont.setPixelSize(13);
    hint->setFont(hintFont);
    layout->addWidget(hint);
    layout->addStretch(1);

    // The text body has a fixed width and scrolls inside this area when the dialog gets smaller
    // than its content.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(body);
    parts.content = scroll;

    parts.design = makeDialogButton(QStringLiteral("Design anpassen"), DialogButtonKind::Text, Symbol::Palette);
    parts.close = makeDialogButton(QStringLiteral("Schließen"), DialogButtonKind::Text);
    parts.save = makeDialogButton(QStringLiteral("Speichern unter…"), DialogButtonKind::Outlined, Symbol::Save);
    parts.open = makeDialogButton(QStringLiteral("PDF öffnen & drucken"), DialogButtonKind::Filled, Symbol::Print);
    return parts;
}

// Delegates so that buildParts() runs exactly once. The base class needs the content and the four
// buttons as separate arguments, and they have to come from the same set.
PdfPreviewDialog::PdfPreviewDialog(QWidget* parent, const InvoiceRecord& document,
                                   const QString& recipientName,
                                   const std::optional<QString>& paymentDate, QByteArray pdfBytes,
                                   QString fileStem, QString tempFilePath)
    : PdfPreviewDialog(parent, document, buildParts(document, recipientName, paymentDate),
                       std::move(pdfBytes), std::move(fileStem), std::move(tempFilePath)) {}

PdfPreviewDialog::PdfPreviewDialog(QWidget* parent, const InvoiceRecord& document, Parts parts,
                                   QByteArray pdfBytes, QString fileStem, QString tempFilePath)
    : ResizableDialog(parent, titleRow(document.invoiceNumber), parts.content,
                      {parts.design, parts.close, parts.save, parts.open},
                      Options{740, 380, 320, 320, QMargins(24, 16, 24, 16)}),
      m_bytes(std::move(pdfBytes)),
      m_stem(std::move(fileStem)),
      m_tempFilePath(std::move(tempFilePath)) {
    setObjectName(QStringLiteral("pdfPreviewDialog"));
    // The flag is set before accept() because the caller reads it as soon as exec() returns. The
    // design dialog is opened there, after this one is gone, and not from this handler.
    connect(parts.design, &QPushButton::clicked, this, [this] {
        m_designRequested = true;
        accept();
    });
    connect(parts.close, &QPushButton::clicked, this, &QDialog::reject);
    // Saving and opening leave the dialog open, so both can be used, and repeated, before it is
    // closed.
    connect(parts.save, &QPushButton::clicked, this, &PdfPreviewDialog::saveCopy);
    connect(parts.open, &QPushButton::clicked, this, &PdfPreviewDialog::openTempFile);
    // Enter opens the PDF.
    parts.open->setDefault(true);
}

// Writes the bytes held in memory, not a copy of the temporary file, so it works even if that file
// was changed or removed meanwhile.
void PdfPreviewDialog::saveCopy() {
    const std::optional<QString> path = PlatformServices::current().saveFile(
        this, QStringLiteral("Beleg als PDF speichern"), m_stem + QStringLiteral(".pdf"),
        {QStringLiteral("pdf")});
    // No path means the user cancelled the file dialog; no message is shown.
    if (!path) return;
    try {
        writeWholeFile(*path, m_bytes);
        MessageBar::showInfo(this, QStringLiteral("PDF gespeichert: ") + *path);
    } catch (const std::exception& error) {
        MessageBar::showError(this, textFormOf(error));
    }
}

void PdfPreviewDialog::openTempFile() { openWithDefaultProgram(this, m_tempFilePath); }

void previewOrPrintInvoicePdf(QWidget* parent, const InvoiceLetterContext& context,
                              const InvoiceRecord& document,
                              const std::function<void()>& openDesignDialog) {
    if (!context.settings) return;
    // The parent can be destroyed while the dialog's event loop runs, so from here on it is
    // reached through this guard.
    QPointer<QWidget> guard(parent);
    QString tempPath;
    QByteArray bytes;
    ContactRecord contact;
    std::optional<QString> paymentDate;
    // The invoice number may hold characters a file name cannot, so the cleaned form serves both
    // the temporary file and the name suggested for saving.
    const QString stem = filetext::sanitizedFileStem(document.invoiceNumber);
    try {
        std::vector<InvoiceItemRecord> items;
        // A document without an id, or a context without a loader, gives a letter with an empty
        // item list.
        if (document.id && context.loadItems) items = context.loadItems(*document.id);
        contact = context.contactFor(document.contactId);
        paymentDate = findPaymentDateIso(context.database(), document);
        bytes = LetterPdfWriter::buildProfessionalA4PdfBytes(
            contact, context.design, document, items, paymentDate, *context.settings,
            decodeLogoForPdf(context.design.logoPath));
        // The folder is created after the PDF has been built, so a failed build leaves none
        // behind. Nothing here deletes it afterwards, and a viewer started from the dialog can go
        // on reading the file once the dialog is closed.
        tempPath = QDir(newKeptTempFolder(QStringLiteral("veltra_pdf_")))
                       .filePath(stem + QStringLiteral(".pdf"));
        writeWholeFile(tempPath, bytes);
    } catch (const std::exception& error) {
        if (guard) MessageBar::showError(guard, textFormOf(error));
        return;
    }
    if (!guard) return;
    // The dialog is a child of the parent and is deleted along with it. The QPointer then turns
    // null, which the lines after exec() rely on.
    QPointer<PdfPreviewDialog> dialog =
        new PdfPreviewDialog(guard, document, contact.name, paymentDate, bytes, stem, tempPath);
    dialog->exec();
    // Has to be read before the dialog is deleted.
    const bool design = dialog && dialog->designRequested();
    // Deleting null does nothing, so this also holds when the parent has already taken the dialog
    // with it.
    delete dialog.data();
    if (design && guard && openDesignDialog) openDesignDialog();
}

}  // namespace kassolto
