/*
 * Runs the modal editor for a new invoice or quote, and a small dialog that adds a customer on the
 * way. The handlers write customer, dates and lines into one shared State; the reference and the
 * terms stay in their fields until saving. Line rows are rebuilt from State when one is added or
 * removed, and the totals are recalculated as amounts change. The document number is fetched
 * before the editor opens, and the editor closes as accepted only after the document and its lines
 * have been saved.
 */
#include "screens/invoice_editor_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/invoice_letter_context.h"
#include "services/invoice_editor_amounts.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/german_date_formatter.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/message_bar.h"
#include "widgets/resizable_dialog.h"

namespace kassolto {

namespace {

// Joins contact number and name in the customer list, as in "K-1001 – Musterkunde GmbH".
const QString kEnDash = QStringLiteral(" \u2013 ");

// The placeholder disappears once text is entered; the tooltip still names the field then.
// captioned() takes its label text from the accessible name set here.
QLineEdit* labelledEdit(const QString& label, QWidget* parent = nullptr) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    edit->setToolTip(label);
    return edit;
}

// The field under its label, in the look of the date fields' labels; the label names the field
// for assistive tools (its buddy).
QWidget* captioned(QWidget* field, Qt::Alignment align = {}) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Name and accessible name of `field` must be set before this call, because they are read only
    // once. "editorTerms" gives its label the name "editorTermsLabel".
    auto* caption = new QLabel(field->accessibleName(), box);
    caption->setObjectName(field->objectName() + QStringLiteral("Label"));
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(AppTheme::font(caption->font(), 12.5));
    caption->setStyleSheet(themed(QStringLiteral("color: @caption;")));
    caption->setBuddy(field);
    column->addWidget(caption);
    // Without an alignment the field fills the width of the box; with one it keeps its preferred
    // size.
    column->addWidget(field, 0, align);
    return box;
}

