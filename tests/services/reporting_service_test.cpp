/*
 * Checks the figures ReportingService derives from a chart of accounts and a list of bookings:
 * EÜR, UStVA, SUSA, monthly BWA and the ELSTER transfer sheet. Small builders make accounts and
 * bookings, the compute functions turn them into rows, and the UStVA lines and EÜR result then
 * feed the transfer sheet. Later tests compare the combined pass of computeReports with the
 * separate functions bit by bit, since sums are rounded after every addition and a zero may carry
 * a sign. The combined pass and the screen results work on pointers to bookings, so the booking
 * list has to stay alive and unmoved while they are used.
 */
#include "services/reporting_service.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "models/money.h"
#include "services/reports_results.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// With euerLine left empty, the EÜR falls back to a default line by account type: Zeile 14 for
// revenue, Zeile 37 for expense.
AccountItem account(const char* number, const char* type, const char* name = "Konto",
                    const char* euerLine = "") {
    AccountItem a;
    a.accountNumber = s(number);
    a.accountType = s(type);
    a.name = s(name);
    a.euerLine = s(euerLine);
    return a;
}

// Tax is taken as given and not worked out from the rate, so a test can combine a tax case, a rate
// and an amount that do not match. Gross is net plus tax, unrounded. The default date lies in
// March 2025, which is month index 2 in the BWA.
JournalEntry booking(const char* debit, const char* credit, double net, double tax,
                     const char* taxCase = "STANDARD", double rate = 19.0,
                     const char* date = "2025-03-05") {
    JournalEntry e;
    e.docNumber = QStringLiteral("BU-2025-0001");
    e.bookingDate = s(date);
    e.documentDate = e.bookingDate;
    e.debitAccount = s(debit);
    e.creditAccount = s(credit);
    e.netAmount = net;
    e.taxAmount = tax;
    e.grossAmount = net + tax;
    e.taxRate = rate;
    e.taxCase = s(taxCase);
    e.description = QStringLiteral("Buchung");
    return e;
}

// The reversal the journal store makes: both accounts kept, amounts negated.
JournalEntry reversal(JournalEntry e, const char* date = nullptr) {
    // The entry is a copy, so the original stays as it was. A tax of 0 turns into minus zero here,
    // and code that asks whether the tax is 0 must treat both zeros alike. Only the booking date
    // can change; the document date is kept.
    e.netAmount = -e.netAmount;
    e.taxAmount = -e.taxAmount;
    e.grossAmount = -e.grossAmount;
    if (date) e.bookingDate = s(date);
    return e;
}

// The reference points into r.lines, so the result must be a named object that outlives it. An
// absent code throws, which fails the test instead of handing back a reference to nothing.
const UstvaLineSummary& line(const UstvaResult& r, const char* code) {
    for (const UstvaLineSummary& l : r.lines) {
        if (l.code == QLatin1String(code)) return l;
    }
    throw std::runtime_error("no line");
}

class ReportingTest : public StorageTest {
  protected:
    const std::vector<AccountItem>& skr03() {
        // Loaded on first use and kept for the rest of the test. GoogleTest builds a new fixture
        // object for every test, so the chart is not shared between tests.
        if (m_skr03.empty()) m_skr03 = db().getAccounts(QStringLiteral("SKR03"));
        return m_skr03;
    }

  private:
    std::vector<AccountItem> m_skr03;
};

// Income is counted on a credited revenue account and expense on a debited expense account,
// without looking at the other side. Account 8000 therefore gets 100 + 10 = 110 net and 119 + 10 =
// 129 gross from two bookings, 4000 gets 50, and the profit is 60. Bank movements and unknown
// numbers add nothing of their own.
TEST_F(ReportingTest, EuerCountsEachSideOnItsOwnWithDefaultLines) {
    const std::vector<AccountItem> accounts = {account("8000", "REVENUE", "Erlöse ohne Zeile"),
                                               account("4000", "EXPENSE", "Kosten"),
                                               account("1200", "BANK", "Bank")};
    const std::vector<JournalEntry> entries = {
        booking("1200", "8000", 100.0, 19.0), booking("4000", "1200", 50.0, 9.5),
        booking("9999", "8000", 10.0, 0.0),   // debit unknown, credit still counts
        booking("1200", "1000", 70.0, 0.0)};  // a transfer counts nowhere
    const EuerResult r = ReportingService::computeEuer(accounts, entries);

    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].key, s("Anlage EÜR Zeile 14 – Erlöse ohne Zeile"));
    EXPECT_EQ(r.lines[0].category, s("INCOME"));
    EXPECT_EQ(r.lines[0].count, 2);
    EXPECT_EQ(r.lines[0].net, 110.0);
    EXPECT_EQ(r.lines[1].key, s("Anlage EÜR Zeile 37 – Kosten"));
    ASSERT_EQ(r.accountDetails.size(), 2u);
    EXPECT_EQ(r.accountDetails[0].euerLine, s("Anlage EÜR Zeile 14"));
    EXPECT_EQ(r.accountDetails[0].gross, 129.0);
    EXPECT_EQ(r.accountDetails[1].euerLine, s("Anlage EÜR Zeile 37"));
    EXPECT_EQ(r.accountDetails[1].tax, 9.5);
    EXPECT_EQ(r.totalIncomeNet, 110.0);
    EXPECT_EQ(r.totalExpenseNet, 50.0);
    EXPECT_EQ(r.profitNet, 60.0);

    const EuerResult empty = ReportingService::computeEuer(accounts, {});
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_TRUE(empty.accountDetails.empty());
    EXPECT_EQ(empty.profitNet, 0.0);
}

