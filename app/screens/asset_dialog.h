/*
 * Declares a form that receives accounts, settings, a proposed number and today's date once, at
 * construction, and afterwards works on its own copies of them; only the database is held by
 * reference.
 */
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kassolto {

class AccountChoiceBox;
class DatabaseHelper;
class GermanDatePickerField;

// The new-asset dialog of the register. Closes with Accepted once the asset is stored.
class AssetDialog : public QDialog {
    Q_OBJECT
  public:
    // width is fixed for the life of the dialog; parent also limits the height and may be null.
    AssetDialog(QWidget* parent, DatabaseHelper& db, const std::optional<CompanySettings>& settings,
                const std::vector<AccountItem>& accounts, const QString& nextNumber,
                const QString& todayIso, int width);

    // The accessors hand out widgets the dialog owns, so the pointers end with it.
    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* netEdit() const { return m_net; }
    QLineEdit* lifeEdit() const { return m_life; }
    QLineEdit* notesEdit() const { return m_notes; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* methodBox() const { return m_method; }
    AccountChoiceBox* assetAccountBox() const { return m_assetAccount; }
    AccountChoiceBox* expenseAccountBox() const { return m_expenseAccount; }
    GermanDatePickerField* purchaseDateField() const { return m_purchaseDate; }
    QPushButton* saveButton() const { return m_save; }

    // Does the same as the save button: on refused input or a failed insert the dialog stays open.
    void submit();

  private:
    void applyDefaultsForMethod(const QString& method);
    void redraw();

    DatabaseHelper& m_db;
    bool m_skr04 = false;
    // The number as proposed, kept apart from what the user makes of it in the field.
    QString m_fetchedNumber;
    std::vector<AccountItem> m_assetAccounts;
    std::vector<AccountItem> m_expenseAccounts;

    // These five values, not the boxes, decide what is saved.
    QString m_categoryValue = QStringLiteral("EDV");
    QString m_methodValue = QStringLiteral("LINEAR");
    QString m_dateValue;
    QString m_assetAccountNumber;
    QString m_expenseAccountNumber;

    QLineEdit* m_number = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_net = nullptr;
    QLineEdit* m_life = nullptr;
    QLineEdit* m_notes = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_method = nullptr;
    AccountChoiceBox* m_assetAccount = nullptr;
    AccountChoiceBox* m_expenseAccount = nullptr;
    GermanDatePickerField* m_purchaseDate = nullptr;
    QPushButton* m_save = nullptr;
};

}  // namespace kassolto
