/*
 * Decides what the invoices screen shows: which documents pass the filters, in what order, with
 * which status chip, key figures and row actions. isOverdue is the shared rule behind the chip,
 * the overdue count, the overdue filter and the dunning action, so a change to it moves all four
 * together. The day is passed in as a parameter, which keeps the results repeatable. ContactLabels
 * supplies the contact texts for search and sorting and must be built from the contacts first.
 */
#include "services/invoice_list_rules.h"

#include <algorithm>

namespace kassolto {

namespace {
const QString kEnDash = QStringLiteral(" \u2013 ");

bool isQuote(const InvoiceRecord& i) { return i.docType == QLatin1String("QUOTE"); }
}  // namespace

ContactLabels::ContactLabels(const std::vector<ContactRecord>& contacts) {
    m_labels.reserve(qsizetype(contacts.size()));
    for (const ContactRecord& c : contacts) {
        // A contact without an id cannot be looked up by an invoice and is left out.
        if (!c.id || m_labels.contains(*c.id)) continue;  // the first one wins
        m_labels.insert(*c.id, c.contactNumber + kEnDash + c.name);
    }
}

QString ContactLabels::label(qint64 contactId) const {
    const auto it = m_labels.constFind(contactId);
    if (it != m_labels.constEnd()) return *it;
    return QStringLiteral("Kontakt #%1").arg(contactId);
}

// Lower-cases a label at its first request and keeps it in m_lower, since sorting asks for the
// same labels many times. The "Kontakt #7" fallback for an unknown id is cached in the same way.
const QString& ContactLabels::lowerLabel(qint64 contactId) const {
    auto it = m_lower.find(contactId);
    if (it == m_lower.end()) it = m_lower.insert(contactId, label(contactId).toLower());
    return *it;
}

const std::vector<double>& InvoiceListRules::baseColumnWidths() {
    // One width per column: the number of entries must stay equal to kColumnCount, and their sum
    // is given in the header.
    static const std::vector<double> widths = {125, 130, 205, 100, 100, 102, 106, 106, 140, 245};
    return widths;
}

QDate InvoiceListRules::readIsoDate(const QString& text) {
    // Checks the shape first, so "2024-3-1" or a timestamp is refused. A well-formed but
    // impossible day such as 2024-02-30 comes back invalid from fromString.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')) {
        return {};
    }
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// Quotes, paid and converted documents, those with nothing open and those without a readable due
// date are not overdue. The due day itself still counts as in time: due on 2024-03-10, a document
// turns overdue on 2024-03-11. Incoming invoices can be overdue as well.
bool InvoiceListRules::isOverdue(const InvoiceRecord& invoice, const QDate& today) {
    if (isQuote(invoice)) return false;
    if (invoice.status == QLatin1String("PAID") || invoice.status == QLatin1String("CONVERTED")) {
        return false;
    }
    if (!(invoice.openAmount() > 0)) return false;
    const QDate due = readIsoDate(invoice.dueDate);
    if (!due.isValid()) return false;
    return due < today;
}

bool InvoiceListRules::inYear(const InvoiceRecord& invoice, int year) {
    // The hyphen makes the whole year count, so 202 does not match "2024-03-10". The rest of the
    // date is not examined.
    const QString stem = QString::number(year) + QLatin1Char('-');
    return invoice.issueDate.startsWith(stem);
}

std::vector<InvoiceRecord> InvoiceListRules::yearSet(const std::vector<InvoiceRecord>& all,
                                                     int year) {
    std::vector<InvoiceRecord> out;
    for (const InvoiceRecord& i : all) {
        if (inYear(i, year)) out.push_back(i);
    }
    return out;
}

InvoiceChip InvoiceListRules::chip(const InvoiceRecord& invoice, const QDate& today) {
    if (isQuote(invoice)) {
        if (invoice.status == QLatin1String("CONVERTED")) {
            return {InvoiceChipKind::Paid, QStringLiteral("In RE gewandelt")};
        }
        return {InvoiceChipKind::Open, QStringLiteral("Angebot")};
    }
    if (invoice.status == QLatin1String("PAID")) {
        return {InvoiceChipKind::Paid, QStringLiteral("Bezahlt")};
    }
    // Tested before the part payment, so a partly paid invoice past its due date shows as overdue
    // and not as "Teilbezahlt".
    if (isOverdue(invoice, today)) return {InvoiceChipKind::Overdue, QStringLiteral("Überfällig")};
    if (invoice.paidAmount > 0) return {InvoiceChipKind::Open, QStringLiteral("Teilbezahlt")};
    return {InvoiceChipKind::Open, QStringLiteral("Offen")};
}

QString InvoiceListRules::typeText(const InvoiceRecord& invoice) {
    QString text;
    if (isQuote(invoice)) {
        text = QStringLiteral("Angebot");
    } else if (invoice.docType == QLatin1String("INCOMING_INVOICE")) {
        text = QStringLiteral("Eingangsrechnung");
    } else {
        text = QStringLiteral("Rechnung");
    }
    if (!invoice.einvoiceFormat.isEmpty() && invoice.einvoiceFormat != QLatin1String("NONE")) {
        text += QStringLiteral(" (") + invoice.einvoiceFormat + QLatin1Char(')');
    }
    return text;
}

InvoiceKeyFigures InvoiceListRules::keyFigures(const std::vector<InvoiceRecord>& yearSet,
                                               const QDate& today) {
    InvoiceKeyFigures k;
    for (const InvoiceRecord& i : yearSet) {
        // Open sums go by status first: a document marked PAID adds nothing, while a partly paid
        // one adds its remaining amount. Quotes enter neither sum.
        if (i.status != QLatin1String("PAID")) {
            if (i.docType == QLatin1String("INVOICE")) k.openReceivables += i.openAmount();
            if (i.docType == QLatin1String("INCOMING_INVOICE")) k.openPayables += i.openAmount();
        }
        if (isOverdue(i, today)) ++k.overdueCount;
        if (!i.einvoiceFormat.isEmpty() && i.einvoiceFormat != QLatin1String("NONE")) {
            ++k.einvoiceCount;
        }
    }
    return k;
}

std::vector<InvoiceRecord> InvoiceListRules::filtered(const std::vector<InvoiceRecord>& all,
                                                      const InvoiceListFilter& f,
                                                      const ContactLabels& labels,
                                                      const QDate& today) {
    const QString needle = f.search.toLower();
    std::vector<InvoiceRecord> out;
    for (const InvoiceRecord& i : all) {
        if (!inYear(i, f.fiscalYear)) continue;
        if (f.typeFilter != QLatin1String("ALL") && i.docType != f.typeFilter) continue;
        // "OPEN" means neither paid nor converted, so partly paid and overdue documents and
        // pending quotes pass. "ALL", like any other unlisted value, filters nothing.
        if (f.statusFilter == QLatin1String("OPEN")) {
            if (i.status == QLatin1String("PAID") || i.status == QLatin1String("CONVERTED")) continue;
        } else if (f.statusFilter == QLatin1String("OVERDUE")) {
            if (!isOverdue(i, today)) continue;
        } else if (f.statusFilter == QLatin1String("PAID")) {
            if (i.status != QLatin1String("PAID")) continue;
        }
        // One hit in the number, the contact label or the leitwegId is enough. The needle is
        // lower-cased but not trimmed here, so a stray space would have to match too.
        if (!needle.isEmpty() && !i.invoiceNumber.toLower().contains(needle) &&
            !labels.lowerLabel(i.contactId).contains(needle) &&
            !i.leitwegId.toLower().contains(needle)) {
            continue;
        }
        out.push_back(i);
    }

    const int column = f.sortColumn;
    // Dates are compared as text, which gives calendar order for ISO dates. The chip column sorts
    // by its German wording. Column 9 and unknown columns call all rows equal, so the stable sort
    // leaves their order alone.
    auto less = [&](const InvoiceRecord& a, const InvoiceRecord& b) -> bool {
        switch (column) {
            case 0: return a.invoiceNumber < b.invoiceNumber;
            case 1: return a.docType < b.docType;
            case 2: return labels.lowerLabel(a.contactId) < labels.lowerLabel(b.contactId);
            case 3: return a.issueDate < b.issueDate;
            case 4: return a.dueDate < b.dueDate;
            case 5: return a.netAmount < b.netAmount;
            case 6: return a.grossAmount < b.grossAmount;
            case 7: return a.openAmount() < b.openAmount();
            case 8: return chip(a, today).text < chip(b, today).text;
            default: return false;
        }
    };
    if (f.sortAscending) {
        std::stable_sort(out.begin(), out.end(), less);
    } else {
        // Swaps the arguments instead of negating the result: a negated "less" would be true for
        // equal rows, which std::stable_sort does not allow. Equal rows thus keep their incoming
        // order in both directions.
        std::stable_sort(out.begin(), out.end(),
                         [&](const InvoiceRecord& a, const InvoiceRecord& b) { return less(b, a); });
    }
    return out;
}

InvoiceListRules::Actions InvoiceListRules::actions(const InvoiceRecord& invoice,
                                                    const QDate& today) {
    Actions a;
    const bool quote = isQuote(invoice);
    // The type test is needed because isOverdue also holds for incoming invoices, which are not
    // dunned.
    a.dunning = invoice.docType == QLatin1String("INVOICE") && isOverdue(invoice, today);
    a.convert = quote && invoice.status != QLatin1String("CONVERTED");
    a.payment = !quote && invoice.openAmount() > 0;
    a.xrechnung = !quote;
    return a;
}

}  // namespace kassolto
