// kassolto_screenshot [--fill N] [--screen] [--select-contact] [--bank-csv FILE]
//                     [--dialog NAME[:FILE]] <out.png> [section]
// Starts the main window on a fresh temporary data folder (offscreen unless QT_QPA_PLATFORM says
// otherwise), 1280 x 720, waits for the first load and saves QWidget::grab() as PNG.
// --fill N first stores N bookings of the current year through the journal store, about half
// of them locked, two contacts and one invoice, so the sections have something to show.
// --screen saves what the screen shows (window manager, other windows and dialogs included).
// --select-contact clicks the first contact (section 4); --bank-csv loads a statement into the
// bank tab (section 5).
// --dialog opens a dialog over the window and saves the screen while it is open: edit (the
// newest open booking), invoice, pdf, xrechnung, design, import:FILE (an e-invoice), folder.
#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "database/database_helper.h"
#include "main/accounting_main_screen.h"
#include "main/kassolto_app.h"
#include "models/money.h"
#include "screens/contacts_screen.h"
#include "screens/contacts_table_model.h"
#include "screens/contacts_table_view.h"
#include "screens/import_export_bank_tab.h"
#include "screens/import_export_screen.h"
#include "screens/invoice_design_dialog.h"
#include "screens/invoice_editor_dialog.h"
#include "screens/invoice_import_flow.h"
#include "screens/invoice_letter_context.h"
#include "screens/journal_edit_dialog.h"
#include "screens/journal_screen.h"
#include "screens/pdf_preview_dialog.h"
#include "screens/xrechnung_view_dialog.h"
#include "services/invoice_design_config.h"
#include "widgets/platform_services.h"

using namespace kassolto;

