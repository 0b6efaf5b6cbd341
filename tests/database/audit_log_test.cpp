/*
 * Pins down how an audit entry is hashed and what writeAuditLog stores. The first two tests call
 * the static hash function and compare it with digests of literal bytes, so they need no database.
 * The fixture tests then write through db(), read the rows back and expect the same digest in the
 * stored row, which ties both halves together. The last one removes the table to see the failure
 * surface.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// The en dash and the umlauts make the digest depend on the encoding. Changing this text also
// means changing the digest literal in two tests and the escaped bytes in the first one.
const QString kDetails = QString::fromUtf8("Kontakt angelegt: K-0001 \u2013 Müller & Söhne");

// Takes bytes rather than a QString, so the caller fixes the encoding. toHex gives lower-case
// digits, and the comparisons are case-sensitive.
QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST(AuditEntryHash, IsTheSha256OfTheJoinedUtf8Fields) {
    const QString hash = DatabaseHelper::auditEntryHash(
        QStringLiteral("2025-06-15T10:30:00.000"), QStringLiteral("contacts"), QStringLiteral("7"),
        QStringLiteral("INSERT"), kDetails);
    // Worked out once outside the program (sha256sum over the UTF-8 bytes).
    EXPECT_EQ(hash,
              QStringLiteral("600f5dae5bca43b7b91e6fefd7fac38ea386fd556dda7362158be611ef800913"));
    // The escapes spell out the UTF-8 bytes, independent of any QString conversion. Each escape
    // ends correctly because the next character (a space, "l" or "h") is no hex digit.
    EXPECT_EQ(hash, sha256Hex(QByteArray(
                        "2025-06-15T10:30:00.000|contacts|7|INSERT|Kontakt angelegt: K-0001 "
                        "\xE2\x80\x93 M\xC3\xBCller & S\xC3\xB6hne")));
}

// Five fields are joined by four separators. An empty last field therefore leaves a trailing "|",
// as the final expectation shows.
TEST(AuditEntryHash, DependsOnEveryFieldButDoesNotEscapeSeparators) {
    const QStringList base = {QStringLiteral("T"), QStringLiteral("journal_entries"),
                              QStringLiteral("5"), QStringLiteral("LOCK"), QStringLiteral("D")};
    const auto hashOf = [](const QStringList& f) {
        return DatabaseHelper::auditEntryHash(f[0], f[1], f[2], f[3], f[4]);
    };
    const QString original = hashOf(base);
    EXPECT_EQ(original, sha256Hex("T|journal_entries|5|LOCK|D"));
    for (int i = 0; i < base.size(); ++i) {
        // A fresh copy per round, so that exactly one field differs from the original.
        QStringList changed = base;
        changed[i] += QLatin1Char('x');
        EXPECT_NE(hashOf(changed), original) << "field " << i;
    }
    // A "|" inside a field is hashed as it stands.
    EXPECT_EQ(hashOf({QStringLiteral("T|journal_entries"), QStringLiteral("5"),
                      QStringLiteral("LOCK"), QStringLiteral("D"), QString()}),
              sha256Hex("T|journal_entries|5|LOCK|D|"));
}

class AuditLogTest : public StorageTest {
  protected:
    // Rows come back in the order they were written, without the entry for creating the schema, so
    // a test can count just its own writes. The selected columns must match the keys of a whole
    // expected Row.
    std::vector<Row> auditRows() {
        return rows(QStringLiteral(
            "SELECT timestamp, table_name, record_id, action, details, entry_hash FROM audit_log "
            "WHERE action <> 'CREATE_SCHEMA' ORDER BY id"));
    }
};

TEST_F(AuditLogTest, WritesTheRowWithClockTimestampAndDigest) {
    // The argument order here is action, details, record id, table; auditEntryHash takes
    // timestamp, table, record id, action, details.
    db().writeAuditLog(QStringLiteral("INSERT"), kDetails, QStringLiteral("7"),
                       QStringLiteral("contacts"));
    // 42 milliseconds show that the fraction is padded to three digits: ".042".
    clock().set(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 42)));
    db().writeAuditLog(QStringLiteral("LOCK"), QString(), QString(),
                       QStringLiteral("journal_entries"));

    const auto written = auditRows();
    ASSERT_EQ(written.size(), 2u);
    const Row expectedFirst{
        {QStringLiteral("timestamp"), QStringLiteral("2025-06-15T10:30:00.000")},
        {QStringLiteral("table_name"), QStringLiteral("contacts")},
        {QStringLiteral("record_id"), QStringLiteral("7")},
        {QStringLiteral("action"), QStringLiteral("INSERT")},
        {QStringLiteral("details"), kDetails},
        {QStringLiteral("entry_hash"),
         QStringLiteral("600f5dae5bca43b7b91e6fefd7fac38ea386fd556dda7362158be611ef800913")}};
    EXPECT_EQ(written[0], expectedFirst);

    // Empty arguments are stored as '' and hashed as such.
    const Row& second = written[1];
    EXPECT_EQ(second.value(u"timestamp").toString(), QStringLiteral("2025-12-31T23:59:59.042"));
    // Compared as QVariant, because toString() would also turn an invalid value into an empty
    // string.
    EXPECT_EQ(second.value(u"record_id"), QVariant(QString()));
    EXPECT_EQ(second.value(u"details"), QVariant(QString()));
    // The empty record id leaves two adjoining separators, the empty details one at the end.
    EXPECT_EQ(second.value(u"entry_hash").toString(),
              sha256Hex("2025-12-31T23:59:59.042|journal_entries||LOCK|"));
}

TEST_F(AuditLogTest, FailingInsertReachesTheCaller) {
    db().database().exec("DROP TABLE audit_log");
    // Caught by hand instead of with EXPECT_THROW, so that the message can be compared too.
    try {
        db().writeAuditLog(QStringLiteral("LOCK"), QStringLiteral("D"), QStringLiteral("1"),
                           QStringLiteral("journal_entries"));
        FAIL() << "the insert should fail";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.textForm(), QStringLiteral("DatabaseException: no such table: audit_log"));
    }
}

}  // namespace
}  // namespace kassolto::test
