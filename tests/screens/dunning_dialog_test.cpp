/*
 * Runs the dunning letter dialog from the invoices screen for one overdue invoice and checks the
 * files and bookings it leaves. Saving the letter must not touch the journal, while opening it
 * books the fee, once and only after the open has succeeded. A fake platform layer supplies the
 * save path and the result of opening, and records both kinds of call. The dialog is modal, so
 * openAndDo() runs the test's steps inside its event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "database/database_helper.h"
#include "models/clock.h"
#include "screens/invoices_screen.h"
#include "services/reporting_service.h"
#include "widgets/fake_platform_services.h"

namespace kassolto::test {
namespace {

// Decodes as UTF-8, so expected texts with umlauts compare correctly.
QString operator""_q(const char* s, std::size_t n) { return QString::fromUtf8(s, qsizetype(n)); }

// One invoice of 1000.00 due 30 days before today (2025-06-15).
class DunningDialogTest : public ::testing::Test {
  protected:
    DunningDialogTest()
        : m_clock(std::make_shared<FixedClock>(QDateTime(QDate(2025, 6, 15), QTime(9, 0)))),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        auto fake = std::make_unique<FakePlatformServices>();
        // The raw pointer is taken before ownership moves into install(), and is valid only while
        // this fake stays installed.
        m_fake = fake.get();
        PlatformServices::install(std::move(fake));
        ContactRecord c;
        c.contactNumber = QStringLiteral("K-1001");
        c.companyName = c.name = QStringLiteral("Muster GmbH");
        const qint64 contact = m_db->insertContact(c);
        InvoiceRecord r;
        r.invoiceNumber = QStringLiteral("RE-2025-0007");
        r.contactId = contact;
        r.issueDate = QStringLiteral("2025-05-01");
        // 15 days are left in May and 15 more pass in June, which makes the 30 days overdue.
        r.dueDate = QStringLiteral("2025-05-16");
        r.netAmount = 1000;
        r.grossAmount = 1000;
        m_db->saveInvoiceWithItems(false, r, {});
    }
    ~DunningDialogTest() override {
        // The screen holds a pointer to the database, so the window goes first, while both the
        // database and the fake still exist.
        m_window.reset();
        PlatformServices::install(nullptr);
        QApplication::processEvents();
    }

    void openAndDo(const std::function<void(QWidget*)>& inDialog) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        SectionArgs args;
        args.fiscalYear = 2025;
        args.db = m_db.get();
        args.onDataChanged = [this] { ++m_reloads; };
        auto* screen = new InvoicesScreen(args, m_window.get());
        screen->setGeometry(0, 0, 1280, 720);
        m_window->show();
        // Queued before the action, the timer fires inside the dialog's own event loop. Capturing
        // by reference works because runAction() does not return before the dialog is closed.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            inDialog(dialog);
            // Without this, a test step that leaves the dialog open would block runAction()
            // forever.
            if (dialog->isVisible()) dialog->close();
        });
        // The database holds a single invoice, so the first one listed is the one set up by the
        // constructor.
        screen->runAction(screen->listed().front(),
                          QStringLiteral("Zahlungserinnerung / Mahnung erstellen (DIN-5008-PDF)"));
    }

    QTemporaryDir m_root;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<QWidget> m_window;
    FakePlatformServices* m_fake = nullptr;
    int m_reloads = 0;
};

TEST_F(DunningDialogTest, SaveBooksNothingAndOpenBooksTheFeeOnce) {
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("letter.pdf"));
    m_fake->saveAnswers.push_back(target);
    m_fake->openResult = false;  // the first open fails: the retry must not book again
    openAndDo([&](QWidget* dialog) {
        // Index 2 is the level behind both the preset fee of 10.00 and the "Mahnung_2" in the
        // proposed file name.
        dialog->findChild<QComboBox*>(QStringLiteral("dunningLevel"))->setCurrentIndex(2);
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("dunningFee"))->text(), "10.00"_q);
        const QString dir = qEnvironmentVariable("KASSOLTO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) dialog->window()->grab().save(dir + QStringLiteral("/dunning_dialog.png"));
        dialog->findChild<QPushButton*>(QStringLiteral("dunningSave"))->click();
        ASSERT_EQ(m_fake->dialogs.size(), 1u);
        EXPECT_EQ(m_fake->dialogs[0].proposedName, "Mahnung_2_RE-2025-0007.pdf"_q);
        EXPECT_TRUE(QFile(target).size() > 0);
        // The letter is on disk by now, yet no fee has been booked.
        EXPECT_TRUE(m_db->getJournalEntries().empty());

        auto* print = dialog->findChild<QPushButton*>(QStringLiteral("dunningPrint"));
        print->click();
        // A failed open leaves the dialog up, so the same button can be pressed again.
        EXPECT_TRUE(dialog->isVisible());
        m_fake->openResult = true;
        print->click();
    });
    // The fake records the failed attempt too, so index 1 is the one that succeeded.
    ASSERT_EQ(m_fake->openedFiles.size(), 2u);
    EXPECT_TRUE(m_fake->openedFiles[1].contains(QStringLiteral("veltra_mahnung_")));
    EXPECT_TRUE(m_fake->openedFiles[1].endsWith(QStringLiteral("Mahnung_2_RE-2025-0007.pdf")));
    const std::vector<JournalEntry> entries = m_db->getJournalEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].creditAccount, "2700"_q);
    // The fee lands on the bank account the invoice's payments book on (1100 of the seeded
    // SKR03), not on a second one.
    m_db->recordInvoicePayment(QStringLiteral("BANK"), *entries[0].invoiceId,
                               QStringLiteral("2025-06-15"), 100);
    EXPECT_EQ(entries[0].debitAccount, m_db->getJournalEntries().front().debitAccount);
    EXPECT_EQ(entries[0].debitAccount, "1100"_q);
    EXPECT_DOUBLE_EQ(entries[0].grossAmount, 10.0);
    EXPECT_EQ(entries[0].description, "Mahngebühr zu Rechnung RE-2025-0007 (Muster GmbH)"_q);
    // Computed from the earlier copy, so the payment of 100 is not in it and the income is the fee
    // alone.
    const EuerResult euer =
        ReportingService::computeEuer(m_db->getAccounts(QStringLiteral("SKR03")), entries);
    EXPECT_DOUBLE_EQ(euer.totalIncomeNet, 10.0);
    // One save and two open attempts lead to a single reload; the payment went straight to the
    // database and does not count.
    EXPECT_EQ(m_reloads, 1);
}

}  // namespace
}  // namespace kassolto
