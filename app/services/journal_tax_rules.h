#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"

namespace kassolto {

// The split of a typed amount into net, tax and gross, each rounded to cents.
struct AmountSplit {
    double gross = 0.0;
    double net = 0.0;
    double rate = 0.0;  // percent
    double tax = 0.0;

    // A huge input can overflow; such a split counts as an unreadable amount.
    bool isFinite() const;
};

// How the automatic tax key was chosen: the German explanation and the tax case.
struct TaxResolution {
    QString reason;
    QString taxCase;
};

// The debit and credit account the entry form proposes.
struct DefaultAccounts {
    QString debit;
    QString credit;
};

// Tax keys, rates, labels, the amount split and the automatic accounts of the booking form.
// Everything reads only the lists and settings handed in.
class JournalTaxRules {
  public:
    static double taxRateForCase(const QString& taxCase);
    // "19 % Regelsteuersatz", ...; "0 % Steuerfrei / Ohne" for any unknown value.
    static QString taxCaseLabel(const QString& taxCase);
    // The five tax keys of the entry form in their order, with the form's texts.
    static const std::vector<std::pair<QString, QString>>& formTaxKeys();

    // Works on the absolute value of amount (the direction lies in debit and credit).
    static AmountSplit computeSplit(const QString& taxCase, bool grossInput, double amount);

    static bool isSmallBusiness(const CompanySettings* settings);
    static bool isSkr04(const CompanySettings* settings);

    // The first account with exactly that number.
    static const AccountItem* findAccount(const std::vector<AccountItem>& accounts,
                                          const std::optional<QString>& number);

    // Debit and credit for a booking type (EXPENSE, INCOME, anything else = TRANSFER) and a
    // journal; nothing when no accounts are loaded.
    static std::optional<DefaultAccounts> defaultAccounts(const std::vector<AccountItem>& accounts,
                                                          const CompanySettings* settings,
                                                          const QString& bookingType,
                                                          const QString& channel);

    // The tax key that follows from the two accounts; direction is the booking type when the
    // entry form asks, none for the edit dialog.
    static TaxResolution resolveAutomaticTaxForAccounts(
        const std::vector<AccountItem>& accounts, const CompanySettings* settings,
        const std::optional<QString>& creditNumber, const std::optional<QString>& debitNumber,
        const std::optional<QString>& direction = std::nullopt);
};

}  // namespace kassolto
