/*
 * Builds a modal form for one new asset, keeps its fields in step while the user chooses, and
 * stores the result through the database helper. Category, method, date and the two account
 * numbers live in members: a choice handler writes its member and redraw pushes the members back
 * into the widgets. Number, name, net amount, useful life and notes stay in their line edits until
 * submit reads them. submit has AssetsRules::buildAsset turn the form into an asset and closes the
 * dialog only after the insert went through.
 */
#include "screens/asset_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/account_choice_box.h"
#include "screens/assets_dialog_parts.h"
#include "screens/assets_recurring_screen.h"
#include "services/assets_rules.h"
#include "services/recurring_rules.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/message_bar.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// Keeps the wanted number if it is listed and otherwise takes the first listed account. With
// wanted 4830 and a list of 4822 and 4855 the result is 4822. An empty list returns the wanted
// number unchanged, so front() is not reached without an element.
QString firstIfMissing(const QString& number, const std::vector<AccountItem>& list) {
    if (list.empty()) return number;
    for (const AccountItem& a : list) {
        if (a.accountNumber == number) return number;
    }
    return list.front().accountNumber;
}

}  // namespace

// The database is kept as a reference and must outlive the dialog. Start values come first, then
// the widgets, then the connections; redraw runs last because it needs both the values and the
// widgets.
AssetDialog::AssetDialog(QWidget* parent, DatabaseHelper& db,
                         const std::optional<CompanySettings>& settings,
                         const std::vector<AccountItem>& accounts, const QString& nextNumber,
                         const QString& todayIso, int width)
    : QDialog(parent), m_db(db), m_fetchedNumber(nextNumber), m_dateValue(todayIso) {
    setObjectName(QStringLiteral("assetDialog"));
    // Without settings the flag stays false, which matches the SKR03 fallback used for the title.
    m_skr04 = settings && settings->chartOfAccounts == QLatin1String("SKR04");
    const QString chart = settings ? settings->chartOfAccounts : QStringLiteral("SKR03");
    setWindowTitle(QStringLiteral("Neues Anlagegut / Inventar erfassen (%1)").arg(chart));
    setModal(true);
    setFixedWidth(width);

    // m_methodValue still holds its initial LINEAR here. Just the two accounts are taken from
    // these defaults; the useful life starts with the text set further down.
    const AssetsMethodDefaults defaults = AssetsRules::defaultsForMethod(m_methodValue, m_skr04);
    m_assetAccounts = RecurringRules::accountsOfType(accounts, QStringLiteral("ASSET"));
    m_expenseAccounts = RecurringRules::accountsOfType(accounts, QStringLiteral("EXPENSE"));
    // At opening an unlisted default gives way to a listed account. applyDefaultsForMethod does
    // not do this after a later change of method.
    m_assetAccountNumber = firstIfMissing(defaults.assetAccount, m_assetAccounts);
    m_expenseAccountNumber = firstIfMissing(defaults.expenseAccount, m_expenseAccounts);

    // Created without a parent; the scroll area made in dialogparts::frame takes it over.
    auto* content = new QWidget;
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 8, 0);
    form->setSpacing(14);

    // The proposed number can be edited. The number as fetched stays in m_fetchedNumber, so
    // buildAsset receives both.
    m_number = new QLineEdit(nextNumber);
    m_number->setObjectName(QStringLiteral("assetNumberEdit"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("assetNameEdit"));
    auto* numberField = dialogparts::labelled(QStringLiteral("Inventar-Nr."), m_number);
    numberField->setFixedWidth(160);
    auto* firstRow = new QWidget;
    auto* firstLayout = new QHBoxLayout(firstRow);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    firstLayout->setSpacing(12);
    firstLayout->addWidget(numberField);
    firstLayout->addWidget(
        dialogparts::labelled(QStringLiteral("Bezeichnung (z. B. Laptop, Schneideplotter)"),
                              m_name),
        1);
    form->addWidget(firstRow);

    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("assetCategoryBox"));
    // The code travels as item data. The handlers and redraw work with that code, so the wording
    // and order of the labels can change freely.
    for (const AssetsCodeLabel& c : AssetsRules::categories()) m_category->addItem(c.label, c.code);
    m_purchaseDate = new GermanDatePickerField(QStringLiteral("Anschaffungsdatum"), m_dateValue);
    m_purchaseDate->setObjectName(QStringLiteral("assetPurchaseDate"));
    m_purchaseDate->setAccessibleName(QStringLiteral("Anschaffungsdatum"));
    form->addWidget(dialogparts::row(
        {dialogparts::labelled(QStringLiteral("Kategorie"), m_category), m_purchaseDate}));

    m_net = new QLineEdit;
    m_net->setObjectName(QStringLiteral("assetNetEdit"));
    m_net->setPlaceholderText(QStringLiteral("z. B. 1299,00"));
    // A hint for on-screen keyboards, not a check: any text can still be typed and reaches
    // buildAsset as it stands.
    m_net->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_life = new QLineEdit(QStringLiteral("3"));
    m_life->setObjectName(QStringLiteral("assetLifeEdit"));
    form->addWidget(dialogparts::row(
        {dialogparts::labelled(QStringLiteral("Anschaffungskosten Netto (€)"), m_net),
         dialogparts::labelled(QStringLiteral("Nutzungsdauer (Jahre)"), m_life)}));

    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("assetMethodBox"));
    for (const AssetsCodeLabel& m : AssetsRules::methods()) m_method->addItem(m.label, m.code);
    form->addWidget(dialogparts::labelled(QStringLiteral("Abschreibungsmethode"), m_method));

    // Both account boxes stay empty until the redraw at the end of the constructor fills them.
    m_assetAccount = new AccountChoiceBox;
    m_assetAccount->setObjectName(QStringLiteral("assetAccountBox"));
    form->addWidget(
        dialogparts::labelled(QStringLiteral("Anlagenkonto (Wirtschaftsgut)"), m_assetAccount));
    m_expenseAccount = new AccountChoiceBox;
    m_expenseAccount->setObjectName(QStringLiteral("assetExpenseAccountBox"));
    form->addWidget(dialogparts::labelled(QStringLiteral("AfA-Aufwandskonto (Abschreibung)"),
                                          m_expenseAccount));

    m_notes = new QLineEdit;
    m_notes->setObjectName(QStringLiteral("assetNotesEdit"));
    form->addWidget(
        dialogparts::labelled(QStringLiteral("Bemerkung / Seriennummer (optional)"), m_notes));
    form->addStretch(1);

    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("assetCancel"));
    m_save = new QPushButton(QStringLiteral("Anlagegut speichern"));
    m_save->setObjectName(QStringLiteral("assetSave"));
    m_save->setIcon(symbolIcon(Symbol::Save, QColor(Qt::white), 18));
    dialogparts::frame(this, Symbol::InventoryBox,
                       QStringLiteral("Neues Anlagegut / Inventar erfassen (%1)").arg(chart),
                       content, cancel, m_save);

    connect(m_save, &QPushButton::clicked, this, &AssetDialog::submit);
    // Return walks down the form field by field. frame switches autoDefault off for both buttons,
    // so the same key press does not also click one of them.
    connect(m_number, &QLineEdit::returnPressed, this,
            [this] { AssetsRecurringScreen::focusAndScrollTo(m_name); });
    connect(m_name, &QLineEdit::returnPressed, this,
            [this] { AssetsRecurringScreen::focusAndScrollTo(m_net); });
    // Redraw disables the useful life for methods other than LINEAR, and a disabled field takes no
    // focus, so Return then jumps to the notes.
    connect(m_net, &QLineEdit::returnPressed, this, [this] {
        AssetsRecurringScreen::focusAndScrollTo(m_methodValue == QLatin1String("LINEAR") ? m_life
                                                                                         : m_notes);
    });
    connect(m_life, &QLineEdit::returnPressed, this,
            [this] { AssetsRecurringScreen::focusAndScrollTo(m_notes); });
    connect(m_notes, &QLineEdit::returnPressed, this, &AssetDialog::submit);

    // activated fires on a user's choice and not on setCurrentIndex, so the redraw at the end does
    // not call this handler again.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QString code = m_category->itemData(index).toString();
        if (code.isEmpty()) return;
        m_categoryValue = code;
        // A category brings its own useful life under LINEAR, replacing whatever was typed. Under
        // another method the life text is left alone.
        if (m_methodValue == QLatin1String("LINEAR")) {
            m_life->setText(QString::number(AssetsRules::categoryLife(code)));
        }
        redraw();
    });
    connect(m_method, &QComboBox::activated, this, [this](int index) {
        const QString code = m_method->itemData(index).toString();
        if (code.isEmpty()) return;
        m_methodValue = code;
        // Runs before redraw, which shows the account numbers this call sets.
        applyDefaultsForMethod(code);
        redraw();
    });
    connect(m_assetAccount, &QComboBox::activated, this, [this](int) {
        // An empty number leaves the earlier choice in place, and redraw then shows that choice
        // again.
        if (!m_assetAccount->currentNumber().isEmpty())
            m_assetAccountNumber = m_assetAccount->currentNumber();
        redraw();
    });
    connect(m_expenseAccount, &QComboBox::activated, this, [this](int) {
        if (!m_expenseAccount->currentNumber().isEmpty()) {
            m_expenseAccountNumber = m_expenseAccount->currentNumber();
        }
        redraw();
    });
    m_purchaseDate->setOnChanged([this](const QString& iso) {
        // An empty date is ignored: m_dateValue keeps the last date, and that is the one submit
        // stores.
        if (iso.isEmpty()) return;
        m_dateValue = iso;
        redraw();
    });

    // Has to run before the height is measured below, so that the size hint sees filled account
    // boxes.
    redraw();
    if (parent) {
        // The scroll area's own hint ignores its content; ask the content.
        const int wanted = content->sizeHint().height() + 150;
        // The 150 px are added for what surrounds the content. In a window 700 px high the limit
        // is 652, so a wanted 600 stays 600 and a wanted 800 becomes 652. In a window of 300 px
        // the floor of 320 applies.
        resize(width, std::min(wanted, std::max(320, parent->window()->height() - 48)));
    }
    m_name->setFocus();
}

