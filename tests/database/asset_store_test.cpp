/*
 * Tests how the database keeps fixed assets: their numbering, listing order, audit rows and the
 * yearly booking of depreciation. The tests enter assets through insertAsset, run one operation
 * and compare the journal, the assets and the audit trail afterwards. Where a run has to be
 * disturbed halfway, an SQL trigger does it from inside the database.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class AssetStoreTest : public StorageTest {
  protected:
    // Fills only the fields these tests depend on. The id stays unset, since insertAsset returns
    // the one that was given.
    static AssetItem asset(const QString& number, const QString& purchaseDate, double net,
                           qint64 life = 3, const QString& method = QStringLiteral("LINEAR")) {
        AssetItem a;
        a.assetNumber = number;
        a.name = QStringLiteral("Laptop");
        a.purchaseDate = purchaseDate;
        a.acquisitionNet = net;
        a.usefulLifeYears = life;
        a.depreciationMethod = method;
        return a;
    }

    // Loads the settings first and changes only the date, so that saving keeps the other values.
    void setLockedUntil(const QString& date) {
        CompanySettings settings = db().getCompanySettings();
        settings.lockedUntilDate = date;
        db().saveCompanySettings(settings);
    }

    // The years come in the order of getAssets, newest purchase first, and not in the order of
    // insertion. An asset that was never booked shows 0.
    std::vector<qint64> bookedYears() {
        std::vector<qint64> years;
        for (const AssetItem& a : db().getAssets()) years.push_back(a.lastBookedYear);
        return years;
    }
};

TEST_F(AssetStoreTest, NextNumberRunsOnFromTheHighestAnlNumber) {
    struct Case {
        std::vector<const char*> stored;
        const char* expected;
    };
    // The result is the highest valid number plus one, without leading zeros: 250 gives ANL-251,
    // and 0500 gives ANL-501. Numbers with another prefix or a trailing letter do not count, and
    // ANL-5 would give 6, which the lower bound lifts to 101.
    const std::vector<Case> cases = {
        {{}, "ANL-101"},
        {{"ANL-101", "ANL-250"}, "ANL-251"},
        {{"INV-7", "ANL-7a"}, "ANL-101"},
        {{"ANL-0500"}, "ANL-501"},
        {{"ANL-5"}, "ANL-101"},    // never below 101
        {{"anl-900"}, "ANL-101"},  // LIKE matches, the exact-case prefix does not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The rows share one database; without this, ANL-250 of the second row would decide the
        // results after it.
        db().database().exec("DELETE FROM assets");
        for (const char* number : c.stored) {
            db().insertAsset(asset(QString::fromLatin1(number), QStringLiteral("2025-01-10"), 500));
        }
        EXPECT_EQ(db().getNextAssetNumber(), QString::fromLatin1(c.expected));
    }
}

TEST_F(AssetStoreTest, InsertAndDeleteWriteTheirAuditRowsAndListNewestFirst) {
    const qint64 older =
        db().insertAsset(asset(QStringLiteral("ANL-0500"), QStringLiteral("2024-03-01"), 1299));
    Row audit = lastAudit();
    EXPECT_EQ(text(audit, "action"), QStringLiteral("INSERT_ASSET"));
    EXPECT_EQ(text(audit, "details"),
              QStringLiteral("Anlagegut erfasst: ANL-0500 – Laptop (1299.00 EUR netto, LINEAR)."));
    EXPECT_EQ(text(audit, "record_id"), QString::number(older));
    EXPECT_EQ(text(audit, "table_name"), QStringLiteral("assets"));
    const qint64 newer =
        db().insertAsset(asset(QStringLiteral("ANL-501"), QStringLiteral("2025-02-01"), 800));
    const qint64 sameDay =
        db().insertAsset(asset(QStringLiteral("ANL-502"), QStringLiteral("2025-02-01"), 800));

    const auto assets = db().getAssets();
    ASSERT_EQ(assets.size(), 3u);
    // Both assets have the same purchase date, so the one inserted later, with the higher id,
    // comes first.
    EXPECT_EQ(*assets[0].id, sameDay);
    EXPECT_EQ(*assets[1].id, newer);
    // The leading zero matters only to the numbering and must survive storage.
    EXPECT_EQ(assets[2].assetNumber, QStringLiteral("ANL-0500"));  // stored as typed

    db().deleteAsset(newer);
    EXPECT_EQ(text(lastAudit(), "action"), QStringLiteral("DELETE_ASSET"));
    EXPECT_EQ(text(lastAudit(), "details"), QStringLiteral("Anlagegut #%1 gelöscht.").arg(newer));
    EXPECT_EQ(db().getAssets().size(), 2u);
}

TEST_F(AssetStoreTest, DuplicateNumberIsRefusedWithItsOwnMessage) {
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("2025-01-10"), 500));
    // Counted after the first insert, so that an equal count at the end proves that the refused
    // one left no audit row.
    const qint64 before = auditCount();
    // The exception is caught by hand because its text is checked too; FAIL covers the case that
    // nothing is thrown.
    try {
        db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("2025-02-10"), 700));
        FAIL() << "the number is taken";
    } catch (const StateError& e) {
        EXPECT_EQ(e.textForm(),
                  QStringLiteral("Bad state: Inventar-Nr. ANL-101 ist bereits vergeben."));
    }
    EXPECT_EQ(db().getAssets().size(), 1u);
    EXPECT_EQ(auditCount(), before);
}

TEST_F(AssetStoreTest, YearlyBookingMakesOneEntryPerQualifyingAssetNewestFirst) {
    // 200.00 (1200 over 3 years from July 2025) and 433.00 (1299 over 3 years from October
    // 2024) in 2025; the GWG of an earlier year and an asset bought later have nothing.
    const qint64 first =
        db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("2025-07-15"), 1200));
    const qint64 second =
        db().insertAsset(asset(QStringLiteral("ANL-102"), QStringLiteral("2024-10-01"), 1299));
    db().insertAsset(asset(QStringLiteral("ANL-103"), QStringLiteral("2024-03-01"), 799, 1,
                           QStringLiteral("GWG")));
    db().insertAsset(asset(QStringLiteral("ANL-104"), QStringLiteral("2026-01-10"), 500));

    // The first asset costs 1200 / 3 = 400 a year, of which July to December is 6/12, so 200.00.
    // The second is held for the whole of 2025 and gets 1299 / 3 = 433.00.
    EXPECT_EQ(db().bookAnnualDepreciationForYear(2025), 2);
    const auto entries = db().getJournalEntries();  // same date: highest id first
    ASSERT_EQ(entries.size(), 2u);
    // The list starts with the latest entry, so the first one made is at index 1. It belongs to
    // ANL-101, the newer purchase of the two, which shows that the run also goes from newest to
    // oldest.
    const JournalEntry& firstMade = entries[1];
    const JournalEntry& secondMade = entries[0];
    EXPECT_EQ(firstMade.docNumber, QStringLiteral("BU-2025-0001"));
    EXPECT_DOUBLE_EQ(firstMade.grossAmount, 200.0);
    EXPECT_EQ(firstMade.description, QStringLiteral("AfA 2025 (LINEAR): ANL-101 – Laptop"));
    EXPECT_EQ(secondMade.docNumber, QStringLiteral("BU-2025-0002"));
    EXPECT_DOUBLE_EQ(secondMade.grossAmount, 433.0);
    for (const JournalEntry& e : entries) {
        EXPECT_EQ(e.bookingDate, QStringLiteral("2025-12-31"));
        EXPECT_EQ(e.documentDate, QStringLiteral("2025-12-31"));
        EXPECT_EQ(e.accountChannel, QStringLiteral("GENERAL"));
        EXPECT_EQ(e.debitAccount, QStringLiteral("4830"));
        EXPECT_EQ(e.creditAccount, QStringLiteral("0420"));
        // Depreciation carries no tax, so net and gross must be the same amount.
        EXPECT_DOUBLE_EQ(e.netAmount, e.grossAmount);
        EXPECT_DOUBLE_EQ(e.taxAmount, 0.0);
        EXPECT_EQ(e.taxCase, QStringLiteral("EXEMPT"));
        EXPECT_FALSE(e.isLocked);
    }
    std::map<qint64, qint64> years;
    for (const AssetItem& a : db().getAssets()) years[*a.id] = a.lastBookedYear;
    EXPECT_EQ(years[first], 2025);
    EXPECT_EQ(years[second], 2025);
    // By purchase date the order is ANL-104, ANL-101, ANL-102, ANL-103. The outer two had nothing
    // to book and keep 0, so a later run can still consider them.
    EXPECT_EQ(bookedYears(), (std::vector<qint64>{0, 2025, 2025, 0}));

    // A rerun finds nothing left.
    EXPECT_EQ(db().bookAnnualDepreciationForYear(2025), 0);
    EXPECT_EQ(db().getJournalEntries().size(), 2u);
}

TEST_F(AssetStoreTest, YearlyBookingPairsTheEntryWithItsBookedYear) {
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("2024-07-15"), 1200));
    // The later purchase, which the run reaches first; the trigger aborts the update of this
    // asset's booked year.
    const qint64 second =
        db().insertAsset(asset(QStringLiteral("ANL-102"), QStringLiteral("2024-10-01"), 1299));
    // A run stopped after the first entry: the second asset's entry goes with its update.
    db().database().exec(
        QStringLiteral("CREATE TRIGGER stop_year BEFORE UPDATE OF last_booked_year ON assets "
                       "WHEN OLD.id = %1 BEGIN SELECT RAISE(ABORT, 'stop'); END")
            .arg(second)
            .toStdString());
    EXPECT_THROW(db().bookAnnualDepreciationForYear(2025), DatabaseError);
    // The entry of ANL-102 must not remain without its booked year, and the error ends the run
    // before ANL-101 is reached.
    EXPECT_EQ(db().getJournalEntries().size(), 0u);  // the newer asset comes first

    db().database().exec("DROP TRIGGER stop_year");
    // Both assets can still be booked, so the failed run marked neither of them as done.
    EXPECT_EQ(db().bookAnnualDepreciationForYear(2025), 2);
    EXPECT_EQ(db().bookAnnualDepreciationForYear(2025), 0);
    EXPECT_EQ(db().getJournalEntries().size(), 2u);
}

TEST_F(AssetStoreTest, AnAssetBookedMeanwhileIsNotBookedTwice) {
    // The older purchase, so the run handles it second, after ANL-102.
    const qint64 id =
        db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("2024-07-15"), 1200));
    db().insertAsset(asset(QStringLiteral("ANL-102"), QStringLiteral("2024-10-01"), 1299));
    // Stands in for another run that books the older asset's year while this one works.
    db().database().exec(
        QStringLiteral("CREATE TRIGGER other_run AFTER INSERT ON journal_entries WHEN "
                       "NEW.description LIKE '%%ANL-101%%' BEGIN UPDATE assets SET "
                       "last_booked_year = 2025 WHERE id = %1; END")
            .arg(id)
            .toStdString());
    // The trigger sets the year of ANL-101 as soon as its entry is inserted. The run then finds
    // that year already taken and has to withdraw the entry, so only ANL-102 is counted.
    EXPECT_EQ(db().bookAnnualDepreciationForYear(2025), 1);
    const auto entries = db().getJournalEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries.front().description.contains(QStringLiteral("ANL-102")));
}

TEST_F(AssetStoreTest, PeriodLockBooksNothingAndChangesNoAsset) {
    db().insertAsset(asset(QStringLiteral("ANL-101"), QStringLiteral("2024-07-15"), 1200));
    db().insertAsset(asset(QStringLiteral("ANL-102"), QStringLiteral("2024-10-01"), 1299));
    // The lock ends on the very day the yearly entries are dated, which shows that the last locked
    // day is itself closed.
    setLockedUntil(QStringLiteral("2025-12-31"));
    try {
        db().bookAnnualDepreciationForYear(2025);
        FAIL() << "the year is locked";
    } catch (const StateError& e) {
        EXPECT_EQ(e.textForm(),
                  QStringLiteral("Bad state: GoBD-Sperre: Buchungsdatum (2025-12-31) liegt im "
                                 "festgeschriebenen Zeitraum bis 2025-12-31."));
    }
    EXPECT_TRUE(db().getJournalEntries().empty());
    // Neither asset may be marked, or its depreciation for 2025 would be skipped once the lock is
    // lifted.
    EXPECT_EQ(bookedYears(), (std::vector<qint64>{0, 0}));
    // The refused attempt has its own audit row, which must remain although nothing was booked.
    EXPECT_EQ(text(lastAudit(), "action"), QStringLiteral("BLOCKED_LOCKED_PERIOD"));
}

}  // namespace
}  // namespace kassolto::test
