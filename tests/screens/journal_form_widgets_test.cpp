/*
 * Drives the journal form as a user would, with keystrokes and clicks on the card, and checks the
 * outcome in the widgets, in the form controller and in the database. Tests put bookings, contacts
 * or settings into the database first and then call open() or reload(), because the form works on
 * what the last load read. Input sent straight to a widget is handled at once, whereas saving goes
 * through clickSave(), which waits for the reload that follows. Modal dialogs are answered by a
 * callback that has to be registered before the click that opens them.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "screens/journal_screen_fixture.h"
#include "widgets/elided_label.h"
#include "widgets/fake_platform_services.h"

namespace kassolto::test {
namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Cash rent in the store: an assignment unlike the form's defaults.
class JournalFormWidgetsTest : public JournalScreenTest {
  protected:
    // Stores one February booking of 500 gross on 4210 against 1000, with the reduced tax key and
    // the cash journal. Debit account, tax key and journal differ from what an untouched form
    // suggests, so finding them in the form proves they were copied. The optional contact links
    // the booking to a contact for the copy by contact.
    void storeCashRent(std::optional<qint64> contact = std::nullopt) {
        JournalEntry e = booking("BU-2025-0001", "2025-02-01", "4210", "1000", 500, "REDUCED",
                                 "Miete Lager März", "CASH");
        e.contactId = contact;
        store(e);
    }
    // Creates a small file in the fixture's temporary folder, which is removed with the fixture.
    // The QFile closes when it leaves scope, so the content is on disk before a caller uses the
    // path. All files get the same content, so only their suffix tells them apart.
    QString writeFile(const QString& name) {
        const QString path = QDir(rootPath()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 receipt");
        return path;
    }
};

TEST_F(JournalFormWidgetsTest, OfferBannerTakeOverKeepsTheOffersAccountsAndTaxKey) {
    storeCashRent();
    open();
    // Fixes the starting point: without this check, finding the cash journal after the take-over
    // would not prove a change.
    ASSERT_EQ(card().channelCombo()->currentText(), s("Bank"));

    // Two characters are too few for an offer; the third, making "Mie", brings up the banner for
    // "Miete Lager März".
    QTest::keyClicks(card().descriptionEdit(), s("Mi"));
    EXPECT_TRUE(card().banner()->isHidden());
    QTest::keyClicks(card().descriptionEdit(), s("e"));
    ASSERT_FALSE(card().banner()->isHidden());
    // The offer names the description, both accounts and the tax key of the stored booking, so the
    // user sees what a take-over will set.
    EXPECT_EQ(
        card().bannerText()->text(),
        s("Bekannte Buchung erkannt („Miete Lager März“): Soll 4210 → Haben 1000 (7 % Ermäßigt)"));

    QTest::mouseClick(card().bannerButton(), Qt::LeftButton);
    EXPECT_TRUE(card().banner()->isHidden());
    // The journal follows the offer, but its change is no user choice: no default suggestion.
    EXPECT_EQ(card().channelCombo()->currentText(), s("Kassenbuch"));
    // A default suggestion would have put 3000 here, as the reload further down does. 4210
    // therefore shows that switching the journal left the accounts of the offer alone.
    EXPECT_EQ(form().debitAccount(), s("4210"));
    EXPECT_EQ(form().creditAccount(), s("1000"));
    EXPECT_EQ(form().taxCase(), s("REDUCED"));
    EXPECT_EQ(card().taxCombo()->currentText(), s("7 % USt / VSt (Ermäßigt)"));
    EXPECT_EQ(card().debitField()->text(), s("4210 – Miete / Pacht Geschäftsräume"));
    EXPECT_EQ(card().reasonLabel()->text(),
              s("Vorschlag aus BU-2025-0001 übernommen: 7 % Ermäßigt"));
    EXPECT_TRUE(card().bookingTypeButton(s("EXPENSE"))->isChecked());

    // A reload sets the tax key again, but as the automatic one, never as a manual choice.
    reload();
    EXPECT_FALSE(form().taxReason().startsWith(s("Manuell gewählter Steuerschlüssel: ")));
    EXPECT_EQ(card().channelCombo()->currentText(), s("Kassenbuch"));
    // The reload suggests the debit account afresh, but for the journal still selected: 3000
    // replaces 4210, while the credit side stays on the cash account 1000.
    EXPECT_EQ(form().debitAccount(), s("3000"));
    EXPECT_EQ(form().creditAccount(), s("1000"));

    // The user's own choices do run their rules.
    card().taxCombo()->setFocus();
    // Emits the signal of a user's pick without opening the list. Only this signal counts as a
    // manual choice; the selection the program made during the reload did not.
    card().taxCombo()->activated(1);
    EXPECT_EQ(form().taxReason(), s("Manuell gewählter Steuerschlüssel: 7 % Ermäßigt"));
    EXPECT_EQ(QApplication::focusWidget(), card().amountEdit());
    // setCurrentIndex() does not emit activated(), so both calls are needed to imitate a user's
    // pick. Entry 0 is the bank journal, which turns the credit account from 1000 into 1100.
    card().channelCombo()->setCurrentIndex(0);
    card().channelCombo()->activated(0);
    EXPECT_EQ(form().creditAccount(), s("1100"));
    // For an expense the bank account 1100 is on the credit side. Income moves it to the debit
    // side and puts the revenue account 8400 opposite.
    QTest::mouseClick(card().bookingTypeButton(s("INCOME")), Qt::LeftButton);
    EXPECT_EQ(form().debitAccount(), s("1100"));
    EXPECT_EQ(form().creditAccount(), s("8400"));
}

TEST_F(JournalFormWidgetsTest, AccountDialogSearchFilterAndPick) {
    open();
    // Filled inside the dialog callback and checked after the click that opened the dialog has
    // returned.
    QStringList listed, afterBank, afterClose;
    bool empty = false;
    QString title;
    QSize content;
    // Has to be registered before the click below, because that click does not return until the
    // dialog is closed.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<AccountSearchDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        content = dialog->findChild<QWidget*>(QStringLiteral("accountSearchContent"))->size();
        EXPECT_EQ(dialog->focusWidget(), dialog->searchEdit());
        QTest::keyClicks(dialog->searchEdit(), s("porto"));
        listed = dialog->listedNumbers();
        // Search text and type filter apply together: 4910 matches "porto" but is no bank account,
        // so the list is empty. Going back to ALL keeps the search and brings the row back, ready
        // to be picked.
        QTest::mouseClick(dialog->findChild<QPushButton*>(s("accountFilter_BANK")), Qt::LeftButton);
        empty = dialog->showsEmptyText();
        QTest::mouseClick(dialog->findChild<QPushButton*>(s("accountFilter_ALL")), Qt::LeftButton);
        QListView* list = dialog->listView();
        // Taken after the filter is back on ALL, since the list has no row to point at while it is
        // empty.
        const QModelIndex first = list->model()->index(0, 0);
        // Item views receive mouse events on their viewport, and visualRect() is given in viewport
        // coordinates, so the click must go there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    });
    QTest::mouseClick(card().debitField()->box(), Qt::LeftButton);
    EXPECT_EQ(title, s("Sollkonto (SKR03 · 93)"));
    EXPECT_EQ(content, QSize(680, 470));
    EXPECT_EQ(listed, QStringList{s("4910")});
    EXPECT_TRUE(empty);
    EXPECT_EQ(form().debitAccount(), s("4910"));
    EXPECT_EQ(card().debitField()->text(),
              s("4910 – Porto / Briefmarken (Deutsche Post steuerfrei)"));
    // Picking an account also settles the tax key: 4910 brings its own case EXEMPT, and the reason
    // line names the account as the source.
    EXPECT_TRUE(form().taxReason().startsWith(s("Automatikkonto 4910 (")));
    EXPECT_EQ(form().taxCase(), s("EXEMPT"));

    // Re-opened: empty search, filter ALL; closing without a pick changes nothing.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<AccountSearchDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->searchEdit()->text().isEmpty());
        EXPECT_EQ(dialog->typeFilter(), s("ALL"));
        afterClose = dialog->listedNumbers();
        QTest::mouseClick(dialog->findChild<QPushButton*>(s("accountSearchClose")), Qt::LeftButton);
    });
    QTest::mouseClick(card().creditField()->box(), Qt::LeftButton);
    // With the search empty and no filter, the list holds the same 93 accounts that the title
    // announces.
    EXPECT_EQ(afterClose.size(), 93);
    EXPECT_EQ(form().creditAccount(), s("1100"));
    // Escape is the second way out without a pick and must leave the credit account just as
    // untouched as the close button.
    whenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QTest::mouseClick(card().creditField()->box(), Qt::LeftButton);
    EXPECT_EQ(form().creditAccount(), s("1100"));
}

TEST_F(JournalFormWidgetsTest, ReceiptPickArchivesOnlyReceiptFiles) {
    ScopedFakePlatformServices fake;
    const QString pdf = writeFile(s("Rechnung März.PDF"));
    const QString script = writeFile(s("run.sh"));
    // The answers are used up in order, one for each click: a file of the wrong type, a cancelled
    // dialog, then a receipt. The upper-case suffix of the last one shows that case does not
    // matter, although the dialog lists "pdf".
    fake->openAnswers = {script, std::nullopt, pdf};
    open();

    // Counts the rows directly in the table, so the check does not depend on what the form
    // believes it has archived.
    const auto documents = [this] {
        return db().database().execAndGet("SELECT COUNT(*) FROM documents").getInt64();
    };
    QTest::mouseClick(card().receiptButton(), Qt::LeftButton);  // another suffix: a cancel
    QTest::mouseClick(card().receiptButton(), Qt::LeftButton);  // cancelled
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(card().receiptButton()->text(), s("Beleg anhängen"));
    QTest::mouseClick(card().receiptButton(), Qt::LeftButton);
    EXPECT_EQ(documents(), 1);
    EXPECT_EQ(card().receiptButton()->text(), s("Rechnung März.PDF"));
    // The refused file and the cancel each opened a dialog too, hence three in all.
    ASSERT_EQ(fake->dialogs.size(), 3u);
    EXPECT_EQ(fake->dialogs[0].title,
              s("Digitalen Beleg / Rechnung (PDF, Bild, XRechnung) anhängen"));
    EXPECT_EQ(fake->dialogs[0].extensions,
              (QStringList{s("pdf"), s("png"), s("jpg"), s("jpeg"), s("xml")}));

    QTest::keyClicks(card().descriptionEdit(), s("Wareneinkauf"));
    QTest::keyClicks(card().amountEdit(), s("119"));
    clickSave();
    // The save must carry the archived document over into the booking, not just show its name on
    // the button.
    EXPECT_TRUE(db().getJournalEntries()[0].documentId.has_value());
    EXPECT_EQ(card().receiptButton()->text(), s("Beleg anhängen"));  // cleared by the save

    // A failed archive says so in red and leaves the receipt as it was.
    fake->openAnswers = {QDir(rootPath()).filePath(s("gone.pdf"))};
    // This path has an accepted suffix but no file behind it, so it passes the type check and
    // fails only when the file is archived. The save above had already cleared the receipt, so the
    // form must still have none.
    QTest::mouseClick(card().receiptButton(), Qt::LeftButton);
    EXPECT_EQ(messageColor(), MessageBar::errorColor());
    EXPECT_FALSE(form().receiptDocumentId());
}

TEST_F(JournalFormWidgetsTest, EnterMovesThroughTheForm) {
    open();
    card().channelCombo()->setFocus();
    QTest::keyClick(card().channelCombo(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), card().descriptionEdit());
    // The keypad's Enter is a key of its own, Key_Enter with the keypad modifier, and has to move
    // on just like Return.
    QTest::keyClick(card().descriptionEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), card().amountEdit());
    card().taxCombo()->setFocus();
    // The tax key comes after the amount in meaning but not in the key path: Return leads back to
    // the amount field.
    QTest::keyClick(card().taxCombo(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), card().amountEdit());
    // In the amount field Return saves. The field is empty, so the refusal message proves that the
    // save was tried.
    QTest::keyClick(card().amountEdit(), Qt::Key_Return);
    EXPECT_EQ(message(), s("Bitte einen gültigen Bruttobetrag ungleich 0 eingeben."));
    // Other keys keep the control's own behaviour.
    card().channelCombo()->setFocus();
    QTest::keyClick(card().channelCombo(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), card().channelCombo());
}

TEST_F(JournalFormWidgetsTest, ContactFieldCopiesTheContactsAssignment) {
    open();
    EXPECT_TRUE(card().contactBox()->isHidden());  // no contacts loaded

    ContactRecord contact;
    contact.contactNumber = QStringLiteral("K-0001");
    contact.name = QStringLiteral("Lagerhaus Nord");
    contact.companyName = contact.name;
    const qint64 id = db().insertContact(contact);
    storeCashRent(id);
    reload();
    ASSERT_FALSE(card().contactBox()->isHidden());
    QComboBox* combo = card().contactCombo();
    // Entry 0 stands for no contact, so the single contact is found at index 1.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), s("- Kein Kontakt -"));
    EXPECT_EQ(combo->itemText(1), s("K-0001 – Lagerhaus Nord"));
    EXPECT_EQ(combo->accessibleName(), s("Kontakt (optional)"));

    // As with the journal, the selection and the signal of a user's pick are sent separately.
    combo->setCurrentIndex(1);
    combo->activated(1);
    EXPECT_EQ(form().contactId(), id);
    // The accounts come from the contact's latest booking, the cash rent stored above, in place of
    // the suggested 3000 and 1100.
    EXPECT_EQ(form().debitAccount(), s("4210"));
    EXPECT_EQ(form().creditAccount(), s("1000"));
    EXPECT_EQ(card().reasonLabel()->text(),
              s("Kontierung vom letzten Vorgang dieses Kontakts (BU-2025-0001) übernommen"));
    // Unlike the take-over from the banner, the copy by contact leaves the journal alone: the
    // credit account is now 1000 while the journal still says Bank.
    EXPECT_EQ(card().channelCombo()->currentText(), s("Bank"));

    QTest::keyClicks(card().descriptionEdit(), s("Lagermiete"));
    QTest::keyClicks(card().amountEdit(), s("500"));
    clickSave();
    EXPECT_EQ(db().getJournalEntries()[0].contactId, id);
    EXPECT_EQ(combo->currentIndex(), 1);  // the contact is kept after a save
}

TEST_F(JournalFormWidgetsTest, SmallBusinessModeShowsItsBadgeAndTaxKey) {
    CompanySettings settings = db().getCompanySettings();
    // Saved before open(), so the first load already works in this mode.
    settings.taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    db().saveCompanySettings(settings);
    open();
    EXPECT_FALSE(card().smallBusinessBadge()->isHidden());
    EXPECT_EQ(card().smallBusinessBadge()->text(), s("Kleinunternehmer § 19 UStG"));
    // This mode suggests 3200 for an expense, where the normal mode suggests 3000.
    EXPECT_EQ(form().debitAccount(), s("3200"));
    EXPECT_EQ(card().reasonLabel()->text(), s("§ 19 UStG aktiv: kein Vorsteuerabzug (0 %)"));
    // The booking type decides the tax key here as well: the expense gave the reason about input
    // tax, while income selects the § 19 entry at 0 %.
    QTest::mouseClick(card().bookingTypeButton(s("INCOME")), Qt::LeftButton);
    EXPECT_EQ(card().taxCombo()->currentText(), s("0 % § 19 UStG (Kleinunternehmer)"));
    // Every input carries its label.
    EXPECT_EQ(card().descriptionEdit()->accessibleName(), s("Buchungstext / Verwendungszweck *"));
    EXPECT_EQ(card().amountEdit()->accessibleName(), s("Brutto (€) *"));
    EXPECT_EQ(card().taxCombo()->accessibleName(), s("Steuerschlüssel (Automatik)"));
    EXPECT_EQ(card().channelCombo()->accessibleName(), s("Journal"));
    EXPECT_EQ(card().debitField()->box()->accessibleName(), s("Sollkonto (SKR03 · 93)"));
}

}  // namespace
}  // namespace kassolto::test
