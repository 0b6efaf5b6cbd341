/*
 * Collects the details of a new recurring booking and stores it. The working values, such as
 * m_income, m_accountNumber and m_rateValue, hold the state of the form: a handler changes one of
 * them and redraw() writes them back into the controls. Title and gross amount are the exception
 * and are read from their line edits on saving. submit() lets RecurringRules check and build the
 * template, inserts it, starts the due run and closes the dialog.
 */
#include "screens/recurring_template_dialog.h"

#include <QComboBox>
#include <QLabel>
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
#include "services/recurring_rules.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/message_bar.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// Each entry carries its value as item data. Handlers and redraw() work with that data and not
// with the index, so entries can be reordered or reworded without touching them.
QComboBox* choiceBox(std::initializer_list<std::pair<QString, QVariant>> entries) {
    auto* box = new QComboBox;
    for (const auto& [label, value] : entries) box->addItem(label, value);
    return box;
}

}  // namespace

// The database is held by reference and must outlive the dialog, while the account list is copied.
RecurringTemplateDialog::RecurringTemplateDialog(QWidget* parent, DatabaseHelper& db,
                                                 const std::optional<CompanySettings>& settings,
                                                 const std::vector<AccountItem>& accounts,
                                                 const QString& todayIso, int width)
    : QDialog(parent), m_db(db), m_today(todayIso), m_allAccounts(accounts) {
    setObjectName(QStringLiteral("recurringTemplateDialog"));
    setWindowTitle(QStringLiteral("Neue Dauerbuchung anlegen"));
    setModal(true);
    setFixedWidth(width);

    // Without settings the dialog assumes regular taxation and starts at 19 percent. A small
    // business starts at 0. This must be known before the rate box is filled, because the offered
    // rates depend on it.
    m_smallBusiness = settings && settings->taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    m_rateValue = m_smallBusiness ? 0.0 : 19.0;
    m_firstDue = todayIso;
    m_expenseAccounts = RecurringRules::accountsOfType(accounts, QStringLiteral("EXPENSE"));
    m_revenueAccounts = RecurringRules::accountsOfType(accounts, QStringLiteral("REVENUE"));
    // The start account comes from the expense list because m_income starts as false. Without
    // settings, SKR03 stands in as the chart of accounts.
    m_accountNumber = RecurringRules::startAccount(
        settings ? settings->chartOfAccounts : QStringLiteral("SKR03"), m_expenseAccounts);

    auto* content = new QWidget;
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 8, 0);
    form->setSpacing(14);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("recurringTitleEdit"));
    form->addWidget(dialogparts::labelled(
        QStringLiteral("Buchungstext (z. B. Miete Büro, Internet & Mobilfunk, Cloud-Hosting)"),
        m_title));

    m_direction = choiceBox({{QStringLiteral("Ausgabe (Abbuchung)"), false},
                             {QStringLiteral("Einnahme (Gutschrift)"), true}});
    m_direction->setObjectName(QStringLiteral("recurringDirectionBox"));
    m_channel = choiceBox({{QStringLiteral("Bankkonto"), QStringLiteral("BANK")},
                           {QStringLiteral("Kasse (Bar)"), QStringLiteral("CASH")}});
    m_channel->setObjectName(QStringLiteral("recurringChannelBox"));
    form->addWidget(
        dialogparts::row({dialogparts::labelled(QStringLiteral("Art"), m_direction),
                          dialogparts::labelled(QStringLiteral("Zahlweg"), m_channel)}));

    m_interval = choiceBox({{QStringLiteral("Monatlich"), QStringLiteral("MONTHLY")},
                            {QStringLiteral("Vierteljährlich"), QStringLiteral("QUARTERLY")},
                            {QStringLiteral("Halbjährlich"), QStringLiteral("HALF_YEARLY")},
                            {QStringLiteral("Jährlich"), QStringLiteral("YEARLY")}});
    m_interval->setObjectName(QStringLiteral("recurringIntervalBox"));
    m_dueDate = new GermanDatePickerField(QStringLiteral("Erste / Nächste Fälligkeit"), m_firstDue);
    m_dueDate->setObjectName(QStringLiteral("recurringDueDate"));
    m_dueDate->setAccessibleName(QStringLiteral("Erste / Nächste Fälligkeit"));
    form->addWidget(dialogparts::row(
        {dialogparts::labelled(QStringLiteral("Rhythmus"), m_interval), m_dueDate}));

    m_account = new AccountChoiceBox;
    m_account->setObjectName(QStringLiteral("recurringAccountBox"));
    // The third argument hands back the label above the box, which redraw() needs in order to
    // rename it when the direction changes.
    form->addWidget(
        dialogparts::labelled(QStringLiteral("Aufwandskonto"), m_account, &m_accountLabel));

    m_gross = new QLineEdit;
    m_gross->setObjectName(QStringLiteral("recurringGrossEdit"));
    m_gross->setPlaceholderText(QStringLiteral("z. B. 49,90"));
    m_gross->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_rate = new QComboBox;
    m_rate->setObjectName(QStringLiteral("recurringRateBox"));
    for (const RecurringTaxRateChoice& choice : RecurringRules::taxRateChoices(m_smallBusiness)) {
        m_rate->addItem(choice.label, choice.rate);
    }
    auto* rateField = dialogparts::labelled(QStringLiteral("Steuersatz"), m_rate);
    rateField->setFixedWidth(210);
    auto* amountRow = new QWidget;
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->setSpacing(12);
    amountLayout->addWidget(dialogparts::labelled(QStringLiteral("Bruttobetrag (€)"), m_gross), 1);
    amountLayout->addWidget(rateField);
    form->addWidget(amountRow);

    auto* info = new QWidget;
    info->setObjectName(QStringLiteral("recurringInfoBox"));
    info->setStyleSheet(themed(
        QStringLiteral("#recurringInfoBox { background: @primaryContainer; border: 1px solid "
                       "#BFDBFE; border-radius: 8px; }")));
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(12, 10, 12, 10);
    auto* infoIcon = new QLabel;
    infoIcon->setPixmap(
        symbolPixmap(Symbol::Autorenew, QColor::fromRgba(AppTheme::kOnPrimaryContainer), 20));
    infoLayout->addWidget(infoIcon, 0, Qt::AlignTop);
    auto* infoText = new QLabel(QStringLiteral(
        "Automatik aktiv: Fällige Termine werden bei jedem Programmstart sowie direkt beim "
        "Anlegen automatisch verbucht und fortgeschrieben."));
    infoText->setTextFormat(Qt::PlainText);
    infoText->setWordWrap(true);
    infoText->setStyleSheet(themed(QStringLiteral("color: @onPrimaryContainer;")));
    infoLayout->addWidget(infoText, 1);
    form->addWidget(info);
    form->addStretch(1);

    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("recurringCancel"));
    m_save = new QPushButton(QStringLiteral("Dauerbuchung speichern"));
    m_save->setObjectName(QStringLiteral("recurringSave"));
    m_save->setIcon(symbolIcon(Symbol::Save, QColor(Qt::white), 18));
    m_scroll =
        dialogparts::frame(this, Symbol::Autorenew, QStringLiteral("Neue Dauerbuchung anlegen"),
                           content, cancel, m_save);

    connect(m_save, &QPushButton::clicked, this, &RecurringTemplateDialog::submit);
    // Enter in the title moves on to the amount, and Enter in the amount saves.
    connect(m_title, &QLineEdit::returnPressed, this,
            [this] { AssetsRecurringScreen::focusAndScrollTo(m_gross); });
    connect(m_gross, &QLineEdit::returnPressed, this, &RecurringTemplateDialog::submit);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex(). That
    // is why redraw() can set the boxes without running these handlers again.
    connect(m_direction, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_direction->itemData(index);
        if (!value.isValid()) return;
        m_income = value.toBool();
        // choices() already returns the list of the new direction here, since m_income was set
        // just before. The first account of that list becomes the current one; with an empty list
        // the old number stays and redraw() passes it to accountAmongChoices(). The tax rate is
        // left alone.
        if (!choices().empty()) m_accountNumber = choices().front().accountNumber;
        redraw();
    });
    connect(m_channel, &QComboBox::activated, this, [this](int index) {
        const QString value = m_channel->itemData(index).toString();
        if (value.isEmpty()) return;
        m_channelValue = value;
        redraw();
    });
    connect(m_interval, &QComboBox::activated, this, [this](int index) {
        const QString value = m_interval->itemData(index).toString();
        if (value.isEmpty()) return;
        m_intervalValue = value;
        redraw();
    });
    connect(m_rate, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_rate->itemData(index);
        if (!value.isValid()) return;
        m_rateValue = value.toDouble();
        redraw();
    });
    connect(m_account, &QComboBox::activated, this, [this](int) {
        const QString number = m_account->currentNumber();
        if (number.isEmpty()) return;
        m_accountNumber = number;
        // Picking an account also adopts its default rate: with 19 selected, an account whose
        // default is 7 switches the rate to 7. A small business keeps its current rate.
        if (!m_smallBusiness) {
            for (const AccountItem& a : m_allAccounts) {
                if (a.accountNumber == number) m_rateValue = a.defaultTaxRate;
            }
        }
        redraw();
    });
    m_dueDate->setOnChanged([this](const QString& iso) {
        // An empty date is ignored, so m_firstDue keeps the last usable one and starts as today.
        if (iso.isEmpty()) return;
        m_firstDue = iso;
        redraw();
    });

    // Brings the controls in line with the starting values. It touches the boxes, the account
    // label and the date field, so all of them must exist by now.
    redraw();
    if (parent) {
        // The scroll area's own hint ignores its content; ask the content.
        const int wanted = content->sizeHint().height() + 150;
        // Takes the content's height plus 150, but at most the parent window's height less 48, and
        // that limit never drops below 320. With content of 600 and a window of 700, 750 is wanted
        // and 652 is used; the rest is reached by scrolling.
        resize(width, std::min(wanted, std::max(320, parent->window()->height() - 48)));
    }
    m_title->setFocus();
}

