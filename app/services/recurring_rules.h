#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/recurring_booking_item.h"

namespace kassolto {

// The amounts and tax case one posting of a template is booked with.
struct RecurringPostingAmounts {
    double net = 0.0;
    double tax = 0.0;
    double gross = 0.0;
    double rate = 0.0;
    QString taxCase;
};

// What the new-template dialog collected.
struct RecurringTemplateForm {
    QString title;
    QString grossText;
    QString interval = QStringLiteral("MONTHLY");
    QString firstDueDate;
    QString channel = QStringLiteral("BANK");
    bool income = false;
    double rate = 19.0;
    QString account;
};

struct RecurringTaxRateChoice {
    QString label;
    double rate;
};

// The rules of recurring booking templates, without storage or widgets.
class RecurringRules {
  public:
    enum class RowStatus { Paused, Due, Active };

    // Active and its next due date, compared as text, not after today.
    static bool isDue(const RecurringBookingItem& item, const QString& todayIso);
    // The next due date is a real yyyy-MM-dd date, the only form the journal takes.
    static bool hasReadableDueDate(const RecurringBookingItem& item);
    // The red line of a template the due run skipped for its date.
    static QString unreadableDueDateLine(const UnreadableDueDate& skipped);
    static RowStatus rowStatus(const RecurringBookingItem& item, const QString& todayIso);

    // STANDARD from 18 %, REDUCED from 6 %, else EXEMPT.
    static QString taxCaseForRate(double rate);
    // Small business: everything gross, untaxed. Otherwise rate and net as stored, the tax the
    // difference.
    static RecurringPostingAmounts postingAmounts(const RecurringBookingItem& item,
                                                  bool smallBusiness);

    // The first CASH (or BANK) account of the chart, else its first account; none for an empty
    // chart.
    static std::optional<AccountItem> moneyAccount(const std::vector<AccountItem>& accounts,
                                                   const QString& channel);

    // The telephone and internet account of the chart, or the first expense account when the
    // chart lacks it.
    static QString startAccount(const QString& chartCode,
                                const std::vector<AccountItem>& expenseAccounts);
    // current when it is among the choices (or there are none), else the first choice.
    static QString accountAmongChoices(const QString& current,
                                       const std::vector<AccountItem>& choices);
    static std::vector<AccountItem> accountsOfType(const std::vector<AccountItem>& accounts,
                                                   const QString& type);
    static std::vector<RecurringTaxRateChoice> taxRateChoices(bool smallBusiness);

    // The template to store, or nothing when the title is empty or the gross is not a positive
    // amount.
    static std::optional<RecurringBookingItem> buildTemplate(const RecurringTemplateForm& form,
                                                             bool smallBusiness);

    static QString intervalLabel(const QString& interval);
    static QString channelWord(const QString& channel);
};

}  // namespace kassolto
