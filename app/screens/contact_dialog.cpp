/*
 * Builds a modal form for creating or editing a contact and writes the result through the database
 * helper. The constructor turns a stored record or a first number into plain text inputs, fills
 * one line edit per field and sizes the window to its host. On save, the texts are gathered again,
 * checked by ContactsForm, converted to a record and then updated or inserted. The dialog is
 * accepted after the write has succeeded, so a caller that sees acceptance can reload its list.
 * The contact type travels separately from the texts, in a member that the selector changes.
 */
#include "screens/contact_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/assets_dialog_parts.h"
#include "widgets/message_bar.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// These values index the captions, object names, start values, boxes and m_inputs alike, so a new
// field needs an entry at the same position in each of them and must stand before kFieldCount,
// which sizes the arrays.
enum Field {
    kNumber,
    kTerm,
    kCompany,
    kFirst,
    kLast,
    kStreet,
    kZip,
    kCity,
    kCountry,
    kVat,
    kTaxNumber,
    kLeitweg,
    kEmail,
    kIban,
    kFieldCount
};

// Order must follow Field. The array size is fixed, so a forgotten entry still compiles: later
// captions move up one field and the last pointer is null.
const char* const kCaptions[kFieldCount] = {
    "Kunden- / Lieferanten-Nr.",
    "Zahlungsziel (Tage)",
    "Firma / Organisation (optional bei Privatkunden)",
    "Vorname",
    "Nachname",
    "Straße & Hausnummer",
    "PLZ",
    "Ort",
    "Land",
    "Umsatzsteuer-ID (USt-IdNr., z. B. DE123456789)",
    "Steuernummer (optional)",
    "Leitweg-ID (für XRechnung / Behörden)",
    "E-Mail-Adresse (Rechnungsversand)",
    "IBAN (für Überweisungen / SEPA)",
};

const char* const kNames[kFieldCount] = {
    "contactNumberInput",   "contactTermInput",   "contactCompanyInput",   "contactFirstNameInput",
    "contactLastNameInput", "contactStreetInput", "contactZipInput",       "contactCityInput",
    "contactCountryInput",  "contactVatIdInput",  "contactTaxNumberInput", "contactLeitwegInput",
    "contactEmailInput",    "contactIbanInput",
};

struct TypeChoice {
    const char* code;
    const char* label;
};
// The code goes into the item data and is what gets stored, while the label is merely shown. Rows
// are found by code, so their order here can change without affecting stored contacts.
constexpr TypeChoice kTypes[] = {
    {"CUSTOMER", "Kunde (Debitor)"},
    {"SUPPLIER", "Lieferant (Kreditor)"},
    {"BOTH", "Kunde & Lieferant"},
};

// Fields side by side, each with its share of the width.
QWidget* shares(std::initializer_list<std::pair<QWidget*, int>> fields) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // A share of 0 leaves the field its own width, and the others split the rest. In the address
    // row, at 636 pixels, three gaps of 12 and the 74 wide country box leave 526, so street, zip
    // and city get about 210, 105 and 210.
    for (const auto& [field, share] : fields) {
        // The shares alone divide the width, whatever the captions' lengths.
        if (share > 0) field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // A caption that wraps must not push its input out of line.
        layout->addWidget(field, share, Qt::AlignBottom);
    }
    return box;
}

}  // namespace

