/*
 * Turns the text of a bank statement into rows and proposes an open invoice for each, and builds
 * the journal entry of a row that pays no invoice. Reading first picks the header line and amount
 * columns by trial: signedAmount runs over the lines below each choice, and the choice giving the
 * most amounts is kept. The same signedAmount then reads the rows, so counting and reading agree
 * on what an amount is. Rows are matched in file order and share one set of taken invoices, so an
 * earlier row has first claim on an invoice.
 */
#include "services/bank_statement.h"

#include <cmath>

#include "models/money.h"
#include "services/csv_reading.h"
#include "services/data_exchange_import.h"

namespace kassolto::bank {

bool invoiceFitsDirection(const InvoiceRecord& invoice, bool moneyIn) {
    return moneyIn ? invoice.docType == QLatin1String("INVOICE")
                   : invoice.docType != QLatin1String("INVOICE");
}

bool amountFitsOpen(double absAmount, double openAmount, double assignedElsewhere) {
    return absAmount <= openAmount - assignedElsewhere + money::kWideTolerance;
}

// The row at index is left out because its own amount is what amountFitsOpen tests against the
// rest; counting it here would charge it twice. Unselected rows hold no claim on the invoice.
double assignedByOtherRows(const std::vector<BankStatementRow>& rows, size_t index,
                           qint64 invoiceId) {
    double sum = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const BankStatementRow& row = rows[i];
        if (i == index || !row.selected || row.invoiceId != invoiceId) continue;
        // Absolute values, since money-out rows are negative: rows of -30.00 and -20.00 assign
        // 50.00.
        sum += money::roundCents(std::fabs(row.amount));
    }
    return money::roundCents(sum);
}

namespace {

// An open invoice as the matching compares it, prepared once per statement.
struct Candidate {
    qint64 id = 0;
    QString lowerNumber;
    double open = 0.0;
    // Compared directly with moneyIn, which gives the same pairing as invoiceFitsDirection: true
    // goes with money in, false with money out.
    bool isInvoice = false;
};

// An invoice without an id is dropped, as a match is reported and marked as taken by id. The
// number is lowered here because the text it is searched in is lowered too.
std::vector<Candidate> candidatesOf(const std::vector<InvoiceRecord>& openInvoices) {
    std::vector<Candidate> out;
    out.reserve(openInvoices.size());
    for (const InvoiceRecord& inv : openInvoices) {
        if (!inv.id) continue;
        out.push_back({*inv.id, inv.invoiceNumber.toLower(), inv.openAmount(),
                       inv.docType == QLatin1String("INVOICE")});
    }
    return out;
}

// Two passes in list order: first by invoice number, then by amount. In both, the first fitting
// candidate wins, so the order of the open invoices decides between equals. The caller must pass
// text already in lower case.
MatchResult matchCandidates(const QString& text, double absAmount, bool moneyIn,
                            const std::vector<Candidate>& candidates, std::set<qint64>& taken) {
    MatchResult result;
    std::optional<double> namedOpen;
    for (const Candidate& c : candidates) {
        if (c.isInvoice != moneyIn || taken.contains(c.id)) continue;
        // The minimum length keeps short numbers from matching by chance; an empty number would be
        // found in every text.
        if (c.lowerNumber.size() >= 4 && text.contains(c.lowerNumber)) {
            if (amountFitsOpen(absAmount, c.open)) {
                result = {c.id, QStringLiteral("EXACT"), std::nullopt};
                break;
            }
            // Only the first named invoice that is too small is remembered, and the search goes
            // on, because a later one may fit. If the text names invoices with 50.00 and 120.00
            // open, a row of 100.00 gets the second as EXACT.
            if (!namedOpen) namedOpen = c.open;
        }
    }
    if (!result.invoiceId && namedOpen) {
        // The row means that invoice; another one that happens to fit by amount it is not.
        result.overpaidOpen = namedOpen;
        // Returns without touching taken, so the named invoice stays available to later rows.
        return result;
    }
    if (!result.invoiceId) {
        for (const Candidate& c : candidates) {
            if (c.isInvoice != moneyIn || taken.contains(c.id)) continue;
            if (std::fabs(c.open - absAmount) <= 0.01 && amountFitsOpen(absAmount, c.open)) {
                result = {c.id, QStringLiteral("AMOUNT"), std::nullopt};
                break;
            }
        }
    }
    // Keeps one invoice from being proposed twice: two rows of 50.00 go to two different invoices
    // with 50.00 open, or the second finds none by amount.
    if (result.invoiceId) taken.insert(*result.invoiceId);
    return result;
}

}  // namespace

