/*
 * Shows the EÜR result for the chosen year and period, either as account tables with the asset
 * register or as one row per EÜR line. showResults is the entry point: it refreshes the title and
 * the switch, picks one of the three builders for the content and then renews the footer totals.
 * The builders make fresh widgets from the ReportsViewInput and keep no pointer into it. User
 * actions leave the view as signals: a click on the switch emits detailViewChosen, and the content
 * follows when showResults runs again with the matching euerDetailView.
 */
#include "screens/reports_euer_view.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/german_date_formatter.h"
#include "widgets/screen_parts.h"
#include "widgets/status_chip.h"
#include "widgets/symbols.h"

namespace kassolto {

using reportsui::label;
namespace {

// One half of the two-part switch in the header. The radius argument carries the border rules in
// which the left and right half differ, so both go through the same style sheet builder.
QPushButton* segment(const QString& text, const QString& name, const char* radius) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(segmentButtonSheet(QStringLiteral("5px 10px"), QString::fromLatin1(radius)));
    return b;
}

QLabel* heading(const QString& text, const QString& name) {
    return label(text, 14.5, QFont::ExtraBold, reportsui::kNavy, name);
}

using Cell = ReportTableModel::Cell;

// Serves both sides of the statement. The income flag changes only the title of the tax column and
// the colour of the net amount. Nothing here looks at the category of a row, so the caller has to
// pass rows of one side.
QTableView* accountTable(const std::vector<EuerAccountDetailRow>& rows, bool income,
                         const QString& name) {
    // The columns flagged with true are the ones that hold counts and amounts.
    auto* model = new ReportTableModel({{QStringLiteral("Konto")},
                                        {QStringLiteral("Kontobezeichnung")},
                                        {QStringLiteral("Anlage EÜR Zeile")},
                                        {QStringLiteral("Belege"), true},
                                        {QStringLiteral("Netto"), true},
                                        {income ? QStringLiteral("USt")
                                                : QStringLiteral("Vorsteuer"),
                                         true},
                                        {QStringLiteral("Brutto"), true}});
    std::vector<std::vector<Cell>> cells;
    for (const EuerAccountDetailRow& r : rows) {
        // Cells belong to the headers above by position alone, so a new column has to go into both
        // lists at the same place.
        cells.push_back({{r.accountNumber, true},
                         {r.accountName},
                         {r.euerLine},
                         {QString::number(r.count)},
                         {AppFormat::eur(r.net), true,
                          AppTheme::color(income ? reportsui::kGreen : reportsui::kRed)},
                         {AppFormat::eur(r.tax)},
                         {AppFormat::eur(r.gross)}});
    }
    model->setRows(std::move(cells));
    return reportTableView(model, true, name);
}

}  // namespace

