/*
 * Turns one chosen XML or PDF e-invoice into an incoming invoice. The file is parsed and validated
 * first, the result is shown in a modal summary, and the storing steps run after that summary is
 * accepted. These steps build on each other: the supplier's id and the next document number go
 * into the record that is saved last, together with the parsed items. A std::exception thrown
 * after the file choice ends in one handler, which reports it if the parent still exists and
 * returns false.
 */
#include "screens/invoice_import_flow.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/invoice_letter_context.h"
#include "services/einvoice_service.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/german_date_formatter.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/resizable_dialog.h"
#include "widgets/status_chip.h"

namespace kassolto {

namespace {

// The fixed text format stops QLabel from guessing: by default, a supplier name from the file that
// looks like HTML would be rendered as rich text instead of shown literally.
QLabel* plain(const QString& text, bool bold = false) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (bold) {
        // font() returns a const reference, so the weight is changed on a copy that is then set on
        // the label.
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// Blocks in a nested event loop until the user decides. Problems inform but do not disable the
// accept button, so an invoice with three of them can still be taken over.
bool confirmImport(QWidget* parent, const ParsedEInvoice& parsed, const QStringList& problems) {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    // The caller merges validator findings and parser warnings, so two of the first and one of the
    // second give "3 Hinweis(e) bei der Prüfung".
    StatusChip* chip =
        problems.isEmpty()
            ? StatusChip::paid(QStringLiteral("EN 16931 Strukturprüfung erfolgreich"))
            : StatusChip::open(QStringLiteral("%1 Hinweis(e) bei der Prüfung").arg(problems.size()));
    chip->setObjectName(QStringLiteral("importChip"));
    col->addWidget(chip, 0, Qt::AlignLeft);
    col->addWidget(plain(QStringLiteral("Lieferant: ") + parsed.supplierName, true));
    col->addWidget(plain(QStringLiteral("Fremd-Belegnummer: ") + parsed.invoiceNumber));
    // One arg() call with both dates fills the places in a single pass; chained calls would also
    // replace a "%2" that came in with the first value.
    col->addWidget(plain(QStringLiteral("Rechnungsdatum: %1 · Fällig: %2")
                             .arg(GermanDateFormatter::isoToGerman(parsed.issueDate),
                                  GermanDateFormatter::isoToGerman(parsed.dueDate))));
    // An empty VAT id or IBAN drops its row, so no label stands without a value.
    if (!parsed.supplierVatId.isEmpty()) {
        col->addWidget(plain(QStringLiteral("USt-IdNr. Lieferant: ") + parsed.supplierVatId));
    }
    if (!parsed.supplierIban.isEmpty()) {
        col->addWidget(plain(QStringLiteral("IBAN Lieferant: ") + parsed.supplierIban));
    }
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    col->addWidget(line);
    col->addWidget(plain(QStringLiteral("Netto: %1  |  USt: %2  |  Brutto: %3")
                             .arg(AppFormat::eur(parsed.netAmount), AppFormat::eur(parsed.taxAmount),
                                  AppFormat::eur(parsed.grossAmount)),
                         true));
    for (const QString& problem : problems) {
        QLabel* p = plain(QStringLiteral("• ") + problem);
        p->setStyleSheet(themed(QStringLiteral("color:@amberDark;")));
        col->addWidget(p);
    }
    col->addStretch();
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width, which lets the wrapping labels break their lines
    // instead of forcing a horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* cancel = makeDialogButton(QStringLiteral("Abbrechen"), DialogButtonKind::Text);
    auto* take = makeDialogButton(QStringLiteral("Als Eingangsrechnung (OPOS) & Beleg übernehmen"),
                                  DialogButtonKind::Filled, Symbol::CloudDone);
    take->setObjectName(QStringLiteral("importConfirm"));
    ResizableDialog::Options options;
    options.initialWidth = 780;
    options.initialHeight = 600;
    options.minWidth = 560;
    options.minHeight = 320;
    QPointer<ResizableDialog> dialog = new ResizableDialog(
        parent, QStringLiteral("E-Rechnung prüfen & übernehmen (%1)").arg(parsed.format), scroll,
        {cancel, take}, options);
    dialog->setObjectName(QStringLiteral("importCheckDialog"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(take, &QPushButton::clicked, dialog, &QDialog::accept);
    // exec() has to come first: the second operand then tells whether the dialog outlived the
    // event loop, since QPointer becomes null when its object is destroyed. In that case the
    // delete below acts on null and does nothing.
    const bool confirmed = dialog->exec() == QDialog::Accepted && dialog;
    delete dialog;
    return confirmed;
}

}  // namespace

bool importEInvoiceDialog(QWidget* parent, DatabaseHelper& db, int fiscalYear) {
    const std::optional<QString> path = PlatformServices::current().openFile(
        parent, QStringLiteral("E-Rechnung importieren (XRechnung .xml oder ZUGFeRD / Factur-X .pdf)"),
        {QStringLiteral("xml"), QStringLiteral("pdf")});
    // Cancelling the file choice is not an error, so it ends without a message.
    if (!path) return false;
    // The parent can be destroyed while the confirmation runs its event loop; the handler at the
    // end needs to know before it shows a message there.
    QPointer<QWidget> guard(parent);
    try {
        // The file is only read here and copied into the archive; nothing in it is run.
        const ParsedEInvoice parsed = EInvoiceService::parseEInvoiceFromFile(*path, db.clock());
        QStringList problems = EInvoiceService::validateEn16931Xml(parsed.rawXml);
        problems += parsed.warnings;
        if (!guard) return false;
        if (!confirmImport(parent, parsed, problems)) return false;

        // The returned id becomes the contactId of the record below, so the supplier has to exist
        // before the invoice is filled.
        const qint64 supplier = db.findOrCreateSupplierFromEInvoice(parsed);
        db.archiveReceiptFile(*path, QStringLiteral("EINVOICE_INCOMING"), parsed.format,
                              parsed.rawXml);
        InvoiceRecord incoming;
        incoming.docType = QStringLiteral("INCOMING_INVOICE");
        // The own number comes first and the supplier's follows in brackets: an own number 17 and
        // a foreign number R-5 give "17 (R-5)".
        incoming.invoiceNumber =
            db.getNextInvoiceNumber(QStringLiteral("INCOMING_INVOICE"), fiscalYear) +
            QStringLiteral(" (") + parsed.invoiceNumber + QLatin1Char(')');
        incoming.contactId = supplier;
        incoming.issueDate = parsed.issueDate;
        incoming.dueDate = parsed.dueDate;
        incoming.status = QStringLiteral("OPEN");
        incoming.netAmount = parsed.netAmount;
        incoming.taxAmount = parsed.taxAmount;
        incoming.grossAmount = parsed.grossAmount;
        incoming.leitwegId = parsed.buyerReference;
        incoming.paymentTerms = QStringLiteral("Importierte E-Rechnung (%1)").arg(parsed.format);
        incoming.einvoiceFormat = parsed.format;
        incoming.einvoiceXml = parsed.rawXml;
        db.saveInvoiceWithItems(false, incoming, parsed.items);
        return true;
    } catch (const std::exception& e) {
        if (guard) {
            MessageBar::showError(
                guard, QStringLiteral("E-Rechnungs-Import fehlgeschlagen: ") + textFormOf(e));
        }
        return false;
    }
}

}  // namespace kassolto