// Counts from today on the given clock and returns an ISO date, rolling over month ends: 14 days
// after 2024-01-30 is "2024-02-13".
QString plusDays(const Clock& clock, int days) {
    return clock.now().date().addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// Gives the id of the new contact, or nothing if the dialog was cancelled or no name was entered.
// Database errors are not caught here; the caller has to show them.
std::optional<qint64> quickCreateCustomerDialog(QWidget* parent, DatabaseHelper& db) {
    // exec() runs an event loop in which the parent can be destroyed and take this dialog with it.
    // The guard then turns null.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("quickCustomerDialog"));
    dialog->setWindowTitle(QStringLiteral("Kunden schnell anlegen"));
    auto* col = new QVBoxLayout(dialog);
    auto* title = new QLabel(dialog->windowTitle());
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    col->addWidget(title);
    // The fields are created without a parent; adding them to the dialog's layouts makes the
    // dialog their owner.
    auto* company = labelledEdit(QStringLiteral("Firma / Organisation (optional bei Privatkunden)"));
    auto* first = labelledEdit(QStringLiteral("Vorname"));
    auto* last = labelledEdit(QStringLiteral("Nachname"));
    auto* street = labelledEdit(QStringLiteral("Straße & Nr."));
    auto* zip = labelledEdit(QStringLiteral("PLZ"));
    auto* city = labelledEdit(QStringLiteral("Ort"));
    auto* vat = labelledEdit(QStringLiteral("Umsatzsteuer-ID (USt-IdNr., optional)"));
    auto* email = labelledEdit(QStringLiteral("E-Mail"));
    auto* leitweg = labelledEdit(QStringLiteral("Leitweg-ID (für Behörden-XRechnung)"));
    company->setObjectName(QStringLiteral("quickCompany"));
    first->setObjectName(QStringLiteral("quickFirstName"));
    last->setObjectName(QStringLiteral("quickLastName"));
    vat->setObjectName(QStringLiteral("quickVatId"));
    col->addWidget(company);
    auto* names = new QHBoxLayout;
    names->addWidget(first);
    names->addWidget(last);
    col->addLayout(names);
    col->addWidget(street);
    auto* place = new QHBoxLayout;
    zip->setFixedWidth(100);
    place->addWidget(zip);
    place->addWidget(city);
    col->addLayout(place);
    col->addWidget(vat);
    col->addWidget(email);
    col->addWidget(leitweg);
    dialog->setMinimumWidth(480);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = makeDialogButton(QStringLiteral("Abbrechen"), DialogButtonKind::Text);
    auto* save = makeDialogButton(QStringLiteral("Speichern"), DialogButtonKind::Filled);
    save->setObjectName(QStringLiteral("quickSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    col->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    const int answer = dialog->exec();
    // The fields are children of the dialog, so if it is gone the pointers to them are dangling
    // and must not be read.
    if (!dialog) return std::nullopt;
    ContactRecord c;
    c.companyName = company->text().trimmed();
    c.firstName = first->text().trimmed();
    c.lastName = last->text().trimmed();
    c.street = street->text().trimmed();
    c.zipCode = zip->text().trimmed();
    c.city = city->text().trimmed();
    // Stored in capitals, so "de123" becomes "DE123".
    c.vatId = vat->text().trimmed().toUpper();
    c.email = email->text().trimmed();
    c.leitwegId = leitweg->text().trimmed();
    // Comes after the last field was read, since it destroys them too.
    delete dialog;
    // Accepting without a company, first name or last name counts as cancelling: an address alone
    // creates no contact.
    if (answer != QDialog::Accepted ||
        (c.companyName.isEmpty() && c.firstName.isEmpty() && c.lastName.isEmpty())) {
        return std::nullopt;
    }
    c.contactType = QStringLiteral("CUSTOMER");
    // Asked for only now, so a cancelled dialog requests no contact number.
    c.contactNumber = db.getNextContactNumber(QStringLiteral("CUSTOMER"));
    c.name = ContactRecord::buildDisplayName(c.companyName, c.firstName, c.lastName);
    c.country = QStringLiteral("DE");
    c.paymentTermDays = 14;
    return db.insertContact(c);
}

// Returns true only if a document was saved. `contacts` is taken by value because the editor keeps
// its own list and reloads it after adding a customer.
bool openCreateInvoiceOrQuoteDialog(QWidget* parent, DatabaseHelper& db, const QString& docType,
                                    int fiscalYear, const std::optional<CompanySettings>& settings,
                                    std::vector<ContactRecord> contacts) {
    const bool quote = docType == QLatin1String("QUOTE");
    // Missing settings count as regular taxation.
    const bool smallBusiness =
        settings && settings->taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    const Clock& clock = db.clock();
    QString number;
    // The number is needed for the window title and is saved unchanged with the document. If it
    // cannot be fetched, the editor does not open at all.
    try {
        number = db.getNextInvoiceNumber(docType, fiscalYear);
    } catch (const std::exception& e) {
        MessageBar::showError(parent, textFormOf(e));
        return false;
    }

    // Held by a shared pointer that the handlers copy, so it lives as long as one of them. The
    // dates are ISO strings; an empty `customer` means that none has been chosen.
    struct State {
        std::optional<qint64> customer;
        QString issue, service, due;
        std::vector<InvoiceLineInput> lines;
    };
    auto state = std::make_shared<State>();
    state->issue = state->service = clock.today();
    // Points into `contacts`, so it is meant only for setting up the fields, before the list is
    // moved away further down.
    const ContactRecord* firstContact = contacts.empty() ? nullptr : &contacts.front();
    state->customer = firstContact ? firstContact->id : std::nullopt;
    // A first contact with 30 days sets the due date 30 days from today; with no contacts it is 14
    // days.
    state->due = plusDays(clock, firstContact ? firstContact->paymentTermDays : 14);
    InvoiceLineInput start;
    start.taxRate = smallBusiness ? 0 : 19;
    state->lines = {start};

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    auto* customerRow = new QHBoxLayout;
    auto* customerBox = new QComboBox;
    customerBox->setObjectName(QStringLiteral("editorCustomer"));
    customerBox->setAccessibleName(QStringLiteral("Kunde / Rechnungsempfänger *"));
    customerBox->setToolTip(QStringLiteral("Kunde / Rechnungsempfänger *"));
    // Refills the box and selects state->customer, so callers set that first. A customer who is
    // not in the list gives index -1, which leaves the box without a selection.
    auto fillCustomers = [customerBox, state](const std::vector<ContactRecord>& list) {
        // clear() and the first addItem() change the current index. Unblocked, that would start
        // the selection handler and overwrite the customer, due date and terms.
        const QSignalBlocker block(customerBox);
        customerBox->clear();
        for (const ContactRecord& c : list) {
            // A contact without an id gets 0, which the save handler treats as no customer.
            customerBox->addItem(c.contactNumber + kEnDash + c.name,
                                 QVariant::fromValue<qint64>(c.id.value_or(0)));
        }
        const int at = state->customer ? customerBox->findData(QVariant::fromValue<qint64>(*state->customer)) : -1;
        customerBox->setCurrentIndex(at);
    };
    fillCustomers(contacts);
    auto* newCustomer = makeDialogButton(QStringLiteral("Neuer Kunde"), DialogButtonKind::Outlined,
                                         Symbol::People);
    newCustomer->setObjectName(QStringLiteral("editorNewCustomer"));
    customerRow->addWidget(captioned(customerBox), 1);
    customerRow->addWidget(newCustomer, 0, Qt::AlignBottom);
    col->addLayout(customerRow);

    auto* dates = new QHBoxLayout;
    auto* issueField = new GermanDatePickerField(QStringLiteral("Belegdatum / Erstelldatum *"), state->issue);
    auto* serviceField = new GermanDatePickerField(
        quote ? QStringLiteral("Angebotsdatum") : QStringLiteral("Leistungs- / Lieferdatum *"),
        state->service);
    auto* dueField = new GermanDatePickerField(
        quote ? QStringLiteral("Gültig bis *") : QStringLiteral("Zahlungsziel / Fällig *"), state->due);
    auto* leitweg = labelledEdit(QStringLiteral("Leitweg-ID / Referenz (BT-10)"));
    leitweg->setObjectName(QStringLiteral("editorLeitweg"));
    if (firstContact) leitweg->setText(firstContact->leitwegId);
    // The date fields bring their own labels, so only the reference field needs captioned().
    // Aligning at the bottom keeps the inputs level.
    for (QWidget* w :
         std::initializer_list<QWidget*>{issueField, serviceField, dueField, captioned(leitweg)}) {
        dates->addWidget(w, 1, Qt::AlignBottom);
    }
    col->addLayout(dates);

    auto* posHead = new QHBoxLayout;
    auto* posTitle = new QLabel(QStringLiteral("Positionen"));
    QFont bold = posTitle->font();
    bold.setBold(true);
    posTitle->setFont(bold);
    posHead->addWidget(posTitle);
    posHead->addStretch();
    auto* addLine = makeDialogButton(QStringLiteral("Position hinzufügen"), DialogButtonKind::Text,
                                     Symbol::Add);
    addLine->setObjectName(QStringLiteral("editorAddLine"));
    posHead->addWidget(addLine);
    col->addLayout(posHead);
    // A host of its own for the rows, so that a rebuild can empty the whole grid without touching
    // the rest of the form.
    auto* linesHost = new QWidget;
    auto* linesGrid = new QGridLayout(linesHost);
    linesGrid->setContentsMargins(0, 0, 0, 0);
    col->addWidget(linesHost);

    auto* terms = labelledEdit(QStringLiteral("Zahlungsbedingungen / Steuerhinweis"));
    terms->setObjectName(QStringLiteral("editorTerms"));
    terms->setText(InvoiceEditorAmounts::defaultTerms(smallBusiness));
    col->addWidget(captioned(terms));
    auto* totals = new QLabel;
    totals->setObjectName(QStringLiteral("editorTotals"));
    totals->setAlignment(Qt::AlignRight);
    col->addWidget(totals);
    col->addStretch();

    // Reads State and not the widgets, so handlers must store their value before they call it. It
    // uses the same calculation as the save handler, including the small business rule.
    auto updateTotals = [state, totals, smallBusiness] {
        const InvoiceTotals t =
            InvoiceEditorAmounts::totals(InvoiceEditorAmounts::lines(state->lines, smallBusiness));
        totals->setText(QStringLiteral("Netto: %1\nUSt: %2\nBrutto: %3")
                            .arg(AppFormat::eur(t.lineNetSum), AppFormat::eur(t.lineTaxSum),
                                 AppFormat::eur(t.gross)));
    };
    // Created empty first, because the function assigned below captures a weak pointer to this
    // very object.
    auto rebuildLines = std::make_shared<std::function<void()>>();
    // The function reaches itself only weakly: a strong capture would keep it, and all it holds,
    // alive after the dialog is gone. The add button's connection owns it.
    const std::weak_ptr<std::function<void()>> rebuildLater = rebuildLines;
    *rebuildLines = [=] {
        // Taking index 0 until null empties the grid. The item belongs to nobody after takeAt()
        // and is deleted here; the widget goes through deleteLater(), as it may still be handling
        // an event.
        while (QLayoutItem* item = linesGrid->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        for (size_t i = 0; i < state->lines.size(); ++i) {
            const int row = int(i);
            // Valid for this pass only. The handlers below capture the index instead, because
            // adding or erasing lines can move the elements in memory.
            InvoiceLineInput& line = state->lines[i];
            auto* no = new QLabel(QStringLiteral("%1.").arg(i + 1));
            no->setFont(bold);
            no->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            auto* desc = labelledEdit(QStringLiteral("Leistungsbeschreibung / Artikel"));
            auto* qty = labelledEdit(QStringLiteral("Menge"));
            auto* unit = labelledEdit(QStringLiteral("Einheit"));
            auto* price = labelledEdit(QStringLiteral("Einzel Netto (€)"));
            // Object names count from 0 while the visible number counts from 1: the row "1." holds
            // "lineDesc0".
            desc->setObjectName(QStringLiteral("lineDesc%1").arg(i));
            qty->setObjectName(QStringLiteral("lineQty%1").arg(i));
            unit->setObjectName(QStringLiteral("lineUnit%1").arg(i));
            price->setObjectName(QStringLiteral("linePrice%1").arg(i));
            // The texts are set before the signals are connected, so filling a row does not write
            // back to State or recalculate the totals.
            desc->setText(line.desc);
            qty->setText(line.qty);
            unit->setText(line.unit);
            price->setText(line.price);
            auto* rate = new QComboBox;
            rate->setObjectName(QStringLiteral("lineRate%1").arg(i));
            rate->setAccessibleName(QStringLiteral("USt"));
            // A small business has only the 0 % entry, so its lines cannot be given a taxed rate.
            if (smallBusiness) {
                rate->addItem(QStringLiteral("0 % (§19)"), 0.0);
            } else {
                rate->addItem(QStringLiteral("19 %"), 19.0);
                rate->addItem(QStringLiteral("7 %"), 7.0);
                rate->addItem(QStringLiteral("0 %"), 0.0);
            }
            // findData() gives -1 for a rate that is not offered, and max() turns that into the
            // first entry. For regular taxation a stored 7 selects index 1.
            rate->setCurrentIndex(std::max(0, rate->findData(line.taxRate)));
            no->setFixedHeight(desc->sizeHint().height());  // level with the fields
            // Each field is the context of its own connection, so a handler and its captured index
            // end when the row is deleted.
            QObject::connect(desc, &QLineEdit::textChanged, desc, [state, i](const QString& t) { state->lines[i].desc = t; });
            QObject::connect(unit, &QLineEdit::textChanged, unit, [state, i](const QString& t) { state->lines[i].unit = t; });
            QObject::connect(qty, &QLineEdit::textChanged, qty, [state, i, updateTotals](const QString& t) {
                state->lines[i].qty = t;
                updateTotals();
            });
            QObject::connect(price, &QLineEdit::textChanged, price, [state, i, updateTotals](const QString& t) {
                state->lines[i].price = t;
                updateTotals();
            });
            QObject::connect(rate, &QComboBox::currentIndexChanged, rate, [state, i, rate, updateTotals](int) {
                state->lines[i].taxRate = rate->currentData().toDouble();
                updateTotals();
            });
            linesGrid->addWidget(no, row, 0, Qt::AlignBottom);
            linesGrid->addWidget(captioned(desc), row, 1);
            linesGrid->addWidget(captioned(qty), row, 2);
            linesGrid->addWidget(captioned(unit), row, 3);
            linesGrid->addWidget(captioned(price), row, 4);
            linesGrid->addWidget(captioned(rate), row, 5);
            // The last remaining line has no delete button, so the list never becomes empty
            // through the editor.
            if (state->lines.size() >= 2) {
                auto* remove = new QToolButton;
                remove->setObjectName(QStringLiteral("lineDelete%1").arg(i));
                remove->setIcon(symbolIcon(Symbol::Delete, QColor(AppTheme::kError), 18));
                remove->setAccessibleName(QStringLiteral("Position löschen"));
                QObject::connect(remove, &QToolButton::clicked, remove, [state, i, rebuildLater] {
                    // The lines after this one move up by one place, so the rows must be built
                    // anew for their captured indexes to match again.
                    state->lines.erase(state->lines.begin() + qsizetype(i));
                    // Queued, so the rows are replaced only after this click has been handled,
                    // since the clicked button is one of them. The application object is the
                    // receiver because the button may be gone by then; if the editor has closed,
                    // lock() gives null and nothing happens.
                    QMetaObject::invokeMethod(QCoreApplication::instance(), [rebuildLater] {
                        if (const auto rebuild = rebuildLater.lock()) (*rebuild)();
                    }, Qt::QueuedConnection);
                });
                linesGrid->addWidget(remove, row, 6, Qt::AlignBottom);
            }
        }
        // The description takes four parts of the spare width, and quantity, unit and price one
        // part each. The other columns keep their natural width.
        linesGrid->setColumnStretch(1, 4);
        linesGrid->setColumnStretch(2, 1);
        linesGrid->setColumnStretch(3, 1);
        linesGrid->setColumnStretch(4, 1);
        // Adding or removing a line changes the sums without any field sending a signal.
        updateTotals();
    };
    (*rebuildLines)();
    QObject::connect(addLine, &QPushButton::clicked, addLine, [=] {
        InvoiceLineInput fresh;
        // Same starting rate as the first line. The line is added to State before the rebuild,
        // which shows only what is stored there.
        fresh.taxRate = smallBusiness ? 0 : 19;
        state->lines.push_back(fresh);
        (*rebuildLines)();
    });

    // Shared so that the handlers below see the same list after it is reloaded. `contacts` must
    // not be used from here on.
    auto contactsPtr = std::make_shared<std::vector<ContactRecord>>(std::move(contacts));
    // Runs when the selection changes outside fillCustomers(), which blocks the signal. It
    // replaces the due date, and for regular taxation the terms, even if they were edited by hand.
    // `clock` is held by reference and belongs to `db`, which outlasts the modal dialog.
    QObject::connect(customerBox, &QComboBox::currentIndexChanged, customerBox, [=, &clock](int index) {
        if (index < 0) return;
        const qint64 id = customerBox->itemData(index).toLongLong();
        state->customer = id;
        for (const ContactRecord& c : *contactsPtr) {
            if (c.id != id) continue;
            if (!c.leitwegId.isEmpty()) leitweg->setText(c.leitwegId);
            // State is written here directly, so the saved date does not depend on setValue()
            // calling the change handler.
            state->due = plusDays(clock, c.paymentTermDays);
            dueField->setValue(state->due);
            // Small businesses keep the text in the terms field, so the payment sentence does not
            // replace what defaultTerms() supplied for them.
            if (!smallBusiness) {
                terms->setText(QStringLiteral("Zahlbar innerhalb von %1 Tagen ohne Abzug.")
                                   .arg(c.paymentTermDays));
            }
            break;
        }
    });
    // A new issue date also resets the service date, so a differing service date has to be entered
    // afterwards. The due date stays as it is.
    issueField->setOnChanged([=](const QString& iso) {
        state->issue = iso;
        state->service = iso;
        serviceField->setValue(iso);
    });
    serviceField->setOnChanged([state](const QString& iso) { state->service = iso; });
    dueField->setOnChanged([state](const QString& iso) { state->due = iso; });

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* cancel = makeDialogButton(QStringLiteral("Abbrechen"), DialogButtonKind::Text);
    auto* save = makeDialogButton(quote ? QStringLiteral("Angebot speichern")
                                        : QStringLiteral("Rechnung & XRechnung-XML speichern"),
                                  DialogButtonKind::Filled, Symbol::Check);
    save->setObjectName(QStringLiteral("editorSave"));
    ResizableDialog::Options options;
    options.initialWidth = 1020;
    options.initialHeight = 600;
    options.minWidth = 720;
    options.minHeight = 320;
    const QString title = quote ? QStringLiteral("Neues Angebot erstellen (%1)").arg(number)
                                : QStringLiteral("Neue Ausgangsrechnung + XRechnung 3.0 erstellen (%1)").arg(number);
    // Guarded for the same reason as the customer dialog: it can be destroyed while exec() is
    // running.
    QPointer<ResizableDialog> dialog =
        new ResizableDialog(parent, title, scroll, {cancel, save}, options);
    dialog->setObjectName(QStringLiteral("invoiceEditor"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // `db` is captured by reference and the rest by copy; that holds because the connection ends
    // with the dialog, inside this function.
    QObject::connect(newCustomer, &QPushButton::clicked, dialog, [=, &db]() {
        try {
            const std::optional<qint64> id = quickCreateCustomerDialog(dialog, db);
            // Cancelled or without a name: list and selection stay as they were.
            if (!id) return;
            *contactsPtr = db.getContacts();
            // Set before the refill, which selects whatever customer State names.
            state->customer = *id;
            fillCustomers(*contactsPtr);
        } catch (const std::exception& e) {
            MessageBar::showError(dialog, textFormOf(e));
        }
    });

    // An error at any step is shown in the editor, which stays open with the entries intact for
    // another attempt.
    QObject::connect(save, &QPushButton::clicked, dialog, [=, &db]() {
        try {
            // Without a usable customer a general cash customer is added to the contacts, because
            // the document needs a contact id.
            if (!state->customer || *state->customer == 0) {
                ContactRecord cash;
                cash.contactType = QStringLiteral("CUSTOMER");
                cash.contactNumber = db.getNextContactNumber(QStringLiteral("CUSTOMER"));
                cash.companyName = cash.name = QStringLiteral("Barkunde / Allgemeiner Kunde");
                cash.country = QStringLiteral("DE");
                cash.paymentTermDays = 14;
                // Selected at once, so a retry after a failed save adds no second one.
                state->customer = db.insertContact(cash);
                *contactsPtr = db.getContacts();
                fillCustomers(*contactsPtr);
            }
            const std::vector<InvoiceItemRecord> lines =
                InvoiceEditorAmounts::lines(state->lines, smallBusiness);
            const InvoiceTotals t = InvoiceEditorAmounts::totals(lines);
            QString paymentTerms = terms->text().trimmed();
            // The service date is not set on the record itself; for invoices it is passed on only
            // through the terms text. For quotes the same field is labelled as the quote date and
            // is left out.
            if (!quote) {
                paymentTerms = InvoiceEditorAmounts::termsWithServiceDate(
                    paymentTerms, state->issue, state->service,
                    GermanDateFormatter::isoToGerman(state->service));
            }
            // Uses the number fetched at the start, so the saved document carries the one shown in
            // the title.
            InvoiceRecord doc;
            doc.docType = docType;
            doc.invoiceNumber = number;
            doc.contactId = *state->customer;
            doc.issueDate = state->issue;
            doc.dueDate = state->due;
            doc.status = QStringLiteral("OPEN");
            doc.netAmount = t.net;
            doc.taxAmount = t.tax;
            doc.grossAmount = t.gross;
            doc.leitwegId = leitweg->text().trimmed();
            doc.paymentTerms = paymentTerms;
            // The first argument is true for an invoice and false for a quote. Document and lines
            // are handed over in one call, and accept() is reached only if it did not throw.
            db.saveInvoiceWithItems(!quote, doc, lines);
            dialog->accept();
        } catch (const std::exception& e) {
            MessageBar::showError(dialog, textFormOf(e));
        }
    });

    // `dialog` is tested after exec(), because it may have been destroyed in the meantime.
    const bool saved = dialog->exec() == QDialog::Accepted && dialog;
    // Deleting the dialog ends the connections of its widgets and so releases the State, contact
    // list and rebuild function they hold. On a null guard this does nothing.
    delete dialog;
    return saved;
}

}  // namespace kassolto
