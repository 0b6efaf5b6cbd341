#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "models/account_item.h"
#include "models/asset_item.h"
#include "models/company_settings.h"
#include "models/journal_entry.h"

namespace kassolto {

// One EÜR line and account name.
struct EuerLineSummary {
    QString key;       // line + " – " + account name
    QString category;  // "INCOME" or "EXPENSE"
    double net = 0.0;
    int count = 0;
};

// One account and category of the EÜR.
struct EuerAccountDetailRow {
    QString accountNumber;
    QString accountName;
    QString euerLine;
    QString category;
    int count = 0;
    double net = 0.0;
    double tax = 0.0;
    double gross = 0.0;
};

struct EuerResult {
    std::vector<EuerAccountDetailRow> accountDetails;
    std::vector<EuerLineSummary> lines;
    double profitNet = 0.0;
    double totalExpenseNet = 0.0;
    double totalIncomeNet = 0.0;
};

// One Kennzahl of the UStVA.
struct UstvaLineSummary {
    QString code;
    QString description;
    double base = 0.0;
    double tax = 0.0;
};

struct UstvaResult {
    double inputTaxTotal = 0.0;
    std::vector<UstvaLineSummary> lines;  // 81, 86, 21, 46, 66, 83
    double payableAmount = 0.0;
    double vatOutputTotal = 0.0;
};

// One account of the trial balance (SuSa).
struct SusaAccountRow {
    QString accountNumber;
    QString accountName;
    double debitTotal = 0.0;
    double creditTotal = 0.0;
    double balance = 0.0;
};

// One month of the BWA.
struct BwaMonthRow {
    QString monthName;
    double revenue = 0.0;
    double materialCost = 0.0;
    double grossProfit = 0.0;
    double operatingCosts = 0.0;
    double operatingResult = 0.0;
};

// One value of the ELSTER transfer sheet.
struct ElsterFormField {
    QString sectionKey;  // USTVA, EUER_EINNAHMEN, EUER_AUSGABEN, EUER_ERGEBNIS, AVEUR
    QString codeLabel;
    QString label;
    QString hint;
    double value = 0.0;
    QString valueText;  // "1234,50"
    bool highlight = false;
};

// The four reports of computeReports, each the same as its own compute function gives.
struct ReportSet {
    EuerResult euer;
    UstvaResult ustva;
    std::vector<SusaAccountRow> susa;
    std::vector<BwaMonthRow> bwa;
};

// The tax and management reports over bookings the caller has already filtered, and the DATEV
// and ELSTER files made from them. Pure functions: no storage, no state, inputs untouched.
class ReportingService {
  public:
    static EuerResult computeEuer(const std::vector<AccountItem>& accounts,
                                  const std::vector<JournalEntry>& entries);
    static UstvaResult computeUstva(const std::vector<AccountItem>& accounts,
                                    const std::vector<JournalEntry>& entries);
    static std::vector<SusaAccountRow> computeSusa(const std::vector<AccountItem>& accounts,
                                                   const std::vector<JournalEntry>& entries);
    // Twelve rows, January first.
    static std::vector<BwaMonthRow> computeMonthlyBwa(const std::vector<AccountItem>& accounts,
                                                      int year,
                                                      const std::vector<JournalEntry>& entries);
    // The same two over bookings picked by address.
    static EuerResult computeEuerOf(const std::vector<AccountItem>& accounts,
                                    const JournalEntryRefs& entries);
    static std::vector<BwaMonthRow> computeMonthlyBwaOf(const std::vector<AccountItem>& accounts,
                                                        int year, const JournalEntryRefs& entries);

    // The bookings whose date begins "<year>-", by address and in list order.
    static JournalEntryRefs yearBookings(const std::vector<JournalEntry>& entries, int year);
    // EÜR, UStVA, SuSa and the BWA of the year in one pass over the bookings.
    static ReportSet computeReports(const std::vector<AccountItem>& accounts, int year,
                                    const JournalEntryRefs& entries);

    // The EÜR gives its lines and its three totals; its account rows are not read.
    static std::vector<ElsterFormField> computeElsterTransferSheet(
        const std::vector<AssetItem>& assets, const EuerResult& euer,
        const CompanySettings& settings, const std::vector<UstvaLineSummary>& ustvaLines, int year);

    // The ELSTER transfer XML: UTF-8 without BOM, LF line ends. createdAt is local time.
    static QByteArray buildElsterXml(const std::vector<ElsterFormField>& fields,
                                     const QString& periodCode, const QString& periodLabel,
                                     const CompanySettings& settings, int year,
                                     const QDateTime& createdAt);
    // Writes buildElsterXml to path, replacing the file only when the whole text is written;
    // returns the path. A failed write throws FileSystemError.
    static QString exportElsterXml(const std::vector<ElsterFormField>& fields,
                                   const QString& periodCode, const QString& periodLabel,
                                   const CompanySettings& settings, const QString& path, int year,
                                   const QDateTime& createdAt);

    // The DATEV EXTF Buchungsstapel of the bookings in list order, single-byte text. The
    // accounts tell revenue from expense bookings for the BU keys.
    static QByteArray buildDatevBuchungsstapelCsv(const std::vector<JournalEntry>& entries,
                                                  const std::vector<AccountItem>& accounts,
                                                  const CompanySettings& settings, int year,
                                                  const QDateTime& createdAt);
    static QString exportDatevBuchungsstapelCsv(const std::vector<JournalEntry>& entries,
                                                const std::vector<AccountItem>& accounts,
                                                const CompanySettings& settings,
                                                const QString& path, int year,
                                                const QDateTime& createdAt);
};

}  // namespace kassolto
