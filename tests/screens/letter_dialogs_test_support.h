/*
 * Sets up what a letter flow needs and lets a test operate its dialogs. SetUp() stores the
 * contact, then the invoice that refers to its id, and keeps copies of both with their ids;
 * context() hands these to the flow. The invoice line exists in memory only and reaches the flow
 * through the loadItems callback. A test calls whenShown() before it starts the flow, because a
 * modal dialog blocks the caller until the step has closed it.
 */
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>

#include "database/database_helper_p.h"
#include "screens/invoice_letter_context.h"
#include "support/test_support.h"
#include "widgets/fake_platform_services.h"

namespace kassolto::test {

// A storage fixture with a company, a customer and one stored invoice, and a fake platform.
class LetterDialogTest : public StorageTest {
  protected:
    void SetUp() override {
        // Temporary letters land in a folder of this test only.
        m_oldTmp = qgetenv("TMPDIR");
        // QDir::temp() follows TMPDIR on Unix, so this must come before the flow creates a folder
        // and before tempFolders() looks for one.
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        m_host.resize(1280, 720);
        m_host.show();
        ContactRecord c;
        c.contactNumber = QStringLiteral("K-1001");
        c.companyName = QStringLiteral("Stadtwerke Beispielstadt");
        c.street = QStringLiteral("Am Markt 1");
        c.zipCode = QStringLiteral("14774");
        c.city = QStringLiteral("Brandenburg an der Havel");
        // The id must be known before the copy to m_contact and before the invoice refers to it.
        // The name is set only after the insert, so just the copy in memory carries it.
        c.id = db().insertContact(c);
        c.name = c.companyName;
        m_contact = c;
        m_invoice.invoiceNumber = QStringLiteral("RE-2025-0007");
        m_invoice.contactId = *c.id;
        m_invoice.issueDate = QStringLiteral("2025-06-01");
        m_invoice.dueDate = QStringLiteral("2025-06-15");
        m_invoice.netAmount = 100;
        m_invoice.taxAmount = 19;
        m_invoice.grossAmount = 119;
        m_invoice.id = insertInvoiceRow(m_invoice);
        // Matches the invoice totals: 100 net and 19 tax make 119 gross.
        InvoiceItemRecord line;
        line.description = QStringLiteral("Beratung");
        line.unitPriceNet = 100;
        line.lineNet = 100;
        line.lineTax = 19;
        line.lineGross = 119;
        m_items = {line};
    }

    // The environment belongs to the whole process. Without this, later tests would be sent to a
    // folder that is deleted with this fixture.
    void TearDown() override { qputenv("TMPDIR", m_oldTmp); }

    qint64 insertInvoiceRow(const InvoiceRecord& invoice) {
        return db().write([&](SQLite::Database& d) {
            // The bind numbers start at 1 and follow the column list, so 3 is contact_id and 10 is
            // paid_amount; a new column shifts those after it. The id in the passed record is
            // ignored, and the new one is returned.
            SQLite::Statement insert(d,
                                     "INSERT INTO invoices (doc_type, invoice_number, contact_id, issue_date, "
                                     "due_date, status, net_amount, tax_amount, gross_amount, paid_amount) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            insert.bind(1, invoice.docType.toStdString());
            insert.bind(2, invoice.invoiceNumber.toStdString());
            insert.bind(3, static_cast<int64_t>(invoice.contactId));
            insert.bind(4, invoice.issueDate.toStdString());
            insert.bind(5, invoice.dueDate.toStdString());
            insert.bind(6, invoice.status.toStdString());
            insert.bind(7, invoice.netAmount);
            insert.bind(8, invoice.taxAmount);
            insert.bind(9, invoice.grossAmount);
            insert.bind(10, invoice.paidAmount);
            insert.exec();
            return static_cast<qint64>(d.getLastInsertRowid());
        });
    }

    CompanySettings company() const {
        CompanySettings s;
        s.companyName = QStringLiteral("Müller & Söhne GmbH");
        s.ownerName = QStringLiteral("Erika Müller");
        s.street = QStringLiteral("Lindenstraße 5");
        s.zipCode = QStringLiteral("10115");
        s.city = QStringLiteral("Berlin");
        s.vatId = QStringLiteral("DE123456789");
        s.iban = QStringLiteral("DE02120300000000202051");
        return s;
    }

    InvoiceLetterContext context() {
        InvoiceLetterContext ctx;
        ctx.db = &db();
        ctx.settings = company();
        ctx.contacts = {m_contact};
        ctx.invoices = {m_invoice};
        ctx.fiscalYear = 2025;
        // m_contact and m_invoice are read when context() is called, so a test changes them before
        // that. m_items is read at each load, so later changes still show. The callback holds this
        // and must not be used after the fixture is gone. An unknown id gives an empty list but is
        // counted too.
        ctx.loadItems = [this](qint64 id) {
            ++m_itemLoads;
            return id == m_invoice.id ? m_items : std::vector<InvoiceItemRecord>{};
        };
        return ctx;
    }

    // Runs `step` on the modal dialog once the flow has shown it.
    template <typename Dialog>
    void whenShown(std::function<void(Dialog&)> step) {
        // Fires once, on the first turn of the event loop, and does not poll. The flow has to show
        // its dialog before events run again, or the step is reported as failed.
        QTimer::singleShot(0, &m_host, [step] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no dialog shown";
                // Closes a dialog of another type, so its loop ends and the test fails instead of
                // hanging.
                if (auto* any = qobject_cast<QDialog*>(QApplication::activeModalWidget())) any->reject();
                return;
            }
            step(*dialog);
        });
    }

    static QPushButton* button(QWidget& parent, const QString& text) {
        for (QPushButton* b : parent.findChildren<QPushButton*>()) {
            // Qt writes a literal & in a button text as &&, so "A && B" on the button matches "A &
            // B" here. A single & marking a shortcut stays and must be part of the searched text.
            if (b->text().replace(QLatin1String("&&"), QLatin1String("&")) == text) return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    static void click(QWidget& parent, const QString& text) {
        // button() has already recorded the failure if it returns null, so the click is just left
        // out.
        if (QPushButton* b = button(parent, text)) QTest::mouseClick(b, Qt::LeftButton);
    }

    // Folders in the temporary folder whose names begin with prefix.
    static QStringList tempFolders(const QString& prefix) {
        // Gives bare folder names, not paths, and an empty list if none matches.
        return QDir::temp().entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Deletes the folder and its contents when the fixture is destroyed, which is after TearDown()
    // has put TMPDIR back.
    QTemporaryDir m_tmp;
    QByteArray m_oldTmp;
    QWidget m_host;
    ScopedFakePlatformServices m_platform;
    ContactRecord m_contact;
    InvoiceRecord m_invoice;
    std::vector<InvoiceItemRecord> m_items;
    // Calls to loadItems over the whole test, across all contexts made by context().
    int m_itemLoads = 0;
};

}  // namespace kassolto::test
