/*
 * Keeps the company settings, the chart of accounts and the contacts, and lists the invoices. Rows
 * turn into model objects through fromMap and back through toMap, and each change made for a
 * caller adds its audit row in the same write() callback. Whole lists of contacts and invoices
 * load through readSnapshot, the smaller lookups through read. Loading accounts can itself write,
 * when stored names need a repair first. A contact can be deleted only while no invoice and no
 * booking refers to it.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "database/database_helper_p.h"
#include "database/sql_util.h"
#include "models/errors.h"

namespace kassolto {

namespace {

const QString kEnDash = QStringLiteral(" \u2013 ");

// The tax case goes before the rate: REVERSE_CHARGE at 19 gives "46", not "81". Otherwise 19 gives
// "81", 7 gives "86" and 0 an empty code. Rates are percentages, so 0.19 would find no code. The
// higher limit must be tested first, or 19 would already match the lower one.
QString derivedUstvaCode(double taxRate, const QString& taxCase) {
    if (taxCase == QLatin1String("REVERSE_CHARGE")) return QStringLiteral("46");
    if (taxRate >= 18) return QStringLiteral("81");
    if (taxRate >= 6) return QStringLiteral("86");
    return {};
}

}  // namespace

// The settings are the single row with id 1. When it is missing, the defaults are returned but not
// stored. insertJournalEntry calls this for each booking, so a changed lock date applies from the
// next insert on.
CompanySettings DatabaseHelper::getCompanySettings() {
    return read([](SQLite::Database& db) {
        const std::optional<Row> row =
            sql::queryFirst(db, "SELECT * FROM company_settings WHERE id = ?", {sql::idValue(1)});
        return row ? CompanySettings::fromMap(*row) : CompanySettings::defaults();
    });
}

void DatabaseHelper::saveCompanySettings(const CompanySettings& settings) {
    write([&](SQLite::Database& db) {
        // A missing row stays missing; the audit row is written all the same.
        sql::updateRowById(db, "company_settings", settings.toMap(), 1);
        writeAuditLog(
            QStringLiteral("UPDATE"),
            QStringLiteral("Firmeneinstellungen aktualisiert (%1, %2, %3).")
                .arg(settings.chartOfAccounts, settings.accountingMethod, settings.taxMode),
            QStringLiteral("1"), QStringLiteral("company_settings"));
    });
}

std::vector<AccountItem> DatabaseHelper::getAccounts(const QString& chartCode) {
    return read([&](SQLite::Database& db) {
        // A repaired file costs one extra select; the write lock is taken only for a repair, which
        // selects again inside its transaction.
        if (accountsNeedRepair(db)) {
            // Must finish before the select below, so that the list already carries the repaired
            // names.
            write([this](SQLite::Database& writeDb) { repairBrokenUmlautsInAccounts(writeDb); });
        }
        std::vector<AccountItem> accounts;
        // Inactive accounts are left out, so a caller cannot use this list to look up the name of
        // an account that was switched off.
        for (const Row& row : sql::queryRows(db,
                                             "SELECT * FROM accounts WHERE chart_code = ? AND "
                                             "is_active = 1 ORDER BY account_number ASC",
                                             {chartCode})) {
            accounts.push_back(AccountItem::fromMap(row));
        }
        return accounts;
    });
}

// Five texts of the same type stand in a row here, so swapped arguments compile without a warning:
// number, type, chart, EÜR line, name.
void DatabaseHelper::insertCustomAccount(const QString& accountNumber, const QString& accountType,
                                         const QString& chartCode, const QString& euerLine,
                                         const QString& name, double taxRate,
                                         const QString& taxCase) {
    write([&](SQLite::Database& db) {
        // Stored as active, so the account shows up in the next getAccounts for its chart. Number,
        // name and EÜR line lose surrounding blanks; type, chart and tax case are compared or
        // stored as codes and must arrive exact.
        const Row row{{QStringLiteral("chart_code"), chartCode},
                      {QStringLiteral("account_number"), accountNumber.trimmed()},
                      {QStringLiteral("name"), name.trimmed()},
                      {QStringLiteral("account_type"), accountType},
                      {QStringLiteral("default_tax_rate"), taxRate},
                      {QStringLiteral("tax_case"), taxCase},
                      {QStringLiteral("ustva_code"), derivedUstvaCode(taxRate, taxCase)},
                      {QStringLiteral("euer_line"), euerLine.trimmed()},
                      {QStringLiteral("is_active"), sql::idValue(1)}};
        sql::insertRow(db, "accounts", row);
        writeAuditLog(QStringLiteral("INSERT_ACCOUNT"),
                      QStringLiteral("Individuelles Sachkonto angelegt: %1%2%3 (%4).")
                          .arg(accountNumber, kEnDash, name, chartCode),
                      chartCode + QLatin1Char(':') + accountNumber, QStringLiteral("accounts"));
    });
}

std::vector<ContactRecord> DatabaseHelper::getContacts() {
    return readSnapshot([](SQLite::Database& db) {
        std::vector<ContactRecord> contacts;
        for (const Row& row : sql::queryRows(db, "SELECT * FROM contacts ORDER BY name ASC")) {
            contacts.push_back(ContactRecord::fromMap(row));
        }
        return contacts;
    });
}

// The contact number is taken from the record as it is; it is not drawn here.
qint64 DatabaseHelper::insertContact(const ContactRecord& record) {
    return write([&](SQLite::Database& db) {
        const qint64 id = sql::insertRow(db, "contacts", record.toMap());
        writeAuditLog(QStringLiteral("INSERT"),
                      QStringLiteral("Kontakt angelegt: %1%2%3")
                          .arg(record.contactNumber, kEnDash, record.name),
                      QString::number(id), QStringLiteral("contacts"));
        return id;
    });
}

void DatabaseHelper::updateContact(const ContactRecord& record) {
    // Without an id there is no row to address, so the call ends with no change and no audit row.
    if (!record.id) return;
    const qint64 id = *record.id;
    write([&](SQLite::Database& db) {
        sql::updateRowById(db, "contacts", record.toMap(), id);
        writeAuditLog(QStringLiteral("UPDATE"),
                      QStringLiteral("Kontakt aktualisiert: %1%2%3")
                          .arg(record.contactNumber, kEnDash, record.name),
                      QString::number(id), QStringLiteral("contacts"));
    });
}

// The checks and the delete share one write, so no invoice or booking of this storage can start
// using the contact between them.
void DatabaseHelper::deleteContact(qint64 id) {
    write([&](SQLite::Database& db) {
        // Number and name are read now because the audit text needs them after the row is gone.
        const std::optional<Row> stored = sql::queryFirst(
            db, "SELECT id, contact_number, name FROM contacts WHERE id = ? LIMIT 1",
            {sql::idValue(id)});
        if (!stored) {
            throw StateError(QStringLiteral("Kontakt #%1 wurde nicht gefunden.").arg(id));
        }
        // One hit is enough to refuse, hence LIMIT 1 rather than a count.
        const bool usedByInvoice =
            sql::queryFirst(db, "SELECT id FROM invoices WHERE contact_id = ? LIMIT 1",
                            {sql::idValue(id)})
                .has_value();
        const bool usedByBooking =
            sql::queryFirst(db, "SELECT id FROM journal_entries WHERE contact_id = ? LIMIT 1",
                            {sql::idValue(id)})
                .has_value();
        if (usedByInvoice || usedByBooking) {
            throw StateError(
                QStringLiteral("Kontakt wird bereits in Rechnungen oder Buchungen verwendet und "
                               "darf nach GoBD nicht gelöscht werden."));
        }
        // A delete that removes no row throws, so the audit never reports a deletion that did not
        // happen.
        if (sql::execute(db, "DELETE FROM contacts WHERE id = ?", {sql::idValue(id)}) == 0) {
            throw StateError(QStringLiteral("Kontakt #%1 konnte nicht gelöscht werden.").arg(id));
        }
        // Trimming matters when a part is empty: without a number, the label would begin with the
        // blank of the separator.
        const QString label =
            (rowread::text(*stored, u"contact_number") + kEnDash + rowread::text(*stored, u"name"))
                .trimmed();
        writeAuditLog(QStringLiteral("DELETE"),
                      QStringLiteral("Unbenutzter Kontakt gelöscht: %1 (#%2).")
                          .arg(label, QString::number(id)),
                      QString::number(id), QStringLiteral("contacts"));
    });
}

// Only "SUPPLIER" gets "L-"; all other types share "K-". The two prefixes count separately. A
// highest number of 1000 leads to "K-1001", one of 1041 to "K-1042", without padding. As with
// booking numbers, nothing is reserved until a contact is inserted.
QString DatabaseHelper::getNextContactNumber(const QString& contactType) {
    return read([&](SQLite::Database& db) {
        const QString prefix =
            contactType == QLatin1String("SUPPLIER") ? QStringLiteral("L-") : QStringLiteral("K-");
        const qint64 highest = sql::highestRunningNumber(
            db, "SELECT contact_number FROM contacts WHERE contact_number LIKE ?", prefix, 1000);
        return prefix + QString::number(highest + 1);
    });
}

// Newest issue date first; the id settles the order of invoices issued on the same day, so it
// stays the same from load to load.
std::vector<InvoiceRecord> DatabaseHelper::getInvoices() {
    return readSnapshot([](SQLite::Database& db) {
        std::vector<InvoiceRecord> invoices;
        for (const Row& row :
             sql::queryRows(db, "SELECT * FROM invoices ORDER BY issue_date DESC, id DESC")) {
            invoices.push_back(InvoiceRecord::fromMap(row));
        }
        return invoices;
    });
}

}  // namespace kassolto
