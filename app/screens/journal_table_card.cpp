/*
 * Shows the journal rows of a year with filters, search, sorting and row actions. Loaded lists
 * enter through setData and are kept in an index; rebuildRows asks that index for the rows that
 * fit filter and sort order and hands them to the model. Row actions start one turn of the event
 * loop later, ask the user where needed, change the storage and emit dataChanged; the card then
 * waits for the next setData instead of changing its own rows. The model points to the index,
 * delegate and view to the marks, so both live in Private at a fixed address.
 */
#include "screens/journal_table_card.h"

#include <QButtonGroup>
#include <QDir>
#include <QEasingCurve>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/journal_edit_dialog.h"
#include "screens/journal_table_delegate.h"
#include "screens/journal_table_header.h"
#include "screens/journal_table_model.h"
#include "screens/journal_table_view.h"
#include "screens/period_close_dialog.h"
#include "services/journal_receipt_files.h"
#include "services/journal_table_layout.h"
#include "services/journal_table_rows.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

constexpr QRgb kReverseAmber = AppTheme::kAmber;

// Runs a user action and shows any failure in the red bar: nothing may leave a slot.
template <typename Fn>
void guarded(QWidget* where, Fn&& fn) {
    // fn may open a dialog or set off a reload during which the widget is destroyed; the error is
    // then dropped, as there is nowhere left to show it.
    QPointer<QWidget> guard(where);
    try {
        fn();
    } catch (const std::exception& e) {
        if (guard) MessageBar::showError(guard, textFormOf(e));
    } catch (...) {
        if (guard) MessageBar::showError(guard, textFormOf(std::current_exception()));
    }
}

// Builds a row of joined buttons of which exactly one is checked, the first to begin with. The
// caller gets the box back and the group through the last parameter; a button's id in the group is
// its position in segments, which the constructor uses to look up the filter value.
QWidget* segmented(QWidget* parent, const QString& name, const QString& accessibleName,
                   const std::vector<std::pair<QString, QString>>& segments, QButtonGroup*& group) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group = new QButtonGroup(box);
    group->setExclusive(true);
    for (size_t i = 0; i < segments.size(); ++i) {
        auto* button = new QToolButton(box);
        button->setObjectName(name + QLatin1Char('_') + segments[i].first);
        button->setText(segments[i].second);
        button->setAccessibleName(accessibleName + QStringLiteral(": ") + segments[i].second);
        button->setCheckable(true);
        button->setChecked(i == 0);
        button->setCursor(Qt::PointingHandCursor);
        // Only the outer corners are round: of three buttons the first gets the left pair, the
        // middle one none and the last the right pair.
        const QString radius = i == 0 ? QStringLiteral(
                                            "border-top-left-radius: 8px; "
                                            "border-bottom-left-radius: 8px;")
                               : i + 1 == segments.size() ? QStringLiteral(
                                                                "border-top-right-radius: 8px; "
                                                                "border-bottom-right-radius: 8px;")
                                                          : QString();
        button->setStyleSheet(themed(
            QStringLiteral("QToolButton { padding: 5px 12px; border: 1px solid @outline; "
                           "background: @surface; color: @onSurfaceVariant; %1 %2 }"
                           "QToolButton:checked { background: #dbeafe; color: @onPrimaryContainer; "
                           "font-weight: bold; }")
                .arg(radius, i == 0 ? QString() : QStringLiteral("border-left: none;"))));
        group->addButton(button, static_cast<int>(i));
        row->addWidget(button);
    }
    return box;
}

}  // namespace

// State and widgets of the card. Filter, sort order and widths stay when setData brings a new
// load, so a reload shows the same view.
struct JournalTableCard::Private {
    DatabaseHelper* db = nullptr;
    int fiscalYear = 0;
    // Lists start empty rather than null, and setData keeps it so, which lets the code dereference
    // them unchecked. settings has no such default and is null until setData brings one.
    std::shared_ptr<const std::vector<JournalEntry>> entries =
        std::make_shared<const std::vector<JournalEntry>>();
    std::shared_ptr<const std::vector<AccountItem>> accounts =
        std::make_shared<const std::vector<AccountItem>>();
    std::shared_ptr<const CompanySettings> settings;
    int openCount = 0;

