/*
 * Drives the bank tab from a semicolon-separated statement to journal entries and checks the
 * stages between. A test writes a file, lets parseBankCsv fill bankRows in the screen's shared
 * state, changes rows through the tab, its widgets or that state, and books the selected ones.
 * Outcomes are read back from the message bar, the row widgets, the database and the same state.
 * Rows already carry their match after parsing, so tests that need an invoice seed it before the
 * file is read. A second fixture adds a partly paid invoice to try payments that exceed what is
 * open.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "import_export_test_support.h"
#include "widgets/app_format.h"
#include "widgets/plain_tool_tip.h"
#include "widgets/status_chip.h"

namespace kassolto::test {
namespace {

// Seven lines follow the column header and five become rows: 31.02.2025 is no date and the Saldo
// line has no amount. Account data comes first, so the header has to be found on the second line.
// Rows count from 0 in file order: row 0 is the 119,00 payment, rows 1 and 3 are outgoing, row 2
// alone is dated 2024. Tests address rows by these indexes, so an inserted line shifts them.
const QByteArray kStatement =
    "Kontoauszug Girokonto;DE12\n"
    "Buchungstag;Auftraggeber/Empfänger;Verwendungszweck;Betrag\n"
    "02.06.2025;Kunde AG;Zahlung RE-2025-0001;119,00\n"
    "03.06.2025;Bürobedarf GmbH;Papier;-59,50\n"
    "20.12.2024;Altkunde;Nachzahlung;10,00\n"
    "04.06.2025;Stadtwerke;Strom;-80,00\n"
    "05.06.2025;Kunde B;Zahlung;50,00\n"
    "31.02.2025;Falsch;Datum;5,00\n"
    "Saldo;;;\n";

// Seeding is left to the single test and not done in a set-up step, because
// DirectBookingsRemoveExactlyTheBookedRows depends on there being no invoice for row 0 to match.
class BankTabTest : public ImportExportScreenTest {
  protected:
    // The invoice fits row 0 of kStatement in two ways: its number appears in the purpose and its
    // gross amount of 119 equals the payment. Changing either value changes the match type the
    // tests expect.
    void seedInvoice() {
        ContactRecord c;
        c.contactType = QStringLiteral("CUSTOMER");
        c.contactNumber = QStringLiteral("K-1001");
        c.companyName = QStringLiteral("Kunde AG");
        const qint64 contact = db().insertContact(c);
        SQLite::Statement q(db().database(),
                            "INSERT INTO invoices (doc_type, invoice_number, contact_id, issue_date, "
                            "due_date, status, net_amount, tax_amount, gross_amount) VALUES "
                            "('INVOICE', 'RE-2025-0001', ?, '2025-05-01', '2025-05-15', 'OPEN', "
                            "100, 19, 119)");
        // Where qint64 and std::int64_t are distinct 64-bit types, the cast selects the matching
        // bind overload; without it the call would be ambiguous there.
        q.bind(1, static_cast<std::int64_t>(contact));
        q.exec();
    }
};

// Follows one statement through loading, automatic matching and manual changes. Nothing is booked
// here, so the five rows must still be there at the end.
TEST_F(BankTabTest, StatementRowsMatchAndManualChoice) {
    seedInvoice();
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    // The answer for the file dialog has to be queued before the click, because the click is what
    // asks for a file.
    platform().openAnswers.push_back(writeFile(QStringLiteral("konto.csv"), kStatement));
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("loadBankButton")), Qt::LeftButton);
    // A reference to the live state: the checks after chooseInvoice and chooseCounterAccount see
    // the changed rows without fetching it again.
    const ImportExportState& s = screen.state();
    ASSERT_EQ(s.bankRows.size(), 5u);
    // Row 0 agrees in number and amount. A row that agrees in the amount alone gets AMOUNT, as the
    // overpayment tests show.
    EXPECT_EQ(s.bankRows[0].matchType, QStringLiteral("EXACT"));
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("bankFileLine"))->text(),
              QStringLiteral("Datei: konto.csv · 5 Umsätze (1 OPOS-Treffer) · 1 Zeilen ohne Betrag "
                             "übersprungen · 1 Zeilen mit ungültigem Datum übersprungen"));
    // Freshly parsed rows start out selected, including those without an invoice, hence 5 and not
    // 1.
    EXPECT_EQ(tab->findChild<QPushButton*>(QStringLiteral("bookBankButton"))->text(),
              QStringLiteral("5 ausgewählte Umsätze verbuchen"));
    // The matched row offers the invoice and hides the counter account.
    auto* invoices = tab->findChild<QComboBox*>(QStringLiteral("bankInvoice0"));
    ASSERT_NE(invoices, nullptr);
    EXPECT_EQ(invoices->currentText(), QStringLiteral("RE-2025-0001 · ") + AppFormat::eur(119.0) + QStringLiteral(" (Kunde AG)"));
    EXPECT_EQ(tab->findChild<QComboBox*>(QStringLiteral("bankCounter0")), nullptr);

    // An empty optional takes the invoice off the row, which turns it into a direct booking that
    // needs a counter account.
    tab->chooseInvoice(0, std::nullopt);
    EXPECT_EQ(s.bankRows[0].matchType, QStringLiteral("NONE"));
    // The state has changed at once, but the row's widgets are looked up only after pending events
    // have run, so that a deferred rebuild is finished.
    QApplication::processEvents();
    EXPECT_NE(tab->findChild<QComboBox*>(QStringLiteral("bankCounter0")), nullptr);
    // Row 4 is worth 50,00 against 119 open. A smaller amount is accepted as a manual match; only
    // paying more than is open is ruled out.
    tab->chooseInvoice(4, s.openInvoices.front().id);
    EXPECT_EQ(s.bankRows[4].matchType, QStringLiteral("MANUAL"));
    tab->chooseCounterAccount(1, QStringLiteral("4930"));
    EXPECT_EQ(s.bankRows[1].counterAccount, QStringLiteral("4930"));

    // The path is built but no file is written, so reading fails. A failed read must leave the
    // rows of the previous file in place.
    tab->parseBankCsv(filePath(QStringLiteral("missing.csv")));
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Datei konnte nicht gelesen werden: ")));
    EXPECT_EQ(s.bankRows.size(), 5u);
}

// Booking is all or nothing. Rows 0 and 1 could be booked, row 2 falls into the locked period, and
// the work done for the earlier rows has to be undone with it.
TEST_F(BankTabTest, ALockHitBooksNothingAndKeepsTheRows) {
    seedInvoice();
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    tab->parseBankCsv(writeFile(QStringLiteral("konto.csv"), kStatement));
    // The lock ends on 2024-12-31, so of the five rows only the one dated 20.12.2024 is refused.
    setLockedUntil(QStringLiteral("2024-12-31"));
    runAction([&] { tab->bookSelectedBankRows(); });
    ASSERT_TRUE(screen.state().bankRows[0].invoiceId);  // a payment before the refused row
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 0);
    // The invoice must be back to unpaid and OPEN. Counting journal entries alone would not show a
    // payment left behind on the invoice.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE paid_amount = 0 AND status = 'OPEN'"), 1);
    EXPECT_EQ(screen.state().bankRows.size(), 5u);
    // The refusal names the row it concerns.
    EXPECT_TRUE(barText().startsWith(QStringLiteral(
        "Fehler beim Verbuchen der Bankumsätze: Umsatz 20.12.2024 10,00\u00A0€: Bad state: "
        "GoBD-Sperre")))
        << barText().toStdString();
    EXPECT_TRUE(barText().endsWith(QStringLiteral(" (es wurde nichts verbucht.)")));
    // After a refusal the user must be able to deselect the row and try again, so the button may
    // not stay disabled.
    EXPECT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("bookBankButton"))->isEnabled());
    // Nothing was written, so no reload may be triggered.
    EXPECT_EQ(m_reloads, 0);
}

// No invoice is seeded, so row 0 becomes a direct booking although its purpose names an invoice
// number.
TEST_F(BankTabTest, DirectBookingsRemoveExactlyTheBookedRows) {
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    tab->parseBankCsv(writeFile(QStringLiteral("konto.csv"), kStatement));
    ImportExportState& s = screen.state();
    // Deselecting rows 2 and 4 leaves 0, 1 and 3 to book. The gaps show that rows are removed by
    // what was booked and not simply from the front.
    s.bankRows[2].selected = false;
    s.bankRows[4].selected = false;
    runAction([&] { tab->bookSelectedBankRows(); });
    EXPECT_EQ(barText(), QStringLiteral("Bank-Abgleich abgeschlossen: 0 Rechnung(en) ausgeglichen und "
                                        "3 Direktbuchung(en) erstellt."));
    // Five rows less three booked leaves Altkunde and Kunde B, still in file order.
    ASSERT_EQ(s.bankRows.size(), 2u);
    EXPECT_EQ(s.bankRows[0].name, QStringLiteral("Altkunde"));
    EXPECT_EQ(m_reloads, 1);
    // Ordering by id returns the entries in the order they were booked, which is the order of the
    // rows in the file.
    SQLite::Statement q(db().database(),
                        "SELECT doc_number, debit_account, credit_account, net_amount, tax_case, "
                        "description FROM journal_entries ORDER BY id");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "BU-2025-0001");
    EXPECT_EQ(q.getColumn(1).getString(), "1100");
    EXPECT_EQ(q.getColumn(2).getString(), "8400");
    // The statement amount is treated as gross: 119,00 at 19 percent tax gives 100,00 net.
    EXPECT_DOUBLE_EQ(q.getColumn(3).getDouble(), 100.0);
    EXPECT_EQ(q.getColumn(5).getString(), "Kunde AG – Zahlung RE-2025-0001");
    ASSERT_TRUE(q.executeStep());
    // Money going out swaps the sides: the bank account 1100 is credited and the expense account
    // debited. For the incoming row above, 1100 was the debit side.
    EXPECT_EQ(q.getColumn(1).getString(), "4930");
    EXPECT_EQ(q.getColumn(2).getString(), "1100");
}

// Three limits apply to the same text: 200 characters in the row, 1000 in the tooltip and 1000 in
// the booked description. The source has 300 and 400000 characters, so the name exceeds only the
// first limit.
TEST_F(BankTabTest, LongTextsArePreviewedCutAndBookedCut) {
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    const QByteArray name(300, 'n');
    const QByteArray purpose(400000, 'p');
    tab->parseBankCsv(writeFile(QStringLiteral("lang.csv"),
                                "Buchungstag;Name;Verwendungszweck;Betrag\n"
                                "02.06.2025;" +
                                    name + ";" + purpose +
                                    ";119,00\n"
                                    "03.06.2025;Kunde B;Zahlung;50,00\n"));
    ASSERT_EQ(screen.state().bankRows.size(), 2u);
    const QString ellipsis(QChar(0x2026));
    std::vector<QString> shown;
    std::vector<QString> tips;
    // Texts and tooltips are collected from whichever labels the row contains, so the test does
    // not depend on label names or their order.
    for (QLabel* label :
         tab->findChild<QWidget*>(QStringLiteral("bankRow0"))->findChildren<QLabel*>()) {
        shown.push_back(label->text());
        tips.push_back(label->toolTip());
    }
    const auto has = [](const std::vector<QString>& texts, const QString& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // The ellipsis counts towards the limit: 199 characters plus one make 200.
    EXPECT_TRUE(has(shown, QString(199, u'n') + ellipsis));
    EXPECT_TRUE(has(shown, QString(199, u'p') + ellipsis));
    // Imported text never as markup.
    EXPECT_TRUE(has(tips, plainToolTip(QString(300, u'n'))));
    // The tooltip has its own cut of 999 characters plus the ellipsis. The 300 characters of the
    // name fit and appear there in full.
    EXPECT_TRUE(has(tips, plainToolTip(QString(999, u'p') + ellipsis)));
    for (const QString& text : shown) EXPECT_LE(text.size(), 200);

    runAction([&] { tab->bookSelectedBankRows(); });
    EXPECT_EQ(barText(),
              QStringLiteral("Bank-Abgleich abgeschlossen: 0 Rechnung(en) ausgeglichen und "
                             "2 Direktbuchung(en) erstellt (1 Texte gekürzt)."));
    SQLite::Statement q(db().database(),
                        "SELECT length(description) FROM journal_entries ORDER BY id");
    // The first description is cut to 1000 characters. The second, "Kunde B – Zahlung", has 7 + 3
    // + 7 = 17 and stays whole, which is why the message counts one shortened text.
    for (int length : {1000, 17}) {
        ASSERT_TRUE(q.executeStep());
        EXPECT_EQ(q.getColumn(0).getInt(), length);
    }
}

// Books one matched and one direct row in the same run, so both counters in the message and both
// kinds of journal entry are covered.
TEST_F(BankTabTest, AMatchedRowPaysItsInvoice) {
    seedInvoice();
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    tab->parseBankCsv(writeFile(QStringLiteral("konto.csv"), kStatement));
    ImportExportState& s = screen.state();
    // Parsing preselects rows, so the selection is cleared first and then set to the two rows
    // under test: the invoice payment and the outgoing Stadtwerke row.
    for (auto& row : s.bankRows) row.selected = false;
    s.bankRows[0].selected = true;
    s.bankRows[3].selected = true;
    runAction([&] { tab->bookSelectedBankRows(); });
    EXPECT_EQ(barText(), QStringLiteral("Bank-Abgleich abgeschlossen: 1 Rechnung(en) ausgeglichen und "
                                        "1 Direktbuchung(en) erstellt."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE status = 'PAID' AND paid_amount = 119"), 1);
    // The payment and the direct booking create one journal entry apiece.
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 2);
    EXPECT_EQ(s.bankRows.size(), 3u);
    EXPECT_TRUE(s.openInvoices.empty());  // reloaded after the booking
}

// Waits until the rows are laid out in the scroll area.
void settleRows(ImportExportBankTab* tab) {
    auto* scroll = tab->findChild<QScrollArea*>(QStringLiteral("bankRowsScroll"));
    // A failed ASSERT leaves only this helper and not the calling test. A caller that uses the
    // scroll area therefore has to check its own pointer.
    ASSERT_NE(scroll, nullptr);
    // The last condition waits for the scroll bar to catch up with the content width. Until its
    // range is right, a position read or set by a test could be clamped to an outdated maximum.
    QTRY_VERIFY(scroll->widget()->minimumSizeHint().width() > 0 &&
                scroll->widget()->height() >= scroll->widget()->minimumSizeHint().height() &&
                scroll->widget()->width() >= scroll->widget()->minimumSizeHint().width() &&
                scroll->horizontalScrollBar()->maximum() ==
                    qMax(0, scroll->widget()->width() - scroll->viewport()->width()));
}

// A statement long enough to scroll both ways, with purposes of one and of several lines.
QByteArray longStatement() {
    QByteArray csv = "Buchungstag;Auftraggeber/Empfänger;Verwendungszweck;Betrag\n";
    const QByteArray purposes[] = {
        "Papier",
        "SEPA-Lastschrift Strom Abschlag Dezember Vertragskonto 4711-0815 Stadtwerke Nordhafen "
        "GmbH Mandatsreferenz ABC123456 Glaeubiger-ID DE98ZZZ09999999999"};
    // The index alternates the short, incoming rows (even) with the long, outgoing ones (odd). For
    // i = 1 the line is dated 02.06.2025, names Firma 1 and has the amount -51,00. With 24 rows
    // the day runs from 01 to 24 and stays valid for June.
    for (int i = 0; i < 24; ++i) {
        csv += QByteArray::number(i % 28 + 1).rightJustified(2, '0') + ".06.2025;Firma " +
               QByteArray::number(i) + ";" + purposes[i % 2] + ";" + (i % 2 ? "-" : "") +
               QByteArray::number(50 + i) + ",00\n";
    }
    return csv;
}

// Editing a row must not make the list jump. The position is compared after several kinds of
// change, once the layout has settled again.
TEST_F(BankTabTest, ChoicesInARowKeepTheListWhereItWas) {
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    tab->parseBankCsv(writeFile(QStringLiteral("lang.csv"), longStatement()));
    settleRows(tab);
    auto* scroll = tab->findChild<QScrollArea*>(QStringLiteral("bankRowsScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* across = scroll->horizontalScrollBar();
    QScrollBar* down = scroll->verticalScrollBar();
    // Both directions need something to scroll. With a maximum of 0 the position would be 0 before
    // and after, and the comparison would prove nothing.
    QTRY_VERIFY(across->maximum() > 0);
    QTRY_VERIFY(down->maximum() > 0);
    // The far right end is the sensitive spot: if the content became narrower even briefly, the
    // scroll bar would clamp its value and not return by itself.
    across->setValue(across->maximum());
    down->setValue(down->maximum() / 2);
    const int left = across->value();
    const int top = down->value();

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"counter account", [&] { tab->chooseCounterAccount(1, QStringLiteral("4930")); }},
        {"invoice taken away", [&] { tab->chooseInvoice(2, std::nullopt); }},
        {"none selected", [&] { tab->findChild<QPushButton*>(QStringLiteral("selectNoneButton"))->click(); }},
    };
    // The changes build on one another, as the rows are not parsed again in between. The expected
    // position stays the one taken before the first change, so small shifts cannot add up
    // unnoticed.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        settleRows(tab);
        EXPECT_EQ(across->value(), left);
        EXPECT_EQ(down->value(), top);
    }
}

TEST_F(BankTabTest, APurposeGetsTheHeightOfItsLines) {
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    tab->parseBankCsv(writeFile(QStringLiteral("lang.csv"), longStatement()));
    settleRows(tab);
    // Row 0 has the one-word purpose and row 1 the long one that has to wrap.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        auto* rowWidget = tab->findChild<QWidget*>(QStringLiteral("bankRow%1").arg(row));
        ASSERT_NE(rowWidget, nullptr);
        auto* purpose = rowWidget->findChild<QLabel*>(QStringLiteral("bankPurpose%1").arg(row));
        ASSERT_NE(purpose, nullptr);
        // heightForWidth gives the height the wrapped text needs at the width the label really
        // got. A smaller label would cut off its last lines.
        EXPECT_GE(purpose->height(), purpose->heightForWidth(purpose->width()));
        // Wide enough to be read, not a column of single words.
        EXPECT_GE(purpose->width(), 240);
        // The label's rectangle is translated into the row's coordinates, since its own geometry
        // is relative to its direct parent. The row must enclose it completely, or the text would
        // run into the next row.
        const QRect inRow(purpose->mapTo(rowWidget, QPoint(0, 0)), purpose->size());
        EXPECT_TRUE(rowWidget->rect().contains(inRow));
    }
}

// RE-2025-0005 over 114,15 with 50,00 paid: 64,15 open.
class BankOverpaymentTest : public BankTabTest {
  protected:
    // Returns the id of the new invoice so tests can compare or assign it. The id comes from the
    // last insert on this connection, so no other insert may come between exec and that call.
    qint64 seedPartlyPaid() {
        ContactRecord c;
        c.contactType = QStringLiteral("CUSTOMER");
        c.contactNumber = QStringLiteral("K-1002");
        c.companyName = c.name = QStringLiteral("Kunde");
        const qint64 contact = db().insertContact(c);
        SQLite::Statement q(db().database(),
                            "INSERT INTO invoices (doc_type, invoice_number, contact_id, issue_date, "
                            "due_date, status, net_amount, tax_amount, gross_amount, paid_amount) "
                            "VALUES ('INVOICE', 'RE-2025-0005', ?, '2025-05-01', '2025-05-15', "
                            "'PARTIAL', 105, 9.15, 114.15, 50)");
        q.bind(1, static_cast<std::int64_t>(contact));
        q.exec();
        return db().database().getLastInsertRowid();
    }
    // The caller supplies complete lines with their separators and line ends; only the column
    // header is added.
    static QByteArray statement(const QByteArray& rows) {
        return "Buchungstag;Auftraggeber;Verwendungszweck;Betrag\n" + rows;
    }
    // Pending events run first so that the chip of a rebuilt row is found and not its predecessor.
    // A row without a chip gives an empty string, which fails the comparison instead of crashing.
    QString chipText(ImportExportBankTab* tab, int row) {
        QApplication::processEvents();
        auto* chip = tab->findChild<StatusChip*>(QStringLiteral("bankChip%1").arg(row));
        return chip ? chip->label() : QString();
    }
    QStringList invoiceChoices(ImportExportBankTab* tab, int row) {
        QApplication::processEvents();
        QStringList items;
        auto* box = tab->findChild<QComboBox*>(QStringLiteral("bankInvoice%1").arg(row));
        // Entry 0 is left out, and of the others only the part before the first space is kept,
        // which is the invoice number. A missing box also gives an empty list, so callers cannot
        // tell it from a box without invoices.
        for (int i = 1; box && i < box->count(); ++i) items << box->itemText(i).section(u' ', 0, 0);
        return items;
    }
};

// The limit is the open amount of 64,15, not the gross amount of 114,15, and there is no tolerance
// above it: 64,16 is already too much.
TEST_F(BankOverpaymentTest, AnOverpayingRowIsNotProposedAndNotSelected) {
    const qint64 id = seedPartlyPaid();
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    tab->parseBankCsv(writeFile(QStringLiteral("konto.csv"),
                                statement("02.06.2025;Kunde;Zahlung RE-2025-0005;100,00\n"
                                          "03.06.2025;Kunde;Rest;64,16\n"
                                          "04.06.2025;Kunde;Rest;64,15\n")));
    const ImportExportState& s = screen.state();
    ASSERT_EQ(s.bankRows.size(), 3u);
    struct Expected {
        std::optional<qint64> invoice;
        const char* match;
        bool selected;
        QString chip;
    };
    // Row 0 names the invoice but would overpay it, so it is left unselected with a warning. Row 1
    // has no reference to an invoice and stays an ordinary selected direct booking. Row 2 equals
    // the open amount exactly.
    const Expected expected[] = {
        {std::nullopt, "NONE", false, QStringLiteral("Überzahlung (offen 64,15\u00A0€)")},
        {std::nullopt, "NONE", true, QStringLiteral("Sachkonto")},  // within 0,01, yet above
        {id, "AMOUNT", true, QStringLiteral("Betrag passt")},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.bankRows[size_t(i)].invoiceId, expected[i].invoice) << i;
        EXPECT_EQ(s.bankRows[size_t(i)].matchType, QString::fromLatin1(expected[i].match)) << i;
        EXPECT_EQ(s.bankRows[size_t(i)].selected, expected[i].selected) << i;
        EXPECT_EQ(chipText(tab, i), expected[i].chip) << i;
    }
    // The overpayment chip is wider than the chip column: it is shown whole, not cut.
    tab->show();
    auto* overpaid = tab->findChild<StatusChip*>(QStringLiteral("bankChip0"));
    ASSERT_NE(overpaid, nullptr);
    // The width is meaningful only once the chip has been shown and laid out.
    QTRY_VERIFY(overpaid->isVisible());
    EXPECT_GE(overpaid->width(), overpaid->sizeHint().width());
    // The manual list offers the invoice only to a row it can take, less what the selected
    // 64,15 row assigns already.
    EXPECT_EQ(invoiceChoices(tab, 0), QStringList());
    EXPECT_EQ(invoiceChoices(tab, 1), QStringList());
    EXPECT_EQ(invoiceChoices(tab, 2), QStringList({QStringLiteral("RE-2025-0005")}));
    tab->findChild<QCheckBox*>(QStringLiteral("bankRowCheck2"))->setChecked(false);
    EXPECT_EQ(invoiceChoices(tab, 1), QStringList());  // 64,16 still overpays
    // Parsing again replaces the rows. Now 30,00 and 40,00 both fit into 64,15 on their own, but
    // not together.
    tab->parseBankCsv(writeFile(QStringLiteral("klein.csv"),
                                statement("02.06.2025;Kunde;Teil;30,00\n"
                                          "03.06.2025;Kunde;Teil;40,00\n")));
    EXPECT_EQ(invoiceChoices(tab, 1), QStringList({QStringLiteral("RE-2025-0005")}));
    // Once row 0 claims 30,00, only 34,15 is left, too little for the 40,00 of row 1.
    tab->chooseInvoice(0, id);
    EXPECT_EQ(invoiceChoices(tab, 1), QStringList());  // 30 + 40 > 64,15
    // A row counts against the invoice only while it is selected. Clearing the check box frees its
    // 30,00 although the invoice is still assigned to it.
    tab->findChild<QCheckBox*>(QStringLiteral("bankRowCheck0"))->setChecked(false);
    EXPECT_EQ(invoiceChoices(tab, 1), QStringList({QStringLiteral("RE-2025-0005")}));
}

// The limit is enforced again when booking, independently of what the list of invoices offers.
TEST_F(BankOverpaymentTest, AnOverpaymentChosenAnywayIsRefusedNamingTheRow) {
    const qint64 id = seedPartlyPaid();
    ImportExportScreen& screen = open();
    ImportExportBankTab* tab = screen.bankTab();
    tab->parseBankCsv(writeFile(QStringLiteral("konto.csv"),
                                statement("01.06.2025;Stadtwerke;Strom;-80,00\n"
                                          "02.06.2025;Kunde;Zahlung RE-2025-0005;100,00\n")));
    ImportExportState& s = screen.state();
    ASSERT_EQ(s.bankRows.size(), 2u);
    // The list would not offer this invoice for 100,00, so the assignment is written straight into
    // the state to reach the check made during booking.
    s.bankRows[1].selected = true;
    s.bankRows[1].invoiceId = id;
    s.bankRows[1].matchType = QStringLiteral("MANUAL");
    runAction([&] { tab->bookSelectedBankRows(); });
    EXPECT_EQ(barText(),
              QStringLiteral("Fehler beim Verbuchen der Bankumsätze: Umsatz 02.06.2025 "
                             "100,00\u00A0€: Bad state: Der Betrag übersteigt den offenen Betrag "
                             "von 64,15 €. (es wurde nichts verbucht.)"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 0);  // the direct row neither
    // The 50 paid earlier must be unchanged, neither increased by the refused payment nor reset.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE paid_amount = 50"), 1);
    EXPECT_EQ(s.bankRows.size(), 2u);
}

// Produces a picture of the loaded tab for viewing and makes no checks of its own.
TEST_F(BankTabTest, ScreenshotBankTab) {
    seedInvoice();
    ImportExportScreen& screen = open();
    screen.bankTab()->parseBankCsv(writeFile(QStringLiteral("konto.csv"), kStatement));
    screenshot(QStringLiteral("import_export_bank.png"));
}

}  // namespace
}  // namespace kassolto::test