namespace {

// One booking template for fill(), which turns it into a full journal entry. Text holds umlauts
// and so is read as UTF-8, while the other strings are plain ASCII codes and account numbers.
struct Sample {
    const char* debit;
    const char* credit;
    const char* channel;
    const char* taxCase;
    // In percent: fill() divides it by 100, so 19 gives a net of gross / 1.19 and 0 leaves net
    // equal to gross.
    double rate;
    const char* text;
    double gross;
};

// A small trader's usual bookings in SKR03.
constexpr Sample kSamples[] = {
    {"1200", "8400", "BANK", "STANDARD", 19, "Rechnung Webdesign Müller GmbH", 1785.00},
    {"4930", "1200", "BANK", "STANDARD", 19, "Büromaterial Druckerpapier", 47.60},
    {"4210", "1200", "BANK", "EXEMPT", 0, "Miete Büro", 950.00},
    {"1000", "8300", "CASH", "REDUCED", 7, "Barverkauf Bücher", 32.10},
    {"4530", "1000", "CASH", "STANDARD", 19, "Tankbeleg Dienstwagen", 71.40},
    {"4920", "1200", "BANK", "STANDARD", 19, "Telefon und Internet", 39.99},
    {"4650", "1000", "CASH", "STANDARD", 19, "Bewirtung Kunde Schäfer", 86.50},
    {"1800", "1200", "GENERAL", "EXEMPT", 0, "Privatentnahme", 500.00},
    {"1000", "1200", "GENERAL", "EXEMPT", 0, "Bargeldabhebung Kasse", 200.00},
};

// Walks through kSamples in a circle and spreads the bookings evenly from 1 January up to today,
// in rising date order. The locked ones are therefore the oldest.
void fill(DatabaseHelper& db, int count) {
    const QDate today = db.clock().now().date();
    const QDate first(today.year(), 1, 1);
    // At least 1, because on 1 January the distance is 0. With a span of 1 the offsets below all
    // come out as 0, so every booking then falls on that day.
    const int span = qMax(1, static_cast<int>(first.daysTo(today)));
    for (int i = 0; i < count; ++i) {
        const Sample& s = kSamples[i % std::size(kSamples)];
        // Widened to 64 bits before multiplying, so a large count cannot overflow int. With 40
        // bookings over 180 days, i = 39 gives 39 * 180 / 40 = 175 days; the offset stays below
        // span, so no date lies in the future.
        const QDate date = first.addDays(static_cast<qint64>(i) * span / qMax(1, count));
        JournalEntry e;
        e.docNumber = db.getNextBookingDocNumber(today.year());
        e.bookingDate = date.toString(Qt::ISODate);
        e.documentDate = e.bookingDate;
        e.accountChannel = QString::fromLatin1(s.channel);
        e.debitAccount = QString::fromLatin1(s.debit);
        e.creditAccount = QString::fromLatin1(s.credit);
        // Raises the amount by 0 to 40 percent in steps of ten, so repeated samples differ. For i
        // = 1, 47.60 becomes 52.36, net is 52.36 / 1.19 = 44.00 and tax is 8.36.
        e.grossAmount = money::roundCents(s.gross * (1.0 + (i % 5) * 0.1));
        e.netAmount = money::roundCents(e.grossAmount / (1.0 + s.rate / 100.0));
        // Taken as the difference rather than from the rate, so that net and tax add up to the
        // gross amount to the cent. Rounding again removes the floating-point remainder of the
        // subtraction.
        e.taxAmount = money::roundCents(e.grossAmount - e.netAmount);
        e.taxRate = s.rate;
        e.taxCase = QString::fromLatin1(s.taxCase);
        e.description = QString::fromUtf8(s.text);
        // Integer division rounds down: of 5 bookings 2 are locked, of 1 none. At least one
        // booking thus stays open, which the edit dialog needs.
        e.isLocked = i < count / 2;
        e.createdAt = db.clock().timestamp();
        db.insertJournalEntry(e);
    }
}

// Stores two customers and then an invoice for the first of them. The contacts have to come first,
// because the invoice refers to a contact id that insertContact() returns.
void fillInvoicing(DatabaseHelper& db) {
    const QDate today = db.clock().now().date();
    qint64 firstContact = 0;
    for (const char* company : {"Müller Webdesign GmbH", "Stadtwerke Nordhafen"}) {
        ContactRecord c;
        c.contactType = QStringLiteral("CUSTOMER");
        c.contactNumber = db.getNextContactNumber(c.contactType);
        c.companyName = QString::fromUtf8(company);
        c.name = c.companyName;
        c.street = QStringLiteral("Lindenstraße 12");
        c.zipCode = QStringLiteral("20095");
        c.city = QStringLiteral("Hamburg");
        c.country = QStringLiteral("DE");
        const qint64 id = db.insertContact(c);
        // Zero means that no id has been kept yet, so only the first contact's id is remembered.
        if (!firstContact) firstContact = id;
    }
    InvoiceRecord invoice;
    invoice.invoiceNumber = db.getNextInvoiceNumber(QStringLiteral("INVOICE"), today.year());
    invoice.contactId = firstContact;
    invoice.issueDate = today.toString(Qt::ISODate);
    invoice.dueDate = today.addDays(14).toString(Qt::ISODate);
    InvoiceItemRecord item;
    item.description = QStringLiteral("Webdesign Startseite");
    item.quantity = 8;
    item.unit = QStringLiteral("Std.");
    item.unitPriceNet = 95;
    // The line amounts are written out by hand and must fit together: 8 * 95 = 760 net, 19 percent
    // of it is 144.40, together 904.40. Change quantity or price and these three need changing
    // too.
    item.lineNet = 760;
    item.lineTax = 144.4;
    item.lineGross = 904.4;
    // The invoice has a single item, so its totals are simply that item's amounts.
    invoice.netAmount = item.lineNet;
    invoice.taxAmount = item.lineTax;
    invoice.grossAmount = item.lineGross;
    db.saveInvoiceWithItems(true, invoice, {item});
}

// Answers the open dialog with one given file; everything else as the real services.
class AnsweringServices final : public PlatformServices {
  public:
    explicit AnsweringServices(QString path) : m_path(std::move(path)) {}
    // Returns the path at once without showing a file picker, so an import can run with nobody at
    // the screen. Parent, title and filters are ignored.
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override {
        return m_path;
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&,
                                    const QStringList&) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(QWidget*, const QString&) override { return std::nullopt; }
    bool openLocalFile(const QString&) override { return true; }
    bool openWebAddress(const QUrl&) override { return false; }
    void copyToClipboard(const QString&) override {}