// Only the switch is built here, since it stays the same for the life of the view. Title, content
// and footer depend on the results and are filled by showResults.
ReportsEuerView::ReportsEuerView(QWidget* parent) : ReportViewFrame(true, parent) {
    setObjectName(QStringLiteral("reportsEuerView"));
    auto* toggle = new QWidget;
    auto* row = new QHBoxLayout(toggle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Qt reads a single ampersand in a button text as the marker of a keyboard shortcut; the
    // doubled one appears as one plain ampersand.
    m_detailSegment = segment(QStringLiteral("Einzelkonten && Inventar"),
                              QStringLiteral("euerDetailSegment"),
                              "border-top-left-radius: 8px; border-bottom-left-radius: 8px;");
    // The right half has no left border, so the line between the halves is drawn once, by the left
    // half.
    m_linesSegment = segment(QStringLiteral("Nach EÜR-Zeilen"), QStringLiteral("euerLinesSegment"),
                             "border-top-right-radius: 8px; border-bottom-right-radius: 8px;"
                             " border-left: none;");
    // The exclusive group keeps one half pressed: a click on the active half does not release it.
    // The group is a child of the toggle and is deleted with it.
    auto* group = new QButtonGroup(toggle);
    group->setExclusive(true);
    group->addButton(m_detailSegment);
    group->addButton(m_linesSegment);
    row->addWidget(m_detailSegment);
    row->addWidget(m_linesSegment);
    headerControls()->addWidget(toggle);
    // Connected to clicked and not to toggled: setChecked in showResults can emit toggled but not
    // clicked, so refreshing the switch does not send a new request and start a loop.
    connect(m_detailSegment, &QPushButton::clicked, this, [this] { emit detailViewChosen(true); });
    connect(m_linesSegment, &QPushButton::clicked, this, [this] { emit detailViewChosen(false); });
}

void ReportsEuerView::showResults(const ReportsViewInput& input) {
    const ReportResults& r = *input.results;
    const QString y = QString::number(input.year);
    title()->setText(QStringLiteral("Detaillierte Einnahmen-Überschuss-Rechnung (Anlage EÜR ") + y +
                     QStringLiteral(" · ") + QString::number(r.filtered.size()) +
                     QStringLiteral(" Buchungen)"));
    title()->setWordWrap(true);
    // Both halves are set because an exclusive group ignores setChecked(false) on its pressed
    // button. When going from accounts to lines, the first call therefore does nothing, and the
    // second one presses the right half and releases the left.
    m_detailSegment->setChecked(input.euerDetailView);
    m_linesSegment->setChecked(!input.euerDetailView);

    // Assets alone are enough to leave the empty state, so the inventory can be seen in a year
    // without a single booking that affects the result.
    if (!r.euer.lines.empty() || !input.assets->empty()) {
        setContent(input.euerDetailView ? buildDetail(input) : buildLines(input));
    } else {
        setContent(buildEmpty());
    }

    // The footer is filled in the empty state too. A result of exactly zero counts as a gain and
    // is shown in green; only a loss turns red.
    const double profit = r.euer.profitNet;
    auto* income = label(QStringLiteral("Summe Einnahmen: ") + AppFormat::eur(r.euer.totalIncomeNet),
                         13, QFont::DemiBold, reportsui::kNearBlack,
                         QStringLiteral("euerFooterIncome"));
    auto* expense =
        label(QStringLiteral("Summe Ausgaben: ") + AppFormat::eur(r.euer.totalExpenseNet), 13,
              QFont::DemiBold, reportsui::kNearBlack, QStringLiteral("euerFooterExpense"));
    auto* result = label(QStringLiteral("Steuerlicher Gewinn / Verlust: ") + AppFormat::eur(profit),
                         15, QFont::Bold, profit >= 0 ? reportsui::kGreen : reportsui::kRed,
                         QStringLiteral("euerFooterProfit"));
    setFooterItems({income, expense, result});
}

// Builds a scrolling page with three numbered sections: income, expenses and assets. The headings
// are present in any case, and a section without rows gets a grey sentence in place of its table,
// so the numbering stays the same.
QWidget* ReportsEuerView::buildDetail(const ReportsViewInput& input) {
    const ReportResults& r = *input.results;
    const int year = input.year;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("euerDetail"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("euerDetailPage"));
    page->setStyleSheet(themed(QStringLiteral("#euerDetailPage { background: @surface; }")));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);

    std::vector<EuerAccountDetailRow> income;
    std::vector<EuerAccountDetailRow> expense;
    // Splits the account rows by category and keeps their order. A row with any other category
    // goes into neither table.
    for (const EuerAccountDetailRow& row : r.euer.accountDetails) {
        if (row.category == QLatin1String("INCOME")) income.push_back(row);
        if (row.category == QLatin1String("EXPENSE")) expense.push_back(row);
    }

    column->addWidget(heading(QStringLiteral("1. Betriebseinnahmen nach Sachkonten"),
                              QStringLiteral("euerIncomeHeading")));
    column->addSpacing(6);
    if (income.empty()) {
        column->addWidget(label(QStringLiteral("Keine Betriebseinnahmen im gewählten Zeitraum."), 14,
                                QFont::Normal, reportsui::kGrey, QStringLiteral("euerNoIncome")));
    } else {
        column->addWidget(accountTable(income, true, QStringLiteral("euerIncomeTable")));
    }
    column->addSpacing(18);
    column->addWidget(heading(
        QStringLiteral("2. Betriebsausgaben nach Sachkonten (Büromaterial, Wareneingang, AfA, "
                       "Betriebskosten)"),
        QStringLiteral("euerExpenseHeading")));
    column->addSpacing(6);
    if (expense.empty()) {
        column->addWidget(label(QStringLiteral("Keine Betriebsausgaben im gewählten Zeitraum."), 14,
                                QFont::Normal, reportsui::kGrey, QStringLiteral("euerNoExpense")));
    } else {
        column->addWidget(accountTable(expense, false, QStringLiteral("euerExpenseTable")));
    }
    column->addSpacing(18);
    column->addWidget(heading(
        QStringLiteral("3. Inventar & Anlagenverzeichnis (Büroausstattung, EDV & Anlagegüter %1)")
            .arg(year),
        QStringLiteral("euerAssetsHeading")));
    column->addSpacing(6);
    if (input.assets->empty()) {
        column->addWidget(
            label(QStringLiteral("Keine Anlagegüter im Inventar / Anlagenverzeichnis hinterlegt."),
                  14, QFont::Normal, reportsui::kGrey, QStringLiteral("euerNoAssets")));
    } else {
        auto* model = new ReportTableModel({{QStringLiteral("Inventar-Nr.")},
                                            {QStringLiteral("Bezeichnung")},
                                            {QStringLiteral("Kategorie")},
                                            {QStringLiteral("Anschaffung")},
                                            {QStringLiteral("AK Netto"), true},
                                            {QStringLiteral("AfA %1").arg(year), true},
                                            {QStringLiteral("Restbuchwert"), true}});
        std::vector<std::vector<Cell>> cells;
        // Depreciation and book value are asked for by year only, so a change of the period within
        // the same year leaves these two columns as they are.
        for (const AssetItem& a : *input.assets) {
            cells.push_back({{a.assetNumber, true},
                             {a.name},
                             {a.category},
                             {GermanDateFormatter::isoToGerman(a.purchaseDate)},
                             {AppFormat::eur(a.acquisitionNet)},
                             {AppFormat::eur(a.annualAfaForYear(year))},
                             {AppFormat::eur(a.bookValueAtEndOfYear(year)), true}});
        }
        model->setRows(std::move(cells));
        column->addWidget(reportTableView(model, true, QStringLiteral("euerAssetsTable")));
    }
    // The stretch takes up the spare height, so short sections stay at the top and are not spread
    // over the page.
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

// Builds one row per EÜR line: a chip for the side, the line key with its number of bookings, and
// the amount. Without lines the page holds just its stretch.
QWidget* ReportsEuerView::buildLines(const ReportsViewInput& input) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("euerLines"));
    scroll->setWidgetResizable(true);
    // The page cannot be scrolled sideways, so it has to fit the width of the view; long line keys
    // wrap for that reason.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("euerLinesPage"));
    page->setStyleSheet(themed(QStringLiteral("#euerLinesPage { background: @surface; }")));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int index = 0;
    for (const EuerLineSummary& line : input.results->euer.lines) {
        // A divider goes above every row but the first, so none is left over at the top or the
        // bottom.
        if (index > 0) {
            auto* divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(themed(QStringLiteral("background: @outlineVariant;")));
            column->addWidget(divider);
        }
        // Whatever is not INCOME is treated as an expense here, unlike in the account tables,
        // where other categories are left out.
        const bool income = line.category == QLatin1String("INCOME");
        auto* row = new QWidget;
        // The index is raised here, after the divider check, so the rows are named euerLineRow0,
        // euerLineRow1 and so on.
        row->setObjectName(QStringLiteral("euerLineRow%1").arg(index++));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(14, 8, 14, 8);
        layout->setSpacing(12);
        const QColor color = AppTheme::color(income ? reportsui::kGreen : reportsui::kRed);
        // The chips share one width, so the line keys stand in one column.
        auto* chipBox = new QWidget;
        chipBox->setFixedWidth(84);
        auto* chipLayout = new QHBoxLayout(chipBox);
        chipLayout->setContentsMargins(0, 0, 0, 0);
        chipLayout->addWidget(new StatusChip(
            income ? QStringLiteral("Einnahme") : QStringLiteral("Ausgabe"), color,
            AppTheme::color(income ? 0xFFE8F5EE : AppTheme::kErrorContainer), color));
        chipLayout->addStretch(1);
        layout->addWidget(chipBox);
        auto* text = new QVBoxLayout;
        text->setSpacing(1);
        auto* title = label(line.key, 14, QFont::DemiBold, reportsui::kNearBlack,
                            QStringLiteral("euerLineKey"));
        title->setWordWrap(true);
        text->addWidget(title);
        text->addWidget(label(QString::number(line.count) + QStringLiteral(" Buchung(en)"), 12.5,
                              QFont::Normal, reportsui::kGrey));
        layout->addLayout(text, 1);
        // The sign is turned for expenses: a net of 250 is shown as minus 250 in red. An expense
        // line with a net of -40, such as a refund, therefore appears as plus 40, still in red.
        layout->addWidget(label(AppFormat::eur(income ? line.net : -line.net), 14,
                                QFont::Bold, income ? reportsui::kGreen : reportsui::kRed,
                                QStringLiteral("euerLineAmount")));
        column->addWidget(row);
    }
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

// Shown when there are neither EÜR lines nor assets. The stretches above and below keep text and
// button in the middle of the height.
QWidget* ReportsEuerView::buildEmpty() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("euerEmpty"));
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    auto* text = label(QStringLiteral("Keine erfolgswirksamen Einnahmen- oder Ausgabenbuchungen im "
                                      "gewählten Zeitraum."),
                       14, QFont::Normal, reportsui::kGrey, QStringLiteral("euerEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(12);
    auto* button = new QPushButton(
        QStringLiteral("Musterkunden && Testbuchungen zum Ausprobieren anlegen"));
    button->setObjectName(QStringLiteral("euerSampleDataButton"));
    button->setAutoDefault(false);
    button->setIcon(symbolIcon(Symbol::Flask, Qt::white, 18));
    // The view creates no data itself; it only passes the wish on, and ReportsScreen connects this
    // signal to its seeding method.
    connect(button, &QPushButton::clicked, this, [this] { emit sampleDataRequested(); });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

}  // namespace kassolto
