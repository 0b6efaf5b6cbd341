/*
 * Checks the PDF preview of an invoice from three sides: the payment date looked up in the
 * journal, the whole flow from invoice to letter file and modal dialog, and the dialog's own
 * buttons. Flow tests register a callback with whenShown before they start the preview, because
 * the dialog has to be operated and closed from inside that call. The button test builds the
 * dialog directly and shows it without blocking, so it can click in plain sequence. Save dialogs
 * and the opening of files go through a fake platform, which is fed its answers beforehand and
 * records what it was asked.
 */
#include "screens/letter_dialogs_test_support.h"
#include "screens/pdf_preview_dialog.h"
#include "services/einvoice_test_support.h"
#include "widgets/app_format.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

class PdfPreviewDialogTest : public LetterDialogTest {
  protected:
    // Builds, but does not store, a bank payment tied to the fixture's invoice by its id. The
    // document number ends in the day of the date, so 2025-06-05 gives BU-2025-05; payments within
    // one test therefore need different days to get different numbers.
    JournalEntry payment(const QString& date, double gross) const {
        JournalEntry e;
        e.docNumber = QStringLiteral("BU-2025-") + date.right(2);
        e.bookingDate = date;
        e.documentDate = date;
        e.accountChannel = QStringLiteral("BANK");
        e.debitAccount = QStringLiteral("1200");
        e.creditAccount = QStringLiteral("1400");
        e.grossAmount = gross;
        e.netAmount = gross;
        e.taxCase = QStringLiteral("STANDARD");
        e.description = QStringLiteral("Zahlung");
        e.invoiceId = m_invoice.id;
        e.createdAt = QStringLiteral("2025-06-15T10:30:00.000");
        return e;
    }
};

// Goes through the conditions for a payment date one by one: a paid amount, a booking with the
// invoice's id, and an id on the invoice itself. If one is missing the result is nullopt, even
// when the others hold.
TEST_F(PdfPreviewDialogTest, PaymentDateIsTheLatestBookingThatIsNoReversal) {
    InvoiceRecord doc = m_invoice;
    EXPECT_EQ(findPaymentDateIso(db(), doc), std::nullopt);  // no paid amount
    doc.paidAmount = 50;
    EXPECT_EQ(findPaymentDateIso(db(), doc), std::nullopt);  // no booking
    db().insertJournalEntry(payment(QStringLiteral("2025-06-05"), 20));
    const qint64 later = db().insertJournalEntry(payment(QStringLiteral("2025-06-10"), 30));
    // Both payments, of the 5th and the 10th, belong to the invoice; the later date wins.
    EXPECT_EQ(findPaymentDateIso(db(), doc), QStringLiteral("2025-06-10"));
    // The reversed payment still counts; its reversal, booked today (2025-06-15 by the clock)
    // with the same invoice id, does not.
    db().lockJournalEntry(later);
    db().reverseLockedJournalEntry(later);
    // Two payments and one reversal make 3. This proves that the reversal does carry the invoice
    // id, so the next check really tests that it is left out and not merely that it was not found.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries WHERE invoice_id IS NOT NULL")), 3);
    EXPECT_EQ(findPaymentDateIso(db(), doc), QStringLiteral("2025-06-10"));
    doc.paidAmount = 0;
    EXPECT_EQ(findPaymentDateIso(db(), doc), std::nullopt);
    doc.paidAmount = 50;
    doc.id.reset();
    EXPECT_EQ(findPaymentDateIso(db(), doc), std::nullopt);
}

TEST_F(PdfPreviewDialogTest, FlowWritesANewTempLetterAndOpensTheDesignAfterClosing) {
    InvoiceRecord doc = m_invoice;
    // The slash, the space and both brackets each turn into one underscore while the hyphens stay.
    // Space and opening bracket are neighbours, hence the double underscore in
    // RE-2025_0001__A_.pdf.
    doc.invoiceNumber = QStringLiteral("RE-2025/0001 (A)");
    int designCalls = 0;
    bool dialogGoneAtDesign = false;
    QString shownRecipient;
    whenShown<PdfPreviewDialog>([&](PdfPreviewDialog& d) {
        shownRecipient = d.findChild<QLabel*>(QStringLiteral("pdfPreviewRecipient"))->text();
        EXPECT_TRUE(d.tempFilePath().endsWith(QLatin1String("/RE-2025_0001__A_.pdf")));
        EXPECT_TRUE(QFileInfo(d.tempFilePath()).dir().dirName().startsWith(QLatin1String("veltra_pdf_")));
        // Needs the qpdf tool on the test machine; exit code 0 means it found neither errors nor
        // warnings in the written file.
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), d.tempFilePath()}).exitCode, 0);
        click(d, QStringLiteral("Design anpassen"));
    });
    previewOrPrintInvoicePdf(&m_host, context(), doc, [&] {
        // Counts the calls and notes whether a modal dialog is still active at that moment. The
        // design callback must run only after the preview has closed, or it would open under a
        // window that blocks it.
        ++designCalls;
        dialogGoneAtDesign = QApplication::activeModalWidget() == nullptr;
    });
    EXPECT_EQ(designCalls, 1);
    EXPECT_TRUE(dialogGoneAtDesign);
    EXPECT_EQ(shownRecipient, QStringLiteral("Empfänger: Stadtwerke Beispielstadt"));
    EXPECT_EQ(m_itemLoads, 1);

    // Closing the preview the plain way must not call the design callback, so the count stays at
    // 1.
    whenShown<PdfPreviewDialog>([&](PdfPreviewDialog& d) { click(d, QStringLiteral("Schließen")); });
    previewOrPrintInvoicePdf(&m_host, context(), doc, [&] { ++designCalls; });
    EXPECT_EQ(designCalls, 1);
    // Each of the two previews made a folder of its own, and closing the dialog leaves the folder
    // in place.
    EXPECT_EQ(tempFolders(QStringLiteral("veltra_pdf_")).size(), 2);

    // Before the first load nothing happens.
    InvoiceLetterContext unloaded = context();
    // Without settings the call must return before it makes a folder, so the count stays at 2.
    unloaded.settings.reset();
    previewOrPrintInvoicePdf(&m_host, unloaded, doc, {});
    EXPECT_EQ(tempFolders(QStringLiteral("veltra_pdf_")).size(), 2);
}

