/*
 * Drives a JournalFormController from load to save and checks what its fields hold after each
 * step. The load() helper hands accounts and settings from the test database, plus bookings made
 * by booking(), to applyLoad. The tests then type, choose and pick as a user would. The order of
 * these calls matters: a load or an account pick resolves the tax key again, while typed text and
 * the chosen type and channel outlive a reload. Further tests cover the refusals before a save,
 * the entry built for saving, the banner that offers a known booking, and the copy from a
 * contact's last booking.
 */
#include "services/journal_form_controller.h"

#include <QSignalSpy>

#include "support/test_support.h"

namespace kassolto::test {
namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Makes a stored booking without amounts, as the offer and contact tests look only at text,
// accounts, tax case and channel. The number is padded to four digits: id 2 gives BU-2025-0002,
// which the expected reason texts quote.
JournalEntry booking(qint64 id, const char* text, const char* debit, const char* credit,
                     const char* taxCase, const char* channel = "BANK") {
    JournalEntry e;
    e.id = id;
    e.docNumber = QStringLiteral("BU-2025-%1").arg(id, 4, 10, QLatin1Char('0'));
    e.bookingDate = QStringLiteral("2025-03-01");
    e.description = s(text);
    e.debitAccount = s(debit);
    e.creditAccount = s(credit);
    e.taxCase = s(taxCase);
    e.accountChannel = s(channel);
    return e;
}

class JournalFormControllerTest : public StorageTest {
  protected:
    JournalFormControllerTest() : form(QStringLiteral("2025-06-15")) {}

    // Applies a load with the test database's settings and accounts and no contacts. The
    // small-business switch changes only the local copy of the settings, so the stored ones stay
    // as they were. Calling it again on the same form acts as a reload.
    void load(std::vector<JournalEntry> entries = {}, bool smallBusiness = false) {
        JournalFormController::LoadedData data;
        CompanySettings settings = db().getCompanySettings();
        if (smallBusiness) settings.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
        data.settings = std::make_shared<const CompanySettings>(settings);
        data.accounts = std::make_shared<const std::vector<AccountItem>>(
            db().getAccounts(settings.chartOfAccounts));
        data.entries = std::make_shared<const std::vector<JournalEntry>>(std::move(entries));
        data.contacts = std::make_shared<const std::vector<ContactRecord>>();
        data.nextDocNumber = QStringLiteral("BU-2025-0001");
        form.applyLoad(std::move(data));
    }

