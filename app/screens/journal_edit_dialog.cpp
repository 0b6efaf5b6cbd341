/*
 * Lets the user edit one journal entry in a modal dialog and returns the changed entry, or nothing
 * on cancel; it stores nothing itself. The entry is first turned into plain edit values, which the
 * input callbacks update while the dialog runs. Picking a debit or credit account also resolves
 * the tax key again. After acceptance the original entry and the edited values are combined into
 * the result.
 */
#include "screens/journal_edit_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <functional>

#include "screens/searchable_account_field.h"
#include "services/journal_table_edit.h"
#include "services/journal_tax_rules.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/resizable_dialog.h"

namespace kassolto {

namespace {

// Pairs of stored code and visible label; the code becomes the item data and is what ends up in
// the entry.
const std::pair<const char*, const char*> kChannels[] = {
    {"BANK", "Bank"}, {"CASH", "Kassenbuch"}, {"GENERAL", "Allgemein / OPOS"}};

// Same layout as the channels. The codes must match the tax cases that JournalTaxRules returns,
// otherwise selectData() adds the bare code as an extra choice.
const std::pair<const char*, const char*> kTaxKeys[] = {
    {"STANDARD", "19 % Regelsteuersatz"},
    {"REDUCED", "7 % Ermäßigt"},
    {"KLEINUNTERNEHMER", "0 % § 19 UStG Kleinunternehmer"},
    {"REVERSE_CHARGE", "0 % Reverse Charge (§ 13b UStG)"},
    {"EXEMPT", "0 % Steuerfrei / Ohne USt"}};

// A caption above its input; the caption is also the input's accessible name.
QWidget* labelled(const QString& caption, QWidget* input, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(label->font(), 12.5));
    label->setStyleSheet(themed(QStringLiteral("color: @caption;")));
    // Besides naming the input, the buddy link lets a mnemonic in the caption move the focus to
    // it.
    label->setBuddy(input);
    input->setParent(box);
    input->setAccessibleName(caption);
    column->addWidget(label);
    column->addWidget(input);
    return box;
}

// Selects the entry with that data in a choice, adding it when the choice does not offer it
// (a stored code or account of another chart stays as it is).
void selectData(QComboBox* combo, const QVariant& data, const QString& textWhenMissing) {
    // With the three channels and a stored code that is not among them, findData() gives -1, the
    // code is appended as item 3 and selected. Saving then keeps the stored code instead of
    // replacing it with the first choice.
    int index = combo->findData(data);
    if (index < 0) {
        combo->addItem(textWhenMissing, data);
        index = combo->count() - 1;
    }
    // Selecting from code must not look like a choice by the user, so the combo's signals are held
    // back until the function ends.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

// Builds an account field with its accounts and start value. The start value is set while other
// widgets of the dialog are still missing, so setValue() must not call onSelected.
SearchableAccountField* accountField(const QString& label,
                                     std::shared_ptr<const std::vector<AccountItem>> accounts,
                                     const QString& value, const QString& name,
                                     SearchableAccountField::SelectedCallback onSelected) {
    auto* field = new SearchableAccountField(label, false, std::move(onSelected));
    field->setObjectName(name);
    field->setAccounts(std::move(accounts));
    field->setValue(value);
    return field;
}

// Enter in a line edit runs an action instead of the dialog's default button.
class EnterFilter : public QObject {
  public:
    // The filter is owned by its parent, here the watched line edit, and goes away with it.
    EnterFilter(QObject* parent, std::function<void()> onEnter)
        : QObject(parent), m_onEnter(std::move(onEnter)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Return is the main key and Enter the one on the number pad; both count.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                m_onEnter();
                // Returning true consumes the key, so neither the line edit nor the dialog sees it
                // and no button is triggered by it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_onEnter;
};

}  // namespace

// Blocks until the dialog is closed. The callbacks hold references to the local values, which is
// valid because the widgets are destroyed before this method returns.
std::optional<JournalEntry> JournalEditDialog::run(QWidget* parent, const JournalEntry& entry,
                                                   const Context& context) {
    JournalEditValues values = JournalEditRules::start(entry);

    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(16);

    auto* date =
        new GermanDatePickerField(QStringLiteral("Buchungsdatum *"), values.date, {}, false, false);
    date->setObjectName(QStringLiteral("journalEditDate"));
    // Connected without a receiver object, so the connection lasts as long as the date field.
    QObject::connect(date, &GermanDatePickerField::changed,
                     [&values](const QString& iso) { values.date = iso; });
    grid->addWidget(date, 0, 0);

    auto* channel = new QComboBox;
    channel->setObjectName(QStringLiteral("journalEditChannel"));
    for (const auto& [code, label] : kChannels) {
        channel->addItem(QString::fromUtf8(label), QString::fromLatin1(code));
    }
    selectData(channel, values.channel, values.channel);
    // activated fires for choices by the user, not for an index set from code, so the preselection
    // above does not write back.
    QObject::connect(channel, &QComboBox::activated, [&values, channel](int) {
        values.channel = channel->currentData().toString();
    });
    grid->addWidget(labelled(QStringLiteral("Journal"), channel, content), 0, 1);

    auto* amount = new QLineEdit(values.amountText);
    amount->setObjectName(QStringLiteral("journalEditAmount"));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The amount is kept as typed; this dialog does not parse it.
    QObject::connect(amount, &QLineEdit::textEdited,
                     [&values](const QString& text) { values.amountText = text; });
    grid->addWidget(labelled(QStringLiteral("Bruttobetrag (€)"), amount, content), 0, 2);

    // Only names the chart in the field captions; without settings SKR03 is shown.
    const QString chart =
        context.settings ? context.settings->chartOfAccounts : QStringLiteral("SKR03");
    // An empty list stands in for a missing one, so the accounts can be dereferenced below without
    // a check.
    const auto accounts =
        context.accounts ? context.accounts : std::make_shared<const std::vector<AccountItem>>();
    // Picking an account sets the tax key anew; the user may pick another key afterwards.
    QComboBox* tax = nullptr;
    SearchableAccountField* debit = nullptr;
    SearchableAccountField* credit = nullptr;
    // Captures the three widget pointers by reference because they are still null here and are
    // assigned further down. A capture by value would keep the nulls. It runs on a pick by the
    // user, when the widgets exist.
    const auto accountPicked = [&values, &context, &accounts, &tax, &debit, &credit] {
        debit->setValue(values.debitAccount);
        credit->setValue(values.creditAccount);
        // Credit comes before debit in this call. Both are account numbers, so swapping them would
        // not be noticed by the compiler.
        values.taxCase =
            JournalTaxRules::resolveAutomaticTaxForAccounts(
                *accounts, context.settings.get(), values.creditAccount, values.debitAccount)
                .taxCase;
        // Shows the resolved key in the combo and thereby overrides a key the user picked before
        // changing the account.
        selectData(tax, values.taxCase, values.taxCase);
    };
    // The new number is stored first, since accountPicked() reads both accounts from the values.
    debit = accountField(QStringLiteral("Sollkonto (%1)").arg(chart), accounts, values.debitAccount,
                         QStringLiteral("journalEditDebit"),
                         [&values, accountPicked](const QString& number) {
                             values.debitAccount = number;
                             accountPicked();
                         });
    credit = accountField(QStringLiteral("Habenkonto (%1)").arg(chart), accounts,
                          values.creditAccount, QStringLiteral("journalEditCredit"),
                          [&values, accountPicked](const QString& number) {
                              values.creditAccount = number;
                              accountPicked();
                          });
    debit->setParent(content);
    credit->setParent(content);
    grid->addWidget(debit, 1, 0, 1, 2);
    grid->addWidget(credit, 1, 2);

    tax = new QComboBox;
    tax->setObjectName(QStringLiteral("journalEditTax"));
    for (const auto& [code, label] : kTaxKeys) {
        // Labels are read as UTF-8 because they contain characters such as "§" and "ß"; the codes
        // are plain ASCII.
        tax->addItem(QString::fromUtf8(label), QString::fromLatin1(code));
    }
    selectData(tax, values.taxCase, values.taxCase);
    QObject::connect(tax, &QComboBox::activated,
                     [&values, tax](int) { values.taxCase = tax->currentData().toString(); });
    grid->addWidget(labelled(QStringLiteral("Steuerschlüssel (Automatikkonto)"), tax, content), 2,
                    0, 1, 2);

    auto* contact = new QComboBox;
    contact->setObjectName(QStringLiteral("journalEditContact"));
    // An invalid QVariant marks "no contact", which the handler below turns back into an empty
    // optional.
    contact->addItem(QStringLiteral("- Kein Kontakt -"), QVariant());
    for (const ContactRecord& c : context.contacts) {
        contact->addItem(c.contactNumber + QStringLiteral(" – ") + c.name,
                         QVariant::fromValue<qint64>(c.id.value_or(0)));
    }
    // Sizes the box by a minimum of 12 characters instead of the longest name, so a long contact
    // name does not widen the dialog.
    contact->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    contact->setMinimumContentsLength(12);
    // A contact that is not in the list, say id 42, is added as "#42", so saving keeps the link.
    // Without a contact the first item stays selected.
    if (values.contactId) {
        selectData(contact, QVariant::fromValue<qint64>(*values.contactId),
                   QStringLiteral("#%1").arg(*values.contactId));
    }
    QObject::connect(contact, &QComboBox::activated, [&values, contact](int) {
        const QVariant data = contact->currentData();
        values.contactId =
            data.isValid() ? std::optional<qint64>(data.value<qint64>()) : std::nullopt;
    });
    grid->addWidget(labelled(QStringLiteral("Kunde / Lieferant (optional)"), contact, content), 2,
                    2);

    auto* text = new QLineEdit(values.text);
    text->setObjectName(QStringLiteral("journalEditText"));
    QObject::connect(text, &QLineEdit::textEdited,
                     [&values](const QString& t) { values.text = t; });
    grid->addWidget(labelled(QStringLiteral("Buchungstext / Zweck"), text, content), 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("journalEditCancel"));
    cancel->setProperty(AppTheme::kOutlinedProperty, true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press one of them. With both switched off, Enter is left to the filters below.
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(QStringLiteral("Änderungen speichern"));
    save->setObjectName(QStringLiteral("journalEditSave"));
    save->setAutoDefault(false);

    ResizableDialog::Options options;
    options.initialWidth = 880;
    options.initialHeight = 600;
    options.minWidth = 620;
    options.minHeight = 320;
    options.contentPadding = QMargins(24, 16, 24, 16);
    QPointer<ResizableDialog> dialog = new ResizableDialog(
        parent, QStringLiteral("Offene Buchung bearbeiten (%1)").arg(entry.docNumber), content,
        {cancel, save}, options);
    dialog->setObjectName(QString::fromLatin1(kObjectName));
    // Closing only hides the dialog, so the inputs can still be read after exec(); it is deleted
    // explicitly below.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);

    // Enter walks through the form: in the amount it moves on to the booking text, and in the
    // booking text it accepts the dialog like the save button.
    amount->installEventFilter(new EnterFilter(amount, [text] { text->setFocus(); }));
    QPointer<ResizableDialog> guard = dialog;
    text->installEventFilter(new EnterFilter(text, [guard] {
        if (guard) guard->accept();
    }));

    const bool accepted = dialog->exec() == QDialog::Accepted;
    // A window closed while the dialog ran took the dialog with it: that is a cancel.
    if (!dialog) return std::nullopt;
    // The texts typed last count even when they came without an edit signal.
    values.amountText = amount->text();
    // Read before the delete, which destroys the line edits together with the dialog.
    values.text = text->text();
    delete dialog.data();
    if (!accepted) return std::nullopt;
    return JournalEditRules::editedEntry(entry, values);
}

}  // namespace kassolto
