/*
 * Builds the main window and keeps what it shows in step with three pieces of state: the chosen
 * section, the fiscal year and the last applied load. Setters and finished loads change that state
 * and then call rebuild, which writes the labels, tiles and year list and either reuses or
 * replaces the section's screen. loadData reads the database on a worker into a separate outcome
 * object, and finishLoad takes it over as a whole or keeps the old data if a read failed. Screens
 * get their data and two callbacks through currentArgs, so their requests come back to the same
 * setters and loads. The first exposed frame also triggers one update check.
 */
#include "main/accounting_main_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "database/database_helper.h"
#include "main/app_logo.h"
#include "main/section_tile.h"
#include "models/errors.h"
#include "screens/section_registry.h"
#include "services/update_checker.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/busy_spinner.h"
#include "widgets/elided_label.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_section.h"
#include "widgets/symbols.h"
#include "widgets/update_dialog.h"

namespace kassolto {

namespace {

constexpr int kSidebarWidth = 336;
constexpr int kTopBarHeight = 64;
constexpr int kBodyMargin = 16;
constexpr int kLogoSize = 42;
const QColor kGreen = QColor::fromRgba(AppTheme::kSuccessStrong);

// Scales relative to the base font, so text follows the application's font size: a 10 pt base with
// factor 1.4 gives 14 pt. The base must be sized in points, because pointSizeF() returns -1 for a
// font sized in pixels.
QFont scaledFont(const QFont& base, qreal factor, QFont::Weight weight) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

}  // namespace

// Carries one load from the worker to finishLoad. The data pointers count only when ok is true;
// otherwise error holds the text to show. ok is set as the last step, so an exception while
// computing the figures still leaves it false although the lists are already filled in.
struct AccountingMainScreen::LoadOutcome {
    bool ok = false;
    QString error;
    std::shared_ptr<const CompanySettings> settings;
    std::shared_ptr<const std::vector<AccountItem>> accounts;
    std::shared_ptr<const std::vector<JournalEntry>> journalEntries;
    std::optional<JournalWatch::Stamp> journalStamp;
    std::shared_ptr<const std::vector<InvoiceRecord>> invoices;
    std::shared_ptr<const std::vector<ContactRecord>> contacts;
    std::shared_ptr<const PreparedOverview> preparedOverview;
};

namespace {

constexpr int kOverviewSection = 0;
constexpr int kOverviewBuildDelayMs = 20;

}  // namespace

AccountingMainScreen::AccountingMainScreen(QWidget* parent)
    : AccountingMainScreen(DatabaseHelper::instance(), systemClock(), parent) {}

// The year is read through m_clock because the parameter has been moved from by then. This relies
// on m_clock being declared before m_fiscalYear, since members are initialised in declaration
// order.
AccountingMainScreen::AccountingMainScreen(DatabaseHelper& db, std::shared_ptr<const Clock> clock,
                                           QWidget* parent)
    : QWidget(parent), m_db(db), m_clock(std::move(clock)), m_fiscalYear(m_clock->currentYear()) {
    // Every pointer gets a real default or empty object, because rebuild dereferences the settings
    // before any load has finished, and these values stay in use if the first load fails.
    m_data.settings = std::make_shared<const CompanySettings>(CompanySettings::defaults());
    m_data.accounts = std::make_shared<const std::vector<AccountItem>>();
    m_data.journalEntries = std::make_shared<const std::vector<JournalEntry>>();
    m_data.invoices = std::make_shared<const std::vector<InvoiceRecord>>();
    m_data.contacts = std::make_shared<const std::vector<ContactRecord>>();

    setWindowTitle(QStringLiteral("Kassolto"));
    setWindowIcon(QIcon(AppLogo::pixmap(64)));
    setObjectName(QStringLiteral("accountingMainScreen"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSidebar());
    layout->addWidget(buildMainColumn(), 1);

    // Needs both columns built, since it writes to their labels, tiles and pages. m_isLoading is
    // still true here, so this first pass selects the spinner page.
    rebuild();
    loadData();
}

// A load still running reads through m_db; its result is dropped.
AccountingMainScreen::~AccountingMainScreen() = default;

// Returns a frame without a parent; the layout the caller adds it to takes ownership. The labels
// are left empty here and get their texts from rebuild.
QWidget* AccountingMainScreen::buildSidebar() {
    auto* sidebar = new QFrame;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    sidebar->setStyleSheet(themed(QStringLiteral(
        "#sidebar { background: @surface; border: none; border-right: 1px solid @outline; }"
        "#sidebarFooter { border-top: 1px solid @outline; }"
        "QScrollArea, #sectionList { background: transparent; border: none; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: @outline; border-radius: 2px; min-height: 32px; "
        "}"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")));

    // Header: logo and product title, then company name and the chart/method line.
    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 20, 20, 12);
    headerLayout->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("appLogo"));
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    m_logo->setPixmap(AppLogo::pixmap(kLogoSize, devicePixelRatioF()));
    auto* productTitle = new QLabel(QStringLiteral("Kassolto"));
    productTitle->setObjectName(QStringLiteral("productTitle"));
    productTitle->setFont(scaledFont(font(), 1.4, QFont::Bold));
    productTitle->setStyleSheet(themed(QStringLiteral("color: @onSurface;")));
    titleRow->addWidget(m_logo);
    titleRow->addWidget(productTitle, 1);
    headerLayout->addLayout(titleRow);
    headerLayout->addSpacing(10);
    m_companyName = new ElidedLabel;
    m_companyName->setObjectName(QStringLiteral("companyName"));
    m_companyName->setFont(scaledFont(font(), 1.05, QFont::DemiBold));
    headerLayout->addWidget(m_companyName);
    m_chartLine = new QLabel;
    m_chartLine->setObjectName(QStringLiteral("chartLine"));
    // The line contains a value from the company settings. Plain text keeps QLabel from detecting
    // markup in it and rendering it as rich text.
    m_chartLine->setTextFormat(Qt::PlainText);
    m_chartLine->setFont(scaledFont(font(), 0.92, QFont::Normal));
    m_chartLine->setStyleSheet(themed(QStringLiteral("color: @hint;")));
    headerLayout->addWidget(m_chartLine);

    // The nine tiles; the list scrolls when the window is too low.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("sectionList"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(12, 4, 8, 12);
    listLayout->setSpacing(6);
    // Tiles are appended in section order, so a tile's position in m_tiles equals its section
    // index. rebuild relies on this when it scrolls to m_tiles[shown].
    for (int i = 0; i < NavigationSection::kCount; ++i) {
        auto* tile = new SectionTile(i);
        tile->setObjectName(QStringLiteral("sectionTile%1").arg(i));
        connect(tile, &SectionTile::clicked, this, [this, i] { setSelectedSection(i); });
        m_tiles.append(tile);
        listLayout->addWidget(tile);
    }
    // Takes up the spare height, so the tiles stay together at the top of a tall window instead of
    // spreading out.
    listLayout->addStretch(1);
    m_sectionScroll = new QScrollArea;
    m_sectionScroll->setObjectName(QStringLiteral("sectionScroll"));
    m_sectionScroll->setWidget(list);
    // Lets the list follow the viewport's width, which is why the horizontal scroll bar can be
    // switched off below.
    m_sectionScroll->setWidgetResizable(true);
    m_sectionScroll->setFrameShape(QFrame::NoFrame);
    m_sectionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Footer: the tax mode.
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(20, 12, 20, 14);
    footerLayout->setSpacing(8);
    auto* shield = new QLabel;
    shield->setPixmap(symbolPixmap(Symbol::Shield, kGreen, 18, false, devicePixelRatioF()));
    shield->setFixedSize(18, 18);
    m_taxMode = new QLabel;
    m_taxMode->setObjectName(QStringLiteral("taxMode"));
    m_taxMode->setTextFormat(Qt::PlainText);
    m_taxMode->setFont(scaledFont(font(), 0.9, QFont::DemiBold));
    m_taxMode->setStyleSheet(themed(QStringLiteral("color: @successStrong;")));
    footerLayout->addWidget(shield);
    footerLayout->addWidget(m_taxMode, 1);

    auto* layout = new QVBoxLayout(sidebar);
    // The one pixel on the right keeps the children off the border line that the style sheet draws
    // there.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_sectionScroll, 1);
    layout->addWidget(footer);
    return sidebar;
}

QWidget* AccountingMainScreen::buildMainColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("mainColumn"));
    column->setAttribute(Qt::WA_StyledBackground);
    column->setStyleSheet(themed(QStringLiteral("#mainColumn { background: @window; }")));

    auto* topBar = new QFrame;
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setFixedHeight(kTopBarHeight);
    topBar->setStyleSheet(themed(QStringLiteral(
        "#topBar { background: @surface; border: none; border-bottom: 1px solid @outline; }"
        "#refreshButton { background: @surface; color: @onSurface; border: 1px solid @outline;"
        " border-radius: 8px; padding: 6px 14px; font-weight: 600; }"
        "#refreshButton:hover { background: @primaryContainer; border-color: @onPrimaryContainer; }"
        "#refreshButton:pressed { background: #DBEAFE; }")));
    auto* barLayout = new QHBoxLayout(topBar);
    // The bottom margin of 1 leaves the style sheet's border line uncovered, as the sidebar does
    // on its right side.
    barLayout->setContentsMargins(24, 0, 16, 1);
    barLayout->setSpacing(10);
    m_sectionTitle = new ElidedLabel;
    m_sectionTitle->setObjectName(QStringLiteral("sectionTitle"));
    m_sectionTitle->setFont(scaledFont(font(), 1.45, QFont::Bold));
    barLayout->addWidget(m_sectionTitle, 1);
    auto* yearLabel = new QLabel(QStringLiteral("Wirtschaftsjahr:"));
    yearLabel->setObjectName(QStringLiteral("fiscalYearLabel"));
    yearLabel->setStyleSheet(themed(QStringLiteral("color: @onSurfaceVariant;")));
    barLayout->addSpacing(12);
    barLayout->addWidget(yearLabel);
    m_yearCombo = new QComboBox;
    m_yearCombo->setObjectName(QStringLiteral("fiscalYearCombo"));
    m_yearCombo->setMinimumWidth(110);
    // activated is emitted for a choice made by the user, not for setCurrentIndex, so updating the
    // list from rebuild does not lead back into setFiscalYear. The year comes from the item's
    // data, not from its "Jahr ..." text.
    connect(m_yearCombo, &QComboBox::activated, this,
            [this](int row) { setFiscalYear(m_yearCombo->itemData(row).toInt()); });
    barLayout->addWidget(m_yearCombo);
    barLayout->addSpacing(12);
    m_refreshButton = new QPushButton(QStringLiteral("Aktualisieren"));
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setIcon(
        symbolIcon(Symbol::Refresh, QColor::fromRgba(AppTheme::kOnPrimaryContainer), 18));
    m_refreshButton->setCursor(Qt::PointingHandCursor);
    connect(m_refreshButton, &QPushButton::clicked, this, [this] {
        // Set before the load so finishLoad knows that someone is waiting for an answer. If a
        // newer load overtakes this one, the flag stays set and the newer load's failure is
        // reported instead.
        m_refreshRequested = true;
        loadData();
    });
    barLayout->addWidget(m_refreshButton);

    // Two fixed pages: the spinner for the first load, and a container whose layout holds one
    // section screen at a time. A screen can be prepared in the container while the spinner page
    // is in front.
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("body"));
    m_spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(m_spinnerPage);
    m_spinner = new BusySpinner;
    m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_screenPage = new QWidget;
    m_screenLayout = new QVBoxLayout(m_screenPage);
    m_screenLayout->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, kBodyMargin);
    m_body->addWidget(m_spinnerPage);
    m_body->addWidget(m_screenPage);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar);
    layout->addWidget(m_body, 1);
    return column;
}