    // GoogleTest builds a new fixture for each test, so no test sees the form state of another.
    JournalFormController form;
};

TEST_F(JournalFormControllerTest, LoadRunsTheDefaultsAndKeepsTheUsersChoices) {
    EXPECT_EQ(form.debitAccount(), std::nullopt);
    load();
    EXPECT_EQ(form.debitAccount(), s("3000"));
    EXPECT_EQ(form.creditAccount(), s("1100"));
    EXPECT_EQ(form.taxCase(), s("STANDARD"));

    form.chooseBookingType(s("INCOME"));
    form.chooseChannel(s("CASH"));
    EXPECT_EQ(form.debitAccount(), s("1000"));
    EXPECT_EQ(form.creditAccount(), s("8400"));
    // A key chosen by hand replaces the automatic one and leaves its own reason text. The reload
    // below drops both: account 8400 resolves to STANDARD again.
    form.chooseTaxKey(s("REDUCED"));
    EXPECT_EQ(form.taxReason(), s("Manuell gewählter Steuerschlüssel: 7 % Ermäßigt"));
    // Gross input is on at the start, so one toggle turns it off, and the reload must not turn it
    // back on.
    form.toggleGrossInput();
    form.setLockImmediately(true);
    form.editDescription(s("Barverkauf"));
    // The comma counts as the decimal separator, so this reads as 12.5.
    form.editAmount(s("12,5"));

    // A reload overwrites only accounts, tax key and reason.
    load();
    EXPECT_EQ(form.bookingType(), s("INCOME"));
    EXPECT_EQ(form.channel(), s("CASH"));
    EXPECT_EQ(form.debitAccount(), s("1000"));
    EXPECT_EQ(form.taxCase(), s("STANDARD"));
    EXPECT_TRUE(form.taxReason().startsWith(s("Automatikkonto 8400")));
    EXPECT_FALSE(form.grossInput());
    EXPECT_TRUE(form.lockImmediately());
    EXPECT_EQ(form.description(), s("Barverkauf"));
    EXPECT_EQ(form.amount(), 12.5);

    // Picking an account resolves the tax again; a manual key stays until then.
    form.chooseTaxKey(s("EXEMPT"));
    form.pickCreditAccount(s("8300"));
    EXPECT_EQ(form.taxCase(), s("REDUCED"));
}

TEST_F(JournalFormControllerTest, SmallBusinessLoadSetsItsTaxKey) {
    load({}, true);
    EXPECT_EQ(form.debitAccount(), s("3200"));
    EXPECT_EQ(form.taxCase(), s("EXEMPT"));  // the default suggestion follows the load
    // Without accounts there are no default accounts to resolve a tax from, so the key comes from
    // the tax mode alone and both sides stay unset.
    JournalFormController empty(s("2025-06-15"));
    JournalFormController::LoadedData data;
    CompanySettings settings;
    settings.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    data.settings = std::make_shared<const CompanySettings>(settings);
    empty.applyLoad(data);
    EXPECT_EQ(empty.taxCase(), s("KLEINUNTERNEHMER"));
    EXPECT_EQ(empty.debitAccount(), std::nullopt);
}

TEST_F(JournalFormControllerTest, ChecksBeforeSaveInOrder) {
    struct Case {
        const char* amount;
        bool gross;
        bool accounts;
        const char* text;
        const char* message;  // nullptr: may be saved
        JournalFormController::Field focus;
    };
    using F = JournalFormController::Field;
    // The first row fails every check and gets the amount message, so the amount is checked first.
    // The row with 12 and neither accounts nor text shows that accounts come before the text. An
    // amount with both a point and a comma, a currency sign or an infinite value is refused. 0.004
    // passes, as the check wants a typed amount other than 0 and does not look at the rounded one.
    // Negative amounts pass too.
    const std::vector<Case> cases = {
        {"", true, false, "", "Bitte einen gültigen Bruttobetrag ungleich 0 eingeben.", F::Amount},
        {"0", false, true, "x", "Bitte einen gültigen Nettobetrag ungleich 0 eingeben.", F::Amount},
        {"1.234,56", true, true, "x", "Bitte einen gültigen Bruttobetrag ungleich 0 eingeben.",
         F::Amount},
        {"99 €", true, true, "x", "Bitte einen gültigen Bruttobetrag ungleich 0 eingeben.",
         F::Amount},
        {"inf", true, true, "x", "Bitte einen gültigen Bruttobetrag ungleich 0 eingeben.",
         F::Amount},
        {"12", true, false, "", "Bitte Sollkonto und Habenkonto auswählen.", F::None},
        {"12", true, true, "   ", "Bitte einen Buchungstext / Verwendungszweck eingeben.",
         F::Description},
        {"0.004", true, true, "x", nullptr, F::None},
        {"-119", true, true, "x", nullptr, F::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // A new form for each row keeps accounts and text of earlier rows out. It gets no load, so
        // its accounts stay unset unless the row picks them.
        JournalFormController f(s("2025-06-15"));
        if (c.accounts) {
            f.pickDebitAccount(s("4930"));
            f.pickCreditAccount(s("1200"));
        }
        // The form starts in gross mode, so a net row needs one toggle. The mode decides whether
        // the message says Brutto or Netto.
        if (!c.gross) f.toggleGrossInput();
        f.editAmount(s(c.amount));
        f.editDescription(s(c.text));
        const auto refusal = f.checkBeforeSave();
        if (!c.message) {
            EXPECT_FALSE(refusal);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->message, s(c.message));
        EXPECT_EQ(refusal->focus, c.focus);
    }
}

// Follows one booking from typed text to the saved state. The split drops the sign: -119 gross at
// 19 % gives 100 net and 19 tax, all positive. Text is trimmed, and an unreadable date falls back
// to 2025-06-15 in the entry while the field keeps what was typed.
TEST_F(JournalFormControllerTest, NewEntryTakesTheSplitAndSaveClearsOnlyWhatItShould) {
    load();
    form.editAmount(s(" -119 "));
    form.editDescription(s("  Büromaterial  "));
    form.setReceipt(42, s("beleg.pdf"));
    form.setLockImmediately(true);
    form.setBookingDate(s("kein Datum"));
    EXPECT_FALSE(form.showsSplit());  // a negative amount shows no split
    const JournalEntry e = form.newEntry(s("BU-2025-0001"), form.bookingDateForSave(clock()),
                                         s("2025-06-15T10:30:00.000"));
    EXPECT_EQ(e.bookingDate, s("2025-06-15"));
    EXPECT_EQ(e.documentDate, s("2025-06-15"));
    EXPECT_EQ(e.grossAmount, 119.0);
    EXPECT_EQ(e.netAmount, 100.0);
    EXPECT_EQ(e.taxAmount, 19.0);
    EXPECT_EQ(e.taxRate, 19.0);
    EXPECT_EQ(e.description, s("Büromaterial"));
    EXPECT_EQ(e.documentId, 42);
    EXPECT_TRUE(e.isLocked);
    EXPECT_EQ(e.accountChannel, s("BANK"));
    EXPECT_FALSE(e.id);

    // beginSave takes the form's single save slot and answers false until endSave gives it back.
    EXPECT_TRUE(form.beginSave());
    EXPECT_FALSE(form.beginSave());  // one save at a time
    form.bookingSaved();
    form.endSave();
    EXPECT_TRUE(form.beginSave());
    // After a saved booking the text, amount and receipt are empty, so they cannot slip into the
    // next one. The lock choice and the date stay for a series of bookings.
    EXPECT_TRUE(form.description().isEmpty());
    EXPECT_TRUE(form.amountText().isEmpty());
    EXPECT_FALSE(form.receiptDocumentId());
    EXPECT_FALSE(form.receiptFileName());
    EXPECT_TRUE(form.lockImmediately());
    EXPECT_EQ(form.bookingIsoDate(), s("kein Datum"));
}

TEST_F(JournalFormControllerTest, OfferBannerAndTakeOverKeepTheOffersAssignment) {
    JournalEntry storno =
        booking(9, "STORNO zu BU-2025-0002: Kasse Miete", "1000", "4210", "EXEMPT", "CASH");
    // The reversal stands first in the list and its text also holds "Miete", so an offer of
    // booking 2 shows that reversals are skipped.
    storno.reversalOfId = 2;
    JournalEntry cashRent = booking(2, "Kasse Miete Lager", "4210", "1000", "REDUCED", "CASH");
    cashRent.contactId = 5;
    load({storno, cashRent, booking(1, "Bürobedarf", "3000", "1100", "STANDARD")});

    // Two characters are too few for an offer; it takes at least three.
    form.editDescription(s("Mi"));
    EXPECT_FALSE(form.suggestedEntry());
    form.editDescription(s("miete"));
    ASSERT_TRUE(form.suggestedEntry());
    EXPECT_EQ(form.suggestedEntry()->id, 2);

    form.takeOffer();
    EXPECT_FALSE(form.suggestedEntry());
    EXPECT_EQ(form.channel(), s("CASH"));
    EXPECT_EQ(form.debitAccount(), s("4210"));
    EXPECT_EQ(form.creditAccount(), s("1000"));
    EXPECT_EQ(form.taxCase(), s("REDUCED"));
    EXPECT_EQ(form.bookingType(), s("EXPENSE"));
    EXPECT_EQ(form.contactId(), 5);
    EXPECT_EQ(form.taxReason(), s("Vorschlag aus BU-2025-0002 übernommen: 7 % Ermäßigt"));

    // The same assignment as the form: no banner.
    form.editDescription(s("Miete L"));
    EXPECT_FALSE(form.suggestedEntry());
    // A booking with the defaults' assignment: no banner either.
    load({booking(1, "Bürobedarf", "3000", "1100", "STANDARD")});
    // The offer taken above left the channel at CASH. Choosing type and channel again brings back
    // 3000 and 1100 with STANDARD, the very assignment of the booking.
    form.chooseBookingType(s("EXPENSE"));
    form.chooseChannel(s("BANK"));
    form.editDescription(s("büro"));
    EXPECT_FALSE(form.suggestedEntry());
}

// A match that equals the form's own assignment raises no new banner, but it does not take down
// one already shown either. Text without a match does.
TEST_F(JournalFormControllerTest, ShownOfferStaysWhenTheNextMatchEqualsTheForm) {
    load({booking(2, "Miete Lager", "4210", "1200", "EXEMPT"),
          booking(1, "Bürobedarf Lager", "3000", "1100", "STANDARD")});
    form.editDescription(s("Miete"));
    ASSERT_TRUE(form.suggestedEntry());
    form.editDescription(s("Bürobedarf"));  // matches the form's own assignment
    ASSERT_TRUE(form.suggestedEntry());
    EXPECT_EQ(form.suggestedEntry()->id, 2);
    form.editDescription(s("zz"));
    EXPECT_FALSE(form.suggestedEntry());
    // A reload keeps a shown banner.
    form.editDescription(s("Miete"));
    load({booking(2, "Miete Lager", "4210", "1200", "EXEMPT")});
    EXPECT_TRUE(form.suggestedEntry());
}

// The reversal comes first for contact 7, yet booking 2 must supply the assignment. The manual
// EXEMPT key makes it visible that contact 8, which has no bookings, leaves the tax alone.
TEST_F(JournalFormControllerTest, ContactCopiesItsLatestNonReversalBooking) {
    JournalEntry storno = booking(3, "STORNO zu BU-2025-0002", "1200", "8400", "STANDARD");
    storno.contactId = 7;
    storno.reversalOfId = 2;
    JournalEntry earlier = booking(2, "Rechnung", "1200", "8300", "REDUCED");
    earlier.contactId = 7;
    load({storno, earlier});
    form.chooseTaxKey(s("EXEMPT"));

    form.selectContact(8);  // no bookings: only the contact changes
    EXPECT_EQ(form.contactId(), 8);
    EXPECT_EQ(form.debitAccount(), s("3000"));
    EXPECT_EQ(form.taxCase(), s("EXEMPT"));

    form.selectContact(7);
    EXPECT_EQ(form.debitAccount(), s("1200"));
    EXPECT_EQ(form.creditAccount(), s("8300"));
    EXPECT_EQ(form.taxCase(), s("REDUCED"));
    EXPECT_EQ(form.taxReason(),
              s("Kontierung vom letzten Vorgang dieses Kontakts (BU-2025-0002) übernommen"));
    // Type and channel are not derived from the copied accounts: bank against revenue would be
    // INCOME in a taken offer, but here EXPENSE stays.
    EXPECT_EQ(form.bookingType(), s("EXPENSE"));
    EXPECT_EQ(form.channel(), s("BANK"));

    // Clearing the contact does not undo the accounts copied from it.
    form.selectContact(std::nullopt);
    EXPECT_EQ(form.contactId(), std::nullopt);
    EXPECT_EQ(form.creditAccount(), s("8300"));
}

TEST_F(JournalFormControllerTest, EveryChangeIsAnnounced) {
    // Three calls must give exactly three signals, so a load that sets many fields still announces
    // itself once.
    QSignalSpy spy(&form, &JournalFormController::changed);
    load();
    form.editAmount(s("1"));
    form.toggleGrossInput();
    EXPECT_EQ(spy.count(), 3);
}

}  // namespace
}  // namespace kassolto::test
