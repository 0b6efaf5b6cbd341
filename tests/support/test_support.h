#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "database/database_helper.h"
#include "models/clock.h"

namespace kassolto::test {

// 2025-06-15 10:30:00.000 local time: the fixed "now" of storage tests.
QDateTime fixedNow();

// A DatabaseHelper on a fresh temporary data root with a fixed clock.
class StorageTest : public ::testing::Test {
  protected:
    StorageTest();
    DatabaseHelper& db() { return *m_db; }
    FixedClock& clock() { return *m_clock; }
    const QString& dataRoot() const { return m_rootPath; }

    // Single-value and single-row SQL reads for assertions.
    qint64 scalarInt(const QString& sql);
    QString scalarText(const QString& sql);
    std::vector<Row> rows(const QString& sql);
    qint64 auditCount();
    // action, record_id, details and table_name of the newest audit row.
    Row lastAudit();
    static QString text(const Row& row, const char* column);

  private:
    QTemporaryDir m_root;
    QString m_rootPath;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
};

// Reads every row of a query as Row values (INTEGER -> qint64, REAL -> double, TEXT -> QString).
std::vector<Row> queryRows(SQLite::Database& db, const QString& sql);

}  // namespace kassolto::test

// Lets gtest print QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
