/*
 * Stores invoices and quotes with their lines in SQLite, books payments and dunning fees, and
 * finds or creates the supplier of a parsed e-invoice. The public methods do their database work
 * in a lambda handed to read or write, and some call each other from inside it, so read and write
 * have to accept nested calls. A payment runs from the stored invoice, its lines and its earlier
 * bookings through InvoicePaymentRules into journal entries, and only then into the invoice row.
 * Business refusals leave as StateError with a German message, while new documents, payments and
 * conversions end with an audit log entry.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QDate>
#include <map>

#include "database/database_helper_p.h"
#include "database/sql_util.h"
#include "models/errors.h"
#include "models/money.h"
#include "services/company_profile_extras.h"
#include "services/einvoice_service.h"
#include "services/invoice_payment_rules.h"

namespace kassolto {

namespace {

// Passed to writeAuditLog next to the row id, so an audit entry can be traced back to its invoice.
const QString kInvoices = QStringLiteral("invoices");

// The match is exact and case-sensitive. Any type other than the two named ones falls through to
// "RE", so a new document type shares the invoice number range until it gets its own branch here.
QString prefixFor(const QString& docType) {
    if (docType == QLatin1String("QUOTE")) return QStringLiteral("AN");
    if (docType == QLatin1String("INCOMING_INVOICE")) return QStringLiteral("ER");
    return QStringLiteral("RE");
}

// The digits directly after the stem, up to the first non-digit ("0003" of
// "ER-2025-0003 (R-4711)"); 0 when there is none or it does not fit.
qint64 counterAfterStem(const QString& number, const QString& stem) {
    if (!number.startsWith(stem)) return 0;
    // Only ASCII digits are taken, because isDigit also accepts decimal digits of other scripts.
    // With the stem "ER-2025-" the scan of "ER-2025-0003 (R-4711)" starts at index 8 and stops at
    // the blank at 12, which leaves "0003" and yields 3.
    qsizetype end = stem.size();
    while (end < number.size() && number.at(end).isDigit() && number.at(end).unicode() < 128) {
        ++end;
    }
    bool ok = false;
    const qint64 value = number.mid(stem.size(), end - stem.size()).toLongLong(&ok, 10);
    // An empty digit run or one too long for qint64 fails to parse and counts as 0. The largest
    // qint64 is turned down as well, since the caller adds 1 to the result and would overflow.
    return ok && value < std::numeric_limits<qint64>::max() ? value : 0;
}

// Stands in for a contact row that no longer exists, so that the e-invoice can still be generated.
// It keeps the requested id and is handed to the XML generator only; nothing here writes it to the
// contacts table.
ContactRecord substituteCustomer(qint64 contactId) {
    ContactRecord c;
    c.id = contactId;
    c.contactType = QStringLiteral("CUSTOMER");
    c.contactNumber = QStringLiteral("K-1000");
    c.name = QStringLiteral("Kunde");
    c.country = QStringLiteral("DE");
    c.paymentTermDays = 14;
    return c;
}

// The payment rules look at number, type and tax case only, so the names (and the check
// whether they need repair, the bulk of a full read) are left out.
std::vector<AccountItem> bookingAccounts(SQLite::Database& db, const QString& chartCode) {
    SQLite::Statement select(db,
                             "SELECT account_number, account_type, tax_case FROM accounts "
                             "WHERE chart_code = ? AND is_active = 1 ORDER BY account_number ASC");
    select.bind(1, chartCode.toStdString());
    const sql::ColumnReader column(select);
    std::vector<AccountItem> accounts;
    while (select.executeStep()) {
        AccountItem& a = accounts.emplace_back();
        a.chartCode = chartCode;
        a.accountNumber = column.text(0, u"account_number");
        a.accountType = column.text(1, u"account_type", QStringLiteral("EXPENSE"));
        a.taxCase = column.text(2, u"tax_case", QStringLiteral("EXEMPT"));
    }
    // The list is empty when the chart has no active account or its code is unknown; the payment
    // code turns that into a refusal.
    return accounts;
}

// The rate split needs rate, net and tax of each line only.
std::vector<InvoiceItemRecord> rateLines(SQLite::Database& db, qint64 invoiceId) {
    SQLite::Statement select(db,
                             "SELECT tax_rate, line_net, line_tax FROM invoice_items "
                             "WHERE invoice_id = ? ORDER BY position_no ASC");
    select.bind(1, static_cast<int64_t>(invoiceId));
    const sql::ColumnReader column(select);
    std::vector<InvoiceItemRecord> items;
    while (select.executeStep()) {
        InvoiceItemRecord& item = items.emplace_back();
        item.invoiceId = invoiceId;
        item.taxRate = column.number(0, u"tax_rate", 19.0);
        item.lineNet = column.number(1, u"line_net", 0.0);
        item.lineTax = column.number(2, u"line_tax", 0.0);
    }
    return items;
}

// A missing id gives nullopt instead of an exception, so each caller can raise a message that fits
// its own operation.
std::optional<InvoiceRecord> readInvoice(SQLite::Database& db, qint64 id) {
    const std::optional<Row> row =
        sql::queryFirst(db, "SELECT * FROM invoices WHERE id = ?", {sql::idValue(id)});
    if (!row) return std::nullopt;
    return InvoiceRecord::fromMap(*row);
}

}  // namespace

// Takes the highest counter in use for the prefix and year and adds one, so gaps from removed
// documents are not filled again. The number is not reserved: it stays free until a document
// carrying it is saved, which is why the quote conversion asks for it inside the same write that
// saves the invoice.
QString DatabaseHelper::getNextInvoiceNumber(const QString& docType, int year) {
    return read([&](SQLite::Database& db) {
        const QString stem = QStringLiteral("%1-%2-").arg(prefixFor(docType)).arg(year);
        qint64 highest = 0;
        // LIKE only narrows the rows. It ignores ASCII case, so "re-2025-0009" also comes back for
        // "RE-2025-", and the case-sensitive check in counterAfterStem then counts it as 0. The
        // maximum is taken over numbers and not over text, because "10000" sorts before "9999" as
        // text.
        sql::forEachRow(db, "SELECT invoice_number FROM invoices WHERE invoice_number LIKE ?",
                        {QVariant(stem + QLatin1Char('%'))}, [&](const Row& row) {
                            const QString number = row.value(QStringLiteral("invoice_number")).toString();
                            highest = std::max(highest, counterAfterStem(number, stem));
                        });
        // Four digits are a minimum width: 9 is followed by "0010", and 9999 by "10000", as
        // rightJustified pads but does not cut. With no matching row the first number is "0001".
        return stem + QString::number(highest + 1).rightJustified(4, QLatin1Char('0'));
    });
}

qint64 DatabaseHelper::saveInvoiceWithItems(bool generateXRechnung, const InvoiceRecord& invoice,
                                            const std::vector<InvoiceItemRecord>& items) {
    // NaN and infinity are refused before anything is written. SQLite has no NaN and would store
    // it as NULL, and one such amount would spoil later sums.
    for (const double value : {invoice.netAmount, invoice.taxAmount, invoice.grossAmount,
                               invoice.paidAmount}) {
        if (!std::isfinite(value)) {
            throw StateError(
                QStringLiteral("Ungültiger Betrag in Beleg %1.").arg(invoice.invoiceNumber));
        }
    }
    // The seller's e-mail lives in the profile extras file, read before the write starts.
    const bool generate = generateXRechnung && invoice.docType == QLatin1String("INVOICE");
    // The profile file is only read when an e-invoice is really wanted. Quotes and incoming
    // invoices do not get XML even if the caller passes true for the flag.
    const QString sellerEmail =
        generate ? CompanyProfileExtras::load(getAppDataDirectoryPath()).email : QString();
    return write([&](SQLite::Database& db) {
        const CompanySettings settings = getCompanySettings();
        InvoiceRecord stored = invoice;
        // The document is always inserted as a new row, so an id left over from a copied record
        // must not travel along.
        stored.id.reset();
        if (generate) {
            const std::optional<Row> contactRow = sql::queryFirst(
                db, "SELECT * FROM contacts WHERE id = ?", {sql::idValue(invoice.contactId)});
            const ContactRecord contact = contactRow ? ContactRecord::fromMap(*contactRow)
                                                     : substituteCustomer(invoice.contactId);
            // The XML is built before the first insert, so an exception from the generator leaves
            // neither an invoice row nor lines behind. XML and format are set on the copy only;
            // the caller's record stays as it was.
            stored.einvoiceXml = EInvoiceService::generateXRechnungXml(contact, invoice, items,
                                                                       settings, sellerEmail);
            stored.einvoiceFormat = QStringLiteral("XRECHNUNG_3.0");
        }
        const qint64 id = sql::insertRow(db, "invoices", stored.toMap());

        SQLite::Statement insert(
            db,
            "INSERT INTO invoice_items (invoice_id, position_no, description, quantity, unit, "
            "unit_price_net, tax_rate, line_net, line_tax, line_gross) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Positions are numbered 1, 2, 3 in the order of the vector, and the invoice id comes from
        // the new row. Whatever the items carry in these two respects is ignored, which lets the
        // lines of a quote be saved again under an invoice.
        qint64 position = 1;
        for (const InvoiceItemRecord& item : items) {
            // One prepared statement serves all lines. SQLite refuses new bindings on a statement
            // that has been stepped and not reset, so the reset has to come before bindValues.
            insert.reset();
            insert.clearBindings();
            sql::bindValues(insert, {sql::idValue(id), sql::idValue(position++), item.description,
                                     item.quantity, item.unit, item.unitPriceNet, item.taxRate,
                                     item.lineNet, item.lineTax, item.lineGross});
            insert.exec();
        }

        writeAuditLog(QStringLiteral("INSERT_") + invoice.docType,
                      QStringLiteral("Beleg %1 (%2) über %3 EUR brutto erstellt.")
                          .arg(invoice.invoiceNumber, invoice.docType,
                               money::pointAmount(invoice.grossAmount)),
                      QString::number(id), kInvoices);
        return id;
    });
}

std::vector<InvoiceItemRecord> DatabaseHelper::getInvoiceItems(qint64 invoiceId) {
    return read([&](SQLite::Database& db) {
        std::vector<InvoiceItemRecord> items;
        sql::forEachRow(db,
                        "SELECT * FROM invoice_items WHERE invoice_id = ? "
                        "ORDER BY position_no ASC",
                        {sql::idValue(invoiceId)},
                        [&](const Row& row) { items.push_back(InvoiceItemRecord::fromMap(row)); });
        return items;
    });
}

// Splits one payment over the tax rates of the invoice and writes one journal entry per portion.
// The steps depend on each other: the open amount is checked first, then accounts, lines and
// earlier bookings are gathered for the plan, and the invoice row is updated last.
void DatabaseHelper::recordInvoicePayment(const QString& channel, qint64 invoiceId,
                                          const QString& paymentDate, double amount) {
    if (!std::isfinite(amount)) {
        throw StateError(QStringLiteral("Ungültiger Zahlbetrag."));
    }
    write([&](SQLite::Database& db) {
        const std::optional<InvoiceRecord> invoice = readInvoice(db, invoiceId);
        if (!invoice) {
            throw StateError(QStringLiteral("Vorgang #%1 nicht gefunden.").arg(invoiceId));
        }
        // More than is open would be booked as revenue and tax that never were.
        const double open = invoice->openAmount();
        // The tolerance lets rounding in the cents pass, so that a payment of the full open amount
        // is not refused over a floating-point remainder.
        if (amount > open + money::kWideTolerance) {
            throw StateError(InvoicePaymentRules::overpaymentMessage(open));
        }
        const CompanySettings settings = getCompanySettings();
        const std::vector<AccountItem> accounts = bookingAccounts(db, settings.chartOfAccounts);
        if (accounts.empty()) {
            throw StateError(InvoicePaymentRules::noActiveAccountMessage(settings.chartOfAccounts));
        }
        const std::vector<InvoiceItemRecord> items = rateLines(db, invoiceId);
        // What earlier payments booked per rate; reversals and other bookings of the document
        // (a dunning fee) do not count.
        std::map<double, BookedAmounts> booked;
        SQLite::Statement earlier(
            db,
            "SELECT tax_rate, gross_amount, net_amount, tax_amount FROM journal_entries "
            "WHERE invoice_id = ? AND reversal_of_id IS NULL AND description = ?");
        // Earlier payments are recognised by the exact description text. If the wording of
        // paymentDescription changes, payments booked under the old text are no longer found and
        // the plan treats their amounts as not yet booked.
        earlier.bind(1, static_cast<int64_t>(invoiceId));
        earlier.bind(2, InvoicePaymentRules::paymentDescription(*invoice).toStdString());
        const sql::ColumnReader column(earlier);
        while (earlier.executeStep()) {
            // The first row of a rate creates its entry with zero sums and later rows add to it.
            // Two earlier bookings at 19 % with 50.00 and 69.00 gross give booked[19.0].gross =
            // 119.00, while one at 7 % is kept apart.
            BookedAmounts& b = booked[column.number(0, u"tax_rate", 0.0)];
            b.gross += column.number(1, u"gross_amount", 0.0);
            b.net += column.number(2, u"net_amount", 0.0);
            b.tax += column.number(3, u"tax_amount", 0.0);
        }
        const InvoicePaymentPlan plan =
            InvoicePaymentRules::plan(*invoice, items, channel, amount, settings.taxMode,
                                      settings.chartOfAccounts, accounts, booked);
        // The document number follows the year of the payment date, not of the invoice. The
        // current year is used only if no year can be read from the date.
        const int year =
            InvoicePaymentRules::yearOfDate(paymentDate).value_or(m_clock->currentYear());

        // The bookings come first: a refusal by the period lock leaves the document untouched.
        for (const PaymentPortion& portion : plan.portions) {
            JournalEntry entry;
            // The number is drawn inside the loop, after the previous portion was inserted, so
            // that a payment split over two rates gets a separate number for each entry.
            entry.docNumber = getNextBookingDocNumber(year);
            entry.bookingDate = paymentDate;
            entry.documentDate = invoice->issueDate;
            entry.accountChannel = channel;
            entry.debitAccount = portion.debitAccount;
            entry.creditAccount = portion.creditAccount;
            entry.netAmount = portion.net;
            entry.taxAmount = portion.tax;
            entry.grossAmount = portion.gross;
            entry.taxRate = portion.rate;
            entry.taxCase = portion.taxCase;
            entry.description = plan.description;
            entry.contactId = invoice->contactId;
            entry.invoiceId = invoiceId;
            entry.isLocked = false;
            entry.createdAt = m_clock->timestamp();
            insertJournalEntry(entry);
        }

        // Paid amount and status come from the same plan as the bookings and are written together,
        // so the invoice row and the journal describe the same payment.
        sql::execute(db, "UPDATE invoices SET paid_amount = ?, status = ? WHERE id = ?",
                     {plan.newPaidAmount, plan.newStatus, sql::idValue(invoiceId)});
        writeAuditLog(QStringLiteral("PAYMENT"),
                      QStringLiteral("Zahlung über %1 EUR für %2 verbucht (Status: %3).")
                          .arg(money::pointAmount(amount), invoice->invoiceNumber, plan.newStatus),
                      QString::number(invoiceId), kInvoices);
    });
}

// Creates a new invoice from the quote and keeps the quote's own row, which only changes its
// status. Amounts are copied as stored and not computed again from the lines.
qint64 DatabaseHelper::convertQuoteToInvoice(qint64 quoteId) {
    return write([&](SQLite::Database& db) {
        const std::optional<InvoiceRecord> quote = readInvoice(db, quoteId);
        if (!quote) {
            throw StateError(QStringLiteral("Angebot #%1 nicht gefunden.").arg(quoteId));
        }
        const std::vector<InvoiceItemRecord> items = getInvoiceItems(quoteId);

        InvoiceRecord invoice;
        invoice.docType = QStringLiteral("INVOICE");
        invoice.invoiceNumber =
            getNextInvoiceNumber(QStringLiteral("INVOICE"), m_clock->currentYear());
        invoice.contactId = quote->contactId;
        invoice.issueDate = m_clock->today();
        // 1209600 seconds are 14 days of 86400 seconds, so an invoice issued on 2025-03-01 is due
        // on 2025-03-15. The ISO form keeps dates sortable as text.
        invoice.dueDate =
            m_clock->now().addSecs(1209600).date().toString(QStringLiteral("yyyy-MM-dd"));
        invoice.status = QStringLiteral("OPEN");
        invoice.netAmount = quote->netAmount;
        invoice.taxAmount = quote->taxAmount;
        invoice.grossAmount = quote->grossAmount;
        invoice.paidAmount = 0.0;
        invoice.leitwegId = quote->leitwegId;
        invoice.paymentTerms = quote->paymentTerms;
        // Only a starting value: saveInvoiceWithItems is called with true for an INVOICE and
        // replaces the format in its stored copy once the XML exists.
        invoice.einvoiceFormat = QStringLiteral("NONE");

        // The invoice is saved before the quote is marked, so an exception while saving does not
        // leave a quote flagged as converted without an invoice.
        const qint64 newId = saveInvoiceWithItems(true, invoice, items);
        sql::execute(db, "UPDATE invoices SET status = 'CONVERTED' WHERE id = ?",
                     {sql::idValue(quoteId)});
        writeAuditLog(QStringLiteral("CONVERT_QUOTE"),
                      QStringLiteral("Angebot %1 in Ausgangsrechnung %2 umgewandelt.")
                          .arg(quote->invoiceNumber, invoice.invoiceNumber),
                      QString::number(newId), kInvoices);
        return newId;
    });
}

// Returns the id of the contact with the supplier's name, or creates one from the parsed data. An
// existing contact is returned as it is; address, VAT id and IBAN of the e-invoice are not merged
// into it.
qint64 DatabaseHelper::findOrCreateSupplierFromEInvoice(const ParsedEInvoice& parsed) {
    return write([&](SQLite::Database& db) -> qint64 {
        // SQLite's LOWER folds ASCII only; "ÖKO GmbH" must match " öko gmbh ".
        const QString key = parsed.supplierName.trimmed().toLower();
        std::optional<qint64> found;
        sql::forEachRow(db, "SELECT id, name FROM contacts ORDER BY id ASC", {},
                        [&](const Row& row) {
                            // The callback cannot stop the scan, so later rows are skipped here.
                            // With rows in id order the oldest contact wins when several share the
                            // name.
                            if (found) return;
                            if (row.value(QStringLiteral("name")).toString().toLower() == key) {
                                found = row.value(QStringLiteral("id")).toLongLong();
                            }
                        });
        if (found) return *found;

        ContactRecord contact;
        contact.contactType = QStringLiteral("SUPPLIER");
        contact.contactNumber = getNextContactNumber(QStringLiteral("SUPPLIER"));
        contact.companyName = parsed.supplierName.trimmed();
        contact.name = contact.companyName;
        contact.street = parsed.supplierStreet;
        contact.zipCode = parsed.supplierZipCode;
        contact.city = parsed.supplierCity;
        contact.country = parsed.supplierCountry;
        contact.vatId = parsed.supplierVatId;
        contact.iban = parsed.supplierIban;
        contact.paymentTermDays = 14;
        return insertContact(contact);
    });
}

// Makes sure the credit account exists in the active chart and then inserts the entry as given.
// The account has to come first, because evaluations look up the booked number in the chart.
qint64 DatabaseHelper::bookDunningFee(const JournalEntry& entry) {
    return write([&](SQLite::Database& db) {
        const CompanySettings settings = getCompanySettings();
        const bool skr04 = settings.chartOfAccounts == QLatin1String("SKR04");
        // Every setting other than "SKR04" is treated as SKR03, so the lookup, the new account and
        // its name all refer to the same chart.
        const QString chart = skr04 ? QStringLiteral("SKR04") : QStringLiteral("SKR03");
        // The seeded charts lack the fee's income account, and the EÜR skips unknown accounts.
        const std::optional<Row> existing = sql::queryFirst(
            db, "SELECT id FROM accounts WHERE chart_code = ? AND account_number = ?",
            {chart, entry.creditAccount});
        // The lookup does not filter on is_active, so a deactivated account counts as existing and
        // is not created a second time.
        if (!existing) {
            const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
            insertCustomAccount(entry.creditAccount, QStringLiteral("REVENUE"), chart,
                                smallBusiness ? QStringLiteral("Anlage EÜR Zeile 11")
                                              : QStringLiteral("Anlage EÜR Zeile 15"),
                                skr04 ? QStringLiteral("Sonstige betriebliche Erträge")
                                      : QStringLiteral("Sonstige Erträge"),
                                0.0, QStringLiteral("EXEMPT"));
        }
        return insertJournalEntry(entry);
    });
}

}  // namespace kassolto
