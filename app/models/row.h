#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace kassolto {

// One database row as column name -> value, in column order. Values are what SQLite holds:
// qint64 (INTEGER), double (REAL), QString (TEXT), QByteArray (BLOB) or a null QVariant (NULL).
// An absent key reads as null.
class Row {
public:
    Row() = default;
    Row(std::initializer_list<std::pair<QString, QVariant>> columns);

    // Appends, or replaces the value of an existing column in place.
    void set(const QString& column, QVariant value);
    // Appends without looking for an existing column: for rows read from a query, whose column
    // names are distinct already.
    void append(const QString& column, QVariant value);
    void reserve(qsizetype columns);
    QVariant value(QStringView column) const;  // null QVariant when absent
    bool contains(QStringView column) const;
    void remove(QStringView column);

    QStringList columns() const;
    const std::vector<std::pair<QString, QVariant>>& entries() const { return m_entries; }
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool operator==(const Row& other) const { return m_entries == other.m_entries; }

private:
    const QVariant* find(QStringView column) const;

    std::vector<std::pair<QString, QVariant>> m_entries;
    // Records read their columns in column order; starting the search after the last hit makes
    // such a read linear instead of quadratic.
    mutable std::size_t m_nextHint = 0;
};

// Typed reads with the record rules: null or absent gives the default, a value of another type
// throws TypeError naming the column.
namespace rowread {
QString text(const Row& row, QStringView column, const QString& fallback = {});
double number(const Row& row, QStringView column, double fallback);
qint64 integer(const Row& row, QStringView column, qint64 fallback);
std::optional<qint64> optionalInteger(const Row& row, QStringView column);
bool flag(const Row& row, QStringView column, bool fallback);
}  // namespace rowread

}  // namespace kassolto