// The booking debits an expense and credits revenue, so its 100 enters both totals: 100 - 100 = 0
// profit, with two lines and two detail rows. The second booking moves money between accounts that
// are neither and leaves no trace.
TEST_F(ReportingTest, EuerOnTheSeededChartCountsAnExpenseToRevenueBookingTwice) {
    const EuerResult r = ReportingService::computeEuer(
        skr03(), {booking("4930", "8400", 100.0, 19.0), booking("1200", "1000", 5.0, 0.0)});
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].key, s("Anlage EÜR Zeile 14 – Erlöse 19 % Umsatzsteuer"));
    EXPECT_EQ(r.lines[1].category, s("EXPENSE"));
    EXPECT_EQ(r.profitNet, 0.0);
    ASSERT_EQ(r.accountDetails.size(), 2u);
    EXPECT_EQ(r.accountDetails[0].accountNumber, s("8400"));
    EXPECT_EQ(r.accountDetails[1].accountNumber, s("4930"));
}

// The two lists sort differently after the income-first rule. Lines go by key as text, so "Zeile
// 100" comes before "Zeile 14" because 0 sorts before 4. Detail rows go by account number, so 8001
// comes before 8002 although their lines stand the other way round.
TEST_F(ReportingTest, EuerSortsIncomeFirstThenByOrdinalTextAndRoundsEachAddition) {
    const std::vector<AccountItem> accounts = {
        account("8001", "REVENUE", "B", "Anlage EÜR Zeile 14"),
        account("8002", "REVENUE", "A", "Anlage EÜR Zeile 100"),
        account("0100", "EXPENSE", "Z", "AAA"),  // sorts before any income key, still after
    };
    const EuerResult r = ReportingService::computeEuer(
        accounts, {booking("0100", "8001", 0.10, 0.01), booking("0100", "8001", 0.20, 0.02),
                   booking("1200", "8002", -5.0, 0.0), booking("1200", "8002", 5.0, 0.0)});
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0].key, s("Anlage EÜR Zeile 100 – A"));
    EXPECT_EQ(r.lines[0].net, 0.0);  // cancelled, still listed with its count
    EXPECT_EQ(r.lines[0].count, 2);
    EXPECT_EQ(r.lines[1].key, s("Anlage EÜR Zeile 14 – B"));
    // Exact comparison works only because the running sum is rounded: 0.1 + 0.2 in doubles is
    // slightly more than 0.3, and rounding to cents brings it back to the nearest double of 0.3.
    EXPECT_EQ(r.lines[1].net, 0.3);
    EXPECT_EQ(r.lines[2].category, s("EXPENSE"));
    EXPECT_EQ(r.accountDetails[1].accountNumber, s("8002"));
    EXPECT_EQ(r.accountDetails[0].tax, 0.03);
    EXPECT_EQ(r.accountDetails[2].accountNumber, s("0100"));

    const EuerResult loss = ReportingService::computeEuer(
        accounts, {booking("1200", "8001", 1000.0, 0.0), booking("0100", "1200", 1250.5, 0.0)});
    EXPECT_EQ(loss.profitNet, -250.5);
}

// Lines are keyed by form line and account name alone, so a revenue and an expense account that
// share both fall into one line. Their nets are added without regard to category, 10 + 4 = 14. The
// detail rows are kept per account number and stay apart.
TEST_F(ReportingTest, EuerLinesOfTwoAccountsWithTheSameLineAndNameMerge) {
    const std::vector<AccountItem> accounts = {account("8001", "REVENUE", "Gleich", "Zeile X"),
                                               account("4001", "EXPENSE", "Gleich", "Zeile X")};
    const EuerResult r = ReportingService::computeEuer(
        accounts, {booking("1200", "8001", 10.0, 0.0), booking("4001", "1200", 4.0, 0.0)});
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].count, 2);
    EXPECT_EQ(r.lines[0].net, 14.0);
    EXPECT_EQ(r.lines[0].category, s("EXPENSE"));  // the booking added last
    EXPECT_EQ(r.accountDetails.size(), 2u);
}

// One booking per row, followed by the values expected on the UStVA lines. On the revenue side
// STANDARD or a rate of 19 leads to KZ 81, and only after that does a rate of 7 lead to KZ 86. An
// exempt sale at 5.5 reaches neither, and its tax is not payable.
TEST_F(ReportingTest, UstvaSortsBookingsByCaseThenRate) {
    struct Case {
        const char* debit;
        const char* credit;
        double net, tax;
        const char* taxCase;
        double rate;
        double base81, tax81, base86, base66, tax66line, payable;
    };
    const std::vector<Case> cases = {
        {"1200", "8400", 100.0, 19.0, "STANDARD", 19, 100, 19, 0, 0, 0, 19},
        {"1200", "8400", 100.0, 7.0, "STANDARD", 7, 100, 7, 0, 0, 0, 7},     // case before rate
        {"1200", "8400", 100.0, 19.0, "REDUCED", 19, 100, 19, 0, 0, 0, 19},  // rate before REDUCED
        {"1200", "8400", 100.0, 19.0, "EXEMPT", 19, 100, 19, 0, 0, 0, 19},
        {"1200", "8300", 100.0, 7.0, "EXEMPT", 7, 0, 0, 100, 0, 0, 7},
        {"1200", "8400", 100.0, 5.5, "EXEMPT", 5.5, 0, 0, 0, 0, 0, 0},
        {"4930", "1200", 50.0, 9.5, "STANDARD", 19, 0, 0, 0, 50, -9.5, -9.5},
        {"4930", "1200", 50.0, 0.0, "EXEMPT", 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.credit << " " << c.taxCase << " " << c.rate);
        const UstvaResult r = ReportingService::computeUstva(
            skr03(), {booking(c.debit, c.credit, c.net, c.tax, c.taxCase, c.rate)});
        EXPECT_EQ(line(r, "81").base, c.base81);
        EXPECT_EQ(line(r, "81").tax, c.tax81);
        EXPECT_EQ(line(r, "86").base, c.base86);
        EXPECT_EQ(line(r, "66").base, c.base66);
        EXPECT_EQ(line(r, "66").tax, c.tax66line);
        // The tax of KZ 86 is not compared on its own line; the payable amount of 7 in the EXEMPT
        // row at 7 percent covers it.
        EXPECT_EQ(r.payableAmount, c.payable);
    }
}

