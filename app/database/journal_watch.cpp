#include "database/journal_watch.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "database/sql_util.h"

namespace kassolto {

namespace {

// Past this many rows inserted without a draw, one read of the year is cheaper than looking
// each of them up.
constexpr std::size_t kMostRowsLookedUp = 2000;

QString prefixOf(int year) { return QStringLiteral("BU-%1-").arg(year); }

}  // namespace

JournalWatch::~JournalWatch() { detach(); }

void JournalWatch::attach(SQLite::Database& db) {
    detach();
    m_db = &db;
    ++m_connection;
    sqlite3* handle = db.getHandle();
    sqlite3_update_hook(handle, &JournalWatch::onRowChanged, this);
    sqlite3_commit_hook(handle, &JournalWatch::onCommit, this);
    sqlite3_rollback_hook(handle, &JournalWatch::onRollback, this);
}

void JournalWatch::detach() {
    if (m_db) {
        sqlite3* handle = m_db->getHandle();
        sqlite3_update_hook(handle, nullptr, nullptr);
        sqlite3_commit_hook(handle, nullptr, nullptr);
        sqlite3_rollback_hook(handle, nullptr, nullptr);
    }
    m_db = nullptr;
    forget();
    m_dataVersion.reset();
    m_changedInTransaction = false;
}

void JournalWatch::forget() {
    m_highest.clear();
    m_insertedRows.clear();
}

void JournalWatch::onRowChanged(void* self, int operation, const char* database,
                                const char* table, long long rowId) {
    auto& watch = *static_cast<JournalWatch*>(self);
    if (std::strcmp(table, "journal_entries") != 0 || std::strcmp(database, "main") != 0) return;
    ++watch.m_ownChanges;
    watch.m_changedInTransaction = true;
    if (watch.m_highest.empty()) return;  // nothing counted that could go stale
    if (operation == SQLITE_INSERT && watch.m_insertedRows.size() < kMostRowsLookedUp) {
        watch.m_insertedRows.push_back(rowId);
        return;
    }
    // An update may have renamed or a delete removed the highest number; too many inserts are
    // read faster in one go.
    watch.forget();
}

int JournalWatch::onCommit(void* self) {
    // A reader that took its stamp before the commit did not see the rows yet.
    auto& watch = *static_cast<JournalWatch*>(self);
    if (std::exchange(watch.m_changedInTransaction, false)) ++watch.m_ownChanges;
    return 0;
}

void JournalWatch::onRollback(void* self) {
    static_cast<JournalWatch*>(self)->m_changedInTransaction = false;
}

void JournalWatch::checkDataVersion(SQLite::Database& db) {
    const qint64 version = static_cast<qint64>(db.execAndGet("PRAGMA data_version").getInt64());
    if (m_dataVersion != version) {
        forget();  // another connection committed
        m_dataVersion = version;
    }
}

JournalWatch::Stamp JournalWatch::stamp(SQLite::Database& db) {
    checkDataVersion(db);
    return {m_connection, *m_dataVersion, m_ownChanges};
}

void JournalWatch::takeInsertedRows(SQLite::Database& db) {
    if (m_insertedRows.empty()) return;
    // The same LIKE as the full read, so only the rows it would have seen count.
    SQLite::Statement query(db,
                            "SELECT doc_number FROM journal_entries WHERE id = ? AND doc_number "
                            "LIKE ? || '%'");
    for (auto& [year, highest] : m_highest) {
        const QString prefix = prefixOf(year);
        const std::string pattern = sql::utf8(prefix);
        for (const qint64 rowId : m_insertedRows) {
            query.reset();
            query.bind(1, static_cast<int64_t>(rowId));
            query.bind(2, pattern);
            if (!query.executeStep()) continue;
            const QString text = QString::fromUtf8(query.getColumn(0).getText());
            highest = std::max(highest, sql::runningNumber(text, prefix));
        }
    }
    m_insertedRows.clear();
}

qint64 JournalWatch::highestDocNumber(SQLite::Database& db, int year) {
    checkDataVersion(db);
    takeInsertedRows(db);
    const auto counted = m_highest.find(year);
    if (counted != m_highest.end()) return counted->second;
    const QString prefix = prefixOf(year);
    const qint64 highest = sql::highestRunningNumber(
        db, "SELECT doc_number FROM journal_entries WHERE doc_number LIKE ?", prefix, 0);
    m_highest[year] = highest;
    return highest;
}

}  // namespace kassolto
