/*
 * Reads the whole journal into memory, newest booking first, with one scan of the table and a sort
 * outside SQLite. Each row yields one entry and one small sort key that remembers the entry's
 * position, so the two lists must grow in step. Rows with the expected column types are filled
 * directly, the others take the slower way through JournalEntry::fromMap. Repeated texts such as
 * dates and accounts share one QString. The connection's mutex is held from before the prepare
 * until the statement is finalized.
 */
#include "database/journal_rows.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace kassolto::journalrows {

namespace {

// The column order of the read; the names are those of fromMap.
constexpr const char* kSelect =
    "SELECT id, doc_number, booking_date, document_date, account_channel, debit_account, "
    "credit_account, net_amount, tax_amount, gross_amount, tax_rate, tax_case, description, "
    "contact_id, invoice_id, document_id, is_locked, reversal_of_id, created_at "
    "FROM journal_entries";
// The values are the column positions in kSelect, so both have to change together. A new column
// also needs a look at plainRow, where anything not listed is expected to be text.
enum Column {
    Id,
    DocNumber,
    BookingDate,
    DocumentDate,
    Channel,
    Debit,
    Credit,
    Net,
    Tax,
    Gross,
    Rate,
    TaxCase,
    Description,
    ContactId,
    InvoiceId,
    DocumentId,
    Locked,
    ReversalOf,
    CreatedAt,
    ColumnCount
};

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// The row's values are read through sqlite3_value_* while the connection's mutex is held for
// the whole read, which makes them protected values and saves a mutex round trip per call.
QString textOf(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

// One string per distinct value of a column with few values.
class SharedTexts {
  public:
    // The value must not be NULL, which the caller checks first. The text call precedes the bytes
    // call, so the size is that of the UTF-8 form. A hit returns an implicitly shared QString and
    // costs no new text buffer.
    QString get(sqlite3_value* v) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(v));
        // Neighbouring rows often repeat a value (the same day, the same account).
        if (m_hasLast && m_lastKey.size() == size &&
            std::memcmp(m_lastKey.data(), data, size) == 0) {
            return m_last;
        }
        m_lastKey.assign(data, size);
        m_hasLast = true;
        const auto it = m_values.find(m_lastKey);
        if (it != m_values.end()) return m_last = it->second;
        m_last = QString::fromUtf8(data, static_cast<qsizetype>(size));
        // The limit keeps a column with unexpectedly many values from filling the map. Beyond 4096
        // values a new text is still converted and remembered as the last one, just not kept for
        // later.
        if (m_values.size() < 4096) m_values.emplace(m_lastKey, m_last);
        return m_last;
    }

  private:
    std::string m_lastKey;
    QString m_last;
    // Tells "nothing read yet" from a last value that was the empty text, as both have an empty
    // key.
    bool m_hasLast = false;
    std::unordered_map<std::string, QString> m_values;
};

// Whether each column holds a type the fast read takes as fromMap would; otherwise the row
// goes through fromMap, which raises the proper TypeError.
bool plainRow(const int* types) {
    for (int c = 0; c < ColumnCount; ++c) {
        const int type = types[c];
        // NULL is fine in each column because the fast read has a default for it.
        if (type == SQLITE_NULL) continue;
        switch (c) {
            case Net:
            case Tax:
            case Gross:
            case Rate:
                // A whole amount may be stored as an integer, such as 100 for 100.00, and reads as
                // the same double.
                if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
                break;
            case Id:
            case ContactId:
            case InvoiceId:
            case DocumentId:
            case Locked:
            case ReversalOf:
                if (type != SQLITE_INTEGER) return false;
                break;
            default:
                if (type != SQLITE_TEXT) return false;
        }
    }
    return true;
}

// Builds the generic row for fromMap under the column names of the query. It goes by the types
// noted before any text access, since a conversion can change what SQLite reports for a value.
Row rowOf(sqlite3_stmt* s, sqlite3_value* const* values, const int* types) {
    Row row;
    for (int c = 0; c < ColumnCount; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(s, c));
        sqlite3_value* v = values[c];
        switch (types[c]) {
            case SQLITE_INTEGER:
                row.append(name, QVariant::fromValue<qint64>(sqlite3_value_int64(v)));
                break;
            case SQLITE_FLOAT:
                row.append(name, sqlite3_value_double(v));
                break;
            case SQLITE_TEXT:
                row.append(name, textOf(v));
                break;
            case SQLITE_BLOB:
                row.append(name, QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                                            sqlite3_value_bytes(v)));
                break;
            default:
                row.append(name, QVariant());
        }
    }
    return row;
}

// Holds just what the order needs, so sorting moves small keys and not whole journal entries.
struct SortKey {
    std::string bookingDate;  // UTF-8 bytes, as SQLite compares text
    bool nullDate = false;
    qint64 id = 0;
    // Position of the row in the scan, and so of its entry in the entries list.
    std::size_t index = 0;
};

}  // namespace

