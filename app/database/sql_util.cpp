/*
 * Moves values between Qt variants and SQLite statements in both directions, and builds the INSERT
 * and UPDATE text for a row. Values travel as bound parameters, while table and column names,
 * which SQLite cannot bind, are checked before they are joined into the text. Reading goes by the
 * type SQLite reports for each value, either into a Row that owns its data or through ColumnReader
 * straight from the current row. Wrong use by code throws std::invalid_argument, and a stored
 * value of an unexpected type throws TypeError.
 */
#include "database/sql_util.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QMetaType>
#include <QStringList>
#include <limits>
#include <stdexcept>

#include "models/errors.h"

namespace kassolto::sql {

namespace {

// Compares with ASCII ranges because QChar::isLetter would also accept letters such as "ä".
// Capitals, spaces and quotes fail, so a name that passes can stand in SQL text unquoted.
bool isIdentifier(QStringView name) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!ok) return false;
    }
    return true;
}

std::string identifier(QStringView name) {
    if (!isIdentifier(name)) {
        throw std::invalid_argument("invalid SQL identifier: " + name.toString().toStdString());
    }
    return name.toString().toStdString();
}

// Latin-1 maps every byte to one character, so a byte above 127 reaches the check unchanged and is
// refused.
std::string tableIdentifier(const char* table) { return identifier(QString::fromLatin1(table)); }

}  // namespace

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

QVariant idValue(qint64 id) { return QVariant::fromValue<qint64>(id); }

void bindValue(SQLite::Statement& statement, int index, const QVariant& value) {
    // Tested before the type, since a variant can have a type and still be null:
    // QVariant(QMetaType(QMetaType::QString)) would otherwise be bound as empty text.
    if (!value.isValid() || value.isNull()) {
        statement.bind(index);
        return;
    }
    // Unsigned 64-bit values are not listed and so throw: their upper half does not fit SQLite's
    // signed integer.
    switch (value.typeId()) {
        case QMetaType::Bool:
            statement.bind(index, static_cast<int64_t>(value.toBool() ? 1 : 0));
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            statement.bind(index, static_cast<int64_t>(value.toLongLong()));
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            statement.bind(index, value.toDouble());
            return;
        case QMetaType::QString:
            statement.bind(index, utf8(value.toString()));
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // This overload of bind copies the data, so the local array may be gone by the time
            // the statement runs.
            statement.bind(index, bytes.constData(), static_cast<int>(bytes.size()));
            return;
        }
        default:
            throw std::invalid_argument(std::string("unsupported SQL value type: ") +
                                        value.typeName());
    }
}

// Three values starting at 1 fill placeholders 1 to 3 and return 4, where a caller can go on
// binding.
int bindValues(SQLite::Statement& statement, const std::vector<QVariant>& values, int index) {
    for (const QVariant& value : values) bindValue(statement, index++, value);
    return index;
}

namespace {

// The names belong to the prepared statement, so they can be read before the first step.
QStringList columnNames(SQLite::Statement& statement) {
    QStringList names;
    names.reserve(statement.getColumnCount());
    for (int i = 0; i < statement.getColumnCount(); ++i) {
        names.append(QString::fromUtf8(statement.getColumnName(i)));
    }
    return names;
}

// The names must come from this same statement, as names and columns are paired by position.
// Passing them in lets a long result look them up once.
Row rowWithNames(SQLite::Statement& statement, const QStringList& names) {
    Row row;
    row.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        const SQLite::Column column = statement.getColumn(i);
        // SQLite types each value, not the column, so the same column can take different branches
        // from row to row.
        switch (column.getType()) {
            case SQLITE_INTEGER:
                row.append(names[i], QVariant::fromValue<qint64>(column.getInt64()));
                break;
            case SQLITE_FLOAT:
                row.append(names[i], column.getDouble());
                break;
            case SQLITE_TEXT:
                // Taking the length from SQLite keeps text that contains a zero character whole.
                row.append(names[i], QString::fromUtf8(column.getText(), column.getBytes()));
                break;
            case SQLITE_BLOB:
                // QByteArray copies the bytes here; SQLite's own buffer is valid only until the
                // statement moves on.
                row.append(names[i], QByteArray(static_cast<const char*>(column.getBlob()),
                                                column.getBytes()));
                break;
            default:
                // A null still gets its entry, so the row shows the column as present but empty.
                row.append(names[i], QVariant());
                break;
        }
    }
    return row;
}

}  // namespace

