/*
 * Fills in the contact dialog the way a user does and checks what reaches the database, the list
 * behind it and the change counter. Each test registers a handler for the next dialog, then
 * performs the click that opens it and lets settle() run the events. Inside the handler it types
 * into inputs addressed by position and presses save or cancel. Whatever is compared later is
 * copied into locals there, because the dialog may be gone once the handler has finished.
 */
#include "screens/contacts_screen_test_support.h"

namespace kassolto::test {
namespace {

QStringList strings(const std::vector<const char*>& items) {
    QStringList out;
    for (const char* item : items) out << QString::fromUtf8(item);
    return out;
}

// Positions passed as plain numbers to ContactDialog::input(). The order has to match the dialog's
// own, otherwise a test types into the wrong field without a compile error.
enum Input {
    kNumber,
    kTerm,
    kCompany,
    kFirst,
    kLast,
    kStreet,
    kZip,
    kCity,
    kCountry,
    kVat,
    kTaxNumber,
    kLeitweg,
    kEmail,
    kIban
};

// Chooses a type the way a user does: the drop-down's activation.
void chooseType(ContactDialog* dialog, const char* code) {
    QComboBox* box = dialog->typeSelector();
    // Looks the row up by its stored code, not by the German label; a missing code gives -1 and
    // fails here.
    const int row = box->findData(QString::fromLatin1(code));
    ASSERT_GE(row, 0);
    box->setCurrentIndex(row);
    // Setting the index from code does not emit activated(), so the signal is sent by hand.
    emit box->activated(row);
}

// Replaces the text instead of adding to it, which matters for inputs that start with a preset
// such as 14 or DE.
void type(ContactDialog* dialog, int input, const QString& text) {
    QLineEdit* edit = dialog->input(input);
    edit->clear();
    // QTest types ASCII keys only; other letters arrive as one input.
    bool ascii = true;
    // "Hans" goes in key by key, while "Müller" is inserted whole because ü lies above 0x7F.
    for (QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(edit, text);
    } else {
        edit->insert(text);
    }
}

class ContactDialogTest : public ContactsScreenTest {
  protected:
    // Opens the dialog through the toolbar's new button and runs steps on it.
    void withNewDialog(std::function<void(ContactDialog*)> steps) {
        // The handler is in place before the click. The cast gives null for any other kind of
        // dialog, and steps receives that null as it is.
        onNextDialog([steps](QDialog* d) { steps(qobject_cast<ContactDialog*>(d)); });
        child<QAbstractButton>("contactsNewButton")->click();
        settle();
    }
};

// For a new contact the suggested number changes with the type: K-1001 for the preset type, L-1001
// for a supplier, and K-1001 again for BOTH, which shares the customers' prefix.
TEST_F(ContactDialogTest, NewContactNumberFollowsTheTypeAndIsStored) {
    open();
    QStringList numbers;
    QString title, labelOfTerm;
    withNewDialog([&](ContactDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        title = dialog->title();
        labelOfTerm = dialog->input(kTerm)->accessibleName();
        numbers << dialog->input(kNumber)->text();
        chooseType(dialog, "SUPPLIER");
        numbers << dialog->input(kNumber)->text();
        chooseType(dialog, "BOTH");
        numbers << dialog->input(kNumber)->text();
        EXPECT_EQ(dialog->input(kTerm)->text(), QStringLiteral("14"));
        EXPECT_EQ(dialog->input(kCountry)->text(), QStringLiteral("DE"));
        // The inputs from here on show how saving tidies text. Names lose outer blanks, the
        // country and VAT ID also become upper case, and the IBAN is trimmed but keeps its lower
        // case and inner blanks. A term that is no number, "abc", is stored as 14.
        type(dialog, kFirst, QStringLiteral(" Eva "));
        type(dialog, kCountry, QStringLiteral(" at"));
        type(dialog, kVat, QStringLiteral("atu12345678"));
        type(dialog, kLeitweg, QStringLiteral("04011000-abc"));
        type(dialog, kIban, QStringLiteral(" de02 1203 0000 "));
        type(dialog, kTerm, QStringLiteral("abc"));
        dialog->saveButton()->click();
    });
    EXPECT_EQ(title, QStringLiteral("Neuen Kunden / Lieferanten anlegen"));
    EXPECT_EQ(labelOfTerm, QStringLiteral("Zahlungsziel (Tage)"));
    EXPECT_EQ(numbers, strings({"K-1001", "L-1001", "K-1001"}));
    const std::vector<ContactRecord> stored = db().getContacts();
    ASSERT_EQ(stored.size(), 1u);
    const ContactRecord& c = stored[0];
    EXPECT_EQ(c.contactType, QStringLiteral("BOTH"));
    EXPECT_EQ(c.contactNumber, QStringLiteral("K-1001"));
    // With neither company nor last name, the display name is the first name alone, without a
    // trailing blank.
    EXPECT_EQ(c.name, QStringLiteral("Eva"));
    EXPECT_EQ(c.firstName, QStringLiteral("Eva"));
    EXPECT_EQ(c.country, QStringLiteral("AT"));
    EXPECT_EQ(c.vatId, QStringLiteral("ATU12345678"));
    EXPECT_EQ(c.leitwegId, QStringLiteral("04011000-abc"));
    EXPECT_EQ(c.iban, QStringLiteral("de02 1203 0000"));
    EXPECT_EQ(c.paymentTermDays, 14);
    EXPECT_EQ(shownNumbers(), strings({"K-1001"}));
    settle();
    EXPECT_EQ(m_dataChanges, 1);
}

// Three blanks count as an empty company, and a city does not make up for a missing name. Saving
// then shows its message in the dialog, which stays open until it is cancelled.
TEST_F(ContactDialogTest, WithoutAnyNameNothingIsStoredAndTheDialogStays) {
    open();
    QString shown;
    bool stillOpen = false;
    withNewDialog([&](ContactDialog* dialog) {
        type(dialog, kCity, QStringLiteral("Berlin"));
        type(dialog, kCompany, QStringLiteral("   "));
        dialog->saveButton()->click();
        // Read before cancelling, while the dialog and its message still exist.
        shown = MessageBar::currentText(dialog);
        stillOpen = dialog->isVisible();
        dialog->cancelButton()->click();
    });
    EXPECT_EQ(shown, QStringLiteral(
                         "Bitte mindestens einen Firmennamen oder Vor- und Nachnamen eingeben."));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(db().getContacts().empty());
    EXPECT_EQ(m_dataChanges, 0);
}

// The suggestion skips the number in use and offers K-1002; typing K-1001 over it provokes the
// database error.
TEST_F(ContactDialogTest, ADuplicateNumberKeepsTheDialogOpenWithItsInputs) {
    add("K-1001", "CUSTOMER", "Müller GmbH");
    open();
    QString shown, company;
    withNewDialog([&](ContactDialog* dialog) {
        EXPECT_EQ(dialog->input(kNumber)->text(), QStringLiteral("K-1002"));
        type(dialog, kNumber, QStringLiteral("K-1001"));
        type(dialog, kCompany, QStringLiteral("Schmidt KG"));
        dialog->saveButton()->click();
        shown = MessageBar::currentText(dialog);
        company = dialog->input(kCompany)->text();
        // Corrected, the same dialog stores it.
        type(dialog, kNumber, QStringLiteral("K-1005"));
        // The company is not typed again, so this save depends on the input having survived the
        // failed one.
        dialog->saveButton()->click();
    });
    // Only the start and the word UNIQUE are compared, as the text between them comes from the
    // database layer.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Fehler beim Speichern: DatabaseException: ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("UNIQUE"))) << shown.toStdString();
    EXPECT_EQ(company, QStringLiteral("Schmidt KG"));
    EXPECT_EQ(shownNumbers(), strings({"K-1001", "K-1005"}));
}

// Unlike a new contact, a stored one keeps K-1001 when its type becomes SUPPLIER; no L number is
// suggested.
TEST_F(ContactDialogTest, EditingKeepsTheNumberOnATypeChange) {
    ContactRecord c;
    c.contactNumber = QStringLiteral("K-1001");
    c.companyName = QStringLiteral("Müller GmbH");
    c.paymentTermDays = 30;
    c.email = QStringLiteral("info@mueller.de");
    const qint64 id = db().insertContact(c);
    open();

    QString title, term, email;
    onNextDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<ContactDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        title = dialog->title();
        term = dialog->input(kTerm)->text();
        email = dialog->input(kEmail)->text();
        chooseType(dialog, "SUPPLIER");
        EXPECT_EQ(dialog->input(kNumber)->text(), QStringLiteral("K-1001"));
        type(dialog, kFirst, QStringLiteral("Hans"));
        type(dialog, kLast, QStringLiteral("Müller"));
        // A negative number parses, so it is stored as typed, whereas "abc" in the test for new
        // contacts gives 14.
        type(dialog, kTerm, QStringLiteral("-5"));
        dialog->saveButton()->click();
    });
    // A double click on the row opens it.
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, cellCenter(0, 4));
    settle();
    EXPECT_EQ(title, QStringLiteral("Kontakt bearbeiten (K-1001)"));
    EXPECT_EQ(term, QStringLiteral("30"));
    EXPECT_EQ(email, QStringLiteral("info@mueller.de"));
    const std::vector<ContactRecord> stored = db().getContacts();
    ASSERT_EQ(stored.size(), 1u);
    // The same id and a single row show that the contact was updated and not inserted again.
    EXPECT_EQ(stored[0].id, id);
    EXPECT_EQ(stored[0].contactType, QStringLiteral("SUPPLIER"));
    EXPECT_EQ(stored[0].contactNumber, QStringLiteral("K-1001"));
    // With both a company and a person, the person follows in brackets.
    EXPECT_EQ(stored[0].name, QStringLiteral("Müller GmbH (Hans Müller)"));
    EXPECT_EQ(stored[0].paymentTermDays, -5);
    EXPECT_EQ(model()->index(0, 2).data().toString(), QStringLiteral("Lieferant"));
    EXPECT_EQ(lastAudit().value(QStringLiteral("action")).toString(), QStringLiteral("UPDATE"));

    // The row's edit icon opens it too; "Abbrechen" stores nothing.
    onNextDialog([](QDialog* d) {
        auto* dialog = qobject_cast<ContactDialog*>(d);
        type(dialog, kCompany, QStringLiteral("Anders"));
        dialog->cancelButton()->click();
    });
    clickAction(QStringLiteral("K-1001"), ContactRowAction::Edit);
    settle();
    EXPECT_EQ(db().getContacts()[0].companyName, QStringLiteral("Müller GmbH"));
    // One change for two dialogs: the cancelled one reports nothing.
    EXPECT_EQ(m_dataChanges, 1);
}

}  // namespace
}  // namespace kassolto::test