// Even without bookings the six lines exist in a fixed order. Other tests and the transfer sheet
// rely on positions, for example index 3 for KZ 46 and index 4 for KZ 66.
TEST_F(ReportingTest, UstvaEmptyKeepsTheLineOrderAndDescriptions) {
    const UstvaResult r = ReportingService::computeUstva(skr03(), {});
    ASSERT_EQ(r.lines.size(), 6u);
    const char* codes[] = {"81", "86", "21", "46", "66", "83"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(r.lines[i].code, s(codes[i]));
    EXPECT_EQ(r.lines[3].description,
              s("Umsatzsteuer auf steuerpflichtige Leistungen / Auslandsrechnungen (§ 13b UStG)"));
    // An equality check cannot see this, because -0.0 equals 0.0. Whoever prints the KZ 66 tax
    // must drop the sign, or an empty period would show "-0,00".
    EXPECT_TRUE(std::signbit(r.lines[4].tax));  // the negated zero
    EXPECT_EQ(r.vatOutputTotal, 0.0);
    EXPECT_EQ(r.payableAmount, 0.0);
}

// Which side belongs to the chart decides the lines. A debited expense account fills KZ 46 and KZ
// 66, a credited revenue account fills KZ 21, and when neither is known only KZ 46 is filled. A
// recorded tax of 0 still yields 19 % of the net: 1000 gives 190 owed and 190 deducted.
TEST_F(ReportingTest, UstvaReverseChargeFollowsTheSideThatOwesTheTax) {
    struct Case {
        const char* name;
        const char* debit;
        const char* credit;
        double net, tax;
        double base21, base46, tax46, base66, tax66, output, base83;
    };
    const std::vector<Case> cases = {
        // The recipient: tax owed and deducted at once.
        {"expense, tax 0", "3123", "1200", 1000, 0, 0, 1000, 190, 1000, 190, 190, 1000},
        {"expense, tax 9.50", "3123", "1200", 50, 9.5, 0, 50, 9.5, 50, 9.5, 9.5, 50},
        // The seller owes nothing: KZ 21 only.
        {"revenue", "1200", "8336", 500, 0, 500, 0, 0, 0, 0, 0, 500},
        // Unknown accounts: the tax is owed.
        {"unknown accounts", "7777", "6666", 100, 0, 0, 100, 19, 0, 0, 19, 100},
        // Both sides: the three sums of the rule.
        {"expense and revenue", "3123", "8336", 100, 0, 100, 100, 19, 100, 19, 19, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UstvaResult r = ReportingService::computeUstva(
            skr03(), {booking(c.debit, c.credit, c.net, c.tax, "REVERSE_CHARGE", 0)});
        EXPECT_EQ(line(r, "21").base, c.base21);
        EXPECT_EQ(line(r, "21").tax, 0.0);
        EXPECT_EQ(line(r, "46").base, c.base46);
        EXPECT_EQ(line(r, "46").tax, c.tax46);
        EXPECT_EQ(line(r, "66").base, c.base66);
        // The total of input tax is positive, while the KZ 66 line holds the same amount negated,
        // so the total is compared here and not the line's tax.
        EXPECT_EQ(r.inputTaxTotal, c.tax66);
        EXPECT_EQ(r.vatOutputTotal, c.output);
        EXPECT_EQ(line(r, "83").base, c.base83);
    }
}

// A reversal keeps debit and credit where they were, so it takes the same path through each report
// as its original and cancels it there. Swapped accounts would not do: an expense account on the
// credit side is not counted as an expense. Both dates lie in March, so the BWA months cancel as
// well.
TEST_F(ReportingTest, ReversalPairsCancelInEveryReport) {
    const std::vector<JournalEntry> originals = {
        booking("4930", "1200", 100.0, 19.0, "STANDARD", 19),
        booking("1200", "8300", 200.0, 14.0, "REDUCED", 7),
        booking("3123", "1200", 1000.0, 0.0, "REVERSE_CHARGE", 0),
        booking("3123", "1200", 50.0, 9.5, "REVERSE_CHARGE", 0),
        booking("1200", "8336", 500.0, 0.0, "REVERSE_CHARGE", 0),
    };
    std::vector<JournalEntry> entries;
    for (const JournalEntry& e : originals) {
        entries.push_back(e);
        entries.push_back(reversal(e, "2025-03-20"));
    }

    const EuerResult euer = ReportingService::computeEuer(skr03(), entries);
    for (const EuerLineSummary& l : euer.lines) EXPECT_EQ(l.net, 0.0) << l.key.toStdString();
    EXPECT_EQ(euer.profitNet, 0.0);
    const UstvaResult ustva = ReportingService::computeUstva(skr03(), entries);
    for (const UstvaLineSummary& l : ustva.lines) {
        EXPECT_EQ(l.base, 0.0) << l.code.toStdString();
        EXPECT_EQ(l.tax, 0.0) << l.code.toStdString();
    }
    EXPECT_EQ(ustva.vatOutputTotal, 0.0);
    EXPECT_EQ(ustva.inputTaxTotal, 0.0);
    for (const BwaMonthRow& m : ReportingService::computeMonthlyBwa(skr03(), 2025, entries)) {
        EXPECT_EQ(m.revenue, 0.0);
        EXPECT_EQ(m.materialCost, 0.0);
        EXPECT_EQ(m.operatingCosts, 0.0);
    }
    // Not even a row of zeros is left: original and reversal hit the same side of each account, so
    // debit and credit totals both end at 0.
    EXPECT_TRUE(ReportingService::computeSusa(skr03(), entries).empty());

    // Reversed in a later quarter: that quarter shows the negative corrections.
    const std::vector<JournalEntry> q3 = {reversal(originals[3], "2025-08-01")};
    const UstvaResult later = ReportingService::computeUstva(skr03(), q3);
    CompanySettings settings;
    const std::vector<ElsterFormField> fields = ReportingService::computeElsterTransferSheet(
        {}, {}, settings, later.lines, 2025);
    EXPECT_EQ(fields[3].codeLabel, s("KZ 46"));
    EXPECT_EQ(fields[3].value, -9.5);
    EXPECT_EQ(fields[4].codeLabel, s("KZ 66"));
    EXPECT_EQ(fields[4].value, -9.5);
    EXPECT_EQ(fields[4].valueText, s("-9,50"));
    // A small business gets no full UStVA block, but reverse charge tax remains its concern: with
    // an amount other than 0 the sheet starts with a combined field "KZ 46 / 47". With nothing
    // owed that field is absent, as the empty-period test shows.
    settings.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    const std::vector<ElsterFormField> small = ReportingService::computeElsterTransferSheet(
        {}, {}, settings, later.lines, 2025);
    EXPECT_EQ(small[0].codeLabel, s("KZ 46 / 47"));
    EXPECT_EQ(small[0].value, -9.5);
}

// SUSA adds gross amounts on each side and leaves out an account only if both totals are 0. A zero
// balance is not enough: 1000 has 119 on either side and stays. Numbers sort as text, so "10000"
// comes between "1000" and "2000". An account absent from the chart is named "Sachkonto" plus its
// number.
TEST_F(ReportingTest, SusaListsMovedAccountsInTextOrderWithGrossTotals) {
    const std::vector<AccountItem> accounts = {account("2000", "EXPENSE", "Zweitausend"),
                                               account("10000", "REVENUE", "Zehntausend"),
                                               account("1000", "CASH", ""),
                                               account("0420", "ASSET", "Anlage"),
                                               account("5000", "EXPENSE", "Unbewegt"),
                                               account("6000", "EXPENSE", "Hin und her")};
    const std::vector<JournalEntry> entries = {
        booking("2000", "1000", 100.0, 19.0), booking("0420", "10000", 50.0, 0.0),
        booking("1000", "9999", 100.0, 19.0), booking("6000", "2000", 50.0, 0.0),
        booking("6000", "2000", -50.0, 0.0)};
    const std::vector<SusaAccountRow> rows = ReportingService::computeSusa(accounts, entries);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].accountNumber, s("0420"));
    EXPECT_EQ(rows[1].accountNumber, s("1000"));
    EXPECT_EQ(rows[1].accountName, s(""));  // an empty chart name stays empty
    EXPECT_EQ(rows[1].debitTotal, 119.0);
    EXPECT_EQ(rows[1].creditTotal, 119.0);
    EXPECT_EQ(rows[1].balance, 0.0);
    EXPECT_EQ(rows[2].accountNumber, s("10000"));
    EXPECT_EQ(rows[2].balance, -50.0);
    EXPECT_EQ(rows[3].accountNumber, s("2000"));
    EXPECT_EQ(rows[3].debitTotal, 119.0);
    EXPECT_EQ(rows[3].creditTotal, 0.0);  // +50 and -50 cancel but the debit keeps it listed
    EXPECT_EQ(rows[4].accountNumber, s("9999"));
    EXPECT_EQ(rows[4].accountName, s("Sachkonto 9999"));
    // 6000 moved +50 and -50 on the debit side only: left out.
    EXPECT_TRUE(ReportingService::computeSusa(accounts, {}).empty());
}