  private:
    QString m_path;
};

// Gathers what the letter dialogs need. Settings, contacts and invoices are read once, here, while
// invoice items are fetched by id on demand. The context keeps a pointer and a reference to db, so
// db must outlive it.
InvoiceLetterContext letterContext(DatabaseHelper& db) {
    InvoiceLetterContext context;
    context.db = &db;
    context.settings = db.getCompanySettings();
    context.design = InvoiceDesignConfig::load(db.getAppDataDirectoryPath());
    context.contacts = db.getContacts();
    context.invoices = db.getInvoices();
    context.fiscalYear = db.clock().now().date().year();
    context.loadItems = [&db](qint64 id) { return db.getInvoiceItems(id); };
    return context;
}

// Opens the named dialog; returns once it is closed.
bool openDialog(const QString& name, AccountingMainScreen& window, DatabaseHelper& db) {
    const QString kind = name.section(QLatin1Char(':'), 0, 0);
    if (kind == QLatin1String("edit")) {
        for (const JournalEntry& e : db.getJournalEntries()) {
            // Takes the first unlocked entry in the order the store delivers. If there is none, as
            // in a run without --fill, the loop ends and the result is false.
            if (e.isLocked) continue;
            JournalEditDialog::Context context;
            context.accounts = std::make_shared<const std::vector<AccountItem>>(
                db.getAccounts(QStringLiteral("SKR03")));
            context.contacts = db.getContacts();
            context.settings = std::make_shared<const CompanySettings>(db.getCompanySettings());
            JournalEditDialog::run(&window, e, context);
            return true;
        }
        return false;
    }
    if (kind == QLatin1String("invoice")) {
        openCreateInvoiceOrQuoteDialog(&window, db, QStringLiteral("INVOICE"),
                                       db.clock().now().date().year(), db.getCompanySettings(),
                                       db.getContacts());
        return true;
    }
    const InvoiceLetterContext context = letterContext(db);
    if (kind == QLatin1String("pdf") || kind == QLatin1String("xrechnung")) {
        // front() needs a non-empty list. An invoice is stored only when --fill is above 0.
        if (context.invoices.empty()) return false;
        if (kind == QLatin1String("pdf")) {
            previewOrPrintInvoicePdf(&window, context, context.invoices.front(), [] {});
        } else {
            showAndExportXRechnungDialog(&window, context, context.invoices.front());
        }
        return true;
    }
    if (kind == QLatin1String("design")) {
        openDesignSettingsDialog(&window, context);
        return true;
    }
    if (kind == QLatin1String("import")) {
        // Takes everything after the first colon, so a path with colons of its own stays whole:
        // "import:C:/a.xml" gives "C:/a.xml". The replacement must be in place before the import
        // starts and remains installed afterwards.
        PlatformServices::install(std::make_unique<AnsweringServices>(name.section(u':', 1)));
        importEInvoiceDialog(&window, db, db.clock().now().date().year());
        return true;
    }
    if (kind == QLatin1String("folder")) {
        // The chosen folder is dropped, since only the picture of the open dialog matters.
        PlatformServices::current().chooseFolder(&window, QString());
        return true;
    }
    return false;
}

QPixmap screenShot(QWidget& window, bool wholeScreen) {
    // grab() renders just this widget and its children, so other windows and separate dialogs are
    // missing from it.
    if (!wholeScreen) return window.grab();
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // Window id 0 stands for the whole screen.
    return screen->grabWindow(0);
}

}  // namespace

