/*
 * Checks the rules behind the journal screen that work on plain data: tax split and labels,
 * default accounts, automatic tax, key figures, booking offers, the account list and receipt
 * suffixes. Most tests walk a table of cases and compare each result with written-out numbers or
 * German texts. Those that need a chart of accounts use JournalRulesTest, which reads it from the
 * test database and keeps it for the length of the test. Results are passed on as in use: the
 * default accounts go into the tax resolution, and its case decides the label and rate.
 */
#include <cmath>

#include "models/umlaut_repair.h"
#include "services/journal_account_filter.h"
#include "services/journal_key_figures.h"
#include "services/journal_receipt_files.h"
#include "services/journal_suggestions.h"
#include "services/journal_tax_rules.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

// The seeded charts, read once through the real store.
class JournalRulesTest : public StorageTest {
  protected:
    // Reads a chart on first use and returns a reference into the fixture, valid until the test
    // ends. Any code other than SKR04 shares the SKR03 slot, so callers must pass one of these
    // two.
    const std::vector<AccountItem>& chart(const QString& code) {
        auto& cached = code == QLatin1String("SKR04") ? m_skr04 : m_skr03;
        if (cached.empty()) cached = db().getAccounts(code);
        return cached;
    }
    // Sets just the chart and the tax mode and leaves the other settings at their defaults.
    static CompanySettings settingsFor(const char* chartCode, bool smallBusiness) {
        CompanySettings s;
        s.chartOfAccounts = QString::fromLatin1(chartCode);
        s.taxMode = QString::fromLatin1(smallBusiness ? "KLEINUNTERNEHMER_19" : "REGEL");
        return s;
    }
    // The expected reason texts hold the account name with its umlauts repaired, so the name goes
    // through the same repair here. An unknown number gives an empty string.
    QString accountName(const char* chartCode, const QString& number) {
        const AccountItem* a =
            JournalTaxRules::findAccount(chart(QString::fromLatin1(chartCode)), number);
        return a ? fixUmlautEncoding(a->name) : QString();
    }

  private:
    std::vector<AccountItem> m_skr03;
    std::vector<AccountItem> m_skr04;
};

QString s(const char* text) { return QString::fromUtf8(text); }

// With gross input the net is gross / (1 + rate) rounded to cents, and the tax is the rest: 100 at
// 19 % gives 84.03 and 15.97, and 10 at 7 % gives 9.35 and 0.65. With net input the tax is added:
// 100 at 7 % gives 107. The sign is dropped first, so -50 is split as 50 into 42.02 and 7.98.
// 0.004 rounds to 0 in every part but keeps its rate.
TEST(JournalTaxRulesSplitTest, SplitsByRateAndInputMode) {
    struct Case {
        const char* taxCase;
        bool gross;
        double amount;
        // The trailing underscore keeps the expected gross amount apart from the flag for the
        // input mode.
        double net, tax, gross_, rate;
    };
    const std::vector<Case> cases = {
        {"STANDARD", true, 119, 100.00, 19.00, 119.00, 19},
        {"STANDARD", true, 100, 84.03, 15.97, 100.00, 19},
        {"REDUCED", false, 100, 100.00, 7.00, 107.00, 7},
        {"REDUCED", true, 10, 9.35, 0.65, 10.00, 7},
        {"REVERSE_CHARGE", true, 250, 250, 0, 250, 0},
        {"KLEINUNTERNEHMER", false, 250, 250, 0, 250, 0},
        {"EXEMPT", true, 250, 250, 0, 250, 0},
        {"SOMETHING", true, 250, 250, 0, 250, 0},  // unknown tax case: rate 0
        {"STANDARD", true, -50, 42.02, 7.98, 50.00, 19},
        {"STANDARD", true, -119, 100.00, 19.00, 119.00, 19},
        {"STANDARD", true, 0.004, 0, 0, 0, 19},
        {"STANDARD", true, -0.0, 0, 0, 0, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.taxCase) + " " + std::to_string(c.amount));
        const AmountSplit split = JournalTaxRules::computeSplit(s(c.taxCase), c.gross, c.amount);
        EXPECT_DOUBLE_EQ(split.net, c.net);
        EXPECT_DOUBLE_EQ(split.tax, c.tax);
        EXPECT_DOUBLE_EQ(split.gross, c.gross_);
        EXPECT_DOUBLE_EQ(split.rate, c.rate);
        // Minus zero compares equal to zero, so the checks above would let it through; only the
        // sign bit shows that -0.0 comes out as plain 0.
        EXPECT_FALSE(std::signbit(split.gross));
        EXPECT_TRUE(split.isFinite());
    }
    // 1.6e308 net plus 19 % is about 1.9e308, above the largest double of about 1.8e308, so the
    // gross overflows to infinity and isFinite must report it.
    EXPECT_FALSE(JournalTaxRules::computeSplit(s("STANDARD"), false, 1.6e308).isFinite());
}

