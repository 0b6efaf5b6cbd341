/*
 * Writes audit rows and computes the SHA-256 hash stored with each of them. The hash covers the
 * row's five text fields joined by "|", in the fixed order time, table, record, action, details. A
 * change to that order, the separator or the encoding would make stored hashes fail to match a
 * recomputation.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>

#include "database/database_helper_p.h"

namespace kassolto {

void DatabaseHelper::writeAuditLog(const QString& action, const QString& details,
                                   const QString& recordId, const QString& tableName,
                                   SQLite::Database* executor) {
    std::lock_guard lock(m_machinery->mutex);
    try {
        // A caller may pass its own connection; otherwise the helper's own one is used.
        SQLite::Database& db = executor ? *executor : database();
        const QString timestamp = m_clock->timestamp();
        // The timestamp is read once, because the hash must cover exactly the text that is stored.
        const QString hash = auditEntryHash(timestamp, tableName, recordId, action, details);
        SQLite::Statement insert(db,
                                 "INSERT INTO audit_log (timestamp, table_name, record_id, "
                                 "action, details, entry_hash) VALUES (?, ?, ?, ?, ?, ?)");
        int index = 1;
        // The order here must match the column list above. A null string is bound as empty text,
        // not as NULL.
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
    QCryptographicHash hasher(QCryptographicHash::Sha256);
    // The temporary UTF-8 arrays live until the end of this statement, so the views passed on stay
    // valid.
    return QString::fromLatin1(auditEntryHashUtf8(hasher, timestamp.toUtf8(), tableName.toUtf8(),
                                                  recordId.toUtf8(), action.toUtf8(),
                                                  details.toUtf8()));
}

QByteArray DatabaseHelper::auditEntryHashUtf8(QCryptographicHash& hasher, QByteArrayView timestamp,
                                              QByteArrayView tableName, QByteArrayView recordId,
                                              QByteArrayView action, QByteArrayView details) {
    // No escaping of "|" inside a field: the verification recomputes exactly this join. The
    // UTF-8 of the joined text is the join of the fields' UTF-8.
    hasher.reset();
    // The reset above lets one hasher serve many rows without carrying over earlier data.
    hasher.addData(timestamp);
    hasher.addData("|");
    hasher.addData(tableName);
    hasher.addData("|");
    hasher.addData(recordId);
    hasher.addData("|");
    hasher.addData(action);
    hasher.addData("|");
    hasher.addData(details);
    return hasher.resultView().toByteArray().toHex();
}

}  // namespace kassolto
