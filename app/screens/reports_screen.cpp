/*
 * Loads the bookkeeping data, calculates the reports and shows them as key figure cards, a toolbar
 * and one of five report views. loadData reads through m_work, finishLoad takes the data over, and
 * rebuild calculates a new ReportResults and refreshes cards, toolbar and body from it. The
 * selection methods store one choice each and then call rebuild, so every part of the page comes
 * from the same calculation. While m_isLoading is set, rebuild does nothing; choices made
 * meanwhile are kept and take effect once the data has arrived.
 */
#include "screens/reports_screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/reports_elster_sheet.h"
#include "screens/reports_euer_view.h"
#include "screens/reports_flow_layout.h"
#include "screens/reports_table_views.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/busy_spinner.h"
#include "widgets/kpi_metric_card.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/screen_parts.h"
#include "widgets/symbols.h"

namespace kassolto {

// Carries the result of one load from the reading step to finishLoad. When error is set, the other
// fields hold their defaults and are not looked at.
struct ReportsScreen::LoadOutcome {
    std::optional<QString> error;
    CompanySettings settings;
    std::vector<JournalEntry> entries;
    std::vector<AccountItem> accounts;
    std::vector<AssetItem> assets;
};

// m_results starts with an empty result and is later only replaced by another one, so the click
// handlers can use it before the first calculation without a null check.
ReportsScreen::ReportsScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent), m_results(std::make_shared<ReportResults>()) {
    setObjectName(QStringLiteral("reportsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The outer stack switches between the spinner and the finished page; a second stack inside
    // the page switches between the reports.
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_loadingPage = new QWidget;
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    auto* spinner = new BusySpinner(m_loadingPage);
    spinner->setObjectName(QStringLiteral("reportsLoadingSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingPage);
    loadData();

    m_page = new QWidget;
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("reportsCards"));
    m_cardRow = new QHBoxLayout(cards);
    m_cardRow->setContentsMargins(0, 0, 0, 0);
    m_cardRow->setSpacing(10);
    column->addWidget(cards);
    column->addWidget(buildToolbar());

    auto* bodyCard = card(QStringLiteral("reportsBody"));
    auto* bodyLayout = new QVBoxLayout(bodyCard);
    bodyLayout->setContentsMargins(1, 1, 1, 1);
    // The five views are created once and stay alive. Changing the report fills the chosen view
    // and brings it to the front, while the others keep what they showed last.
    m_body = new QStackedWidget;
    m_euerView = new ReportsEuerView;
    m_ustvaView = new ReportsUstvaView;
    m_elsterSheet = new ReportsElsterSheet;
    m_bwaView = new ReportsBwaView;
    m_susaView = new ReportsSusaView;
    // The casts give the list one common element type; without them the compiler could not deduce
    // it from five different pointer types.
    for (QWidget* view : {static_cast<QWidget*>(m_euerView), static_cast<QWidget*>(m_ustvaView),
                          static_cast<QWidget*>(m_elsterSheet), static_cast<QWidget*>(m_bwaView),
                          static_cast<QWidget*>(m_susaView)}) {
        m_body->addWidget(view);
    }
    bodyLayout->addWidget(m_body);
    column->addWidget(bodyCard, 1);
    m_stack->addWidget(m_page);

    // The views hold no selection of their own. They report a wish by signal, the screen stores it
    // and hands it back through ReportsViewInput at the next refresh.
    connect(m_euerView, &ReportsEuerView::detailViewChosen, this,
            &ReportsScreen::setEuerDetailView);
    connect(m_euerView, &ReportsEuerView::sampleDataRequested, this,
            &ReportsScreen::seedRealisticDemoData);
    connect(m_susaView, &ReportsSusaView::searchChanged, this, &ReportsScreen::setSusaSearch);
    connect(m_elsterSheet, &ReportsElsterSheet::copyRequested, this,
            &ReportsScreen::copyElsterValue);
    // The lambda bridges a signal without arguments to a method that takes the results. It reads
    // m_results at the time of the click and so exports the latest calculation, not the one
    // present when the connection was made.
    connect(m_elsterSheet, &ReportsElsterSheet::xmlRequested, this,
            [this] { exportElsterXml(m_results); });
}

// A load still running reads through the storage; its result is dropped.
ReportsScreen::~ReportsScreen() = default;

// Finds the cards through the widget tree instead of a separate list. Only direct children of the
// row count, which is why refreshCards makes the row the parent of each new card.
QList<KpiMetricCard*> ReportsScreen::keyFigureCards() const {
    return m_cardRow->parentWidget()->findChildren<KpiMetricCard*>(QString(),
                                                                    Qt::FindDirectChildrenOnly);
}

// The argument is unused: the data is read again, and rebuild takes the year from fiscalYear().
void ReportsScreen::setFiscalYear(int) { loadData(); }

// Sets the flag before anything else, so a choice made during the load cannot calculate with the
// old data. It is cleared in finishLoad, and only if the load succeeded.
void ReportsScreen::loadData() {
    m_isLoading = true;
    m_stack->setCurrentWidget(m_loadingPage);
    // The reading step captures this pointer and not the screen, so it touches no member of the
    // screen. Only the two callbacks that follow it do.
    DatabaseHelper* db = &database();
    m_work.load<std::shared_ptr<LoadOutcome>>(
        [db] {
            auto outcome = std::make_shared<LoadOutcome>();
            outcome->settings = db->getCompanySettings();
            outcome->entries = db->getJournalEntries();
            // The settings have to be read before the accounts, because they name the chart of
            // accounts to load.
            outcome->accounts = db->getAccounts(outcome->settings.chartOfAccounts);
            outcome->assets = db->getAssets();
            return outcome;
        },
        [this](std::shared_ptr<LoadOutcome> outcome) { finishLoad(outcome); },
        [this](std::exception_ptr failure) {
            // A failure is turned into an outcome with an error text, so success and failure both
            // end in finishLoad and dataLoaded is emitted either way.
            auto outcome = std::make_shared<LoadOutcome>();
            outcome->error = textFormOf(failure);
            finishLoad(outcome);
        });
}

// Takes over the data of a finished load or reports its error. The outcome is emptied by the moves
// and must not be read afterwards.
void ReportsScreen::finishLoad(const std::shared_ptr<LoadOutcome>& outcome) {
    if (outcome->error) {
        // The screen stays on its progress indicator, but says why.
        MessageBar::showError(this, QStringLiteral("Auswertungen konnten nicht geladen werden: ") +
                                        *outcome->error);
        // Listeners are told of a failed load too, so they do not wait forever. m_isLoading stays
        // true here, and later choices are only stored until another load succeeds.
        emit dataLoaded();
        return;
    }
    m_settings = std::move(outcome->settings);
    // The entries are kept in a shared, read-only vector. Each calculation is given the same list,
    // which is replaced as a whole by the next load and not changed in place.
    m_entries = std::make_shared<const std::vector<JournalEntry>>(std::move(outcome->entries));
    m_accounts = std::move(outcome->accounts);
    m_assets = std::move(outcome->assets);
    // The flag must be cleared before rebuild, which would otherwise return at once and leave the
    // page without figures. The page comes to the front only after that, so the user does not see
    // it half filled.
    m_isLoading = false;
    rebuild();
    m_stack->setCurrentWidget(m_page);
    emit dataLoaded();
}

// Uses the same period code and year that rebuild passes to the calculation, so the label fits the
// figures.
QString ReportsScreen::periodLabel() const {
    return reports::periodHumanLabel(m_selectedPeriod, fiscalYear());
}

void ReportsScreen::selectReport(const QString& code) {
    m_selectedReport = code;
    rebuild();
}

// An empty code is ignored. The combo box handler would deliver one for an item without a stored
// code, and the period chosen before then stays valid.
void ReportsScreen::selectPeriod(const QString& code) {
    if (code.isEmpty()) return;
    m_selectedPeriod = code;
    rebuild();
}

void ReportsScreen::setOnlyLocked(bool on) {
    m_onlyLocked = on;
    rebuild();
}

void ReportsScreen::setEuerDetailView(bool detail) {
    m_euerDetailView = detail;
    rebuild();
}

// Expects text that is already trimmed. The search does not enter the calculation; it reaches the
// account list through refreshBody.
void ReportsScreen::setSusaSearch(const QString& trimmed) {
    m_susaSearch = trimmed;
    rebuild();
}

// The results come first because all three refresh steps read m_results. The old object is not
// altered but replaced, so whoever still holds a shared pointer to it keeps consistent figures.
void ReportsScreen::rebuild() {
    if (m_isLoading) return;
    m_results = std::make_shared<const ReportResults>(
        ReportResults::compute(m_settings, m_entries, m_accounts, m_assets, fiscalYear(),
                               m_onlyLocked, m_selectedPeriod));
    refreshCards();
    refreshToolbar();
    refreshBody();
}

// Replaces the cards instead of updating them, since their content and colour depend on the
// results and the tax mode. keyFigureCards returns a list of its own, so deleting cards inside the
// loop does not disturb the iteration.
void ReportsScreen::refreshCards() {
    QWidget* row = m_cardRow->parentWidget();
    for (KpiMetricCard* card : keyFigureCards()) {
        m_cardRow->removeWidget(card);
        delete card;
    }
    const ReportResults& r = *m_results;
    // Without settings the company is treated as liable for VAT, and the card with the payable
    // amount is shown.
    const bool smallBusiness =
        m_settings && m_settings->taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    // setParent hides a widget, so show() has to follow it. The equal stretch of 1 lets the cards
    // share the width evenly.
    const auto add = [this, row](KpiMetricCard* card, const char* name) {
        card->setObjectName(QString::fromLatin1(name));
        card->setParent(row);
        m_cardRow->addWidget(card, 1);
        card->show();
    };
    add(new KpiMetricCard(QStringLiteral("Betriebseinnahmen (Netto)"),
                          AppFormat::eur(r.euer.totalIncomeNet), AppTheme::color(reportsui::kGreen),
                          Symbol::TrendingUp),
        "kpiIncome");
    add(new KpiMetricCard(QStringLiteral("Betriebsausgaben (Netto)"),
                          AppFormat::eur(r.euer.totalExpenseNet), AppTheme::color(reportsui::kRed),
                          Symbol::TrendingDown),
        "kpiExpense");
    // Zero counts as a surplus and stays navy; only a loss is shown in red.
    add(new KpiMetricCard(
            QStringLiteral("Gewinn / Überschuss (EÜR)"), AppFormat::eur(r.euer.profitNet),
            AppTheme::color(r.euer.profitNet >= 0 ? reportsui::kNavy : reportsui::kRed),
            Symbol::Wallet),
        "kpiProfit");
    // Both variants of the last card carry the name kpiVat, so it can be found by that name in
    // either tax mode.
    if (smallBusiness) {
        add(new KpiMetricCard(QStringLiteral("USt-Status (§ 19 UStG)"),
                              QStringLiteral("0,00 € (befreit)"), AppTheme::color(reportsui::kTeal),
                              Symbol::Receipt, QStringLiteral("Keine UStVA-Pflicht")),
            "kpiVat");
    } else {
        add(new KpiMetricCard(
                QStringLiteral("UStVA Zahllast (KZ 83)"), AppFormat::eur(r.ustva.payableAmount),
                AppTheme::color(reportsui::kTeal), Symbol::Receipt,
                QStringLiteral("USt ") + AppFormat::eur(r.ustva.vatOutputTotal) +
                    QStringLiteral(" · VSt ") + AppFormat::eur(r.ustva.inputTaxTotal)),
            "kpiVat");
    }
}

QPushButton* ReportsScreen::toolbarButton(const QString& text, const QString& name, bool outlined) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    if (outlined) b->setProperty(AppTheme::kOutlinedProperty, true);
    return b;
}

// Runs once and creates the controls with their connections. Whatever depends on a choice or on
// the results, such as pressed states and changing texts, is set by refreshToolbar.
QWidget* ReportsScreen::buildToolbar() {
    auto* bar = card(QStringLiteral("reportsToolbar"));
    // The controls wrap onto a second line when the window is narrow.
    auto* layout = new ReportsFlowLayout(bar, 8);
    layout->setContentsMargins(10, 10, 10, 10);

    // Left: report selector, period, GoBD filter.
    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("reportSelector"));
    auto* segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    group->setExclusive(true);
    const auto& choices = reports::reportChoices();
    for (size_t i = 0; i < choices.size(); ++i) {
        // The code is copied so that the click handler owns its own value and does not depend on
        // the loop variable.
        const QString code = choices[i].code;
        auto* segment = new QPushButton(choices[i].label);
        segment->setObjectName(QStringLiteral("reportSegment_") + code);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setCursor(Qt::PointingHandCursor);
        QString radius;
        // Only the outer ends are rounded. With five choices, the first is round on the left, the
        // last on the right, and the three between have square corners. All but the first drop
        // their left border, so neighbours share one line.
        if (i == 0) radius = QStringLiteral("border-top-left-radius: 8px; border-bottom-left-radius: 8px;");
        if (i == choices.size() - 1) {
            radius = QStringLiteral("border-top-right-radius: 8px; border-bottom-right-radius: 8px;");
        }
        if (i > 0) radius += QStringLiteral(" border-left: none;");
        segment->setStyleSheet(segmentButtonSheet(QStringLiteral("6px 8px"), radius));
        group->addButton(segment);
        connect(segment, &QPushButton::clicked, this, [this, code] { selectReport(code); });
        segmentLayout->addWidget(segment);
        // The buttons are stored in the order of reportChoices; refreshToolbar relies on this and
        // pairs both lists by index.
        m_reportSegments.push_back(segment);
    }
    layout->addWidget(segments);

    auto* periodLabelWidget = reportsui::label(QStringLiteral("Zeitraum"), 13, QFont::Normal,
                                               AppTheme::kOnSurfaceVariant);
    // Label and drop-down stay on one line together.
    auto* period = new QWidget;
    auto* periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(4, 0, 0, 0);
    periodRow->setSpacing(8);
    periodRow->addWidget(periodLabelWidget);
    m_periodCombo = new QComboBox;
    m_periodCombo->setObjectName(QStringLiteral("periodCombo"));
    m_periodCombo->setAccessibleName(QStringLiteral("Zeitraum"));
    m_periodCombo->setFixedWidth(215);
    for (const auto& period : reports::periodChoices()) {
        m_periodCombo->addItem(period.label, period.code);
    }
    // activated is emitted only when the user picks an item. Setting the index in refreshToolbar
    // does not trigger it, so a refresh does not call selectPeriod again.
    connect(m_periodCombo, &QComboBox::activated, this,
            [this](int index) { selectPeriod(m_periodCombo->itemData(index).toString()); });
    periodRow->addWidget(m_periodCombo);
    layout->addWidget(period);

    m_gobdChip = new QPushButton;
    m_gobdChip->setObjectName(QStringLiteral("gobdFilterChip"));
    m_gobdChip->setCheckable(true);
    m_gobdChip->setAutoDefault(false);
    m_gobdChip->setCursor(Qt::PointingHandCursor);
    // The new state is derived from m_onlyLocked and not from the button, which makes the member
    // the one source; refreshToolbar then brings the button in line with it.
    connect(m_gobdChip, &QPushButton::clicked, this, [this] { setOnlyLocked(!m_onlyLocked); });
    layout->addWidget(m_gobdChip);

    // Right: sample data and the five exports.
    m_sampleButton = toolbarButton(QString(), QStringLiteral("sampleDataButton"), true);
    connect(m_sampleButton, &QPushButton::clicked, this, [this] {
        if (m_results->hasTestData) {
            deleteTestEntries();
        } else {
            seedRealisticDemoData();
        }
    });
    layout->addWidget(m_sampleButton);

    auto* annual = toolbarButton(QStringLiteral("Jahresauswertung PDF"),
                                 QStringLiteral("annualPdfButton"), false);
    annual->setStyleSheet(themed(
        QStringLiteral("QPushButton { background: @onPrimaryContainer; border-color: "
                       "@onPrimaryContainer; color: @onPrimary; }"
                       "QPushButton:hover { background: #1E40AF; border-color: #1E40AF; }")));
    connect(annual, &QPushButton::clicked, this, [this] { exportAnnualEuerPdf(m_results); });
    layout->addWidget(annual);
    // Pairs each outlined export button with the method it starts. A further export with the same
    // signature needs only an entry here.
    const struct {
        QString text;
        const char* name;
        void (ReportsScreen::*action)(const std::shared_ptr<const ReportResults>&);
    } outlined[] = {
        {QStringLiteral("Steuerberater-PDF (SuSa/BWA)"), "taxAdvisorPdfButton",
         &ReportsScreen::exportTaxAdvisorReportPdf},
        {QStringLiteral("ELSTER-XML"), "elsterXmlButton", &ReportsScreen::exportElsterXml},
        {QStringLiteral("Auswertung CSV"), "summaryCsvButton",
         &ReportsScreen::exportCurrentSummaryCsv},
        {QStringLiteral("DATEV-Stapel"), "datevButton", &ReportsScreen::exportDatevCsv},
    };
    for (const auto& o : outlined) {
        auto* b = toolbarButton(o.text, QString::fromLatin1(o.name), true);
        // The array is local and gone when this method returns, so the handler has to keep a copy
        // of the method pointer and not a reference to the entry.
        const auto action = o.action;
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(m_results); });
        layout->addWidget(b);
    }
    return bar;
}

