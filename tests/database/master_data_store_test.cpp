/*
 * Checks how the database helper keeps company settings, accounts, contacts and invoices. Most
 * tests write through db(), read the data back through the matching getter and then look at the
 * newest audit row. Refused calls must leave both the data and the audit count as they were, so
 * the count is taken right before them, after the setup has written its own rows. Raw SQL is used
 * to remove or alter rows and to store invoices directly.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class MasterDataStoreTest : public StorageTest {
  protected:
    // Company name and display name are set to the same text, and no id or personal name is filled
    // in. A test for a person therefore has to clear the display name itself.
    static ContactRecord contact(const QString& number, const QString& company,
                                 const QString& type = QStringLiteral("CUSTOMER")) {
        ContactRecord c;
        c.contactType = type;
        c.contactNumber = number;
        c.companyName = company;
        c.name = company;
        c.city = QStringLiteral("Köln");
        return c;
    }
};

TEST_F(MasterDataStoreTest, SettingsRoundTripAndMissingRowGivesDefaults) {
    EXPECT_EQ(db().getCompanySettings(), CompanySettings::defaults());

    CompanySettings settings = CompanySettings::defaults();
    settings.companyName = QStringLiteral("Bäckerei Kranz");
    settings.chartOfAccounts = QStringLiteral("SKR04");
    settings.accountingMethod = QStringLiteral("BILANZ");
    settings.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    settings.lockedUntilDate = QStringLiteral("2024-12-31");
    db().saveCompanySettings(settings);
    EXPECT_EQ(db().getCompanySettings(), settings);
    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("UPDATE"));
    // The settings live in a single row, so the record id is 1.
    EXPECT_EQ(text(audit, "record_id"), QStringLiteral("1"));
    EXPECT_EQ(text(audit, "table_name"), QStringLiteral("company_settings"));
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("Firmeneinstellungen aktualisiert (SKR04, BILANZ, "
                             "KLEINUNTERNEHMER_19)."));

    db().database().exec("DELETE FROM company_settings");
    EXPECT_EQ(db().getCompanySettings(), CompanySettings::defaults());
    // Reading falls back to the defaults without storing them. A getter that created the row would
    // fail here.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM company_settings")), 0);
}

TEST_F(MasterDataStoreTest, AccountsOfAChartAreReadInNumberOrder) {
    const std::vector<AccountItem> skr03 = db().getAccounts(QStringLiteral("SKR03"));
    // The counts belong to the accounts that a new database starts with and must be adapted when
    // that list changes. ASSERT stops the test here, because front(), back() and the index below
    // need a filled list.
    ASSERT_EQ(skr03.size(), 93u);
    EXPECT_EQ(skr03.front().accountNumber, QStringLiteral("0027"));
    EXPECT_EQ(skr03[1].accountNumber, QStringLiteral("0200"));
    EXPECT_EQ(skr03.back().accountNumber, QStringLiteral("8921"));
    for (size_t i = 1; i < skr03.size(); ++i) {
        // Account numbers are text with leading zeros, and the strict comparison also rules out
        // duplicates within a chart.
        EXPECT_LT(skr03[i - 1].accountNumber, skr03[i].accountNumber);
    }
    EXPECT_EQ(db().getAccounts(QStringLiteral("SKR04")).size(), 75u);

    // An inactive account stays in the table but is left out of the list, so 0200 moves to the
    // front.
    db().database().exec("UPDATE accounts SET is_active = 0 WHERE account_number = '0027'");
    EXPECT_EQ(db().getAccounts(QStringLiteral("SKR03")).front().accountNumber,
              QStringLiteral("0200"));
}

TEST_F(MasterDataStoreTest, CustomAccountDerivesItsUstvaCode) {
    struct Case {
        const char* number;
        double rate;
        const char* taxCase;
        const char* ustva;
    };
    // REVERSE_CHARGE gives 46 at a rate of 19 as well as at 0. For the other cases the values next
    // to the usual rates mark the limits: 18 still gives 81, 6 still gives 86, and 5.9 gives no
    // code.
    const std::vector<Case> cases = {
        {"9001", 19.0, "REVERSE_CHARGE", "46"},
        {"9002", 0.0, "REVERSE_CHARGE", "46"},
        {"9003", 19.0, "STANDARD", "81"},
        {"9004", 18.0, "STANDARD", "81"},
        {"9005", 7.0, "REDUCED", "86"},
        {"9006", 6.0, "REDUCED", "86"},
        {"9007", 5.9, "EXEMPT", ""},
        {"9008", 0.0, "EXEMPT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The order is number, type, chart, line, name, rate and tax case. Most of these are
        // strings, so two swapped arguments would compile without complaint.
        db().insertCustomAccount(QString::fromLatin1(c.number), QStringLiteral("EXPENSE"),
                                 QStringLiteral("SKR03"), QStringLiteral("Zeile 30"),
                                 QStringLiteral("Konto"), c.rate, QString::fromLatin1(c.taxCase));
        EXPECT_EQ(scalarText(QStringLiteral("SELECT ustva_code FROM accounts WHERE "
                                            "account_number = '%1'")
                                 .arg(QString::fromLatin1(c.number))),
                  QString::fromLatin1(c.ustva));
    }
}

TEST_F(MasterDataStoreTest, CustomAccountIsStoredTrimmedAndAudited) {
    db().insertCustomAccount(QStringLiteral("4711"), QStringLiteral("EXPENSE"),
                             QStringLiteral("SKR04"), QStringLiteral(" Zeile 32 "),
                             QStringLiteral(" Messekosten "), 19.0, QStringLiteral("STANDARD"));
    std::optional<AccountItem> stored;
    for (const AccountItem& a : db().getAccounts(QStringLiteral("SKR04"))) {
        if (a.accountNumber == QLatin1String("4711")) stored = a;
    }
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Messekosten"));
    EXPECT_EQ(stored->euerLine, QStringLiteral("Zeile 32"));
    EXPECT_EQ(stored->defaultTaxRate, 19.0);
    EXPECT_TRUE(stored->isActive);
    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("INSERT_ACCOUNT"));
    // The record id joins chart and number, because a number is unique only within its chart.
    EXPECT_EQ(text(audit, "record_id"), QStringLiteral("SKR04:4711"));
    // Name and line are stored trimmed, but the audit text takes the name as it was passed, which
    // explains the double spaces around it.
    EXPECT_EQ(
        text(audit, "details"),
        QStringLiteral("Individuelles Sachkonto angelegt: 4711 \u2013  Messekosten  (SKR04)."));

    // The same chart and number again: refused by the database, no audit row.
    const qint64 auditBefore = auditCount();
    EXPECT_THROW(db().insertCustomAccount(QStringLiteral("4711"), QStringLiteral("EXPENSE"),
                                          QStringLiteral("SKR04"), QString(),
                                          QStringLiteral("Doppelt"), 0.0, QStringLiteral("EXEMPT")),
                 DatabaseError);
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(MasterDataStoreTest, NextContactNumberRunsOnPerPrefix) {
    struct Case {
        std::vector<const char*> stored;
        const char* type;
        const char* expected;
    };
    // Numbering starts at 1001 even if a lower number such as K-0042 is stored; from there on the
    // highest number counts, so K-2000 gives K-2001. Each prefix runs on its own, so K-5000 does
    // not affect L-1004. Only the exact text SUPPLIER selects L, and lower case falls back to K.
    const std::vector<Case> cases = {
        {{}, "CUSTOMER", "K-1001"},
        {{}, "BOTH", "K-1001"},
        {{}, "SUPPLIER", "L-1001"},
        {{}, "supplier", "K-1001"},
        {{"K-1001", "K-1002", "K-1003", "K-1004", "K-1005"}, "CUSTOMER", "K-1006"},
        {{"K-0042"}, "CUSTOMER", "K-1001"},
        {{"K-2000"}, "BOTH", "K-2001"},
        {{"K-5000", "L-1003"}, "SUPPLIER", "L-1004"},
        {{"K-ABC"}, "CUSTOMER", "K-1001"},
        {{"K-99999999999999999999"}, "CUSTOMER", "K-1001"},  // overflows
        {{"K-9223372036854775807"}, "CUSTOMER", "K-1001"},   // +1 would overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        db().database().exec("DELETE FROM contacts");
        for (const char* number : c.stored) {
            db().insertContact(contact(QString::fromLatin1(number), QStringLiteral("Firma")));
        }
        EXPECT_EQ(db().getNextContactNumber(QString::fromLatin1(c.type)),
                  QString::fromLatin1(c.expected));
    }
}

TEST_F(MasterDataStoreTest, ContactsAreInsertedUpdatedAndReadByName) {
    // A person without a company and with an empty display name. Reading has to build the name
    // from first and last name and trim it to "Anna Zeller".
    ContactRecord person = contact(QStringLiteral("K-1001"), QString());
    person.firstName = QStringLiteral(" Anna ");
    person.lastName = QStringLiteral("Zeller");
    person.name.clear();
    const qint64 annaId = db().insertContact(person);
    // The log uses the display name as passed, which is empty here, so the text ends after the
    // dash and its space.
    EXPECT_EQ(text(lastAudit(), "details"), QStringLiteral("Kontakt angelegt: K-1001 \u2013 "));
    for (const char* name : {"bernd", "\xc3\x84pfel AG", "Zander KG"}) {
        // Each number is drawn just before its insert. A number drawn earlier would be the same
        // for all three, because drawing does not reserve it.
        db().insertContact(contact(db().getNextContactNumber(QStringLiteral("CUSTOMER")),
                                   QString::fromUtf8(name)));
    }
    const Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("INSERT"));
    EXPECT_EQ(text(audit, "table_name"), QStringLiteral("contacts"));
    EXPECT_EQ(text(audit, "details"), QStringLiteral("Kontakt angelegt: K-1004 \u2013 Zander KG"));

    // Binary order: upper case before lower case, umlauts after z.
    QStringList names;
    for (const ContactRecord& c : db().getContacts()) names.append(c.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Anna Zeller"), QStringLiteral("Zander KG"),
                                  QStringLiteral("bernd"), QStringLiteral("Äpfel AG")}));

    ContactRecord changed = db().getContacts().front();
    ASSERT_EQ(changed.id, annaId);
    changed.companyName = QStringLiteral("Zeller Design");
    changed.name = QStringLiteral("Zeller Design (Anna Zeller)");
    db().updateContact(changed);
    // Compares the complete row, so the test also breaks if lastAudit() returns more or fewer
    // columns.
    EXPECT_EQ(lastAudit(),
              (Row{{QStringLiteral("action"), QStringLiteral("UPDATE")},
                   {QStringLiteral("record_id"), QString::number(annaId)},
                   {QStringLiteral("details"),
                    QStringLiteral("Kontakt aktualisiert: K-1001 \u2013 Zeller Design (Anna "
                                   "Zeller)")},
                   {QStringLiteral("table_name"), QStringLiteral("contacts")}}));
    EXPECT_EQ(
        scalarText(QStringLiteral("SELECT company_name FROM contacts WHERE id = %1").arg(annaId)),
        QStringLiteral("Zeller Design"));

    // Without an id nothing is written.
    const qint64 auditBefore = auditCount();
    // The raw rows are compared because a wrongly written city would not change the number of
    // contacts or their order.
    const auto before = rows(QStringLiteral("SELECT * FROM contacts ORDER BY id"));
    changed.id.reset();
    changed.city = QStringLiteral("Bonn");
    db().updateContact(changed);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM contacts ORDER BY id")), before);
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(MasterDataStoreTest, DeleteContactRefusesMissingAndUsedContacts) {
    const qint64 byInvoice =
        db().insertContact(contact(QStringLiteral("K-1001"), QStringLiteral("A")));
    const qint64 byBooking =
        db().insertContact(contact(QStringLiteral("K-1002"), QStringLiteral("B")));
    {
        // The block ends the prepared statement before the helper goes on working with the same
        // connection.
        SQLite::Statement invoice(
            db().database(),
            "INSERT INTO invoices (doc_type, invoice_number, contact_id, issue_date, due_date) "
            "VALUES ('INVOICE', 'RE-1', ?, '2025-01-01', '2025-01-15')");
        // qint64 and int64_t can be different types of the same size, in which case the call to
        // bind() would be ambiguous without the cast.
        invoice.bind(1, static_cast<int64_t>(byInvoice));
        invoice.exec();
    }
    // Built by hand with little more than the contact link. The booking date still has to be a
    // real one, because the insert checks it.
    JournalEntry entry;
    entry.docNumber = QStringLiteral("BU-2025-0001");
    entry.bookingDate = QStringLiteral("2025-01-01");
    entry.contactId = byBooking;
    db().insertJournalEntry(entry);

    const QString used = QStringLiteral(
        "Kontakt wird bereits in Rechnungen oder Buchungen verwendet und darf nach GoBD nicht "
        "gelöscht werden.");
    struct Case {
        qint64 id;
        QString message;
    };
    // One invoice or one booking is enough to protect a contact, and both give the same message.
    // An unknown id is reported separately, so a caller can tell the two apart.
    const std::vector<Case> cases = {{byInvoice, used},
                                     {byBooking, used},
                                     {77, QStringLiteral("Kontakt #77 wurde nicht gefunden.")}};
    const qint64 auditBefore = auditCount();
    for (const Case& c : cases) {
        try {
            db().deleteContact(c.id);
            ADD_FAILURE() << "not refused: " << c.id;
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM contacts")), 2);
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(MasterDataStoreTest, DeleteContactRemovesAnUnusedContactWithOneAuditRow) {
    struct Case {
        const char* number;
        const char* name;
        const char* label;
    };
    // The label joins number, dash and name. Without a number the leading space is trimmed, and
    // the label starts with the dash.
    const std::vector<Case> cases = {
        {"K-1001", "Muster GmbH", "K-1001 \xe2\x80\x93 Muster GmbH"},
        {"", "Ohne Nummer", "\xe2\x80\x93 Ohne Nummer"},  // trimmed as a whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id =
            db().insertContact(contact(QString::fromLatin1(c.number), QString::fromUtf8(c.name)));
        // Taken after the insert, which logs its own row, so the difference below belongs to the
        // delete alone.
        const qint64 auditBefore = auditCount();
        db().deleteContact(id);
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM contacts WHERE id = %1").arg(id)),
                  0);
        EXPECT_EQ(auditCount(), auditBefore + 1);
        const Row audit = lastAudit();
        EXPECT_EQ(text(audit, "action"), QStringLiteral("DELETE"));
        EXPECT_EQ(text(audit, "record_id"), QString::number(id));
        EXPECT_EQ(text(audit, "details"),
                  QStringLiteral("Unbenutzter Kontakt gelöscht: %1 (#%2).")
                      .arg(QString::fromUtf8(c.label), QString::number(id)));
    }
}

TEST_F(MasterDataStoreTest, InvoicesAreReadNewestFirst) {
    const qint64 contactId =
        db().insertContact(contact(QStringLiteral("K-1001"), QStringLiteral("A")));
    struct Seed {
        const char* type;
        const char* number;
        const char* issued;
    };
    SQLite::Statement insert(db().database(),
                             "INSERT INTO invoices (doc_type, invoice_number, issue_date, "
                             "contact_id, due_date) VALUES (?, ?, ?, ?, '2025-12-31')");
    // RE-1 and ER-1 share an issue date, so the pair tests the tie: ER-1 was stored later and has
    // to come first. The three document types also show that the list is not filtered by type.
    for (const Seed& s : std::vector<Seed>{{"INVOICE", "RE-1", "2025-02-01"},
                                           {"QUOTE", "AN-1", "2025-03-01"},
                                           {"INCOMING_INVOICE", "ER-1", "2025-02-01"}}) {
        // A statement that has run must be reset before new values can be bound, otherwise SQLite
        // reports misuse. On the first pass this has no effect.
        insert.reset();
        insert.bind(1, s.type);
        insert.bind(2, s.number);
        insert.bind(3, s.issued);
        insert.bind(4, static_cast<int64_t>(contactId));
        insert.exec();
    }
    QStringList numbers;
    for (const InvoiceRecord& invoice : db().getInvoices()) numbers.append(invoice.invoiceNumber);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("AN-1"), QStringLiteral("ER-1"),
                                    QStringLiteral("RE-1")}));
}

}  // namespace
}  // namespace kassolto::test