// Only the exact value "EUR" gives "EÜR"; every other value, including an empty one, reads
// "Bilanz". For example, chart "SKR03" with method "EUR" gives "SKR03 · EÜR · Lokal SQLite".
QString AccountingMainScreen::chartLine(const CompanySettings& settings) {
    const QString method = settings.accountingMethod == QLatin1String("EUR")
                               ? QStringLiteral("EÜR")
                               : QStringLiteral("Bilanz");
    return settings.chartOfAccounts + QStringLiteral(" · ") + method +
           QStringLiteral(" · Lokal SQLite");
}

// An exact match selects the small-business text; an unknown or empty tax mode falls back to the
// regular one.
QString AccountingMainScreen::taxModeText(const CompanySettings& settings) {
    return settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19")
               ? QStringLiteral("Kleinunternehmer (§ 19 UStG)")
               : QStringLiteral("Regelbesteuerung (19 % / 7 %)");
}

// The raw selection is kept as it was set and mapped here. With a selection of 12,
// selectedSection() returns 12 while this returns 0. Anything that indexes tiles or builds screens
// must use this value.
int AccountingMainScreen::shownSection() const {
    return NavigationSection::normalizedIndex(m_selectedSection);
}

// Choosing the section already shown is not skipped: rebuild then keeps its screen and passes it
// fresh arguments.
void AccountingMainScreen::setSelectedSection(int index) {
    m_selectedSection = index;
    rebuild();
}

