#pragma once

// The inside of DatabaseHelper: only the storage files of database/ (and tests that reach into
// the tables) include this.

#include <atomic>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "database/database_helper.h"
#include "database/journal_watch.h"

namespace kassolto {

struct DatabaseHelper::AuditRow {
    QString action, details, recordId, tableName;
    int depth = 0;  // write depth it was written at; a savepoint rollback below it undoes it
};

// One write connection behind a recursive mutex, the read-only connection behind its own.
struct DatabaseHelper::Machinery {
    // The read-only handle, opened after the write connection has created or migrated the file.
    // The caller holds readMutex through lock; nobody waits for mutex while holding it.
    SQLite::Database& readDatabase(DatabaseHelper& helper, std::unique_lock<std::mutex>& lock);

    std::unique_ptr<SQLite::Database> writeConnection;
    std::recursive_mutex mutex;
    int writeDepth = 0;
    std::vector<AuditRow> lastingAuditRows;
    JournalWatch journalWatch;
    std::unique_ptr<SQLite::Database> readConnection;
    std::mutex readMutex;
    std::atomic<std::thread::id> writeThread{};  // the thread with an open write transaction
};

// A run of bookings (due recurring bookings, yearly depreciation, imports): holds the lock
// for the whole run, so nothing else writes between its bookings.
class DatabaseHelper::BookingRun {
  public:
    explicit BookingRun(DatabaseHelper& helper);
    ~BookingRun();
    BookingRun(const BookingRun&) = delete;
    BookingRun& operator=(const BookingRun&) = delete;

  private:
    std::unique_lock<std::recursive_mutex> m_lock;
};

// What a run books recurring templates against; nothing can change it while the run
// holds the lock, so a due run reads it once.
struct DatabaseHelper::RecurringBookingBasis {
    CompanySettings settings;
    std::vector<AccountItem> accounts;
};

template <typename Fn>
auto DatabaseHelper::read(Fn&& fn) -> decltype(fn(std::declval<SQLite::Database&>())) {
    std::lock_guard lock(m_machinery->mutex);
    try {
        return fn(database());
    } catch (const std::exception&) {
        rethrowAsDatabaseError();
    }
}

template <typename Fn>
auto DatabaseHelper::readSnapshot(Fn&& fn) -> decltype(fn(std::declval<SQLite::Database&>())) {
    if (m_machinery->writeThread.load() == std::this_thread::get_id()) {
        return read(std::forward<Fn>(fn));
    }
    std::unique_lock lock(m_machinery->readMutex);
    try {
        return fn(m_machinery->readDatabase(*this, lock));
    } catch (const std::exception&) {
        rethrowAsDatabaseError();
    }
}

template <typename Fn>
auto DatabaseHelper::write(Fn&& fn) -> decltype(fn(std::declval<SQLite::Database&>())) {
    std::lock_guard lock(m_machinery->mutex);
    try {
        SQLite::Database& db = database();
        beginWrite();
        try {
            if constexpr (std::is_void_v<decltype(fn(db))>) {
                fn(db);
                commitWrite();
            } else {
                auto result = fn(db);
                commitWrite();
                return result;
            }
        } catch (...) {
            rollbackWrite();
            throw;
        }
    } catch (const std::exception&) {
        rethrowAsDatabaseError();
    }
}

}  // namespace kassolto
