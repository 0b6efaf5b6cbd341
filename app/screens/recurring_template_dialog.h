#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kassolto {

class AccountChoiceBox;
class DatabaseHelper;
class GermanDatePickerField;

// The new-template dialog of the recurring bookings. Saving stores the template and then books
// whatever is due up to today; once the template is stored the dialog closes with Accepted,
// whatever the due run does (its failure is kept for the screen to show).
class RecurringTemplateDialog : public QDialog {
    Q_OBJECT
  public:
    RecurringTemplateDialog(QWidget* parent, DatabaseHelper& db,
                            const std::optional<CompanySettings>& settings,
                            const std::vector<AccountItem>& accounts, const QString& todayIso,
                            int width);

    // The text form of the due run's failure after a stored template, '' when none.
    QString dueRunError() const { return m_dueRunError; }

    QLineEdit* titleEdit() const { return m_title; }
    QLineEdit* grossEdit() const { return m_gross; }
    QComboBox* directionBox() const { return m_direction; }
    QComboBox* channelBox() const { return m_channel; }
    QComboBox* intervalBox() const { return m_interval; }
    QComboBox* rateBox() const { return m_rate; }
    AccountChoiceBox* accountBox() const { return m_account; }
    QLabel* accountLabel() const { return m_accountLabel; }
    GermanDatePickerField* dueDateField() const { return m_dueDate; }
    QPushButton* saveButton() const { return m_save; }

    void submit();

  private:
    const std::vector<AccountItem>& choices() const;
    void redraw();

    DatabaseHelper& m_db;
    bool m_smallBusiness = false;
    QString m_today;
    std::vector<AccountItem> m_expenseAccounts;
    std::vector<AccountItem> m_revenueAccounts;
    std::vector<AccountItem> m_allAccounts;

    // Working values.
    QString m_intervalValue = QStringLiteral("MONTHLY");
    QString m_firstDue;
    QString m_channelValue = QStringLiteral("BANK");
    bool m_income = false;
    double m_rateValue = 19.0;
    QString m_accountNumber;
    QString m_dueRunError;

    QScrollArea* m_scroll = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_gross = nullptr;
    QComboBox* m_direction = nullptr;
    QComboBox* m_channel = nullptr;
    QComboBox* m_interval = nullptr;
    QComboBox* m_rate = nullptr;
    AccountChoiceBox* m_account = nullptr;
    QLabel* m_accountLabel = nullptr;
    GermanDatePickerField* m_dueDate = nullptr;
    QPushButton* m_save = nullptr;
};

}  // namespace kassolto