// Material and operating costs are told apart for both charts: 3400 in SKR03 and 5400 in SKR04 are
// material, 4930 and 6815 are not. The BWA adds net amounts, so a booking of 40 plus 7.60 tax
// counts as 40.
TEST_F(ReportingTest, BwaSplitsMaterialFromOperatingCostsByMonth) {
    const std::vector<AccountItem> skr04 = db().getAccounts(QStringLiteral("SKR04"));
    struct Case {
        const std::vector<AccountItem>* chart;
        const char* debit;
        bool material;
    };
    // The rows hold pointers to the charts. They stay valid because skr03() returns the fixture's
    // own vector and skr04 outlives the loop.
    const std::vector<Case> cases = {{&skr03(), "3400", true},
                                     {&skr04, "5400", true},
                                     {&skr03(), "4930", false},
                                     {&skr04, "6815", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debit);
        const auto months = ReportingService::computeMonthlyBwa(
            *c.chart, 2025, {booking(c.debit, "1200", 40.0, 7.6, "STANDARD", 19, "2025-03-05")});
        EXPECT_EQ(months[2].materialCost, c.material ? 40.0 : 0.0);
        EXPECT_EQ(months[2].operatingCosts, c.material ? 0.0 : 40.0);
    }

    const std::vector<JournalEntry> entries = {
        booking("1200", "8400", 1000.0, 190.0, "STANDARD", 19, "2025-05-02"),
        booking("3400", "1200", 400.0, 76.0, "STANDARD", 19, "2025-05-10"),
        booking("4930", "1200", 700.0, 133.0, "STANDARD", 19, "2025-05-31"),
        booking("1200", "8400", 99.0, 0.0, "STANDARD", 19, "2025-3-05"),   // no leading zero
        booking("1200", "8400", 99.0, 0.0, "STANDARD", 19, "2024-05-05"),  // other year
    };
    const std::vector<BwaMonthRow> months =
        ReportingService::computeMonthlyBwa(skr03(), 2025, entries);
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[0].monthName, s("Januar"));
    EXPECT_EQ(months[2].monthName, s("März"));
    EXPECT_EQ(months[11].monthName, s("Dezember"));
    EXPECT_EQ(months[2].revenue, 0.0);
    EXPECT_EQ(months[4].revenue, 1000.0);
    // Traced for May: 1000 revenue - 400 material = 600 gross profit, and 600 - 700 operating
    // costs = -100 operating result.
    EXPECT_EQ(months[4].grossProfit, 600.0);
    EXPECT_EQ(months[4].operatingResult, -100.0);
    // The sum over all months shows that the two bookings of 99 were dropped and not put into some
    // other month.
    double total = 0.0;
    for (const BwaMonthRow& m : months) total += m.revenue;
    EXPECT_EQ(total, 1000.0);
}

