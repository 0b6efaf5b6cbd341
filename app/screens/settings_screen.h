#pragma once

#include <memory>

#include "screens/section_screen.h"
#include "services/company_profile_extras.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kassolto {

class GermanDatePickerField;

// Section 8: the company master data, the five profile extras and the accounting choices.
// Nothing is stored before "Alle Einstellungen speichern"; custom accounts are added through
// their own dialog.
class SettingsScreen : public SectionScreen {
    Q_OBJECT
  public:
    explicit SettingsScreen(SectionArgs args, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // The unsaved selections (tests and the account dialog's chart).
    QString chartOfAccounts() const { return m_chartOfAccounts; }
    QString accountingMethod() const { return m_accountingMethod; }
    QString taxMode() const { return m_taxMode; }
    QString lockIsoDate() const { return m_lockIsoDate; }
    bool extrasLoaded() const { return m_extrasLoaded; }

  protected:
    void setSettings(const std::shared_ptr<const CompanySettings>& settings,
                     const std::shared_ptr<const std::vector<AccountItem>>& accounts) override;

  private:
    QWidget* buildCompanyCard();
    QWidget* buildAccountingCard();
    // A labelled input in its own column widget, returned through field.
    QLineEdit* makeInput(const QString& objectName, const QString& label, QWidget** field);
    // A labelled drop-down of (value, item text) pairs; a choice stores its value in target.
    QComboBox* makeSelector(const QString& objectName, const QString& label,
                            const std::vector<std::pair<QString, QString>>& items, QString* target,
                            QWidget** cell);

    void syncFromWidget();
    void loadExtras();
    void applyLoadedExtras(bool fillInputs);
    void saveSettings();
    void openAddAccountDialog();
    void refreshSelections();

    std::shared_ptr<const CompanySettings> m_shownSettings;
    CompanyProfileExtras m_extras = CompanyProfileExtras::defaults();
    bool m_extrasLoaded = false;
    QString m_chartOfAccounts;
    QString m_accountingMethod;
    QString m_taxMode;
    QString m_lockIsoDate;

    QLineEdit* m_companyCtrl = nullptr;
    QLineEdit* m_ownerCtrl = nullptr;
    QLineEdit* m_streetCtrl = nullptr;
    QLineEdit* m_zipCtrl = nullptr;
    QLineEdit* m_cityCtrl = nullptr;
    QLineEdit* m_taxCtrl = nullptr;
    QLineEdit* m_vatCtrl = nullptr;
    QLineEdit* m_leitwegCtrl = nullptr;
    QLineEdit* m_ibanCtrl = nullptr;
    QLineEdit* m_bicCtrl = nullptr;
    QLineEdit* m_bankNameCtrl = nullptr;
    QLineEdit* m_phoneCtrl = nullptr;
    QLineEdit* m_emailCtrl = nullptr;
    QLineEdit* m_websiteCtrl = nullptr;
    QLineEdit* m_footerLineCtrl = nullptr;

    QComboBox* m_chartSelector = nullptr;
    QComboBox* m_methodSelector = nullptr;
    QComboBox* m_taxModeSelector = nullptr;
    GermanDatePickerField* m_lockField = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_addAccountButton = nullptr;
    QLabel* m_accountCountLine = nullptr;
};

}  // namespace kassolto
