/*
 * Checks how the database helper's write runs a function as one transaction: commit on return,
 * rollback on a throw, and nesting. The tests insert contacts and audit rows from lambdas, throw
 * on purpose where an undo is wanted, and then look at what is left. To tell committed rows from
 * pending ones, a second connection to the same database file counts them. An ordinary audit row
 * shares the fate of the change around it, while a lasting one must outlive the rollback.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "database/database_helper_p.h"
#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class TransactionTest : public StorageTest {
  protected:
    // The contact type and name are fixed, so the number alone tells rows apart. Inserting one
    // number twice violates a constraint, which the duplicate test relies on.
    static void insertContact(SQLite::Database& handle, const char* number) {
        SQLite::Statement insert(handle,
                                 "INSERT INTO contacts (contact_type, contact_number, name) "
                                 "VALUES ('CUSTOMER', ?, 'Kunde')");
        insert.bind(1, number);
        insert.exec();
    }

    qint64 contacts() { return scalarInt(QStringLiteral("SELECT COUNT(*) FROM contacts")); }
    // The action is pasted between the quotes of the SQL text, so it must not hold a single quote
    // itself.
    qint64 auditRows(const char* action) {
        return scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = '%1'")
                             .arg(QString::fromLatin1(action)));
    }
    void audit(const char* action) {
        db().writeAuditLog(QString::fromLatin1(action), QStringLiteral("d"), QStringLiteral("1"),
                           QStringLiteral("contacts"));
    }
    void lastingAudit() {
        db().writeLastingAuditLog(QStringLiteral("BLOCKED_LOCKED_PERIOD"),
                                  QStringLiteral("Buchungsversuch in festgeschriebenem Zeitraum "
                                                 "bis 2025-03-31."),
                                  QStringLiteral("BU-2025-0001"),
                                  QStringLiteral("journal_entries"));
    }
    // SQLite switches autocommit off while a transaction is open, so 0 here means a commit or
    // rollback is still due.
    bool inTransaction() { return sqlite3_get_autocommit(db().database().getHandle()) == 0; }
    // What another connection sees: only committed rows.
    qint64 committedContacts() {
        // Opened anew for each count, since the writing connection would also see its own
        // uncommitted rows.
        SQLite::Database other(db().getDatabaseFilePath().toStdString(), SQLite::OPEN_READONLY);
        return other.execAndGet("SELECT COUNT(*) FROM contacts").getInt64();
    }

    const StateError refusal{QStringLiteral("abgelehnt")};
};

TEST_F(TransactionTest, WriteCommitsChangeAndAuditRowTogether) {
    const int result = db().write([&](SQLite::Database& handle) {
        insertContact(handle, "K-1");
        // Goes through db() rather than the handle, yet has to land in the transaction that write
        // opened.
        audit("INSERT");
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(committedContacts(), 1);
    EXPECT_EQ(auditRows("INSERT"), 1);
}

TEST_F(TransactionTest, ThrowingFnUndoesChangeAndAuditRowAndKeepsItsError) {
    try {
        db().write([&](SQLite::Database& handle) {
            insertContact(handle, "K-1");
            audit("INSERT");
            throw refusal;
        });
        FAIL() << "the refusal should pass through";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("abgelehnt"));
    }
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(contacts(), 0);
    EXPECT_EQ(auditRows("INSERT"), 0);
}

TEST_F(TransactionTest, SqliteFailureLeavesAsDatabaseErrorWithoutBoundValues) {
    // Commits first, so the number is taken when the second write tries it again.
    db().write([&](SQLite::Database& handle) { insertContact(handle, "GEHEIM-4711"); });
    try {
        db().write([&](SQLite::Database& handle) {
            insertContact(handle, "K-2");
            insertContact(handle, "GEHEIM-4711");
        });
        FAIL() << "the duplicate should fail";
    } catch (const DatabaseError& e) {
        // The plain result code, not the extended one SQLite has for unique violations.
        EXPECT_EQ(e.sqliteCode(), SQLITE_CONSTRAINT);
        EXPECT_TRUE(e.message().contains(QStringLiteral("contacts.contact_number")));
        EXPECT_FALSE(e.textForm().contains(QStringLiteral("GEHEIM")));
    }
    // One row, not two: K-2 went in without trouble and was undone along with its failed
    // neighbour.
    EXPECT_EQ(contacts(), 1);
}

TEST_F(TransactionTest, NestedWriteJoinsTheOuterTransaction) {
    EXPECT_THROW(db().write([&](SQLite::Database& handle) {
        insertContact(handle, "K-1");
        db().write([&](SQLite::Database& inner) { insertContact(inner, "K-2"); });
        // The inner write returned, but nothing is visible outside yet.
        EXPECT_EQ(committedContacts(), 0);
        throw refusal;
    }),
                 StateError);
    EXPECT_FALSE(inTransaction());
    // The inner write had returned normally, yet K-2 is gone too, as its fate hangs on the outer
    // transaction.
    EXPECT_EQ(contacts(), 0);
}

TEST_F(TransactionTest, FailedInnerWriteIsUndoneAloneWhenTheOuterGoesOn) {
    db().write([&](SQLite::Database& handle) {
        insertContact(handle, "K-1");
        // The throw is caught here, inside the outer function, so the outer write does not see it
        // and goes on to K-3.
        EXPECT_THROW(db().write([&](SQLite::Database& inner) {
            insertContact(inner, "K-2");
            audit("INSERT");
            throw refusal;
        }),
                     StateError);
        insertContact(handle, "K-3");
    });
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(committedContacts(), 2);
    EXPECT_EQ(
        scalarInt(QStringLiteral("SELECT COUNT(*) FROM contacts WHERE contact_number = 'K-2'")), 0);
    EXPECT_EQ(auditRows("INSERT"), 0);
}

// Where a case inserts K-1, that insert is rolled back, so none may remain. The lasting row must
// be there once: 0 would mean it was lost with the rollback, 2 that it was written again.
TEST_F(TransactionTest, LastingAuditRowSurvivesEveryRollbackExactlyOnce) {
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"no transaction", [&] { lastingAudit(); }},
        {"outermost commits", [&] { db().write([&](SQLite::Database&) { lastingAudit(); }); }},
        {"outermost rolls back",
         [&] {
             EXPECT_THROW(db().write([&](SQLite::Database& handle) {
                 insertContact(handle, "K-1");
                 lastingAudit();
                 throw refusal;
             }),
                          StateError);
         }},
        {"nested, outer rolls back",
         [&] {
             EXPECT_THROW(db().write([&](SQLite::Database& handle) {
                 insertContact(handle, "K-1");
                 // Nothing catches between the levels, so one throw ends both writes.
                 db().write([&](SQLite::Database&) {
                     lastingAudit();
                     throw refusal;
                 });
             }),
                          StateError);
         }},
        {"nested rolls back, outer commits",
         [&] {
             db().write([&](SQLite::Database& handle) {
                 EXPECT_THROW(db().write([&](SQLite::Database& inner) {
                     insertContact(inner, "K-1");
                     lastingAudit();
                     throw refusal;
                 }),
                              StateError);
                 // Shows that the outer transaction is still usable after the inner undo.
                 insertContact(handle, "K-9");
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs outside a write, so it takes effect at once and each case starts with both tables
        // empty.
        db().database().exec("DELETE FROM audit_log; DELETE FROM contacts");
        c.run();
        EXPECT_FALSE(inTransaction());
        EXPECT_EQ(auditRows("BLOCKED_LOCKED_PERIOD"), 1);
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM contacts WHERE contact_number = "
                                           "'K-1'")),
                  0);
        // Once settled, a later unrelated rollback does not write the row again.
        EXPECT_THROW(db().write([&](SQLite::Database&) { throw refusal; }), StateError);
        EXPECT_EQ(auditRows("BLOCKED_LOCKED_PERIOD"), 1);
    }
}

TEST_F(TransactionTest, FailedAuditInsertUndoesTheOperation) {
    // ABORT undoes just the failing statement and leaves the transaction open, so taking back the
    // contact inserted before it is up to write.
    db().database().exec(
        "CREATE TRIGGER refuse_audit BEFORE INSERT ON audit_log "
        "BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
    try {
        db().write([&](SQLite::Database& handle) {
            insertContact(handle, "K-1");
            audit("INSERT");
        });
        FAIL() << "the audit insert should fail";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("audit refused"));
    }
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(contacts(), 0);
}

}  // namespace
}  // namespace kassolto::test