// Tax cases are matched with regard to case: "standard" in small letters is unknown and gets rate
// 0 and the same label as EXEMPT.
TEST(JournalTaxRulesSplitTest, LabelsAndRatesOfTheTaxCases) {
    struct Case {
        const char* taxCase;
        double rate;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"STANDARD", 19, "19 % Regelsteuersatz"}, {"REDUCED", 7, "7 % Ermäßigt"},
        {"KLEINUNTERNEHMER", 0, "0 % § 19 UStG"}, {"REVERSE_CHARGE", 0, "0 % Reverse Charge"},
        {"EXEMPT", 0, "0 % Steuerfrei / Ohne"},   {"standard", 0, "0 % Steuerfrei / Ohne"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JournalTaxRules::taxRateForCase(s(c.taxCase)), c.rate) << c.taxCase;
        EXPECT_EQ(JournalTaxRules::taxCaseLabel(s(c.taxCase)), s(c.label)) << c.taxCase;
    }
}

TEST_F(JournalRulesTest, DefaultAccountsAndTaxOnBothChartsAndTaxModes) {
    struct Case {
        const char* chart;
        bool smallBusiness;
        const char* type;
        const char* channel;
        const char* debit;
        const char* credit;
        const char* taxCase;
        const char* reason;  // nullptr: "Automatikkonto <tax account> (<name>): <label>"
        const char* taxAccount;
    };
    const char* transit = "Geldtransit / Umbuchung: automatisch 0 % ohne Steuer";
    // Covers both charts with and without small-business mode. GENERAL picks the same accounts as
    // BANK for an expense. A small business gets other accounts, such as 3200 in place of 3000,
    // and its two directions differ in tax case: EXEMPT for expenses, KLEINUNTERNEHMER for income.
    // A transfer is EXEMPT in either tax mode.
    const std::vector<Case> cases = {
        {"SKR03", false, "EXPENSE", "BANK", "3000", "1100", "STANDARD", nullptr, "3000"},
        {"SKR03", false, "INCOME", "CASH", "1000", "8400", "STANDARD", nullptr, "8400"},
        {"SKR03", false, "TRANSFER", "CASH", "1100", "1000", "EXEMPT", transit, ""},
        {"SKR03", false, "TRANSFER", "GENERAL", "1100", "1000", "EXEMPT", transit, ""},
        {"SKR03", false, "EXPENSE", "GENERAL", "3000", "1100", "STANDARD", nullptr, "3000"},
        {"SKR03", true, "EXPENSE", "BANK", "3200", "1100", "EXEMPT",
         "§ 19 UStG aktiv: kein Vorsteuerabzug (0 %)", ""},
        {"SKR03", true, "INCOME", "BANK", "1100", "8195", "KLEINUNTERNEHMER",
         "§ 19 UStG aktiv: Einnahme automatisch ohne USt", ""},
        {"SKR03", true, "TRANSFER", "BANK", "1100", "1000", "EXEMPT", transit, ""},
        {"SKR04", false, "EXPENSE", "BANK", "5100", "1800", "STANDARD", nullptr, "5100"},
        {"SKR04", false, "INCOME", "CASH", "1600", "4400", "STANDARD", nullptr, "4400"},
        {"SKR04", false, "TRANSFER", "BANK", "1800", "1600", "EXEMPT", transit, ""},
        {"SKR04", true, "EXPENSE", "CASH", "5200", "1600", "EXEMPT",
         "§ 19 UStG aktiv: kein Vorsteuerabzug (0 %)", ""},
        {"SKR04", true, "INCOME", "BANK", "1800", "4185", "KLEINUNTERNEHMER",
         "§ 19 UStG aktiv: Einnahme automatisch ohne USt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chart) + (c.smallBusiness ? " KU " : " ") + c.type + " " +
                     c.channel);
        const CompanySettings settings = settingsFor(c.chart, c.smallBusiness);
        const auto& accounts = chart(s(c.chart));
        const auto defaults =
            JournalTaxRules::defaultAccounts(accounts, &settings, s(c.type), s(c.channel));
        // Stops here when there are no defaults, because the lines below dereference the optional.
        ASSERT_TRUE(defaults);
        EXPECT_EQ(defaults->debit, s(c.debit));
        EXPECT_EQ(defaults->credit, s(c.credit));
        // Credit comes before debit in this call, the reverse of the usual order. Both have the
        // same type, so a swap would compile and change which side decides the tax.
        const TaxResolution tax = JournalTaxRules::resolveAutomaticTaxForAccounts(
            accounts, &settings, defaults->credit, defaults->debit, s(c.type));
        EXPECT_EQ(tax.taxCase, s(c.taxCase));
        // The automatic reason is put together from the account name in the chart, so the table
        // need not repeat seeded names.
        const QString reason =
            c.reason ? s(c.reason)
                     : QStringLiteral("Automatikkonto ") + s(c.taxAccount) + QStringLiteral(" (") +
                           accountName(c.chart, s(c.taxAccount)) + QStringLiteral("): ") +
                           JournalTaxRules::taxCaseLabel(s(c.taxCase));
        EXPECT_EQ(tax.reason, reason);
    }
}

