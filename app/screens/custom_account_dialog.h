#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kassolto {

class DatabaseHelper;

// Adds one custom account ("Sachkonto") to the given chart. Accepted once the account is
// stored; a refused store keeps the dialog open and shows the reason in the message bar of the
// window below it.
class CustomAccountDialog : public QDialog {
    Q_OBJECT
  public:
    CustomAccountDialog(DatabaseHelper& db, const QString& chartCode, QWidget* parent = nullptr);

    // 18 % and more: STANDARD, 6 % and more: REDUCED, else EXEMPT.
    static QString taxCaseForRate(double rate);

    QLineEdit* numberInput() const { return m_number; }
    QLineEdit* nameInput() const { return m_name; }
    QLineEdit* euerLineInput() const { return m_euerLine; }
    QComboBox* typeSelector() const { return m_type; }
    QComboBox* rateSelector() const { return m_rate; }
    QPushButton* storeButton() const { return m_store; }
    QPushButton* cancelButton() const { return m_cancel; }

  private:
    void storeAccount();
    QWidget* messageTarget();

    DatabaseHelper& m_db;
    QString m_chartCode;
    QString m_accountType = QStringLiteral("EXPENSE");
    double m_taxRate = 19.0;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_euerLine = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_rate = nullptr;
    QPushButton* m_store = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace kassolto
