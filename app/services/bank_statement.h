#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

#include "models/company_settings.h"
#include "models/invoice_record.h"
#include "models/journal_entry.h"

namespace kassolto {

// Reading of bank statements and their matching against open invoices, free of widgets.
namespace bank {

struct BankStatementRow {
    QString date;  // yyyy-MM-dd
    QString name;
    QString purpose;
    double amount = 0.0;  // signed, cents; positive = money in
    bool selected = true;
    std::optional<qint64> invoiceId;
    QString matchType = QStringLiteral("NONE");  // NONE, EXACT, AMOUNT, MANUAL
    QString counterAccount;
    double taxRate = 19.0;
    QString taxCase = QStringLiteral("STANDARD");
    // Set when the row names an open invoice but pays more than is open: the open amount.
    std::optional<double> overpaidOpen;
    bool operator==(const BankStatementRow&) const = default;
};

struct StatementOptions {
    bool smallBusiness = false;
    QString defaultIncomeAccount = QStringLiteral("8400");
    QString defaultExpenseAccount = QStringLiteral("4930");
    int fiscalYear = 0;
    QString today;  // yyyy-MM-dd
};

struct StatementResult {
    std::vector<BankStatementRow> rows;
    int skippedWithoutAmount = 0;  // lines after the header that gave no amount
    int skippedBadDate = 0;        // lines whose date is no real calendar day
};

// Automatic matching of one row: an open invoice of the row's direction not yet taken, whose
// number (4+ characters) occurs in matchText (EXACT), else whose open amount is within 0.01
// (AMOUNT); either only when the row pays no more than is open. A found invoice joins taken.
// A row that names an invoice but pays more matches nothing and reports that invoice's open
// amount.
struct MatchResult {
    std::optional<qint64> invoiceId;
    QString matchType = QStringLiteral("NONE");
    std::optional<double> overpaidOpen;
};
MatchResult matchOpenInvoice(const QString& lowerMatchText, double absAmount, bool moneyIn,
                             const std::vector<InvoiceRecord>& openInvoices,
                             std::set<qint64>& taken);

// Invoices a row of that direction may pay: money in INVOICE, money out every other type.
bool invoiceFitsDirection(const InvoiceRecord& invoice, bool moneyIn);

// Whether a row of that absolute amount may pay an invoice with that open amount, of which
// other rows already assign the given sum: a payment is never more than is open.
bool amountFitsOpen(double absAmount, double openAmount, double assignedElsewhere = 0.0);

// The sum the selected rows other than the one at index assign to the invoice.
double assignedByOtherRows(const std::vector<BankStatementRow>& rows, size_t index,
                           qint64 invoiceId);

// The statement's rows from its decoded text. Among the header lines found in the first 15
// lines and, per line, the amount columns and the credit/debit pair, the choice that yields
// the most amounts wins; ties go to the earlier line, then the leftmost column.
StatementResult readBankStatement(const QString& text, const StatementOptions& options,
                                  const std::vector<InvoiceRecord>& openInvoices);

// The file line's skip notes (" · <k> Zeilen ohne Betrag übersprungen" …), empty when none.
QString skippedNote(const StatementResult& result);

// The direct journal entry of a row without invoice; docNumber left empty to be drawn. Its text
// is cut to the import's limit; textCut (when given) tells whether it was.
JournalEntry directBookingEntry(const BankStatementRow& row, bool smallBusiness,
                                const QString& moneyAccount, const QString& channel,
                                const QString& createdAt, bool* textCut = nullptr);

}  // namespace bank
}  // namespace kassolto
