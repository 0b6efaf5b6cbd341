/*
 * Plans how a payment on an invoice is booked: the new paid amount and status, the money account,
 * and one or more portions with net, tax and accounts. A document with several tax rates is split
 * into groups by rateGroups, and plan() spreads the payment over them; otherwise one portion
 * covers it all. Amounts booked earlier come in from the caller per rate, and the payment that
 * completes the document uses them to book the exact remainder. The plan is only computed and
 * returned; nothing is stored here.
 */
#include "services/invoice_payment_rules.h"

#include <algorithm>
#include <cmath>

#include "models/money.h"
#include "services/money_accounts.h"

namespace kassolto {

namespace {

// The pointer refers into the caller's vector and holds only while that vector is unchanged; null
// means no match.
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

// Rate, tax case and accounts of an entry with that net and tax.
PaymentPortion portionFor(double net, double tax, const InvoiceRecord& invoice,
                          const QString& taxMode, const QString& moneyAccount,
                          const std::vector<AccountItem>& accounts) {
    PaymentPortion p;
    p.rate = InvoicePaymentRules::entryRate(net, tax);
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
    // With no matching account the first one in the list is taken, so accounts must not be empty.
    p.counterAccount = (counter ? *counter : accounts.front()).accountNumber;
    // An incoming invoice debits the expense account and credits the money account; an outgoing
    // one debits the money account and credits revenue.
    p.debitAccount = incoming ? p.counterAccount : moneyAccount;
    p.creditAccount = incoming ? moneyAccount : p.counterAccount;
    return p;
}

// Net and tax of an entry of gross on a part with that net and gross: its share of the net.
void splitByShare(PaymentPortion& p, double gross, double partNet, double partGross) {
    // A payment of 59.50 on a part with net 100.00 and gross 119.00 has share 0.5, so net 50.00
    // and tax 9.50. Tax is the remainder, which keeps net plus tax equal to gross. The clamp stops
    // the net from exceeding the part's own, and a part without positive gross counts as wholly
    // paid.
    const double share = partGross > 0 ? std::clamp(gross / partGross, 0.0, 1.0) : 1.0;
    p.gross = gross;
    p.net = money::roundCents(share * partNet);
    p.tax = money::roundCents(gross - p.net);
}

}  // namespace

QString InvoicePaymentRules::noActiveAccountMessage(const QString& chartCode) {
    return QStringLiteral("Im Kontenrahmen %1 ist kein aktives Konto vorhanden.").arg(chartCode);
}

QString InvoicePaymentRules::overpaymentMessage(double openAmount) {
    return QStringLiteral("Der Betrag übersteigt den offenen Betrag von %1.")
        .arg(money::groupedEuroAmount(openAmount));
}

QString InvoicePaymentRules::paymentDescription(const InvoiceRecord& invoice) {
    return invoice.docType == QLatin1String("INCOMING_INVOICE")
               ? QStringLiteral("Zahlung Eingangsrechnung ") + invoice.invoiceNumber
               : QStringLiteral("Zahlungseingang Rechnung ") + invoice.invoiceNumber;
}

std::vector<RateGroup> InvoicePaymentRules::rateGroups(
    const std::vector<InvoiceItemRecord>& items) {
    // The map orders the groups by ascending rate, so the last group, which takes the rounding
    // rest in plan(), is the one with the highest rate.
    std::map<double, RateGroup> byRate;
    for (const InvoiceItemRecord& item : items) {
        RateGroup& g = byRate[item.taxRate];
        g.rate = item.taxRate;
        g.net += item.lineNet;
        g.tax += item.lineTax;
    }
    std::vector<RateGroup> groups;
    for (auto& [rate, g] : byRate) {
        g.net = money::roundCents(g.net);
        g.tax = money::roundCents(g.tax);
        g.gross = money::roundCents(g.net + g.tax);
        groups.push_back(g);
    }
    return groups;
}

double InvoicePaymentRules::entryRate(double net, double tax) {
    // Formatting with no decimals rounds to a whole percent: tax 1.91 on net 10.03 is 19.04 and
    // becomes 19. A net of zero or less gives 0 and avoids the division.
    return net > 0 ? QString::number(tax / net * 100, 'f', 0).toDouble() : 0.0;
}

InvoicePaymentPlan InvoicePaymentRules::plan(const InvoiceRecord& invoice,
                                             const std::vector<InvoiceItemRecord>& items,
                                             const QString& channel, double amount,
                                             const QString& taxMode,
                                             const QString& chartOfAccounts,
                                             const std::vector<AccountItem>& accounts,
                                             const std::map<double, BookedAmounts>& booked) {
    InvoicePaymentPlan p;
    p.newPaidAmount = money::roundCents(invoice.paidAmount + amount);
    // The tolerance lets a document count as paid when the sum falls short by a tiny remainder.
    p.newStatus = p.newPaidAmount + money::kWideTolerance >= invoice.grossAmount
                      ? QStringLiteral("PAID")
                      : QStringLiteral("PARTIAL");
    p.moneyAccount = MoneyAccounts::number(accounts, channel, chartOfAccounts);
    p.description = paymentDescription(invoice);

    const std::vector<RateGroup> groups = rateGroups(items);
    double totalGross = 0.0;
    for (const RateGroup& g : groups) totalGross += g.gross;
    // A single rate, the small-business mode or a total that is not positive leaves nothing to
    // divide by, or no need to, so one portion is made from the document's own totals.
    const bool byRate = groups.size() > 1 && taxMode != QLatin1String("KLEINUNTERNEHMER_19") &&
                        totalGross > 0;
    if (!byRate) {
        PaymentPortion one = portionFor(invoice.netAmount, invoice.taxAmount, invoice, taxMode,
                                        p.moneyAccount, accounts);
        splitByShare(one, amount, invoice.netAmount, invoice.grossAmount);
        p.portions.push_back(one);
        return p;
    }

    // Each rate takes its share of the payment, the last the rest, so the entries add up to
    // the payment. The settling payment books what is left of each rate instead, so a paid
    // document's per-rate totals are exact whatever the earlier shares rounded to.
    std::vector<PaymentPortion> portions;
    for (const RateGroup& g : groups) {
        portions.push_back(portionFor(g.net, g.tax, invoice, taxMode, p.moneyAccount, accounts));
    }
    const auto bookedAt = [&booked](double rate) {
        // The find compares doubles exactly, so the keys of booked must be whole percents as
        // entryRate returns them.
        const auto it = booked.find(rate);
        return it != booked.end() ? it->second : BookedAmounts{};
    };
    // Only when what is left per rate is this payment: earlier payments booked another way (one
    // blended entry) or lines that do not add up to the document fall back to the shares.
    bool settles = p.newStatus == QLatin1String("PAID");
    if (settles) {
        // With groups of 107.00 and 119.00 gross and 53.50 and 59.50 already booked, 113.00 is
        // left, and a payment of 113.00 settles.
        double left = 0.0;
        double bookedOnGroups = 0.0;
        for (size_t i = 0; i < groups.size(); ++i) {
            const double before = bookedAt(portions[i].rate).gross;
            left += groups[i].gross - before;
            bookedOnGroups += before;
        }
        double bookedTotal = 0.0;
        for (const auto& [rate, b] : booked) bookedTotal += b.gross;
        // The second test finds earlier entries at a rate that no group has, such as a blended
        // one; their amounts would be missing from the remainders.
        settles = std::fabs(left - amount) <= 2 * money::kWideTolerance &&
                  std::fabs(bookedTotal - bookedOnGroups) < money::kTolerance;
    }
    double assigned = 0.0;
    for (size_t i = 0; i < groups.size(); ++i) {
        const RateGroup& g = groups[i];
        PaymentPortion portion = portions[i];
        const bool last = i + 1 == groups.size();
        double gross = 0.0;
        // Three groups of equal gross and a payment of 100.00 get 33.33, 33.33 and 33.34, as the
        // last takes what is not yet assigned.
        if (last) {
            gross = money::roundCents(amount - assigned);
        } else if (settles) {
            gross = money::roundCents(g.gross - bookedAt(portion.rate).gross);
        } else {
            gross = money::roundCents(amount * (g.gross / totalGross));
        }
        assigned = money::roundCents(assigned + gross);
        if (settles) {
            portion.gross = gross;
            // Net is what remains of the group: with net 100.00 and gross 119.00, after 33.33 net
            // of 39.66 gross, this books 66.67 net, 12.67 tax and 79.34 gross.
            portion.net = money::roundCents(g.net - bookedAt(portion.rate).net);
            portion.tax = money::roundCents(gross - portion.net);
        } else {
            // A group of discounts has a negative gross; its share is still gross over gross.
            const double share = g.gross != 0 ? std::clamp(gross / g.gross, 0.0, 1.0) : 1.0;
            portion.gross = gross;
            portion.net = money::roundCents(share * g.net);
            portion.tax = money::roundCents(gross - portion.net);
        }
        // Leaves out portions that round to nothing, so no empty entry is planned. It comes after
        // assigned is updated, so the last group's rest is still right.
        if (std::fabs(portion.gross) < money::kTolerance) continue;
        p.portions.push_back(portion);
    }
    return p;
}

std::optional<int> InvoicePaymentRules::yearOfDate(const QString& isoDate) {
    bool ok = false;
    // Takes the text before the first hyphen, so "2024-03-10" gives 2024 and an empty text gives
    // no year. Month and day are not checked.
    const int year = isoDate.section(QLatin1Char('-'), 0, 0).toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return year;
}

}  // namespace kassolto
