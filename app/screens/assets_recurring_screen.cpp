/*
 * Shows the asset register and the recurring booking templates on two tabs and carries out the
 * bookings and changes started there. loadData reads the database into members, and rebuild
 * replaces the whole content widget from them, so no single widget is updated in place. After the
 * first paint initAndAutoProcess books what is due and then loads. Later actions call the
 * database, reload, notify and report the outcome, in that order when they succeed. m_loading
 * chooses between the progress ring and the content, and m_autoProcessed keeps the automatic run
 * to one per screen.
 */
#include "screens/assets_recurring_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/asset_dialog.h"
#include "screens/recurring_template_dialog.h"
#include "services/assets_recurring_figures.h"
#include "services/assets_rules.h"
#include "services/recurring_rules.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/german_date_formatter.h"
#include "widgets/kpi_metric_card.h"
#include "widgets/message_bar.h"
#include "widgets/screen_parts.h"
#include "widgets/status_chip.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// Makes a button without a parent; the layout it is added to takes it over. An outlined button
// gets its icon in the primary colour, a filled one in white, so that the icon stands out from its
// background.
QPushButton* button(const QString& text, const QString& name, bool outlined,
                    std::optional<Symbol> symbol = std::nullopt) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (outlined) b->setProperty(AppTheme::kOutlinedProperty, true);
    if (symbol) {
        b->setIcon(symbolIcon(
            *symbol, outlined ? AppTheme::color(AppTheme::kPrimary) : QColor(Qt::white), 18));
    }
    return b;
}

QToolButton* deleteButton(const QString& tooltip, const QString& name) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tooltip);
    // The button has no text, so the tooltip also serves as its name for screen readers.
    b->setAccessibleName(tooltip);
    b->setIcon(symbolIcon(Symbol::Delete, AppTheme::color(AppTheme::kError), 20));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The on/off switch of a template row.
class RecurringSwitch : public QAbstractButton {
  public:
    explicit RecurringSwitch(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // The painting below derives its measures from this size.
        setFixedSize(40, 22);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At 40 by 22 the track is 38 by 20 and starts at 1,1, so its radius is 10. The knob is 20
        // - 4 = 16 wide. It sits at x = 1 + 2 = 3 when off and at x = 39 - 16 - 2 = 21 when on,
        // which leaves 2 px to the edge on both sides.
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? AppTheme::color(AppTheme::kSuccess)
                               : AppTheme::color(AppTheme::kOutline));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal d = track.height() - 4;
        const qreal x = isChecked() ? track.right() - d - 2 : track.left() + 2;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    }
};

}  // namespace

// The layout must exist before rebuild, which adds the content to it. Loading is not started here
// but by the first paint, so a screen that is never shown starts no due run.
AssetsRecurringScreen::AssetsRecurringScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild();
}

// Leaves 48 px of the window free and never goes below 320, even if preferred is smaller. With 760
// preferred, a window of 1000 gives 760, one of 600 gives 552 and one of 350 gives 320.
int AssetsRecurringScreen::responsiveDialogWidth(int windowWidth, int preferred) {
    const int w = windowWidth - 48;
    if (w <= 320) return 320;
    return std::min(preferred, w);
}