TEST_F(JournalRulesTest, TaxResolutionWithoutDirectionAndWithForeignOrOddAccounts) {
    const CompanySettings regular = settingsFor("SKR03", false);
    // A copy, because the odd account is added below and the chart kept by the fixture is const.
    std::vector<AccountItem> accounts = chart(QStringLiteral("SKR03"));
    struct Case {
        std::optional<QString> credit;
        std::optional<QString> debit;
        const char* taxCase;
        const char* reasonStart;
    };
    AccountItem odd;
    odd.accountNumber = QStringLiteral("4999");
    odd.name = QStringLiteral("Sonderkonto");
    odd.accountType = QStringLiteral("EXPENSE");
    // No rule knows this tax case. The resolution must pass it on unchanged, while its label falls
    // back to the 0 % text.
    odd.taxCase = QStringLiteral("SPECIAL");
    accounts.push_back(odd);
    const std::vector<Case> cases = {
        // Bank to cash: the account types alone give the transit rule.
        {s("1000"), s("1200"), "EXEMPT", "Geldtransit / Umbuchung"},
        // A number of the other chart: no tax account.
        {s("1200"), s("5100"), "EXEMPT", "Neutrales Konto: 0 % ohne Steuer"},
        {std::nullopt, std::nullopt, "EXEMPT", "Neutrales Konto"},
        // The credit side carries the tax when the debit is money.
        {s("8300"), s("1200"), "REDUCED", "Automatikkonto 8300 ("},
        // Both sides carry a tax case: the debit side's counts.
        {s("8300"), s("4930"), "STANDARD", "Automatikkonto 4930 ("},
        {s("4930"), s("8300"), "REDUCED", "Automatikkonto 8300 ("},
        {s("1200"), s("4999"), "SPECIAL",
         "Automatikkonto 4999 (Sonderkonto): 0 % Steuerfrei / Ohne"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasonStart);
        // Without a booking type the rules have only the accounts to go by.
        const TaxResolution tax =
            JournalTaxRules::resolveAutomaticTaxForAccounts(accounts, &regular, c.credit, c.debit);
        EXPECT_EQ(tax.taxCase, s(c.taxCase));
        // Compares the beginning only, as the rest holds an account name from the seeded chart.
        EXPECT_TRUE(tax.reason.startsWith(s(c.reasonStart))) << tax.reason.toStdString();
    }
    // The unknown case carries rate 0, so 100 gross contains no tax.
    EXPECT_EQ(JournalTaxRules::computeSplit(s("SPECIAL"), true, 100).tax, 0.0);
    // No settings: neither small-business mode nor SKR04.
    EXPECT_EQ(JournalTaxRules::defaultAccounts(chart(QStringLiteral("SKR03")), nullptr, s("INCOME"),
                                               s("BANK"))
                  ->credit,
              s("8400"));
    // With no accounts at all there is nothing to fall back to, so no defaults come back.
    EXPECT_FALSE(JournalTaxRules::defaultAccounts({}, &regular, s("INCOME"), s("BANK")));
}

