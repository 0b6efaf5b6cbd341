/*
 * Works out booking defaults from the account list and company settings handed in: the proposed
 * debit and credit account, the tax case that follows from two accounts, and the net, tax and
 * gross of an amount. Tax cases are plain strings; taxRateForCase turns one into the percentage
 * computeSplit uses, and taxCaseLabel into the text that ends an automatic-account explanation.
 * Apart from one constant table the methods keep no state between calls. Account lookups return
 * pointers into the caller's vector, so they hold only while that vector is unchanged.
 */
#include "services/journal_tax_rules.h"

#include <cmath>

#include "models/money.h"
#include "models/umlaut_repair.h"

namespace kassolto {

namespace {

// Null counts as not a money account, so a failed findAccount result can be passed in directly.
bool isMoneyType(const AccountItem* account) {
    return account && (account->accountType == QLatin1String("BANK") ||
                       account->accountType == QLatin1String("CASH"));
}

// The first match in list order wins; without a match the first account of the list stands in,
// whatever its type. Null comes back only for an empty list, and defaultAccounts relies on that
// when it dereferences the results.
template <typename Pred>
const AccountItem* firstOr(const std::vector<AccountItem>& accounts, Pred pred) {
    for (const AccountItem& account : accounts) {
        if (pred(account)) return &account;
    }
    return accounts.empty() ? nullptr : &accounts.front();
}

}  // namespace

bool AmountSplit::isFinite() const {
    return std::isfinite(gross) && std::isfinite(net) && std::isfinite(rate) && std::isfinite(tax);
}

// Zero also covers unknown cases, which sends computeSplit down its untaxed branch.
double JournalTaxRules::taxRateForCase(const QString& taxCase) {
    if (taxCase == QLatin1String("STANDARD")) return 19.0;
    if (taxCase == QLatin1String("REDUCED")) return 7.0;
    return 0.0;
}

QString JournalTaxRules::taxCaseLabel(const QString& taxCase) {
    if (taxCase == QLatin1String("STANDARD")) return QStringLiteral("19 % Regelsteuersatz");
    if (taxCase == QLatin1String("REDUCED")) return QStringLiteral("7 % Ermäßigt");
    if (taxCase == QLatin1String("KLEINUNTERNEHMER")) return QStringLiteral("0 % § 19 UStG");
    if (taxCase == QLatin1String("REVERSE_CHARGE")) return QStringLiteral("0 % Reverse Charge");
    return QStringLiteral("0 % Steuerfrei / Ohne");
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<std::pair<QString, QString>>& JournalTaxRules::formTaxKeys() {
    static const std::vector<std::pair<QString, QString>> keys = {
        {QStringLiteral("STANDARD"), QStringLiteral("19 % USt / VSt (Regel)")},
        {QStringLiteral("REDUCED"), QStringLiteral("7 % USt / VSt (Ermäßigt)")},
        {QStringLiteral("KLEINUNTERNEHMER"), QStringLiteral("0 % § 19 UStG (Kleinunternehmer)")},
        {QStringLiteral("REVERSE_CHARGE"), QStringLiteral("0 % Reverse Charge (§ 13b UStG)")},
        {QStringLiteral("EXEMPT"), QStringLiteral("0 % Steuerfrei / Ohne USt")},
    };
    return keys;
}

AmountSplit JournalTaxRules::computeSplit(const QString& taxCase, bool grossInput, double amount) {
    const double rate = taxRateForCase(taxCase);
    const double x = std::fabs(amount) + 0.0;  // -0 counts as 0
    const double b = money::roundCents(x);
    AmountSplit split;
    if (rate > 0) {
        if (grossInput) {
            // Tax is the difference from gross, not a separately rounded share, so net and tax add
            // up to the cent: 10.00 at 19 % gives net 8.40 (from 8.4034) and tax 1.60.
            split.net = money::roundCents(b / (rate / 100.0 + 1.0));
            split.tax = money::roundCents(b - split.net);
            split.gross = b;
        } else {
            // Here the net input stays fixed and gross is the sum: 10.01 at 7 % gives tax 0.70
            // (from 0.7007) and gross 10.71.
            split.tax = money::roundCents(rate / 100.0 * b);
            split.gross = money::roundCents(b + split.tax);
            split.net = b;
        }
        split.rate = rate;
    } else {
        split.gross = b;
        split.net = b;
        split.tax = 0.0;
        split.rate = 0.0;
    }
    return split;
}

bool JournalTaxRules::isSmallBusiness(const CompanySettings* settings) {
    return settings && settings->taxMode == QLatin1String("KLEINUNTERNEHMER_19");
}

bool JournalTaxRules::isSkr04(const CompanySettings* settings) {
    return settings && settings->chartOfAccounts == QLatin1String("SKR04");
}

const AccountItem* JournalTaxRules::findAccount(const std::vector<AccountItem>& accounts,
                                                const std::optional<QString>& number) {
    if (!number) return nullptr;
    for (const AccountItem& account : accounts) {
        if (account.accountNumber == *number) return &account;
    }
    return nullptr;
}

std::optional<DefaultAccounts> JournalTaxRules::defaultAccounts(
    const std::vector<AccountItem>& accounts, const CompanySettings* settings,
    const QString& bookingType, const QString& channel) {
    if (accounts.empty()) return std::nullopt;
    const bool smallBusiness = isSmallBusiness(settings);
    const bool skr04 = isSkr04(settings);
    const auto ofType = [](const AccountItem& a, const char* type) {
        return a.accountType == QLatin1String(type);
    };

    const AccountItem* cash =
        firstOr(accounts, [&](const AccountItem& a) { return ofType(a, "CASH"); });
    const AccountItem* bank =
        firstOr(accounts, [&](const AccountItem& a) { return ofType(a, "BANK"); });
    const AccountItem* revenue = firstOr(accounts, [&](const AccountItem& a) {
        if (!ofType(a, "REVENUE")) return false;
        // Number and tax case rank equally: whichever matching account comes first in the list
        // wins.
        if (smallBusiness) {
            return a.accountNumber == QLatin1String(skr04 ? "4185" : "8195") ||
                   a.taxCase == QLatin1String("KLEINUNTERNEHMER");
        }
        return a.taxCase == QLatin1String("STANDARD");
    });
    const AccountItem* expense = firstOr(accounts, [&](const AccountItem& a) {
        if (!ofType(a, "EXPENSE")) return false;
        if (!smallBusiness) return true;
        return skr04 ? (a.accountNumber == QLatin1String("6815") ||
                        a.accountNumber == QLatin1String("5200"))
                     : (a.accountNumber == QLatin1String("4930") ||
                        a.accountNumber == QLatin1String("3200"));
    });
    // Any channel other than CASH means bank. The dereferences below hold because an empty list
    // has already returned.
    const AccountItem* money = channel == QLatin1String("CASH") ? cash : bank;

    if (bookingType == QLatin1String("INCOME")) {
        return DefaultAccounts{money->accountNumber, revenue->accountNumber};
    }
    if (bookingType == QLatin1String("EXPENSE")) {
        return DefaultAccounts{expense->accountNumber, money->accountNumber};
    }
    // A transfer ignores the channel and proposes bank as debit and cash as credit.
    return DefaultAccounts{bank->accountNumber, cash->accountNumber};
}

// The credit number comes before the debit number, and both have the same type, so a swapped call
// still compiles. The order of the checks matters: a transfer wins over the small-business rule,
// which wins over the account's own tax case.
TaxResolution JournalTaxRules::resolveAutomaticTaxForAccounts(
    const std::vector<AccountItem>& accounts, const CompanySettings* settings,
    const std::optional<QString>& creditNumber, const std::optional<QString>& debitNumber,
    const std::optional<QString>& direction) {
    const AccountItem* debit = findAccount(accounts, debitNumber);
    const AccountItem* credit = findAccount(accounts, creditNumber);
    const TaxResolution transit{
        QStringLiteral("Geldtransit / Umbuchung: automatisch 0 % ohne Steuer"),
        QStringLiteral("EXEMPT")};
    if (direction && *direction == QLatin1String("TRANSFER")) return transit;
    if (isMoneyType(debit) && isMoneyType(credit)) return transit;

    // If neither side is a money account, the debit side decides. The pointer stays null when no
    // account was found or the only one found is a money account.
    const AccountItem* taxAccount = nullptr;
    if (debit && !isMoneyType(debit)) {
        taxAccount = debit;
    } else if (credit && !isMoneyType(credit)) {
        taxAccount = credit;
    }

    if (isSmallBusiness(settings)) {
        if (taxAccount && taxAccount->accountType == QLatin1String("REVENUE")) {
            return {QStringLiteral("§ 19 UStG aktiv: Einnahme automatisch ohne USt"),
                    QStringLiteral("KLEINUNTERNEHMER")};
        }
        return {QStringLiteral("§ 19 UStG aktiv: kein Vorsteuerabzug (0 %)"),
                QStringLiteral("EXEMPT")};
    }
    if (!taxAccount) {
        return {QStringLiteral("Neutrales Konto: 0 % ohne Steuer"), QStringLiteral("EXEMPT")};
    }
    return {QStringLiteral("Automatikkonto ") + taxAccount->accountNumber + QStringLiteral(" (") +
                fixUmlautEncoding(taxAccount->name) + QStringLiteral("): ") +
                taxCaseLabel(taxAccount->taxCase),
            taxAccount->taxCase};
}

}  // namespace kassolto
