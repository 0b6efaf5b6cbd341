/*
 * Tests the contact list from the outside: what it shows, how it filters, sorts and scales, and
 * how it deletes. Contacts are put into the database before open(), since the screen loads on
 * creation. After each user action settle() lets the screen catch up, and only then are rows,
 * widgets or the database read. The expected rows are given as contact numbers in display order,
 * so one comparison covers both filter and sorting. A dialog handler must be registered before the
 * click that opens the dialog.
 */
#include <SQLiteCpp/Database.h>

#include <QScrollBar>

#include "screens/contacts_screen_test_support.h"
#include "services/contacts_table_layout.h"

namespace kassolto::test {
namespace {

// Reads the literals as UTF-8, so expected texts may hold umlauts.
QStringList strings(const std::vector<const char*>& items) {
    QStringList out;
    for (const char* item : items) out << QString::fromUtf8(item);
    return out;
}

TEST_F(ContactsScreenTest, EmptyListAndNoMatchShowOnlyTheEmptyText) {
    open();
    EXPECT_FALSE(m_screen->isLoading());
    EXPECT_FALSE(tableShown());
    EXPECT_FALSE(child<QWidget>("contactsResetWidths")->isVisible());
    EXPECT_FALSE(child<QWidget>("contactsHint")->isVisible());
    EXPECT_TRUE(child<QWidget>("contactsEmpty")->isVisible());
    EXPECT_EQ(child<QLabel>("contactsEmpty")->text(),
              QStringLiteral("Noch keine Kunden oder Lieferanten angelegt."));

    add("K-1001", "CUSTOMER", "Müller GmbH");
    // The contact went straight into the database, and the screen on display does not know of it;
    // a new one is needed to load it.
    delete m_screen;
    open();  // the screen loads when it is created, not on a main-window reload
    EXPECT_TRUE(tableShown());
    EXPECT_TRUE(child<QWidget>("contactsResetWidths")->isVisible());
    QTest::keyClicks(child<QLineEdit>("contactsSearch"), QStringLiteral("zzz"));
    settle();
    EXPECT_FALSE(tableShown());
    EXPECT_FALSE(child<QWidget>("contactsResetWidths")->isVisible());
}

// The default order compares numbers as text: K-10000 comes before K-1002 because the sixth
// character, 0, is smaller than 2. A contact of type BOTH passes the customer filter as well as
// the supplier filter.
TEST_F(ContactsScreenTest, TypeFilterSearchAndDefaultOrder) {
    add("K-1002", "CUSTOMER", "Alpha AG", "hamburg");
    add("L-1001", "SUPPLIER", "Beta KG", "Köln");
    add("K-10000", "BOTH", "Gamma GmbH", "Berlin");
    // Carries the search word in street, e-mail and IBAN but not in its city, so it would turn up
    // below if one of those fields were searched.
    ContactRecord hidden;
    hidden.contactNumber = QStringLiteral("K-1003");
    hidden.companyName = QStringLiteral("Delta");
    hidden.street = QStringLiteral("Hamburger Str. 1");
    hidden.email = QStringLiteral("hamburg@delta.de");
    hidden.iban = QStringLiteral("DE02HAMBURG");
    db().insertContact(hidden);
    open();

    EXPECT_EQ(shownNumbers(), strings({"K-10000", "K-1002", "K-1003", "L-1001"}));
    EXPECT_EQ(model()->index(rowOf(QStringLiteral("K-10000")), 2).data().toString(),
              QStringLiteral("Beides"));

    child<QAbstractButton>("contactsTypeFilter_CUSTOMER")->click();
    settle();
    EXPECT_EQ(shownNumbers(), strings({"K-10000", "K-1002", "K-1003"}));
    child<QAbstractButton>("contactsTypeFilter_SUPPLIER")->click();
    settle();
    EXPECT_EQ(shownNumbers(), strings({"K-10000", "L-1001"}));
    child<QAbstractButton>("contactsTypeFilter_ALL")->click();
    settle();

    // Trimmed and case-insensitive; street, e-mail and IBAN are not searched.
    QTest::keyClicks(child<QLineEdit>("contactsSearch"), QStringLiteral("  HAMBURG "));
    settle();
    // K-1002 is found through its city, stored in lower case as "hamburg".
    EXPECT_EQ(shownNumbers(), strings({"K-1002"}));
}

// The first click on a column sorts upwards and the second turns the order round. Case is ignored:
// by character code Zeta would come before beta, but the list gives Alpha, beta, Zeta.
TEST_F(ContactsScreenTest, HeaderClicksSortAndTheActionsHeaderDoesNothing) {
    add("K-1001", "CUSTOMER", "beta");
    add("K-1002", "CUSTOMER", "Alpha");
    add("K-1003", "CUSTOMER", "Zeta");
    open();
    clickHeader(3);
    EXPECT_EQ(m_screen->sortColumn(), 3);
    EXPECT_TRUE(header()->sortAscending());
    EXPECT_EQ(shownNumbers(), strings({"K-1002", "K-1001", "K-1003"}));
    clickHeader(3);
    EXPECT_FALSE(header()->sortAscending());
    EXPECT_EQ(shownNumbers(), strings({"K-1003", "K-1001", "K-1002"}));
    // Column 0 holds the row actions. Clicking its header leaves column 3 sorted downwards, as the
    // next three checks show.
    clickHeader(0);
    EXPECT_EQ(m_screen->sortColumn(), 3);
    EXPECT_FALSE(m_screen->sortAscending());
    EXPECT_EQ(shownNumbers(), strings({"K-1003", "K-1001", "K-1002"}));
}

// Two kinds of width are compared: columnWidths() holds unscaled values, where the limits apply,
// and the header's section sizes are those values times the current scale.
TEST_F(ContactsScreenTest, ColumnsScaleToTheAreaAndDragsStopAtTheLimits) {
    add("K-1001", "CUSTOMER", "Müller GmbH");
    m_window.resize(1000, 600);
    open();
    // 1333 is the sum of the default widths. A 1000 pixel window is narrower, and the columns are
    // not shrunk to fit, so the table scrolls sideways.
    EXPECT_EQ(header()->length(), 1333);
    EXPECT_GT(view()->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(view()->horizontalScrollBar()->isVisible());

    m_window.resize(2000, 600);
    settle();
    // In the wider window the columns grow to fill 1988 pixels, a scale of about 1.49. Column 6
    // goes from 225 to about 335.6, and the tolerance of 1 allows for whole pixels.
    EXPECT_EQ(header()->length(), 1988);
    const double scale = 1988.0 / 1333.0;
    EXPECT_NEAR(header()->sectionSize(6), 225 * scale, 1.0);

    // Far to the left stops at 62, far to the right at 520 (times the scale of the moment).
    QPoint strip = header()->dragStripCenter(3);
    // The drag is sent as press, move and release, all to the header's viewport, starting on the
    // strip that resizes column 3.
    QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, strip);
    QTest::mouseMove(header()->viewport(), strip - QPoint(600, 0));
    QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, strip - QPoint(600, 0));
    settle();
    EXPECT_EQ(m_screen->columnWidths()[3], 62);
    // Column 1 is the default sort column; had the press counted as a click, it would be 3 now.
    EXPECT_EQ(m_screen->sortColumn(), 1);  // a drag is no click
    strip = header()->dragStripCenter(0);
    QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, strip);
    QTest::mouseMove(header()->viewport(), strip + QPoint(900, 0));
    QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, strip + QPoint(900, 0));
    settle();
    EXPECT_EQ(m_screen->columnWidths()[0], 520);
    // The drags changed the sum of the widths and with it the scale, so the current one is asked
    // for instead of the value computed above.
    EXPECT_NEAR(header()->sectionSize(0), 520 * m_screen->columnScale(), 1.0);
    EXPECT_EQ(header()->length(), 1988);  // the table still fills the area

    child<QAbstractButton>("contactsResetWidths")->click();
    settle();
    EXPECT_EQ(m_screen->columnWidths(), ContactsTableLayout::defaultWidths());
}