ContactDialog::ContactDialog(QWidget* parent, DatabaseHelper& db,
                             std::optional<ContactRecord> existing, const QString& firstNumber)
    : QDialog(parent), m_db(db), m_existing(std::move(existing)) {
    setObjectName(QStringLiteral("contactDialog"));
    setModal(true);
    // The parameter has been moved from by now, so everything below must read m_existing. Whether
    // it holds a value decides between editing and creating for the dialog's whole life.
    const ContactsForm::Inputs start = m_existing ? ContactsForm::fromContact(*m_existing)
                                                  : ContactsForm::forNewContact(firstNumber);
    m_type = start.contactType;
    const QString heading = m_existing ? QStringLiteral("Kontakt bearbeiten (") +
                                             m_existing->contactNumber + QLatin1Char(')')
                                       : QStringLiteral("Neuen Kunden / Lieferanten anlegen");
    setWindowTitle(heading);

    const QString values[kFieldCount] = {
        start.contactNumber, start.paymentTerm, start.companyName, start.firstName, start.lastName,
        start.street,        start.zipCode,     start.city,        start.country,   start.vatId,
        start.taxNumber,     start.leitwegId,   start.email,       start.iban,
    };
    QWidget* boxes[kFieldCount] = {};
    for (int i = 0; i < kFieldCount; ++i) {
        auto* edit = new QLineEdit(values[i]);
        edit->setObjectName(QString::fromLatin1(kNames[i]));
        // Appending in loop order is what makes a Field value a valid index into m_inputs.
        m_inputs.push_back(edit);
        boxes[i] = dialogparts::labelled(QString::fromUtf8(kCaptions[i]), edit);
    }
    // This is a hint for on-screen keyboards and filters nothing, so other text can still be typed
    // and reaches the validation on save.
    m_inputs[kTerm]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    boxes[kCountry]->setFixedWidth(74);

    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("contactTypeSelector"));
    for (const TypeChoice& t : kTypes) {
        m_typeBox->addItem(QString::fromUtf8(t.label), QString::fromLatin1(t.code));
    }
    // A stored type outside the three stays as it is and shows no choice.
    m_typeBox->setCurrentIndex(m_typeBox->findData(m_type));
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // preselecting a type never draws a new number. It also fires when the current entry is picked
    // again.
    connect(m_typeBox, &QComboBox::activated, this, &ContactDialog::typeChosen);

    auto* content = new QWidget;
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 8, 0);
    form->setSpacing(14);
    form->addWidget(shares({{dialogparts::labelled(QStringLiteral("Kontakttyp"), m_typeBox), 2},
                            {boxes[kNumber], 1},
                            {boxes[kTerm], 1}}));
    form->addWidget(boxes[kCompany]);
    form->addWidget(shares({{boxes[kFirst], 1}, {boxes[kLast], 1}}));
    form->addWidget(
        shares({{boxes[kStreet], 2}, {boxes[kZip], 1}, {boxes[kCity], 2}, {boxes[kCountry], 0}}));
    form->addWidget(shares({{boxes[kVat], 1}, {boxes[kTaxNumber], 1}}));
    form->addWidget(shares({{boxes[kLeitweg], 1}, {boxes[kEmail], 1}}));
    form->addWidget(boxes[kIban]);
    form->addStretch(1);

    m_cancel = new QPushButton(QStringLiteral("Abbrechen"));
    m_cancel->setObjectName(QStringLiteral("contactCancel"));
    m_save = new QPushButton(QStringLiteral("Kontakt speichern"));
    m_save->setObjectName(QStringLiteral("contactSave"));
    m_save->setIcon(symbolIcon(Symbol::Save, QColor(Qt::white), 18));
    QScrollArea* scroll =
        dialogparts::frame(this, Symbol::People, heading, content, m_cancel, m_save);
    // The label is found by object name among the dialog's children, so this has to follow the
    // call to frame(). If none is found, title() falls back to the window title.
    m_title = findChild<QLabel*>(QStringLiteral("dialogTitle"));
    connect(m_save, &QPushButton::clicked, this, &ContactDialog::save);

    // 700 wide where the window allows it; as high as the form, scrolling beyond the window.
    const QWidget* host = parent ? parent->window() : nullptr;
    // The host's width less 48 is capped at kWidth and never drops below 320: a host 600 wide
    // gives 552, one 300 wide gives 320 rather than 252.
    const int width = host ? std::max(320, std::min(kWidth, host->width() - 48)) : kWidth;
    setFixedWidth(width);
    const int contentWidth = width - 48 - 8;
    content->setFixedWidth(contentWidth);
    // Wrapped captions make the height depend on the width, so the content width must be settled
    // first. Without a host the wanted height is used as it is; a host 700 high limits it to 652.
    const int wanted = form->totalHeightForWidth(contentWidth) + 150;
    const int room = host ? std::max(320, host->height() - 48) : wanted;
    resize(width, std::min(wanted, room));
    scroll->ensureVisible(0, 0);
    m_inputs[kCompany]->setFocus();
}

// Takes a plain int and answers null for anything outside the field range, including kFieldCount
// itself.
QLineEdit* ContactDialog::input(int which) const {
    return which >= 0 && which < kFieldCount ? m_inputs[static_cast<size_t>(which)] : nullptr;
}

QString ContactDialog::title() const { return m_title ? m_title->text() : windowTitle(); }

ContactsForm::Inputs ContactDialog::inputs() const {
    ContactsForm::Inputs in;
    // Read from the member and not from the selector, which has no current row when the stored
    // type is unknown. Saving such a contact thus hands its type on unchanged.
    in.contactType = m_type;
    in.contactNumber = m_inputs[kNumber]->text();
    in.paymentTerm = m_inputs[kTerm]->text();
    in.companyName = m_inputs[kCompany]->text();
    in.firstName = m_inputs[kFirst]->text();
    in.lastName = m_inputs[kLast]->text();
    in.street = m_inputs[kStreet]->text();
    in.zipCode = m_inputs[kZip]->text();
    in.city = m_inputs[kCity]->text();
    in.country = m_inputs[kCountry]->text();
    in.vatId = m_inputs[kVat]->text();
    in.taxNumber = m_inputs[kTaxNumber]->text();
    in.leitwegId = m_inputs[kLeitweg]->text();
    in.email = m_inputs[kEmail]->text();
    in.iban = m_inputs[kIban]->text();
    return in;
}

void ContactDialog::typeChosen(int row) {
    const QVariant code = m_typeBox->itemData(row);
    // A row without item data, such as -1, leaves type and number as they were.
    if (!code.isValid()) return;
    m_type = code.toString();
    // ContactsForm gets told whether the contact is new and receives the number lookup as a
    // callback, so it decides if the database is asked at all. An empty result keeps the number
    // field; otherwise the new number replaces whatever was typed there.
    const std::optional<QString> number = ContactsForm::numberAfterTypeChange(
        !m_existing, m_type,
        [this](const QString& type) { return m_db.getNextContactNumber(type); });
    if (number) m_inputs[kNumber]->setText(*number);
}

void ContactDialog::save() {
    const ContactsForm::Inputs in = inputs();
    // A validation message ends the save before the database is touched, and the dialog stays open
    // with the entries intact.
    if (const std::optional<QString> error = ContactsForm::validationError(in)) {
        MessageBar::showError(this, *error);
        return;
    }
    // When editing, the stored id is carried over so that the update can address the same contact;
    // a new contact is passed on without one.
    const ContactRecord record =
        ContactsForm::toRecord(in, m_existing ? m_existing->id : std::nullopt);
    try {
        if (m_existing) {
            m_db.updateContact(record);
        } else {
            m_db.insertContact(record);
        }
    } catch (const std::exception& e) {
        // A failed write keeps the dialog open too, so the user can correct the input or try again
        // without retyping.
        MessageBar::showError(this, QStringLiteral("Fehler beim Speichern: ") + textFormOf(e));
        return;
    }
    accept();
}

}  // namespace kassolto
