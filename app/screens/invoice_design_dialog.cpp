/*
 * Builds the modal dialog in which the user edits the letterhead design, and runs it. buildParts()
 * creates the widgets before the dialog object exists; the private constructor then takes over the
 * pointers and connects them. Colour, logo and switches live in members, and refresh() copies
 * these into the widgets after each change, while the text fields hold their own contents until
 * buildCurrent() reads them. openDesignSettingsDialog() hands the unsaved values to
 * openSamplePdfPreview() on request and writes the design to disk only after the dialog was
 * accepted.
 */
#include "screens/invoice_design_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/letter_logo_decoder.h"
#include "services/letter_pdf_writer.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"

namespace kassolto {

namespace {

// Lays its items out left to right and wraps them onto new rows.
class FlowLayout : public QLayout {
  public:
    // place() works on the bare rectangle and uses its own m_spacing, so contents margins or a
    // spacing set on the base class would not move the items.
    FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    // The layout owns its items but not the widgets inside them, which belong to their parent.
    // takeAt(0) gives null once the list is empty and so ends the loop.
    ~FlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    // QLayout expects null for an index out of range; QList::value() gives just that, where
    // operator[] would assert.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    // Ownership of the item passes to the caller. The range check is needed because Qt probes
    // layouts with indexes past the end.
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // Makes the parent layout ask heightForWidth(). Without it the row would get only the height
    // of minimumSize(), and wrapped items would have no room.
    bool hasHeightForWidth() const override { return true; }
    // A dry run of place(): with `apply` false no item is moved, so Qt may ask for many widths in
    // a row.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // The largest width and the largest height of the items, enough for one item per row. Items of
    // 120x30 and 200x28 give 200x30; the height of further rows comes from heightForWidth().
    QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
        return size;
    }

  private:
    // Walks the items once, either measuring or also placing them, so both passes wrap alike. With
    // width 300, spacing 8 and three items of 120x30, the first two start at x 0 and 128; the
    // third would end at 376, so it goes to x 0, y 38, and the result is 68.
    int place(const QRect& rect, bool apply) const {
        int x = rect.x();
        int y = rect.y();
        int rowHeight = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            // The first item of a row never wraps, so one wider than the whole row stays there
            // instead of leaving an empty row above it. QRect::right() is x + width - 1, hence the
            // + 1.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += rowHeight + m_spacing;
                rowHeight = 0;
            }
            if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + m_spacing;
            rowHeight = qMax(rowHeight, hint.height());
        }
        // The last row has not been added to y yet. An empty layout gives 0.
        return y + rowHeight - rect.y();
    }
    QList<QLayoutItem*> m_items;
    int m_spacing;
};

QIcon colourDot(const QString& hex) {
    QPixmap pixmap(28, 28);
    // A new QPixmap has undefined contents, so the area around the dot must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(hex));
    painter.drawEllipse(QRectF(4, 4, 20, 20));
    return QIcon(pixmap);
}

// A click toggles a checkable button by itself. The click handlers therefore end in refresh(),
// which sets the checked state again from the dialog's members.
QPushButton* chip(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    // In a QDialog push buttons are auto-default, so Enter in a text field could otherwise press a
    // chip.
    button->setAutoDefault(false);
    button->setStyleSheet(themed(QStringLiteral(
        "QPushButton { background: @surface; color: @onSurface; border: 1px solid @outline; "
        "border-radius: 8px; padding: 6px 12px; font-weight: 600; }"
        "QPushButton:checked { background: #E8F0FE; border-color: @primary; color: #0B3D91; }")));
    return button;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    label->setFont(font);
    return label;
}

// Moves `input` into a new box under its label and returns the box, so callers add the box to
// their layout, not the input. The accessible name repeats the text because the label is not set
// as the input's buddy.
QWidget* labelled(const QString& text, QWidget* input, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(text, box);
    label->setStyleSheet(themed(QStringLiteral("color: @onSurfaceVariant;")));
    layout->addWidget(label);
    input->setParent(box);
    input->setAccessibleName(text);
    layout->addWidget(input);
    return box;
}

