/*
 * Tests the dialog for the invoice design, the sample PDF it can open and the decoder that
 * prepares a logo for the PDF. The modal cases register their clicks with whenShown first and then
 * call openDesignSettingsDialog, which returns the saved design or nothing. The logo case builds
 * the dialog directly and reads its state through buildCurrent. The sample letters are checked
 * from outside with the tools qpdf and pdftotext, so these must be installed.
 */
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "screens/invoice_design_dialog.h"
#include "screens/letter_dialogs_test_support.h"
#include "screens/letter_logo_decoder.h"
#include "services/einvoice_test_support.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

class InvoiceDesignDialogTest : public LetterDialogTest {
  protected:
    // The path comes from the same function the design class offers for its file, so the tests do
    // not repeat the file name.
    QString designFile() { return InvoiceDesignConfig::configFile(db().getAppDataDirectoryPath()); }
    // Finds a field by its accessible name, which therefore has to match the label text exactly.
    // On a miss it records a failure and returns null, and a caller that uses the result at once
    // would crash after that message.
    static QLineEdit* input(QWidget& d, const QString& label) {
        for (QLineEdit* e : d.findChildren<QLineEdit*>()) {
            if (e->accessibleName() == label) return e;
        }
        ADD_FAILURE() << "no input " << label.toStdString();
        return nullptr;
    }
    // The same search for fields with several lines, which are a different widget class.
    static QPlainTextEdit* area(QWidget& d, const QString& label) {
        for (QPlainTextEdit* e : d.findChildren<QPlainTextEdit*>()) {
            if (e->accessibleName() == label) return e;
        }
        ADD_FAILURE() << "no input " << label.toStdString();
        return nullptr;
    }
    // Selecting the old text first makes the typed keys replace it. Real key events are sent, so
    // the field reacts as it does for a user.
    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(InvoiceDesignDialogTest, CancelWritesNothing) {
    // Registered before the dialog opens, because openDesignSettingsDialog does not return until
    // the dialog is closed.
    whenShown<InvoiceDesignDialog>([&](InvoiceDesignDialog& d) {
        click(d, QStringLiteral("Tannengrün"));
        type(input(d, QStringLiteral("E-Mail-Adresse")), QStringLiteral("neu@firma.de"));
        // Makes the fake report that the file could be opened.
        m_platform->openResult = true;
        click(d, QStringLiteral("Muster-PDF als Vorschau öffnen"));
        click(d, QStringLiteral("Abbrechen"));
    });
    EXPECT_EQ(openDesignSettingsDialog(&m_host, context()), std::nullopt);
    // The changed color and address were dropped: even the file itself was not created.
    EXPECT_FALSE(QFile::exists(designFile()));
    EXPECT_EQ(m_platform->openedFiles.size(), 1);  // the sample was opened, nothing saved
}

TEST_F(InvoiceDesignDialogTest, SaveWritesAllValuesTrimmedAndShowsTheMessage) {
    InvoiceLetterContext ctx = context();
    // The color in the context belongs to none of the presets, which is the state the first checks
    // in the dialog need.
    ctx.design.accentHex = QStringLiteral("#123456");  // no preset: no chip selected, kept
    ctx.design.logoPath = QStringLiteral("/tmp/logo.png");
    whenShown<InvoiceDesignDialog>([&](InvoiceDesignDialog& d) {
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            // Only the color chips carry this property, which separates them from the other
            // buttons.
            if (b->property("accentHex").isValid()) {
                EXPECT_FALSE(b->isChecked());
            }
        }
        // Read before a chip is clicked: an unknown color must pass through the dialog unchanged.
        EXPECT_EQ(d.buildCurrent().accentHex, QStringLiteral("#123456"));
        click(d, QStringLiteral("Weinrot / Bordeaux"));
        click(d, QStringLiteral("Weinrot / Bordeaux"));  // choosing the selected chip keeps it
        EXPECT_TRUE(button(d, QStringLiteral("Weinrot / Bordeaux"))->isChecked());
        // The blanks around the number, the bank name and the closing text test the trimming; the
        // inner blank in "030 123" has to stay.
        type(input(d, QStringLiteral("Telefon (für Briefkopf & Fußzeile)")), QStringLiteral("  030 123  "));
        type(input(d, QStringLiteral("Kreditinstitut / Bankname (ergänzt IBAN & BIC aus den Firmendaten)")),
             QStringLiteral("Sparkasse "));
        // Emptied on purpose: an empty introduction must be saved as empty and not be replaced by
        // a default text.
        area(d, QStringLiteral("Einleitungstext über der Positionstabelle"))->clear();
        QPlainTextEdit* closing = area(d, QStringLiteral("Schlusstext / Grußformel unter den Zahlungsbedingungen"));
        closing->clear();
        QTest::keyClicks(closing, QStringLiteral(" Danke"));
        QTest::keyClick(closing, Qt::Key_Return);  // Enter starts a new line
        QTest::keyClicks(closing, QStringLiteral("Team "));
        click(d, QStringLiteral("Zebrastreifen in Positionstabelle"));
        // Takes the first combo box found, without a name, so another one placed before it in the
        // dialog would break this step.
        auto* position = d.findChild<QComboBox*>();
        position->setCurrentIndex(1);
        // setCurrentIndex does not send activated, which Qt reserves for a choice made by the
        // user, so the test sends it by hand.
        emit position->activated(1);
        QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("removeLogo")), Qt::LeftButton);
        click(d, QStringLiteral("Design dauerhaft speichern"));
    });
    const std::optional<InvoiceDesignConfig> saved = openDesignSettingsDialog(&m_host, ctx);
    ASSERT_TRUE(saved);
    // The values follow the clicks above: the color of the chosen chip, no logo path, phone and
    // bank without outer blanks, and a closing text that lost its outer blanks but kept its line
    // break.
    const InvoiceDesignConfig expected{QStringLiteral("#881337"), QString(), true, QStringLiteral("030 123"),
                                       QString(), QString(), QStringLiteral("Sparkasse"), QString(),
                                       QStringLiteral("Danke\nTeam"), true, true, true, false};
    EXPECT_TRUE(*saved == expected);
    // Loading the file again shows that the saved form can be read back without loss.
    EXPECT_TRUE(InvoiceDesignConfig::load(db().getAppDataDirectoryPath()) == expected);
    // Compared byte by byte, so even a different indentation or a final line break would fail
    // here.
    EXPECT_EQ(readBytes(designFile()), QByteArray::fromStdString(expected.toJson().dump()));
    EXPECT_EQ(MessageBar::currentText(&m_host), QStringLiteral("Rechnungs-Design & Briefpapier gespeichert."));
}