// Starts no read. The lists in m_data are not limited to a year, so the screen is given the new
// year with the same data. The prepared overview keeps the year its load was started with.
void AccountingMainScreen::setFiscalYear(int year) {
    m_fiscalYear = year;
    rebuild();
}

// Brings the whole window in line with the current state and can be called at any time after
// construction. It starts no load itself; while the first load runs, it stops after the spinner
// branch.
void AccountingMainScreen::rebuild() {
    const int shown = shownSection();
    const CompanySettings& settings = *m_data.settings;
    m_companyName->setText(settings.companyName);
    m_chartLine->setText(chartLine(settings));
    m_taxMode->setText(taxModeText(settings));
    for (SectionTile* tile : std::as_const(m_tiles)) tile->setSelected(tile->index() == shown);
    // Scrolls only when the shown section changes, so a reload does not move a list the user has
    // scrolled. m_revealedTile starts at 0, so the first section causes no scrolling at startup.
    if (shown != m_revealedTile) {
        m_revealedTile = shown;
        // Queued: the list must be laid out before it can scroll to the tile.
        QMetaObject::invokeMethod(
            m_sectionScroll,
            [this, shown] { m_sectionScroll->ensureWidgetVisible(m_tiles[shown], 0, 6); },
            Qt::QueuedConnection);
    }
    m_sectionTitle->setText(NavigationSection::at(shown).title);
    rebuildYearChoices();

    if (m_isLoading) {
        m_body->setCurrentWidget(m_spinnerPage);
        if (!m_screen && shown == kOverviewSection) {
            // The overview shows only what the load brings: built, styled and shown while the
            // worker reads, so applying the load only fills it in. A little later, so the first
            // frame is painted and handled on its own first.
            QTimer::singleShot(kOverviewBuildDelayMs, this, [this] {
                // Things may have changed during the delay: the load may have ended, another
                // section may have been chosen, or an earlier timer from a previous rebuild may
                // have built the screen already.
                if (!m_isLoading || m_screen || shownSection() != kOverviewSection) return;
                buildCurrentScreen(kOverviewSection, false);
                // Shown in a turn of its own: showing lays it out, and each turn stays short.
                QTimer::singleShot(0, m_screen, [this, screen = m_screen] {
                    // A replaced screen lives on until its deferred deletion, so it is compared
                    // with the current one before showing. isVisibleTo asks about the screen
                    // relative to its page; isVisible would be false even after show(), because
                    // the spinner page still covers that page.
                    if (screen == m_screen && !screen->isVisibleTo(m_screenPage)) screen->show();
                });
            });
        }
        return;
    }
    m_body->setCurrentWidget(m_screenPage);
    // The same section keeps its screen object, and with it whatever state the screen holds. If
    // the overview was prepared but another section is chosen by now, the index differs and the
    // prepared screen is replaced.
    if (m_screen && m_screenIndex == shown) {
        // Made while the load ran, it may not be shown yet.
        if (!m_screen->isVisibleTo(m_screenPage)) m_screen->show();
        m_screen->applyArgs(currentArgs());
    } else {
        buildCurrentScreen(shown);
    }
}

