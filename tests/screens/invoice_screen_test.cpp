/*
 * Tests the invoices screen as a user works with it: row actions, sorting, search, payments, the
 * conversion of quotes and the editor for new documents. Records are normally saved straight into
 * the database before open() builds the screen, which then lists them. Payment dialog and editor
 * are modal, so each test plans its input with a zero timer before it starts the action; the timer
 * fires inside the event loop of the dialog. Afterwards the tests compare the list on screen, the
 * stored records and m_reloads, the number of data changes the screen reported.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "database/database_helper.h"
#include "main/kassolto_app.h"
#include "models/clock.h"
#include "screens/invoice_table_model.h"
#include "screens/invoices_screen.h"
#include "widgets/message_bar.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kassolto::test {
namespace {

// Short form for text with umlauts or the euro sign: "…"_q reads the source bytes as UTF-8.
QString operator""_q(const char* s, std::size_t n) { return QString::fromUtf8(s, qsizetype(n)); }

// The invoices screen in a 1280 x 720 window; today is 2025-06-15.
class InvoiceScreenTest : public ::testing::Test {
  protected:
    InvoiceScreenTest()
        : m_clock(std::make_shared<FixedClock>(QDateTime(QDate(2025, 6, 15), QTime(9, 0)))),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        // The database is opened before the contact is stored, and the contact exists before
        // save() links documents to it.
        m_db->database();
        ContactRecord c;
        c.contactNumber = QStringLiteral("K-1001");
        c.companyName = c.name = QStringLiteral("Muster GmbH");
        m_contact = m_db->insertContact(c);
    }
    ~InvoiceScreenTest() override {
        // The window is destroyed while the database still exists, as the members go only after
        // this body. The events still waiting are then handled.
        m_window.reset();
        QApplication::processEvents();
    }

    // Stores a document with one line of 100 net, 19 tax and 119 gross. The status is not worked
    // out from paid, so a caller has to pass both to match, such as 119 with PAID.
    qint64 save(const QString& type, const QString& number, const QString& due, double paid = 0,
                const QString& status = QStringLiteral("OPEN")) {
        InvoiceRecord r;
        r.docType = type;
        r.invoiceNumber = number;
        r.contactId = m_contact;
        r.issueDate = QStringLiteral("2025-05-01");
        r.dueDate = due;
        r.netAmount = 100;
        r.taxAmount = 19;
        r.grossAmount = 119;
        r.paidAmount = paid;
        r.status = status;
        InvoiceItemRecord item;
        item.description = QStringLiteral("Beratung");
        // The quantity is left at its default; unit price and line total are the same 100.
        item.unitPriceNet = item.lineNet = 100;
        item.lineTax = 19;
        item.lineGross = 119;
        return m_db->saveInvoiceWithItems(false, r, {item});
    }

    InvoicesScreen& open() {
        // Replacing the window also destroys an earlier screen, so pointers from before the call
        // must not be used again.
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        SectionArgs args;
        args.fiscalYear = 2025;
        args.db = m_db.get();
        args.onDataChanged = [this] { ++m_reloads; };
        m_screen = new InvoicesScreen(args, m_window.get());
        // The window has no layout, so the screen gets its size by hand.
        m_screen->setGeometry(0, 0, 1280, 720);
        m_window->show();
        // Handles the events caused by show(), so the screen is laid out before the test touches
        // it.
        QApplication::processEvents();
        return *m_screen;
    }

    // Reads the actions from column 9 of the row with this number. An unknown number gives an
    // empty list, just like a row without actions.
    QStringList actionsOf(const QString& number) {
        InvoiceTableModel* m = m_screen->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            if (m->invoiceAt(row).invoiceNumber == number) {
                return m->data(m->index(row, 9), InvoiceTableModel::ActionsRole).toStringList();
            }
        }
        return {};
    }

    // Returns a pointer into the list of the screen, or null if the number is not listed. An
    // action can refresh that list, so look the record up again afterwards.
    const InvoiceRecord* listed(const QString& number) {
        for (const InvoiceRecord& r : m_screen->listed())
            if (r.invoiceNumber == number) return &r;
        return nullptr;
    }

    // What the payment dialog showed when its confirm button was pressed.
    struct PaymentDialogOutcome {
        // Filled before the confirm button is pressed, so it is set both for a payment and for a
        // refusal.
        QStringList channels;
        bool stayedOpen = false;
        QString refusal;     // the red text inside the dialog
        QString keptAmount;  // the amount field after a refusal
    };

    // Fills the payment dialog once it is shown, then confirms it; a dialog that stays open
    // (a refusal) is then cancelled.
    PaymentDialogOutcome pay(const QString& number, const QString& amount, int channelIndex = 0) {
        // A copy, because the payment refreshes the list that listed() points into.
        const InvoiceRecord invoice = *listed(number);
        PaymentDialogOutcome outcome;
        // The captures by reference hold because runAction returns only after the dialog is
        // closed, and until then the local values of pay() exist.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test.
            ASSERT_NE(dialog, nullptr);
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("paymentAmount"));
            // The typed amount must replace the text already in the field, not be added to it.
            field->selectAll();
            QTest::keyClicks(field, amount);
            auto* channel = dialog->findChild<QComboBox*>(QStringLiteral("paymentChannel"));
            for (int i = 0; i < channel->count(); ++i) outcome.channels << channel->itemText(i);
            channel->setCurrentIndex(channelIndex);
            dialog->findChild<QPushButton*>(QStringLiteral("paymentConfirm"))->click();
            // An accepted payment closes the dialog during the click; if it is still visible, the
            // payment was refused.
            outcome.stayedOpen = dialog->isVisible();
            if (outcome.stayedOpen) {
                outcome.refusal = MessageBar::currentText(dialog);
                EXPECT_EQ(MessageBar::currentColor(dialog), MessageBar::errorColor());
                // Read before reject(), while the dialog still shows what the user typed.
                outcome.keptAmount = field->text();
                // Without this the dialog would stay open and runAction would never return.
                dialog->reject();
            }
        });
        // The action is chosen by its full label, the same text that actionsOf() returns, so a
        // changed label must be changed here too.
        m_screen->runAction(invoice, QStringLiteral("Zahlung verbuchen (erzeugt Journalbuchung)"));
        return outcome;
    }

    // The database is built from the folder and the clock, so both must stay declared before it.
    QTemporaryDir m_root;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<QWidget> m_window;
    InvoicesScreen* m_screen = nullptr;
    qint64 m_contact = 0;
    int m_reloads = 0;
};

TEST_F(InvoiceScreenTest, RowActionsFollowTypeAndState) {
    // Due one day before the fixed today and unpaid, so a reminder is offered.
    save(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), QStringLiteral("2025-06-14"));
    // Paid in full: neither a reminder nor a payment is left to offer.
    save(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0002"), QStringLiteral("2025-06-15"),
         119, QStringLiteral("PAID"));
    // Unpaid and past its date, but an incoming invoice: it can be paid, while no reminder is
    // written for it.
    save(QStringLiteral("INCOMING_INVOICE"), QStringLiteral("ER-2025-0001 (R-1)"),
         QStringLiteral("2025-06-01"));
    save(QStringLiteral("QUOTE"), QStringLiteral("AN-2025-0001"), QStringLiteral("2025-06-01"));
    // Already converted, so the conversion must not be offered a second time.
    save(QStringLiteral("QUOTE"), QStringLiteral("AN-2025-0002"), QStringLiteral("2025-06-01"), 0,
         QStringLiteral("CONVERTED"));
    open();
    const QString pdf = QStringLiteral("PDF anzeigen, speichern & drucken");
    const QString dun = QStringLiteral("Zahlungserinnerung / Mahnung erstellen (DIN-5008-PDF)");
    const QString conv = QStringLiteral("Angebot in Rechnung umwandeln");
    const QString pay = QStringLiteral("Zahlung verbuchen (erzeugt Journalbuchung)");
    const QString xr = QStringLiteral("XRechnung 3.0 XML prüfen & exportieren");
    EXPECT_EQ(actionsOf(QStringLiteral("RE-2025-0001")), QStringList({pdf, dun, pay, xr}));
    EXPECT_EQ(actionsOf(QStringLiteral("RE-2025-0002")), QStringList({pdf, xr}));
    EXPECT_EQ(actionsOf(QStringLiteral("ER-2025-0001 (R-1)")), QStringList({pdf, pay, xr}));
    EXPECT_EQ(actionsOf(QStringLiteral("AN-2025-0001")), QStringList({pdf, conv}));
    EXPECT_EQ(actionsOf(QStringLiteral("AN-2025-0002")), QStringList({pdf}));
    // The title counts the five documents of the three types together.
    EXPECT_EQ(m_screen->titleText(), "Rechnungen, Angebote & OPOS 2025 (5)"_q);

    // Default order by number descending; a tap on "Beleg-Nr." turns it round.
    EXPECT_EQ(m_screen->listed().front().invoiceNumber, "RE-2025-0002"_q);
    // The signal of the header is sent directly, which avoids working out the position of the
    // column on screen.
    emit m_screen->table()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(m_screen->listed().front().invoiceNumber, "AN-2025-0001"_q);

    // Typed in lower case: the search must ignore case, and only the incoming invoice contains
    // this text.
    QTest::keyClicks(m_screen->searchField(), QStringLiteral("er-2025"));
    EXPECT_EQ(m_screen->listed().size(), 1u);
}

TEST_F(InvoiceScreenTest, PaymentRecordsAndRefusalIsShown) {
    save(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), QStringLiteral("2025-06-30"));
    save(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0002"), QStringLiteral("2025-06-30"));
    open();
    // The comma is the decimal sign, so this is 50.50 out of 119.00, which leaves 68.50 open.
    const PaymentDialogOutcome first = pay(QStringLiteral("RE-2025-0001"), QStringLiteral("50,5"));
    EXPECT_FALSE(first.stayedOpen);
    // The labels name the accounts booked: the seeded SKR03's first bank and cash accounts.
    EXPECT_EQ(first.channels,
              QStringList({"Banküberweisung (1100)"_q, "Bar / Kasse (1000)"_q}));
    // The first entry returned is the payment just made; index 0 is the bank channel and so debits
    // 1100.
    EXPECT_EQ(m_db->getJournalEntries().front().debitAccount, "1100"_q);
    // Looked up after the payment, since the amount and the status have changed.
    const InvoiceRecord* paid = listed(QStringLiteral("RE-2025-0001"));
    ASSERT_NE(paid, nullptr);
    EXPECT_DOUBLE_EQ(paid->paidAmount, 50.5);
    EXPECT_EQ(paid->status, "PARTIAL"_q);
    // One payment makes one report to the main window.
    EXPECT_EQ(m_reloads, 1);

    pay(QStringLiteral("RE-2025-0002"), QStringLiteral("1.234,56"), 1);  // unreadable: all of it
    EXPECT_EQ(listed(QStringLiteral("RE-2025-0002"))->status, "PAID"_q);
    // Index 1 is the cash channel, so the entry debits 1000 instead of 1100.
    EXPECT_EQ(m_db->getJournalEntries().front().accountChannel, "CASH"_q);
    EXPECT_EQ(m_db->getJournalEntries().front().debitAccount, "1000"_q);

    // Refusals show inside the dialog, which stays open with the input kept.
    struct Refusal {
        const char* amount;
        const char* text;
        bool locked;
    };
    // The first case fails on the amount alone: 119.00 - 50.50 = 68.50 is open and 100 is more.
    // The second stays below that with 10, so only the locked period can refuse it: the booking
    // date 2025-06-15 lies before the end of the lock.
    const Refusal refusals[] = {
        {"100", "Bad state: Der Betrag übersteigt den offenen Betrag von 68,50 €.", false},
        {"10", "Bad state: GoBD-Sperre: Buchungsdatum (2025-06-15) liegt im festgeschriebenen "
               "Zeitraum bis 2025-12-31.", true},
    };
    for (const Refusal& r : refusals) {
        CompanySettings s = m_db->getCompanySettings();
        // An empty date lifts the lock again, so each case has just one reason to be refused.
        s.lockedUntilDate = r.locked ? QStringLiteral("2025-12-31") : QString();
        // Saved while the screen is already open, so the payment has to use the current settings
        // and not those from the start.
        m_db->saveCompanySettings(s);
        const PaymentDialogOutcome refused =
            pay(QStringLiteral("RE-2025-0001"), QString::fromLatin1(r.amount));
        EXPECT_TRUE(refused.stayedOpen) << r.amount;
        EXPECT_EQ(refused.refusal, QString::fromUtf8(r.text));
        EXPECT_EQ(refused.keptAmount, QString::fromLatin1(r.amount));
        // The message belongs to the dialog; the bar of the screen behind it stays empty.
        EXPECT_EQ(MessageBar::currentText(m_screen), QString());
        EXPECT_DOUBLE_EQ(listed(QStringLiteral("RE-2025-0001"))->paidAmount, 50.5);
        // Still the two entries of the accepted payments: a refusal books nothing, and the report
        // count stays at 2 as well.
        EXPECT_EQ(m_db->getJournalEntries().size(), 2u);
        EXPECT_EQ(m_reloads, 2);
    }
}

TEST_F(InvoiceScreenTest, QuoteConversionListsTheNewInvoice) {
    save(QStringLiteral("QUOTE"), QStringLiteral("AN-2025-0001"), QStringLiteral("2025-06-30"));
    open();
    m_screen->runAction(*listed(QStringLiteral("AN-2025-0001")),
                        QStringLiteral("Angebot in Rechnung umwandeln"));
    // The new invoice gets the first number of the year, because only a quote was stored before.
    ASSERT_NE(listed(QStringLiteral("RE-2025-0001")), nullptr);
    // The quote stays in the list and only changes its status.
    EXPECT_EQ(listed(QStringLiteral("AN-2025-0001"))->status, "CONVERTED"_q);
    EXPECT_EQ(m_reloads, 1);
}

TEST_F(InvoiceScreenTest, EditorSavesInvoiceAndQuoteThenTheQuoteConverts) {
    open();
    // Opens the editor, fills two lines and saves. The input is planned first, because openEditor
    // blocks until the dialog closes; that is also why the captured arguments are still valid when
    // the timer fires.
    auto typeInvoice = [&](const QString& docType, const QString& shot) {
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // Searches by object name at each use, so no pointer is kept while a line is added.
            auto edit = [&](const QString& name) { return dialog->findChild<QLineEdit*>(name); };
            QTest::keyClicks(edit(QStringLiteral("lineDesc0")), QStringLiteral("Beratung"));
            // The field starts with a value, and without clearing it the typed digit would be
            // added to that.
            edit(QStringLiteral("lineQty0"))->clear();
            QTest::keyClicks(edit(QStringLiteral("lineQty0")), QStringLiteral("2"));
            edit(QStringLiteral("linePrice0"))->clear();
            QTest::keyClicks(edit(QStringLiteral("linePrice0")), QStringLiteral("19,99"));
            dialog->findChild<QPushButton*>(QStringLiteral("editorAddLine"))->click();
            // Lets the new line be built and shown before keys are sent to it.
            QApplication::processEvents();
            // A price that cannot be read counts as 0, so this line must not change the total.
            QTest::keyClicks(edit(QStringLiteral("linePrice1")), QStringLiteral("abc"));
            // 2 x 19,99 = 39,98 net; 19 % of it is 7,5962, rounded to 7,60, which gives 47,58.
            EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("editorTotals"))
                            ->text()
                            .contains(QStringLiteral("47,58")));
            // An empty path means that no picture is wanted.
            if (!shot.isEmpty()) dialog->window()->grab().save(shot);
            dialog->findChild<QPushButton*>(QStringLiteral("editorSave"))->click();
        });
        m_screen->openEditor(docType);
    };
    const QString dir = qEnvironmentVariable("KASSOLTO_SCREENSHOT_DIR");
    typeInvoice(QStringLiteral("INVOICE"),
                dir.isEmpty() ? QString() : dir + QStringLiteral("/invoice_editor.png"));
    const InvoiceRecord* invoice = listed(QStringLiteral("RE-2025-0001"));
    ASSERT_NE(invoice, nullptr);
    // The stored total must equal the one the editor showed before saving.
    EXPECT_DOUBLE_EQ(invoice->grossAmount, 47.58);
    EXPECT_EQ(invoice->einvoiceFormat, "XRECHNUNG_3.0"_q);
    const auto items = m_db->getInvoiceItems(*invoice->id);
    // The line with the unreadable price is stored too, not dropped.
    ASSERT_EQ(items.size(), 2u);
    // No description was typed for the second line, so it gets a name made from its position.
    EXPECT_EQ(items[1].description, "Position 2"_q);
    EXPECT_DOUBLE_EQ(items[1].unitPriceNet, 0);

    typeInvoice(QStringLiteral("QUOTE"), QString());
    ASSERT_NE(listed(QStringLiteral("AN-2025-0001")), nullptr);
    m_screen->runAction(*listed(QStringLiteral("AN-2025-0001")),
                        QStringLiteral("Angebot in Rechnung umwandeln"));
    // The quote becomes number 0002, because the invoice typed first already took 0001.
    ASSERT_NE(listed(QStringLiteral("RE-2025-0002")), nullptr);
    EXPECT_DOUBLE_EQ(listed(QStringLiteral("RE-2025-0002"))->grossAmount, 47.58);
    // The saved invoice, the saved quote and the conversion are reported once each.
    EXPECT_EQ(m_reloads, 3);
}

TEST_F(InvoiceScreenTest, EditorShowsALabelOverEveryField) {
    struct Case {
        const char* field;
        const char* label;
    };
    // Object names and expected labels. The entries ending in 1 exist only after a second line has
    // been added.
    const std::vector<Case> cases = {
        {"editorCustomer", "Kunde / Rechnungsempfänger *"},
        {"editorLeitweg", "Leitweg-ID / Referenz (BT-10)"},
        {"lineDesc0", "Leistungsbeschreibung / Artikel"},
        {"lineQty0", "Menge"},
        {"lineUnit0", "Einheit"},
        {"linePrice0", "Einzel Netto (€)"},
        {"lineRate0", "USt"},
        {"lineQty1", "Menge"},  // every line, not only the first
        {"lineRate1", "USt"},
        {"editorTerms", "Zahlungsbedingungen / Steuerhinweis"},
    };
    open();
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Creates the second line that the entries ending in 1 need.
        dialog->findChild<QPushButton*>(QStringLiteral("editorAddLine"))->click();
        QApplication::processEvents();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            auto* field = dialog->findChild<QWidget*>(QString::fromLatin1(c.field));
            // Checked before use, so a renamed field fails with its name from the trace instead of
            // a crash.
            ASSERT_NE(field, nullptr);
            QLabel* label = nullptr;
            for (auto* candidate : dialog->findChildren<QLabel*>()) {
                // The label is found through its buddy, the link Qt uses to move the focus to a
                // field, so the text must be tied to the field and not just stand near it.
                if (candidate->buddy() == field) label = candidate;
            }
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromUtf8(c.label));
            EXPECT_TRUE(label->isVisible());
            // Above its field, not beside it.
            const QPoint labelAt = label->mapTo(dialog, QPoint(0, label->height()));
            // Both points are converted to dialog coordinates, since label and field may have
            // different parents.
            const QPoint fieldAt = field->mapTo(dialog, QPoint(0, 0));
            // The lower edge of the label must not reach below the upper edge of the field, and
            // the left edges may differ by 2 pixels at most.
            EXPECT_LE(labelAt.y(), fieldAt.y());
            EXPECT_LE(std::abs(labelAt.x() - fieldAt.x()), 2);
        }
        // Ends the modal dialog; without it openEditor would not return.
        dialog->close();
    });
    m_screen->openEditor(QStringLiteral("INVOICE"));
}

// Deleting a line rebuilds the lines; the dialog leaves nothing behind once it is closed
// (LeakSanitizer checks that in the sanitizer build).
TEST_F(InvoiceScreenTest, EditorDeletesALineAndLeavesNothingBehind) {
    open();
    // Opened three times, so the editor must also work after an earlier one was closed.
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto edit = [&](int line) {
                return dialog->findChild<QLineEdit*>(QStringLiteral("lineDesc%1").arg(line));
            };
            dialog->findChild<QPushButton*>(QStringLiteral("editorAddLine"))->click();
            // The editor starts with one line, so two clicks make three: 0, 1 and 2.
            dialog->findChild<QPushButton*>(QStringLiteral("editorAddLine"))->click();
            edit(0)->setText(QStringLiteral("eins"));
            edit(1)->setText(QStringLiteral("zwei"));
            edit(2)->setText(QStringLiteral("drei"));
            // Removes the middle line, so "drei" moves from index 2 to index 1 and the name
            // lineDesc2 must disappear.
            dialog->findChild<QToolButton*>(QStringLiteral("lineDelete1"))->click();
            QApplication::processEvents();
            // processEvents does not reliably carry out deleteLater inside a nested loop, so these
            // deletions are forced; otherwise an old field could still be found by its name.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(edit(0)->text(), QStringLiteral("eins"));
            EXPECT_EQ(edit(1)->text(), QStringLiteral("drei"));
            EXPECT_EQ(edit(2), nullptr);
            // Closes without saving, which the check after the loop relies on.
            qobject_cast<QDialog*>(dialog)->reject();
        });
        m_screen->openEditor(QStringLiteral("INVOICE"));
        QApplication::processEvents();
        // The same for whatever the closed dialog left for later deletion, so it does not count as
        // a leak.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Three rejected editors stored no invoice, so the first number of the year is still free.
    EXPECT_EQ(listed(QStringLiteral("RE-2025-0001")), nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // Returns a value other than 0 if leaks were found and lets the program go on, so the test
    // reports them as a normal failure.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_F(InvoiceScreenTest, Screenshot) {
    const QString dir = qEnvironmentVariable("KASSOLTO_SCREENSHOT_DIR");
    // Runs only on request: without the folder there is no place for the picture.
    if (dir.isEmpty()) GTEST_SKIP() << "KASSOLTO_SCREENSHOT_DIR not set";
    save(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0001"), QStringLiteral("2025-06-14"));
    // The paid amounts match the status by hand: 119 of 119 is PAID, and 50 of 119 below is
    // PARTIAL.
    save(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0002"), QStringLiteral("2025-06-30"),
         119, QStringLiteral("PAID"));
    save(QStringLiteral("INVOICE"), QStringLiteral("RE-2025-0003"), QStringLiteral("2025-06-30"),
         50, QStringLiteral("PARTIAL"));
    save(QStringLiteral("INCOMING_INVOICE"), QStringLiteral("ER-2025-0001 (R-4711)"),
         QStringLiteral("2025-07-01"));
    save(QStringLiteral("QUOTE"), QStringLiteral("AN-2025-0001"), QStringLiteral("2025-07-01"));
    // Applied before the screen is built. The cast needs the test program to run with a
    // QApplication, not just a QCoreApplication.
    KassoltoApp::applyTheme(*static_cast<QApplication*>(QCoreApplication::instance()));
    open();
    // Gives the event loop 50 ms to lay out and paint before the window is captured.
    QTest::qWait(50);
    m_window->grab().save(dir + QStringLiteral("/invoices_screen.png"));
}

}  // namespace
}  // namespace kassolto
