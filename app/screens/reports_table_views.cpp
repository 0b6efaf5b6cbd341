/*
 * Shows the VAT return lines, the trial balance and the monthly comparison, each as a view on top
 * of ReportViewFrame, which supplies title, header controls, content area and footer. The figures
 * come ready from input.results, and only the search filter and the footer sums of the trial
 * balance are worked out here. The VAT view builds its rows anew on each showResults() and hands
 * them to setContent(), while the two table views create model and table once and later replace
 * just the rows. Search text leaves through searchChanged() and has to come back in
 * input.susaSearch with another showResults() before the rows change.
 */
#include "screens/reports_table_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/status_chip.h"
#include "widgets/symbols.h"

namespace kassolto {

using reportsui::label;
using Cell = ReportTableModel::Cell;

ReportsUstvaView::ReportsUstvaView(QWidget* parent) : ReportViewFrame(false, parent) {
    setObjectName(QStringLiteral("reportsUstvaView"));
}

// May be called any number of times: chip and line list are thrown away and rebuilt, so nothing of
// the previous period remains. The new scroll area starts at the top, which means the reader's
// scroll position is lost with each refresh.
void ReportsUstvaView::showResults(const ReportsViewInput& input) {
    // One line, cut with an ellipsis: a plain label elides nothing, so leave room by policy.
    title()->setText(QStringLiteral("Umsatzsteuer-Voranmeldung (ELSTER-Kennzahlen %1 · %2)")
                         .arg(input.year)
                         .arg(input.periodCode));
    // Deleting the widget also takes it out of the header layout. The pointer has to be cleared,
    // because the chip is created again only for a small business and the next call would
    // otherwise delete it twice.
    if (m_chip) {
        delete m_chip;
        m_chip = nullptr;
    }
    if (input.smallBusiness()) {
        m_chip = StatusChip::paid(QStringLiteral("Kleinunternehmer § 19 UStG aktiv"));
        m_chip->setObjectName(QStringLiteral("ustvaSmallBusinessChip"));
        headerControls()->addWidget(m_chip);
        m_chip->show();
    }

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ustvaLines"));
    // Lets the page follow the width of the viewport, so the amounts stay at the right edge when
    // the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ustvaPage"));
    // The id selector keeps this background to the page itself; a bare declaration would be
    // inherited by the rows and labels inside it.
    page->setStyleSheet(themed(QStringLiteral("#ustvaPage { background: @surface; }")));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bool first = true;
    for (const UstvaLineSummary& line : input.results->ustva.lines) {
        // Dividers go before each row but the first, so three lines get two dividers and none
        // hangs below the last.
        if (!first) {
            auto* divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(themed(QStringLiteral("background: @outlineVariant;")));
            column->addWidget(divider);
        }
        first = false;
        // The line with code 83 is the one set apart, by bold description, primary colours and
        // navy amount; the others share the plain look.
        const bool payable = line.code == QLatin1String("83");
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("ustvaRow") + line.code);
        row->setAttribute(Qt::WA_StyledBackground);
        // The code is part of both the object name and the selector, so code 81 gives ustvaRow81
        // and its background reaches that row alone. Both values go into one arg() call and the
        // colour names are still @ tokens at that point, so themed() has to run last.
        row->setStyleSheet(themed(QStringLiteral("#ustvaRow%1 { background: %2; }")
                                      .arg(line.code, payable ? QStringLiteral("@primaryContainer")
                                                              : QStringLiteral("@surface"))));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->setSpacing(12);
        auto* badge = label(QStringLiteral("KZ ") + line.code, 12.5, QFont::Bold,
                            payable ? AppTheme::kOnPrimary : reportsui::kNearBlack,
                            QStringLiteral("ustvaBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedWidth(64);
        // Appends to the sheet that label() set, because replacing it would lose the text colour.
        // The later background declaration wins over the transparent one from label().
        badge->setStyleSheet(themed(
            badge->styleSheet() +
            QStringLiteral("background: %1; border-radius: 6px; padding: 4px;")
                .arg(payable ? QStringLiteral("@primary") : QStringLiteral("@outlineVariant"))));
        layout->addWidget(badge);
        auto* text = new QVBoxLayout;
        text->setSpacing(1);
        text->addWidget(label(line.description, 14, payable ? QFont::Bold : QFont::DemiBold,
                              reportsui::kNearBlack, QStringLiteral("ustvaDescription")));
        text->addWidget(label(QStringLiteral("Bemessungsgrundlage (Netto): ") +
                                  AppFormat::eur(line.base),
                              12.5, QFont::Normal, reportsui::kGrey, QStringLiteral("ustvaBase")));
        // The stretch gives the text column all spare width and so pushes the amount to the right.
        layout->addLayout(text, 1);
        layout->addWidget(label(AppFormat::eur(line.tax), 14.5, QFont::Bold,
                                payable ? reportsui::kNavy : reportsui::kNearBlack,
                                QStringLiteral("ustvaAmount")));
        column->addWidget(row);
    }
    // Takes up the height left over, so a short list stays at the top instead of spreading its
    // rows.
    column->addStretch(1);
    // Comes after the layout is filled, since a scroll area wants its widget's layout in place
    // before setWidget().
    scroll->setWidget(page);
    setContent(scroll);
}

ReportsSusaView::ReportsSusaView(QWidget* parent) : ReportViewFrame(true, parent) {
    setObjectName(QStringLiteral("reportsSusaView"));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("susaSearchField"));
    m_search->setFixedWidth(240);
    m_search->setPlaceholderText(QStringLiteral("Konto oder Bezeichnung suchen…"));
    m_search->setAccessibleName(QStringLiteral("Konto oder Bezeichnung suchen"));
    m_search->addAction(symbolIcon(Symbol::Search, AppTheme::color(reportsui::kGrey), 18),
                        QLineEdit::LeadingPosition);
    headerControls()->addWidget(m_search);
    // textChanged also fires when the text is set from code, not only on typing. Trimming means
    // that " 1200 " is sent as "1200", and that adding a trailing blank sends the same search
    // again.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { emit searchChanged(text.trimmed()); });

    auto* stack = new QStackedWidget;
    m_model = new ReportTableModel({{QStringLiteral("Konto")},
                                    {QStringLiteral("Kontobezeichnung")},
                                    {QStringLiteral("Soll-Summe"), true},
                                    {QStringLiteral("Haben-Summe"), true},
                                    {QStringLiteral("Saldo (Soll - Haben)"), true}});
    m_table = reportTableView(m_model, false, QStringLiteral("susaTable"));
    // Added after the shared sheet with the same selector, so it overrides the border there and
    // leaves the item and heading rules in force.
    m_table->setStyleSheet(m_table->styleSheet() + QStringLiteral("QTableView { border: none; }"));
    m_empty = reportEmptyNotice(QStringLiteral("Keine Kontenbewegungen im gewählten Zeitraum."),
                                QStringLiteral("susaEmpty"));
    // Both pages stay in the stack for good; showResults() only chooses between them, so the
    // m_table and m_empty pointers remain valid.
    stack->addWidget(m_table);
    stack->addWidget(m_empty);
    setContent(stack);
}

// Matches anywhere in the number or name, not just at the start: "12" finds both 1200 and 4120,
// and "BANK" finds "Bankkonto". The order of the rows is kept. The search is taken as given, so
// blanks around it count; searchChanged() has already trimmed its text.
std::vector<SusaAccountRow> ReportsSusaView::shownRows(const std::vector<SusaAccountRow>& rows,
                                                       const QString& search) {
    if (search.isEmpty()) return rows;
    const QString needle = search.toLower();
    std::vector<SusaAccountRow> shown;
    for (const SusaAccountRow& row : rows) {
        if (row.accountNumber.toLower().contains(needle) ||
            row.accountName.toLower().contains(needle)) {
            shown.push_back(row);
        }
    }
    return shown;
}

void ReportsSusaView::showResults(const ReportsViewInput& input) {
    // Everything below works on the filtered rows, so the count in the title and the footer sums
    // describe what is visible, not the whole ledger.
    const std::vector<SusaAccountRow> rows = shownRows(input.results->susa, input.susaSearch);
    // Without loaded settings the title falls back to SKR03.
    const QString chart = input.settings->has_value() ? (*input.settings)->chartOfAccounts
                                                      : QStringLiteral("SKR03");
    title()->setText(QStringLiteral("Summen- und Saldenliste (%1 · %2 bebuchte Konten)")
                         .arg(chart)
                         .arg(rows.size()));
    double debit = 0.0;
    double credit = 0.0;
    std::vector<std::vector<Cell>> cells;
    cells.reserve(rows.size());
    for (const SusaAccountRow& row : rows) {
        debit += row.debitTotal;
        credit += row.creditTotal;
        // The cells must follow the column order given in the constructor. A balance of exactly
        // zero counts as not negative and stays near-black; only a balance below zero turns red.
        cells.push_back(
            {{row.accountNumber, true},
             {row.accountName},
             {AppFormat::eur(row.debitTotal)},
             {AppFormat::eur(row.creditTotal)},
             {AppFormat::eur(row.balance), true,
              AppTheme::color(row.balance >= 0 ? reportsui::kNearBlack : reportsui::kRed)}});
    }
    m_model->setRows(std::move(cells));
    // The cast relies on the constructor having set a QStackedWidget as content; giving this view
    // other content would break it.
    auto* stack = static_cast<QStackedWidget*>(content());
    // The notice also appears when accounts have movements but none matches the search.
    stack->setCurrentWidget(rows.empty() ? m_empty : static_cast<QWidget*>(m_table));

    // With a search active the difference is that of the shown rows alone: a single account with
    // 1190 debit and 1000 credit gives 190, even if the full list balances. The labels are new on
    // each call because setFooterItems() deletes the previous ones.
    setFooterItems({label(QStringLiteral("Gesamtsumme Soll: ") + AppFormat::eur(debit), 13,
                          QFont::DemiBold, reportsui::kNearBlack, QStringLiteral("susaFooterDebit")),
                    label(QStringLiteral("Gesamtsumme Haben: ") + AppFormat::eur(credit), 13,
                          QFont::DemiBold, reportsui::kNearBlack,
                          QStringLiteral("susaFooterCredit")),
                    label(QStringLiteral("Differenz: ") + AppFormat::eur(debit - credit), 13,
                          QFont::Bold, reportsui::kNearBlack,
                          QStringLiteral("susaFooterDifference"))});
}

ReportsBwaView::ReportsBwaView(QWidget* parent) : ReportViewFrame(false, parent) {
    setObjectName(QStringLiteral("reportsBwaView"));
    m_model = new ReportTableModel({{QStringLiteral("Monat")},
                                    {QStringLiteral("Umsatzerlöse (Netto)"), true},
                                    {QStringLiteral("Wareneinsatz"), true},
                                    {QStringLiteral("Rohertrag"), true},
                                    {QStringLiteral("Betriebskosten"), true},
                                    {QStringLiteral("Betriebsergebnis"), true}});
    auto* table = reportTableView(m_model, false, QStringLiteral("bwaTable"));
    table->setStyleSheet(table->styleSheet() + QStringLiteral("QTableView { border: none; }"));
    setContent(table);
}

// Adds one table row for each entry of results->bwa, in the order given there. An operating result
// of zero is shown in green like a profit; only a loss is red.
void ReportsBwaView::showResults(const ReportsViewInput& input) {
    title()->setText(
        QStringLiteral("Betriebswirtschaftliche Auswertung (BWA) – Monatsvergleich %1")
            .arg(input.year));
    std::vector<std::vector<Cell>> cells;
    for (const BwaMonthRow& m : input.results->bwa) {
        cells.push_back(
            {{m.monthName, true},
             {AppFormat::eur(m.revenue)},
             {AppFormat::eur(m.materialCost)},
             {AppFormat::eur(m.grossProfit)},
             {AppFormat::eur(m.operatingCosts)},
             {AppFormat::eur(m.operatingResult), true,
              AppTheme::color(m.operatingResult >= 0 ? reportsui::kGreen : reportsui::kRed)}});
    }
    m_model->setRows(std::move(cells));
}

}  // namespace kassolto