namespace {

// The type names rowread reports for the same values.
const char* storedTypeName(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER:
            return QMetaType(QMetaType::LongLong).name();
        case SQLITE_FLOAT:
            return QMetaType(QMetaType::Double).name();
        case SQLITE_TEXT:
            return QMetaType(QMetaType::QString).name();
        default:
            return QMetaType(QMetaType::QByteArray).name();
    }
}

// Being noreturn lets ColumnReader::number end its default branch without a value. Callers handle
// null beforehand, so storedTypeName never has to name it.
[[noreturn]] void typeMismatch(QStringView column, int sqliteType, const char* expected) {
    throw TypeError(QStringLiteral("Spalte '%1' enthält einen Wert vom Typ %2, erwartet: %3.")
                        .arg(column.toString(), QString::fromLatin1(storedTypeName(sqliteType)),
                             QString::fromLatin1(expected)));
}

}  // namespace

// Keeps a reference to the statement, which must outlive the reader; the names are copied.
ColumnReader::ColumnReader(SQLite::Statement& statement)
    : m_statement(statement), m_names(columnNames(statement)) {}

// Matches case exactly and gives the first of several equal names. A -1 can be passed on as it is:
// the read methods answer it with their default.
int ColumnReader::indexOf(QStringView name) const {
    return static_cast<int>(m_names.indexOf(name));
}

QString ColumnReader::text(int index, QStringView name, const QString& fallback) const {
    if (index < 0) return fallback;
    const SQLite::Column column = m_statement.getColumn(index);
    // Checked before getText, which would make SQLite turn a number into text instead of reporting
    // the mismatch.
    const int type = column.getType();
    if (type == SQLITE_NULL) return fallback;
    if (type != SQLITE_TEXT) typeMismatch(name, type, "Text");
    return QString::fromUtf8(column.getText(), column.getBytes());
}

double ColumnReader::number(int index, QStringView name, double fallback) const {
    if (index < 0) return fallback;
    const SQLite::Column column = m_statement.getColumn(index);
    switch (column.getType()) {
        case SQLITE_NULL:
            return fallback;
        case SQLITE_FLOAT:
            return column.getDouble();
        case SQLITE_INTEGER:
            // A whole amount may be stored as an integer, so 12 reads as 12.0. Beyond 2^53 a
            // double can no longer hold every integer exactly.
            return static_cast<double>(column.getInt64());
        default:
            typeMismatch(name, column.getType(), "Zahl");
    }
}

std::optional<qint64> ColumnReader::optionalInteger(int index, QStringView name) const {
    if (index < 0) return std::nullopt;
    const SQLite::Column column = m_statement.getColumn(index);
    const int type = column.getType();
    if (type == SQLITE_NULL) return std::nullopt;
    if (type != SQLITE_INTEGER) typeMismatch(name, type, "Ganzzahl");
    return column.getInt64();
}

bool ColumnReader::flag(int index, QStringView name, bool fallback) const {
    const std::optional<qint64> value = optionalInteger(index, name);
    // Only 1 is true: a stored 0 or 2 gives false, and the fallback applies just to null or an
    // absent column.
    return value ? *value == 1 : fallback;
}

Row currentRow(SQLite::Statement& statement) {
    return rowWithNames(statement, columnNames(statement));
}

// Each Row is a temporary that ends with the call to fn, so fn must copy what it wants to keep, as
// queryRows does.
void forEachRow(SQLite::Database& db, const char* sql, const std::vector<QVariant>& params,
                const std::function<void(const Row&)>& fn) {
    SQLite::Statement query(db, sql);
    bindValues(query, params);
    const QStringList names = columnNames(query);
    while (query.executeStep()) fn(rowWithNames(query, names));
}

std::vector<Row> queryRows(SQLite::Database& db, const char* sql,
                           const std::vector<QVariant>& params) {
    std::vector<Row> rows;
    forEachRow(db, sql, params, [&rows](const Row& row) { rows.push_back(row); });
    return rows;
}