// Thirteen fields come from six UStVA values, one placeholder each for income and expenses, two
// totals, Zeile 96 with the profit, and two asset fields. The placeholders keep both EÜR sections
// visible when no account moved.
TEST_F(ReportingTest, ElsterSheetOfAnEmptyPeriodHasThirteenFields) {
    const UstvaResult ustva = ReportingService::computeUstva(skr03(), {});
    CompanySettings settings;
    const std::vector<ElsterFormField> fields = ReportingService::computeElsterTransferSheet(
        {}, {}, settings, ustva.lines, 2025);
    ASSERT_EQ(fields.size(), 13u);
    const char* codes[] = {"KZ 81",           "KZ 86",          "KZ 21",    "KZ 46",
                           "KZ 66",           "KZ 83",          "Zeile 14", "Zeile 37",
                           "Summe Einnahmen", "Summe Ausgaben", "Zeile 96", "AVEÜR AfA",
                           "AVEÜR Restwert"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].codeLabel, s(codes[i]));
        EXPECT_EQ(fields[i].valueText, s("0,00")) << codes[i];  // the -0.0 of KZ 66 too
    }
    // The text alone would not prove this: the value itself also has to lose the minus sign it got
    // when KZ 66 was negated.
    EXPECT_FALSE(std::signbit(fields[4].value));
    EXPECT_EQ(fields[0].label,
              s("Steuerpflichtige Umsätze zum Steuersatz von 19 % – Bemessungsgrundlage (Netto)"));
    EXPECT_EQ(fields[0].hint, s("In Mein ELSTER im Feld KZ 81 eintragen (volle Euro / "
                                "Kommawert). Zugehörige Steuer: 0,00 €"));
    EXPECT_TRUE(fields[5].highlight);
    EXPECT_EQ(fields[6].hint, s("Keine Betriebseinnahmen im gewählten Zeitraum"));
    EXPECT_EQ(fields[11].hint, s("0 Anlagegut/Anlagegüter im Verzeichnis"));
    EXPECT_EQ(fields[12].hint, s("Anlage AVEÜR – Restbuchwert zum 31.12.2025"));

    settings.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    const std::vector<ElsterFormField> small = ReportingService::computeElsterTransferSheet(
        {}, {}, settings, ustva.lines, 2025);
    // The six UStVA fields fall away, 13 - 6 = 7, and the income placeholder names Zeile 11
    // instead of Zeile 14.
    ASSERT_EQ(small.size(), 7u);
    EXPECT_EQ(small[0].codeLabel, s("Zeile 11"));
    EXPECT_EQ(small[0].label, s("Betriebseinnahmen als Kleinunternehmer (§ 19 Abs. 1 UStG)"));
    EXPECT_EQ(small[1].codeLabel, s("Zeile 37"));
}