QPlainTextEdit* twoLineInput(const QString& text) {
    auto* edit = new QPlainTextEdit;
    edit->setPlainText(text);
    const int line = edit->fontMetrics().lineSpacing();
    // Two text lines plus 22 pixels: a line spacing of 16 gives a height of 54. Longer text
    // scrolls inside the field.
    edit->setFixedHeight(2 * line + 22);
    // Tab moves on to the next field instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    return edit;
}

QWidget* titleRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(symbolPixmap(Symbol::Palette, QColor::fromRgba(AppTheme::kPrimary), 22));
    layout->addWidget(icon);
    auto* text = new QLabel(QStringLiteral("Rechnungs-Design & Briefpapier gestalten"), row);
    QFont font = text->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setBold(true);
    text->setFont(font);
    layout->addWidget(text, 1);
    return row;
}

}  // namespace

// Built on the first call and shared from then on. The entries point to string literals, so the
// pointers stay valid. The names hold umlauts and must be read as UTF-8.
const QList<InvoiceDesignDialog::Preset>& InvoiceDesignDialog::presets() {
    static const QList<Preset> list = {
        {"#1E3A8A", "Marineblau (Klassisch)"}, {"#1F2937", "Anthrazit (Modern)"},
        {"#0F766E", "Petrol / Blaugrün"},      {"#166534", "Tannengrün"},
        {"#881337", "Weinrot / Bordeaux"},     {"#334155", "Schieferblau"},
    };
    return list;
}

