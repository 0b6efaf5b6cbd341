#pragma once

#include <QDate>
#include <QString>

#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/invoice_record.h"
#include "models/journal_entry.h"

namespace kassolto {

// Days, interest, totals, texts and the fee booking of a dunning letter, without widgets.
class DunningRules {
  public:
    static constexpr double kInterestRate = 8.62;

    // Calendar days from the due date (ISO yyyy-MM-dd) to today; 0 when not after it or not
    // a date. Counted in days, so a clock change between them costs nothing.
    static int overdueDays(const InvoiceRecord& invoice, const QDate& today);
    static double interest(double openAmount, int overdueDays, bool interestOn);
    static double total(double openAmount, double fee, double interest);
    // The fee as typed; 0 when it does not read.
    static double readFee(const QString& text);

    static QString levelEntry(int level);
    static QString feeTextForLevel(int level);
    static QString fileStem(int level);

    // The texts of the letter body; open and the dates come formatted.
    static QString defaultText(int level, const QString& number, const QString& issueGerman,
                               const QString& dueGerman, const QString& openText,
                               const QString& deadlineGerman);

    // moneyAccount: the bank account payments book on (MoneyAccounts), so the fee lands on
    // the same bank account as the invoice's payments.
    static JournalEntry feeBooking(const InvoiceRecord& invoice, const ContactRecord& contact,
                                   const CompanySettings& settings, double fee,
                                   const QString& moneyAccount, const QString& docNumber,
                                   const QString& today, const QString& createdAt);

    // The contact a document is written to when its own one is gone.
    static ContactRecord substituteCustomer(qint64 contactId);
};

}  // namespace kassolto
