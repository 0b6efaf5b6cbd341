/*
 * Shows the fiscal year's key figures and a searchable, filterable list of bookings, drawn from
 * the lists the main window holds. The constructor builds cards, toolbar and list and then calls
 * rebuild(), which needs the widgets of all three. After that, a new search text or filter is
 * first written into the main window's data and read back by rebuild(), which takes ready figures
 * or computes them and refills the widgets in place. The row widgets are made later, a few per
 * turn of the event loop, and fill themselves from the same m_figures.
 */
#include "screens/overview_screen.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "screens/reports_flow_layout.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/elided_label.h"
#include "widgets/german_date_formatter.h"
#include "widgets/kpi_metric_card.h"
#include "widgets/screen_parts.h"
#include "widgets/status_chip.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// The text is shown literally, so a booking text with "<" or "&" is not read as markup. The label
// has no parent yet: the caller must put it into a layout, which hands it to a widget that owns
// it.
QLabel* plain(const QString& text, qreal px, QFont::Weight weight, QRgb color,
              const QString& name = QString()) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    QFont f = AppTheme::font(l->font(), px);
    f.setWeight(weight);
    l->setFont(f);
    // A palette, not a style sheet: fifty rows of style sheets cost more than the whole load.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, AppTheme::color(color));
    l->setPalette(palette);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// Rows made per turn of the event loop. With a limit of 50 rows the list is complete after 13
// turns: twelve of 4 rows and a last one of 2.
constexpr int kRowsAtOnce = 4;

// Stands in when the main window has no journal. It is static because the figures point into the
// list they were computed from, so a temporary would not live long enough.
const std::vector<JournalEntry>& noEntries() {
    static const std::vector<JournalEntry> none;
    return none;
}

}  // namespace

// One listed booking. The rows are made once and refilled, so a keystroke in the search costs
// no widget creation.
class OverviewBookingRow : public QWidget {
  public:
    // Builds the row without content; setEntry() must run before it is shown. That is why the row
    // starts hidden in addRows().
    explicit OverviewBookingRow(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("overviewRow"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 8, 14, 8);
        layout->setSpacing(14);
        m_doc = plain(QString(), 13.5, QFont::Bold, AppTheme::kOnSurface,
                      QStringLiteral("overviewRowDoc"));
        m_doc->setMinimumWidth(120);
        layout->addWidget(m_doc);
        auto* text = new QVBoxLayout;
        text->setSpacing(1);
        // Long booking texts are cut, so a row never widens the window.
        m_title = new ElidedLabel;
        m_title->setObjectName(QStringLiteral("overviewRowTitle"));
        m_title->setFont(AppTheme::font(font(), 14));
        m_title->setColor(QColor::fromRgba(AppTheme::kOnSurface));
        m_subtitle = new ElidedLabel;
        m_subtitle->setObjectName(QStringLiteral("overviewRowSubtitle"));
        m_subtitle->setFont(AppTheme::font(font(), 12.5));
        m_subtitle->setColor(QColor::fromRgba(AppTheme::kHint));
        text->addWidget(m_title);
        text->addWidget(m_subtitle);
        // The stretch gives the spare width to the two text labels, while number, amount and chip
        // keep their own size. The labels get their parent widget here, when the inner layout
        // joins the row.
        layout->addLayout(text, 1);
        m_amount = plain(QString(), 14, QFont::Bold, AppTheme::kOnSurface,
                         QStringLiteral("overviewRowAmount"));
        layout->addWidget(m_amount);
        // Both chips exist from the start and setEntry() shows exactly one of them, so a row can
        // go from a locked booking to a draft without a new widget.
        m_locked = StatusChip::locked();
        m_open = StatusChip::open(QStringLiteral("Entwurf"));
        layout->addWidget(m_locked);
        layout->addWidget(m_open);
    }

    // Sets each text and both chips, because the row may still carry another booking from before
    // the last search or filter.
    void setEntry(const JournalEntry& e) {
        m_doc->setText(e.docNumber);
        m_title->setText(e.description);
        m_subtitle->setText(GermanDateFormatter::isoToGerman(e.bookingDate) +
                            QStringLiteral(" · Soll ") + e.debitAccount +
                            QStringLiteral(" an Haben ") + e.creditAccount);
        m_amount->setText(AppFormat::eur(e.grossAmount));
        m_locked->setVisible(e.isLocked);
        m_open->setVisible(!e.isLocked);
    }

  private:
    QLabel* m_doc;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    QLabel* m_amount;
    StatusChip* m_locked;
    StatusChip* m_open;
};