void AccountingMainScreen::rebuildYearChoices() {
    // Computed from the clock at each rebuild. A year chosen before a New Year may have left the
    // four-year window; it stays offered so the drop-down always shows the year in use.
    const int current = m_clock->currentYear();
    // With 2026 as the current year the list is 2024 to 2027. If 2023 was chosen back in 2025, it
    // is missing here and gets inserted in front; lower_bound needs the ascending order the loop
    // produces.
    QList<int> years;
    for (int year = current - 2; year <= current + 1; ++year) years.append(year);
    if (!years.contains(m_fiscalYear)) {
        auto pos = std::lower_bound(years.begin(), years.end(), m_fiscalYear);
        years.insert(pos, m_fiscalYear);
    }
    const QSignalBlocker blocker(m_yearCombo);
    // The items are refilled only when the years differ, so an ordinary rebuild leaves the
    // drop-down's entries alone.
    if (years != m_yearChoices) {
        m_yearChoices = years;
        m_yearCombo->clear();
        for (int year : std::as_const(years)) {
            m_yearCombo->addItem(QStringLiteral("Jahr %1").arg(year), year);
        }
    }
    // m_fiscalYear is in the list by now, so indexOf finds it and the drop-down is not left
    // without a selection.
    m_yearCombo->setCurrentIndex(m_yearChoices.indexOf(m_fiscalYear));
}