// Returns one of the two member lists by reference, picked by the current m_income. Set m_income
// first when the list of the new direction is needed.
const std::vector<AccountItem>& RecurringTemplateDialog::choices() const {
    return m_income ? m_revenueAccounts : m_expenseAccounts;
}

// Writes the working values into the controls. The account number is settled against the current
// list first, so that label, entries and selection all belong to the same direction.
void RecurringTemplateDialog::redraw() {
    m_accountNumber = RecurringRules::accountAmongChoices(m_accountNumber, choices());
    m_accountLabel->setText(m_income ? QStringLiteral("Erlöskonto")
                                     : QStringLiteral("Aufwandskonto"));
    m_account->setAccessibleName(m_accountLabel->text());
    m_account->setChoices(choices(), m_accountNumber);

    // Selects the entry whose data equals the value, with the box's signals blocked meanwhile. A
    // rate of 10.7 that is not offered is appended as "10,7 %" and found again on the next redraw,
    // so it is not added twice. The fallback suits numbers only; direction, channel and interval
    // match an entry because their values come from the same fixed set.
    const auto select = [](QComboBox* box, const QVariant& value) {
        const QSignalBlocker blocker(box);
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemData(i) == value) {
                box->setCurrentIndex(i);
                return;
            }
        }
        // A rate that is not offered (an account's own default) shows as its own entry.
        box->addItem(
            QStringLiteral("%1 %").arg(QLocale(QLocale::German).toString(value.toDouble())), value);
        box->setCurrentIndex(box->count() - 1);
    };
    select(m_direction, m_income);
    select(m_channel, m_channelValue);
    select(m_interval, m_intervalValue);
    select(m_rate, m_rateValue);
    m_dueDate->setValue(m_firstDue);
}

