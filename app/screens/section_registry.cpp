/*
 * Turns a section index into a newly allocated screen of the matching class, passing the arguments
 * and the parent through unchanged. The switch is what links an index to its class, so a new
 * section needs its own case here.
 */
#include "screens/section_registry.h"

#include "screens/assets_recurring_screen.h"
#include "screens/contacts_screen.h"
#include "screens/gobd_backup_screen.h"
#include "screens/import_export_screen.h"
#include "screens/invoices_screen.h"
#include "screens/journal_screen.h"
#include "screens/overview_screen.h"
#include "screens/reports_screen.h"
#include "screens/settings_screen.h"
#include "widgets/navigation_section.h"

namespace kassolto {

SectionScreen* SectionRegistry::createScreen(int index, const SectionArgs& args, QWidget* parent) {
    SectionScreen* screen = nullptr;
    switch (index) {
        case 0:
            screen = new OverviewScreen(args, parent);
            break;
        case 1:
            screen = new JournalScreen(args, parent);
            break;
        case 2:
            screen = new AssetsRecurringScreen(args, parent);
            break;
        case 3:
            screen = new InvoicesScreen(args, parent);
            break;
        case 4:
            screen = new ContactsScreen(args, parent);
            break;
        case 5:
            screen = new ImportExportScreen(args, parent);
            break;
        case 6:
            screen = new ReportsScreen(args, parent);
            break;
        case 7:
            screen = new GobdBackupScreen(args, parent);
            break;
        case 8:
            screen = new SettingsScreen(args, parent);
            break;
        default:
            // The base class can stand on its own because its hooks have empty bodies, so callers
            // get a usable screen here rather than null.
            screen = new SectionScreen(args, parent);
            break;
    }
    // Set after construction, this replaces a name the screen gave itself: "settingsScreen" from
    // the SettingsScreen constructor becomes "section8".
    screen->setObjectName(QStringLiteral("section%1").arg(index));
    return screen;
}

}  // namespace kassolto