// settings and accounts are the pointers as of this call, while mainData points at the live
// m_data. After a load replaces the data, a screen therefore needs new arguments, which rebuild
// passes on through applyArgs.
SectionArgs AccountingMainScreen::currentArgs() {
    SectionArgs args;
    args.fiscalYear = m_fiscalYear;
    args.settings = m_data.settings;
    args.accounts = m_data.accounts;
    args.mainData = &m_data;
    args.db = &m_db;
    // Posted, so a screen that calls it finishes its own work before the reload starts.
    QPointer<AccountingMainScreen> self(this);
    args.onDataChanged = [self] {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) self->loadData();
            },
            Qt::QueuedConnection);
    };
    // Unlike onDataChanged this runs at once, so the calling screen can be replaced in the middle
    // of its own call. That is why buildCurrentScreen defers the deletion.
    args.selectSection = [self](int index) {
        if (self) self->setSelectedSection(index);
    };
    return args;
}

void AccountingMainScreen::buildCurrentScreen(int index, bool show) {
    if (m_screen) {
        // The old screen may be the sender of what led here; it goes once control returns.
        m_screen->hide();
        // The old screen exists until the event loop deletes it. Taking it out of the layout now
        // keeps it from sharing the page with its successor.
        m_screenLayout->removeWidget(m_screen);
        m_screen->deleteLater();
        m_screen = nullptr;
    }
    m_screen = SectionRegistry::createScreen(index, currentArgs(), m_screenPage);
    // Must change together with m_screen: rebuild compares this index to decide whether the
    // existing screen can be reused.
    m_screenIndex = index;
    m_screenLayout->addWidget(m_screen);
    if (show) m_screen->show();
}

// Does not set m_isLoading, so the spinner belongs to the first load alone; later reloads leave
// the current screen in place until finishLoad swaps the data.
void AccountingMainScreen::loadData() {
    const int loadNumber = static_cast<int>(m_work.loadsStarted()) + 1;
    DatabaseHelper* db = &m_db;
    // The overview's figures for what it will most likely show, so applying the load stays cheap.
    auto overview = std::make_shared<PreparedOverview>();
    // Year, filter and search text are copied here, before the worker starts, so the worker does
    // not read window state that can change while it runs.
    overview->year = m_fiscalYear;
    overview->filter = m_data.bookingFilter;
    overview->search = m_data.searchText;
    // The five reads run in order on their own thread; the window stays responsive while a large
    // journal is read. Only the newest started load is shown: a newer one may have started after
    // a save this one did not see.
    m_work.load<std::shared_ptr<LoadOutcome>>(
        [db, loadNumber, probe = m_loadProbe, overview] {
            auto outcome = std::make_shared<LoadOutcome>();
            try {
                // Comes first because the accounts are read for the chart named in these settings.
                auto settings = std::make_shared<const CompanySettings>(db->getCompanySettings());
                auto accounts = std::make_shared<const std::vector<AccountItem>>(
                    db->getAccounts(settings->chartOfAccounts));
                // Taken before the entries. A write that falls between the two reads leaves a
                // stamp older than the entries, not one that claims a state the entries lack.
                const JournalWatch::Stamp journalStamp = db->journalStamp();
                auto journal =
                    std::make_shared<const std::vector<JournalEntry>>(db->getJournalEntries());
                auto invoices =
                    std::make_shared<const std::vector<InvoiceRecord>>(db->getInvoices());
                auto contacts =
                    std::make_shared<const std::vector<ContactRecord>>(db->getContacts());
                // Handed over only after all the reads have succeeded, so a failure halfway cannot
                // mix new settings with missing lists.
                outcome->settings = std::move(settings);
                outcome->accounts = std::move(accounts);
                outcome->journalEntries = std::move(journal);
                outcome->journalStamp = journalStamp;
                outcome->invoices = std::move(invoices);
                outcome->contacts = std::move(contacts);
                // The overview shares the outcome's lists instead of copying them, so its figures
                // and the data shown beside them come from the same read.
                overview->accounts = outcome->accounts;
                overview->entries = outcome->journalEntries;
                overview->invoices = outcome->invoices;
                overview->figures = OverviewFigures::compute(
                    overview->year, *overview->accounts, *overview->entries, *overview->invoices,
                    overview->filter, overview->search);
                outcome->preparedOverview = overview;
                outcome->ok = true;
            } catch (...) {
                // Turns any exception into text, so a failed read reaches finishLoad as an
                // ordinary outcome with ok still false.
                outcome->error = textFormOf(std::current_exception());
            }
            // Runs after failed reads too, and before the outcome is returned, so a probe that
            // blocks holds this load back.
            if (probe) probe(loadNumber);
            return outcome;
        },
        [this](std::shared_ptr<LoadOutcome> outcome) { finishLoad(outcome); },
        [this](std::exception_ptr failure) {
            // No thread to read with: reported like a failed read.
            auto outcome = std::make_shared<LoadOutcome>();
            outcome->error = textFormOf(failure);
            finishLoad(outcome);
        });
}