// The single account is neither an expense nor a money account, yet it fills both sides: the
// search falls back to the first account of the list instead of giving up.
TEST(JournalTaxRulesDefaultsTest, MissingTypesFallBackToTheFirstAccount) {
    AccountItem only;
    only.accountNumber = QStringLiteral("0001");
    only.accountType = QStringLiteral("EQUITY");
    const auto defaults =
        JournalTaxRules::defaultAccounts({only}, nullptr, s("EXPENSE"), s("CASH"));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->debit, s("0001"));
    EXPECT_EQ(defaults->credit, s("0001"));
}

// Makes a stored booking whose net follows from gross minus tax. The number takes its year from
// the date and the id without padding: id 7 in 2025 gives BU-2025-7. Tax case and channel are not
// set here.
JournalEntry booking(qint64 id, const char* date, const char* debit, const char* credit,
                     double gross, double tax, bool locked = false, const char* text = "Text") {
    JournalEntry e;
    e.id = id;
    e.docNumber = QStringLiteral("BU-%1-%2").arg(QString::fromLatin1(date).left(4)).arg(id);
    e.bookingDate = s(date);
    e.debitAccount = s(debit);
    e.creditAccount = s(credit);
    e.grossAmount = gross;
    e.taxAmount = tax;
    e.netAmount = gross - tax;
    e.isLocked = locked;
    e.description = s(text);
    return e;
}

