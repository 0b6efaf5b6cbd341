#pragma once

#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace kassolto {

// Changes to the journal as one connection sees them: its own writes through SQLite's hooks,
// commits by any other connection through PRAGMA data_version. The caller serialises all use of
// the connection, as the storage mutex does.
class JournalWatch {
public:
    // Equal stamps mean the journal has not changed in between (unequal ones may be a false
    // alarm).
    struct Stamp {
        quint64 connection = 0;
        qint64 dataVersion = 0;
        quint64 ownChanges = 0;
        bool operator==(const Stamp&) const = default;
    };

    JournalWatch() = default;
    ~JournalWatch();
    JournalWatch(const JournalWatch&) = delete;
    JournalWatch& operator=(const JournalWatch&) = delete;

    // Follows the writes of db from now on, forgetting what an earlier connection counted.
    // Detach (or attach another) before db closes.
    void attach(SQLite::Database& db);
    void detach();

    Stamp stamp(SQLite::Database& db);

    // The highest running number of "BU-<year>-" as the full read gives it: every number LIKE
    // the prefix, the rest after the prefix read as an integer. A year is read once; after that
    // the connection's own inserts raise it, and its own updates and deletes, a rollback or a
    // commit by another connection make the next call read it again.
    qint64 highestDocNumber(SQLite::Database& db, int year);

    // What was counted may include undone rows.
    void forget();

private:
    // The callbacks of sqlite3_update_hook (row ids are sqlite3_int64, long long),
    // sqlite3_commit_hook and sqlite3_rollback_hook.
    static void onRowChanged(void* self, int operation, const char* database, const char* table,
                             long long rowId);
    static int onCommit(void* self);
    static void onRollback(void* self);
    void checkDataVersion(SQLite::Database& db);
    void takeInsertedRows(SQLite::Database& db);

    SQLite::Database* m_db = nullptr;
    quint64 m_connection = 0;
    std::optional<qint64> m_dataVersion;
    quint64 m_ownChanges = 0;
    bool m_changedInTransaction = false;
    std::map<int, qint64> m_highest;
    std::vector<qint64> m_insertedRows;  // since the last draw; read by id
};

}  // namespace kassolto
