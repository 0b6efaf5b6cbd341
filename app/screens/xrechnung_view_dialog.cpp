/*
 * Shows an invoice's XML read-only with a check result and a list of gaps, and copies it or writes
 * it to a file. showAndExportXRechnungDialog is the way in: it takes the stored XML or generates
 * it, validates it and runs the dialog modally. The widgets must exist before the base class is
 * constructed, so buildParts creates them first and the private constructor passes them on and
 * connects the buttons. Copying and exporting use m_xml, not the text in the box.
 */
#include "screens/xrechnung_view_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "services/company_profile_extras.h"
#include "services/einvoice_service.h"
#include "services/file_text.h"
#include "theme/theme_sheet.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/status_chip.h"

namespace kassolto {

// Static because it runs while the constructor's arguments are evaluated, when no base or member
// exists yet. The content widget starts without a parent; it and the close button are handed to
// ResizableDialog.
XRechnungViewDialog::Parts XRechnungViewDialog::buildParts(const QString& xml,
                                                           const QStringList& problems) {
    Parts parts;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Only the number of problems is shown, for example "3 Prüffehler"; their texts don't appear
    // in the dialog.
    parts.chip = problems.isEmpty()
                     ? StatusChip::paid(QStringLiteral("EN 16931 XML-Struktur gültig"))
                     : StatusChip::open(QString::number(problems.size()) + QStringLiteral(" Prüffehler"));
    parts.chip->setObjectName(QStringLiteral("xrechnungCheckChip"));
    row->addWidget(parts.chip);
    row->addStretch(1);
    parts.copy = makeDialogButton(QStringLiteral("XML kopieren"), DialogButtonKind::Outlined, Symbol::Copy);
    parts.exportXml = makeDialogButton(QStringLiteral("Als .xml exportieren"), DialogButtonKind::Filled, Symbol::Save);
    row->addWidget(parts.copy);
    row->addWidget(parts.exportXml);
    // Adding the row to the content's layout also gives the chip and both buttons their parent.
    layout->addLayout(row);

    // The gaps are read from the XML itself and are not counted in the chip, so they are listed
    // whatever the chip says.
    for (const QString& gap : EInvoiceService::xrechnungGapLines(xml)) {
        auto* label = new QLabel(gap, content);
        label->setObjectName(QStringLiteral("xrechnungGap"));
        // QLabel would otherwise guess the format and could render text from the XML as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setStyleSheet(themed(QStringLiteral("color: @amberDark; padding-top: 6px;")));
        layout->addWidget(label);
        parts.gaps << label;
    }
    layout->addSpacing(12);

    auto* box = new QTextEdit(content);
    box->setObjectName(QStringLiteral("xrechnungXml"));
    box->setReadOnly(true);
    // Must follow setReadOnly, which sets the interaction flags itself and would drop the keyboard
    // selection.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setAcceptRichText(false);
    QFont mono(QStringLiteral("Consolas"));
    // Picks another fixed-width font where Consolas is not installed.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    box->setFont(mono);
    box->setStyleSheet(themed(
        QStringLiteral("QTextEdit { background: @onSurface; color: @outlineVariant; border: none; "
                       "border-radius: 8px; padding: 12px; }"
                       "QScrollBar { background: #1E293B; }")));
    box->setPlainText(xml);
    // setPlainText replaces the old content with its block formats, so the line height of 135
    // percent is applied afterwards. This cursor is separate from the box's own, so selecting the
    // whole document shows no selection.
    QTextCursor cursor(box->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat lineHeight;
    lineHeight.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(lineHeight);
    box->moveCursor(QTextCursor::Start);
    layout->addWidget(box, 1);
    parts.box = box;

    parts.close = makeDialogButton(QStringLiteral("Schließen"), DialogButtonKind::Text);
    parts.content = content;
    return parts;
}

// Delegates so that the finished parts are at hand when the base class is initialised. The XML is
// copied rather than moved, because buildParts reads it in the same argument list and the order of
// evaluation is not fixed.
XRechnungViewDialog::XRechnungViewDialog(QWidget* parent, const InvoiceRecord& document,
                                         QString xml, const QStringList& problems)
    : XRechnungViewDialog(parent, document, xml, buildParts(xml, problems)) {}

XRechnungViewDialog::XRechnungViewDialog(QWidget* parent, const InvoiceRecord& document,
                                         QString xml, Parts parts)
    : ResizableDialog(parent,
                      QStringLiteral("E-Rechnung EN 16931 / XRechnung (") + document.invoiceNumber +
                          QLatin1Char(')'),
                      parts.content, {parts.close},
                      Options{920, 620, 460, 320, QMargins(24, 16, 24, 16)}),
      m_document(document),
      m_xml(std::move(xml)),
      m_chip(parts.chip),
      m_box(parts.box),
      m_gapLabels(parts.gaps) {
    setObjectName(QStringLiteral("xrechnungViewDialog"));
    connect(parts.copy, &QPushButton::clicked, this, &XRechnungViewDialog::copyXml);
    connect(parts.exportXml, &QPushButton::clicked, this, &XRechnungViewDialog::exportXml);
    connect(parts.close, &QPushButton::clicked, this, &QDialog::reject);
}

// The zero timer fires once control is back in the event loop. With m_box as its context, the call
// is dropped if the box is destroyed first.
void XRechnungViewDialog::showEvent(QShowEvent* event) {
    ResizableDialog::showEvent(event);
    // The first layout pass scrolls by a line; the XML declaration must be the first thing seen.
    QTimer::singleShot(0, m_box, [box = m_box] { box->verticalScrollBar()->setValue(0); });
}

// Read back from the labels, so the lines match the screen in text and order.
QStringList XRechnungViewDialog::gapLines() const {
    QStringList lines;
    for (const QLabel* label : m_gapLabels) lines << label->text();
    return lines;
}

QString XRechnungViewDialog::suggestedFileName() const {
    return filetext::sanitizedFileStem(m_document.invoiceNumber) + QStringLiteral("_XRechnung.xml");
}

void XRechnungViewDialog::copyXml() {
    PlatformServices::current().copyToClipboard(m_xml);
    MessageBar::showInfo(this, QStringLiteral("XRechnung-XML in Zwischenablage kopiert."));
}

// Without a chosen path it ends silently. A failed write is reported in the message bar and leaves
// the dialog open for another try.
void XRechnungViewDialog::exportXml() {
    const std::optional<QString> path = PlatformServices::current().saveFile(
        this, QStringLiteral("XRechnung-XML speichern"), suggestedFileName(), {QStringLiteral("xml")});
    if (!path) return;
    try {
        writeWholeFile(*path, m_xml.toUtf8());
        MessageBar::showInfo(this, QStringLiteral("XRechnung gespeichert: ") + *path);
    } catch (const std::exception& error) {
        MessageBar::showError(this, textFormOf(error));
    }
}

void showAndExportXRechnungDialog(QWidget* parent, const InvoiceLetterContext& context,
                                  const InvoiceRecord& document) {
    // Turns null if the parent is destroyed meanwhile, so it is checked before each later use.
    QPointer<QWidget> guard(parent);
    QString xml = document.einvoiceXml;
    try {
        // XML of nothing but white space counts as missing. A document without an id has no items
        // to load, so its blank text goes on to the check as it is.
        if (xml.trimmed().isEmpty() && document.id) {
            // Without a loadItems callback the XML is generated with no items; missing settings
            // are replaced by the defaults.
            const std::vector<InvoiceItemRecord> items =
                context.loadItems ? context.loadItems(*document.id) : std::vector<InvoiceItemRecord>{};
            xml = EInvoiceService::generateXRechnungXml(
                context.contactFor(document.contactId), document, items,
                context.settings.value_or(CompanySettings::defaults()),
                CompanyProfileExtras::load(context.database().getAppDataDirectoryPath()).email);
        }
    } catch (const std::exception& error) {
        if (guard) MessageBar::showError(guard, textFormOf(error));
        return;
    }
    const QStringList problems = EInvoiceService::validateEn16931Xml(xml);
    if (!guard) return;
    // exec() runs an event loop in which the parent, and with it the dialog, can be destroyed. The
    // QPointer is then null and the delete below does nothing.
    QPointer<XRechnungViewDialog> dialog = new XRechnungViewDialog(guard, document, xml, problems);
    dialog->exec();
    delete dialog.data();
}

}  // namespace kassolto
