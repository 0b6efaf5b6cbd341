/*
 * Loads a fiscal year's journal on a worker thread and shows it as key figure cards, a booking
 * form and a table. loadData starts the reads and switches to the loading page; finishLoad takes
 * the outcome, hands the lists to form and table and switches back. Saving a booking goes the same
 * way: saveNewBooking stores the entry, leaves a note in m_pendingSave and starts a load, and
 * finishSave reports the result when that load ends. The form counts as saving from beginSave
 * until endSave, so each way out of a save has to reach endSave.
 */
#include "screens/journal_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <future>
#include <system_error>
#include <utility>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/journal_entry_card.h"
#include "screens/journal_table_card.h"
#include "services/journal_form_controller.h"
#include "services/journal_receipt_files.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/busy_spinner.h"
#include "widgets/kpi_metric_card.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"

namespace kassolto {

namespace {

constexpr int kTableMinimumHeight = 200;

// The clock of the storage, shared without taking ownership: the storage outlives its screens.
std::shared_ptr<const Clock> clockOf(DatabaseHelper& db) {
    // Aliasing constructor with an empty owner: the pointer reaches the clock, but there is no
    // reference count, so dropping the last copy deletes nothing.
    return std::shared_ptr<const Clock>(std::shared_ptr<const Clock>(), &db.clock());
}

// fn on a thread of its own, or where its result is asked for when no thread starts.
template <class Fn>
auto beside(const Fn& fn) -> std::future<decltype(fn())> {
    try {
        // A future from std::async waits for its thread when it is destroyed, so fn may refer to
        // the caller's locals as long as they were declared before the future.
        return std::async(std::launch::async, fn);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, fn);
    }
}

}  // namespace

// What a load brings back from the worker: either error is set and the rest keeps its defaults, or
// error is empty and the other fields are filled.
struct JournalScreen::LoadOutcome {
    std::optional<QString> error;
    JournalFormController::LoadedData data;
    // Prepared with the reads, so the UI thread only shows them.
    JournalKeyFigures keyFigures;
    JournalTableIndex tableIndex;
};

