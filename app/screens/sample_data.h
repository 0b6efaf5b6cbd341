#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/journal_entry.h"

namespace kassolto {

class DatabaseHelper;

// Sample partners and nine "[TEST]" bookings of a fiscal year, so a new user can try the
// reports, and their removal. Everything is written through the journal and contact stores,
// with their period lock and audit rows; what was made before an error stays.
class SampleData {
  public:
    // The first account with the number, whatever its type; else the first of the type with
    // the preferred tax case; else the first of the type; else the first account (a default
    // record for an empty list).
    static AccountItem pickAccount(const std::vector<AccountItem>& accounts, const QString& type,
                                   const QString& number,
                                   const std::optional<QString>& preferredTaxCase = std::nullopt);

    // The id of the first loaded contact with the sample's number (left as it is), else of the
    // sample, inserted now.
    static qint64 ensureContact(DatabaseHelper& db, const std::vector<ContactRecord>& contacts,
                                const ContactRecord& sample);

    // Creates the three partners and the nine bookings of the year; returns the bookings made.
    // An empty chart throws AppError, a refusal of the journal store its StateError.
    static int seedRealisticDemoData(DatabaseHelper& db, const CompanySettings& settings,
                                     const std::vector<AccountItem>& accounts, int year);

    // Open bookings of every year whose text begins with "[TEST]", in the given order.
    static std::vector<JournalEntry> testEntryCandidates(const std::vector<JournalEntry>& entries);

    // Deletes the candidates among the entries one by one; returns the bookings deleted. The
    // first refusal ends the run, the deletions before it stay.
    static int deleteTestEntries(DatabaseHelper& db, const std::vector<JournalEntry>& entries);

    // The three sample partners in the order they are ensured.
    static std::vector<ContactRecord> samplePartners();
};

}  // namespace kassolto