// Money on the debit side adds to cash or bank, money on the credit side subtracts. Tax goes to
// output or input by the account types, not simply by the side, so revenue on the debit side still
// counts 19 as output tax while the bank falls by 119. A transfer between bank and cash moves 50
// each way and its tax of 5 counts nowhere.
TEST_F(JournalRulesTest, KeyFiguresCountTheYearByAccountSides) {
    const auto& accounts = chart(QStringLiteral("SKR03"));
    struct Case {
        const char* name;
        std::vector<JournalEntry> entries;
        double cash, bank, output, input;
        int year, open;
    };
    // A reversal keeps the accounts of the booking and negates its amounts, so the pair adds up to
    // 0 for bank and tax. Both still count as bookings of the year.
    JournalEntry reversal = booking(11, "2025-04-02", "1200", "8400", -119, -19, true);
    reversal.reversalOfId = 10;
    // The numbers of each row are cash, bank, output tax, input tax, bookings in the year and
    // those still open. The first row's booking is one day before 2025 and must leave every figure
    // at 0.
    const std::vector<Case> cases = {
        {"empty year", {booking(1, "2024-12-31", "1200", "8400", 119, 19)}, 0, 0, 0, 0, 0, 0},
        {"sale by bank", {booking(1, "2025-01-02", "1200", "8400", 119, 19)}, 0, 119, 19, 0, 1, 1},
        {"expense by cash",
         {booking(1, "2025-01-02", "4930", "1000", 11.9, 1.9, true)},
         -11.9,
         0,
         0,
         1.9,
         1,
         0},
        {"bank to cash with tax counts for neither",
         {booking(1, "2025-01-02", "1000", "1200", 50, 5)},
         50,
         -50,
         0,
         0,
         1,
         1},
        {"revenue on the debit side",
         {booking(1, "2025-01-02", "8400", "1200", 119, 19)},
         0,
         -119,
         19,
         0,
         1,
         1},
        {"unknown account against bank: debit money is output tax",
         {booking(1, "2025-01-02", "1200", "9999", 10, 1)},
         0,
         10,
         1,
         0,
         1,
         1},
        {"unknown account paid by bank: credit money is input tax",
         {booking(1, "2025-01-02", "9999", "1200", 10, 1)},
         0,
         -10,
         0,
         1,
         1,
         1},
        {"two unknown accounts",
         {booking(1, "2025-01-02", "9998", "9999", 10, 1)},
         0,
         0,
         0,
         0,
         1,
         1},
        {"a booking and its reversal add 0",
         {reversal, booking(10, "2025-03-01", "1200", "8400", 119, 19, true)},
         0,
         0,
         0,
         0,
         2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalKeyFigures k = JournalKeyFigures::compute(c.entries, 2025, accounts);
        // Sums of values such as 11.9 are not exact in binary, hence the small tolerance.
        EXPECT_NEAR(k.cash, c.cash, 1e-9);
        EXPECT_NEAR(k.bank, c.bank, 1e-9);
        EXPECT_NEAR(k.outputTax, c.output, 1e-9);
        EXPECT_NEAR(k.inputTax, c.input, 1e-9);
        EXPECT_EQ(k.yearCount, c.year);
        EXPECT_EQ(k.openCount, c.open);
        EXPECT_EQ(k.lockedCount(), c.year - c.open);
        // Handed the year's positions, the sums come out the same to the last bit.
        std::vector<int> yearRows;
        // computeRows is given no year, so the caller must select the rows. The positions are
        // collected in list order.
        for (size_t i = 0; i < c.entries.size(); ++i) {
            if (c.entries[i].bookingDate.startsWith(QStringLiteral("2025-")))
                yearRows.push_back(static_cast<int>(i));
        }
        const JournalKeyFigures r = JournalKeyFigures::computeRows(c.entries, yearRows, accounts);
        // Exact comparison is meant here: floating-point sums depend on the order of adding, so
        // both ways must add the same rows in the same order.
        EXPECT_EQ(r.cash, k.cash);
        EXPECT_EQ(r.bank, k.bank);
        EXPECT_EQ(r.outputTax, k.outputTax);
        EXPECT_EQ(r.inputTax, k.inputTax);
        EXPECT_EQ(r.yearCount, k.yearCount);
        EXPECT_EQ(r.openCount, k.openCount);
    }
}

// The first booking in list order wins, so "büro" finds booking 2 although booking 1 holds the
// word too. Typed text is trimmed and lowered, as "  MIETE " shows. "STORNO" stands only in the
// reversal and therefore finds nothing, and two characters are too few.
TEST_F(JournalRulesTest, OfferMatchSkipsReversalsAndNeedsThreeCharacters) {
    JournalEntry storno = booking(3, "2025-05-01", "1200", "4210", -900, 0, true,
                                  "STORNO zu BU-2025-1: Miete Büro Januar");
    storno.reversalOfId = 1;
    const auto entries =
        std::make_shared<const std::vector<JournalEntry>>(std::vector<JournalEntry>{
            storno,
            booking(2, "2025-02-01", "4930", "1200", 20, 3, false, "Bürobedarf ÄRGER"),
            booking(1, "2025-01-01", "4210", "1200", 900, 0, true, "Miete Büro Januar"),
        });
    const JournalSuggestions suggestions(entries);
    struct Case {
        const char* typed;
        std::optional<qint64> id;
    };
    const std::vector<Case> cases = {
        {"Mi", std::nullopt},  {"Mie", 1},         {"  MIETE ", 1},
        {"büro", 2},           {"ärger", 2},       {"STORNO", std::nullopt},
        {"xyz", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const JournalEntry* match = suggestions.findOffer(s(c.typed));
        // The id is itself optional, so no match and an expected empty id compare as equal.
        EXPECT_EQ(match ? match->id : std::nullopt, c.id);
    }
    // A default-made object has no list behind it and must answer with no match.
    EXPECT_EQ(JournalSuggestions().findOffer(s("Miete")), nullptr);
    // Position 2 in the list is booking 1. The banner names its text, both accounts and the tax
    // label.
    EXPECT_EQ(JournalSuggestions::bannerText(entries->at(2)),
              s("Bekannte Buchung erkannt („Miete Büro Januar“): Soll 4210 → Haben 1200 "
                "(0 % Steuerfrei / Ohne)"));
}

// The lookup lowers as QString::toLower() does, also where the lowered text grows (U+0130) or
// leaves Latin-1 (the Kelvin sign becomes "k"); the first booking in list order wins.
TEST_F(JournalRulesTest, OfferMatchLowersEveryTextAsToLowerDoes) {
    // No entry is a reversal, so the plain search further down can do without that rule.
    const auto entries =
        std::make_shared<const std::vector<JournalEntry>>(std::vector<JournalEntry>{
            booking(6, "2025-06-01", "4930", "1200", 10, 0, false,
                    "\u0130stanbul Messe \u03A3\u039F\u03A6\u0399\u0391"),
            booking(5, "2025-05-01", "4930", "1200", 10, 0, false, "\u212A-Wert Kabel"),
            booking(4, "2025-04-01", "4930", "1200", 10, 0, false, "\u00C6RA Stra\u00DFe"),
            booking(3, "2025-03-01", "4930", "1200", 10, 0, false, "Kabel kaufen"),
        });
    const JournalSuggestions suggestions(entries);
    struct Case {
        const char* typed;
        std::optional<qint64> id;
    };
    // U+0130 lowers to an i plus a combining dot, so "ista" does not match but the same capital
    // typed again does. Sharp s stays as it is when lowered, so STRASSE finds nothing. The Kelvin
    // sign becomes a plain k: "kabel" still goes to booking 5, which stands before booking 3.
    // "messe" followed by a sigma checks a match that runs from Latin letters into Greek ones.
    const std::vector<Case> cases = {
        {"\u00E6ra", 4},        {"stra\u00DFe", 4},      {"STRASSE", std::nullopt},
        {"k-w", 5},              {"kabel", 5},             {"kaufen", 3},
        {"\u0130STA", 6},       {"ista", std::nullopt},   {"\u03C3\u03BF\u03C6", 6},
        {"messe \u03C3", 6},    {"\u00C6RA STRA", 4},    {"sofia", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const JournalEntry* match = suggestions.findOffer(QString::fromUtf8(c.typed));
        EXPECT_EQ(match ? match->id : std::nullopt, c.id);
        // The rule the lookup must keep.
        std::optional<qint64> plain;
        // A direct search with toLower() on both sides serves as the yardstick. It leaves out the
        // minimum length, which is harmless because every typed text here has at least three
        // characters.
        const QString lowered = QString::fromUtf8(c.typed).trimmed().toLower();
        for (const JournalEntry& e : *entries) {
            if (e.description.toLower().contains(lowered)) {
                plain = e.id;
                break;
            }
        }
        // Checks the table itself, so a wrong expected id cannot pass just because the lookup
        // makes the same mistake.
        EXPECT_EQ(plain, c.id);
    }
}

// Money on the debit side alone makes INCOME and money on both sides TRANSFER; the other two pairs
// give EXPENSE.
TEST_F(JournalRulesTest, TakeOverSetsTheBookingTypeFromTheMoneySides) {
    const auto& accounts = chart(QStringLiteral("SKR03"));
    struct Case {
        const char* debit;
        const char* credit;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"1200", "8400", "INCOME"},
        {"1200", "1000", "TRANSFER"},
        {"4930", "1200", "EXPENSE"},
        {"4930", "1600", "EXPENSE"},
    };
    for (const Case& c : cases) {
        JournalEntry e = booking(7, "2025-01-01", c.debit, c.credit, 10, 0);
        // The channel is CASH even where the accounts are bank accounts, which shows that it is
        // copied from the booking and not derived from the accounts.
        e.accountChannel = QStringLiteral("CASH");
        e.taxCase = QStringLiteral("REDUCED");
        const TakenAssignment taken = JournalSuggestions::takeOver(e, accounts);
        EXPECT_EQ(taken.bookingType, s(c.type)) << c.debit << " " << c.credit;
        EXPECT_EQ(taken.channel, s("CASH"));
        EXPECT_EQ(taken.taxCase, s("REDUCED"));
        EXPECT_EQ(taken.taxReason, s("Vorschlag aus BU-2025-7 übernommen: 7 % Ermäßigt"));
    }
}

TEST_F(JournalRulesTest, AccountFilterBySearchAndType) {
    const auto& accounts = chart(QStringLiteral("SKR03"));
    // The filter returns positions in the account list, so they are turned into numbers from that
    // same list before comparing.
    const auto numbers = [&](const char* filter, const char* search) {
        QStringList listed;
        for (std::size_t i : JournalAccountFilter::filter(accounts, s(filter), s(search)))
            listed << accounts[i].accountNumber;
        return listed;
    };
    EXPECT_EQ(numbers("ALL", "8195"), QStringList{s("8195")});
    EXPECT_TRUE(numbers("ALL", " PORTO ").contains(s("4910")));
    const QStringList line14 = numbers("ALL", "zeile 14");
    EXPECT_TRUE(line14.contains(s("8400")));
    // Checks every hit, as a search that returned too much would still contain 8400.
    for (const QString& n : line14) {
        EXPECT_TRUE(JournalTaxRules::findAccount(accounts, n)->euerLine.contains(s("Zeile 14")));
    }
    // Type and search text must both fit: revenue names exist, but not on bank accounts.
    EXPECT_TRUE(numbers("BANK", "Erlöse").isEmpty());
    // Built in chart order, and the comparison below is by order too, so the filter must keep the
    // order of the chart.
    QStringList expenses;
    for (const AccountItem& a : accounts) {
        if (a.accountType == QLatin1String("EXPENSE")) expenses << a.accountNumber;
    }
    EXPECT_EQ(numbers("EXPENSE", ""), expenses);
    // Guards against a chart without expense accounts, where two empty lists would compare as
    // equal.
    EXPECT_GT(expenses.size(), 10);
    // Accounts without a chip show only under "Alle Konten".
    EXPECT_TRUE(numbers("ALL", "1600").contains(s("1600")));
    for (const auto& [filter, chip] : JournalAccountFilter::typeFilters()) {
        if (filter == QLatin1String("ALL")) continue;
        // The buffer behind qPrintable lives until the end of the full expression, long enough for
        // the lambda to make its own string from it.
        EXPECT_FALSE(numbers(qPrintable(filter), "1600").contains(s("1600"))) << chip.toStdString();
    }
}

TEST_F(JournalRulesTest, AccountFieldTextsAndBadges) {
    const auto& accounts = chart(QStringLiteral("SKR03"));
    // A known number is shown with its name, no choice gives the prompt, and a number that this
    // chart lacks, such as 5100, is shown bare.
    EXPECT_EQ(JournalAccountFilter::fieldText(accounts, s("1000")), s("1000 – Kasse (Hauptkasse)"));
    EXPECT_EQ(JournalAccountFilter::fieldText(accounts, std::nullopt), s("Konto wählen..."));
    EXPECT_EQ(JournalAccountFilter::fieldText(accounts, s("5100")), s("5100"));
    struct Case {
        const char* type;
        const char* badge;
    };
    // The last row has a type without a badge text of its own, so the type itself is shown.
    for (const Case& c : std::vector<Case>{{"REVENUE", "Erlös"},
                                           {"EXPENSE", "Aufwand"},
                                           {"BANK", "Bank"},
                                           {"CASH", "Kasse"},
                                           {"ASSET", "Anlage / VSt"},
                                           {"LIABILITY", "USt / Verb."},
                                           {"EQUITY", "Privat"},
                                           {"AR", "AR"}}) {
        EXPECT_EQ(JournalAccountFilter::typeBadge(s(c.type)), s(c.badge));
    }
    const AccountItem* revenue = JournalTaxRules::findAccount(accounts, s("8400"));
    EXPECT_EQ(JournalAccountFilter::rowSubtitle(*revenue),
              s("Erlös · Standard-Steuer: 19 % · Anlage EÜR Zeile 14"));
    const AccountItem* cash = JournalTaxRules::findAccount(accounts, s("1000"));
    // The subtitle for 1000 ends after the tax part, whereas 8400 also names its line of the EÜR
    // form.
    EXPECT_EQ(JournalAccountFilter::rowSubtitle(*cash), s("Kasse · Standard-Steuer: 0 %"));
}

// Only the last suffix counts, so x.pdf.exe is refused, and a file merely named pdf has no suffix
// at all. The path need not exist, and the Windows path is accepted on any system because its
// suffix fits.
TEST(JournalReceiptFilesTest, OnlyTheReceiptSuffixesInAnyCase) {
    struct Case {
        const char* path;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"/tmp/a.pdf", true},  {"/tmp/B.PNG", true},        {"/tmp/c.Jpg", true},
        {"/tmp/d.jpeg", true}, {"/tmp/e.XML", true},        {"/tmp/run.sh", false},
        {"/tmp/pdf", false},   {"/tmp/x.pdf.exe", false},   {"", false},
        {"e.pdfx", false},     {"C:\\Belege\\f.Pdf", true}, {"  ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JournalReceiptFiles::isReceiptPath(s(c.path)), c.taken) << c.path;
    // Cuts off the folder and keeps blanks and umlauts in the name.
    EXPECT_EQ(JournalReceiptFiles::fileName(s("/tmp/Beleg März.pdf")), s("Beleg März.pdf"));
}

}  // namespace
}  // namespace kassolto::test