    // The model gets this object's address, so new data is loaded or moved into it and the object
    // itself is not replaced.
    JournalTableIndex index;
    JournalTableFilter filter;
    int sortColumn = JournalTableIndex::kDefaultSortColumn;
    bool sortAscending = JournalTableIndex::kDefaultSortAscending;
    std::vector<double> widths = JournalTableLayout::defaultWidths();
    // Delegate and view hold a pointer to this, so after a change the viewport needs an update to
    // show it.
    JournalTableMarks marks;
    // Shared by the row actions and the year's closing dialog, so one blocks the other.
    bool actionRunning = false;

    JournalTableModel* model = nullptr;
    JournalTableDelegate* delegate = nullptr;
    JournalTableHeader* header = nullptr;
    JournalTableView* view = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* emptyText = nullptr;
    ElidedLabel* title = nullptr;
    QPushButton* closeChip = nullptr;
    QLineEdit* search = nullptr;
    QButtonGroup* channelGroup = nullptr;
    QButtonGroup* statusGroup = nullptr;
    QPropertyAnimation* scrollAnimation = nullptr;
    QWidget* toolbar = nullptr;
    QGridLayout* toolbarGrid = nullptr;
    QWidget* leftGroup = nullptr;
    QWidget* rightGroup = nullptr;
    std::optional<bool> toolbarOnOneLine;
    JournalTableCard* q = nullptr;

    void arrangeToolbar(int cardWidth);

    // A load or a sort resets the model; a filter or search change only exchanges its rows.
    enum class RowChange { Reset, Filter };
    void rebuildRows(RowChange change = RowChange::Reset);
    double currentScale() const;
    void applyWidths();
    void toggleSort(int column);
    void moveSelection(int delta);
    void runAction(JournalRowAction action, const JournalEntry& entry);
    void lockSingleEntry(const JournalEntry& entry);
    void reverseLockedEntry(const JournalEntry& entry);
    void deleteUnlockedEntry(const JournalEntry& entry);
    void attachOrOpenDocument(const JournalEntry& entry);
    void editUnlockedEntryDialog(const JournalEntry& entry);
    void batchLockYearDialog();
};

