#include "services/invoice_payment_rules.h"

#include <algorithm>

#include "models/money.h"

namespace kassolto {

namespace {

const AccountItem* firstOfType(const std::vector<AccountItem>& accounts, const QString& type) {
    for (const AccountItem& a : accounts) {
        if (a.accountType == type) return &a;
    }
    return nullptr;
}

const AccountItem* firstRevenueWithCase(const std::vector<AccountItem>& accounts,
                                        const QString& taxCase) {
    for (const AccountItem& a : accounts) {
        if (a.accountType == QLatin1String("REVENUE") && a.taxCase == taxCase) return &a;
    }
    return nullptr;
}

}  // namespace

QString InvoicePaymentRules::noActiveAccountMessage(const QString& chartCode) {
    return QStringLiteral("Im Kontenrahmen %1 ist kein aktives Konto vorhanden.").arg(chartCode);
}

InvoicePaymentPlan InvoicePaymentRules::plan(const InvoiceRecord& invoice, const QString& channel,
                                             double amount, const QString& taxMode,
                                             const std::vector<AccountItem>& accounts) {
    InvoicePaymentPlan p;
    p.newPaidAmount = money::roundCents(invoice.paidAmount + amount);
    p.newStatus = p.newPaidAmount + money::kWideTolerance >= invoice.grossAmount
                      ? QStringLiteral("PAID")
                      : QStringLiteral("PARTIAL");

    const AccountItem& fallback = accounts.front();
    const AccountItem* moneyAccount = firstOfType(
        accounts, channel == QLatin1String("CASH") ? QStringLiteral("CASH") : QStringLiteral("BANK"));
    p.moneyAccount = (moneyAccount ? *moneyAccount : fallback).accountNumber;

    const double share =
        invoice.grossAmount > 0 ? std::clamp(amount / invoice.grossAmount, 0.0, 1.0) : 1.0;
    p.netPart = money::roundCents(share * invoice.netAmount);
    p.taxPart = money::roundCents(amount - p.netPart);

    p.rate = invoice.netAmount > 0
                 ? QString::number(invoice.taxAmount / invoice.netAmount * 100, 'f', 0).toDouble()
                 : 0.0;

    const bool smallBusiness = taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    if (smallBusiness) {
        p.taxCase = QStringLiteral("KLEINUNTERNEHMER");
    } else if (p.rate >= 18) {
        p.taxCase = QStringLiteral("STANDARD");
    } else if (p.rate >= 6) {
        p.taxCase = QStringLiteral("REDUCED");
    } else {
        p.taxCase = QStringLiteral("EXEMPT");
    }

    const bool incoming = invoice.docType == QLatin1String("INCOMING_INVOICE");
    const AccountItem* counter = nullptr;
    if (incoming) {
        counter = firstOfType(accounts, QStringLiteral("EXPENSE"));
    } else {
        QString revenueCase = QStringLiteral("STANDARD");
        if (smallBusiness) {
            revenueCase = QStringLiteral("KLEINUNTERNEHMER");
        } else if (p.rate >= 6 && p.rate < 18) {
            revenueCase = QStringLiteral("REDUCED");
        }
        counter = firstRevenueWithCase(accounts, revenueCase);
    }
    p.counterAccount = (counter ? *counter : fallback).accountNumber;

    if (incoming) {
        p.debitAccount = p.counterAccount;
        p.creditAccount = p.moneyAccount;
        p.description = QStringLiteral("Zahlung Eingangsrechnung ") + invoice.invoiceNumber;
    } else {
        p.debitAccount = p.moneyAccount;
        p.creditAccount = p.counterAccount;
        p.description = QStringLiteral("Zahlungseingang Rechnung ") + invoice.invoiceNumber;
    }
    return p;
}

std::optional<int> InvoicePaymentRules::yearOfDate(const QString& isoDate) {
    bool ok = false;
    const int year = isoDate.section(QLatin1Char('-'), 0, 0).toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return year;
}

}  // namespace kassolto
