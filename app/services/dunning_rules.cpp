/*
 * Computes the figures and texts of a dunning letter and the journal entry for its fee, from the
 * arguments alone. The days from overdueDays feed interest, whose result goes with the open amount
 * and the fee into total. A level from 0 to 2 selects wording, fee and file name, with 0 being the
 * friendly reminder. Nothing is stored here; feeBooking only returns the filled entry.
 */
#include "services/dunning_rules.h"

#include "models/money.h"
#include "services/invoice_list_rules.h"

namespace kassolto {

int DunningRules::overdueDays(const InvoiceRecord& invoice, const QDate& today) {
    const QDate due = InvoiceListRules::readIsoDate(invoice.dueDate);
    // A due date that cannot be read counts as not overdue, which also makes the interest zero.
    if (!due.isValid()) return 0;
    const qint64 days = due.daysTo(today);
    // On the due date itself the result is 0; due on 30 January and today 2 February gives 3.
    return days > 0 ? int(days) : 0;
}

double DunningRules::interest(double openAmount, int overdueDays, bool interestOn) {
    if (!interestOn || overdueDays <= 0) return 0.0;
    // Simple interest on a 365-day year, leap years included, rounded once at the end: 1000.00
    // open for 30 days gives 1000 * 0.0862 * 30 / 365 = 7.08.
    return money::roundCents(openAmount * (kInterestRate / 100) * (double(overdueDays) / 365));
}

double DunningRules::total(double openAmount, double fee, double interest) {
    // Rounded again because a sum of doubles can miss the exact cent: 1000.00 + 5.00 + 7.08 gives
    // 1012.08.
    return money::roundCents(openAmount + fee + interest);
}

double DunningRules::readFee(const QString& text) {
    return money::parseUserAmount(text).value_or(0.0);
}

QString DunningRules::levelEntry(int level) {
    // Any level other than 0 and 1 gets the final-notice entry; feeTextForLevel and defaultText
    // fall back the same way, so the three stay in step.
    switch (level) {
        case 0: return QStringLiteral("Stufe 0 \u2013 Freundliche Zahlungserinnerung");
        case 1: return QStringLiteral("Stufe 1 \u2013 1. Mahnung (Zahlungsverzug)");
        default: return QStringLiteral("Stufe 2 \u2013 2. Mahnung (Letzte Frist)");
    }
}

QString DunningRules::feeTextForLevel(int level) {
    switch (level) {
        case 0: return QStringLiteral("0.00");
        case 1: return QStringLiteral("5.00");
        default: return QStringLiteral("10.00");
    }
}

QString DunningRules::fileStem(int level) {
    if (level == 0) return QStringLiteral("Zahlungserinnerung");
    // Here the number is written as given, so a level above 2 would appear in the name although
    // the texts treat it as 2.
    return QStringLiteral("Mahnung_%1").arg(level);
}

// The arguments of each arg() call follow the placeholder numbers, not the parameter order, and
// level 0 numbers them differently: %3 is the open amount and %4 the due date, while the later
// levels have the due date at %3. Passing all strings in one call replaces them in a single pass,
// so a "%2" inside an invoice number stays as it is. openText is used only at level 0.
QString DunningRules::defaultText(int level, const QString& number, const QString& issueGerman,
                                  const QString& dueGerman, const QString& openText,
                                  const QString& deadlineGerman) {
    if (level == 0) {
        return QStringLiteral(
                   "sicherlich ist es Ihrer Aufmerksamkeit entgangen, dass unsere Rechnung %1 vom "
                   "%2 über %3 bereits am %4 zur Zahlung fällig war.\n\nWir bitten Sie freundlich, "
                   "den offenen Betrag bis spätestens %5 auf unser unten angegebenes "
                   "Geschäftskonto zu überweisen. Sollte sich Ihre Zahlung mit diesem Schreiben "
                   "überschnitten haben, betrachten Sie diese Erinnerung bitte als "
                   "gegenstandslos.")
            .arg(number, issueGerman, openText, dueGerman, deadlineGerman);
    }
    if (level == 1) {
        return QStringLiteral(
                   "leider konnten wir bis heute keinen Zahlungseingang auf unsere Rechnung %1 vom "
                   "%2 (fällig am %3) feststellen.\n\nWir fordern Sie hiermit auf, den unten "
                   "aufgeführten Gesamtbetrag bis spätestens %4 unter Angabe der Rechnungsnummer "
                   "%1 auf unser Geschäftskonto zu überweisen.")
            .arg(number, issueGerman, dueGerman, deadlineGerman);
    }
    return QStringLiteral(
               "trotz unserer bisherigen Zahlungsaufforderungen ist unsere Forderung aus der "
               "Rechnung %1 vom %2 (fällig am %3) noch immer nicht beglichen.\n\nWir setzen Ihnen "
               "hiermit eine letzte Zahlungsfrist bis zum %4. Sollte bis zu diesem Termin kein "
               "vollständiger Zahlungseingang erfolgen, sehen wir uns gezwungen, die Forderung "
               "ohne weitere Ankündigung an unser Inkassobüro bzw. unseren Rechtsbeistand zur "
               "gerichtlichen Geltendmachung zu übergeben.")
        .arg(number, issueGerman, dueGerman, deadlineGerman);
}

JournalEntry DunningRules::feeBooking(const InvoiceRecord& invoice, const ContactRecord& contact,
                                      const CompanySettings& settings, double fee,
                                      const QString& moneyAccount, const QString& docNumber,
                                      const QString& today, const QString& createdAt) {
    // Every chart other than SKR04 takes the 2700 account.
    const bool skr04 = settings.chartOfAccounts == QLatin1String("SKR04");
    JournalEntry e;
    e.docNumber = docNumber;
    e.bookingDate = today;
    e.documentDate = today;
    e.accountChannel = QStringLiteral("BANK");
    e.debitAccount = moneyAccount;
    e.creditAccount = skr04 ? QStringLiteral("4830") : QStringLiteral("2700");
    // The fee carries no tax, so net and gross are the same amount. It is taken as passed, without
    // rounding or a check for zero.
    e.netAmount = fee;
    e.grossAmount = fee;
    e.taxAmount = 0.0;
    e.taxRate = 0.0;
    e.taxCase = QStringLiteral("EXEMPT");
    e.description =
        QStringLiteral("Mahngebühr zu Rechnung %1 (%2)").arg(invoice.invoiceNumber, contact.name);
    e.contactId = invoice.contactId;
    e.invoiceId = invoice.id;
    e.isLocked = false;
    e.createdAt = createdAt;
    return e;
}

ContactRecord DunningRules::substituteCustomer(qint64 contactId) {
    ContactRecord c;
    // The requested id is kept, so the document still refers to the contact it was meant for; the
    // other values are fixed placeholders.
    c.id = contactId;
    c.contactType = QStringLiteral("CUSTOMER");
    c.contactNumber = QStringLiteral("K-1000");
    c.name = QStringLiteral("Kunde");
    c.country = QStringLiteral("DE");
    c.paymentTermDays = 14;
    return c;
}

}  // namespace kassolto
