/*
 * Stores eight sample contacts, opens the contacts screen and saves three pictures: the list with
 * one row clicked and the pointer over another, the dialog that a double click opens, and the one
 * behind the delete action. The later steps address rows by contact number, so they depend on the
 * numbers the database hands out in the sample loop. Both dialogs are dismissed with reject().
 */
#include <QDir>

#include "screens/contacts_screen_test_support.h"
#include "theme/app_theme.h"

namespace kassolto::test {
namespace {

// Not a check: saves pictures of the screen and the dialog to look at, when
// KASSOLTO_SCREENSHOT_DIR names a folder.
TEST_F(ContactsScreenTest, ScreenshotOfTheListAndTheDialog) {
    const QString folder = qEnvironmentVariable("KASSOLTO_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KASSOLTO_SCREENSHOT_DIR not set";
    // Applied before open(), so the screen is built under the theme.
    AppTheme::lightTheme().apply(*qApp);
    struct Sample {
        const char* type;
        const char* company;
        const char* first;
        const char* last;
        const char* street;
        const char* zip;
        const char* city;
        const char* vat;
        const char* leitweg;
        int term;
    };
    const Sample samples[] = {
        {"CUSTOMER", "Müller Webdesign GmbH", "Anna", "Müller", "Lindenstraße 12", "20095",
         "Hamburg", "DE123456789", "", 14},
        {"CUSTOMER", "", "Jonas", "Becker", "Am Markt 3", "04109", "Leipzig", "", "", 7},
        {"SUPPLIER", "Schneider Großhandel KG", "", "", "Industriestr. 40", "50667", "Köln",
         "DE987654321", "", 30},
        {"BOTH", "Stadtwerke Nordhafen", "", "", "Hafenweg 1", "24103", "Kiel", "DE811234567",
         "04011000-12345-67", 30},
        {"CUSTOMER", "Bäckerei Sommer", "Eva", "Sommer", "", "", "Freiburg", "", "", 14},
        {"SUPPLIER", "Bürobedarf Schäfer", "Lena", "Schäfer", "Ringstraße 8", "80331", "München",
         "DE276543210", "", 21},
        {"CUSTOMER", "Landratsamt Oberland", "", "", "Schloßplatz 2", "83022", "Rosenheim", "",
         "09162000-0001-23", 30},
        {"CUSTOMER", "", "Mehmet", "Yılmaz", "Bergstr. 17", "69117", "Heidelberg", "", "", 14},
    };
    for (const Sample& s : samples) {
        ContactRecord c;
        c.contactType = QString::fromLatin1(s.type);
        // Drawn after the previous sample is stored. The clicks below expect K-1001 to K-1003 and
        // L-1002 to come out of this loop.
        c.contactNumber = db().getNextContactNumber(c.contactType);
        // The names need UTF-8: the dotless i in one of them does not exist in Latin-1, which is
        // enough for the type codes.
        c.companyName = QString::fromUtf8(s.company);
        c.firstName = QString::fromUtf8(s.first);
        c.lastName = QString::fromUtf8(s.last);
        c.street = QString::fromUtf8(s.street);
        c.zipCode = QString::fromUtf8(s.zip);
        c.city = QString::fromUtf8(s.city);
        c.vatId = QString::fromUtf8(s.vat);
        c.leitwegId = QString::fromUtf8(s.leitweg);
        c.paymentTermDays = s.term;
        db().insertContact(c);
    }
    m_layout->setContentsMargins(24, 20, 24, 20);
    open();
    clickRow(QStringLiteral("K-1003"));
    // Hovering a row other than the clicked one puts both states into the same picture.
    QTest::mouseMove(view()->viewport(), cellCenter(rowOf(QStringLiteral("L-1002")), 4));
    settle(50);
    // save() does not create folders, so a missing one fails here, before the dialogs are opened.
    ASSERT_TRUE(
        m_window.grab().save(QDir(folder).filePath(QStringLiteral("contacts_screen.png")), "PNG"));

    // Registered before the double click, which returns only after reject() has ended the dialog.
    onNextDialog([folder](QDialog* dialog) {
        settle(50);
        dialog->grab().save(QDir(folder).filePath(QStringLiteral("contact_dialog.png")), "PNG");
        dialog->reject();
    });
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {},
                       cellCenter(rowOf(QStringLiteral("K-1001")), 4));
    settle(100);
    // Registered only after the first dialog is gone: two waiting timers would both catch that
    // one.
    onNextDialog([folder](QDialog* dialog) {
        settle(50);
        dialog->grab().save(QDir(folder).filePath(QStringLiteral("contact_delete.png")), "PNG");
        dialog->reject();
    });
    clickAction(QStringLiteral("K-1002"), ContactRowAction::Delete);
    settle(100);
}

}  // namespace
}  // namespace kassolto::test
