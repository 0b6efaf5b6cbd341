#pragma once

#include <vector>

#include "models/journal_entry.h"

namespace SQLite {
class Database;
}

namespace kassolto::journalrows {

// Every journal row, newest booking date first, then highest id first: the order of
// "ORDER BY booking_date DESC, id DESC", sorted in memory with SQLite's byte order. Values
// follow JournalEntry::fromMap (a value of the wrong type throws TypeError). Repeated short
// texts (dates, accounts, channels, tax cases) share one string per value.
std::vector<JournalEntry> readAll(SQLite::Database& db);

}  // namespace kassolto::journalrows
