#pragma once

#include <QByteArray>
#include <QString>

#include "models/journal_entry.h"

namespace kassolto {

// Text rules shared by every file writer, one place per rule.
namespace filetext {

// A file-name stem made from a document number or a name: every character other than A-Z,
// a-z, 0-9, "_" and "-" becomes "_", cut to 100 characters.
QString sanitizedFileStem(const QString& text);

// The single-byte text of the DATEV and summary CSV files, walked by code point: U+0000-U+00FF
// as their ISO-8859-1 byte, "–" and "—" as "-", "€" as 0x80, everything else as "?".
QByteArray singleByteEncoded(const QString& text);

// Text for XML content and attribute values: drops what XML 1.0 forbids (C0 controls other
// than TAB, LF and CR, U+FFFE, U+FFFF, lone surrogates), then escapes & < > " '.
QString xmlEscape(const QString& text);

// Every control character (below U+0020) as a blank: a line break or TAB inside a DATEV field
// would split the record.
QString datevControlsAsBlanks(const QString& text);

// A DATEV Buchungstext: control characters become blanks, double quotes become apostrophes.
QString datevBookingText(const QString& text);

// A DATEV quoted text field: the text in double quotes, an inner quote doubled.
QString datevQuoted(const QString& text);

// The Belegdatum of a DATEV record: day then month of an ISO date, as stored (no zeros added);
// "0101" for a date without exactly three parts.
QString datevBelegdatum(const QString& isoDate);

// The two DATEV files key their bookings by different rules; both are kept byte for byte.
// The reports' Buchungsstapel keys the tax the UStVA sees: reverse charge first ("94", which a
// small business owes too), then the tax case or the rate.
QString datevBuKeyByTaxCase(const JournalEntry& entry, bool smallBusiness);
// The export centre's EXTF file: a small business's file carries no key at all, and apart from
// reverse charge the key follows the rate, not the tax case.
QString datevBuKeyByTaxRate(const JournalEntry& entry, bool smallBusiness);

// The BU key a DATEV writer puts on a booking, from the key its own rule gave. "3" and "2" are
// output-VAT keys; on an expense they would turn input VAT into output VAT, so an expense
// booking that is no revenue booking gets the input-VAT keys "9" and "8". "94" is the
// recipient's reverse-charge key, so a reverse-charge revenue booking that is no expense
// booking gets none.
QString mappedDatevBuKey(const QString& ruleKey, bool revenueBooking, bool expenseBooking);

// Writes the bytes to path through QSaveFile: an existing file is replaced only once all of
// them are written and flushed. A failure throws FileSystemError naming the path.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace filetext
}  // namespace kassolto