// Builds the widgets first and connects them after; model, delegate, view and header are created
// in this order because each after the first takes an earlier one. The closing rebuildRows uses
// the scroll bars, the title, the chip and the stack, so it has to stay last.
JournalTableCard::JournalTableCard(DatabaseHelper& db, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>()) {
    d->db = &db;
    d->q = this;
    setObjectName(QStringLiteral("journalTableCard"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setProperty(AppTheme::kCardProperty, true);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar: title and close chip on the left, filters and search on the right; the right
    // group moves below the left one when the card is too narrow for both on one line.
    d->toolbar = new QWidget(card);
    d->toolbarGrid = new QGridLayout(d->toolbar);
    d->toolbarGrid->setContentsMargins(16, 10, 12, 10);
    d->toolbarGrid->setHorizontalSpacing(10);
    d->toolbarGrid->setVerticalSpacing(8);
    d->leftGroup = new QWidget(d->toolbar);
    auto* left = new QHBoxLayout(d->leftGroup);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(10);
    auto* icon = new QLabel(d->leftGroup);
    icon->setPixmap(symbolPixmap(Symbol::LongReceipt, AppTheme::color(AppTheme::kPrimary), 22,
                                 false, devicePixelRatioF()));
    left->addWidget(icon);
    d->title = new ElidedLabel(QString(), AppTheme::font(font(), 16, true),
                               AppTheme::color(AppTheme::kOnSurface), d->leftGroup);
    d->title->setObjectName(QStringLiteral("journalTableTitle"));
    d->title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    left->addWidget(d->title, 0);
    d->closeChip = new QPushButton(d->leftGroup);
    d->closeChip->setObjectName(QStringLiteral("journalTableCloseChip"));
    d->closeChip->setIcon(symbolIcon(Symbol::LockClock, AppTheme::color(AppTheme::kTertiary), 16));
    d->closeChip->setCursor(Qt::PointingHandCursor);
    d->closeChip->setStyleSheet(themed(QStringLiteral(
        "QPushButton { background: #f0fdfa; color: @tertiary; border: 1px solid #99f6e4; "
        "border-radius: 14px; padding: 4px 12px; font-weight: bold; }"
        "QPushButton:hover { background: #ccfbf1; }")));
    d->closeChip->hide();
    left->addWidget(d->closeChip);
    left->addStretch(1);

    d->rightGroup = new QWidget(d->toolbar);
    auto* right = new QHBoxLayout(d->rightGroup);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    right->addStretch(1);
    right->addWidget(segmented(d->rightGroup, QStringLiteral("journalChannelFilter"),
                               QStringLiteral("Journal"),
                               {{QStringLiteral("ALL"), QStringLiteral("Alle")},
                                {QStringLiteral("BANK"), QStringLiteral("Bank")},
                                {QStringLiteral("CASH"), QStringLiteral("Kasse")}},
                               d->channelGroup));
    right->addWidget(segmented(d->rightGroup, QStringLiteral("journalStatusFilter"),
                               QStringLiteral("Status"),
                               {{QStringLiteral("ALL"), QStringLiteral("Alle")},
                                {QStringLiteral("OPEN"), QStringLiteral("Offen")},
                                {QStringLiteral("LOCKED"), QStringLiteral("GoBD")}},
                               d->statusGroup));
    d->search = new QLineEdit(d->rightGroup);
    d->search->setObjectName(QStringLiteral("journalTableSearch"));
    d->search->setFixedWidth(220);
    d->search->setPlaceholderText(QStringLiteral("Beleg, Konto, Text..."));
    d->search->setAccessibleName(QStringLiteral("Beleg, Konto, Text..."));
    d->search->addAction(symbolIcon(Symbol::Search, AppTheme::color(AppTheme::kHint), 16),
                         QLineEdit::LeadingPosition);
    right->addWidget(d->search);
    d->arrangeToolbar(width());
    column->addWidget(d->toolbar);

    auto* divider = new QFrame(card);
    divider->setProperty(AppTheme::kDividerProperty, true);
    divider->setFixedHeight(1);
    divider->setStyleSheet(themed(QStringLiteral("background: @outlineVariant; border: none;")));
    column->addWidget(divider);

    d->model = new JournalTableModel(this);
    d->delegate = new JournalTableDelegate(d->model, &d->marks, this);
    d->view = new JournalTableView(d->model, d->delegate, &d->marks, card);
    d->header = new JournalTableHeader(d->view);
    d->view->setHorizontalHeader(d->header);
    // Fixed keeps Qt's own resizing away: widths come from applyWidths, and a drag on a handle
    // arrives through handleDragged.
    d->header->setSectionResizeMode(QHeaderView::Fixed);
    d->header->setSortState(d->sortColumn, d->sortAscending);
    d->scrollAnimation = new QPropertyAnimation(d->view->verticalScrollBar(), "value", this);
    d->scrollAnimation->setDuration(120);
    d->scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);

    d->emptyText = new QLabel(card);
    d->emptyText->setObjectName(QStringLiteral("journalTableEmpty"));
    d->emptyText->setAlignment(Qt::AlignCenter);
    d->emptyText->setWordWrap(true);
    d->emptyText->setStyleSheet(themed(QStringLiteral("color: @hint; padding: 24px;")));
    d->stack = new QStackedWidget(card);
    d->stack->addWidget(d->view);
    d->stack->addWidget(d->emptyText);
    column->addWidget(d->stack, 1);

    connect(d->search, &QLineEdit::textChanged, this, [this](const QString& text) {
        guarded(this, [&] {
            const QString query = text.trimmed();
            // A blank typed after "Bank" trims to the same query, so the rows and the scroll
            // position stay as they are.
            if (query == d->filter.query) return;
            d->filter.query = query;
            d->rebuildRows(Private::RowChange::Filter);
        });
    });
    // Same order as the buttons made above, since the clicked id is used as the index. An id
    // outside the list falls back to ALL.
    const QStringList channels = {QStringLiteral("ALL"), QStringLiteral("BANK"),
                                  QStringLiteral("CASH")};
    connect(d->channelGroup, &QButtonGroup::idClicked, this, [this, channels](int id) {
        guarded(this, [&] {
            d->filter.channel = channels.value(id, QStringLiteral("ALL"));
            d->rebuildRows(Private::RowChange::Filter);
        });
    });
    const QStringList statuses = {QStringLiteral("ALL"), QStringLiteral("OPEN"),
                                  QStringLiteral("LOCKED")};
    connect(d->statusGroup, &QButtonGroup::idClicked, this, [this, statuses](int id) {
        guarded(this, [&] {
            d->filter.status = statuses.value(id, QStringLiteral("ALL"));
            d->rebuildRows(Private::RowChange::Filter);
        });
    });
    connect(d->header, &JournalTableHeader::sortRequested, this,
            [this](int column) { guarded(this, [&] { d->toggleSort(column); }); });
    connect(d->header, &JournalTableHeader::handleDragged, this, [this](int column, double dx) {
        guarded(this, [&] {
            // dx is a distance on the screen while the stored widths are unscaled, so the current
            // scale goes along.
            JournalTableLayout::dragHandle(d->widths, column, dx, d->currentScale());
            d->applyWidths();  // a drag only lays out and repaints; the rows stay
        });
    });
    connect(d->view, &JournalTableView::widthChanged, this, [this] { d->applyWidths(); });
    connect(d->view, &JournalTableView::rowClicked, this, [this](int row) {
        // The id is stored, not the row, so the mark stays on the same booking after sorting,
        // filtering or a reload.
        d->marks.selected = d->model->entryAt(row).id;
        d->view->viewport()->update();
    });
    connect(d->view, &JournalTableView::selectionMoveRequested, this,
            [this](int delta) { guarded(this, [&] { d->moveSelection(delta); }); });
    // Actions run after the click has been handled: their dialogs and the reload that follows
    // must not run inside the view's mouse handling.
    connect(d->view, &JournalTableView::rowDoubleClicked, this, [this](int row) {
        // A copy, because the row may show another booking by the time the timer fires. A locked
        // booking does not open on a double click.
        const JournalEntry entry = d->model->entryAt(row);
        if (entry.isLocked) return;
        QTimer::singleShot(0, this, [this, entry] { d->runAction(JournalRowAction::Edit, entry); });
    });
    connect(d->delegate, &JournalTableDelegate::actionClicked, this,
            [this](const JournalEntry& entry, JournalRowAction action) {
                QTimer::singleShot(0, this, [this, entry, action] { d->runAction(action, entry); });
            });
    connect(d->closeChip, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { d->batchLockYearDialog(); }); });

    d->rebuildRows();
}