// Prepares the candidates anew on each call. readBankStatement prepares them once and calls
// matchCandidates directly for its rows.
MatchResult matchOpenInvoice(const QString& text, double absAmount, bool moneyIn,
                             const std::vector<InvoiceRecord>& openInvoices,
                             std::set<qint64>& taken) {
    return matchCandidates(text, absAmount, moneyIn, candidatesOf(openInvoices), taken);
}

namespace {

using Words = std::initializer_list<const char16_t*>;
// These lists are searched as parts of lowered headings, so the words must be in lower case;
// "datum" also finds "buchungsdatum".
const Words kDate = {u"buchungstag", u"buchungsdatum", u"valuta", u"datum", u"date"};
const Words kName = {u"auftraggeber",        u"empfänger", u"begünstigter",
                     u"zahlungspflichtiger", u"name",      u"kunde",
                     u"partner"};
const Words kPurpose = {u"verwendungszweck", u"buchungstext", u"beschreibung",
                        u"vorgang",          u"info",         u"text"};
const Words kAmount = {u"betrag", u"umsatz", u"brutto", u"amount", u"wert"};
const Words kCredit = {u"haben", u"gutschrift", u"eingang"};
const Words kDebit = {u"soll", u"lastschrift", u"ausgang"};
const Words kMark = {u"soll/haben", u"kennzeichen"};

bool containsAny(const QString& lowered, Words words) {
    for (const char16_t* w : words) {
        if (lowered.contains(QStringView(w))) return true;
    }
    return false;
}

// The column order decides, not the word order: the leftmost heading containing one of the words
// wins, and -1 means there is none.
int findCol(const QStringList& lowered, Words words) {
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        if (containsAny(lowered.at(i), words)) return static_cast<int>(i);
    }
    return -1;
}

QString cell(const QStringList& cells, int index) {
    return dataexchange::cellAt(cells, index);
}

// Column positions, with -1 for a column the header lacks. When amount is set, signedAmount
// ignores credit and debit.
struct AmountColumns {
    int amount = -1;
    int mark = -1;
    int credit = -1;
    int debit = -1;
};

// A debit or credit mark overrides the sign in the amount cell: 50.00 marked "S" gives -50.00, and
// -50.00 marked "H" gives 50.00. Any other mark leaves the sign as read. With separate columns the
// column sets the sign, and credit wins when both are filled.
std::optional<double> signedAmount(const QStringList& cells, const AmountColumns& c) {
    if (cells.size() < 2) return std::nullopt;
    std::optional<double> amount;
    if (c.amount >= 0) {
        amount = csv::parseGermanOrUsNumber(cell(cells, c.amount));
        if (!amount) return std::nullopt;
        if (c.mark >= 0) {
            const QString mark = cell(cells, c.mark).toLower();
            if (mark == QLatin1String("s") || mark.contains(QLatin1String("soll")))
                amount = -std::fabs(*amount);
            else if (mark == QLatin1String("h") || mark.contains(QLatin1String("haben")))
                amount = std::fabs(*amount);
        }
    } else if (c.credit >= 0 || c.debit >= 0) {
        // A missing value counts as 0, which never passes the half-cent test.
        const double credit =
            c.credit >= 0 ? csv::parseGermanOrUsNumber(cell(cells, c.credit)).value_or(0.0) : 0.0;
        const double debit =
            c.debit >= 0 ? csv::parseGermanOrUsNumber(cell(cells, c.debit)).value_or(0.0) : 0.0;
        // The absolute values make the sign in the cell irrelevant: a debit of 30.00 or -30.00
        // gives -30.00 either way.
        if (std::fabs(credit) > money::kTolerance)
            amount = std::fabs(credit);
        else if (std::fabs(debit) > money::kTolerance)
            amount = -std::fabs(debit);
        else
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Needed for the amount column; the credit/debit pair has already been tested against the same
    // tolerance.
    if (std::fabs(*amount) < money::kTolerance) return std::nullopt;
    return amount;
}

struct HeaderChoice {
    qsizetype line = 0;
    QString delimiter = QStringLiteral(";");
    AmountColumns columns;
    QStringList lowered;
};

}  // namespace