std::optional<Row> queryFirst(SQLite::Database& db, const char* sql,
                              const std::vector<QVariant>& params) {
    SQLite::Statement query(db, sql);
    bindValues(query, params);
    if (!query.executeStep()) return std::nullopt;
    // Copies the row out before the statement is destroyed on return; further rows are never
    // stepped.
    return currentRow(query);
}

int execute(SQLite::Database& db, const char* sql, const std::vector<QVariant>& params) {
    SQLite::Statement statement(db, sql);
    bindValues(statement, params);
    // For an UPDATE, 0 means that no row matched, which the recurring bookings use to notice a
    // moved template. exec() throws if the statement returns rows, so a SELECT belongs in the
    // query functions.
    return statement.exec();
}

std::string insertStatement(const char* table, const Row& row) {
    std::string columns;
    std::string placeholders;
    // The placeholders follow the order of entries(), and insertRow must bind in that same order.
    for (const auto& [name, value] : row.entries()) {
        if (!columns.empty()) {
            columns += ", ";
            placeholders += ", ";
        }
        columns += identifier(name);
        placeholders += '?';
    }
    // SQLite does not accept an empty column list, so a row without entries needs this form.
    if (columns.empty()) return "INSERT INTO " + tableIdentifier(table) + " DEFAULT VALUES";
    return "INSERT INTO " + tableIdentifier(table) + " (" + columns + ") VALUES (" + placeholders +
           ")";
}

std::string updateByIdStatement(const char* table, const Row& row) {
    std::string assignments;
    for (const auto& [name, value] : row.entries()) {
        if (!assignments.empty()) assignments += ", ";
        assignments += identifier(name) + " = ?";
    }
    if (assignments.empty()) throw std::invalid_argument("update without columns");
    return "UPDATE " + tableIdentifier(table) + " SET " + assignments + " WHERE id = ?";
}

qint64 insertRow(SQLite::Database& db, const char* table, const Row& row) {
    SQLite::Statement insert(db, insertStatement(table, row));
    int index = 1;
    for (const auto& [name, value] : row.entries()) bindValue(insert, index++, value);
    insert.exec();
    // The rowid is kept per connection, so it has to be read before another insert runs on db.
    return db.getLastInsertRowid();
}

int updateRowById(SQLite::Database& db, const char* table, const Row& row, qint64 id) {
    SQLite::Statement update(db, updateByIdStatement(table, row));
    int index = 1;
    for (const auto& [name, value] : row.entries()) bindValue(update, index++, value);
    // The loop leaves index one past the last column: with two columns bound to 1 and 2, the id
    // takes 3.
    update.bind(index, static_cast<int64_t>(id));
    return update.exec();
}

// Compares numbers, not text, because "10000" sorts before "9999" as text. With start 0, endings
// 0007 and 0012 give 12. The query must take the LIKE pattern as its first parameter.
qint64 highestRunningNumber(SQLite::Database& db, const char* sql, const QString& prefix,
                            qint64 start) {
    SQLite::Statement query(db, sql);
    query.bind(1, utf8(prefix + QLatin1Char('%')));
    qint64 highest = start;
    while (query.executeStep()) {
        const SQLite::Column column = query.getColumn(0);
        // A null becomes an empty text, which reads as 0 and so cannot raise a start of 0 or more.
        const QString text = column.isNull() ? QString() : QString::fromUtf8(column.getText());
        const qint64 value = runningNumber(text, prefix);
        if (value > highest) highest = value;
    }
    return highest;
}

// With the prefix "BU-2025-", "BU-2025-0012" leaves "0012" and gives 12, while "BU-2025-0012a"
// gives 0.
qint64 runningNumber(const QString& text, const QString& prefix) {
    QString rest = text;
    // LIKE ignores ASCII case, the prefix removal does not: "bu-2025-0003" reads as 0.
    const qsizetype at = rest.indexOf(prefix);
    if (at >= 0) rest.remove(at, prefix.size());
    bool ok = false;
    // The fixed base 10 keeps leading zeros harmless; automatic detection would read "0012" as
    // octal.
    const qint64 value = rest.toLongLong(&ok, 10);
    if (!ok || value == std::numeric_limits<qint64>::max()) return 0;
    return value;
}

}  // namespace kassolto::sql
