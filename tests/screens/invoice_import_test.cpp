/*
 * Tests the import of electronic invoices through the invoices screen, from the file dialog to the
 * stored records. The import helper queues a path in the fake platform services, plans the answer
 * to the check dialog and then starts the import, which blocks until that dialog is closed. The
 * tests compare the number of contacts and invoices before and after. Each test has its own
 * database in a temporary folder, with the clock fixed at 2025-06-15.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../services/einvoice_test_support.h"
#include "database/database_helper_p.h"
#include "models/clock.h"
#include "screens/invoices_screen.h"
#include "database/sql_util.h"
#include "support/test_support.h"
#include "widgets/fake_platform_services.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

class InvoiceImportTest : public ::testing::Test {
  protected:
    InvoiceImportTest()
        : m_clock(std::make_shared<FixedClock>(QDateTime(QDate(2025, 6, 15), QTime(9, 0)))),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        // The raw pointer is kept because install takes over ownership, while the tests still have
        // to queue answers. The fake is in place before the screen is built.
        auto fake = std::make_unique<FakePlatformServices>();
        m_fake = fake.get();
        PlatformServices::install(std::move(fake));
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        SectionArgs args;
        args.fiscalYear = 2025;
        args.db = m_db.get();
        args.onDataChanged = [this] { ++m_reloads; };
        m_screen = new InvoicesScreen(args, m_window.get());
        m_screen->setGeometry(0, 0, 1280, 720);
        m_window->show();
    }
    ~InvoiceImportTest() override {
        // The window goes first, while the services and the database used by its screen are still
        // there.
        m_window.reset();
        PlatformServices::install(nullptr);
        QApplication::processEvents();
    }

    // Imports the file; confirm decides the answer in the check dialog.
    void import(const QString& path, bool confirm = true) {
        m_fake->openAnswers.push_back(path);
        // The timer is set before the import because the check dialog blocks in its own event
        // loop; the timer fires inside that loop and presses the button.
        QTimer::singleShot(0, [confirm] {
            QWidget* dialog = QApplication::activeModalWidget();
            // A file that cannot be read may bring up no dialog, and then there is nothing to
            // answer.
            if (!dialog) return;
            if (confirm) {
                dialog->findChild<QPushButton*>(QStringLiteral("importConfirm"))->click();
            } else {
                dialog->close();
            }
        });
        m_screen->importEInvoice();
    }

    QTemporaryDir m_root;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<QWidget> m_window;
    InvoicesScreen* m_screen = nullptr;
    FakePlatformServices* m_fake = nullptr;
    int m_reloads = 0;
};

TEST_F(InvoiceImportTest, OracleFilesBecomeIncomingInvoicesAndReuseTheSupplier) {
    if (!haveOracles()) GTEST_SKIP() << "oracles not found";
    struct Case {
        const char* file;
    };
    // One plain XML file and one PDF, so both ways of delivering an invoice are covered.
    for (const Case& c : {Case{"instances/ubl/01.01a-INVOICE_ubl.xml"},
                          Case{"pdf/MustangBeispiel20221026.pdf"}}) {
        SCOPED_TRACE(c.file);
        const QString path = oracle(QString::fromUtf8(c.file));
        // Counted anew for each file, because the second file starts with the records of the
        // first.
        const size_t contacts = m_db->getContacts().size();
        const size_t invoices = m_db->getInvoices().size();

        import(path, false);  // cancelled: nothing stored
        EXPECT_EQ(m_db->getInvoices().size(), invoices);
        EXPECT_EQ(m_db->getContacts().size(), contacts);

        import(path);
        EXPECT_EQ(m_db->getContacts().size(), contacts + 1);
        // An ASSERT, since front() on the next line needs a list that is not empty.
        ASSERT_EQ(m_db->getInvoices().size(), invoices + 1);
        const InvoiceRecord stored = m_db->getInvoices().front();
        EXPECT_EQ(stored.docType, QStringLiteral("INCOMING_INVOICE"));
        // Only the prefix of the number is checked, as the count goes on from file to file.
        EXPECT_TRUE(stored.invoiceNumber.startsWith(QStringLiteral("ER-2025-"))) << stored.invoiceNumber.toStdString();
        // The XML of the invoice is kept with the record, also when it came from a PDF.
        EXPECT_FALSE(stored.einvoiceXml.isEmpty());

        import(path);  // the second import finds the supplier
        // The contact count stays at one more than before the file, while the same invoice is
        // stored a second time.
        EXPECT_EQ(m_db->getContacts().size(), contacts + 1);
        EXPECT_EQ(m_db->getInvoices().size(), invoices + 2);
    }
    const qint64 archived = m_db->read([](SQLite::Database& d) {
        // COUNT(*) returns one row even for an empty table, so the result can be used without a
        // check.
        return sql::queryFirst(d, "SELECT COUNT(*) AS n FROM documents")->value(u"n").toLongLong();
    });
    // Two files with two confirmed imports each make 4; the cancelled ones archived nothing.
    EXPECT_EQ(archived, 4);
}

TEST_F(InvoiceImportTest, ReaderFailureIsShownAndStoresNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kaputt.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The tags are never closed, so the XML parser has to refuse the content.
    f.write("<Invoice><unclosed>");
    // Closed before the import so that the bytes are on disk when the reader opens the file.
    f.close();
    import(path);
    EXPECT_TRUE(MessageBar::currentText(m_screen).startsWith(
        QStringLiteral("E-Rechnungs-Import fehlgeschlagen: FormatException: ")))
        << MessageBar::currentText(m_screen).toStdString();
    EXPECT_TRUE(m_db->getInvoices().empty());
    EXPECT_TRUE(m_db->getContacts().empty());
}

}  // namespace
}  // namespace kassolto
