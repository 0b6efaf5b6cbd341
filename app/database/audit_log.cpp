#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>

#include "database/database_helper.h"

namespace kassolto {

void DatabaseHelper::writeAuditLog(const QString& action, const QString& details,
                                   const QString& recordId, const QString& tableName,
                                   SQLite::Database* executor) {
    std::lock_guard lock(m_mutex);
    try {
        SQLite::Database& db = executor ? *executor : database();
        const QString timestamp = m_clock->timestamp();
        const QString hash = auditEntryHash(timestamp, tableName, recordId, action, details);
        SQLite::Statement insert(db,
                                 "INSERT INTO audit_log (timestamp, table_name, record_id, "
                                 "action, details, entry_hash) VALUES (?, ?, ?, ?, ?, ?)");
        int index = 1;
        for (const QString* value : {&timestamp, &tableName, &recordId, &action, &details, &hash}) {
            insert.bind(index++, value->toUtf8().toStdString());
        }
        insert.exec();
    } catch (const std::exception&) {
        rethrowAsDatabaseError();
    }
}

QString DatabaseHelper::auditEntryHash(const QString& timestamp, const QString& tableName,
                                       const QString& recordId, const QString& action,
                                       const QString& details) {
    // No escaping of "|" inside a field: the verification recomputes exactly this join.
    const QString input = timestamp + QLatin1Char('|') + tableName + QLatin1Char('|') + recordId +
                          QLatin1Char('|') + action + QLatin1Char('|') + details;
    return QString::fromLatin1(
        QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace kassolto