TEST_F(InvoiceDesignDialogTest, LogoChoiceAndRemoval) {
    InvoiceDesignDialog dialog(&m_host, InvoiceDesignConfig{}, {});
    // Shown without exec, so the test can go on. It must be shown, because isVisible is false for
    // a child of a hidden window and the check on the remove button would then prove nothing.
    dialog.show();
    auto* name = dialog.findChild<QLabel*>(QStringLiteral("logoName"));
    auto* remove = dialog.findChild<QToolButton*>(QStringLiteral("removeLogo"));
    EXPECT_EQ(name->text(), QStringLiteral("Kein Firmenlogo ausgewählt (optional PNG/JPG)"));
    EXPECT_FALSE(remove->isVisible());
    // The answers are used in order: the first click gets a cancelled dialog, the second a path.
    m_platform->openAnswers.push_back(std::nullopt);
    m_platform->openAnswers.push_back(QStringLiteral("/bilder/firmen logo.png"));
    click(dialog, QStringLiteral("Logo wählen…"));
    // A cancelled choice leaves the logo path as it was, here empty.
    EXPECT_EQ(dialog.buildCurrent().logoPath, QString());
    click(dialog, QStringLiteral("Logo wählen…"));
    EXPECT_EQ(m_platform->dialogs.back().title, QStringLiteral("Firmenlogo auswählen (PNG oder JPG)"));
    EXPECT_EQ(m_platform->dialogs.back().extensions,
              (QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}));
    // The design keeps the full path, while the label shows only the file name. The file does not
    // exist, so choosing a logo does not depend on reading it.
    EXPECT_EQ(dialog.buildCurrent().logoPath, QStringLiteral("/bilder/firmen logo.png"));
    EXPECT_EQ(name->text(), QStringLiteral("firmen logo.png"));
    EXPECT_TRUE(remove->isVisible());
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Logo entfernen"));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(dialog.buildCurrent().logoPath, QString());
    // The design given to the dialog was a default one, and its color matches this chip. Choosing
    // and removing a logo does not change that.
    EXPECT_TRUE(button(dialog, QStringLiteral("Marineblau (Klassisch)"))->isChecked());
}