// Replaces both accounts, including ones the user picked before, but draws nothing; the caller has
// to call redraw afterwards.
void AssetDialog::applyDefaultsForMethod(const QString& method) {
    const AssetsMethodDefaults defaults = AssetsRules::defaultsForMethod(method, m_skr04);
    // A method without a life text leaves the field as it is.
    if (defaults.usefulLifeText) m_life->setText(*defaults.usefulLifeText);
    // Straight to the method's accounts, listed or not: the box then shows them as extra entries.
    m_assetAccountNumber = defaults.assetAccount;
    m_expenseAccountNumber = defaults.expenseAccount;
}

// Copies from members to widgets, never back. The line edits keep their text, so a redraw loses
// nothing typed.
void AssetDialog::redraw() {
    const auto select = [](QComboBox* box, const QString& code) {
        // Keeps the index signals of the box quiet while its selection is set from code.
        const QSignalBlocker blocker(box);
        const int index = box->findData(code);
        // A code that is not in the box leaves the current selection standing instead of clearing
        // it.
        if (index >= 0) box->setCurrentIndex(index);
    };
    select(m_category, m_categoryValue);
    select(m_method, m_methodValue);
    // Disabling keeps the text, and submit passes it on for every method.
    m_life->setEnabled(m_methodValue == QLatin1String("LINEAR"));
    m_assetAccount->setChoices(m_assetAccounts, m_assetAccountNumber);
    m_expenseAccount->setChoices(m_expenseAccounts, m_expenseAccountNumber);
    m_purchaseDate->setValue(m_dateValue);
}

void AssetDialog::submit() {
    AssetsForm form;
    form.number = m_number->text();
    form.name = m_name->text();
    form.category = m_categoryValue;
    form.purchaseDate = m_dateValue;
    form.netText = m_net->text();
    form.usefulLifeText = m_life->text();
    form.method = m_methodValue;
    form.assetAccount = m_assetAccountNumber;
    form.expenseAccount = m_expenseAccountNumber;
    form.notes = m_notes->text();
    // No value means the form was refused. The dialog then stays open with all input for
    // correction.
    const std::optional<AssetItem> asset = AssetsRules::buildAsset(form, m_fetchedNumber);
    if (!asset) {
        MessageBar::showError(
            this, QStringLiteral("Bitte Bezeichnung und gültigen Nettobetrag eingeben."));
        return;
    }
    // A failed insert is shown and also leaves the dialog open, so the user can try again without
    // typing anew. accept is reached only when the asset is stored.
    try {
        m_db.insertAsset(*asset);
    } catch (const std::exception& e) {
        MessageBar::showError(this, textFormOf(e));
        return;
    }
    accept();
}

}  // namespace kassolto