JournalScreen::JournalScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent),
      m_form(std::make_unique<JournalFormController>(database().clock().today())) {
    setObjectName(QStringLiteral("journalScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    // loadData runs before the rest of the page exists, so everything it touches has to be ready
    // by then: the stack, this page, the spinner and the error label. m_scroll and m_tableCard are
    // still null at that point.
    m_loadingPage = new QWidget;
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addStretch(1);
    auto* spinner = new BusySpinner(m_loadingPage);
    spinner->setObjectName(QStringLiteral("journalLoadingSpinner"));
    m_spinner = spinner;
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_loadError = new QLabel(m_loadingPage);
    m_loadError->setObjectName(QStringLiteral("journalLoadError"));
    m_loadError->setTextFormat(Qt::PlainText);
    m_loadError->setWordWrap(true);
    m_loadError->setAlignment(Qt::AlignCenter);
    m_loadError->setStyleSheet(themed(QStringLiteral("color: @error; font-weight: 600;")));
    m_loadError->hide();
    loadingLayout->addWidget(m_loadError);
    loadingLayout->addStretch(1);
    m_stack->addWidget(m_loadingPage);
    // The reads start before the page is built, so both run at the same time.
    loadData();

    // The page scrolls only when the window is too low for the table's minimum height.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("journalScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("#journalScroll { background: transparent; }"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("journalPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#journalPage { background: transparent; }"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_keyFigureRow = new QWidget(page);
    auto* keyRow = new QHBoxLayout(m_keyFigureRow);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(10);
    column->addWidget(m_keyFigureRow);
    m_entryCard = new JournalEntryCard(*m_form, clockOf(database()), page);
    column->addWidget(m_entryCard);
    m_tableCard = new JournalTableCard(database(), page);
    m_tableCard->setMinimumHeight(kTableMinimumHeight);
    column->addWidget(m_tableCard, 1);
    m_scroll->setWidget(page);
    m_stack->addWidget(m_scroll);

    connect(m_entryCard, &JournalEntryCard::saveRequested, this, &JournalScreen::saveNewBooking);
    connect(m_entryCard, &JournalEntryCard::receiptRequested, this,
            &JournalScreen::pickAndArchiveReceiptForNewBooking);
    // The table has already stored its change, so the screen only reads everything again. loadData
    // returns at once, so the notice goes out while the reload is still running.
    connect(m_tableCard, &JournalTableCard::dataChanged, this, [this] {
        loadData();
        notifyDataChanged();
    });
}

// A load still running reads through the storage; its result is dropped.
JournalScreen::~JournalScreen() {
    // The widgets and the form share the shown load, so they go first.
    delete m_stack;
    // The entry card in the stack refers to *m_form, so the form may go only after the stack. With
    // both gone, moving m_shownLoad out leaves the freeing of their lists to BackgroundWork.
    m_form.reset();
    BackgroundWork::releaseLater(std::move(m_shownLoad));
}

// isHidden asks whether the label itself was hidden, not whether it can be seen, so the text is
// returned even while the whole screen is out of sight. loadData hides the label, which makes this
// empty during a new attempt.
QString JournalScreen::loadFailure() const {
    return m_loadError->isHidden() ? QString() : m_loadError->text();
}

QList<KpiMetricCard*> JournalScreen::keyFigureCards() const {
    return m_keyFigureRow->findChildren<KpiMetricCard*>(QString(), Qt::FindDirectChildrenOnly);
}

void JournalScreen::setFiscalYear(int) { loadData(); }

void JournalScreen::setLoading(bool loading) {
    m_loading = loading;
    if (loading) {
        m_stack->setCurrentWidget(m_loadingPage);
    } else {
        m_stack->setCurrentWidget(m_scroll);
    }
}

// Everything the worker needs from widgets and members is read here first; its function gets
// copies and the storage pointer but not this, so it touches no widget. A second call while a load
// runs is allowed, as only the newest outcome reaches finishLoad.
void JournalScreen::loadData() {
    setLoading(true);
    m_loadError->hide();
    m_spinner->show();
    const int year = fiscalYear();
    // The first load starts before the table card exists.
    const int sortColumn =
        m_tableCard ? m_tableCard->sortColumn() : JournalTableIndex::kDefaultSortColumn;
    const bool sortAscending =
        m_tableCard ? m_tableCard->sortAscending() : JournalTableIndex::kDefaultSortAscending;
    DatabaseHelper* db = &database();
    // The main window's journal, used instead of a second copy while the journal is unchanged.
    std::shared_ptr<const std::vector<JournalEntry>> mainEntries;
    std::optional<JournalWatch::Stamp> mainStamp;
    if (const MainWindowData* main = args().mainData) {
        mainEntries = main->journalEntries;
        mainStamp = main->journalStamp;
    }
    // The reads run on their own thread, so the window stays responsive: settings and accounts
    // over the write connection beside the journal on the read-only one. Reading the number
    // draw and the contacts beside it too gained nothing: together they take about a
    // millisecond.
    m_work.load<std::shared_ptr<LoadOutcome>>(
        [db, year, sortColumn, sortAscending, mainEntries = std::move(mainEntries), mainStamp] {
            auto outcome = std::make_shared<LoadOutcome>();
            auto basis = beside([db] {
                auto settings = std::make_shared<const CompanySettings>(db->getCompanySettings());
                // Read after the settings, because they name the chart whose accounts are wanted.
                auto accounts = std::make_shared<const std::vector<AccountItem>>(
                    db->getAccounts(settings->chartOfAccounts));
                return std::make_pair(std::move(settings), std::move(accounts));
            });
            std::shared_ptr<const std::vector<JournalEntry>> entries;
            std::exception_ptr journalFailure;
            try {
                // The stamp is asked for again on the worker, so a change made since the main
                // window read its list leads to a fresh read. Without list or stamp the storage is
                // not asked for one.
                const bool shareMain =
                    mainEntries && mainStamp && db->journalStamp() == *mainStamp;
                entries = shareMain ? mainEntries
                                    : std::make_shared<const std::vector<JournalEntry>>(
                                          db->getJournalEntries());
            } catch (...) {
                journalFailure = std::current_exception();
            }
            // A failed settings read is reported first, as when they were read before.
            auto [settings, accounts] = basis.get();
            if (journalFailure) std::rethrow_exception(journalFailure);
            auto contacts = std::make_shared<const std::vector<ContactRecord>>(db->getContacts());
            outcome->data.nextDocNumber = db->getNextBookingDocNumber(year);

            // The key figures need only the year's rows the index finds, so they are summed
            // while the index sorts (here when no thread starts).
            JournalTableIndex& index = outcome->tableIndex;
            // load has to come first: the key figures and the sort both work on the entries and
            // year rows it finds.
            index.load(year, entries, *accounts);
            std::future<JournalKeyFigures> keyFigures = beside([&index, &accounts = accounts] {
                return JournalKeyFigures::computeRows(index.entries(), index.yearRows(),
                                                      *accounts);
            });
            index.prepareSort(sortColumn, sortAscending);
            // Waits for the sums. This must stay ahead of the moves below, since the running sum
            // still reads *accounts and the index through references.
            outcome->keyFigures = keyFigures.get();
            outcome->data.settings = std::move(settings);
            outcome->data.entries = std::move(entries);
            outcome->data.accounts = std::move(accounts);
            outcome->data.contacts = std::move(contacts);
            return outcome;
        },
        [this](std::shared_ptr<LoadOutcome> outcome) { finishLoad(outcome); },
        [this](std::exception_ptr failure) {
            // A failure takes the same way back as a success, as an outcome with only the error
            // text, so finishLoad is the one place where a load ends.
            auto outcome = std::make_shared<LoadOutcome>();
            outcome->error = textFormOf(failure);
            finishLoad(outcome);
        });
}

// Ends a load. On failure the form, the key figures and the table keep what they had, the loading
// page stays up with m_loading still true, and a waiting save is closed with the error.
void JournalScreen::finishLoad(const std::shared_ptr<LoadOutcome>& outcome) {
    if (outcome->error) {
        // The form stays hidden, as while loading, but the reason is shown instead of a spinner.
        m_spinner->hide();
        m_loadError->setText(QStringLiteral("Journal konnte nicht geladen werden: ") +
                             *outcome->error);
        m_loadError->show();
        emit dataLoaded();
        if (m_pendingSave) finishSave(*outcome->error);
        return;
    }

    // Bundles the lists and the table's built data under one pointer. As shared_ptr<const void> it
    // still runs ShownLoad's destructor, so the member needs no knowledge of the type.
    struct ShownLoad {
        JournalFormController::LoadedData data;
        std::shared_ptr<const void> tableData;
    };
    // builtData has to be asked for before the index is moved into the table further down.
    std::shared_ptr<const void> replaced = std::exchange(
        m_shownLoad, std::make_shared<const ShownLoad>(
                         ShownLoad{outcome->data, outcome->tableIndex.builtData()}));
    m_form->applyLoad(outcome->data);
    m_keyFigures = outcome->keyFigures;
    showKeyFigures();
    m_tableCard->setData(outcome->data.accounts, outcome->data.settings, m_keyFigures.openCount,
                         std::move(outcome->tableIndex));
    setLoading(false);
    BackgroundWork::releaseLater(std::move(replaced));
    emit dataLoaded();
    if (m_pendingSave) finishSave(std::nullopt);
}

// Builds all cards anew for each load. keyFigureCards returns a list of its own, so cards can be
// deleted while looping over it.
void JournalScreen::showKeyFigures() {
    auto* row = static_cast<QHBoxLayout*>(m_keyFigureRow->layout());
    for (KpiMetricCard* card : keyFigureCards()) {
        row->removeWidget(card);
        delete card;
    }
    const QString year = QString::number(fiscalYear());
    const JournalKeyFigures& k = m_keyFigures;
    const QColor red = QColor::fromRgba(AppTheme::kError);
    // Output tax of 190 and input tax of 50 give 140; with more input than output tax the figure
    // turns negative.
    const double vat = k.outputTax - k.inputTax;
    row->addWidget(new KpiMetricCard(QStringLiteral("Kassenbuch-Saldo ") + year,
                                     AppFormat::eur(k.cash),
                                     k.cash >= 0 ? QColor::fromRgba(0xFF263238) : red, Symbol::Till,
                                     std::nullopt, m_keyFigureRow));
    row->addWidget(
        new KpiMetricCard(QStringLiteral("Bank-Saldo ") + year, AppFormat::eur(k.bank),
                          k.bank >= 0 ? QColor::fromRgba(AppTheme::kOnPrimaryContainer) : red,
                          Symbol::BankBuilding, std::nullopt, m_keyFigureRow));
    row->addWidget(new KpiMetricCard(QStringLiteral("USt / Vorsteuer ") + year, AppFormat::eur(vat),
                                     QColor::fromRgba(AppTheme::kOnSurface), Symbol::Percent,
                                     QStringLiteral("USt ") + AppFormat::eur(k.outputTax) +
                                         QStringLiteral(" · VSt ") + AppFormat::eur(k.inputTax),
                                     m_keyFigureRow));
    row->addWidget(new KpiMetricCard(
        QStringLiteral("GoBD-Festschreibung"),
        QString::number(k.lockedCount()) + QStringLiteral(" / ") + QString::number(k.yearCount),
        QColor::fromRgba(AppTheme::kTertiary), Symbol::Shield,
        k.openCount == 0 ? QStringLiteral("Alle Buchungen gesichert")
                         : QString::number(k.openCount) + QStringLiteral(" noch bearbeitbar"),
        m_keyFigureRow));
    // One height for the row, footnote or not.
    int height = 0;
    for (KpiMetricCard* card : keyFigureCards()) height = qMax(height, card->sizeHint().height());
    for (KpiMetricCard* card : keyFigureCards()) card->setFixedHeight(height);
}

// Checks the form, draws a number, stores the entry and starts a reload. A failed draw or insert
// calls endSave right here; after a successful insert the form stays in its saving state until
// finishSave, so a second press during the reload does nothing.
void JournalScreen::saveNewBooking() {
    try {
        // One save at a time, so no two bookings take the same number.
        if (m_form->isSaving()) return;
        if (const auto refusal = m_form->checkBeforeSave()) {
            MessageBar::showInfo(this, refusal->message);
            if (refusal->focus == JournalFormController::Field::Amount) m_entryCard->focusAmount();
            if (refusal->focus == JournalFormController::Field::Description)
                m_entryCard->focusDescription();
            return;
        }
        DatabaseHelper& db = database();
        const QString bookingDate = m_form->bookingDateForSave(db.clock());
        // The number is drawn for the year of the booking date, the part before the first hyphen,
        // and not for the fiscal year on show. toInt gives 0 if that part is no number.
        const int year = bookingDate.section(QLatin1Char('-'), 0, 0).toInt();
        m_form->beginSave();
        QString number;
        try {
            number = db.getNextBookingDocNumber(year);
        } catch (...) {
            m_form->endSave();
            MessageBar::showError(this, textFormOf(std::current_exception()));
            return;
        }
        const JournalEntry entry = m_form->newEntry(number, bookingDate, db.clock().timestamp());
        qint64 id = 0;
        try {
            id = db.insertJournalEntry(entry);
        } catch (...) {
            // Nothing stored: the form keeps all its values, the receipt included.
            m_form->endSave();
            MessageBar::showError(this, textFormOf(std::current_exception()));
            return;
        }
        m_form->bookingSaved();
        // Noted before the load starts, so whichever load ends next finds the save and closes it.
        // The id serves to select the row, the lock flag to choose the message.
        m_pendingSave = PendingSave{number, id, entry.isLocked};
        loadData();
    } catch (...) {
        m_form->endSave();
        m_pendingSave.reset();
        MessageBar::showError(this, textFormOf(std::current_exception()));
    }
}

// m_pendingSave has to hold a value; finishLoad checks this before calling. The note is copied and
// cleared first, so a load set off by notifyDataChanged cannot close the same save again.
void JournalScreen::finishSave(const std::optional<QString>& loadError) {
    const PendingSave save = *m_pendingSave;
    m_pendingSave.reset();
    m_form->endSave();
    if (loadError) {
        MessageBar::showError(this, *loadError);
        return;
    }
    m_tableCard->selectEntry(save.id);
    notifyDataChanged();
    m_entryCard->focusDescription();
    MessageBar::showInfo(
        this, save.locked ? QStringLiteral("Buchung ") + save.docNumber +
                                QStringLiteral(" gespeichert und GoBD-festgeschrieben.")
                          : QStringLiteral("Buchung ") + save.docNumber +
                                QStringLiteral(" gespeichert (Status: Offen / bearbeitbar)."));
}

void JournalScreen::pickAndArchiveReceiptForNewBooking() {
    try {
        // The screen can be destroyed while the file dialog is open; after that no member may be
        // touched.
        QPointer<JournalScreen> self(this);
        const std::optional<QString> path = PlatformServices::current().openFile(
            this, QStringLiteral("Digitalen Beleg / Rechnung (PDF, Bild, XRechnung) anhängen"),
            JournalReceiptFiles::extensions());
        if (!self) return;
        // Another kind of file (the dialog's "all files") counts as a cancel.
        if (!path || !JournalReceiptFiles::isReceiptPath(*path)) return;
        // The file is archived at once, before the booking exists; the form then keeps the
        // document's id and the file name.
        const qint64 documentId = database().archiveReceiptFile(*path);
        m_form->setReceipt(documentId, JournalReceiptFiles::fileName(*path));
    } catch (...) {
        MessageBar::showError(this, textFormOf(std::current_exception()));
    }
}

}  // namespace kassolto