JournalTableCard::~JournalTableCard() = default;

void JournalTableCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->arrangeToolbar(width());
}

// Chooses one or two lines from the groups' size hints. With hints of 300 and 560 the margins 16
// and 12 and the gap of 10 give 898: a card 898 px wide keeps one line, at 897 the right group
// moves down.
void JournalTableCard::Private::arrangeToolbar(int cardWidth) {
    const QMargins m = toolbarGrid->contentsMargins();
    const int needed = m.left() + leftGroup->sizeHint().width() + toolbarGrid->horizontalSpacing() +
                       rightGroup->sizeHint().width() + m.right();
    const bool oneLine = cardWidth >= needed;
    // An empty optional equals neither true nor false, so the first call always goes on and places
    // both groups; later calls stop here unless the choice changed, which spares relayouts while
    // the window is being resized.
    if (toolbarOnOneLine == oneLine) return;
    toolbarOnOneLine = oneLine;
    toolbarGrid->removeWidget(leftGroup);
    toolbarGrid->removeWidget(rightGroup);
    if (oneLine) {
        toolbarGrid->addWidget(leftGroup, 0, 0);
        toolbarGrid->addWidget(rightGroup, 0, 1);
    } else {
        toolbarGrid->addWidget(leftGroup, 0, 0, 1, 2);
        toolbarGrid->addWidget(rightGroup, 1, 0, 1, 2);
    }
}

