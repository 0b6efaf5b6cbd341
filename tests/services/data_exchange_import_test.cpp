/*
 * Covers the mass import, which turns CSV rows into journal entries, and the JSON templates that
 * store its settings. Row tests start from one set of options, change what they need and pass the
 * rows to planCsvImport, which returns the entries, the number of skipped rows and the row number
 * behind each entry. Template tests write fields to JSON in a fixed order, read them back over
 * existing values and check what happens with a damaged file or a value of the wrong type.
 */
#include <gtest/gtest.h>

#include "services/data_exchange_import.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

using namespace kassolto::dataexchange;

// The mapping numbers are positions in the row literals of the tests, so a cell moved there must
// be moved here too. No net column is mapped, which makes the import work out net and tax from the
// gross amount. The date of today is fixed so that results do not depend on the clock.
ImportOptions grossOnly() {
    ImportOptions o;
    o.mapping.date = 0;
    o.mapping.description = 1;
    o.mapping.grossAmount = 2;
    o.mapping.direction = 3;
    o.mapping.taxRate = 4;
    o.mapping.docNumber = 5;
    o.mapping.counterAccount = 6;
    o.moneyAccount = QStringLiteral("1200");
    o.defaultIncomeAccount = QStringLiteral("8400");
    o.defaultExpenseAccount = QStringLiteral("4930");
    // Part of the expectations: a row without a description gets a text containing this name, and
    // that text is then matched against the reverse-charge suppliers.
    o.fileName = QStringLiteral("paypal_export.csv");
    o.fiscalYear = 2025;
    o.today = QStringLiteral("2025-06-15");
    o.createdAt = QStringLiteral("2025-06-15T10:30:00.000");
    return o;
}

TEST(MassImport, RowRules) {
    struct Case {
        const char* what;
        QStringList row;
        double gross, net, tax, rate;
        QString taxCase, debit, credit;
    };
    // Net is the gross divided by 1 plus the rate, rounded to cents, and tax is what remains: 50 /
    // 1.19 = 42.02, leaving 7.98. A filled direction cell overrides the sign, so -10 with "Haben"
    // is an income. An income debits the money account 1200, an expense credits it, and amounts
    // are stored without a sign. Short rows are allowed, and a cell beyond the end counts as
    // empty.
    const Case cases[] = {
        {"gross 119 at the default 19 %", {u"01.03.2025"_qs, u"Verkauf"_qs, u"119,00"_qs},
         119.0, 100.0, 19.0, 19.0, u"STANDARD"_qs, u"1200"_qs, u"8400"_qs},
        {"negative gross is an expense without sign",
         {u"01.03.2025"_qs, u"Einkauf"_qs, u"-50,00"_qs}, 50.0, 42.02, 7.98, 19.0,
         u"STANDARD"_qs, u"4930"_qs, u"1200"_qs},
        {"S makes an expense", {u"01.03.2025"_qs, u"x"_qs, u"10"_qs, u"S"_qs}, 10.0, 8.4, 1.6,
         19.0, u"STANDARD"_qs, u"4930"_qs, u"1200"_qs},
        {"Haben makes an income", {u"01.03.2025"_qs, u"x"_qs, u"-10"_qs, u"Haben"_qs}, 10.0,
         8.4, 1.6, 19.0, u"STANDARD"_qs, u"1200"_qs, u"8400"_qs},
        {"Soll/Haben means expense", {u"01.03.2025"_qs, u"x"_qs, u"10"_qs, u"Soll/Haben"_qs},
         10.0, 8.4, 1.6, 19.0, u"STANDARD"_qs, u"4930"_qs, u"1200"_qs},
        {"reverse charge ignores the rate cell",
         {u"01.03.2025"_qs, u"Google Ireland Ltd"_qs, u"-100"_qs, QString(), u"7"_qs}, 100.0,
         84.03, 15.97, 19.0, u"REVERSE_CHARGE"_qs, u"4930"_qs, u"1200"_qs},
        {"fallback text carries the file name",
         {u"01.03.2025"_qs, QString(), u"-100"_qs}, 100.0, 84.03, 15.97, 19.0,
         u"REVERSE_CHARGE"_qs, u"4930"_qs, u"1200"_qs},
        {"19% is no number: the default rate",
         {u"01.03.2025"_qs, u"x"_qs, u"119"_qs, QString(), u"19%"_qs}, 119.0, 100.0, 19.0,
         19.0, u"STANDARD"_qs, u"1200"_qs, u"8400"_qs},
        {"rate cell 7", {u"01.03.2025"_qs, u"x"_qs, u"107"_qs, QString(), u"7"_qs}, 107.0,
         100.0, 7.0, 7.0, u"REDUCED"_qs, u"1200"_qs, u"8400"_qs},
        {"a digit account is taken",
         {u"01.03.2025"_qs, u"x"_qs, u"119"_qs, QString(), QString(), QString(), u"8300"_qs},
         119.0, 100.0, 19.0, 19.0, u"STANDARD"_qs, u"1200"_qs, u"8300"_qs},
        {"a non-digit account falls back",
         {u"01.03.2025"_qs, u"x"_qs, u"119"_qs, QString(), QString(), QString(), u"84;00"_qs},
         119.0, 100.0, 19.0, 19.0, u"STANDARD"_qs, u"1200"_qs, u"8400"_qs},
    };
    for (const Case& c : cases) {
        const ImportPlan plan = planCsvImport({c.row}, grossOnly());
        // Must stop the test when the count is wrong, because front() on an empty vector is
        // undefined.
        ASSERT_EQ(plan.entries.size(), 1u) << c.what;
        const JournalEntry& e = plan.entries.front();
        EXPECT_DOUBLE_EQ(e.grossAmount, c.gross) << c.what;
        EXPECT_DOUBLE_EQ(e.netAmount, c.net) << c.what;
        EXPECT_DOUBLE_EQ(e.taxAmount, c.tax) << c.what;
        EXPECT_DOUBLE_EQ(e.taxRate, c.rate) << c.what;
        EXPECT_EQ(e.taxCase, c.taxCase) << c.what;
        EXPECT_EQ(e.debitAccount, c.debit) << c.what;
        EXPECT_EQ(e.creditAccount, c.credit) << c.what;
        EXPECT_EQ(e.bookingDate, u"2025-03-01"_qs) << c.what;
        EXPECT_EQ(e.accountChannel, u"BANK"_qs) << c.what;
    }
}

