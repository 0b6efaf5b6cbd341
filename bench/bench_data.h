#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "models/journal_entry.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace kassolto::bench {

// Years the generated journal covers; the years before the last are locked and closed.
inline constexpr int kBenchFirstYear = 2022;
inline constexpr int kBenchLastYear = 2025;

// Creates <appDataRoot>/Kassolto/kassolto.db through DatabaseHelper (real schema and seed), then
// adds `bookings` journal rows with their INSERT audit rows in one transaction: the years from
// firstYear to kBenchLastYear (four by default), numbers BU-YYYY-NNNN per year in date order,
// the usual SKR03 accounts. The same arguments always give the same rows. The file is
// checkpointed and closed on return, so it can be copied.
void buildBenchDatabase(const QString& appDataRoot, int bookings,
                        int firstYear = kBenchFirstYear);
// The same, returning the milliseconds it took.
long long buildBenchDatabaseTimed(const QString& appDataRoot, int bookings);

// The database file below an app data root, and a copy of a built one under a new root (the
// program ends when the copy fails). Returns the new root.
QString benchDatabaseFile(const QString& appDataRoot);
QString copyBenchDatabase(const QString& masterRoot, const QString& appDataRoot);

std::string utf8(const QString& text);

// An open, unlinked booking as hand-written code inserts it: the journal's columns bound one by
// one into kRawBookingInsert.
extern const char* const kRawBookingInsert;
void bindRawBooking(SQLite::Statement& insert, const QString& docNumber, const JournalEntry& e,
                    const QString& createdAt);

// What hand-written code does for the audit row of a journal INSERT: the store's text, the
// SHA-256 over the fields joined by '|', computed here and not by the store, and the row.
QString bookingAuditDetails(const QString& docNumber, const QString& debitAccount,
                            const QString& creditAccount, double grossAmount,
                            const QString& description);
std::string rawAuditHash(const QString& timestamp, const QString& table, const QString& recordId,
                         const QString& action, const QString& details);
void insertRawBookingAudit(SQLite::Database& db, const QString& timestamp, std::int64_t entryId,
                           const QString& details);

}  // namespace kassolto::bench