// Brings the controls in line with the stored choices. The calls used here do not emit the signals
// the toolbar listens to, so no second rebuild follows.
void ReportsScreen::refreshToolbar() {
    const auto& choices = reports::reportChoices();
    for (size_t i = 0; i < choices.size(); ++i) {
        // The button group is exclusive: releasing the pressed button has no effect, but pressing
        // the chosen one releases the old one. The end state is right whatever the order.
        m_reportSegments[i]->setChecked(choices[i].code == m_selectedReport);
    }
    // findData returns -1 for a code that is not in the list; the combo box then keeps its current
    // item instead of going blank.
    const int periodIndex = m_periodCombo->findData(m_selectedPeriod);
    if (periodIndex >= 0) m_periodCombo->setCurrentIndex(periodIndex);

    m_gobdChip->setChecked(m_onlyLocked);
    if (m_onlyLocked) {
        m_gobdChip->setText(QStringLiteral("Nur GoBD-festgeschriebene"));
        m_gobdChip->setIcon(symbolIcon(Symbol::Check, AppTheme::color(reportsui::kTeal), 16));
        m_gobdChip->setStyleSheet(themed(QStringLiteral(
            "QPushButton { background: #CCFBF1; color: @tertiary; border: 1px solid @tertiary;"
            " border-radius: 8px; padding: 6px 10px; font-weight: 600; }")));
    } else {
        m_gobdChip->setText(QStringLiteral("Alle Buchungen inkl. Entwürfe"));
        m_gobdChip->setIcon(QIcon());
        m_gobdChip->setStyleSheet(
            themed(QStringLiteral("QPushButton { background: @surface; color: @onSurfaceVariant; "
                                  "border: 1px solid @outline;"
                                  " border-radius: 8px; padding: 6px 10px; }"
                                  "QPushButton:hover { background: @secondaryContainer; }")));
    }

    // Text, icon and style are set in both branches, because the same button changes its role when
    // test data appears or goes. The empty style sheet removes the red look again.
    const bool testData = m_results->hasTestData;
    if (testData) {
        m_sampleButton->setText(QStringLiteral("[TEST]-Daten entfernen"));
        m_sampleButton->setIcon(symbolIcon(Symbol::Sweep, AppTheme::color(reportsui::kRed), 18));
        m_sampleButton->setStyleSheet(themed(QStringLiteral(
            "QPushButton { color: @error; border: 1px solid @error; background: @surface; }"
            "QPushButton:hover { background: @errorContainer; }")));
    } else {
        m_sampleButton->setText(QStringLiteral("Testdaten anlegen"));
        m_sampleButton->setIcon(symbolIcon(Symbol::Flask, AppTheme::color(AppTheme::kPrimary), 18));
        m_sampleButton->setStyleSheet(QString());
    }
}