TEST(MassImport, NetOnlyBothAndSmallBusiness) {
    ImportOptions o = grossOnly();
    // Clears each column, then maps only the net amount. Tax is added on top: 7 % of 100 gives 7
    // and a gross of 107.
    o.mapping = {};
    o.mapping.netAmount = 0;
    o.defaultTaxRate = 7.0;
    JournalEntry e = planCsvImport({{u"100"_qs}}, o).entries.at(0);
    EXPECT_DOUBLE_EQ(e.netAmount, 100.0);
    EXPECT_DOUBLE_EQ(e.taxAmount, 7.0);
    EXPECT_DOUBLE_EQ(e.grossAmount, 107.0);
    EXPECT_EQ(e.taxCase, u"REDUCED"_qs);
    EXPECT_EQ(e.bookingDate, u"2025-06-15"_qs);  // no date column: today

    // With both amounts mapped, the tax is their difference, 125 - 100 = 25, and the default rate
    // of 7 does not enter into it.
    o.mapping.grossAmount = 1;
    e = planCsvImport({{u"100"_qs, u"125"_qs}}, o).entries.at(0);
    EXPECT_DOUBLE_EQ(e.taxAmount, 25.0);

    // A small business gets rate 0 and its own tax case, but the difference between two given
    // amounts is still kept as tax.
    o.smallBusiness = true;
    e = planCsvImport({{u"100"_qs, u"125"_qs}}, o).entries.at(0);
    EXPECT_DOUBLE_EQ(e.taxRate, 0.0);
    EXPECT_DOUBLE_EQ(e.taxAmount, 25.0);
    EXPECT_EQ(e.taxCase, u"KLEINUNTERNEHMER"_qs);
    // With the gross amount alone, no tax is taken out for a small business: net is the full 125
    // and tax is 0. The minus sign is dropped as in the other rows.
    o.mapping.netAmount = -1;
    e = planCsvImport({{u"x"_qs, u"-125"_qs, u"Google Ireland"_qs}}, o).entries.at(0);
    EXPECT_DOUBLE_EQ(e.netAmount, 125.0);
    EXPECT_DOUBLE_EQ(e.taxAmount, 0.0);
    EXPECT_EQ(e.taxCase, u"KLEINUNTERNEHMER"_qs);
}

TEST(MassImport, SkipsRowsWithoutAmountOrRealDate) {
    // Five rows drop out: 0,004 rounds to zero, one amount is empty, one is no number, 31.02. does
    // not exist, and the last row ends before the amount column. The date 31/12/2024 is not
    // understood either, but it falls back to 1 January of the fiscal year, so that row is kept.
    const std::vector<QStringList> rows = {
        {u"01.03.2025"_qs, u"a"_qs, u"0,004"_qs},
        {u"01.03.2025"_qs, u"b"_qs, QString()},
        {u"01.03.2025"_qs, u"c"_qs, u"n/a"_qs},
        {u"31.02.2024"_qs, u"d"_qs, u"10"_qs},
        {u"31/12/2024"_qs, u"e"_qs, u"10"_qs, QString(), QString(), u"RE-1001"_qs},
        {u"01.03.2025"_qs},
    };
    const ImportPlan plan = planCsvImport(rows, grossOnly());
    EXPECT_EQ(plan.skipped, 5);
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.entries[0].bookingDate, u"2025-01-01"_qs);
    EXPECT_EQ(plan.entries[0].docNumber, u"RE-1001"_qs);
    // Row numbers start at 1 and count skipped rows as well, so the only entry points to the fifth
    // row of the input.
    EXPECT_EQ(plan.dataRowNumbers, std::vector<int>{5});
}