// Takes plain lists and builds the index here, on the caller's thread. Null lists become empty
// ones. The index is loaded before rebuildRows, which reads the rows from it.
void JournalTableCard::setData(int fiscalYear,
                               std::shared_ptr<const std::vector<JournalEntry>> entries,
                               std::shared_ptr<const std::vector<AccountItem>> accounts,
                               std::shared_ptr<const CompanySettings> settings, int openCount) {
    d->fiscalYear = fiscalYear;
    d->entries = entries ? std::move(entries) : std::make_shared<const std::vector<JournalEntry>>();
    d->accounts =
        accounts ? std::move(accounts) : std::make_shared<const std::vector<AccountItem>>();
    d->settings = std::move(settings);
    d->openCount = openCount;
    d->index.load(fiscalYear, d->entries, *d->accounts);
    d->rebuildRows();
}

// Takes an index that is already built. Year and entries come out of the index, so the three
// cannot disagree.
void JournalTableCard::setData(std::shared_ptr<const std::vector<AccountItem>> accounts,
                               std::shared_ptr<const CompanySettings> settings, int openCount,
                               JournalTableIndex index) {
    // From here on the model still has the rows chosen from the old index, so rebuildRows has to
    // follow in the same call.
    d->index = std::move(index);
    d->fiscalYear = d->index.fiscalYear();
    d->entries = d->index.sharedEntries();
    d->accounts =
        accounts ? std::move(accounts) : std::make_shared<const std::vector<AccountItem>>();
    d->settings = std::move(settings);
    d->openCount = openCount;
    d->rebuildRows();
}

// JournalScreen reads both sort values before a load, so the worker can sort the new index in the
// order the table shows.
int JournalTableCard::sortColumn() const { return d->sortColumn; }

bool JournalTableCard::sortAscending() const { return d->sortAscending; }

std::optional<qint64> JournalTableCard::selectedEntryId() const { return d->marks.selected; }

// Marks a booking and jumps to it without animation. An id that has no row under the current
// filter is marked all the same, but nothing scrolls; an empty id clears the mark.
void JournalTableCard::selectEntry(std::optional<qint64> id) {
    d->marks.selected = id;
    const int row = d->model->rowOfId(id);
    if (row >= 0) {
        QScrollBar* vertical = d->view->verticalScrollBar();
        vertical->setValue(JournalTableLayout::scrollTarget(row, vertical->maximum()));
    }
    d->view->viewport()->update();
}

