/*
 * Builds the form for a new account in one chart and stores the result. The type and rate
 * selectors write each choice into m_accountType and m_taxRate, while the text fields are read
 * only when the store button is clicked. storeAccount then derives the tax case from the rate,
 * inserts the account and closes the dialog on success. The database is held by reference and must
 * outlive the dialog.
 */
#include "screens/custom_account_dialog.h"

#include <sqlite3.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/message_bar.h"

namespace kassolto {

namespace {

// Puts a caption above an input and returns the box around both. The box has no parent yet; the
// layout it is added to gives it one, and with it an owner. The input gets the caption as its
// accessible name.
QWidget* labelled(const QString& text, QWidget* input) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(text, box);
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(themed(QStringLiteral("color: @caption;")));
    caption->setBuddy(input);
    input->setAccessibleName(text);
    layout->addWidget(caption);
    layout->addWidget(input);
    return box;
}

}  // namespace

CustomAccountDialog::CustomAccountDialog(DatabaseHelper& db, const QString& chartCode,
                                         QWidget* parent)
    : QDialog(parent), m_db(db), m_chartCode(chartCode) {
    setObjectName(QStringLiteral("customAccountDialog"));
    const QString title = QStringLiteral("Neues Sachkonto in %1 anlegen").arg(chartCode);
    setWindowTitle(title);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("customAccountTitle"));
    // The title contains the chart code, which plain text shows as it is instead of reading it as
    // markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(AppTheme::font(font(), 18, true));
    layout->addWidget(heading);

    auto* content = new QWidget(this);
    content->setFixedWidth(480);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);

    m_number = new QLineEdit;
    m_number->setObjectName(QStringLiteral("accountNumberInput"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("accountNameInput"));
    QWidget* numberBox = labelled(QStringLiteral("Kontonummer *"), m_number);
    numberBox->setFixedWidth(130);
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    first->addWidget(numberBox);
    first->addWidget(labelled(QStringLiteral("Kontobezeichnung *"), m_name), 1);
    rows->addLayout(first);

    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("accountTypeSelector"));
    const std::pair<const char*, QString> types[] = {
        {"REVENUE", QStringLiteral("Erlöskonto")},
        {"EXPENSE", QStringLiteral("Aufwandskonto")},
        {"BANK", QStringLiteral("Bankkonto")},
        {"CASH", QStringLiteral("Kassenkonto")},
        {"ASSET", QStringLiteral("Anlage- / Verrechnungskonto")},
    };
    // The German text is only for display; the code kept as item data is what gets stored.
    for (const auto& [value, text] : types) m_type->addItem(text, QString::fromLatin1(value));
    // Selects the row that matches the member's default, here "EXPENSE" in row 1, so that the
    // selector and the value to be stored agree from the start.
    m_type->setCurrentIndex(m_type->findData(m_accountType));
    // activated is sent only for a choice by the user, so the setCurrentIndex calls in this
    // constructor do not pass through these handlers.
    connect(m_type, &QComboBox::activated, this, [this](int row) {
        const QVariant value = m_type->itemData(row);
        if (value.isValid()) m_accountType = value.toString();
    });
    m_rate = new QComboBox;
    m_rate->setObjectName(QStringLiteral("taxRateSelector"));
    for (double rate : {19.0, 7.0, 0.0}) {
        // Shown without decimals, such as "19 %", while the item data keeps the number itself.
        m_rate->addItem(QStringLiteral("%1 %").arg(rate, 0, 'f', 0), rate);
    }
    // Row 0 is 19.0 and has to match the initial value of m_taxRate, because this call does not
    // set the member.
    m_rate->setCurrentIndex(0);
    connect(m_rate, &QComboBox::activated, this, [this](int row) {
        const QVariant value = m_rate->itemData(row);
        if (value.isValid()) m_taxRate = value.toDouble();
    });
    QWidget* rateBox = labelled(QStringLiteral("Standard-USt"), m_rate);
    rateBox->setFixedWidth(140);
    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    second->addWidget(labelled(QStringLiteral("Kontenart"), m_type), 1);
    second->addWidget(rateBox);
    rows->addLayout(second);

    m_euerLine = new QLineEdit(QStringLiteral("Anlage EÜR Zeile 37"));
    m_euerLine->setObjectName(QStringLiteral("euerLineInput"));
    rows->addWidget(labelled(QStringLiteral("Anlage-EÜR-Zuordnung (optional)"), m_euerLine));
    layout->addWidget(content);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("customAccountCancel"));
    m_cancel->setProperty(AppTheme::kOutlinedProperty, true);
    // Dialog buttons are auto-default otherwise, and Enter in a text field would then trigger one
    // of them. With both switched off, the account is stored only by using its button.
    m_cancel->setAutoDefault(false);
    m_store = new QPushButton(QStringLiteral("Sachkonto anlegen"), this);
    m_store->setObjectName(QStringLiteral("customAccountStore"));
    m_store->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_store);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_store, &QPushButton::clicked, this, [this] { storeAccount(); });
    m_number->setFocus();
}

// Of the rates offered here, 19 gives STANDARD, 7 gives REDUCED and 0 gives EXEMPT. The bounds lie
// below the first two, so no offered rate depends on an exact comparison of doubles.
QString CustomAccountDialog::taxCaseForRate(double rate) {
    if (rate >= 18) return QStringLiteral("STANDARD");
    if (rate >= 6) return QStringLiteral("REDUCED");
    return QStringLiteral("EXEMPT");
}

// The window below the dialog shows the reason, so the bar does not cover the dialog's buttons.
QWidget* CustomAccountDialog::messageTarget() { return parentWidget() ? parentWidget() : this; }

void CustomAccountDialog::storeAccount() {
    const QString number = m_number->text().trimmed();
    const QString name = m_name->text().trimmed();
    // Number and name are required, and spaces alone count as empty. The click then has no effect
    // and the dialog stays open without a message.
    if (number.isEmpty() || name.isEmpty()) return;
    try {
        m_db.insertCustomAccount(number, m_accountType, m_chartCode, m_euerLine->text().trimmed(),
                                 name, m_taxRate, taxCaseForRate(m_taxRate));
    } catch (const DatabaseError& error) {
        // SQLite keeps the primary result code in the low byte of an extended one. A violated
        // UNIQUE rule is 2067, and 2067 & 0xFF is 19, which is SQLITE_CONSTRAINT. Without the
        // mask, extended codes would miss this branch.
        if ((error.sqliteCode() & 0xFF) == SQLITE_CONSTRAINT) {
            MessageBar::showError(
                messageTarget(),
                QStringLiteral("Konto %1 ist in %2 bereits vorhanden.").arg(number, m_chartCode));
        } else {
            MessageBar::showError(messageTarget(), error.textForm());
        }
        return;
    } catch (const KassoltoError& error) {
        MessageBar::showError(messageTarget(), error.textForm());
        return;
    }
    // Reached only after the insert succeeded, so an accepted dialog means the account is stored.
    accept();
}

}  // namespace kassolto
