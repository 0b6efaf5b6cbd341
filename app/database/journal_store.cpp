/*
 * Reads and changes the rows of journal_entries. Each changing method does its work in one write()
 * callback and adds the audit row there, so a change and its trail are stored or undone together.
 * Open bookings can be edited and deleted; once is_locked is set, both are refused with a
 * StateError, and a correction is a second row with negated amounts. New bookings are also held
 * against the lock date of the company settings, while reversals and document links are not.
 * Document numbers build on the count that the journal watch keeps per year.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "database/database_helper_p.h"
#include "database/journal_rows.h"
#include "database/sql_util.h"
#include "models/clock.h"
#include "models/errors.h"
#include "models/money.h"

namespace kassolto {

namespace {

const char* const kTable = "journal_entries";
const QString kTableName = QStringLiteral("journal_entries");

std::vector<QVariant> args(std::initializer_list<QVariant> values) { return values; }

// The period lock and the year filters compare dates as text, which holds only for real
// yyyy-MM-dd dates; one infinite amount spoils every later total.
void checkStorable(const JournalEntry& entry) {
    // As text "2024-1-5" sorts after "2024-01-31", because '1' is greater than '0', so a loosely
    // written date would land on the wrong side of a lock date.
    if (!isIsoDate(entry.bookingDate)) {
        throw StateError(QStringLiteral("Ungültiges Buchungsdatum: ") + entry.bookingDate);
    }
    // Refuses NaN as well as both infinities. Zero and negative amounts pass, since reversals and
    // credits need them.
    for (const double value :
         {entry.netAmount, entry.taxAmount, entry.grossAmount, entry.taxRate}) {
        if (!std::isfinite(value)) {
            throw StateError(
                QStringLiteral("Ungültiger Betrag in Buchung %1.").arg(entry.docNumber));
        }
    }
}


}  // namespace

std::vector<JournalEntry> DatabaseHelper::getJournalEntries() {
    // Sorted in memory: SQLite's sort of whole rows cost more than the read itself. Through the
    // read-only connection, so a save never waits for a whole load.
    return readSnapshot([](SQLite::Database& db) { return journalrows::readAll(db); });
}

// Goes through read(), not through the read-only connection of getJournalEntries. A caller that
// wants to reuse loaded rows must take the stamp before loading them: a change between the load
// and a later stamp would otherwise go unnoticed.
JournalWatch::Stamp DatabaseHelper::journalStamp() {
    return read([this](SQLite::Database& db) { return m_machinery->journalWatch.stamp(db); });
}

// With 41 as the highest number of 2025 the result is "BU-2025-0042", and with 0 it is
// "BU-2025-0001". The padding only fills up, so 9999 is followed by the five-digit 10000. Nothing
// is reserved: until a booking with the number is inserted, a second call returns the same one.
QString DatabaseHelper::getNextBookingDocNumber(int year) {
    return read([this, year](SQLite::Database& db) {
        const qint64 highest = m_machinery->journalWatch.highestDocNumber(db, year);
        return QStringLiteral("BU-%1-").arg(year) +
               QString::number(highest + 1).rightJustified(4, QLatin1Char('0'));
    });
}

qint64 DatabaseHelper::insertJournalEntry(const JournalEntry& entry) {
    // Runs before the write starts, so a booking with bad values leaves neither a row nor an audit
    // entry.
    checkStorable(entry);
    return write([&](SQLite::Database& db) {
        // Read inside the write, so the date compared is the one in force when the row goes in.
        // The lock date itself is closed: with 2024-12-31 a booking of that day is refused and one
        // of 2025-01-01 passes. An empty lock date closes nothing.
        const QString lockedUntil = getCompanySettings().lockedUntilDate;
        // ISO dates compare as text; an empty booking date sorts first and is refused too.
        if (!lockedUntil.isEmpty() && entry.bookingDate <= lockedUntil) {
            // The refusal must stay on record even though everything else is rolled back.
            writeLastingAuditLog(
                QStringLiteral("BLOCKED_LOCKED_PERIOD"),
                QStringLiteral("Buchungsversuch in festgeschriebenem Zeitraum bis %1.")
                    .arg(lockedUntil),
                entry.docNumber, kTableName);
            throw StateError(
                QStringLiteral("GoBD-Sperre: Buchungsdatum (%1) liegt im festgeschriebenen "
                               "Zeitraum bis %2.")
                    .arg(entry.bookingDate, lockedUntil));
        }

        const qint64 id = sql::insertRow(db, kTable, entry.toMap());
        // Has to follow the insert, because the audit row refers to the new id.
        writeAuditLog(QStringLiteral("INSERT"),
                      QStringLiteral("Beleg %1: Soll %2 an Haben %3, Brutto %4 EUR (%5).")
                          .arg(entry.docNumber, entry.debitAccount, entry.creditAccount,
                               money::pointAmount(entry.grossAmount), entry.description),
                      QString::number(id), kTableName);
        return id;
    });
}

void DatabaseHelper::updateUnlockedJournalEntry(const JournalEntry& entry) {
    // A booking without an id was not stored yet, so there is nothing to update. Like an id that
    // no row has, it is passed over without an error or an audit row.
    if (!entry.id) return;
    const qint64 id = *entry.id;
    write([&](SQLite::Database& db) {
        // The stored flag decides, not entry.isLocked: the caller's copy may date from before the
        // booking was locked.
        const std::optional<Row> stored =
            sql::queryFirst(db, "SELECT doc_number, is_locked FROM journal_entries WHERE id = ?",
                            args({sql::idValue(id)}));
        if (!stored) return;
        if (rowread::flag(*stored, u"is_locked", false)) {
            throw StateError(QStringLiteral("GoBD-Sperre: Buchung %1 ist festgeschrieben und darf "
                                            "nur noch per Storno korrigiert werden.")
                                 .arg(rowread::text(*stored, u"doc_number")));
        }
        // Comes after the lock check, so a locked booking is reported as locked even when its new
        // values are invalid too.
        checkStorable(entry);
        sql::updateRowById(db, kTable, entry.toMap(), id);
        writeAuditLog(
            QStringLiteral("UPDATE"),
            QStringLiteral("Offene Buchung %1 bearbeitet: Soll %2 / Haben %3, Brutto %4 EUR.")
                .arg(entry.docNumber, entry.debitAccount, entry.creditAccount,
                     money::pointAmount(entry.grossAmount)),
            QString::number(id), kTableName);
    });
}

void DatabaseHelper::deleteUnlockedJournalEntry(qint64 id) {
    write([&](SQLite::Database& db) {
        const std::optional<Row> stored =
            sql::queryFirst(db, "SELECT doc_number, is_locked FROM journal_entries WHERE id = ?",
                            args({sql::idValue(id)}));
        if (!stored) return;
        // Taken before the delete, since both the refusal and the audit text name the number and
        // the row is gone afterwards.
        const QString docNumber = rowread::text(*stored, u"doc_number");
        if (rowread::flag(*stored, u"is_locked", false)) {
            throw StateError(QStringLiteral("GoBD-Sperre: Buchung %1 ist festgeschrieben und darf "
                                            "nicht gelöscht werden.")
                                 .arg(docNumber));
        }
        sql::execute(db, "DELETE FROM journal_entries WHERE id = ?", args({sql::idValue(id)}));
        writeAuditLog(
            QStringLiteral("DELETE"),
            QStringLiteral("Noch nicht festgeschriebener Entwurf %1 gelöscht.").arg(docNumber),
            QString::number(id), kTableName);
    });
}

// Locking a booking twice leaves it as it is but adds another audit row.
void DatabaseHelper::lockJournalEntry(qint64 id) {
    write([&](SQLite::Database& db) {
        sql::execute(db, "UPDATE journal_entries SET is_locked = 1 WHERE id = ?",
                     args({sql::idValue(id)}));
        writeAuditLog(QStringLiteral("LOCK"),
                      QStringLiteral("Buchungssatz GoBD-konform festgeschrieben."),
                      QString::number(id), kTableName);
    });
}

// Both date conditions must hold. For 2024 with cut-off 2024-03-31 the first quarter is locked;
// with cut-off 2025-01-31 all of 2024 is, but nothing of 2025. Only rows are locked: the lock date
// in the company settings, which insertJournalEntry checks, stays as it was. Returns how many
// bookings were newly locked.
int DatabaseHelper::lockJournalEntriesUntil(const QString& channel, const QString& cutOffDate,
                                            int year) {
    return write([&](SQLite::Database& db) {
        // Placeholders are filled by position, so terms and params must grow in the same order.
        // The is_locked condition keeps bookings locked earlier out of the count.
        QStringList terms = {QStringLiteral("is_locked = 0"), QStringLiteral("booking_date LIKE ?"),
                             QStringLiteral("booking_date <= ?")};
        std::vector<QVariant> params = {QStringLiteral("%1-%").arg(year), cutOffDate};
        // "ALL" stands for no channel filter; other values must match account_channel exactly.
        if (channel != QLatin1String("ALL")) {
            terms.append(QStringLiteral("account_channel = ?"));
            params.emplace_back(channel);
        }
        const std::string statement = "UPDATE journal_entries SET is_locked = 1 WHERE " +
                                      sql::utf8(terms.join(QLatin1String(" AND ")));
        const int count = sql::execute(db, statement.c_str(), params);
        writeAuditLog(QStringLiteral("BATCH_LOCK"),
                      QStringLiteral("%1 Buchung(en) im Jahr %2 bis %3 GoBD-festgeschrieben.")
                          .arg(QString::number(count), QString::number(year), cutOffDate),
                      QStringLiteral("%1/%2").arg(QString::number(year), cutOffDate), kTableName);
        return count;
    });
}

// Loads the booking, refuses if it is missing or already reversed, then stores a negated twin and
// returns the twin's id. The check for an earlier reversal and the insert share one write, so two
// calls cannot both pass the check.
qint64 DatabaseHelper::reverseLockedJournalEntry(qint64 id) {
    return write([&](SQLite::Database& db) {
        const std::optional<Row> stored = sql::queryFirst(
            db, "SELECT * FROM journal_entries WHERE id = ?", args({sql::idValue(id)}));
        if (!stored) {
            throw StateError(QStringLiteral("Buchungssatz #%1 nicht gefunden.").arg(id));
        }
        const JournalEntry original = JournalEntry::fromMap(*stored);
        // A second reversal would turn the booking into its opposite. A reversal itself may be
        // reversed once, which undoes a mistaken one.
        const std::optional<Row> earlier = sql::queryFirst(
            db,
            "SELECT doc_number FROM journal_entries WHERE reversal_of_id = ? ORDER BY id LIMIT 1",
            args({sql::idValue(id)}));
        if (earlier) {
            throw StateError(QStringLiteral("Buchung %1 wurde bereits storniert (%2).")
                                 .arg(original.docNumber, rowread::text(*earlier, u"doc_number")));
        }

        // Numbered in the year of the reversed booking, even when reversed in a later year.
        bool ok = false;
        int year = original.bookingDate.section(QLatin1Char('-'), 0, 0).toInt(&ok, 10);
        // "2024-03-15" gives 2024. A date whose first part is no number, such as an empty one,
        // falls back to the current year.
        if (!ok) year = m_clock->currentYear();

        // A Generalumkehr: same accounts, negated amounts, so each account's balance cancels.
        // 0.0 - x keeps a zero amount at +0.0.
        JournalEntry reversal;
        reversal.docNumber = getNextBookingDocNumber(year);
        // Number and date may name different years: a booking of 2024-11-05 reversed on 2025-02-10
        // gets a "BU-2024-" number but counts in 2025 by its booking date.
        reversal.bookingDate = m_clock->today();
        reversal.documentDate = original.documentDate;
        reversal.accountChannel = original.accountChannel;
        reversal.debitAccount = original.debitAccount;
        reversal.creditAccount = original.creditAccount;
        // Net 100, tax 19 and gross 119 become -100, -19 and -119.
        reversal.netAmount = 0.0 - original.netAmount;
        reversal.taxAmount = 0.0 - original.taxAmount;
        reversal.grossAmount = 0.0 - original.grossAmount;
        // The rate is not negated: it only describes the amounts, and the reversal must fall under
        // the same rate and case as the original to cancel it there.
        reversal.taxRate = original.taxRate;
        reversal.taxCase = original.taxCase;
        reversal.description =
            QStringLiteral("STORNO zu %1: %2").arg(original.docNumber, original.description);
        reversal.contactId = original.contactId;
        reversal.invoiceId = original.invoiceId;
        reversal.documentId = original.documentId;
        // Locked from the start, so the edit and delete methods refuse it.
        reversal.isLocked = true;
        // This link is what the query for an earlier reversal finds on the next attempt.
        reversal.reversalOfId = original.id;
        reversal.createdAt = m_clock->timestamp();

        // Directly, not through insertJournalEntry: a reversal may fall into a closed period.
        const qint64 newId = sql::insertRow(db, kTable, reversal.toMap());
        writeAuditLog(QStringLiteral("REVERSE"),
                      QStringLiteral("GoBD-Generalumkehr (%1) zu Beleg %2 über %3 EUR erzeugt.")
                          .arg(reversal.docNumber, original.docNumber,
                               money::pointAmount(original.grossAmount)),
                      QString::number(newId), kTableName);
        return newId;
    });
}

// Changes document_id alone, which leaves accounts, amounts and dates of a locked booking
// untouched. A link already there is replaced.
void DatabaseHelper::attachDocumentToJournalEntry(qint64 documentId, qint64 bookingId) {
    write([&](SQLite::Database& db) {
        // Locked bookings may still receive their receipt.
        sql::execute(db, "UPDATE journal_entries SET document_id = ? WHERE id = ?",
                     args({sql::idValue(documentId), sql::idValue(bookingId)}));
        writeAuditLog(QStringLiteral("ATTACH_DOCUMENT"),
                      QStringLiteral("Digitaler Beleg #%1 mit Buchung #%2 verknüpft.")
                          .arg(QString::number(documentId), QString::number(bookingId)),
                      QString::number(bookingId), kTableName);
    });
}

// Holds the storage mutex for as long as the object lives, so that a number drawn with
// getNextBookingDocNumber and the insert that uses it can form one unit. Without it, another
// thread could draw the same number in between.
DatabaseHelper::BookingRun::BookingRun(DatabaseHelper& helper)
    : m_lock(helper.m_machinery->mutex) {}

DatabaseHelper::BookingRun::~BookingRun() = default;

}  // namespace kassolto
