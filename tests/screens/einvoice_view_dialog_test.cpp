/*
 * Checks the dialog that shows an invoice's XRechnung XML: stored XML appears unchanged, missing
 * XML is generated for display. showFor() opens the dialog, copies what it shows and closes it
 * again, so those tests compare plain values after the dialog is gone. The copy and export test
 * builds the dialog directly and keeps it open across several clicks. Its save paths come from a
 * queue in the fake platform, one answer for each export.
 */
#include <QTextEdit>

#include "screens/letter_dialogs_test_support.h"
#include "screens/xrechnung_view_dialog.h"
#include "services/company_profile_extras.h"
#include "services/einvoice_service.h"
#include "services/einvoice_test_support.h"
#include "widgets/message_bar.h"
#include "widgets/status_chip.h"

namespace kassolto::test {
namespace {

class XRechnungViewTest : public LetterDialogTest {
  protected:
    // Copies of what the dialog showed, because the dialog itself no longer exists when showFor()
    // returns.
    struct Shown {
        QString xml;
        QString chip;
        QStringList gaps;
        QString boxText;
        QString title;
    };
    Shown showFor(const InvoiceRecord& doc, const InvoiceLetterContext& ctx) {
        Shown shown;
        // Registered before the dialog is opened below, and it ends by closing the dialog, which
        // lets that call return.
        whenShown<XRechnungViewDialog>([&](XRechnungViewDialog& d) {
            shown.xml = d.xml();
            shown.chip = d.chip()->label();
            shown.gaps = d.gapLines();
            // Read from the text box itself, so a test can tell the displayed text apart from what
            // xml() returns.
            shown.boxText = d.findChild<QTextEdit*>(QStringLiteral("xrechnungXml"))->toPlainText();
            shown.title = d.windowTitle();
            click(d, QStringLiteral("Schließen"));
        });
        showAndExportXRechnungDialog(&m_host, ctx, doc);
        return shown;
    }
};

TEST_F(XRechnungViewTest, StoredXmlIsShownAsItIsAndMissingXmlIsGeneratedNotStored) {
    InvoiceRecord stored = m_invoice;
    stored.einvoiceXml = QStringLiteral("<Invoice><ID>X</ID></Invoice>");
    const Shown first = showFor(stored, context());
    EXPECT_EQ(first.xml, stored.einvoiceXml);
    EXPECT_EQ(first.boxText, stored.einvoiceXml);
    EXPECT_EQ(first.chip, QStringLiteral("EN 16931 XML-Struktur gültig"));
    EXPECT_TRUE(first.gaps.isEmpty());  // not our XRechnung
    EXPECT_EQ(showFor(stored, context()).xml, first.xml);
    // Neither showing needed the invoice items, since the XML was already there.
    EXPECT_EQ(m_itemLoads, 0);

    const Shown generated = showFor(m_invoice, context());
    // Generating does need the items, and loads them once.
    EXPECT_EQ(m_itemLoads, 1);
    EXPECT_EQ(generated.xml, EInvoiceService::generateXRechnungXml(m_contact, m_invoice, m_items, company(), QString()));
    EXPECT_TRUE(generated.gaps.isEmpty());
    // The generated XML went to the dialog alone; the database column is still empty.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT einvoice_xml FROM invoices")), QString());

    // A deleted customer: the substitute's number is the buyer reference.
    InvoiceRecord orphan = m_invoice;
    // No contact in the context has this ID, which forces the substitute.
    orphan.contactId = 999;
    EXPECT_TRUE(showFor(orphan, context()).xml.contains(QLatin1String("<cbc:BuyerReference>K-1000</cbc:BuyerReference>")));

    InvoiceRecord empty = m_invoice;
    // The chip counts the errors found: an invoice with neither ID nor stored XML has one, a
    // stored document with the root Order has two.
    empty.id.reset();
    EXPECT_EQ(showFor(empty, context()).chip, QStringLiteral("1 Prüffehler"));
    stored.einvoiceXml = QStringLiteral("<Order/>");
    EXPECT_EQ(showFor(stored, context()).chip, QStringLiteral("2 Prüffehler"));
}

TEST_F(XRechnungViewTest, GeneratedXmlTakesTheSellerEmailOfTheProfileExtras) {
    CompanyProfileExtras extras = CompanyProfileExtras::defaults();
    extras.email = QStringLiteral("info@mueller-soehne.example");
    // Saved into the data folder of the test database before the dialog opens, because the address
    // has to arrive by way of that file and not as an argument.
    extras.save(db().getAppDataDirectoryPath());
    const Shown shown = showFor(m_invoice, context());
    EXPECT_EQ(shown.xml, EInvoiceService::generateXRechnungXml(m_contact, m_invoice, m_items, company(),
                                                               extras.email));
    EXPECT_TRUE(shown.xml.contains(
        QStringLiteral("<cbc:EndpointID schemeID=\"EM\">info@mueller-soehne.example</cbc:EndpointID>")));
    EXPECT_FALSE(shown.xml.contains(EInvoiceService::sellerAddress()));
}

TEST_F(XRechnungViewTest, GapLinesNameWhatRecipientsWouldReject) {
    InvoiceLetterContext ctx = context();
    ctx.settings->iban.clear();
    ctx.settings->vatId.clear();
    // A tax number is present, yet the missing VAT ID is still reported: the one does not stand in
    // for the other.
    ctx.settings->taxNumber = QStringLiteral("30/123/45678");
    ctx.contacts[0].city.clear();
    const Shown shown = showFor(m_invoice, ctx);
    // Gaps are kept apart from the structure check, so the chip stays valid while three of them
    // are listed.
    EXPECT_EQ(shown.chip, QStringLiteral("EN 16931 XML-Struktur gültig"));
    // The order is part of the check: company data first, then the customer.
    EXPECT_EQ(shown.gaps,
              (QStringList{QStringLiteral("XRechnung unvollständig: IBAN in den Firmendaten fehlt (BR-DE-1)."),
                           QStringLiteral("XRechnung unvollständig: USt-IdNr. in den Firmendaten fehlt (BR-CO-26)."),
                           QStringLiteral("XRechnung unvollständig: Ort des Kunden fehlt (BR-DE-8).")}));
}

TEST_F(XRechnungViewTest, CopyAndExport) {
    InvoiceRecord doc = m_invoice;
    // The umlaut and the sharp s make the byte comparison after the export test the encoding as
    // well.
    doc.einvoiceXml = QStringLiteral("<Invoice><Name>Grüße</Name></Invoice>");
    XRechnungViewDialog dialog(&m_host, doc, doc.einvoiceXml, QStringList{});
    dialog.show();
    click(dialog, QStringLiteral("XML kopieren"));
    EXPECT_EQ(m_platform->clipboard, QStringList{doc.einvoiceXml});
    EXPECT_EQ(MessageBar::currentText(&dialog), QStringLiteral("XRechnung-XML in Zwischenablage kopiert."));

    // Answers are used in order: the first click gets a cancelled dialog, the second one the
    // target path.
    m_platform->saveAnswers.push_back(std::nullopt);
    const QString target = m_tmp.filePath(QStringLiteral("out.xml"));
    m_platform->saveAnswers.push_back(target);
    click(dialog, QStringLiteral("Als .xml exportieren"));
    // Checked between the two clicks, as the second one creates the file.
    EXPECT_FALSE(QFile::exists(target));
    click(dialog, QStringLiteral("Als .xml exportieren"));
    ASSERT_EQ(m_platform->dialogs.size(), 2u);
    EXPECT_EQ(m_platform->dialogs[0].title, QStringLiteral("XRechnung-XML speichern"));
    EXPECT_EQ(m_platform->dialogs[0].proposedName, QStringLiteral("RE-2025-0007_XRechnung.xml"));
    EXPECT_EQ(m_platform->dialogs[0].extensions, QStringList{QStringLiteral("xml")});
    EXPECT_EQ(readBytes(target), doc.einvoiceXml.toUtf8());  // UTF-8, no BOM
    EXPECT_EQ(MessageBar::currentText(&dialog), QStringLiteral("XRechnung gespeichert: ") + target);

    InvoiceRecord odd = doc;
    // The space, both brackets and the slash each become an underscore. " (" turns into "__", and
    // the closing bracket joins the underscore of the suffix to give "7__XRechnung".
    odd.invoiceNumber = QStringLiteral("ER-2025-0001 (A/7)");
    EXPECT_EQ(XRechnungViewDialog(&m_host, odd, QString(), QStringList{}).suggestedFileName(),
              QStringLiteral("ER-2025-0001__A_7__XRechnung.xml"));

    // The parent folders do not exist, so writing fails; the error has to show in the dialog,
    // which stays open.
    m_platform->saveAnswers.push_back(m_tmp.filePath(QStringLiteral("no/such/dir.xml")));
    click(dialog, QStringLiteral("Als .xml exportieren"));
    EXPECT_EQ(MessageBar::currentColor(&dialog), MessageBar::errorColor());
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace kassolto::test