StatementResult readBankStatement(const QString& text, const StatementOptions& o,
                                  const std::vector<InvoiceRecord>& openInvoices) {
    StatementResult result;
    const QStringList lines = csv::nonBlankLines(text);
    if (lines.isEmpty()) return result;

    auto loweredCells = [&](qsizetype line, const QString& delimiter) {
        QStringList cells = csv::splitCsvLine(lines.at(line), delimiter);
        for (QString& c : cells) c = c.toLower();
        return cells;
    };
    // Counts the lines below a supposed header that would give an amount. Dates are not looked at,
    // so a counted line can still be skipped later.
    auto yield = [&](qsizetype header, const QString& delimiter, const AmountColumns& c) {
        int count = 0;
        for (qsizetype i = header + 1; i < lines.size(); ++i) {
            if (signedAmount(csv::splitCsvLine(lines.at(i), delimiter), c)) ++count;
        }
        return count;
    };

    std::optional<HeaderChoice> best;
    // Starts below zero so that a header with no usable line under it, a yield of 0, is still
    // chosen over the fallback.
    int bestYield = -1;
    const qsizetype searched = std::min<qsizetype>(15, lines.size());
    for (qsizetype i = 0; i < searched; ++i) {
        const QString lowered = lines.at(i).toLower();
        // A header needs both a date word and an amount word, which passes over introductory lines
        // before the table. The delimiter is then detected from that very line.
        if (!containsAny(lowered, {u"datum", u"buchungstag", u"valuta", u"date"}) ||
            !containsAny(lowered, {u"betrag", u"umsatz", u"haben", u"brutto", u"amount"}))
            continue;
        const QString delimiter = csv::detectDelimiter(lines.at(i));
        const QStringList cells = loweredCells(i, delimiter);
        const int mark = findCol(cells, kMark);
        std::vector<AmountColumns> options;
        // Every heading with an amount word is tried, because the word alone proves little:
        // "Wertstellung" contains "wert". The count of amounts settles it.
        for (qsizetype k = 0; k < cells.size(); ++k) {
            if (containsAny(cells.at(k), kAmount))
                options.push_back({static_cast<int>(k), mark, -1, -1});
        }
        // Comes last, so the pair must yield more than the single columns to win. It is added even
        // when both positions are -1; it then yields 0.
        options.push_back({-1, mark, findCol(cells, kCredit), findCol(cells, kDebit)});
        for (const AmountColumns& c : options) {
            const int y = yield(i, delimiter, c);
            if (y > bestYield) {
                bestYield = y;
                best = HeaderChoice{i, delimiter, c, cells};
            }
        }
    }
    if (!best) {
        // No header found: the first line stands in, split at ";".
        HeaderChoice first;
        first.lowered = loweredCells(0, first.delimiter);
        first.columns.amount = findCol(first.lowered, kAmount);
        first.columns.mark = findCol(first.lowered, kMark);
        first.columns.credit = findCol(first.lowered, kCredit);
        first.columns.debit = findCol(first.lowered, kDebit);
        best = first;
    }

    // Found in the chosen header only. Without a date column every row gets today's date from the
    // options.
    const int dateCol = findCol(best->lowered, kDate);
    const int nameCol = findCol(best->lowered, kName);
    const int purposeCol = findCol(best->lowered, kPurpose);
    std::set<qint64> taken;
    const std::vector<Candidate> candidates = candidatesOf(openInvoices);
    for (qsizetype i = best->line + 1; i < lines.size(); ++i) {
        const QStringList cells = csv::splitCsvLine(lines.at(i), best->delimiter);
        // The amount is tested before the date, so a line lacking both counts only as one without
        // amount.
        const auto amount = signedAmount(cells, best->columns);
        if (!amount) {
            ++result.skippedWithoutAmount;
            continue;
        }
        const QString date = dateCol >= 0
                                 ? csv::parseAnyDateToIso(cell(cells, dateCol), o.fiscalYear)
                                 : o.today;
        // A day that does not exist could never be booked.
        if (!csv::isRealIsoDate(date)) {
            ++result.skippedBadDate;
            continue;
        }
        BankStatementRow row;
        row.date = date;
        row.name = cell(cells, nameCol);
        row.purpose = cell(cells, purposeCol);
        const bool moneyIn = *amount > 0.0;
        // The space keeps the end of the name and the start of the purpose from running together
        // into a false invoice number.
        const QString matchText = (row.name + QLatin1Char(' ') + row.purpose).toLower();
        const double rounded = money::roundCents(*amount);
        const MatchResult match =
            matchCandidates(matchText, std::fabs(rounded), moneyIn, candidates, taken);
        const bool reverseCharge =
            !o.smallBusiness && !moneyIn && dataexchange::matchesReverseCharge(matchText);
        row.amount = rounded;
        // An overpayment is not booked unless the user chooses so.
        row.selected = !match.overpaidOpen;
        row.invoiceId = match.invoiceId;
        row.matchType = match.matchType;
        row.overpaidOpen = match.overpaidOpen;
        row.counterAccount = moneyIn ? o.defaultIncomeAccount : o.defaultExpenseAccount;
        row.taxRate = o.smallBusiness ? 0.0 : 19.0;
        row.taxCase = o.smallBusiness  ? QStringLiteral("KLEINUNTERNEHMER")
                      : reverseCharge ? QStringLiteral("REVERSE_CHARGE")
                                      : QStringLiteral("STANDARD");
        result.rows.push_back(std::move(row));
    }
    return result;
}