// Brings rows, column widths, scroll position, texts and the shown page in line with the current
// index, filter and sort order. Each change of these ends here.
void JournalTableCard::Private::rebuildRows(RowChange change) {
    QScrollBar* vertical = view->verticalScrollBar();
    QScrollBar* horizontal = view->horizontalScrollBar();
    // Read before the model changes, because a new row set can move the bars. Setting them later
    // clamps to the new range: from 900 with a new maximum of 400 the table ends at 400.
    const int top = vertical->value();
    const int left = horizontal->value();
    // A running animation would go on writing positions meant for the old rows.
    scrollAnimation->stop();
    std::vector<int> rows = index.rows(filter, sortColumn, sortAscending);
    if (change == RowChange::Filter) {
        model->filterRows(std::move(rows));
    } else {
        model->setRows(&index, std::move(rows));
    }
    applyWidths();
    view->doItemsLayout();  // the scroll range of the new rows, before the position is restored
    // A reset keeps where the user was, as far as the new rows reach.
    vertical->setValue(top);
    horizontal->setValue(left);

    // Counts the rows that pass the filter, while openCount below comes from the load and does not
    // change with the filter.
    const int count = model->rowCount();
    title->setText(QStringLiteral("Journal & Kassenbuch %1 (%2)").arg(fiscalYear).arg(count));
    closeChip->setVisible(openCount > 0);
    closeChip->setText(QStringLiteral("%1 offene festschreiben").arg(openCount));
    // Title and chip may have changed their width, so the choice between one line and two is made
    // again.
    arrangeToolbar(q->width());
    emptyText->setText(
        QStringLiteral("Keine Buchungen im Wirtschaftsjahr %1 für diesen Filter vorhanden.")
            .arg(fiscalYear));
    stack->setCurrentIndex(count > 0 ? 0 : 1);
}

double JournalTableCard::Private::currentScale() const {
    // The viewport lies left of the vertical scroll bar, which takes the 14 px kept free.
    const double available = view->viewport()->width() + JournalTableLayout::kScrollBarSpace;
    return JournalTableLayout::scale(available, widths);
}

void JournalTableCard::Private::applyWidths() {
    const std::vector<int> shown = JournalTableLayout::shownWidths(widths, currentScale());
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        if (header->sectionSize(i) != shown[static_cast<size_t>(i)]) {
            header->resizeSection(i, shown[static_cast<size_t>(i)]);
        }
    }
}

// A second click on the sorted column turns the direction round; another sortable column starts
// ascending. With column 2 ascending, a click on 2 gives descending, and a click on another one
// then sorts that one ascending.
void JournalTableCard::Private::toggleSort(int column) {
    if (!JournalTableRules::isSortable(column)) return;
    if (column == sortColumn) {
        sortAscending = !sortAscending;
    } else {
        sortColumn = column;
        sortAscending = true;
    }
    header->setSortState(sortColumn, sortAscending);
    rebuildRows();
}

// Works on the ids in shown order, so the step follows the current filter and sort. Without a
// result, mark and scroll position stay as they are.
void JournalTableCard::Private::moveSelection(int delta) {
    const auto move = JournalTableLayout::moveSelection(model->ids(), marks.selected, delta);
    if (!move) return;
    marks.selected = move->id;
    view->viewport()->update();
    if (!view->isVisible()) return;
    QScrollBar* vertical = view->verticalScrollBar();
    // Restarts from where the bar is now, so quick key presses carry on from a half finished move.
    scrollAnimation->stop();
    scrollAnimation->setStartValue(vertical->value());
    scrollAnimation->setEndValue(
        JournalTableLayout::scrollTarget(move->position, vertical->maximum()));
    scrollAnimation->start();
}

// Runs one row action from start to end. guarded catches whatever the action throws, so the flag
// is cleared after a failure too.
void JournalTableCard::Private::runAction(JournalRowAction action, const JournalEntry& entry) {
    // One action at a time: a second click while a dialog is open waits for nothing.
    if (actionRunning) return;
    actionRunning = true;
    QPointer<JournalTableCard> self(q);
    guarded(q, [&] {
        switch (action) {
            case JournalRowAction::Receipt:
                attachOrOpenDocument(entry);
                break;
            case JournalRowAction::Reverse:
                reverseLockedEntry(entry);
                break;
            case JournalRowAction::Lock:
                lockSingleEntry(entry);
                break;
            case JournalRowAction::Edit:
                editUnlockedEntryDialog(entry);
                break;
            case JournalRowAction::Delete:
                deleteUnlockedEntry(entry);
                break;
        }
    });
    // The flag lives in Private, which goes with the card, so it is written only if the card still
    // exists.
    if (self) actionRunning = false;
}

