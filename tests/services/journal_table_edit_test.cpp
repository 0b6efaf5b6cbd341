/*
 * Tests for editing a booking from the journal table and for the tax case that follows from its
 * accounts. The edit tests go one way through the rules: start turns a stored entry into editable
 * values, the test changes some of them, and editedEntry merges them with the original into the
 * entry to be saved. The account test calls JournalTaxRules directly with pairs of account
 * numbers. The tests share no state, since the two helpers build new objects on each call.
 */
#include "services/journal_table_edit.h"

#include <gtest/gtest.h>

#include "services/journal_tax_rules.h"
#include "support/test_support.h"

namespace kassolto {
namespace {

// The name is derived from the number, so 4930 is called "Konto 4930"; the tests vary number, type
// and tax case only.
AccountItem account(QAnyStringView number, QAnyStringView type, QAnyStringView taxCase) {
    AccountItem a;
    a.accountNumber = number.toString();
    a.name = QStringLiteral("Konto ") + a.accountNumber;
    a.accountType = type.toString();
    a.taxCase = taxCase.toString();
    return a;
}

// The document date lies two days before the booking date and the contact, invoice and document
// links are all different, so a field that was overwritten or mixed up with another shows in the
// comparison.
JournalEntry openBooking() {
    JournalEntry e;
    e.id = 42;
    e.docNumber = QStringLiteral("BU-2025-0007");
    e.bookingDate = QStringLiteral("2025-04-03");
    e.documentDate = QStringLiteral("2025-04-01");
    e.accountChannel = QStringLiteral("BANK");
    e.debitAccount = QStringLiteral("4930");
    e.creditAccount = QStringLiteral("1200");
    // Amounts that do not follow the split of their tax case.
    e.grossAmount = 119;
    // The STANDARD split of 119 is 100 net and 19 tax at 19 %. A result that still holds 110, 9 or
    // 7 was therefore copied from the booking and not calculated.
    e.netAmount = 110;
    e.taxAmount = 9;
    e.taxRate = 7;
    e.taxCase = QStringLiteral("STANDARD");
    e.description = QStringLiteral("Büromaterial");
    e.contactId = 3;
    e.invoiceId = 5;
    e.documentId = 8;
    e.createdAt = QStringLiteral("2025-04-03T09:00:00.000");
    return e;
}

TEST(JournalEditRulesTest, StartValuesComeFromTheBooking) {
    const JournalEditValues v = JournalEditRules::start(openBooking());
    // The gross amount is offered as text with two decimals and a point, so 119 becomes 119.00.
    EXPECT_EQ(v.amountText, QStringLiteral("119.00"));
    EXPECT_EQ(v.date, QStringLiteral("2025-04-03"));
    EXPECT_EQ(v.taxCase, QStringLiteral("STANDARD"));
    EXPECT_EQ(v.contactId, std::optional<qint64>(3));
}

TEST(JournalEditRulesTest, SavingSplitsTheAmountAnewAndKeepsTheBookingsIdentity) {
    struct Case {
        const char* amountText;
        const char* taxCase;
        double gross, net, tax, rate;
    };
    // A decimal comma is accepted and a minus sign is dropped, but a text with both a point and a
    // comma counts as unreadable. In the second row 119.5 / 1.19 = 100.4202, which is rounded to
    // 100.42 and leaves 19.08 as tax.
    const std::vector<Case> cases = {
        {"119.00", "STANDARD", 119, 100, 19, 19},  // unchanged, normalised
        {"119,5", "STANDARD", 119.5, 100.42, 19.08, 19},
        {"-107", "REDUCED", 107, 100, 7, 7},
        {"1.234,56", "STANDARD", 119, 100, 19, 19},  // unreadable: the previous gross
        {"abc", "EXEMPT", 119, 119, 0, 0},
        {"inf", "KLEINUNTERNEHMER", 119, 119, 0, 0},
        {"250", "REVERSE_CHARGE", 250, 250, 0, 0},
    };
    for (const Case& c : cases) {
        const JournalEntry original = openBooking();
        JournalEditValues v = JournalEditRules::start(original);
        v.amountText = QString::fromUtf8(c.amountText);
        v.taxCase = QString::fromLatin1(c.taxCase);
        const JournalEntry e = JournalEditRules::editedEntry(original, v);
        EXPECT_DOUBLE_EQ(e.grossAmount, c.gross) << c.amountText;
        EXPECT_DOUBLE_EQ(e.netAmount, c.net) << c.amountText;
        EXPECT_DOUBLE_EQ(e.taxAmount, c.tax) << c.amountText;
        EXPECT_DOUBLE_EQ(e.taxRate, c.rate) << c.amountText;
    }

    const JournalEntry original = openBooking();
    JournalEditValues v = JournalEditRules::start(original);
    // The new date lies in another year than the document number, which must not be renumbered by
    // the edit.
    v.date = QStringLiteral("2026-01-10");
    v.channel = QStringLiteral("CASH");
    v.contactId.reset();
    v.text = QStringLiteral("  Porto  ");
    const JournalEntry e = JournalEditRules::editedEntry(original, v);
    EXPECT_EQ(e.id, original.id);
    EXPECT_EQ(e.docNumber, original.docNumber);  // keeps its year
    EXPECT_EQ(e.invoiceId, original.invoiceId);
    EXPECT_EQ(e.documentId, original.documentId);
    EXPECT_EQ(e.createdAt, original.createdAt);
    EXPECT_EQ(e.bookingDate, QStringLiteral("2026-01-10"));
    // The edit has one date for both fields, so the earlier document date 2025-04-01 is replaced
    // as well.
    EXPECT_EQ(e.documentDate, QStringLiteral("2026-01-10"));
    EXPECT_EQ(e.accountChannel, QStringLiteral("CASH"));
    EXPECT_EQ(e.contactId, std::nullopt);
    EXPECT_EQ(e.description, QStringLiteral("Porto"));
    EXPECT_FALSE(e.isLocked);
}

// The dialog asks the entry form's rule without a booking type.
TEST(JournalEditRulesTest, PickingAnAccountSetsTheTaxCaseOfTheAccounts) {
    const std::vector<AccountItem> accounts = {
        account("1000", "CASH", "EXEMPT"), account("1200", "BANK", "EXEMPT"),
        account("4930", "EXPENSE", "STANDARD"), account("8300", "REVENUE", "REDUCED")};
    struct Case {
        const char* debit;
        const char* credit;
        bool smallBusiness;
        const char* expected;
    };
    // For a small business the type of the account decides and not its stored tax case: revenue
    // account 8300 gives KLEINUNTERNEHMER instead of REDUCED, while expense account 4930 gives
    // EXEMPT instead of STANDARD.
    const std::vector<Case> cases = {
        {"1200", "1000", false, "EXEMPT"},  // two money accounts
        {"1200", "8300", false, "REDUCED"},         {"4930", "1200", false, "STANDARD"},
        {"9999", "1200", false, "EXEMPT"},  // no tax account
        {"1200", "8300", true, "KLEINUNTERNEHMER"}, {"4930", "1200", true, "EXEMPT"},
    };
    for (const Case& c : cases) {
        CompanySettings settings;
        settings.taxMode =
            c.smallBusiness ? QStringLiteral("KLEINUNTERNEHMER_19") : QStringLiteral("REGEL");
        // The credit account is passed before the debit account, the reverse of their order in
        // Case.
        EXPECT_EQ(
            JournalTaxRules::resolveAutomaticTaxForAccounts(
                accounts, &settings, QString::fromLatin1(c.credit), QString::fromLatin1(c.debit))
                .taxCase,
            QString::fromLatin1(c.expected))
            << c.debit << " " << c.credit;
    }
}

}  // namespace
}  // namespace kassolto
