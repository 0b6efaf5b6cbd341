#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/journal_entry.h"
#include "services/journal_suggestions.h"
#include "services/journal_tax_rules.h"

namespace kassolto {

class Clock;

// The state of the journal's booking entry form and every change the form goes through: what
// the load sets, what a user's choice runs (default accounts, automatic tax key, suggestions),
// what a save takes and what it clears. The widgets only show this state and report the
// user's actions; they never change it themselves.
class JournalFormController : public QObject {
    Q_OBJECT
  public:
    // Where the focus goes after a refused save.
    enum class Field { None, Description, Amount };

    struct Refusal {
        QString message;
        Field focus = Field::None;
    };

    struct LoadedData {
        std::shared_ptr<const CompanySettings> settings;
        std::shared_ptr<const std::vector<JournalEntry>> entries;
        std::shared_ptr<const std::vector<AccountItem>> accounts;
        std::shared_ptr<const std::vector<ContactRecord>> contacts;
        QString nextDocNumber;
    };

    explicit JournalFormController(QString today, QObject* parent = nullptr);

    // --- the load ---
    void applyLoad(LoadedData data);
    const CompanySettings* settings() const { return m_data.settings.get(); }
    const std::vector<AccountItem>& accounts() const;
    const std::vector<ContactRecord>& contacts() const;
    const std::shared_ptr<const std::vector<JournalEntry>>& entries() const {
        return m_data.entries;
    }
    const LoadedData& data() const { return m_data; }
    // "SKR03" while no settings are loaded.
    QString chart() const;
    bool isSmallBusiness() const { return JournalTaxRules::isSmallBusiness(settings()); }

    // --- the user's actions ---
    void chooseBookingType(const QString& bookingType);
    void chooseChannel(const QString& channel);
    void pickDebitAccount(const QString& number);
    void pickCreditAccount(const QString& number);
    void chooseTaxKey(const QString& taxCase);
    void toggleGrossInput();
    void setLockImmediately(bool on);
    void setBookingDate(const QString& isoDate);
    // A change the user made in the booking text; looks for an offer.
    void editDescription(const QString& text);
    void editAmount(const QString& text);
    void takeOffer();
    void selectContact(std::optional<qint64> contactId);
    void setReceipt(qint64 documentId, const QString& fileName);

    // --- state ---
    QString bookingIsoDate() const { return m_bookingIsoDate; }
    QString channel() const { return m_channel; }
    QString bookingType() const { return m_bookingType; }
    std::optional<QString> debitAccount() const { return m_debitAccount; }
    std::optional<QString> creditAccount() const { return m_creditAccount; }
    QString taxCase() const { return m_taxCase; }
    QString taxReason() const { return m_taxReason; }
    bool grossInput() const { return m_grossInput; }
    std::optional<qint64> contactId() const { return m_contactId; }
    std::optional<qint64> receiptDocumentId() const { return m_receiptDocumentId; }
    std::optional<QString> receiptFileName() const { return m_receiptFileName; }
    bool lockImmediately() const { return m_lockImmediately; }
    QString nextDocNumber() const { return m_data.nextDocNumber; }
    const std::optional<JournalEntry>& suggestedEntry() const { return m_suggestedEntry; }
    QString description() const { return m_description; }
    QString amountText() const { return m_amountText; }

    // The typed amount; none when it does not read as a finite number or its split would not
    // be finite.
    std::optional<double> amount() const;
    AmountSplit split() const;
    // The info line shows the split only for an amount above 0 (a negative one is saved by
    // its absolute value, but shows no split).
    bool showsSplit() const;
    bool showsInfoLine() const;

    // --- saving ---
    // The first failing check (amount, accounts, text), none when the form may be saved.
    std::optional<Refusal> checkBeforeSave() const;
    // The form's date as yyyy-MM-dd; today when it is no date.
    QString bookingDateForSave(const Clock& clock) const;
    JournalEntry newEntry(const QString& docNumber, const QString& bookingDate,
                          const QString& createdAt) const;
    // One save at a time: false while another one runs.
    bool beginSave();
    void endSave();
    bool isSaving() const { return m_saving; }
    // The insert went through: text, amount, receipt and offer are cleared.
    void bookingSaved();

  signals:
    // Any part of the state changed; the widgets take it over.
    void changed();

  private:
    void applyDefaultAccountSuggestion();
    void applyTaxFromCurrentAccounts();

    LoadedData m_data;
    JournalSuggestions m_suggestions;

    QString m_bookingIsoDate;
    QString m_channel = QStringLiteral("BANK");
    QString m_bookingType = QStringLiteral("EXPENSE");
    std::optional<QString> m_debitAccount;
    std::optional<QString> m_creditAccount;
    QString m_taxCase = QStringLiteral("STANDARD");
    QString m_taxReason;
    bool m_grossInput = true;
    std::optional<qint64> m_contactId;
    std::optional<qint64> m_receiptDocumentId;
    std::optional<QString> m_receiptFileName;
    bool m_lockImmediately = false;
    std::optional<JournalEntry> m_suggestedEntry;
    QString m_description;
    QString m_amountText;
    bool m_saving = false;
};

}  // namespace kassolto
