/*
 * Stores fixed assets and books their yearly depreciation. Changes go through write() together
 * with their audit row, so a step that throws takes the whole change with it. The yearly run goes
 * through the asset list, lets AssetsRules pick those that qualify, and for each one adds a
 * journal entry and raises last_booked_year in a single write. That column is what stops a second
 * booking of the same year.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "database/database_helper_p.h"
#include "database/sql_util.h"
#include "models/errors.h"
#include "models/money.h"
#include "services/assets_rules.h"

namespace kassolto {

namespace {

// The same table name twice: the SQL helper takes a C string, the audit log a QString.
const char* const kTable = "assets";
const QString kTableName = QStringLiteral("assets");

// The year was booked for the asset since we read it.
struct AlreadyBooked {};

}  // namespace

std::vector<AssetItem> DatabaseHelper::getAssets() {
    return read([](SQLite::Database& db) {
        std::vector<AssetItem> assets;
        // The id settles the order of assets bought on the same day, newest first.
        sql::forEachRow(db, "SELECT * FROM assets ORDER BY purchase_date DESC, id DESC", {},
                        [&assets](const Row& row) { assets.push_back(AssetItem::fromMap(row)); });
        return assets;
    });
}

QString DatabaseHelper::getNextAssetNumber() {
    return read([](SQLite::Database& db) {
        const QString prefix = QStringLiteral("ANL-");
        // Counts on from the highest number, not from the row count, so gaps stay open: 107 as the
        // highest gives ANL-108. Nothing is reserved here, which is why insertAsset checks the
        // number again.
        const qint64 highest = sql::highestRunningNumber(
            db, "SELECT asset_number FROM assets WHERE asset_number LIKE ?", prefix, 100);
        return prefix + QString::number(highest + 1);
    });
}

qint64 DatabaseHelper::insertAsset(const AssetItem& asset) {
    return write([&](SQLite::Database& db) {
        // The UNIQUE constraint would refuse it too, but with a message no user can act on.
        if (sql::queryFirst(db, "SELECT id FROM assets WHERE asset_number = ?",
                            {asset.assetNumber})) {
            throw StateError(
                QStringLiteral("Inventar-Nr. %1 ist bereits vergeben.").arg(asset.assetNumber));
        }
        Row row = asset.toMap();
        // Without an id in the row the database assigns the new one, which is returned and logged.
        row.remove(QStringLiteral("id"));
        const qint64 id = sql::insertRow(db, kTable, row);
        writeAuditLog(QStringLiteral("INSERT_ASSET"),
                      QStringLiteral("Anlagegut erfasst: %1 – %2 (%3 EUR netto, %4).")
                          .arg(asset.assetNumber, asset.name,
                               money::pointAmount(asset.acquisitionNet), asset.depreciationMethod),
                      QString::number(id), kTableName);
        return id;
    });
}

void DatabaseHelper::deleteAsset(qint64 id) {
    write([&](SQLite::Database& db) {
        sql::execute(db, "DELETE FROM assets WHERE id = ?", {sql::idValue(id)});
        writeAuditLog(QStringLiteral("DELETE_ASSET"),
                      QStringLiteral("Anlagegut #%1 gelöscht.").arg(id), QString::number(id),
                      kTableName);
    });
}

int DatabaseHelper::bookAnnualDepreciationForYear(int year) {
    BookingRun run(*this);
    const QString date = QStringLiteral("%1-12-31").arg(year);
    int count = 0;
    for (const AssetItem& asset : getAssets()) {
        // An asset without an id could not be marked as booked below.
        if (!asset.id || !AssetsRules::qualifiesForYear(asset, year)) continue;
        const double amount = asset.annualAfaForYear(year);

        JournalEntry entry;
        entry.bookingDate = date;
        entry.documentDate = date;
        entry.accountChannel = QStringLiteral("GENERAL");
        // Debiting the expense and crediting the asset account lowers the asset's book value by
        // the year's amount.
        entry.debitAccount = asset.depreciationAccount;
        entry.creditAccount = asset.assetAccount;
        // Depreciation carries no tax, so net and gross are equal.
        entry.netAmount = amount;
        entry.grossAmount = amount;
        entry.taxAmount = 0.0;
        entry.taxRate = 0.0;
        entry.taxCase = QStringLiteral("EXEMPT");
        entry.description = AssetsRules::depreciationText(asset, year);
        entry.isLocked = false;

        // The entry and the booked year commit together: a rerun or a run that was stopped
        // half-way never books the year twice.
        try {
            write([&](SQLite::Database& db) {
                entry.docNumber = getNextBookingDocNumber(year);
                entry.createdAt = m_clock->timestamp();
                insertJournalEntry(entry);
                // The condition is the real guard: for 2024 a stored 2023 changes one row, a
                // stored 2024 or 2025 changes none.
                const int changed = sql::execute(
                    db,
                    "UPDATE assets SET last_booked_year = ? WHERE id = ? AND last_booked_year < ?",
                    {QVariant::fromValue<qint64>(year), sql::idValue(*asset.id),
                     QVariant::fromValue<qint64>(year)});
                // Leaving by exception undoes the journal entry just inserted; a plain return
                // would commit it.
                if (changed == 0) throw AlreadyBooked{};
            });
        } catch (const AlreadyBooked&) {
            continue;
        }
        // Reached only once the write has gone through, so skipped assets are not counted.
        ++count;
    }
    return count;
}

}  // namespace kassolto