std::vector<JournalEntry> readAll(SQLite::Database& db) {
    sqlite3* handle = db.getHandle();
    // Every column call takes the connection's recursive mutex; holding it for the whole read
    // turns those into cheap re-entries. Our own lock already keeps other threads out.
    struct MutexHold {
        sqlite3_mutex* mutex;
        explicit MutexHold(sqlite3_mutex* m) : mutex(m) { sqlite3_mutex_enter(mutex); }
        ~MutexHold() { sqlite3_mutex_leave(mutex); }
    } hold(sqlite3_db_mutex(handle));
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(handle, kSelect, -1, &raw, nullptr);
    // Takes ownership before the result is checked, so the statement is finalized on every way
    // out. It is declared after the mutex guard and therefore destroyed before the mutex is
    // released.
    std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
    if (rc != SQLITE_OK) throw SQLite::Exception(handle, rc);
    sqlite3_stmt* s = statement.get();

    std::vector<JournalEntry> entries;
    std::vector<SortKey> keys;
    // The count only sizes the two lists up front; the loop itself runs until SQLite reports the
    // end.
    const auto expected =
        static_cast<std::size_t>(db.execAndGet("SELECT COUNT(*) FROM journal_entries").getInt64());
    entries.reserve(expected);
    keys.reserve(expected);
    SharedTexts channels, debits, credits, taxCases, bookingDates, documentDates;
    sqlite3_value* values[ColumnCount];
    int types[ColumnCount];
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int c = 0; c < ColumnCount; ++c) {
            // The values belong to the current row and become invalid with the next step, so all
            // that is kept has to be copied within this pass.
            values[c] = sqlite3_column_value(s, c);
            types[c] = sqlite3_value_type(values[c]);
        }
        SortKey key;
        key.index = keys.size();
        key.nullDate = types[BookingDate] == SQLITE_NULL;
        key.id = sqlite3_value_int64(values[Id]);
        if (types[BookingDate] == SQLITE_TEXT) {
            key.bookingDate.assign(
                reinterpret_cast<const char*>(sqlite3_value_text(values[BookingDate])),
                static_cast<std::size_t>(sqlite3_value_bytes(values[BookingDate])));
        }
        // The key is added before the row takes either path, so a row read through fromMap is
        // sorted like the others.
        keys.push_back(std::move(key));
        if (!plainRow(types)) {
            entries.push_back(JournalEntry::fromMap(rowOf(s, values, types)));
            continue;
        }
        auto text = [&](int column) {
            return types[column] == SQLITE_NULL ? QString() : textOf(values[column]);
        };
        auto shared = [&](SharedTexts& pool, int column, const QString& fallback) {
            return types[column] == SQLITE_NULL ? fallback : pool.get(values[column]);
        };
        auto number = [&](int column) {
            return types[column] == SQLITE_NULL ? 0.0 : sqlite3_value_double(values[column]);
        };
        auto optionalId = [&](int column) -> std::optional<qint64> {
            if (types[column] == SQLITE_NULL) return std::nullopt;
            return sqlite3_value_int64(values[column]);
        };
        JournalEntry& e = entries.emplace_back();
        e.id = optionalId(Id);
        e.docNumber = text(DocNumber);
        e.bookingDate = shared(bookingDates, BookingDate, QString());
        e.documentDate = shared(documentDates, DocumentDate, QString());
        e.accountChannel = shared(channels, Channel, QStringLiteral("GENERAL"));
        e.debitAccount = shared(debits, Debit, QString());
        e.creditAccount = shared(credits, Credit, QString());
        e.netAmount = number(Net);
        e.taxAmount = number(Tax);
        e.grossAmount = number(Gross);
        e.taxRate = number(Rate);
        e.taxCase = shared(taxCases, TaxCase, QStringLiteral("EXEMPT"));
        e.description = text(Description);
        e.contactId = optionalId(ContactId);
        e.invoiceId = optionalId(InvoiceId);
        e.documentId = optionalId(DocumentId);
        // Only a stored 1 means locked; NULL and other integers read as not locked.
        e.isLocked = types[Locked] != SQLITE_NULL && sqlite3_value_int64(values[Locked]) == 1;
        e.reversalOfId = optionalId(ReversalOf);
        e.createdAt = text(CreatedAt);
    }
    // The loop also ends on an error. Without this check a read that broke off halfway would pass
    // for a complete journal.
    if (rc != SQLITE_DONE) throw SQLite::Exception(handle, rc);

    // Descending: NULL dates sort lowest, so they come last; ids are unique.
    const auto newerFirst = [](const SortKey& a, const SortKey& b) {
        if (a.nullDate != b.nullDate) return b.nullDate;
        if (a.bookingDate != b.bookingDate) return a.bookingDate > b.bookingDate;
        return a.id > b.id;
    };
    // Rows mostly come in id order and are mostly booked in date order, so the reversed scan
    // is often sorted already.
    std::reverse(keys.begin(), keys.end());
    // Ids 1, 2, 3 dated 1, 1 and 5 March reverse to 3, 2, 1, which is already in order, so
    // reversing the entries is enough. Were id 3 dated 20 February, the check would fail and the
    // sort would give 2, 1, 3.
    if (std::is_sorted(keys.begin(), keys.end(), newerFirst)) {
        std::reverse(entries.begin(), entries.end());
        return entries;
    }
    std::sort(keys.begin(), keys.end(), newerFirst);
    std::vector<JournalEntry> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once among the keys, so no entry is moved from twice.
    for (const SortKey& key : keys) sorted.push_back(std::move(entries[key.index]));
    return sorted;
}

}  // namespace kassolto::journalrows