// Needs an id and an open entry, else it ends without a message. If the storage throws,
// dataChanged is not emitted and runAction shows the error.
void JournalTableCard::Private::lockSingleEntry(const JournalEntry& entry) {
    if (!entry.id || entry.isLocked) return;
    const bool yes = ConfirmDialog::ask(
        q, QStringLiteral("Beleg %1 GoBD-festschreiben?").arg(entry.docNumber),
        QStringLiteral("Nach der Festschreibung ist diese Buchung unveränderbar und kann weder "
                       "bearbeitet noch gelöscht werden. Korrekturen sind danach nur noch über "
                       "eine GoBD-Stornobuchung (Generalumkehr) möglich."),
        QStringLiteral("Unwiderruflich festschreiben"),
        ConfirmStyle{AppTheme::color(AppTheme::kTertiary), Symbol::Lock});
    if (!yes) return;
    db->lockJournalEntry(*entry.id);
    emit q->dataChanged();
}

void JournalTableCard::Private::reverseLockedEntry(const JournalEntry& entry) {
    if (!entry.id) return;
    // 0.0 - amount turns 119.00 into -119.00 and keeps a zero as plain 0, where a minus sign in
    // front would give negative zero.
    const bool yes = ConfirmDialog::ask(
        q, QStringLiteral("GoBD-Storno zu %1 erzeugen?").arg(entry.docNumber),
        QStringLiteral("Da %1 bereits festgeschrieben ist, wird eine unveränderliche "
                       "Generalumkehr-Buchung über %2 erzeugt.")
            .arg(entry.docNumber, AppFormat::eur(0.0 - entry.grossAmount)),
        QStringLiteral("Stornobuchung erzeugen"),
        ConfirmStyle{AppTheme::color(kReverseAmber), Symbol::Undo});
    if (!yes) return;
    db->reverseLockedJournalEntry(*entry.id);
    // A slot of dataChanged may destroy the card, so its survival is checked before the message
    // uses it.
    QPointer<JournalTableCard> self(q);
    emit q->dataChanged();
    if (self) {
        MessageBar::showInfo(
            q, QStringLiteral("GoBD-Stornobuchung zu %1 verbucht.").arg(entry.docNumber));
    }
}

void JournalTableCard::Private::deleteUnlockedEntry(const JournalEntry& entry) {
    if (!entry.id || entry.isLocked) return;
    const bool yes = ConfirmDialog::ask(
        q, QStringLiteral("Offene Buchung %1 löschen?").arg(entry.docNumber),
        QStringLiteral("Möchten Sie den noch nicht festgeschriebenen Buchungsentwurf „%1“ (%2) "
                       "löschen? Der Vorgang wird im GoBD-Protokoll vermerkt.")
            .arg(entry.description, AppFormat::eur(entry.grossAmount)),
        QStringLiteral("Löschen"), ConfirmStyle{AppTheme::color(AppTheme::kError), std::nullopt});
    if (!yes) return;
    db->deleteUnlockedJournalEntry(*entry.id);
    emit q->dataChanged();
}

