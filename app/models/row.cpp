/*
 * Keeps a row as an ordered list of name and value pairs and reads typed values from it. value()
 * and contains() search through find(), which remembers where it last hit. The rowread functions
 * fetch a value, sort out null first and then check the type; integer() and flag() rest on
 * optionalInteger() and share its rules.
 */
#include "models/row.h"

#include <QMetaType>
#include <algorithm>

#include "models/errors.h"

namespace kassolto {

Row::Row(std::initializer_list<std::pair<QString, QVariant>> columns) {
    // Going through set() means a name listed twice keeps its first place and takes the last
    // value.
    for (const auto& [name, value] : columns) set(name, value);
}

void Row::set(const QString& column, QVariant value) {
    for (auto& entry : m_entries) {
        if (entry.first == column) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(column, std::move(value));
}

void Row::append(const QString& column, QVariant value) {
    // With a duplicate name, find() would return one or the other depending on the hint, so
    // callers must keep names distinct.
    m_entries.emplace_back(column, std::move(value));
}

void Row::reserve(qsizetype columns) { m_entries.reserve(static_cast<std::size_t>(columns)); }

const QVariant* Row::find(QStringView column) const {
    const std::size_t count = m_entries.size();
    for (std::size_t step = 0; step < count; ++step) {
        // With four columns and a hint of 2 the order is 2, 3, 0, 1. The modulo also brings back a
        // hint that equals the count or was left too high by remove(). An empty row never gets
        // here, so there is no division by zero.
        const std::size_t i = (m_nextHint + step) % count;
        if (m_entries[i].first == column) {
            m_nextHint = i + 1;
            return &m_entries[i].second;
        }
    }
    return nullptr;
}

QVariant Row::value(QStringView column) const {
    const QVariant* found = find(column);
    return found ? *found : QVariant();
}

bool Row::contains(QStringView column) const { return find(column) != nullptr; }

void Row::remove(QStringView column) {
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == column; });
}

QStringList Row::columns() const {
    QStringList names;
    names.reserve(size());
    for (const auto& entry : m_entries) names.append(entry.first);
    return names;
}

namespace rowread {
namespace {

// Covers an absent column as well as a stored NULL.
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            return true;
        default:
            return false;
    }
}

[[noreturn]] void typeMismatch(QStringView column, const QVariant& v, const char* expected) {
    // The message names the column and the type but leaves out the value. Passing all three to one
    // arg() call keeps a "%" in a column name from being taken as a placeholder.
    throw TypeError(QStringLiteral("Spalte '%1' enthält einen Wert vom Typ %2, erwartet: %3.")
                        .arg(column.toString(), QString::fromLatin1(v.typeName()),
                             QString::fromLatin1(expected)));
}

}  // namespace

QString text(const Row& row, QStringView column, const QString& fallback) {
    const QVariant v = row.value(column);
    if (isNull(v)) return fallback;
    if (v.typeId() != QMetaType::QString) typeMismatch(column, v, "Text");
    return v.toString();
}

double number(const Row& row, QStringView column, double fallback) {
    const QVariant v = row.value(column);
    if (isNull(v)) return fallback;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return v.toDouble();
    // Whole numbers may arrive as INTEGER, so 19 reads as 19.0. Beyond 2^53 the double can no
    // longer hold each integer exactly.
    if (isInteger(v)) return static_cast<double>(v.toLongLong());
    typeMismatch(column, v, "Zahl");
}

qint64 integer(const Row& row, QStringView column, qint64 fallback) {
    return optionalInteger(row, column).value_or(fallback);
}

std::optional<qint64> optionalInteger(const Row& row, QStringView column) {
    const QVariant v = row.value(column);
    if (isNull(v)) return std::nullopt;
    if (!isInteger(v)) typeMismatch(column, v, "Ganzzahl");
    return v.toLongLong();
}

bool flag(const Row& row, QStringView column, bool fallback) {
    const std::optional<qint64> v = optionalInteger(row, column);
    if (!v) return fallback;
    return *v == 1;
}

}  // namespace rowread
}  // namespace kassolto