void RecurringTemplateDialog::submit() {
    RecurringTemplateForm form;
    form.title = m_title->text();
    form.grossText = m_gross->text();
    form.interval = m_intervalValue;
    form.firstDueDate = m_firstDue;
    form.channel = m_channelValue;
    form.income = m_income;
    form.rate = m_rateValue;
    form.account = m_accountNumber;
    const std::optional<RecurringBookingItem> item =
        RecurringRules::buildTemplate(form, m_smallBusiness);
    // No template means the input was not usable. The dialog stays open with everything typed so
    // far, and nothing has been stored.
    if (!item) {
        MessageBar::showError(
            this, QStringLiteral("Bitte Buchungstext und gültigen Bruttobetrag eingeben."));
        return;
    }
    try {
        m_db.insertRecurringBooking(*item);
    } catch (const std::exception& e) {
        MessageBar::showError(this, textFormOf(e));
        // Leaves before the due run and keeps the dialog open, so the user can try to save again.
        return;
    }
    // Stored: a second press must not store a second template, so close whatever the run does.
    try {
        // Uses the date passed in when the dialog was created, the same one that preset the first
        // due date.
        m_db.processDueRecurringBookings(m_today);
    } catch (const std::exception& e) {
        m_dueRunError = textFormOf(e);
    }
    accept();
}

}  // namespace kassolto