TEST(MassImport, ReverseChargeSuppliers) {
    // Together with "Metallbau" below, this shows that letter case is ignored.
    EXPECT_TRUE(matchesReverseCharge(u"Rechnung META Platforms"_qs));
    EXPECT_TRUE(matchesReverseCharge(u"ZOOM.US"_qs));
    EXPECT_TRUE(matchesReverseCharge(u"Metallbau"_qs));  // a plain substring test
    EXPECT_FALSE(matchesReverseCharge(u"Bäckerei Schulz"_qs));
}

TEST(ImportTemplates, WrittenInOrderWithFractionalRate) {
    TemplateFields f;
    f.mapping.grossAmount = 2;
    f.defaultIncomeAccount = QStringLiteral("8400");
    f.defaultExpenseAccount = QStringLiteral("4930");
    // An ordered object keeps keys in the order they were added. The expected text is compared as
    // a whole, so a new or moved template field changes it.
    nlohmann::ordered_json all = nlohmann::ordered_json::object();
    all["Shop"] = templateToJson(f);
    // Fields not set above appear with their defaults, where -1 means no column. The rate is a
    // floating-point value and is therefore written as 19.0, not 19.
    EXPECT_EQ(serializeTemplates(all).toStdString(),
              R"({"Shop":{"delimiter":";","hasHeaderRow":true,"colDate":-1,"colDocNumber":-1,)"
              R"("colDescription":-1,"colGrossAmount":2,"colNetAmount":-1,"colTaxRate":-1,)"
              R"("colDirection":-1,"colCounterAccount":-1,"importMode":"AUTO_SIGN",)"
              R"("defaultChannel":"BANK","defaultIncomeAccount":"8400",)"
              R"("defaultExpenseAccount":"4930","defaultTaxRate":19.0}})");
}

TEST(ImportTemplates, ApplyClampsDefaultsAndStopsAtAWrongType) {
    TemplateFields f;
    f.defaultIncomeAccount = QStringLiteral("8400");
    // Set beforehand to show that a value in the template replaces it, whereas the income account,
    // missing from the JSON, keeps its 8400.
    f.mapping.date = 3;
    applyTemplateJson(nlohmann::ordered_json::parse(
                          R"({"delimiter":",","colGrossAmount":7,"colDate":1,"defaultTaxRate":7})"),
                      5, f);
    EXPECT_EQ(f.delimiter, u","_qs);
    // Column 7 does not exist among the 5 columns passed in, so the field becomes -1 instead of an
    // index past the end of a row.
    EXPECT_EQ(f.mapping.grossAmount, -1);
    EXPECT_EQ(f.mapping.date, 1);
    EXPECT_EQ(f.defaultIncomeAccount, u"8400"_qs);
    EXPECT_DOUBLE_EQ(f.defaultTaxRate, 7.0);

    // Neither the string "2" nor the fraction 2.0 counts as an integer column. Reading stops at
    // that field: the date before it stays applied, the description after it keeps its old value,
    // and no exception reaches the caller.
    for (const char* bad : {R"({"colDate":0,"colDocNumber":"2","colDescription":1})",
                            R"({"colDate":0,"colDocNumber":2.0,"colDescription":1})"}) {
        TemplateFields g;
        g.mapping.description = 4;
        applyTemplateJson(nlohmann::ordered_json::parse(bad), 5, g);
        EXPECT_EQ(g.mapping.date, 0) << bad;
        EXPECT_EQ(g.mapping.docNumber, -1) << bad;
        EXPECT_EQ(g.mapping.description, 4) << bad;  // not reached
    }
}

TEST(ImportTemplates, MalformedFileCountsAsNone) {
    // An array is valid JSON but not a set of templates, so it counts as empty, just like broken
    // text. Empty input still gives an object, to which templates can be added.
    EXPECT_TRUE(parseTemplatesFile("[1,2]").empty());
    EXPECT_TRUE(parseTemplatesFile("{broken").empty());
    EXPECT_TRUE(parseTemplatesFile("").is_object());
    const auto kept = parseTemplatesFile(R"({"B":{},"A":{}})");
    // B stays before A, so the order of the file is kept; a sorted JSON object would put A first.
    EXPECT_EQ(kept.begin().key(), "B");
}

}  // namespace
}  // namespace kassolto::test