// Static because it runs before the dialog is constructed: the base class already needs the
// content and the buttons. Of `design` only the six texts are used here; chips, logo name and logo
// position stay unset until the constructor calls refresh().
InvoiceDesignDialog::Parts InvoiceDesignDialog::buildParts(const InvoiceDesignConfig& design) {
    Parts p;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(12);

    layout->addWidget(sectionTitle(QStringLiteral("1. Farbschema & Firmenlogo"), body));
    auto* presetRow = new QWidget(body);
    auto* presetFlow = new FlowLayout(presetRow, 8);
    for (const Preset& preset : presets()) {
        QPushButton* button = chip(QString::fromUtf8(preset.name), presetRow);
        button->setIcon(colourDot(QString::fromLatin1(preset.hex)));
        // Both the click handler and refresh() read the colour from this property, so neither
        // depends on the position of a chip in presets().
        button->setProperty("accentHex", QString::fromLatin1(preset.hex));
        presetFlow->addWidget(button);
        p.presetChips << button;
    }
    layout->addWidget(presetRow);

    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(12);
    auto* logoBox = new QFrame(body);
    // The name ties the style rule to this one frame. QLabel derives from QFrame, so a plain
    // QFrame rule would also draw a border round the labels inside.
    logoBox->setObjectName(QStringLiteral("logoBox"));
    logoBox->setStyleSheet(
        themed(QStringLiteral("QFrame#logoBox { background: @secondaryContainer; border: 1px solid "
                              "@outline; border-radius: 8px; }")));
    auto* logoLayout = new QHBoxLayout(logoBox);
    logoLayout->setContentsMargins(10, 6, 6, 6);
    auto* imageIcon = new QLabel(logoBox);
    imageIcon->setPixmap(
        symbolPixmap(Symbol::Image, QColor::fromRgba(AppTheme::kOnSurfaceVariant), 20));
    logoLayout->addWidget(imageIcon);
    p.logoName = new QLabel(logoBox);
    p.logoName->setObjectName(QStringLiteral("logoName"));
    // A file name can contain characters that QLabel would otherwise detect as rich text.
    p.logoName->setTextFormat(Qt::PlainText);
    logoLayout->addWidget(p.logoName, 1);
    p.removeLogo = new QToolButton(logoBox);
    p.removeLogo->setObjectName(QStringLiteral("removeLogo"));
    p.removeLogo->setToolTip(QStringLiteral("Logo entfernen"));
    p.removeLogo->setAccessibleName(QStringLiteral("Logo entfernen"));
    p.removeLogo->setIcon(
        symbolIcon(Symbol::Close, QColor::fromRgba(AppTheme::kOnSurfaceVariant), 14));
    logoLayout->addWidget(p.removeLogo);
    logoRow->addWidget(logoBox, 1);
    p.chooseLogo = makeDialogButton(QStringLiteral("Logo wählen…"), DialogButtonKind::Outlined,
                                    Symbol::Upload, body);
    logoRow->addWidget(p.chooseLogo);
    p.logoPosition = new QComboBox(body);
    // The order is fixed: index 0 is right and index 1 is left, both in the `activated` handler
    // and in refresh().
    p.logoPosition->addItems({QStringLiteral("Oben rechts"), QStringLiteral("Oben links")});
    p.logoPosition->setFixedWidth(180);
    logoRow->addWidget(labelled(QStringLiteral("Logo-Position"), p.logoPosition, body));
    layout->addLayout(logoRow);

    layout->addWidget(sectionTitle(
        QStringLiteral("2. Ergänzende Kontaktdaten & Bankname für den Briefbogen"), body));
    auto* contactRow = new QHBoxLayout;
    contactRow->setSpacing(12);
    p.phone = new QLineEdit(design.phone);
    p.email = new QLineEdit(design.email);
    p.website = new QLineEdit(design.website);
    contactRow->addWidget(labelled(QStringLiteral("Telefon (für Briefkopf & Fußzeile)"), p.phone, body));
    contactRow->addWidget(labelled(QStringLiteral("E-Mail-Adresse"), p.email, body));
    contactRow->addWidget(labelled(QStringLiteral("Website (z. B. www.musterfirma.de)"), p.website, body));
    layout->addLayout(contactRow);
    p.bankName = new QLineEdit(design.bankName);
    layout->addWidget(labelled(
        QStringLiteral("Kreditinstitut / Bankname (ergänzt IBAN & BIC aus den Firmendaten)"), p.bankName,
        body));

    layout->addWidget(sectionTitle(
        QStringLiteral("3. Einleitungstext, Schlusstext & Pflichtangaben (§ 14 UStG)"), body));
    p.intro = twoLineInput(design.introText);
    p.closing = twoLineInput(design.closingText);
    layout->addWidget(labelled(QStringLiteral("Einleitungstext über der Positionstabelle"), p.intro, body));
    layout->addWidget(labelled(QStringLiteral("Schlusstext / Grußformel unter den Zahlungsbedingungen"),
                               p.closing, body));
    auto* switchRow = new QWidget(body);
    auto* switchFlow = new FlowLayout(switchRow, 16);
    // The order must match `switches` in the constructor and `values` in refresh(), which are
    // indexed by chip position. A fifth text without a fifth entry there would read past their
    // ends.
    for (const char* text : {"Leistungs-/Lieferdatum ausweisen", "USt-%-Spalte je Position",
                             "Zahlungsstatus / Zahlungsdatum zeigen", "Zebrastreifen in Positionstabelle"}) {
        QPushButton* button = chip(QString::fromUtf8(text), switchRow);
        switchFlow->addWidget(button);
        p.switchChips << button;
    }
    layout->addWidget(switchRow);
    layout->addStretch(1);

    auto* scroll = new QScrollArea;
    // The body takes the width of the viewport, which gives the flow layouts a real width to wrap
    // at. Otherwise the body would keep its preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    p.content = scroll;

    p.sample = makeDialogButton(QStringLiteral("Muster-PDF als Vorschau öffnen"),
                                DialogButtonKind::Outlined, Symbol::Eye);
    p.cancel = makeDialogButton(QStringLiteral("Abbrechen"), DialogButtonKind::Text);
    p.save = makeDialogButton(QStringLiteral("Design dauerhaft speichern"), DialogButtonKind::Filled,
                              Symbol::Save);
    return p;
}