TEST_F(PdfPreviewDialogTest, DeletedContactPrintsTheSubstituteAndPaidDateShows) {
    InvoiceRecord doc = m_invoice;
    // With no contact to be found under this id, the letter falls back to the name "Kunde" and the
    // number K-1000.
    doc.contactId = 999;
    // 10 paid of 119 gross makes the invoice partly paid, which the letter text has to state.
    doc.paidAmount = 10;
    JournalEntry e = payment(QStringLiteral("2025-06-12"), 10);
    db().insertJournalEntry(e);
    QString recipient, paid, pdfText;
    whenShown<PdfPreviewDialog>([&](PdfPreviewDialog& d) {
        recipient = d.findChild<QLabel*>(QStringLiteral("pdfPreviewRecipient"))->text();
        paid = d.findChild<QLabel*>(QStringLiteral("pdfPreviewPaid"))->text();
        // The final "-" makes pdftotext write to standard output, where the test picks the text
        // up.
        pdfText = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                         d.tempFilePath(), QStringLiteral("-")}).out;
        d.reject();
    });
    previewOrPrintInvoicePdf(&m_host, context(), doc, {});
    EXPECT_EQ(recipient, QStringLiteral("Empfänger: Kunde"));
    EXPECT_EQ(paid, QStringLiteral("Bezahlt am: 12.06.2025"));
    EXPECT_TRUE(pdfText.contains(QLatin1String("K-1000")));
    EXPECT_TRUE(pdfText.contains(QLatin1String("Teilbezahlt")));
}

TEST_F(PdfPreviewDialogTest, SaveAndOpenButtons) {
    const QString temp = m_tmp.filePath(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(writeBytes(temp, "%PDF-1.4 x"));
    // The same bytes are passed in memory and lie in the temp file: saving is checked against the
    // bytes, opening against the temp path. Without a payment date the dialog must have no paid
    // label at all, not an empty one.
    PdfPreviewDialog dialog(&m_host, m_invoice, QStringLiteral("Kunde"), std::nullopt, "%PDF-1.4 x",
                            QStringLiteral("RE-2025-0007"), temp);
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("pdfPreviewPaid")), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("pdfPreviewDates"))->text(),
              QStringLiteral("Erstelldatum: 01.06.2025  ·  Brutto: ") + AppFormat::eur(119));

    // Each queued answer serves one save dialog; nullopt stands for the user cancelling.
    m_platform->saveAnswers.push_back(std::nullopt);  // cancelled: nothing
    click(dialog, QStringLiteral("Speichern unter…"));
    EXPECT_EQ(MessageBar::currentText(&dialog), QString());
    ASSERT_EQ(m_platform->dialogs.size(), 1u);
    EXPECT_EQ(m_platform->dialogs[0].title, QStringLiteral("Beleg als PDF speichern"));
    EXPECT_EQ(m_platform->dialogs[0].proposedName, QStringLiteral("RE-2025-0007.pdf"));
    EXPECT_EQ(m_platform->dialogs[0].extensions, QStringList{QStringLiteral("pdf")});

    const QString target = m_tmp.filePath(QStringLiteral("copy.pdf"));
    m_platform->saveAnswers.push_back(target);
    click(dialog, QStringLiteral("Speichern unter…"));
    EXPECT_EQ(readBytes(target), QByteArray("%PDF-1.4 x"));
    EXPECT_EQ(MessageBar::currentText(&dialog), QStringLiteral("PDF gespeichert: ") + target);
    EXPECT_TRUE(dialog.isVisible());

    // The folder missing/dir does not exist, so the write fails. The dialog must report this in
    // its error colour.
    m_platform->saveAnswers.push_back(m_tmp.filePath(QStringLiteral("missing/dir/x.pdf")));
    click(dialog, QStringLiteral("Speichern unter…"));
    EXPECT_TRUE(MessageBar::currentText(&dialog).startsWith(QLatin1String("FileSystemException: ")));
    EXPECT_EQ(MessageBar::currentColor(&dialog), MessageBar::errorColor());

    // Opens the temp file given to the constructor, not the copy saved above.
    click(dialog, QStringLiteral("PDF öffnen & drucken"));
    EXPECT_EQ(m_platform->openedFiles, QStringList{temp});
    m_platform->openResult = false;
    click(dialog, QStringLiteral("PDF öffnen & drucken"));
    EXPECT_EQ(MessageBar::currentText(&dialog),
              QStringLiteral("Kein Programm zum Öffnen der Datei gefunden: ") + temp);
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace kassolto::test
