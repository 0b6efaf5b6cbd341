#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"
#include "models/journal_entry.h"

namespace kassolto {

// The three files of the export centre, free of widgets.
namespace dataexchange {

// Entries whose booking date begins with "<year>-", in the given order.
std::vector<JournalEntry> entriesOfYear(const std::vector<JournalEntry>& entries, int year);

// The BU key of one booking: the rule by tax mode and rate (filetext::datevBuKeyByTaxRate),
// then moved onto the input-VAT keys for an expense booking (accounts looked up in the chart).
QString datevBuKeyFor(const JournalEntry& entry, const CompanySettings& settings,
                      const std::vector<AccountItem>& accounts);

// The EXTF "Buchungsstapel" text before encoding; createdAt gives header field 6.
QString buildDatevExtfCsv(const std::vector<JournalEntry>& entriesOfYear,
                          const CompanySettings& settings, int year,
                          const std::vector<AccountItem>& accounts, const QDateTime& createdAt);

// ISO-8859-1 by code point: "–" and "—" become "-", every other code point above U+00FF one
// "?" (an emoji too, and "€").
QByteArray encodeDatev(const QString& text);

// The 14-line ELSTER hand-over text.
QString buildElsterCsv(const std::vector<JournalEntry>& entriesOfYear,
                       const std::vector<AccountItem>& accounts, const CompanySettings& settings,
                       int year);

// The journal CSV text (header and one line per entry).
QString buildJournalCsv(const std::vector<JournalEntry>& entriesOfYear);

}  // namespace dataexchange
}  // namespace kassolto