// Fills only the visible view. The input holds plain pointers to members of the screen, and the
// next rebuild replaces the results, so a view may use them during showResults but must not keep
// them.
void ReportsScreen::refreshBody() {
    ReportsViewInput input;
    input.results = m_results.get();
    input.settings = &m_settings;
    input.assets = &m_assets;
    input.year = fiscalYear();
    input.periodCode = m_selectedPeriod;
    input.periodLabel = periodLabel();
    input.susaSearch = m_susaSearch;
    input.euerDetailView = m_euerDetailView;
    input.lastCopiedFieldKey = m_lastCopiedFieldKey;
    // BWA is the fallback: a code that matches none of the comparisons shows that view too.
    const QString& code = m_selectedReport;
    if (code == QLatin1String("ELSTER")) {
        m_elsterSheet->showResults(input);
        m_body->setCurrentWidget(m_elsterSheet);
    } else if (code == QLatin1String("EUR")) {
        m_euerView->showResults(input);
        m_body->setCurrentWidget(m_euerView);
    } else if (code == QLatin1String("USTVA")) {
        m_ustvaView->showResults(input);
        m_body->setCurrentWidget(m_ustvaView);
    } else if (code == QLatin1String("SUSA")) {
        m_susaView->showResults(input);
        m_body->setCurrentWidget(m_susaView);
    } else {
        m_bwaView->showResults(input);
        m_body->setCurrentWidget(m_bwaView);
    }
}

// The key has to be stored before rebuild, which passes it to the sheet as lastCopiedFieldKey so
// that the copied field can be marked. A later copy overwrites it, so one field at most is
// remembered.
void ReportsScreen::copyElsterValue(const ElsterFormField& field) {
    PlatformServices::current().copyToClipboard(field.valueText);
    m_lastCopiedFieldKey = ReportsElsterSheet::copyKey(field);
    rebuild();
    MessageBar::showInfo(this,
                         field.codeLabel + QStringLiteral(" (") + field.valueText +
                             QStringLiteral(") in Zwischenablage kopiert – bereit zum Einfügen in "
                                            "Mein ELSTER."),
                         2000);
}

}  // namespace kassolto