// The sheet groups EÜR lines by form line without the account name, so the two revenue accounts
// share one field: 1200 + 300.50 = 1500.50. Fourteen fields result, one more than in an empty
// period, because the expenses fill two form lines.
TEST_F(ReportingTest, ElsterSheetGroupsFormLinesAndCarriesTheUstvaValues) {
    const std::vector<AccountItem> accounts = {
        account("8001", "REVENUE", "Erlöse A", "Anlage EÜR Zeile 14"),
        account("8002", "REVENUE", "Erlöse B", "Anlage EÜR Zeile 14"),
        account("4001", "EXPENSE", "Kosten", "Anlage EÜR Zeile 37 Anlage EÜR"),
        account("3123", "EXPENSE", "RC", "")};
    const std::vector<JournalEntry> entries = {
        booking("1200", "8001", 1200.0, 228.0), booking("1200", "8002", 300.5, 57.1),
        booking("4001", "1200", 50.0, 9.5),
        booking("3123", "1200", 1000.0, 0.0, "REVERSE_CHARGE", 0)};
    const EuerResult euer = ReportingService::computeEuer(accounts, entries);
    const UstvaResult ustva = ReportingService::computeUstva(accounts, entries);
    CompanySettings settings;
    AssetItem asset;
    asset.purchaseDate = QStringLiteral("2025-01-10");
    asset.acquisitionNet = 3000.0;
    asset.usefulLifeYears = 3;
    const std::vector<ElsterFormField> fields = ReportingService::computeElsterTransferSheet(
        {asset, asset}, euer, settings, ustva.lines, 2025);

    ASSERT_EQ(fields.size(), 14u);
    EXPECT_EQ(fields[3].value, 190.0);  // KZ 46
    EXPECT_EQ(fields[3].hint, s("Steuerbetrag § 13b UStG (Netto-Basis: 1000,00 €)"));
    // The parts are 9.50 from the normal purchase and 190 computed for the reverse charge booking.
    // The UStVA line holds -199.50; the sheet turns it positive.
    EXPECT_EQ(fields[4].value, 199.5);  // KZ 66, positive
    EXPECT_EQ(fields[6].sectionKey, s("EUER_EINNAHMEN"));
    EXPECT_EQ(fields[6].codeLabel, s("Zeile 14"));
    EXPECT_EQ(fields[6].label, s("Anlage EÜR Zeile 14"));
    EXPECT_EQ(fields[6].value, 1500.5);
    EXPECT_EQ(fields[6].valueText, s("1500,50"));
    EXPECT_EQ(fields[6].hint, s("Anlage EÜR 2025 – Abschnitt Betriebseinnahmen"));
    // Only the first "Anlage EÜR " goes.
    EXPECT_EQ(fields[7].codeLabel, s("Zeile 37 Anlage EÜR"));
    // The order matches that of the full EÜR keys: after "Zeile 37 " the letter A sorts before the
    // dash, so the longer form line comes first.
    EXPECT_EQ(fields[8].codeLabel, s("Zeile 37"));
    EXPECT_EQ(fields[8].sectionKey, s("EUER_AUSGABEN"));
    EXPECT_EQ(fields[10].codeLabel, s("Summe Ausgaben"));
    // The profit: 1500.50 income - 50 - 1000 expenses = 450.50.
    EXPECT_EQ(fields[11].valueText, s("450,50"));
    EXPECT_TRUE(fields[11].highlight);
    EXPECT_EQ(fields[12].codeLabel, s("AVEÜR AfA"));
    // The same asset is passed twice, so the sheet has to show twice the amount of one, rounded
    // after adding. The expected value comes from the asset's own calculation, which ties the
    // sheet to that model and not to a copied number.
    EXPECT_EQ(fields[12].value, money::roundCents(2 * asset.annualAfaForYear(2025)));
    EXPECT_EQ(fields[12].hint, s("2 Anlagegut/Anlagegüter im Verzeichnis"));
    EXPECT_EQ(fields[13].value, money::roundCents(2 * asset.bookValueAtEndOfYear(2025)));
    // Without this, the comparison above would also pass if both sides were 0.
    EXPECT_GT(fields[13].value, 0.0);
}

// To the bit, a zero's sign included.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The pointers lead into the given vector. It must be complete before this call and outlive the
// result, since adding an entry later may move them all.
JournalEntryRefs refsOf(const std::vector<JournalEntry>& entries) {
    JournalEntryRefs refs;
    for (const JournalEntry& e : entries) refs.push_back(&e);
    return refs;
}

