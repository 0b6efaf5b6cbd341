/*
 * Gives storage tests a database under a temporary directory and turns SQL results into Row values
 * that assertions can compare. The read helpers of the fixture all go through rows() and
 * queryRows(), which use the connection the DatabaseHelper itself holds.
 */
#include "support/test_support.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace kassolto::test {

QDateTime fixedNow() { return QDateTime(QDate(2025, 6, 15), QTime(10, 30, 0, 0)); }

// The members are built in the order the header declares them, so the path and the clock are ready
// when the DatabaseHelper takes them. Destruction runs backwards: the helper goes before the
// temporary directory is removed.
StorageTest::StorageTest()
    : m_rootPath(m_root.path()),
      m_clock(std::make_shared<FixedClock>(fixedNow())),
      m_db(std::make_unique<DatabaseHelper>(m_rootPath, m_clock)) {}

std::vector<Row> queryRows(SQLite::Database& db, const QString& sql) {
    std::vector<Row> result;
    SQLite::Statement query(db, sql.toStdString());
    while (query.executeStep()) {
        Row row;
        for (int i = 0; i < query.getColumnCount(); ++i) {
            const SQLite::Column column = query.getColumn(i);
            const QString name = QString::fromUtf8(query.getColumnName(i));
            const int type = column.getType();
            // SQLite gives each value its own type, so the type is asked per row and not once per
            // column.
            if (type == SQLITE_INTEGER) {
                row.set(name, QVariant::fromValue<qint64>(column.getInt64()));
            } else if (type == SQLITE_FLOAT) {
                row.set(name, column.getDouble());
            } else if (type == SQLITE_TEXT) {
                row.set(name, QString::fromUtf8(column.getText()));
            } else if (type == SQLITE_BLOB) {
                row.set(name,
                        QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
            } else {
                row.set(name, QVariant());
            }
        }
        result.push_back(std::move(row));
    }
    return result;
}

std::vector<Row> StorageTest::rows(const QString& sql) { return queryRows(db().database(), sql); }

qint64 StorageTest::scalarInt(const QString& sql) {
    const auto r = rows(sql);
    // No row gives -1, but a NULL gives 0: MAX(id) on an empty table still returns one row, whose
    // invalid QVariant converts to 0.
    return r.empty() || r.front().size() == 0 ? -1
                                              : r.front().entries().front().second.toLongLong();
}

QString StorageTest::scalarText(const QString& sql) {
    const auto r = rows(sql);
    return r.empty() || r.front().size() == 0 ? QString()
                                              : r.front().entries().front().second.toString();
}

qint64 StorageTest::auditCount() {
    return scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log"));
}

Row StorageTest::lastAudit() {
    // Newest means the highest id. An empty log gives an empty Row.
    const auto r = rows(QStringLiteral(
        "SELECT action, record_id, details, table_name FROM audit_log ORDER BY id DESC LIMIT 1"));
    return r.empty() ? Row() : r.front();
}

QString StorageTest::text(const Row& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toString();
}

}  // namespace kassolto::test
