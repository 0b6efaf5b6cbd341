/*
 * Fills the journal of one year with a fixed table of demo bookings and takes them out again by
 * the prefix of their text. Seeding first resolves the account roles against the loaded chart,
 * then finds or inserts the partners so that their ids are known, and then turns each table row
 * into one journal entry. Tax mode and chart in the settings decide accounts, rates and tax cases.
 * After that only the "[TEST]" prefix ties a booking to this code, and the deletion relies on it
 * alone.
 */
#include "screens/sample_data.h"

#include "database/database_helper.h"
#include "models/errors.h"
#include "models/money.h"

namespace kassolto {

namespace {

// The texts go through fromUtf8 because names and streets contain umlauts and ß. No id is set
// here; it comes from insertContact() in ensureContact().
ContactRecord partner(const char* number, const char* type, const char* name, const char* street,
                      const char* zip, const char* city, const char* vatId, const char* email) {
    ContactRecord c;
    c.contactNumber = QString::fromUtf8(number);
    c.contactType = QString::fromUtf8(type);
    c.name = QString::fromUtf8(name);
    c.street = QString::fromUtf8(street);
    c.zipCode = QString::fromUtf8(zip);
    c.city = QString::fromUtf8(city);
    c.country = QStringLiteral("DE");
    c.vatId = QString::fromUtf8(vatId);
    c.email = QString::fromUtf8(email);
    c.paymentTermDays = 14;
    return c;
}

// The values are positions in the roles array of seedRealisticDemoData(), from Bank = 0 to
// BankCharges = 8. A new role must be put at the same place in both.
enum Role { Bank, Cash, Revenue19, Revenue7, Goods, Office, Telephone, Fuel, BankCharges };

// The texts are plain char pointers so that the table can be constexpr; the QStrings are made when
// a row is booked.
struct Booking {
    // "01-12" with the year 2025 becomes the date "2025-01-12".
    const char* monthDay;
    const char* channel;
    Role debit;
    Role credit;
    int contact;  // index into samplePartners(), -1 for none
    const char* text;
    // The amount including tax; net and tax are derived from it.
    double gross;
    double rate;
    const char* taxCase;
};

// The regular-mode rate and case; in § 19 mode every rate is 0.
constexpr Booking kBookings[] = {
    {"01-12", "BANK", Bank, Revenue19, 0, "[TEST] Projektabrechnung Webshop & Beschriftung",
     1428.00, 19, "STANDARD"},
    {"01-24", "BANK", Goods, Bank, 2, "[TEST] Wareneinkauf Folien & Verbrauchsmaterial", 357.00, 19,
     "STANDARD"},
    {"02-05", "BANK", Telephone, Bank, -1, "[TEST] Internet & Mobilfunk Geschäftsvertrag", 59.50,
     19, "STANDARD"},
    {"02-18", "CASH", Cash, Revenue19, -1, "[TEST] Barverkauf Ladengeschäft", 238.00, 19,
     "STANDARD"},
    {"03-09", "CASH", Office, Cash, 2, "[TEST] Druckerpapier, Ordner & Toner (Barquittung)", 47.60,
     19, "STANDARD"},
    {"03-22", "BANK", Bank, Revenue7, 0, "[TEST] Fachpublikation / Druckerzeugnis (7 %)", 535.00, 7,
     "REDUCED"},
    {"04-14", "BANK", Fuel, Bank, -1, "[TEST] Tankquittung Kundenfahrt", 95.20, 19, "STANDARD"},
    {"05-19", "BANK", Bank, Revenue19, 0, "[TEST] Fahrzeugvollbeschriftung Fuhrpark", 2142.00, 19,
     "STANDARD"},
    {"06-30", "BANK", BankCharges, Bank, -1, "[TEST] Kontoführungsgebühren Geschäftskonto", 14.90,
     0, "EXEMPT"},
};

// Each text in kBookings must begin with this marker, otherwise testEntryCandidates() would not
// find the booking again.
const QString kTestMarker = QStringLiteral("[TEST]");

}  // namespace

// The order matters because Booking::contact is an index into this list: 0 is K-1001 and 2 is
// L-7001. The contact number is the key by which ensureContact() recognises a partner.
std::vector<ContactRecord> SampleData::samplePartners() {
    return {
        partner("K-1001", "CUSTOMER", "Musterkunde Nord GmbH", "Hafenstraße 14", "14774",
                "Brandenburg an der Havel", "DE298765432", "buchhaltung@musterkunde-nord.example"),
        partner("K-1002", "CUSTOMER", "Autohaus Havelblick e.K.", "Plauer Landstraße 88", "14774",
                "Brandenburg an der Havel", "", "info@autohaus-havelblick.example"),
        partner("L-7001", "SUPPLIER", "Büro & Technik Großhandel AG", "Industriering 5", "14482",
                "Potsdam", "DE112233445", "vertrieb@buero-technik-grosshandel.example"),
    };
}

AccountItem SampleData::pickAccount(const std::vector<AccountItem>& accounts, const QString& type,
                                    const QString& number,
                                    const std::optional<QString>& preferredTaxCase) {
    // Separate passes let an exact number late in the list win over a type match that comes
    // earlier.
    for (const AccountItem& a : accounts) {
        if (a.accountNumber == number) return a;
    }
    if (preferredTaxCase) {
        for (const AccountItem& a : accounts) {
            if (a.accountType == type && a.taxCase == *preferredTaxCase) return a;
        }
    }
    for (const AccountItem& a : accounts) {
        if (a.accountType == type) return a;
    }
    // front() on an empty vector is undefined, hence the default record.
    return accounts.empty() ? AccountItem{} : accounts.front();
}

qint64 SampleData::ensureContact(DatabaseHelper& db, const std::vector<ContactRecord>& contacts,
                                 const ContactRecord& sample) {
    for (const ContactRecord& c : contacts) {
        // A contact with the right number but no id is passed over, since the bookings need an id
        // to refer to.
        if (c.contactNumber == sample.contactNumber && c.id) return *c.id;
    }
    return db.insertContact(sample);
}

// There is no check for earlier demo bookings: a second run for the same year books the table
// again, while partners found by number are reused.
int SampleData::seedRealisticDemoData(DatabaseHelper& db, const CompanySettings& settings,
                                      const std::vector<AccountItem>& accounts, int year) {
    // Checked before the first write, so an empty chart leaves no partners behind.
    if (accounts.empty()) {
        throw AppError(
            QStringLiteral("Kein Kontenplan geladen. Bitte zuerst Einstellungen prüfen."));
    }
    // Any other tax mode counts as regular taxation, and any chart other than SKR04 uses the SKR03
    // numbers.
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    const bool skr04 = settings.chartOfAccounts == QLatin1String("SKR04");
    auto pick = [&](const char* type, const char* skr03, const char* skr04Number,
                    std::optional<QString> preferred = std::nullopt) {
        return pickAccount(accounts, QString::fromLatin1(type),
                           QString::fromLatin1(skr04 ? skr04Number : skr03), preferred);
    };
    const QString revenueCase19 =
        smallBusiness ? QStringLiteral("KLEINUNTERNEHMER") : QStringLiteral("STANDARD");
    const QString revenueCase7 =
        smallBusiness ? QStringLiteral("KLEINUNTERNEHMER") : QStringLiteral("REDUCED");
    // Same order as the Role enum. In small-business mode both revenue roles ask for the same
    // number and tax case, so they end up on the same account.
    const AccountItem roles[] = {
        pick("BANK", "1200", "1800"),
        pick("CASH", "1000", "1600"),
        pick("REVENUE", smallBusiness ? "8195" : "8400", smallBusiness ? "4185" : "4400",
             revenueCase19),
        pick("REVENUE", smallBusiness ? "8195" : "8300", smallBusiness ? "4185" : "4300",
             revenueCase7),
        pick("EXPENSE", "3400", "5400"),
        pick("EXPENSE", "4930", "6815"),
        pick("EXPENSE", "4920", "6805"),
        pick("EXPENSE", "4530", "6530"),
        pick("EXPENSE", "4970", "6855", QStringLiteral("EXEMPT")),
    };

    const std::vector<ContactRecord> contacts = db.getContacts();
    const std::vector<ContactRecord> partners = samplePartners();
    std::vector<qint64> partnerIds;
    for (const ContactRecord& sample : partners) {
        partnerIds.push_back(ensureContact(db, contacts, sample));
    }

    int made = 0;
    for (const Booking& b : kBookings) {
        const bool revenue = b.credit == Revenue19 || b.credit == Revenue7;
        const double rate = smallBusiness ? 0.0 : b.rate;
        // In small-business mode the case depends on the direction: the web shop invoice gets
        // KLEINUNTERNEHMER, the goods purchase EXEMPT.
        const QString taxCase = !smallBusiness ? QString::fromLatin1(b.taxCase)
                                : revenue      ? QStringLiteral("KLEINUNTERNEHMER")
                                               : QStringLiteral("EXEMPT");
        // 1428.00 at 19 % gives 1428.00 / 1.19 = 1200.00 net; at rate 0 net equals gross.
        const double net = rate > 0 ? money::roundCents(b.gross / (1.0 + rate / 100.0)) : b.gross;
        const QString date = QStringLiteral("%1-%2").arg(year).arg(QLatin1String(b.monthDay));

        JournalEntry e;
        e.docNumber = db.getNextBookingDocNumber(year);
        e.bookingDate = date;
        e.documentDate = date;
        e.accountChannel = QString::fromLatin1(b.channel);
        e.debitAccount = roles[b.debit].accountNumber;
        e.creditAccount = roles[b.credit].accountNumber;
        e.netAmount = net;
        // Tax is the remainder, here 228.00, and not rate times net, so net and tax add up to the
        // gross amount to the cent.
        e.taxAmount = money::roundCents(b.gross - net);
        e.grossAmount = b.gross;
        e.taxRate = rate;
        e.taxCase = taxCase;
        e.description = QString::fromUtf8(b.text);
        if (b.contact >= 0) e.contactId = partnerIds[static_cast<std::size_t>(b.contact)];
        // Must stay open, because testEntryCandidates() skips locked entries.
        e.isLocked = false;
        e.createdAt = db.clock().timestamp();
        db.insertJournalEntry(e);
        ++made;
    }
    return made;
}

std::vector<JournalEntry> SampleData::testEntryCandidates(
    const std::vector<JournalEntry>& entries) {
    std::vector<JournalEntry> candidates;
    for (const JournalEntry& e : entries) {
        if (!e.isLocked && e.description.startsWith(kTestMarker)) candidates.push_back(e);
    }
    return candidates;
}

int SampleData::deleteTestEntries(DatabaseHelper& db, const std::vector<JournalEntry>& entries) {
    int deleted = 0;
    for (const JournalEntry& e : testEntryCandidates(entries)) {
        // Without an id there is nothing to delete by; such an entry is not counted either.
        if (!e.id) continue;
        db.deleteUnlockedJournalEntry(*e.id);
        ++deleted;
    }
    return deleted;
}

}  // namespace kassolto
