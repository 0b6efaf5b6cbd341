#pragma once

#include <QDialog>
#include <optional>

#include "models/contact_record.h"
#include "services/contacts_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kassolto {

class DatabaseHelper;

// Creates a customer or supplier, or edits one. Closes with Accepted once the contact is
// stored; a refused store keeps it open with all inputs and the reason in its message bar.
class ContactDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kWidth = 700;

    // existing: none for a new contact, which starts with firstNumber.
    ContactDialog(QWidget* parent, DatabaseHelper& db, std::optional<ContactRecord> existing,
                  const QString& firstNumber = QString());

    ContactsForm::Inputs inputs() const;
    const QString& contactType() const { return m_type; }
    // The inputs by their labels' order, for tests: 0 number, 1 payment term, 2 company,
    // 3 first name, 4 last name, 5 street, 6 zip, 7 city, 8 country, 9 VAT id, 10 tax number,
    // 11 routing id, 12 e-mail, 13 IBAN.
    QLineEdit* input(int which) const;
    QComboBox* typeSelector() const { return m_typeBox; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString title() const;

    void save();

  private:
    void typeChosen(int row);

    DatabaseHelper& m_db;
    std::optional<ContactRecord> m_existing;
    QString m_type;
    QComboBox* m_typeBox = nullptr;
    std::vector<QLineEdit*> m_inputs;
    QLabel* m_title = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace kassolto
