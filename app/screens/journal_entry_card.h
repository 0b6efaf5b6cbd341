#pragma once

#include <QFrame>
#include <QString>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kassolto {

class Clock;
class ElidedLabel;
class GermanDatePickerField;
class JournalFormController;
class SearchableAccountField;

// The booking entry card of the journal: header with booking type, lock choice and number
// preview, the two rows of fields, the info line and the offer banner. It shows the state of
// its JournalFormController and reports the user's actions to it; programmatic updates run
// under signal blockers, so only the user's own changes reach the controller.
class JournalEntryCard : public QFrame {
    Q_OBJECT
  public:
    JournalEntryCard(JournalFormController& form, std::shared_ptr<const Clock> clock,
                     QWidget* parent = nullptr);
    ~JournalEntryCard() override;

    // Takes over the controller's state.
    void refresh();

    // Focus a field and scroll it into view.
    void focusDescription();
    void focusAmount();
    static void focusAndScrollTo(QWidget* target);

    // The controls, for the screen's tests and tools.
    QAbstractButton* bookingTypeButton(const QString& bookingType) const;
    QAbstractButton* lockChip() const;
    QLabel* numberPreview() const { return m_numberPreview; }
    QLabel* smallBusinessBadge() const { return m_smallBusinessBadge; }
    GermanDatePickerField* dateField() const { return m_dateField; }
    QComboBox* channelCombo() const { return m_channelCombo; }
    SearchableAccountField* debitField() const { return m_debitField; }
    SearchableAccountField* creditField() const { return m_creditField; }
    QComboBox* contactCombo() const { return m_contactCombo; }
    QWidget* contactBox() const { return m_contactBox; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QComboBox* taxCombo() const { return m_taxCombo; }
    QAbstractButton* grossNetChip() const;
    ElidedLabel* amountLabel() const { return m_amountLabel; }
    QLineEdit* amountEdit() const { return m_amount; }
    QAbstractButton* receiptButton() const;
    QAbstractButton* saveButton() const;
    QWidget* infoLine() const { return m_infoLine; }
    ElidedLabel* reasonLabel() const { return m_reason; }
    QLabel* splitLabel() const { return m_split; }
    QFrame* banner() const { return m_banner; }
    ElidedLabel* bannerText() const { return m_bannerText; }
    QAbstractButton* bannerButton() const;

  signals:
    void saveRequested();
    void receiptRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildHeader();
    QWidget* buildRow1();
    QWidget* buildRow2();
    QWidget* buildInfoLine();
    QWidget* buildBanner();
    void refreshContacts();
    void fitTaxComboToChoice();

    JournalFormController& m_form;
    std::shared_ptr<const Clock> m_clock;

    QButtonGroup* m_typeGroup = nullptr;
    QPushButton* m_lockChip = nullptr;
    QLabel* m_numberPreview = nullptr;
    QLabel* m_smallBusinessBadge = nullptr;
    GermanDatePickerField* m_dateField = nullptr;
    QComboBox* m_channelCombo = nullptr;
    SearchableAccountField* m_debitField = nullptr;
    SearchableAccountField* m_creditField = nullptr;
    QWidget* m_contactBox = nullptr;
    QComboBox* m_contactCombo = nullptr;
    const void* m_contactsShown = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_taxCombo = nullptr;
    QPushButton* m_grossChip = nullptr;
    ElidedLabel* m_amountLabel = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_receiptButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QWidget* m_infoLine = nullptr;
    QLabel* m_sparkle = nullptr;
    ElidedLabel* m_reason = nullptr;
    QLabel* m_split = nullptr;
    QFrame* m_banner = nullptr;
    ElidedLabel* m_bannerText = nullptr;
    QPushButton* m_bannerButton = nullptr;
};

}  // namespace kassolto