// Opens the receipt of an entry that has one, otherwise lets the user pick a file, archives it and
// links it. A receipt whose path is unknown or not openable falls through to the picking, so a new
// file can take its place.
void JournalTableCard::Private::attachOrOpenDocument(const JournalEntry& entry) {
    PlatformServices& platform = PlatformServices::current();
    if (entry.documentId) {
        const std::optional<QString> stored = db->getDocumentFilePath(*entry.documentId);
        const QString archive =
            QDir(db->getAppDataDirectoryPath())
                .filePath(QString::fromLatin1(DatabaseHelper::kArchiveFolderName));
        // Only an archived receipt file is handed to the default program; anything else counts
        // as a receipt that is gone.
        const std::optional<QString> path =
            stored ? JournalReceiptFiles::openablePath(archive, *stored) : std::nullopt;
        if (path) {
            if (!platform.openLocalFile(*path)) {
                MessageBar::showError(
                    q, QStringLiteral("Kein Programm zum Öffnen der Datei gefunden: %1")
                           .arg(QDir::toNativeSeparators(*path)));
            }
            // Ends here even when no program opened the file: the receipt exists, so no new one is
            // asked for.
            return;
        }
    }
    if (!entry.id) return;
    const std::optional<QString> chosen = platform.openFile(
        q, QStringLiteral("Beleg für %1 digital archivieren").arg(entry.docNumber),
        JournalReceiptFiles::extensions());
    // A file of another kind is not archived: that counts as a cancel.
    if (!chosen || !JournalReceiptFiles::isReceiptPath(*chosen)) return;
    const qint64 documentId = db->archiveReceiptFile(*chosen);
    db->attachDocumentToJournalEntry(documentId, *entry.id);
    QPointer<JournalTableCard> self(q);
    emit q->dataChanged();
    if (self) {
        MessageBar::showInfo(
            q, QStringLiteral("Beleg GoBD-konform mit SHA-256 archiviert und mit %1 verknüpft.")
                   .arg(entry.docNumber));
    }
}

// Lets the user change an open entry and stores the result. Unlike the lock and delete actions it
// gives a message when the entry is locked.
void JournalTableCard::Private::editUnlockedEntryDialog(const JournalEntry& entry) {
    if (entry.isLocked) {
        MessageBar::showInfo(q, QStringLiteral("GoBD-Sperre: Festgeschriebene Buchungen können "
                                               "nur per Storno korrigiert werden."));
        return;
    }
    JournalEditDialog::Context context;
    context.accounts = accounts;
    // Contacts are read fresh for the dialog, while accounts and settings are those of the last
    // load.
    context.contacts = db->getContacts();
    context.settings = settings;
    QPointer<JournalTableCard> self(q);
    const std::optional<JournalEntry> edited = JournalEditDialog::run(q, entry, context);
    // Tested in this order after the dialog: if the card is gone, db belongs to a destroyed
    // Private and must not be used. An empty result is a cancel.
    if (!self || !edited) return;
    db->updateUnlockedJournalEntry(*edited);
    emit q->dataChanged();
}

// Does not go through runAction, as it concerns a whole year and no single entry, but sets the
// same flag and clears it under the same condition.
void JournalTableCard::Private::batchLockYearDialog() {
    if (actionRunning) return;
    actionRunning = true;
    QPointer<JournalTableCard> self(q);
    guarded(q, [&] {
        // Year and channel are copied up front, so what is locked afterwards matches what the
        // dialog was given, even if the filter or the load changes meanwhile. With the Bank filter
        // on, BANK goes to both calls; status filter and search text play no part.
        const int year = fiscalYear;
        const QString channel = filter.channel;
        // Held here: a reload while the dialog is open replaces the card's list.
        const std::shared_ptr<const std::vector<JournalEntry>> loaded = entries;
        const std::optional<QString> cutOff =
            PeriodCloseDialog::run(q, year, db->clock().today(), *loaded, channel);
        if (!self || !cutOff) return;
        const int locked = db->lockJournalEntriesUntil(channel, *cutOff, year);
        emit q->dataChanged();
        if (self) {
            MessageBar::showInfo(
                q, QStringLiteral("%1 Buchung(en) wurden GoBD-festgeschrieben.").arg(locked));
        }
    });
    if (self) actionRunning = false;
}

}  // namespace kassolto
