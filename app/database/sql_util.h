#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/row.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace kassolto::sql {

std::string utf8(const QString& text);

// A row id as a bound value: always a 64-bit integer, whatever type the caller holds it in.
QVariant idValue(qint64 id);

// Binds a Row value: null, integers, booleans (as 1/0), reals, text (UTF-8) and blobs. Any other
// type is a programming error and throws std::invalid_argument.
void bindValue(SQLite::Statement& statement, int index, const QVariant& value);
// Binds values to the placeholders index, index+1, ...; returns the next free index.
int bindValues(SQLite::Statement& statement, const std::vector<QVariant>& values, int index = 1);

// The current row of a stepped statement, typed as SQLite holds it.
Row currentRow(SQLite::Statement& statement);

// Runs a query and hands each row to fn as it is stepped, so a long result is never held twice.
void forEachRow(SQLite::Database& db, const char* sql, const std::vector<QVariant>& params,
                const std::function<void(const Row&)>& fn);

// Typed reads of a stepped statement's columns with the rules of rowread (null or an absent
// column gives the default, a value of another type throws TypeError naming the column), straight
// from SQLite without a Row in between: for long results. Column names are looked up once.
class ColumnReader {
  public:
    explicit ColumnReader(SQLite::Statement& statement);
    // The column's index in the result, -1 when the query has no such column.
    int indexOf(QStringView name) const;

    QString text(int index, QStringView name, const QString& fallback = {}) const;
    double number(int index, QStringView name, double fallback) const;
    std::optional<qint64> optionalInteger(int index, QStringView name) const;
    bool flag(int index, QStringView name, bool fallback) const;

  private:
    SQLite::Statement& m_statement;
    QStringList m_names;
};

// Runs a query with bound parameters and returns every row.
std::vector<Row> queryRows(SQLite::Database& db, const char* sql,
                           const std::vector<QVariant>& params = {});
// The first row of a query, or nothing.
std::optional<Row> queryFirst(SQLite::Database& db, const char* sql,
                              const std::vector<QVariant>& params = {});
// Runs a statement with bound parameters; returns the number of rows changed.
int execute(SQLite::Database& db, const char* sql, const std::vector<QVariant>& params = {});

// "INSERT INTO t (a, b) VALUES (?, ?)" over the row's columns. Table and column names come from
// code constants (a record's toMap); anything but [a-z0-9_] throws std::invalid_argument.
std::string insertStatement(const char* table, const Row& row);
// "UPDATE t SET a = ?, b = ? WHERE id = ?" over the row's columns.
std::string updateByIdStatement(const char* table, const Row& row);

// Inserts the row's values; returns the new rowid.
qint64 insertRow(SQLite::Database& db, const char* table, const Row& row);
// Sets every column of the row on the row with the given id; returns the number changed.
int updateRowById(SQLite::Database& db, const char* table, const Row& row, qint64 id);

// The highest running number among the texts a one-column query returns for the LIKE argument
// prefix + "%": the rest after the first occurrence of the prefix, read as a decimal integer; a
// rest that does not read (or overflows, or is the largest integer, so that +1 cannot overflow)
// counts as 0. start is returned when nothing is higher.
qint64 highestRunningNumber(SQLite::Database& db, const char* sql, const QString& prefix,
                            qint64 start);

// The running number of one such text by the same rule; 0 when it does not read.
qint64 runningNumber(const QString& text, const QString& prefix);

}  // namespace kassolto::sql