// Arguments are checked before any Qt application object exists, so a usage error needs no
// display. Returns 2 for wrong usage, 1 for a failure while running and 0 once the picture is
// saved.
int main(int argc, char** argv) {
    int fillCount = 0;
    bool wholeScreen = false;
    bool selectContact = false;
    QString bankCsv;
    QString dialogName;
    std::vector<char*> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fill") == 0 && i + 1 < argc) {
            // ++i steps over the value so that it is not taken for the output path. Text that is
            // not a number gives 0, which means no sample data.
            fillCount = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--screen") == 0) {
            wholeScreen = true;
        } else if (std::strcmp(argv[i], "--select-contact") == 0) {
            selectContact = true;
        } else if (std::strcmp(argv[i], "--bank-csv") == 0 && i + 1 < argc) {
            bankCsv = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--dialog") == 0 && i + 1 < argc) {
            dialogName = QString::fromLocal8Bit(argv[++i]);
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (rest.empty() || rest.size() > 2) {
        std::fprintf(stderr,
                     "usage: kassolto_screenshot [--fill N] [--screen] [--select-contact] "
                     "[--bank-csv FILE] [--dialog NAME[:FILE]] <out.png> [section 0..8]\n");
        return 2;
    }
    // Must happen before QApplication is constructed, because that is when Qt picks its platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    KassoltoApp::setIdentity();
    QApplication app(argc, argv);
    KassoltoApp::applyTheme(app);
    KassoltoApp::installQtTranslations(app);
    const QString out = QString::fromLocal8Bit(rest[0]);
    const int section = rest.size() == 2 ? QString::fromLocal8Bit(rest[1]).toInt() : 0;

    // Removes the folder when main() returns. Declared before the window, it is destroyed after
    // it.
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // Comes before the first use of instance(), so that the database is opened below the temporary
    // folder.
    DatabaseHelper::setInstanceDataRoot(root.path());
    if (const auto failure = KassoltoApp::openDatabase(DatabaseHelper::instance())) {
        std::fprintf(stderr, "%s\n", failure->toLocal8Bit().constData());
        return 1;
    }
    // Runs before the window is created, so its first load already finds the sample data.
    if (fillCount > 0) {
        fill(DatabaseHelper::instance(), fillCount);
        fillInvoicing(DatabaseHelper::instance());
    }

    AccountingMainScreen window;
    window.setUpdateCheckEnabled(false);
    window.setSelectedSection(section);
    window.resize(1280, 720);

    QEventLoop loop;
    // Connected before show(), so the signal cannot be missed. The timer ends the wait after 60
    // seconds if it never comes.
    QObject::connect(&window, &AccountingMainScreen::dataLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    window.show();
    // Entered only while loading is still under way; otherwise the signal may be past and the loop
    // would sit until the timeout. The second check tells a finished load from a timeout, since
    // both end the loop.
    if (window.isLoading()) loop.exec();
    if (window.isLoading()) {
        std::fprintf(stderr, "the first load did not finish\n");
        return 1;
    }
    // A section that loads its own data (the journal) is waited for too.
    if (auto* journal = qobject_cast<JournalScreen*>(window.currentScreen())) {
        QEventLoop screenLoop;
        QObject::connect(journal, &JournalScreen::dataLoaded, &screenLoop, &QEventLoop::quit);
        QTimer::singleShot(60000, &screenLoop, &QEventLoop::quit);
        if (journal->isLoading()) screenLoop.exec();
    }
    QCoreApplication::processEvents();
    if (auto* contacts = qobject_cast<ContactsScreen*>(window.currentScreen());
        contacts && selectContact && contacts->tableModel()->rowCount() > 0) {
        ContactsTableView* view = contacts->tableView();
        // Clicks the middle of row 0, column 3. Item views receive mouse events through their
        // viewport, and visualRect() uses its coordinates, so both must refer to the viewport.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(contacts->tableModel()->index(0, 3)).center());
    }
    if (auto* exchange = qobject_cast<ImportExportScreen*>(window.currentScreen());
        exchange && !bankCsv.isEmpty()) {
        QTest::qWait(500);  // the screen's own first load
        exchange->bankTab()->parseBankCsv(bankCsv);
    }
    // Let a window manager place and draw the window.
    QTest::qWait(wholeScreen ? 800 : 50);

    bool saved = false;
    if (!dialogName.isEmpty()) {
        // Armed before openDialog() blocks, it fires from the dialog's own event loop. It captures
        // the whole screen even without --screen, because grabbing the window would leave the
        // dialog out. Closing the modal widget then lets openDialog() return, with saved already
        // set.
        QTimer::singleShot(1200, &window, [&] {
            saved = screenShot(window, true).save(out, "PNG");
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        if (!openDialog(dialogName, window, DatabaseHelper::instance())) {
            std::fprintf(stderr, "no such dialog or nothing to show: %s\n",
                         dialogName.toLocal8Bit().constData());
            return 1;
        }
    } else {
        saved = screenShot(window, wholeScreen).save(out, "PNG");
    }
    // Also reached when the dialog closed before the timer fired, since saved is then still false.
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", rest[0]);
        return 1;
    }
    std::printf("%s\n", out.toLocal8Bit().constData());
    return 0;
}