TEST_F(InvoiceDesignDialogTest, SampleLetters) {
    InvoiceLetterContext ctx = context();
    // With documents: the newest one, its customer and its lines.
    const QString withDocs = openSamplePdfPreview(&m_host, ctx, ctx.design);
    EXPECT_EQ(QFileInfo(withDocs).fileName(), QStringLiteral("Muster_Rechnung_Vorschau.pdf"));
    EXPECT_TRUE(QFileInfo(withDocs).dir().dirName().startsWith(QLatin1String("veltra_preview_")));
    // qpdf checks the structure of the PDF and ends with 0 if it finds neither errors nor
    // warnings.
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), withDocs}).exitCode, 0);
    // Extracts the text as UTF-8 to standard output ("-"), so umlauts and the euro sign can be
    // compared.
    const auto text = [](const QString& path) {
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                      QStringLiteral("-")}).out;
    };
    EXPECT_TRUE(text(withDocs).contains(QLatin1String("RE-2025-0007")));
    EXPECT_TRUE(text(withDocs).contains(QLatin1String("Stadtwerke Beispielstadt")));
    EXPECT_EQ(m_platform->openedFiles, QStringList{withDocs});

    // No documents, no contacts, small-business mode: the sample invoice for the sample customer.
    ctx.invoices.clear();
    ctx.contacts.clear();
    ctx.settings->taxMode = QStringLiteral("KLEINUNTERNEHMER_19");
    // The fake now reports that no program could open the file, which leads to the message checked
    // below.
    m_platform->openResult = false;
    const QString sample = openSamplePdfPreview(&m_host, ctx, ctx.design);
    const QString shown = text(sample);
    // The net amount, the note on § 19 UStG and two dates 14 days apart are expected in the
    // sample.
    for (const char* t : {"RE-2025-0001", "Musterkunde GmbH", "Webdesign & Umsetzung Unternehmensseite", "249,00 €",
                          "Kein Ausweis von Umsatzsteuer, da Kleinunternehmer gemäß § 19 UStG.", "15.06.2025",
                          "29.06.2025"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(t))) << t;
    }
    // 249,00 plus 19 % would be 296,31. In small-business mode no tax is added, so this sum must
    // not appear.
    EXPECT_FALSE(shown.contains(QLatin1String("296,31")));
    EXPECT_EQ(MessageBar::currentText(&m_host), QStringLiteral("Kein Programm zum Öffnen der Datei gefunden: ") + sample);
    // Two previews were made and each has its own folder; the second call did not remove the
    // first.
    EXPECT_EQ(tempFolders(QStringLiteral("veltra_preview_")).size(), 2);
}

TEST_F(InvoiceDesignDialogTest, LogoDecodingCompositesOverWhite) {
    // Two pixels are enough: one fully transparent and one half transparent cover both ends of the
    // mixing.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(0, 0, 0, 0));       // fully transparent
    image.setPixelColor(1, 0, QColor(255, 0, 0, 128));   // half red
    const QString path = m_tmp.filePath(QStringLiteral("logo.png"));
    // PNG keeps the alpha channel, so the decoder gets the same transparency that was set above.
    ASSERT_TRUE(image.save(path));
    const std::optional<LetterLogo> logo = decodeLogoForPdf(path);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width, 2);
    EXPECT_EQ(logo->height, 1);
    // 255 * 128/255 + 127 = 255; 0 * a + (1 - 128/255) * 255 = 127
    EXPECT_EQ(logo->rgbBytes, QByteArray("\xff\xff\xff\xff\x7f\x7f", 6));
    // A path of blanks, a missing file and a file that is no image all give no logo instead of an
    // error.
    EXPECT_EQ(decodeLogoForPdf(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(decodeLogoForPdf(m_tmp.filePath(QStringLiteral("none.png"))), std::nullopt);
    const QString junk = m_tmp.filePath(QStringLiteral("junk.png"));
    // The name ends in .png but the content is plain text, so the ending alone does not make it a
    // logo.
    ASSERT_TRUE(writeBytes(junk, "not an image"));
    EXPECT_EQ(decodeLogoForPdf(junk), std::nullopt);
}

}  // namespace
}  // namespace kassolto::test
