/*
 * Holds the values of one booking being entered and keeps accounts, tax key and offer in step as
 * they change. applyLoad brings in the data, and the user's actions then change single values; a
 * new type, channel or account also runs the tax rules again. The amount stays as typed text and
 * is parsed anew whenever amount or split is asked for. A save goes through beginSave,
 * checkBeforeSave, newEntry and bookingSaved, with endSave releasing the flag. State changes end
 * in one changed signal, apart from the saving flag, which emits none.
 */
#include "services/journal_form_controller.h"

#include <QDate>

#include "models/clock.h"
#include "models/money.h"

namespace kassolto {

namespace {

// A static empty list lets accounts() return a reference that stays valid before anything is
// loaded; a local one would dangle.
const std::vector<AccountItem>& noAccounts() {
    static const std::vector<AccountItem> none;
    return none;
}

const std::vector<ContactRecord>& noContacts() {
    static const std::vector<ContactRecord> none;
    return none;
}

}  // namespace

// The date text is taken unchecked; bookingDateForSave tests it. Until a load or a pick sets them,
// both accounts stay empty.
JournalFormController::JournalFormController(QString today, QObject* parent)
    : QObject(parent), m_bookingIsoDate(std::move(today)) {}

const std::vector<AccountItem>& JournalFormController::accounts() const {
    return m_data.accounts ? *m_data.accounts : noAccounts();
}

const std::vector<ContactRecord>& JournalFormController::contacts() const {
    return m_data.contacts ? *m_data.contacts : noContacts();
}

QString JournalFormController::chart() const {
    return settings() ? settings()->chartOfAccounts : QStringLiteral("SKR03");
}

// m_data is replaced first because settings() and accounts() read from it. The suggestions share
// ownership of the same entries, so no list is copied. The small business key is only a fallback:
// if default accounts are found, the tax rules that follow set the key again.
void JournalFormController::applyLoad(LoadedData data) {
    m_data = std::move(data);
    m_suggestions = JournalSuggestions(m_data.entries);
    if (isSmallBusiness()) m_taxCase = QStringLiteral("KLEINUNTERNEHMER");
    applyDefaultAccountSuggestion();
    emit changed();
}

// Without a default pair the accounts, tax key and reason all stay as they were. With one, both
// accounts are replaced, including any the user picked by hand.
void JournalFormController::applyDefaultAccountSuggestion() {
    const auto defaults =
        JournalTaxRules::defaultAccounts(accounts(), settings(), m_bookingType, m_channel);
    if (!defaults) return;
    m_debitAccount = defaults->debit;
    m_creditAccount = defaults->credit;
    applyTaxFromCurrentAccounts();
}

// Overwrites a key chosen by hand. The credit account is passed before the debit account; both
// members have the same type, so the compiler would not notice a swap.
void JournalFormController::applyTaxFromCurrentAccounts() {
    const TaxResolution resolution = JournalTaxRules::resolveAutomaticTaxForAccounts(
        accounts(), settings(), m_creditAccount, m_debitAccount, m_bookingType);
    m_taxCase = resolution.taxCase;
    m_taxReason = resolution.reason;
}

void JournalFormController::chooseBookingType(const QString& bookingType) {
    m_bookingType = bookingType;
    applyDefaultAccountSuggestion();
    emit changed();
}

void JournalFormController::chooseChannel(const QString& channel) {
    m_channel = channel;
    applyDefaultAccountSuggestion();
    emit changed();
}

void JournalFormController::pickDebitAccount(const QString& number) {
    m_debitAccount = number;
    applyTaxFromCurrentAccounts();
    emit changed();
}

void JournalFormController::pickCreditAccount(const QString& number) {
    m_creditAccount = number;
    applyTaxFromCurrentAccounts();
    emit changed();
}

// Leaves the accounts alone. The manual key lasts until something else sets it, such as a picked
// account or a new channel with default accounts.
void JournalFormController::chooseTaxKey(const QString& taxCase) {
    m_taxCase = taxCase;
    m_taxReason = QStringLiteral("Manuell gewählter Steuerschlüssel: ") +
                  JournalTaxRules::taxCaseLabel(taxCase);
    emit changed();
}

void JournalFormController::toggleGrossInput() {
    m_grossInput = !m_grossInput;
    emit changed();
}

void JournalFormController::setLockImmediately(bool on) {
    m_lockImmediately = on;
    emit changed();
}

void JournalFormController::setBookingDate(const QString& isoDate) {
    m_bookingIsoDate = isoDate;
    emit changed();
}

// Keeps a copy of the matching booking, so the offer does not depend on the loaded list staying
// alive. Text without a match withdraws the offer, and a match that differs in either account or
// the tax key replaces it.
void JournalFormController::editDescription(const QString& text) {
    m_description = text;
    const JournalEntry* match = m_suggestions.findOffer(text);
    if (!match) {
        m_suggestedEntry.reset();
    } else if (!(match->debitAccount == m_debitAccount && match->creditAccount == m_creditAccount &&
                 match->taxCase == m_taxCase)) {
        m_suggestedEntry = *match;
    }
    // A match equal to the form's assignment leaves a shown offer as it is.
    emit changed();
}

void JournalFormController::editAmount(const QString& text) {
    m_amountText = text;
    emit changed();
}

void JournalFormController::takeOffer() {
    if (!m_suggestedEntry) return;
    const TakenAssignment taken = JournalSuggestions::takeOver(*m_suggestedEntry, accounts());
    // The values are set directly and not through chooseChannel or chooseBookingType, since those
    // would put the default accounts over the ones just taken.
    m_channel = taken.channel;
    m_debitAccount = taken.debitAccount;
    m_creditAccount = taken.creditAccount;
    m_taxCase = taken.taxCase;
    // A booking without a contact keeps the one already chosen in the form.
    if (taken.contactId) m_contactId = taken.contactId;
    m_bookingType = taken.bookingType;
    m_taxReason = taken.taxReason;
    m_suggestedEntry.reset();
    emit changed();
}

// Clearing the contact, or choosing one without an earlier booking, changes nothing but the
// contact. Otherwise accounts and tax key are copied without running the automatic rules, while
// channel and booking type stay.
void JournalFormController::selectContact(std::optional<qint64> contactId) {
    m_contactId = contactId;
    if (contactId) {
        if (const JournalEntry* latest = m_suggestions.latestOfContact(*contactId)) {
            const ContactAssignment copied = JournalSuggestions::contactAssignment(*latest);
            m_debitAccount = copied.debitAccount;
            m_creditAccount = copied.creditAccount;
            m_taxCase = copied.taxCase;
            m_taxReason = copied.taxReason;
        }
    }
    emit changed();
}

void JournalFormController::setReceipt(qint64 documentId, const QString& fileName) {
    m_receiptDocumentId = documentId;
    m_receiptFileName = fileName;
    emit changed();
}

std::optional<double> JournalFormController::amount() const {
    const std::optional<double> value = money::parseUserAmount(m_amountText);
    if (!value) return std::nullopt;
    // The result depends on the tax key and the gross or net switch as well as on the text, so a
    // change of either can turn an amount into none.
    if (!JournalTaxRules::computeSplit(m_taxCase, m_grossInput, *value).isFinite()) {
        return std::nullopt;
    }
    return value;
}

// Without a usable amount this is the split of 0, so callers need no separate empty case.
AmountSplit JournalFormController::split() const {
    return JournalTaxRules::computeSplit(m_taxCase, m_grossInput, amount().value_or(0.0));
}

bool JournalFormController::showsSplit() const { return amount().value_or(0.0) > 0.0; }

bool JournalFormController::showsInfoLine() const { return !m_taxReason.isEmpty() || showsSplit(); }

std::optional<JournalFormController::Refusal> JournalFormController::checkBeforeSave() const {
    // Unreadable text and a typed 0 are refused alike. A negative amount passes here, although
    // showsSplit is false for it.
    if (amount().value_or(0.0) == 0.0) {
        return Refusal{
            m_grossInput ? QStringLiteral("Bitte einen gültigen Bruttobetrag ungleich 0 eingeben.")
                         : QStringLiteral("Bitte einen gültigen Nettobetrag ungleich 0 eingeben."),
            Field::Amount};
    }
    if (!m_debitAccount || !m_creditAccount) {
        return Refusal{QStringLiteral("Bitte Sollkonto und Habenkonto auswählen."), Field::None};
    }
    if (m_description.trimmed().isEmpty()) {
        return Refusal{QStringLiteral("Bitte einen Buchungstext / Verwendungszweck eingeben."),
                       Field::Description};
    }
    return std::nullopt;
}

// A text such as "2024-02-30" is no valid date and gives the clock's current day. The date is
// formatted again so that the saved text has one form.
QString JournalFormController::bookingDateForSave(const Clock& clock) const {
    QDate date = QDate::fromString(m_bookingIsoDate, Qt::ISODate);
    if (!date.isValid()) date = clock.now().date();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Call it after checkBeforeSave returned nothing: a missing account would become an empty string
// here and a missing amount a split of 0. The booking date also serves as document date.
JournalEntry JournalFormController::newEntry(const QString& docNumber, const QString& bookingDate,
                                             const QString& createdAt) const {
    const AmountSplit s = split();
    JournalEntry e;
    e.docNumber = docNumber;
    e.bookingDate = bookingDate;
    e.documentDate = bookingDate;
    e.accountChannel = m_channel;
    e.debitAccount = m_debitAccount.value_or(QString());
    e.creditAccount = m_creditAccount.value_or(QString());
    e.netAmount = s.net;
    e.taxAmount = s.tax;
    e.grossAmount = s.gross;
    e.taxRate = s.rate;
    e.taxCase = m_taxCase;
    e.description = m_description.trimmed();
    e.contactId = m_contactId;
    e.documentId = m_receiptDocumentId;
    e.isLocked = m_lockImmediately;
    e.createdAt = createdAt;
    return e;
}

// A plain flag, so it guards only calls on one thread. Each true result needs an endSave, after a
// failed save too, or no later save can begin.
bool JournalFormController::beginSave() {
    if (m_saving) return false;
    m_saving = true;
    return true;
}

void JournalFormController::endSave() { m_saving = false; }

// Date, type, channel, accounts, tax key, contact and lock choice stay for the next booking. The
// next document number changes only with a new applyLoad, and the saving flag is left to endSave.
void JournalFormController::bookingSaved() {
    m_description.clear();
    m_amountText.clear();
    m_receiptDocumentId.reset();
    m_receiptFileName.reset();
    m_suggestedEntry.reset();
    emit changed();
}

}  // namespace kassolto