OverviewScreen::OverviewScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent) {
    setObjectName(QStringLiteral("overviewScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("overviewCards"));
    m_cardRow = new QHBoxLayout(cards);
    m_cardRow->setContentsMargins(0, 0, 0, 0);
    m_cardRow->setSpacing(10);
    // The order of the calls to this helper matters: rebuild() addresses the cards by position, 0
    // for income, 1 for expenses, 2 for the result and 3 for receivables. The zero amount is a
    // placeholder until the first rebuild().
    const auto add = [this, cards](const QString& title, QRgb colour, Symbol symbol,
                                   const QString& footnote, const char* name) {
        auto* card = new KpiMetricCard(title, AppFormat::eur(0), AppTheme::color(colour), symbol,
                                       footnote, cards);
        card->setObjectName(QString::fromLatin1(name));
        m_cardRow->addWidget(card, 1);
    };
    add(QStringLiteral("Betriebseinnahmen (Netto)"), AppTheme::kSuccess, Symbol::TrendingUp,
        QString(), "kpiIncome");
    add(QStringLiteral("Betriebsausgaben (Netto)"), AppTheme::kError, Symbol::TrendingDown,
        QStringLiteral("Abzugsfähige Ausgaben"), "kpiExpense");
    add(QStringLiteral("Vorläufiges Ergebnis (EÜR)"), AppTheme::kOnPrimaryContainer,
        Symbol::Wallet, QStringLiteral("Gewinn / Überschuss"), "kpiProfit");
    add(QStringLiteral("Offene Forderungen (OPOS)"), AppTheme::kAmberDark, Symbol::RequestQuote,
        QString(), "kpiReceivables");
    column->addWidget(cards);
    column->addWidget(buildToolbar());
    column->addWidget(buildList(), 1);
    // Must stay last: it writes to the search field, the filter segments, the labels and the stack
    // made by the two build methods.
    rebuild();
}

// Reads the cards from the widget tree instead of a list of its own. Each was created as a direct
// child of the card row's widget, and findChildren() returns them in child order. Calling raise()
// on one would move it to the end and so shift the positions rebuild() relies on.
QList<KpiMetricCard*> OverviewScreen::keyFigureCards() const {
    return m_cardRow->parentWidget()->findChildren<KpiMetricCard*>(QString(),
                                                                    Qt::FindDirectChildrenOnly);
}

// Page 1 of the stack holds the rows, page 0 the empty notice. The count comes from the figures,
// not from the row widgets, so it is already complete while addRows() is still making them.
int OverviewScreen::shownRows() const {
    if (m_listStack->currentIndex() != 1) return 0;
    return static_cast<int>(m_figures.listed.size());
}

QWidget* OverviewScreen::buildToolbar() {
    auto* bar = card(QStringLiteral("overviewToolbar"));
    // The controls wrap onto a second line when the window is narrow.
    auto* layout = new ReportsFlowLayout(bar, 12);
    layout->setContentsMargins(12, 10, 12, 10);

    auto* add = new QPushButton(QStringLiteral("Neue Buchung erfassen"));
    add->setObjectName(QStringLiteral("newBookingButton"));
    add->setAutoDefault(false);
    add->setCursor(Qt::PointingHandCursor);
    add->setIcon(symbolIcon(Symbol::Add, Qt::white, 18));
    // The callback may be unset; the click then does nothing.
    connect(add, &QPushButton::clicked, this, [this] {
        if (args().selectSection) args().selectSection(1);
    });
    layout->addWidget(add);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("overviewSearch"));
    m_search->setFixedWidth(280);
    m_search->setPlaceholderText(QStringLiteral("Suche nach Beleg, Text oder Konto..."));
    m_search->setAccessibleName(QStringLiteral("Suche nach Beleg, Text oder Konto"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(symbolIcon(Symbol::Search, AppTheme::color(AppTheme::kHint), 18),
                        QLineEdit::LeadingPosition);
    // Comes before the connection below. A textChanged signal at this point would run rebuild()
    // while the status label, the list header and the stack are still null.
    if (args().mainData) m_search->setText(args().mainData->searchText);
    // The text is stored before rebuild() runs, because rebuild() searches by the stored text and
    // not by the content of the field.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (args().mainData) args().mainData->searchText = text;
        rebuild();
    });
    layout->addWidget(m_search);

    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("overviewFilter"));
    auto* segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    group->setExclusive(true);
    // The first and last segment round their outer corners, and the second and third drop their
    // left border, so neighbours share a single line.
    const struct {
        const char* code;
        const char* label;
        const char* radius;
    } filters[] = {
        {"ALL", "Alle", "border-top-left-radius: 8px; border-bottom-left-radius: 8px;"},
        {"LOCKED", "Festgeschrieben", "border-left: none;"},
        {"OPEN", "Entwürfe",
         "border-top-right-radius: 8px; border-bottom-right-radius: 8px; border-left: none;"},
    };
    for (const auto& f : filters) {
        // A copy of its own for the click handler, which runs long after this loop and the table
        // are gone.
        const QString code = QString::fromLatin1(f.code);
        auto* segment = new QPushButton(QString::fromUtf8(f.label));
        segment->setObjectName(QStringLiteral("overviewFilter_") + code);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setStyleSheet(
            segmentButtonSheet(QStringLiteral("7px 10px"), QString::fromLatin1(f.radius)));
        group->addButton(segment);
        // Uses clicked rather than toggled: the setChecked() calls in rebuild() emit toggled,
        // which would set the filter again from within a refresh.
        connect(segment, &QPushButton::clicked, this, [this, code] { setBookingFilter(code); });
        segmentLayout->addWidget(segment);
        // Kept in the order of the table above, which must match the codes listed in rebuild().
        m_filterSegments.push_back(segment);
    }
    layout->addWidget(segments);
    m_status = plain(QString(), 13, QFont::DemiBold, AppTheme::kTertiary,
                     QStringLiteral("overviewStatus"));
    layout->addWidget(m_status);
    return bar;
}