// The temporary Parts lives until the delegated constructor has finished, so the reference it
// receives is valid throughout.
InvoiceDesignDialog::InvoiceDesignDialog(QWidget* parent, const InvoiceDesignConfig& design,
                                         std::function<void(const InvoiceDesignConfig&)> onSamplePreview)
    : InvoiceDesignDialog(parent, design, buildParts(design), std::move(onSamplePreview)) {}

// The base class is initialised first, from the widgets in `p`; the members then only keep
// pointers to the ones needed later. The closing refresh() must come after they are set, since it
// reads both them and the working values.
InvoiceDesignDialog::InvoiceDesignDialog(QWidget* parent, const InvoiceDesignConfig& design,
                                         const Parts& p,
                                         std::function<void(const InvoiceDesignConfig&)> onSamplePreview)
    : ResizableDialog(parent, titleRow(), p.content, {p.sample, p.cancel, p.save},
                      Options{880, 600, 640, 320, QMargins(24, 16, 24, 16)}),
      m_accentHex(design.accentHex),
      m_logoPath(design.logoPath),
      m_logoOnLeft(design.logoOnLeft),
      m_showServiceDate(design.showServiceDate),
      m_showTaxColumn(design.showTaxColumn),
      m_showPaymentStatusBox(design.showPaymentStatusBox),
      m_showZebraRows(design.showZebraRows),
      m_onSamplePreview(std::move(onSamplePreview)),
      m_presetChips(p.presetChips),
      m_switchChips(p.switchChips),
      m_logoName(p.logoName),
      m_removeLogo(p.removeLogo),
      m_logoPosition(p.logoPosition),
      m_phone(p.phone),
      m_email(p.email),
      m_website(p.website),
      m_bankName(p.bankName),
      m_intro(p.intro),
      m_closing(p.closing) {
    setObjectName(QStringLiteral("invoiceDesignDialog"));
    for (QPushButton* button : m_presetChips) {
        // The chips are in no exclusive button group. refresh() unchecks the others and also
        // checks the clicked one again if it was already selected and the click has just toggled
        // it off.
        connect(button, &QPushButton::clicked, this,
                [this, button] { chooseAccent(button->property("accentHex").toString()); });
    }
    // Pointers to the members in chip order, so one handler body serves the four switches. They
    // stay valid because the connections end with `this`.
    bool* switches[] = {&m_showServiceDate, &m_showTaxColumn, &m_showPaymentStatusBox, &m_showZebraRows};
    for (int i = 0; i < m_switchChips.size(); ++i) {
        bool* value = switches[i];
        connect(m_switchChips[i], &QPushButton::clicked, this, [this, value] {
            *value = !*value;
            refresh();
        });
    }
    connect(m_removeLogo, &QToolButton::clicked, this, [this] { setLogoPath(QString()); });
    connect(p.chooseLogo, &QPushButton::clicked, this, &InvoiceDesignDialog::chooseLogo);
    // `activated` is sent only for a choice by the user, so setCurrentIndex() in refresh() does
    // not lead back here.
    connect(m_logoPosition, &QComboBox::activated, this, [this](int index) {
        m_logoOnLeft = index == 1;
        refresh();
    });
    connect(p.sample, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw. The dialog stays open, and the callback gets
        // the values as they are at this moment.
        if (m_onSamplePreview) m_onSamplePreview(buildCurrent());
    });
    connect(p.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(p.save, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

InvoiceDesignConfig InvoiceDesignDialog::buildCurrent() const {
    // The values are matched by position. Neighbours share a type, so swapping two of them, such
    // as phone and e-mail, would still compile and store them in the wrong place.
    return InvoiceDesignConfig{m_accentHex,
                               m_logoPath,
                               m_logoOnLeft,
                               m_phone->text().trimmed(),
                               m_email->text().trimmed(),
                               m_website->text().trimmed(),
                               m_bankName->text().trimmed(),
                               m_intro->toPlainText().trimmed(),
                               m_closing->toPlainText().trimmed(),
                               m_showServiceDate,
                               m_showTaxColumn,
                               m_showPaymentStatusBox,
                               m_showZebraRows};
}

void InvoiceDesignDialog::chooseAccent(const QString& hex) {
    m_accentHex = hex;
    refresh();
}

void InvoiceDesignDialog::chooseLogo() {
    const std::optional<QString> path = PlatformServices::current().openFile(
        this, QStringLiteral("Firmenlogo auswählen (PNG oder JPG)"),
        {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")});
    // No result means that no file was chosen; the present logo then stays.
    if (path) setLogoPath(*path);
}

// An empty path stands for no logo. Only the path is kept; the picture is first decoded when a
// sample PDF is built.
void InvoiceDesignDialog::setLogoPath(const QString& path) {
    m_logoPath = path;
    refresh();
}

// Works in one direction, from members to widgets, and can be called at any time. setChecked()
// does not send `clicked`, so the handlers are not started again.
void InvoiceDesignDialog::refresh() {
    for (QPushButton* button : m_presetChips) {
        // Compared without regard to case, so a stored "#1e3a8a" still marks the preset "#1E3A8A".
        // A colour outside the presets leaves the chips unchecked.
        button->setChecked(button->property("accentHex").toString().toUpper() == m_accentHex.toUpper());
    }
    const bool values[] = {m_showServiceDate, m_showTaxColumn, m_showPaymentStatusBox, m_showZebraRows};
    for (int i = 0; i < m_switchChips.size(); ++i) m_switchChips[i]->setChecked(values[i]);
    m_logoName->setText(m_logoPath.isEmpty()
                            ? QStringLiteral("Kein Firmenlogo ausgewählt (optional PNG/JPG)")
                            : QFileInfo(m_logoPath).fileName());
    m_removeLogo->setVisible(!m_logoPath.isEmpty());
    m_logoPosition->setCurrentIndex(m_logoOnLeft ? 1 : 0);
}

// The letter uses `design`, which may be unsaved, and not context.design. Nothing is stored in the
// database: the sample invoice and sample customer exist only for this call.
QString openSamplePdfPreview(QWidget* messageTarget, const InvoiceLetterContext& context,
                             const InvoiceDesignConfig& design) {
    const CompanySettings settings = context.settings.value_or(CompanySettings::defaults());
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    InvoiceRecord document;
    std::vector<InvoiceItemRecord> items;
    if (!context.invoices.empty()) {
        document = context.invoices.front();
        // Without an id or a loader the letter is built with an empty item list.
        if (document.id && context.loadItems) items = context.loadItems(*document.id);
    } else {
        // Today comes from the database's clock, so the sample follows the same date source as
        // real documents.
        const QDate today = context.database().clock().now().date();
        document.docType = QStringLiteral("INVOICE");
        // A fiscal year of 2025 gives "RE-2025-0001". The number is only text here and none is
        // reserved.
        document.invoiceNumber = QStringLiteral("RE-%1-0001").arg(context.fiscalYear);
        // Taking the id of the first contact lets the search below find that contact. With no
        // contacts the 1 matches nothing and the sample customer is used.
        document.contactId = !context.contacts.empty() && context.contacts.front().id
                                 ? *context.contacts.front().id
                                 : 1;
        document.issueDate = today.toString(QStringLiteral("yyyy-MM-dd"));
        document.dueDate = today.addDays(14).toString(QStringLiteral("yyyy-MM-dd"));
        document.status = QStringLiteral("OPEN");
        document.netAmount = 249.00;
        // 19 % of 249.00 is 47.31, which makes 296.31 gross; under the small business rule no tax
        // is added and gross equals net.
        document.taxAmount = smallBusiness ? 0.00 : 47.31;
        document.grossAmount = smallBusiness ? 249.00 : 296.31;
        document.paymentTerms =
            smallBusiness
                ? QStringLiteral("Kein Ausweis von Umsatzsteuer, da Kleinunternehmer gemäß § 19 UStG.")
                : QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug.");
        InvoiceItemRecord line;
        line.positionNo = 1;
        line.description = QStringLiteral("Webdesign & Umsetzung Unternehmensseite");
        line.quantity = 1;
        line.unit = QStringLiteral("Pausch.");
        line.unitPriceNet = 249.00;
        line.taxRate = 19;
        line.lineNet = 249.00;
        line.lineTax = 47.31;
        line.lineGross = 296.31;
        items.push_back(line);
    }
    ContactRecord customer;
    bool found = false;
    for (const ContactRecord& c : context.contacts) {
        if (c.id && *c.id == document.contactId) {
            customer = c;
            found = true;
            break;
        }
    }
    // Also reached for a real document whose contact is not in the list, so the letter still has
    // an address.
    if (!found) {
        customer.contactType = QStringLiteral("CUSTOMER");
        customer.contactNumber = QStringLiteral("K-1001");
        customer.companyName = QStringLiteral("Musterkunde GmbH");
        customer.name = QStringLiteral("Musterkunde GmbH");
        customer.street = QStringLiteral("Hauptstraße 12");
        customer.zipCode = QStringLiteral("14774");
        customer.city = QStringLiteral("Brandenburg an der Havel");
        customer.country = QStringLiteral("DE");
        customer.paymentTermDays = 14;
    }
    const QByteArray bytes = LetterPdfWriter::buildProfessionalA4PdfBytes(
        customer, design, document, items, std::nullopt, settings, decodeLogoForPdf(design.logoPath));
    // Each call uses a folder of its own, so a preview still open in a viewer is not overwritten.
    // The file has to outlast this function, because the viewer reads it on its own time.
    const QString path = QDir(newKeptTempFolder(QStringLiteral("veltra_preview_")))
                             .filePath(QStringLiteral("Muster_Rechnung_Vorschau.pdf"));
    writeWholeFile(path, bytes);
    openWithDefaultProgram(messageTarget, path);
    return path;
}

std::optional<InvoiceDesignConfig> openDesignSettingsDialog(QWidget* parent,
                                                            const InvoiceLetterContext& context) {
    // exec() runs an event loop in which the parent, and the dialog with it, can be destroyed.
    // Both guards turn null in that case.
    QPointer<QWidget> guard(parent);
    // Declared before it is assigned because the callback refers to it. Capturing by reference
    // works since the dialog runs and is deleted within this function.
    QPointer<InvoiceDesignDialog> dialog;
    dialog = new InvoiceDesignDialog(parent, context.design, [&dialog, &context](const InvoiceDesignConfig& design) {
        // Exceptions must not pass through Qt's event handling, so a failed preview is reported in
        // the dialog, which stays open with the user's entries.
        try {
            openSamplePdfPreview(dialog, context, design);
        } catch (const std::exception& error) {
            if (dialog) MessageBar::showError(dialog, textFormOf(error));
        }
    });
    // `dialog` is tested after exec() has returned, when it may have become null.
    const bool confirmed = dialog->exec() == QDialog::Accepted && dialog;
    std::optional<InvoiceDesignConfig> design;
    // The texts are still in the widgets, so they must be read before the dialog is deleted.
    if (confirmed) design = dialog->buildCurrent();
    delete dialog.data();
    if (!design) return std::nullopt;
    try {
        // Runs after the dialog has closed, so a failure can only be shown in the parent. The
        // empty result tells the caller to keep using the former design.
        design->save(context.database().getAppDataDirectoryPath());
    } catch (const std::exception& error) {
        if (guard) MessageBar::showError(guard, textFormOf(error));
        return std::nullopt;
    }
    if (guard) MessageBar::showInfo(guard, QStringLiteral("Rechnungs-Design & Briefpapier gespeichert."));
    return design;
}

}  // namespace kassolto