// The rounding after every addition is part of the result. Three thirds give 0.33, 0.66 and 0.99,
// where one rounding at the end would give 1.00. The expected sums are built with the same steps,
// then compared as bits, because an ordinary comparison takes minus zero for zero.
TEST_F(ReportingTest, RunningSumsRoundAfterEveryAdditionToTheBit) {
    const std::vector<AccountItem> accounts = {account("8000", "REVENUE", "Erlöse"),
                                               account("1200", "BANK", "Bank")};
    struct Case {
        const char* name;
        std::vector<double> amounts;
    };
    const std::vector<Case> cases = {
        {"whole cents", {0.1, 0.2, -0.05, 19.99}},
        {"half cents", {0.005, 0.005, -0.015, 2.675}},
        {"thirds", {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {"a negative rest rounds to minus zero", {-0.004}},
        {"minus zero, then whole cents", {-0.004, 0.01, -0.01}},
        {"cancelling to plus zero", {0.07, -0.07}},
        {"minus zero amounts", {-0.0, -0.0}},
        {"across a billion euros", {999999999.99, 0.01, 0.01, -0.02}},
        {"far beyond a billion", {5e12, 0.01, -5e12, 0.01}},
        {"beyond cents in a double", {1e14, 0.01, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<JournalEntry> entries;
        double net = 0.0, gross = 0.0;
        for (const double amount : c.amounts) {
            entries.push_back(booking("1200", "8000", amount, 0.0));
            net = money::roundCents(net + entries.back().netAmount);
            gross = money::roundCents(gross + entries.back().grossAmount);
        }
        // The pointers are taken only after the loop has added its last entry.
        const ReportSet set = ReportingService::computeReports(accounts, 2025, refsOf(entries));
        // The same checks run on the separate function and on the combined pass, so both must
        // round at the same points.
        for (const EuerResult& euer :
             {ReportingService::computeEuer(accounts, entries), set.euer}) {
            ASSERT_EQ(euer.accountDetails.size(), 1u);
            EXPECT_EQ(bits(euer.accountDetails[0].net), bits(net));
            EXPECT_EQ(bits(euer.accountDetails[0].gross), bits(gross));
            EXPECT_EQ(bits(euer.lines[0].net), bits(net));
        }
        for (const auto& susa : {ReportingService::computeSusa(accounts, entries), set.susa}) {
            // Both zeros satisfy this test, so a sum that ended at minus zero also expects an
            // empty SUSA.
            if (gross == 0.0) {
                EXPECT_TRUE(susa.empty());  // a sum of nothing is left out
                continue;
            }
            ASSERT_EQ(susa.size(), 2u);
            EXPECT_EQ(bits(susa[0].debitTotal), bits(gross));   // 1200
            EXPECT_EQ(bits(susa[1].creditTotal), bits(gross));  // 8000
            // The balance is debit minus credit, and 8000 has no debit here.
            EXPECT_EQ(bits(susa[1].balance), bits(money::roundCents(0.0 - gross)));
        }
    }
}

// Unusual bookings go through both routes: a duplicate account number, a ten-character number, one
// with an umlaut, unknown accounts, a booking with both an expense and a revenue side, a date
// without leading zero and one from another year. Values are compared as bits, so a different
// order of adding or rounding would show.
TEST_F(ReportingTest, OnePassGivesWhatEachReportGivesOnItsOwn) {
    std::vector<AccountItem> accounts = skr03();
    accounts.push_back(account("8400", "EXPENSE", "Zweite 8400"));  // the first one counts
    accounts.push_back(account("ABCDEFGHIJ", "REVENUE", "Lange Nummer"));
    accounts.push_back(account("8ä0", "EXPENSE", "Umlaut"));
    std::vector<JournalEntry> entries = {
        booking("1200", "8400", 100.0, 19.0, "STANDARD", 19, "2025-01-15"),
        booking("1200", "8300", 50.0, 3.5, "REDUCED", 7, "2025-02-01"),
        booking("3123", "1200", 1000.0, 0.0, "REVERSE_CHARGE", 0, "2025-03-03"),
        booking("1200", "8336", 500.0, 0.0, "REVERSE_CHARGE", 0, "2025-04-04"),
        booking("4930", "8400", 10.0, 1.9, "STANDARD", 19, "2025-05-05"),  // both sides
        booking("9999", "ABCDEFGHIJ", 20.005, 0.0, "EXEMPT", 0, "2025-06-06"),
        booking("8ä0", "7777", -0.004, 0.0, "EXEMPT", 0, "2025-3-07"),
        booking("3400", "1200", 40.0, 7.6, "STANDARD", 19, "2025-12-31"),
        booking("1200", "8400", 99.0, 0.0, "STANDARD", 19, "2024-12-31"),
    };
    // Dated July, so the BWA keeps 100 of revenue in January and takes it back in July, while the
    // EÜR sees the pair cancel.
    entries.push_back(reversal(entries[0], "2025-07-01"));

    const ReportSet set = ReportingService::computeReports(accounts, 2025, refsOf(entries));

    const EuerResult euer = ReportingService::computeEuer(accounts, entries);
    // Sizes are asserted before the loops, because a shorter list would otherwise be read past its
    // end.
    ASSERT_EQ(set.euer.lines.size(), euer.lines.size());
    for (std::size_t i = 0; i < euer.lines.size(); ++i) {
        EXPECT_EQ(set.euer.lines[i].key, euer.lines[i].key);
        EXPECT_EQ(set.euer.lines[i].category, euer.lines[i].category);
        EXPECT_EQ(set.euer.lines[i].count, euer.lines[i].count);
        EXPECT_EQ(bits(set.euer.lines[i].net), bits(euer.lines[i].net));
    }
    ASSERT_EQ(set.euer.accountDetails.size(), euer.accountDetails.size());
    for (std::size_t i = 0; i < euer.accountDetails.size(); ++i) {
        const EuerAccountDetailRow& a = set.euer.accountDetails[i];
        const EuerAccountDetailRow& b = euer.accountDetails[i];
        EXPECT_EQ(a.accountNumber, b.accountNumber);
        EXPECT_EQ(a.accountName, b.accountName);
        EXPECT_EQ(a.euerLine, b.euerLine);
        EXPECT_EQ(a.category, b.category);
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(bits(a.net), bits(b.net));
        EXPECT_EQ(bits(a.tax), bits(b.tax));
        EXPECT_EQ(bits(a.gross), bits(b.gross));
    }
    EXPECT_EQ(bits(set.euer.profitNet), bits(euer.profitNet));
    EXPECT_EQ(bits(set.euer.totalIncomeNet), bits(euer.totalIncomeNet));
    EXPECT_EQ(bits(set.euer.totalExpenseNet), bits(euer.totalExpenseNet));

    const UstvaResult ustva = ReportingService::computeUstva(accounts, entries);
    ASSERT_EQ(set.ustva.lines.size(), ustva.lines.size());
    for (std::size_t i = 0; i < ustva.lines.size(); ++i) {
        EXPECT_EQ(set.ustva.lines[i].code, ustva.lines[i].code);
        EXPECT_EQ(bits(set.ustva.lines[i].base), bits(ustva.lines[i].base));
        EXPECT_EQ(bits(set.ustva.lines[i].tax), bits(ustva.lines[i].tax));
    }
    EXPECT_EQ(bits(set.ustva.payableAmount), bits(ustva.payableAmount));
    EXPECT_EQ(bits(set.ustva.inputTaxTotal), bits(ustva.inputTaxTotal));
    EXPECT_EQ(bits(set.ustva.vatOutputTotal), bits(ustva.vatOutputTotal));

    const std::vector<SusaAccountRow> susa = ReportingService::computeSusa(accounts, entries);
    ASSERT_EQ(set.susa.size(), susa.size());
    for (std::size_t i = 0; i < susa.size(); ++i) {
        EXPECT_EQ(set.susa[i].accountNumber, susa[i].accountNumber);
        EXPECT_EQ(set.susa[i].accountName, susa[i].accountName);
        EXPECT_EQ(bits(set.susa[i].debitTotal), bits(susa[i].debitTotal));
        EXPECT_EQ(bits(set.susa[i].creditTotal), bits(susa[i].creditTotal));
        EXPECT_EQ(bits(set.susa[i].balance), bits(susa[i].balance));
    }

    const std::vector<BwaMonthRow> bwa =
        ReportingService::computeMonthlyBwa(accounts, 2025, entries);
    ASSERT_EQ(set.bwa.size(), bwa.size());
    for (std::size_t i = 0; i < bwa.size(); ++i) {
        EXPECT_EQ(set.bwa[i].monthName, bwa[i].monthName);
        EXPECT_EQ(bits(set.bwa[i].revenue), bits(bwa[i].revenue));
        EXPECT_EQ(bits(set.bwa[i].materialCost), bits(bwa[i].materialCost));
        EXPECT_EQ(bits(set.bwa[i].operatingCosts), bits(bwa[i].operatingCosts));
        EXPECT_EQ(bits(set.bwa[i].operatingResult), bits(bwa[i].operatingResult));
    }

    // What the fixture reaches: the second 8400 stays unused, the long and the unknown
    // numbers are listed, the sums that round to zero are not, and the 2024 booking is no BWA
    // revenue.
    for (const EuerAccountDetailRow& row : euer.accountDetails) {
        EXPECT_NE(row.accountName, s("Zweite 8400"));
    }
    QStringList listed;
    for (const SusaAccountRow& row : susa)
        listed << row.accountNumber + QLatin1Char(' ') + row.accountName;
    EXPECT_TRUE(listed.contains(s("9999 Sachkonto 9999")));
    EXPECT_TRUE(listed.contains(s("ABCDEFGHIJ Lange Nummer")));
    // The nine are 1200, 3123, 3400, 4930, 8300, 8336, 8400, 9999 and ABCDEFGHIJ. The booking of
    // -0.004 rounds to zero on both of its accounts.
    EXPECT_EQ(susa.size(), 9u);  // not 8ä0 and 7777
    EXPECT_EQ(bwa[0].revenue, 100.0);
    EXPECT_EQ(bwa[11].materialCost, 40.0);
}

// A booking belongs to the year if its date starts with the four digits and a hyphen. So
// "2025-3-05" is kept, although the BWA later assigns it to no month, while "20251-01-01", a bare
// "2025" and a date with a leading space are dropped.
TEST_F(ReportingTest, YearBookingsKeepTheYearsDatesInListOrder) {
    struct Case {
        const char* date;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"2025-01-01", true}, {"2024-12-31", false}, {"2025-3-05", true},  {"20251-01-01", false},
        {"2025", false},      {"", false},           {"2025-12-31", true}, {" 2025-01-01", false}};
    std::vector<JournalEntry> entries;
    for (const Case& c : cases) {
        entries.push_back(booking("1200", "8400", 1.0, 0.0, "STANDARD", 19, c.date));
    }
    const JournalEntryRefs kept = ReportingService::yearBookings(entries, 2025);
    JournalEntryRefs expected;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Pointers are compared, not contents: the result has to refer to the caller's own
        // entries, in list order. The bookings are otherwise so alike that equal contents would
        // prove little.
        if (cases[i].kept) expected.push_back(&entries[i]);
    }
    EXPECT_EQ(kept, expected);
}

// The screen's results point into the bookings they were computed from, so they keep them.
TEST_F(ReportingTest, ScreenResultsOfAPeriodTakeTheBwaOverTheYearAndKeepTheirBookings) {
    const std::vector<JournalEntry> year = {
        booking("1200", "8400", 100.0, 19.0, "STANDARD", 19.0, "2025-02-10"),
        booking("4930", "1200", 40.0, 7.6, "STANDARD", 19.0, "2025-03-20"),
        booking("1200", "8400", 300.0, 57.0, "STANDARD", 19.0, "2025-08-01"),
        booking("1200", "8400", 999.0, 0.0, "STANDARD", 19.0, "2024-02-10")};
    // EÜR and SUSA are expected to cover the first quarter alone, whereas the BWA covers all
    // bookings of 2025. The booking from 2024 belongs to neither list.
    const std::vector<JournalEntry> firstQuarter = {year[0], year[1]};
    const std::vector<JournalEntry> thisYear = {year[0], year[1], year[2]};
    ReportResults r;
    {
        // The results get a separate copy of the bookings, and the pointer is moved in. Once the
        // block ends, only r can keep that copy alive; if it did not, reading filtered[1] below
        // would follow a dangling pointer.
        auto loaded = std::make_shared<const std::vector<JournalEntry>>(year);
        r = ReportResults::compute(std::nullopt, std::move(loaded), skr03(), {}, 2025, false,
                                   QStringLiteral("Q1"));
    }
    ASSERT_EQ(r.filtered.size(), 2u);
    EXPECT_EQ(r.filtered[1]->bookingDate, QStringLiteral("2025-03-20"));
    const EuerResult euer = ReportingService::computeEuer(skr03(), firstQuarter);
    EXPECT_EQ(r.euer.totalIncomeNet, euer.totalIncomeNet);
    EXPECT_EQ(r.euer.totalExpenseNet, euer.totalExpenseNet);
    EXPECT_EQ(r.susa.size(), ReportingService::computeSusa(skr03(), firstQuarter).size());
    const std::vector<BwaMonthRow> bwa = ReportingService::computeMonthlyBwa(skr03(), 2025, thisYear);
    ASSERT_EQ(r.bwa.size(), 12u);
    // All twelve months are compared, so a BWA computed from the quarter's bookings alone would
    // fail in August.
    for (size_t m = 0; m < 12; ++m) {
        EXPECT_EQ(r.bwa[m].revenue, bwa[m].revenue) << m;
        EXPECT_EQ(r.bwa[m].operatingResult, bwa[m].operatingResult) << m;
    }
    EXPECT_EQ(r.bwa[7].revenue, 300.0);  // August lies outside the quarter
    EXPECT_TRUE(r.elsterFields.empty());
}

}  // namespace
}  // namespace kassolto::test