// Sets the focus at once but scrolls in a later turn of the event loop, when pending layout
// changes can have settled. The asset dialog uses it too, so it depends on no screen state.
void AssetsRecurringScreen::focusAndScrollTo(QWidget* field) {
    if (!field) return;
    field->setFocus(Qt::OtherFocusReason);
    QPointer<QWidget> target(field);
    QTimer::singleShot(0, field, [target] {
        // The field may have been deleted or hidden between the call and the timer.
        if (!target || !target->isVisible()) return;
        QScrollArea* area = nullptr;
        // Climbs to the nearest scroll area around the field. Without one, the focus change is all
        // that happens.
        for (QWidget* w = target->parentWidget(); w && !area; w = w->parentWidget()) {
            area = qobject_cast<QScrollArea*>(w);
        }
        if (!area || !area->widget()) return;
        QScrollBar* bar = area->verticalScrollBar();
        const int top = target->mapTo(area->widget(), QPoint(0, 0)).y();
        // Places the field about a third down the view. In a view 400 px high a field at 600 gives
        // 600 - 140 = 460; a field at 100 gives -40, which is raised to the minimum of the bar.
        const int wanted =
            qBound(bar->minimum(), top - qRound(area->viewport()->height() * 0.35), bar->maximum());
        // The bar is the parent, so the animation cannot outlive it; otherwise it deletes itself
        // when it has finished.
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(180);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(wanted);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// The first paint starts the work and later paints do nothing more. The flag is set before the
// timer, so a second paint in between cannot queue another run.
void AssetsRecurringScreen::paintEvent(QPaintEvent* event) {
    SectionScreen::paintEvent(event);
    if (m_openingScheduled) return;
    m_openingScheduled = true;
    // After this paint, so that the progress ring is on screen while the due run works.
    QTimer::singleShot(0, this, &AssetsRecurringScreen::initAndAutoProcess);
}

void AssetsRecurringScreen::initAndAutoProcess() {
    RecurringRunResult run;
    if (!m_autoProcessed) {
        // Set before the run, so a failed run is not tried again by this screen. It also opens the
        // way for reloads in setFiscalYear.
        m_autoProcessed = true;
        std::vector<RecurringBookingItem> before;
        try {
            // The due dates before the run are the yardstick for templatesMovedSince if the run
            // fails halfway.
            before = database().getRecurringBookings();
            run = database().processDueRecurringBookings();
        } catch (const std::exception&) {
            // Silent by design; what was booked before the failure still reaches the window.
            run = RecurringRunResult();
            if (templatesMovedSince(before)) notifyDataChanged();
        }
    }
    // Comes after the run, so that the list shows the new due dates. It also happens after a
    // failed run, because the screen still needs its data.
    loadData();
    const int made = run.createdBookings;
    if (made > 0) notifyDataChanged();
    const QString booked =
        made > 0 ? QStringLiteral("Automatische Dauerbuchung: %1 fällige Buchung(en) wurden "
                                  "automatisch ins Journal übernommen.")
                       .arg(made)
                 : QString();
    showRunOutcome(run, booked);
}

// Puts the outcome of a due run into a single message. Two unreadable templates and some bookings
// give one error with three lines, the booking text last. Bookings alone give a success message;
// with neither there is no message at all.
void AssetsRecurringScreen::showRunOutcome(const RecurringRunResult& run, const QString& booked) {
    // A skipped template is never silent; what was booked still shows, below its lines.
    QStringList skipped;
    for (const UnreadableDueDate& u : run.unreadableDueDates) {
        skipped << RecurringRules::unreadableDueDateLine(u);
    }
    if (!skipped.isEmpty()) {
        if (!booked.isEmpty()) skipped << booked;
        MessageBar::showError(this, skipped.join(QLatin1Char('\n')));
    } else if (!booked.isEmpty()) {
        MessageBar::showSuccess(this, booked);
    }
}

// Shows the ring, reads everything and then shows the content. The result tells whether the read
// succeeded; the error itself has already been reported here.
bool AssetsRecurringScreen::loadData() {
    m_loading = true;
    rebuild();
    try {
        DatabaseHelper& db = database();
        // All four reads go into locals first. If one throws, the members still hold the earlier
        // set as a whole and no mixture of old and new. The settings come first because their
        // chart selects the accounts.
        CompanySettings settings = db.getCompanySettings();
        std::vector<AccountItem> accounts = db.getAccounts(settings.chartOfAccounts);
        std::vector<AssetItem> assets = db.getAssets();
        std::vector<RecurringBookingItem> recurring = db.getRecurringBookings();
        m_settings = std::move(settings);
        m_accounts = std::move(accounts);
        m_assets = std::move(assets);
        m_recurring = std::move(recurring);
    } catch (const std::exception& e) {
        // The ring stays until a later load succeeds.
        MessageBar::showError(this, textFormOf(e));
        return false;
    }
    m_loading = false;
    rebuild();
    return true;
}

// The number passed in is not used; rebuild asks fiscalYear() itself. Before the automatic run
// nothing is loaded, because initAndAutoProcess loads after it anyway.
void AssetsRecurringScreen::setFiscalYear(int) {
    if (m_autoProcessed) loadData();
}

// The day comes from the database's clock, so the due marks on screen and the date passed to the
// booking calls share one source.
QString AssetsRecurringScreen::todayIso() const { return database().clock().today(); }

// Measures the whole top-level window and not just this screen, which may be narrower.
int AssetsRecurringScreen::dialogWidth(int preferred) const {
    return responsiveDialogWidth(window()->width(), preferred);
}

// Counts as false as long as no settings are loaded.
bool AssetsRecurringScreen::smallBusiness() const {
    return m_settings && m_settings->taxMode == QLatin1String("KLEINUNTERNEHMER_19");
}

// Choosing the tab already open returns early and keeps the content, with its scroll position. A
// real change redraws from the members without reading the data again.
void AssetsRecurringScreen::setTab(const QString& tab) {
    if (m_tab == tab) return;
    m_tab = tab;
    rebuild();
}

// Throws the old content away and builds the new one from the members. Widget state such as scroll
// position is not carried over, and pointers to child widgets become stale with each call.
void AssetsRecurringScreen::rebuild() {
    if (m_content) {
        // The old content may hold the button whose click led here.
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("assetsRecurringContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // While loading, neither figures nor lists are built, since the members may be empty or out of
    // date.
    if (m_loading) {
        auto* spinner = new BusySpinner;
        spinner->setObjectName(QStringLiteral("assetsRecurringSpinner"));
        layout->addStretch(1);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        layout->addStretch(1);
    } else {
        // Computed with the same inputs as in buildKeyFigures, so the due count on the toolbar
        // agrees with the one on the card.
        const AssetsRecurringFigures figures =
            AssetsRecurringFigures::compute(m_assets, m_recurring, fiscalYear(), todayIso());
        layout->addWidget(buildKeyFigures());
        layout->addWidget(buildToolbar(figures.due));
        auto* body = card(QStringLiteral("assetsRecurringBody"));
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        bodyLayout->setSpacing(0);
        // Any tab value other than the recurring one leads to the register.
        if (m_tab == QLatin1String(kRecurringTab)) {
            bodyLayout->addWidget(buildRecurringList(todayIso()));
        } else {
            bodyLayout->addWidget(buildAssetsTable(fiscalYear()));
        }
        layout->addWidget(body, 1);
    }
    // Remembered so that the next rebuild can find and remove it.
    m_content = content;
    m_layout->addWidget(content);
}

QWidget* AssetsRecurringScreen::buildKeyFigures() {
    const int y = fiscalYear();
    const AssetsRecurringFigures f =
        AssetsRecurringFigures::compute(m_assets, m_recurring, y, todayIso());
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("assetsKeyFigures"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Gives each card the same stretch, so all share the width equally.
    const auto add = [layout](KpiMetricCard* c, const char* name) {
        c->setObjectName(QString::fromLatin1(name));
        layout->addWidget(c, 1);
    };
    add(new KpiMetricCard(QStringLiteral("Anschaffungswerte (Netto)"),
                          AppFormat::eur(f.acquisition),
                          AppTheme::color(AppTheme::kOnPrimaryContainer), Symbol::InventoryBox,
                          QStringLiteral("%1 Anlagegut/Anlagegüter").arg(f.assetCount)),
        "kpiAcquisition");
    add(new KpiMetricCard(QStringLiteral("Jahres-AfA %1 (AVEÜR)").arg(y),
                          AppFormat::eur(f.depreciation), AppTheme::color(AppTheme::kError),
                          Symbol::TrendingDown, QStringLiteral("Abzugsfähige Abschreibung")),
        "kpiDepreciation");
    add(new KpiMetricCard(QStringLiteral("Restbuchwert (31.12.%1)").arg(y),
                          AppFormat::eur(f.bookValue), AppTheme::color(AppTheme::kTertiary),
                          Symbol::BankBuilding, QStringLiteral("Verbleibender Anlagenwert")),
        "kpiBookValue");
    // Colour and subtitle both hang on the due count. With 5 active and 2 due the card reads "5
    // aktiv" and "2 jetzt fällig" in amber; with none due it turns to the success colour.
    add(new KpiMetricCard(QStringLiteral("Dauerbuchungen (Automatik)"),
                          QStringLiteral("%1 aktiv").arg(f.active),
                          f.due == 0 ? AppTheme::color(AppTheme::kSuccess)
                                     : AppTheme::color(AppTheme::kAmberDark),
                          Symbol::Autorenew,
                          f.due == 0 ? QStringLiteral("Automatisch aktuell")
                                     : QStringLiteral("%1 jetzt fällig").arg(f.due)),
        "kpiRecurring");
    return row;
}

// due comes from the caller; the other counts are the sizes of the loaded lists. The buttons on
// the right depend on the open tab.
QWidget* AssetsRecurringScreen::buildToolbar(int due) {
    const int y = fiscalYear();
    auto* bar = card(QStringLiteral("assetsRecurringToolbar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("assetsRecurringTabs"));
    auto* segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    // Clicking the segment that is already checked cannot uncheck it, so one tab stays marked.
    group->setExclusive(true);
    const QString recurringLabel =
        due > 0 ? QStringLiteral("Dauerbuchungen (%1 · %2 fällig)").arg(m_recurring.size()).arg(due)
                : QStringLiteral("Dauerbuchungen (%1)").arg(m_recurring.size());
    // The outer corners are rounded and the inner ones are not, so the two buttons read as one
    // control. The second drops its left border to avoid a double line between them.
    const struct {
        const char* code;
        QString label;
        const char* name;
        const char* radius;
    } tabs[] = {
        // "&&": a single "&" would mark a shortcut letter.
        {kAssetsTab, QStringLiteral("Anlagenverzeichnis && AfA (%1)").arg(m_assets.size()),
         "tabAssets", "border-top-left-radius: 8px; border-bottom-left-radius: 8px;"},
        {kRecurringTab, recurringLabel, "tabRecurring",
         "border-top-right-radius: 8px; border-bottom-right-radius: 8px; border-left: none;"},
    };
    for (const auto& t : tabs) {
        auto* segment = new QPushButton(t.label);
        segment->setObjectName(QString::fromLatin1(t.name));
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setChecked(m_tab == QLatin1String(t.code));
        segment->setStyleSheet(
            segmentButtonSheet(QStringLiteral("7px 10px"), QString::fromLatin1(t.radius)));
        group->addButton(segment);
        // Captured by value, because this local table is gone by the time of the click.
        const QString code = QString::fromLatin1(t.code);
        connect(segment, &QPushButton::clicked, this, [this, code] { setTab(code); });
        segmentLayout->addWidget(segment);
    }
    layout->addWidget(segments);
    layout->addStretch(1);

    if (m_tab == QLatin1String(kRecurringTab)) {
        // With nothing due the button is left out rather than disabled.
        if (due > 0) {
            auto* all = button(QStringLiteral("Alle %1 fälligen jetzt buchen").arg(due),
                               QStringLiteral("bookAllDueButton"), true, Symbol::PlayArrow);
            connect(all, &QPushButton::clicked, this, [this] { executeAllDueRecurring(); });
            layout->addWidget(all);
        }
        auto* add = button(QStringLiteral("Neue Dauerbuchung"),
                           QStringLiteral("newRecurringButton"), false, Symbol::Autorenew);
        connect(add, &QPushButton::clicked, this, [this] { showAddRecurringDialog(); });
        layout->addWidget(add);
    } else {
        // Offered even if no depreciation is open for the year; bookAnnualDepreciation then says
        // so and books nothing.
        auto* afa = button(QStringLiteral("Jahres-AfA %1 buchen").arg(y),
                           QStringLiteral("bookAfaButton"), true, Symbol::Calculator);
        connect(afa, &QPushButton::clicked, this, [this] { bookAnnualDepreciation(); });
        layout->addWidget(afa);
        auto* add = button(QStringLiteral("Neues Anlagegut"), QStringLiteral("newAssetButton"),
                           false, Symbol::InventoryBox);
        connect(add, &QPushButton::clicked, this, [this] { showAddAssetDialog(); });
        layout->addWidget(add);
    }
    return bar;
}

// Builds one row per loaded asset, in the order of m_assets. Depreciation, book value and status
// are worked out for the given year, so another year needs a rebuild.
QWidget* AssetsRecurringScreen::buildAssetsTable(int year) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("assetsRegister"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("assetsRegisterHeader"));
    // The selector names this one widget, so the border and background do not spread to the labels
    // inside it.
    header->setStyleSheet(
        themed(QStringLiteral("#assetsRegisterHeader { background: @window; "
                              "border-bottom: 1px solid @outlineVariant; "
                              "border-top-left-radius: 12px; border-top-right-radius: 12px; }")));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    auto* icon = new QLabel;
    icon->setPixmap(symbolPixmap(Symbol::InventoryBox, AppTheme::color(0xFF0E7490), 20));
    headerLayout->addWidget(icon);
    auto* title =
        plainLabel(QStringLiteral("Anlagenverzeichnis / Inventar (Anlage AVEÜR %1)").arg(year),
                   QStringLiteral("assetsRegisterTitle"));
    title->setFont(AppTheme::font(title->font(), 15, true));
    headerLayout->addWidget(title, 1);
    layout->addWidget(header);

    // An empty register gets a notice and a button and returns here, so the table below has at
    // least one row.
    if (m_assets.empty()) {
        auto* empty = new QWidget;
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->addStretch(1);
        auto* notice = plainLabel(
            QStringLiteral(
                "Noch keine Anlagegüter (EDV, Maschinen, Fahrzeuge, Büroausstattung) erfasst."),
            QStringLiteral("assetsEmptyNotice"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        notice->setStyleSheet(themed(QStringLiteral("color: @hint;")));
        emptyLayout->addWidget(notice);
        auto* first = button(QStringLiteral("Erstes Anlagegut anlegen"),
                             QStringLiteral("firstAssetButton"), false, Symbol::InventoryBox);
        connect(first, &QPushButton::clicked, this, [this] { showAddAssetDialog(); });
        emptyLayout->addWidget(first, 0, Qt::AlignCenter);
        emptyLayout->addStretch(1);
        layout->addWidget(empty, 1);
        return panel;
    }

    // The position in this list is the column number used below: 0, 2 and 9 hold widgets, 6 to 8
    // are right-aligned amounts, and 2 and 5 get width limits. A column put in between shifts
    // those numbers and needs all of them adjusted.
    const QStringList headers = {QStringLiteral("Aktion"),       QStringLiteral("Inv.-Nr."),
                                 QStringLiteral("Bezeichnung"),  QStringLiteral("Kategorie"),
                                 QStringLiteral("Anschaffung"),  QStringLiteral("AfA-Art"),
                                 QStringLiteral("AK Netto"),     QStringLiteral("AfA %1").arg(year),
                                 QStringLiteral("Restbuchwert"), QStringLiteral("Status")};
    auto* table = new QTableWidget(static_cast<int>(m_assets.size()), headers.size());
    table->setObjectName(QStringLiteral("assetsTable"));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setStyleSheet(
        themed(QStringLiteral("QTableWidget::item { border-bottom: 1px solid @outlineVariant; "
                              "padding: 0 6px; }")));
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setHighlightSections(false);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Must follow setHorizontalHeaderLabels, which creates the header items; before that
    // horizontalHeaderItem returns null.
    for (int c : {6, 7, 8}) table->horizontalHeaderItem(c)->setTextAlignment(right);
    const QFont base = table->font();
    QFont bold = base;
    bold.setBold(true);

    for (int r = 0; r < static_cast<int>(m_assets.size()); ++r) {
        const AssetItem& asset = m_assets[static_cast<std::size_t>(r)];
        const double afa = asset.annualAfaForYear(year);
        const double book = asset.bookValueAtEndOfYear(year);

        auto* actionCell = new QWidget;
        auto* actionLayout = new QHBoxLayout(actionCell);
        actionLayout->setContentsMargins(4, 0, 4, 0);
        auto* remove =
            deleteButton(QStringLiteral("Anlagegut löschen"), QStringLiteral("assetDelete"));
        // The handler keeps its own copy. A reference into m_assets would dangle, because
        // deleteAsset ends in a reload that replaces the vector.
        const AssetItem copy = asset;
        connect(remove, &QToolButton::clicked, this, [this, copy] { deleteAsset(copy); });
        actionLayout->addWidget(remove);
        table->setCellWidget(r, 0, actionCell);

        auto* number = new QTableWidgetItem(asset.assetNumber);
        number->setFont(bold);
        table->setItem(r, 1, number);

        // A table item has one font, so name and smaller notes need a widget with two labels. The
        // notes label is left out when there are no notes.
        auto* nameCell = new QWidget;
        auto* nameLayout = new QVBoxLayout(nameCell);
        nameLayout->setContentsMargins(8, 4, 8, 4);
        nameLayout->setSpacing(0);
        auto* name = plainLabel(asset.name, QStringLiteral("assetName"));
        QFont semi = base;
        semi.setWeight(QFont::DemiBold);
        name->setFont(semi);
        nameLayout->addWidget(name);
        if (!asset.notes.isEmpty()) {
            auto* notes = plainLabel(asset.notes, QStringLiteral("assetNotes"));
            notes->setFont(AppTheme::font(base, 11));
            notes->setStyleSheet(themed(QStringLiteral("color: @hint;")));
            nameLayout->addWidget(notes);
        }
        table->setCellWidget(r, 2, nameCell);

        table->setItem(r, 3, new QTableWidgetItem(asset.category));
        table->setItem(r, 4,
                       new QTableWidgetItem(GermanDateFormatter::isoToGerman(asset.purchaseDate)));
        table->setItem(
            r, 5, new QTableWidgetItem(AssetsRules::registerMethodLabel(asset.depreciationMethod)));
        auto* net = new QTableWidgetItem(AppFormat::eur(asset.acquisitionNet));
        net->setTextAlignment(right);
        table->setItem(r, 6, net);
        auto* afaItem = new QTableWidgetItem(AppFormat::eur(afa));
        afaItem->setTextAlignment(right);
        afaItem->setFont(bold);
        afaItem->setForeground(AppTheme::color(AppTheme::kError));
        table->setItem(r, 7, afaItem);
        auto* bookItem = new QTableWidgetItem(AppFormat::eur(book));
        bookItem->setTextAlignment(right);
        bookItem->setFont(bold);
        table->setItem(r, 8, bookItem);

        auto* statusCell = new QWidget;
        auto* statusLayout = new QHBoxLayout(statusCell);
        statusLayout->setContentsMargins(8, 0, 8, 0);
        // Compares years and not amounts: last booked 2023 shows 2024 as open, while last booked
        // 2024 or later shows it as booked.
        StatusChip* chip = asset.lastBookedYear < year
                               ? StatusChip::open(QStringLiteral("AfA %1 offen").arg(year))
                               : StatusChip::paid(QStringLiteral("AfA %1 gebucht").arg(year));
        chip->setObjectName(QStringLiteral("assetStatus"));
        statusLayout->addWidget(chip);
        statusLayout->addStretch(1);
        table->setCellWidget(r, 9, statusCell);
        // The extra 8 px make room for the notes line.
        table->setRowHeight(r, asset.notes.isEmpty() ? 48 : 56);
    }
    // Comes first, because it would overwrite the limits set after it. A name column of 120 then
    // grows to 170, and a method column of 230 shrinks to 150.
    table->resizeColumnsToContents();
    table->setColumnWidth(2, std::max(table->columnWidth(2), 170));
    // The method labels wrap onto two lines, so that the figures and the status fit beside.
    table->setWordWrap(true);
    table->setColumnWidth(5, std::min(table->columnWidth(5), 150));
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table, 1);
    return panel;
}

// Shows one row per template in the order of m_recurring. The day is passed in, so all rows are
// judged against the same date.
QWidget* AssetsRecurringScreen::buildRecurringList(const QString& today) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("recurringList"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("recurringHeader"));
    header->setStyleSheet(
        themed(QStringLiteral("#recurringHeader { background: @window; "
                              "border-bottom: 1px solid @outlineVariant; "
                              "border-top-left-radius: 12px; border-top-right-radius: 12px; }")));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    auto* icon = new QLabel;
    icon->setPixmap(symbolPixmap(Symbol::Autorenew, AppTheme::color(AppTheme::kPrimary), 20));
    headerLayout->addWidget(icon);
    auto* title = plainLabel(QStringLiteral("Wiederkehrende Buchungen (werden ab Fälligkeitsdatum "
                                            "automatisch im Journal verbucht)"),
                             QStringLiteral("recurringTitle"));
    title->setFont(AppTheme::font(title->font(), 15, true));
    title->setWordWrap(true);
    headerLayout->addWidget(title, 1);
    layout->addWidget(header);

    // Without templates the panel ends here with a notice and a button, and no scroll area is
    // made.
    if (m_recurring.empty()) {
        auto* empty = new QWidget;
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->addStretch(1);
        auto* notice = plainLabel(QStringLiteral("Noch keine Dauerbuchungen hinterlegt."),
                                  QStringLiteral("recurringEmptyNotice"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setStyleSheet(themed(QStringLiteral("color: @hint;")));
        emptyLayout->addWidget(notice);
        auto* first = button(QStringLiteral("Erste Dauerbuchung anlegen"),
                             QStringLiteral("firstRecurringButton"), false, Symbol::Autorenew);
        connect(first, &QPushButton::clicked, this, [this] { showAddRecurringDialog(); });
        emptyLayout->addWidget(first, 0, Qt::AlignCenter);
        emptyLayout->addStretch(1);
        layout->addWidget(empty, 1);
        return panel;
    }

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("recurringScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("recurringRows"));
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    bool first = true;
    for (const RecurringBookingItem& item : m_recurring) {
        // Lines go between rows and not above the first: three templates give two lines.
        if (!first) {
            auto* divider = new QFrame;
            divider->setProperty(AppTheme::kDividerProperty, true);
            divider->setFixedHeight(1);
            divider->setStyleSheet(themed(QStringLiteral("background: @outlineVariant;")));
            rowsLayout->addWidget(divider);
        }
        first = false;
        rowsLayout->addWidget(buildRecurringRow(item, today));
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    rowsLayout->addStretch(1);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    return panel;
}

QWidget* AssetsRecurringScreen::buildRecurringRow(const RecurringBookingItem& item,
                                                  const QString& today) {
    // Worked out once and used for both the row colour and the chip, so the two cannot disagree.
    // An active row that is not due keeps the plain background.
    const RecurringRules::RowStatus status = RecurringRules::rowStatus(item, today);
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("recurringRow"));
    if (status == RecurringRules::RowStatus::Due) {
        row->setStyleSheet(
            themed(QStringLiteral("#recurringRow { background: @errorContainer; }")));
    } else if (status == RecurringRules::RowStatus::Paused) {
        row->setStyleSheet(
            themed(QStringLiteral("#recurringRow { background: @secondaryContainer; }")));
    }
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(10);

    auto* direction =
        item.isIncome
            ? new StatusChip(QStringLiteral("Einnahme"), AppTheme::color(AppTheme::kSuccess),
                             AppTheme::color(0xFFDCFCE7), AppTheme::color(AppTheme::kSuccess))
            : new StatusChip(QStringLiteral("Ausgabe"), AppTheme::color(AppTheme::kError),
                             AppTheme::color(AppTheme::kErrorContainer),
                             AppTheme::color(AppTheme::kError));
    direction->setObjectName(QStringLiteral("recurringDirection"));
    auto* directionColumn = new QWidget;
    // A fixed width lets the texts start at the same place whether the chip reads Einnahme or
    // Ausgabe.
    directionColumn->setFixedWidth(86);
    auto* directionLayout = new QHBoxLayout(directionColumn);
    directionLayout->setContentsMargins(0, 0, 0, 0);
    directionLayout->addWidget(direction);
    directionLayout->addStretch(1);
    layout->addWidget(directionColumn);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The title is shortened when the row is narrow. A template that is switched off gets the
    // paler caption colour.
    auto* title =
        new ElidedLabel(item.title, AppTheme::font(font(), 14, true),
                        AppTheme::color(item.isActive ? AppTheme::kOnSurface : AppTheme::kCaption));
    title->setObjectName(QStringLiteral("recurringTitleLabel"));
    texts->addWidget(title);
    const QString subtitle =
        QStringLiteral("%1 · Konto %2 · %3 · Nächste Ausführung: %4")
            .arg(RecurringRules::intervalLabel(item.interval), item.counterAccount,
                 RecurringRules::channelWord(item.accountChannel),
                 GermanDateFormatter::isoToGerman(item.nextDueDate));
    // Wraps rather than cuts: the next date at its end is what the row is read for.
    auto* sub = plainLabel(subtitle, QStringLiteral("recurringSubtitle"));
    sub->setFont(AppTheme::font(font(), 12));
    sub->setStyleSheet(themed(QStringLiteral("color: @hint;")));
    sub->setWordWrap(true);
    sub->setMinimumWidth(120);
    // With the Ignored policy the length of the text does not push the row wider; the label takes
    // the width that is left and wraps inside it. The minimum of 120 keeps it from being squeezed
    // away.
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);

    // Each status must set a chip, since the pointer is used right after the switch. A further
    // status needs its own case here.
    StatusChip* chip = nullptr;
    switch (status) {
        case RecurringRules::RowStatus::Paused:
            chip = StatusChip::neutral(QStringLiteral("Pausiert"));
            break;
        case RecurringRules::RowStatus::Due:
            chip = StatusChip::overdue();
            break;
        case RecurringRules::RowStatus::Active:
            chip = StatusChip::paid(QStringLiteral("Automatik aktiv"));
            break;
    }
    chip->setObjectName(QStringLiteral("recurringStatus"));
    // A column of its own, so that the texts of all rows line up.
    auto* chipColumn = new QWidget;
    chipColumn->setFixedWidth(150);
    auto* chipLayout = new QHBoxLayout(chipColumn);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->addStretch(1);
    chipLayout->addWidget(chip);
    layout->addWidget(chipColumn);

    auto* toggle = new RecurringSwitch;
    toggle->setObjectName(QStringLiteral("recurringSwitch"));
    toggle->setAccessibleName(QStringLiteral("Dauerbuchung aktiv"));
    {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(item.isActive);
    }
    // One copy serves the switch and both buttons. The actions reload m_recurring, so a reference
    // to the item would not survive them.
    const RecurringBookingItem copy = item;
    // clicked, not toggled: only the user's press acts.
    connect(toggle, &QAbstractButton::clicked, this,
            [this, copy](bool checked) { toggleRecurringActive(copy, checked); });
    layout->addWidget(toggle);

    auto* amount = plainLabel(AppFormat::eur(item.grossAmount), QStringLiteral("recurringAmount"));
    amount->setFont(AppTheme::font(font(), 14, true));
    amount->setMinimumWidth(90);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(amount);

    // Available in every status, so a paused template or one not yet due can be booked too.
    auto* early = button(QStringLiteral("Vorzeitig buchen"), QStringLiteral("recurringExecute"),
                         true, Symbol::PlayArrow);
    connect(early, &QPushButton::clicked, this, [this, copy] { executeRecurring(copy); });
    layout->addWidget(early);

    auto* remove =
        deleteButton(QStringLiteral("Dauerbuchung löschen"), QStringLiteral("recurringDelete"));
    connect(remove, &QToolButton::clicked, this, [this, copy] { deleteRecurring(copy); });
    layout->addWidget(remove);
    return row;
}

// Tells, after a failed call, whether bookings went through before the failure: a template whose
// due date differs from the earlier reading counts as moved. If id 7 was due 2024-01-31 and is now
// due 2024-02-29, the answer is true. Templates without an id, new ones and deleted ones are not
// counted. An empty earlier list gives false unless the new reading throws.
bool AssetsRecurringScreen::templatesMovedSince(const std::vector<RecurringBookingItem>& before) {
    try {
        std::map<qint64, QString> was;
        for (const RecurringBookingItem& t : before) {
            if (t.id) was[*t.id] = t.nextDueDate;
        }
        for (const RecurringBookingItem& t : database().getRecurringBookings()) {
            if (!t.id) continue;
            const auto it = was.find(*t.id);
            if (it != was.end() && it->second != t.nextDueDate) return true;
        }
    } catch (const std::exception&) {
        return true;  // unknown: better one reload too many
    }
    return false;
}

// Loads first, so this screen is current when others are told. The notice goes out even if the
// load fails, because the change in the database has happened all the same.
void AssetsRecurringScreen::reloadAndNotify() {
    loadData();
    notifyDataChanged();
}

// The selection and the total for the question come from the loaded assets, but the booking is
// done by the database for the whole year. The closing message therefore uses the count the
// database returns and not the number of candidates.
void AssetsRecurringScreen::bookAnnualDepreciation() {
    const int y = fiscalYear();
    const std::vector<AssetItem> candidates = AssetsRules::depreciationCandidates(m_assets, y);
    if (candidates.empty()) {
        MessageBar::showInfo(
            this, QStringLiteral("Für das Wirtschaftsjahr %1 stehen keine ungebuchten AfA-Beträge "
                                 "mehr aus.")
                      .arg(y));
        return;
    }
    const double total = AssetsRules::depreciationTotal(candidates, y);
    // The screen can be destroyed while the question is open. The guard is tested before any
    // member is touched again.
    QPointer<AssetsRecurringScreen> self(this);
    const bool yes = ConfirmDialog::ask(
        this, QStringLiteral("Jahres-AfA %1 verbuchen?").arg(y),
        QStringLiteral("Es werden für %1 Anlagegut/Anlagegüter die Abschreibungen zum 31.12.%2 mit "
                       "einer Gesamtsumme von %3 als Journalbuchungen erzeugt.")
            .arg(candidates.size())
            .arg(y)
            .arg(AppFormat::eur(total)),
        QStringLiteral("AfA %1 jetzt buchen").arg(y), ConfirmStyle{QColor(), Symbol::Calculator});
    if (!self || !yes) return;
    int count = 0;
    try {
        count = database().bookAnnualDepreciationForYear(y);
    } catch (const std::exception& e) {
        MessageBar::showError(this,
                              QStringLiteral("Fehler beim Verbuchen der AfA: ") + textFormOf(e));
        // Leaves without a reload; the content stays as it was before the attempt.
        return;
    }
    reloadAndNotify();
    MessageBar::showInfo(
        this, QStringLiteral("%1 AfA-Buchung(en) für %2 erfolgreich im Journal verbucht.")
                  .arg(count)
                  .arg(y));
}

void AssetsRecurringScreen::deleteAsset(const AssetItem& asset) {
    // An asset without an id has no stored row to delete.
    if (!asset.id) return;
    QPointer<AssetsRecurringScreen> self(this);
    const bool yes = ConfirmDialog::ask(
        this, QStringLiteral("Anlagegut aus Verzeichnis entfernen?"),
        QStringLiteral("Möchten Sie „%1 – %2“ wirklich aus dem Anlagenverzeichnis löschen? Bereits "
                       "erzeugte Journalbuchungen bleiben GoBD-konform erhalten.")
            .arg(asset.assetNumber, asset.name),
        QStringLiteral("Löschen"), ConfirmStyle{AppTheme::color(AppTheme::kError), Symbol::Delete});
    // Checks self first: if the screen is gone, even a yes must not lead to the database call.
    if (!self || !yes) return;
    try {
        database().deleteAsset(*asset.id);
    } catch (const std::exception& e) {
        MessageBar::showError(this, textFormOf(e));
        return;
    }
    reloadAndNotify();
}

void AssetsRecurringScreen::showAddAssetDialog() {
    QString number;
    try {
        // The number is fetched before the dialog is built; if that fails, no dialog opens.
        number = database().getNextAssetNumber();
    } catch (const std::exception& e) {
        MessageBar::showError(this, textFormOf(e));
        return;
    }
    // The dialog is a child of this screen and is destroyed with it, even during exec. The guard
    // then turns null, and neither the dialog nor this may be used any more.
    QPointer<AssetDialog> dialog = new AssetDialog(this, database(), m_settings, m_accounts, number,
                                                   todayIso(), dialogWidth(kAssetDialogWidth));
    const int result = dialog->exec();
    if (!dialog) return;  // the screen went away with it
    // Runs for a cancelled dialog as well; without it each one would stay alive until the screen
    // is destroyed.
    dialog->deleteLater();
    if (result == QDialog::Accepted) reloadAndNotify();
}

// Stores the new state and, when switching on, runs the due bookings at once, so an overdue
// template does not wait for the next start. That run covers all due templates and not just this
// one. Switching off books nothing.
void AssetsRecurringScreen::toggleRecurringActive(const RecurringBookingItem& item, bool active) {
    if (!item.id) return;
    RecurringRunResult run;
    try {
        database().setRecurringBookingActive(*item.id, active);
        if (active) run = database().processDueRecurringBookings(todayIso());
    } catch (const std::exception& e) {
        // What was stored before the failure shows after the reload.
        reloadAndNotify();
        MessageBar::showError(this, textFormOf(e));
        return;
    }
    reloadAndNotify();
    // The empty text means that only skipped templates are reported; bookings made by the run show
    // in the reloaded list without a message.
    showRunOutcome(run, QString());
}

// Books one template through the database, which returns how many bookings it made. One gets a
// text with the amount, several a text with the count; zero reloads the list without a message.
void AssetsRecurringScreen::executeRecurring(const RecurringBookingItem& item) {
    int made = 0;
    std::vector<RecurringBookingItem> before;
    try {
        before = database().getRecurringBookings();
        made = database().executeRecurringBooking(item, todayIso());
    } catch (const std::exception& e) {
        // The failure may have come after a booking was stored. Others are told if a due date has
        // moved, and the error is shown in either case.
        if (templatesMovedSince(before)) notifyDataChanged();
        MessageBar::showError(this, QStringLiteral("Fehler bei Dauerbuchung: ") + textFormOf(e));
        return;
    }
    reloadAndNotify();
    if (made == 1) {
        MessageBar::showSuccess(
            this, QStringLiteral("Dauerbuchung „%1“ (%2) wurde verbucht und auf den nächsten "
                                 "Termin fortgeschrieben.")
                      .arg(item.title, AppFormat::eur(item.grossAmount)));
    } else if (made > 1) {
        MessageBar::showSuccess(
            this,
            QStringLiteral("Dauerbuchung „%1“: %2 fällige Buchung(en) wurden verbucht und auf "
                           "den nächsten Termin fortgeschrieben.")
                .arg(item.title)
                .arg(made));
    }
}

// Deletes straight away without a question, unlike deleteAsset. The row disappears with the
// reload, since rebuild draws what is stored.
void AssetsRecurringScreen::deleteRecurring(const RecurringBookingItem& item) {
    if (!item.id) return;
    try {
        database().deleteRecurringBooking(*item.id);
    } catch (const std::exception& e) {
        MessageBar::showError(this, textFormOf(e));
        return;
    }
    reloadAndNotify();
}

// Runs the due bookings on request with the same database call as the automatic run, but reports a
// failure, which the automatic run keeps silent.
void AssetsRecurringScreen::executeAllDueRecurring() {
    RecurringRunResult result;
    std::vector<RecurringBookingItem> before;
    try {
        before = database().getRecurringBookings();
        result = database().processDueRecurringBookings(todayIso());
    } catch (const std::exception& e) {
        if (templatesMovedSince(before)) notifyDataChanged();
        MessageBar::showError(
            this,
            QStringLiteral("Fehler beim Ausführen fälliger Dauerbuchungen: ") + textFormOf(e));
        return;
    }
    // Nothing was booked, so neither a reload nor a notice is needed. Templates skipped for an
    // unreadable date are still reported.
    if (result.createdBookings == 0) {
        showRunOutcome(result, QString());
        return;
    }
    // Before the message, so that the list already shows the new dates. The message names two
    // counts because one template can yield several bookings, such as 3 bookings from 1 template.
    reloadAndNotify();
    showRunOutcome(result,
                   QStringLiteral("%1 fällige Buchung(en) aus %2 Dauerbuchung(en) wurden "
                                  "erfolgreich im Journal verbucht.")
                       .arg(result.createdBookings)
                       .arg(result.processedTemplates));
}

void AssetsRecurringScreen::showAddRecurringDialog() {
    QPointer<RecurringTemplateDialog> dialog = new RecurringTemplateDialog(
        this, database(), m_settings, m_accounts, todayIso(), dialogWidth(kTemplateDialogWidth));
    const int result = dialog->exec();
    if (!dialog) return;
    // Read while the dialog still exists; the text is needed after it has been handed over for
    // deletion.
    const QString dueRunError = dialog->dueRunError();
    dialog->deleteLater();
    if (result != QDialog::Accepted) return;
    reloadAndNotify();
    // An accepted dialog can still carry an error from its due run. The screen is reloaded and
    // others are told in that case too, and the error is shown last.
    if (!dueRunError.isEmpty()) {
        MessageBar::showError(
            this, QStringLiteral("Fehler beim Ausführen fälliger Dauerbuchungen: ") + dueRunError);
    }
}

}  // namespace kassolto