// The selection is kept by id, not by row. A search that hides the contact hides the edit button
// too, but the id stays, and clearing the search brings the button back for the same contact.
TEST_F(ContactsScreenTest, SelectionFollowsTheSearchWithItsEditButton) {
    add("K-1001", "CUSTOMER", "Müller & Söhne");
    add("K-1002", "CUSTOMER", "Schmidt");
    open();
    auto* edit = child<QPushButton>("contactsEditButton");
    EXPECT_FALSE(edit->isVisible());
    clickRow(QStringLiteral("K-1001"));
    ASSERT_TRUE(m_screen->selectedId().has_value());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("Bearbeiten (K-1001)"));

    QTest::keyClicks(child<QLineEdit>("contactsSearch"), QStringLiteral("schmidt"));
    settle();
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(m_screen->selectedId().has_value());
    child<QLineEdit>("contactsSearch")->clear();
    settle();
    EXPECT_TRUE(edit->isVisible());
    // Looking the row up by number and by the selected id must lead to the same place.
    EXPECT_EQ(rowOf(QStringLiteral("K-1001")), model()->rowOfId(m_screen->selectedId()));
}

// The refusal comes after the question has been accepted, so the dialog still appears with its
// usual text and button. The contact then stays in the list and in the database, and no change is
// reported.
TEST_F(ContactsScreenTest, DeletingAContactInUseIsRefusedAndShown) {
    const qint64 used = add("K-1001", "CUSTOMER", "Müller GmbH");
    JournalEntry e;
    e.docNumber = QStringLiteral("BU-2025-0001");
    e.bookingDate = QStringLiteral("2025-06-01");
    e.documentDate = e.bookingDate;
    e.accountChannel = QStringLiteral("BANK");
    e.debitAccount = QStringLiteral("1200");
    e.creditAccount = QStringLiteral("8400");
    e.grossAmount = 119;
    e.netAmount = 100;
    e.taxAmount = 19;
    e.taxRate = 19;
    e.taxCase = QStringLiteral("STANDARD");
    e.description = QStringLiteral("Rechnung");
    // This link is what puts the contact in use; the entry's other values just make up a complete
    // booking of 100 net plus 19 tax.
    e.contactId = used;
    e.createdAt = QStringLiteral("2025-06-15T10:30:00.000");
    db().insertJournalEntry(e);
    open();

    QString title, text, confirmStyle;
    // Title, text and style are copied before the click on confirm, which ends the dialog.
    onNextDialog([&](QDialog* dialog) {
        title = dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text();
        text = dialog->findChild<QLabel*>(QStringLiteral("confirmText"))->text();
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmAccept"));
        confirmStyle = confirm->styleSheet();
        EXPECT_EQ(confirm->text(), QStringLiteral("Löschen"));
        confirm->click();
    });
    clickAction(QStringLiteral("K-1001"), ContactRowAction::Delete);
    settle();
    EXPECT_EQ(title, QStringLiteral("Kontakt löschen?"));
    EXPECT_EQ(text, QStringLiteral("Möchten Sie „K-1001 – Müller GmbH“ wirklich löschen?"));
    EXPECT_TRUE(confirmStyle.contains(QStringLiteral("#b91c1c")));
    EXPECT_TRUE(confirmStyle.contains(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(message(), QStringLiteral("Bad state: Kontakt wird bereits in Rechnungen oder "
                                        "Buchungen verwendet und darf nach GoBD nicht gelöscht "
                                        "werden."));
    EXPECT_EQ(shownNumbers(), strings({"K-1001"}));
    EXPECT_EQ(db().getContacts().size(), 1u);
    EXPECT_EQ(m_dataChanges, 0);
}

// Runs the same question three times on the selected contact: cancelled by button, dismissed with
// reject(), and accepted. The first two leave both contacts and a change count of 0, so the count
// of 1 at the end belongs to the accepted deletion alone.
TEST_F(ContactsScreenTest, DeletingTheSelectedContactClearsTheSelection) {
    add("K-1001", "CUSTOMER", "Müller GmbH");
    add("K-1002", "CUSTOMER", "Schmidt");
    open();
    clickRow(QStringLiteral("K-1001"));
    ASSERT_TRUE(child<QWidget>("contactsEditButton")->isVisible());

    // Cancelling, or closing the question without a button, deletes nothing.
    onNextDialog(
        [](QDialog* dialog) { buttonLabelled(dialog, QStringLiteral("Abbrechen"))->click(); });
    clickAction(QStringLiteral("K-1001"), ContactRowAction::Delete);
    settle();
    onNextDialog([](QDialog* dialog) { dialog->reject(); });
    clickAction(QStringLiteral("K-1001"), ContactRowAction::Delete);
    settle();
    EXPECT_EQ(db().getContacts().size(), 2u);
    EXPECT_EQ(m_dataChanges, 0);

    onNextDialog(
        [](QDialog* dialog) { buttonLabelled(dialog, QStringLiteral("Löschen"))->click(); });
    clickAction(QStringLiteral("K-1001"), ContactRowAction::Delete);
    settle();
    EXPECT_EQ(shownNumbers(), strings({"K-1002"}));
    // A deleted contact loses its selection for good, unlike one that a search merely hides.
    EXPECT_FALSE(m_screen->selectedId().has_value());
    EXPECT_FALSE(child<QWidget>("contactsEditButton")->isVisible());
    EXPECT_EQ(m_dataChanges, 1);
    EXPECT_EQ(lastAudit().value(QStringLiteral("action")).toString(), QStringLiteral("DELETE"));
}

// Dropping the table before open() makes the screen's own load fail. The screen then stays in its
// loading state, so the toolbar's new button remains hidden while the message gives the reason.
TEST_F(ContactsScreenTest, AFailedLoadKeepsTheProgressRingAndSaysWhy) {
    db().database().exec("DROP TABLE contacts");
    open();
    EXPECT_TRUE(m_screen->isLoading());
    EXPECT_TRUE(child<QWidget>("contactsSpinner")->isVisible());
    EXPECT_FALSE(child<QWidget>("contactsNewButton")->isVisible());
    // Only the prefix is compared; the full message is printed if the check fails.
    EXPECT_TRUE(message().startsWith(QStringLiteral("DatabaseException: ")))
        << message().toStdString();
}

}  // namespace
}  // namespace kassolto::test
