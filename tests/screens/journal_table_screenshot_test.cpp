/*
 * Fills the card with 36 sample bookings and saves five PNG pictures: the table at its left and
 * right end, the edit dialog, the period close dialog and the confirmation of a reversal. The
 * bookings are computed from the loop index, so each run shows the same rows. The dialogs are
 * opened by clicks on rows whose lock state fits the action, grabbed by a handler armed beforehand
 * and rejected, so the next picture starts from unchanged data.
 */
#include <QDir>
#include <QScrollBar>

#include "screens/journal_table_test_support.h"
#include "theme/app_theme.h"

namespace kassolto::test {
namespace {

// Not a check: saves a picture of the card with a few dozen bookings to look at, when
// KASSOLTO_SCREENSHOT_DIR names a folder.
TEST_F(JournalTableCardTest, ScreenshotWithAFewDozenBookings) {
    // An unset variable and an empty one both give an empty string, and both skip the test.
    const QString folder = qEnvironmentVariable("KASSOLTO_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KASSOLTO_SCREENSHOT_DIR not set";
    AppTheme::lightTheme().apply(*qApp);
    struct Line {
        const char* debit;
        const char* credit;
        const char* channel;
        const char* text;
        double gross;
        const char* taxCase;
    };
    const Line lines[] = {
        {"1200", "8400", "BANK", "Rechnung 2025-014 Webdesign Müller GmbH", 2380, "STANDARD"},
        {"4930", "1200", "BANK", "Büromaterial Druckerpapier", 59.90, "STANDARD"},
        {"4210", "1200", "BANK", "Miete Büro Juni", 950, "EXEMPT"},
        {"1000", "8400", "CASH", "Barverkauf Ladentheke", 119, "STANDARD"},
        {"4920", "1200", "BANK", "Telefon / Internet Mai", 49.99, "STANDARD"},
        {"4910", "1000", "CASH", "Briefmarken", 17, "EXEMPT"},
        {"1000", "1200", "GENERAL", "Geldtransit Kasse an Bank", 500, "EXEMPT"},
        {"3400", "1200", "BANK", "Wareneinkauf Großhandel Schneider KG", 1785, "STANDARD"},
    };
    // Six bookings fall in each month from January (i = 0 to 5) to June (i = 30 to 35). The day
    // stays between 1 and 28, so it also exists in February: i = 6 gives 30 % 28 + 1 = 3. Each
    // third booking, from i = 0 on, stays open, which makes 12 open and 24 locked.
    for (int i = 0; i < 36; ++i) {
        const Line& l = lines[i % 8];
        JournalEntry e =
            booking(QStringLiteral("BU-2025-%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                    QStringLiteral("2025-%1-%2")
                        .arg(1 + i / 6, 2, 10, QLatin1Char('0'))
                        .arg(1 + (i * 5) % 28, 2, 10, QLatin1Char('0')),
                    QString::fromLatin1(l.channel), i % 3 != 0, l.gross, QString::fromUtf8(l.text));
        e.debitAccount = QString::fromLatin1(l.debit);
        e.creditAccount = QString::fromLatin1(l.credit);
        e.taxCase = QString::fromLatin1(l.taxCase);
        const double rate = e.taxCase == QLatin1String("STANDARD") ? 19 : 0;
        e.taxRate = rate;
        // booking() sets net and tax for 119 only, so both are replaced. Net is rounded to cents
        // and tax is the rest, so the two add up to gross: 59.90 gives 50.34 and 9.56, while an
        // EXEMPT line keeps its full gross as net.
        e.netAmount = QString::number(l.gross / (1 + rate / 100), 'f', 2).toDouble();
        e.taxAmount = QString::number(l.gross - e.netAmount, 'f', 2).toDouble();
        add(e);
    }
    reload();
    showWindow();
    settle(50);
    // Row 2 is selected and the mouse rests on row 4, so one picture shows both states.
    m_card->selectEntry(model()->entryAt(2).id);
    QTest::mouseMove(view()->viewport(), view()->visualRect(model()->index(4, 4)).center());
    settle(50);
    const QString path = QDir(folder).filePath(QStringLiteral("journal_table_card.png"));
    ASSERT_TRUE(m_window.grab().save(path, "PNG"));
    // And the right end with the action column.
    view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum());
    settle(50);
    ASSERT_TRUE(m_window.grab().save(
        QDir(folder).filePath(QStringLiteral("journal_table_card_right.png")), "PNG"));

    // The two dialogs, grabbed while they are open and then cancelled.
    const auto grabDialog = [&](const char* name) {
        // Captures by value, because the handler runs after grabDialog() has returned.
        onNextDialog([folder, name](QDialog* dialog) {
            settle(50);
            dialog->grab().save(QDir(folder).filePath(QString::fromLatin1(name)), "PNG");
            dialog->reject();
        });
    };
    grabDialog("journal_edit_dialog.png");
    // BU-2025-0034 comes from i = 33, which is divisible by 3, so it is open and can be edited.
    const int open = rowOf(QStringLiteral("BU-2025-0034"));
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {},
                       view()->visualRect(model()->index(open, 4)).center());
    settle();
    grabDialog("period_close_dialog.png");
    child<QAbstractButton>("journalTableCloseChip")->click();
    settle();
    grabDialog("confirm_reverse.png");
    // BU-2025-0035 comes from i = 34 and is locked, unlike the row edited above.
    clickAction(QStringLiteral("BU-2025-0035"), JournalRowAction::Reverse);
}

}  // namespace
}  // namespace kassolto::test