QString skippedNote(const StatementResult& r) {
    QString note;
    if (r.skippedWithoutAmount > 0)
        note += QStringLiteral(" · %1 Zeilen ohne Betrag übersprungen").arg(r.skippedWithoutAmount);
    if (r.skippedBadDate > 0)
        note += QStringLiteral(" · %1 Zeilen mit ungültigem Datum übersprungen")
                    .arg(r.skippedBadDate);
    return note;
}

// The sign of the amount only picks the sides of the entry; the sums are all positive. Money in
// debits the money account and credits the counter account, money out the reverse.
JournalEntry directBookingEntry(const BankStatementRow& row, bool smallBusiness,
                                const QString& moneyAccount, const QString& channel,
                                const QString& createdAt, bool* textCut) {
    using money::roundCents;
    const double gross = roundCents(std::fabs(row.amount));
    const bool moneyIn = row.amount > 0.0;
    QStringList parts;
    if (!row.name.isEmpty()) parts.append(row.name);
    if (!row.purpose.isEmpty()) parts.append(row.purpose);
    const QString text = parts.isEmpty() ? QStringLiteral("Bankumsatz (%1)").arg(row.date)
                                         : parts.join(QStringLiteral(" – "));
    bool reverseCharge = false;
    if (!smallBusiness) {
        // Money out can become reverse charge through its text even if the row carries another tax
        // case. The full text is tested here, before it is cut for the description.
        reverseCharge = row.taxCase == QLatin1String("REVERSE_CHARGE") ||
                        (!moneyIn && dataexchange::matchesReverseCharge(text));
    }
    const double rate = smallBusiness ? 0.0 : reverseCharge ? 19.0 : row.taxRate;
    // At 19 percent, a gross of 119.00 gives a net of 100.00.
    const double net = rate > 0.0 ? roundCents(gross / (1.0 + rate / 100.0)) : gross;
    JournalEntry e;
    e.bookingDate = row.date;
    e.documentDate = row.date;
    e.accountChannel = channel;
    e.debitAccount = moneyIn ? moneyAccount : row.counterAccount;
    e.creditAccount = moneyIn ? row.counterAccount : moneyAccount;
    e.netAmount = net;
    // Tax is the remainder and not computed from the rate, so net and tax add up to the gross:
    // 10.00 at 19 percent splits into 8.40 and 1.60.
    e.taxAmount = roundCents(gross - net);
    e.grossAmount = gross;
    e.taxRate = rate;
    // Rate ranges instead of equality on doubles: 19 gives STANDARD, 7 gives REDUCED and 0 gives
    // EXEMPT.
    e.taxCase = smallBusiness   ? QStringLiteral("KLEINUNTERNEHMER")
                : reverseCharge ? QStringLiteral("REVERSE_CHARGE")
                : rate >= 18.0  ? QStringLiteral("STANDARD")
                : rate >= 6.0   ? QStringLiteral("REDUCED")
                                : QStringLiteral("EXEMPT");
    e.description = dataexchange::cutBookingText(text, textCut);
    e.createdAt = createdAt;
    return e;
}

}  // namespace kassolto::bank