// Applies a load in a fixed order: data first, then the loading flag, then rebuild, which reads
// both. The booking filter and search text in m_data are not touched, so they survive a reload.
void AccountingMainScreen::finishLoad(const std::shared_ptr<LoadOutcome>& outcome) {
    // Cleared whatever the outcome, so one click on refresh accounts for at most one error
    // message.
    const bool userAsked = std::exchange(m_refreshRequested, false);
    if (outcome->ok) {
        m_data.settings = outcome->settings;
        m_data.accounts = outcome->accounts;
        m_data.journalEntries = outcome->journalEntries;
        m_data.journalStamp = outcome->journalStamp;
        m_data.invoices = outcome->invoices;
        m_data.contacts = outcome->contacts;
        m_data.preparedOverview = outcome->preparedOverview;
        m_hasLoaded = true;
    } else if (userAsked) {
        // A reload the user started is never silent; the others keep the data on screen quietly.
        MessageBar::showError(this, QStringLiteral("Daten konnten nicht geladen werden: ") +
                                        outcome->error);
    } else if (!m_hasLoaded) {
        // Until one load succeeded the window shows its start values; say why, and let
        // "Aktualisieren" try again.
        MessageBar::showError(this, outcome->error);
    }
    // Also after a failure, so a first load that fails ends the spinner and shows the section with
    // the start values.
    m_isLoading = false;
    rebuild();
    // Comes after rebuild, so receivers already find the new data and the current screen in place.
    emit dataLoaded();
}

void AccountingMainScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The expose event goes to the native window, not to this widget, so the filter is installed
    // there. Before the first frame this may run on several show events; Qt keeps a filter object
    // installed once per watched object.
    if (!m_firstFrameSeen && windowHandle()) windowHandle()->installEventFilter(this);
}

bool AccountingMainScreen::eventFilter(QObject* watched, QEvent* event) {
    // An expose event is also sent when a window stops being exposed, hence the isExposed() test.
    // The event is passed on either way, since painting depends on it.
    if (!m_firstFrameSeen && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        m_firstFrameSeen = true;
        windowHandle()->removeEventFilter(this);
        // Queued: runs once the exposed frame has been painted.
        QMetaObject::invokeMethod(this, &AccountingMainScreen::runUpdateCheck,
                                  Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void AccountingMainScreen::runUpdateCheck() {
    // Read when the queued call runs, so switching the check off still takes effect until then.
    if (!m_updateCheckEnabled) return;
    std::optional<QUrl> address;
    try {
        address = UpdateChecker::versionUrl(m_db.getAppDataDirectoryPath());
    } catch (const std::exception&) {
        return;  // a failed check shows nothing
    }
    // Without an address the check ends here and no request is made.
    if (!address) return;
    QPointer<AccountingMainScreen> self(this);
    // The answer arrives later, when the window may be gone, hence the guarded pointer. An empty
    // result opens no dialog.
    UpdateChecker::checkForUpdate(*address, this, [self](std::optional<UpdateInfo> info) {
        if (info && self) showUpdateDialog(self, *info);
    });
}

}  // namespace kassolto