QWidget* OverviewScreen::buildList() {
    auto* list = card(QStringLiteral("overviewList"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_listHeader = plain(QString(), 15, QFont::Bold, AppTheme::kOnSurface,
                         QStringLiteral("overviewListHeader"));
    m_listHeader->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(m_listHeader);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(themed(QStringLiteral("background: @outlineVariant;")));
    layout->addWidget(divider);

    // The order in which the pages are added fixes their numbers: the notice becomes 0 and the
    // scroll area 1. Both rebuild() and shownRows() depend on that.
    m_listStack = new QStackedWidget;
    m_emptyNotice = new QWidget;
    auto* emptyLayout = new QVBoxLayout(m_emptyNotice);
    auto* emptyText = plain(QStringLiteral("Keine Buchungen für den aktuellen Filter vorhanden."),
                            14, QFont::Normal, AppTheme::kHint, QStringLiteral("overviewEmpty"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    m_listStack->addWidget(m_emptyNotice);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("overviewRowsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsPage = new QWidget;
    m_rowsPage->setObjectName(QStringLiteral("overviewRowsPage"));
    m_rowsPage->setStyleSheet(
        themed(QStringLiteral("#overviewRowsPage { background: @surface; } #overviewRow { "
                              "border-bottom: 1px solid @secondaryContainer; }")));
    m_rowsLayout = new QVBoxLayout(m_rowsPage);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // Takes up the space below the rows, so a short list stays at the top. addRows() inserts in
    // front of it.
    m_rowsLayout->addStretch(1);
    // Under the application's style sheet each row costs about a millisecond and a half: they
    // are made a few at a time from the event loop, so the window never stalls for all fifty.
    QTimer::singleShot(0, this, [this] { addRows(kRowsAtOnce); });
    scroll->setWidget(m_rowsPage);
    // The rows page stands in the stack through its scroll area.
    m_listStack->addWidget(scroll);
    layout->addWidget(m_listStack, 1);
    return list;
}

// The main window may hold new lists by now. rebuild() lets go of the old entries and replaces the
// figures pointing into them in the same run.
void OverviewScreen::mainDataRebuilt() { rebuild(); }

// The codes are "ALL", "LOCKED" and "OPEN". Without main window data there is nowhere to keep the
// code, and rebuild() falls back to "ALL".
void OverviewScreen::setBookingFilter(const QString& code) {
    if (args().mainData) args().mainData->bookingFilter = code;
    rebuild();
}

// Can run nested: if the stored search differs from the field, setText() fires the textChanged
// handler, which calls rebuild() again. By then field and stored text agree, so the inner run goes
// straight through and the outer one finishes with the same search.
void OverviewScreen::rebuild() {
    const MainWindowData* data = args().mainData;
    const int year = fiscalYear();
    static const std::vector<AccountItem> noAccounts;
    static const std::vector<InvoiceRecord> noInvoices;
    const QString filter = data ? data->bookingFilter : QStringLiteral("ALL");
    const QString search = data ? data->searchText : QString();
    // Held, so the listed rows stay valid until the next rebuild whatever the main window loads.
    m_heldEntries = data ? data->journalEntries : nullptr;
    // Figures prepared in advance are taken only if year, filter, search and all three lists match
    // the current ones. The entries are compared as pointers, so a reloaded list with equal
    // content is a mismatch. This matters because the listed rows must point into the list that
    // m_heldEntries keeps alive.
    const PreparedOverview* prepared = data ? data->preparedOverview.get() : nullptr;
    if (prepared && prepared->year == year && prepared->filter == filter &&
        prepared->search == search && prepared->entries == m_heldEntries &&
        prepared->accounts == data->accounts && prepared->invoices == data->invoices) {
        m_figures = prepared->figures;
    } else {
        // A missing list is replaced by an empty static one, so compute() gets valid references
        // even without main window data.
        m_figures = OverviewFigures::compute(
            year, data && data->accounts ? *data->accounts : noAccounts,
            m_heldEntries ? *m_heldEntries : noEntries(),
            data && data->invoices ? *data->invoices : noInvoices, filter, search);
    }
    const int contacts = data && data->contacts ? static_cast<int>(data->contacts->size()) : 0;

    // A rebuild of the main window may bring a search text set elsewhere; typing here does not
    // come back through this, so the cursor stays where it is.
    if (m_search->text() != search) m_search->setText(search);

    // The cards stay; only their figures change. A card made anew would be styled anew, and
    // showing it would style the whole screen in the same turn.
    const EuerResult& euer = m_figures.euer;
    // Positions follow the order in which the constructor made the cards.
    const QList<KpiMetricCard*> cards = keyFigureCards();
    cards[0]->setValue(AppFormat::eur(euer.totalIncomeNet), AppTheme::color(AppTheme::kSuccess));
    cards[0]->setFootnote(QStringLiteral("Wirtschaftsjahr %1").arg(year));
    cards[1]->setValue(AppFormat::eur(euer.totalExpenseNet), AppTheme::color(AppTheme::kError));
    // A result of exactly 0 is not a loss and keeps the normal colour; anything below 0 takes the
    // error colour.
    cards[2]->setValue(
        AppFormat::eur(euer.profitNet),
        AppTheme::color(euer.profitNet >= 0 ? AppTheme::kOnPrimaryContainer : AppTheme::kError));
    cards[3]->setValue(AppFormat::eur(m_figures.openReceivables),
                       AppTheme::color(AppTheme::kAmberDark));
    cards[3]->setFootnote(QStringLiteral("%1 Kontakte im Stamm").arg(contacts));

    // In an exclusive group the checked button ignores setChecked(false). Going from "ALL" to
    // "LOCKED", the first pass therefore changes nothing, and the second checks "LOCKED", which
    // unchecks "ALL".
    for (size_t i = 0; i < m_filterSegments.size(); ++i) {
        static const char* codes[] = {"ALL", "LOCKED", "OPEN"};
        m_filterSegments[i]->setChecked(filter == QLatin1String(codes[i]));
    }
    m_status->setText(QStringLiteral("GoBD-Status: %1 von %2 Buchungen festgeschrieben")
                          .arg(m_figures.lockedBookings)
                          .arg(m_figures.yearBookings));

    const int listed = static_cast<int>(m_figures.listed.size());
    m_listHeader->setText(
        QStringLiteral("Buchungen im Wirtschaftsjahr %1 (%2 angezeigt)").arg(year).arg(listed));
    // Covers the rows made so far; later ones are filled by addRows(). With 8 rows made and 3
    // bookings listed, rows 0 to 2 are filled and rows 3 to 7 hidden.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) fillRow(i);
    m_listStack->setCurrentIndex(listed > 0 ? 1 : 0);
}

// The index must belong to a row already in m_rows. It may lie beyond the listed bookings, in
// which case the row is hidden and keeps its old content.
void OverviewScreen::fillRow(int index) {
    OverviewBookingRow* row = m_rows[static_cast<size_t>(index)];
    if (index < static_cast<int>(m_figures.listed.size())) {
        row->setEntry(*m_figures.listed[static_cast<size_t>(index)]);
        row->show();
    } else {
        row->hide();
    }
}

void OverviewScreen::addRows(int count) {
    for (int added = 0; added < count && m_rows.size() < OverviewFigures::kMaxListed; ++added) {
        auto* row = new OverviewBookingRow;
        row->setAttribute(Qt::WA_StyledBackground);
        // An explicit hide() keeps the layout from showing the row on its own once it is inserted.
        // fillRow() shows it if there is a booking for it.
        row->hide();
        // The current row count is the position just before the stretch: with 4 rows present, the
        // new one goes to index 4 and the stretch moves to 5.
        m_rowsLayout->insertWidget(static_cast<int>(m_rows.size()), row);
        m_rows.push_back(row);
        // Has to follow push_back(), as fillRow() looks the row up in m_rows.
        fillRow(static_cast<int>(m_rows.size()) - 1);
    }
    // Schedules the next batch until the limit is reached, then the chain ends. The timer is tied
    // to this screen, so a batch still waiting is dropped if the screen is destroyed.
    if (m_rows.size() < OverviewFigures::kMaxListed) {
        QTimer::singleShot(0, this, [this] { addRows(kRowsAtOnce); });
    }
}

}  // namespace kassolto
