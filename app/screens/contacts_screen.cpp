/*
 * Shows the contact list with type filter, search field and sortable table, and runs the dialogs
 * that change it. Filter, search, sort and reload all end in rebuildRows, which derives the shown
 * rows from m_contacts, hands them to the model and then refreshes widths, scroll position, edit
 * button and the choice between table and empty text. The model gets a pointer to m_contacts, so
 * that list may be replaced only after the model has been emptied. Clicks that open a dialog pass
 * through runLater, which waits for the event loop and lets one action run at a time. A successful
 * store or deletion reloads the list first and calls notifyDataChanged only if that read worked.
 */
#include "screens/contacts_screen.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/contact_dialog.h"
#include "screens/contacts_table_delegate.h"
#include "screens/contacts_table_header.h"
#include "screens/contacts_table_view.h"
#include "services/contacts_list.h"
#include "services/contacts_table_layout.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/message_bar.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

constexpr QRgb kDeleteRed = AppTheme::kError;

// A button caption takes '&' as a shortcut mark; stored text must show as typed.
QString literalCaption(const QString& text) {
    // The copy keeps the caller's text untouched, as replace works in place. A number "K&1"
    // becomes "K&&1" and shows as "K&1"; unescaped, the '&' would vanish and underline the 1.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Builds a row of joined toggle buttons of which exactly one is checked. The group is handed back
// through the reference and belongs to the returned box. Each button's id is its index in
// segments, so whoever listens to the group must map ids in the same order.
QWidget* segmented(const std::vector<std::pair<QString, QString>>& segments, QButtonGroup*& group) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("contactsTypeFilter"));
    box->setAccessibleName(QStringLiteral("Kontakttyp"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group = new QButtonGroup(box);
    group->setExclusive(true);
    for (size_t i = 0; i < segments.size(); ++i) {
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("contactsTypeFilter_") + segments[i].first);
        button->setText(segments[i].second);
        button->setAccessibleName(segments[i].second);
        button->setCheckable(true);
        // Checking a button by code emits no idClicked, so the first segment has to agree with the
        // filter the screen starts with, ALL.
        button->setChecked(i == 0);
        button->setCursor(Qt::PointingHandCursor);
        // Only the outer ends are rounded: of three segments, index 0 gets the left corners, index
        // 2 the right ones and index 1 none.
        const QString radius =
            i == 0 ? QStringLiteral("border-top-left-radius: 8px; border-bottom-left-radius: 8px;")
            : i + 1 == segments.size()
                ? QStringLiteral("border-top-right-radius: 8px; border-bottom-right-radius: 8px;")
                : QString();
        // Every button but the first drops its left border, so neighbours share one line instead
        // of drawing two side by side.
        button->setStyleSheet(themed(
            QStringLiteral("QToolButton { padding: 6px 14px; border: 1px solid @outline; "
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

// Builds the widgets, connects them and then reads the contacts before returning, without waiting
// for the event loop. The order matters: loadContacts calls rebuildRows, which uses the model,
// view, header, edit button and toolbar.
ContactsScreen::ContactsScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent), m_colWidths(ContactsTableLayout::defaultWidths()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    auto* spinner = new BusySpinner;
    spinner->setObjectName(QStringLiteral("contactsSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // The order of the pages is fixed: render() selects index 0 for the progress ring and 1 for
    // the content.
    m_pages->addWidget(spinnerPage);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contactsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_pages->addWidget(content);

    // Toolbar: the type choice on the left, search and buttons on the right.
    m_toolbar = new QWidget(content);
    // The toolbar flows onto two lines instead of widening the window (updateToolbarFlow).
    m_toolbar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_toolbarLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_toolbar);
    m_toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolbarLayout->setSpacing(10);
    m_toolbarLeft = segmented({{QStringLiteral("ALL"), QStringLiteral("Alle Kontakte")},
                               {QStringLiteral("CUSTOMER"), QStringLiteral("Kunden")},
                               {QStringLiteral("SUPPLIER"), QStringLiteral("Lieferanten")}},
                              m_typeGroup);
    m_toolbarRight = new QWidget(m_toolbar);
    auto* right = new QHBoxLayout(m_toolbarRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    m_search = new QLineEdit(m_toolbarRight);
    m_search->setObjectName(QStringLiteral("contactsSearch"));
    m_search->setFixedWidth(250);
    m_search->setPlaceholderText(QStringLiteral("Firma, Vor-/Nachname, USt-IdNr...."));
    m_search->setAccessibleName(QStringLiteral("Firma, Vor-/Nachname, USt-IdNr...."));
    m_search->addAction(symbolIcon(Symbol::Search, AppTheme::color(AppTheme::kHint), 16),
                        QLineEdit::LeadingPosition);
    right->addWidget(m_search);
    m_editButton = new QPushButton(m_toolbarRight);
    m_editButton->setObjectName(QStringLiteral("contactsEditButton"));
    m_editButton->setProperty(AppTheme::kOutlinedProperty, true);
    m_editButton->setIcon(symbolIcon(Symbol::Edit, AppTheme::color(AppTheme::kPrimary), 18));
    m_editButton->setAutoDefault(false);
    // Hidden explicitly, so that rowWidth leaves it out of the toolbar's width until
    // updateEditButton shows it.
    m_editButton->hide();
    right->addWidget(m_editButton);
    m_newButton = new QPushButton(QStringLiteral("Neuer Kunde / Lieferant"), m_toolbarRight);
    m_newButton->setObjectName(QStringLiteral("contactsNewButton"));
    m_newButton->setIcon(symbolIcon(Symbol::Add, QColor(Qt::white), 18));
    m_newButton->setAutoDefault(false);
    right->addWidget(m_newButton);
    m_toolbarLayout->addWidget(m_toolbarLeft, 0, Qt::AlignLeft);
    m_toolbarLayout->addStretch(1);
    m_toolbarLayout->addWidget(m_toolbarRight, 0, Qt::AlignRight);
    column->addWidget(m_toolbar);

    // Table area: hint line and table, or the empty text.
    m_tableArea = new QStackedWidget(content);
    m_tableArea->setObjectName(QStringLiteral("contactsTableArea"));
    auto* tablePage = new QWidget;
    auto* tableColumn = new QVBoxLayout(tablePage);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(6);
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(10);
    m_hint = new ElidedLabel(
        QStringLiteral("Tipp: Spaltentrenner oben mit der Maus ziehen, um Breiten anzupassen · "
                       "Doppelklick auf eine Zeile öffnet den Kontakt zum Bearbeiten."),
        AppTheme::font(font(), 12), AppTheme::color(AppTheme::kHint), tablePage);
    m_hint->setObjectName(QStringLiteral("contactsHint"));
    // With the Ignored policy the long hint does not raise the width the page asks for; it takes
    // what the reset button leaves over.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hintRow->addWidget(m_hint, 1);
    m_resetButton = new QPushButton(QStringLiteral("Spaltenbreiten zurücksetzen"), tablePage);
    m_resetButton->setObjectName(QStringLiteral("contactsResetWidths"));
    m_resetButton->setFlat(true);
    m_resetButton->setAutoDefault(false);
    m_resetButton->setCursor(Qt::PointingHandCursor);
    m_resetButton->setStyleSheet(themed(QStringLiteral(
        "QPushButton { color: @primary; background: transparent; border: none; padding: 4px 8px; "
        "font-weight: bold; } QPushButton:hover { background: @primaryContainer; border-radius: "
        "6px; }")));
    hintRow->addWidget(m_resetButton);
    tableColumn->addLayout(hintRow);

    auto* card = new QFrame(tablePage);
    card->setProperty(AppTheme::kCardProperty, true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new ContactsTableModel(this);
    // The delegate and the view get the same pointer to m_marks. A changed mark therefore needs no
    // model update, only a repaint of the viewport.
    m_delegate = new ContactsTableDelegate(m_model, &m_marks, this);
    m_view = new ContactsTableView(m_model, m_delegate, &m_marks, card);
    m_header = new ContactsTableHeader(m_view);
    m_view->setHorizontalHeader(m_header);
    // Qt's own resizing by mouse is off. Section widths are set by applyWidths alone, and a drag
    // arrives as dividerDragged.
    m_header->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSortState(m_sortColumn, m_sortAscending);
    cardLayout->addWidget(m_view);
    tableColumn->addWidget(card, 1);
    m_tableArea->addWidget(tablePage);

    m_emptyText = new QLabel(QStringLiteral("Noch keine Kunden oder Lieferanten angelegt."));
    m_emptyText->setObjectName(QStringLiteral("contactsEmpty"));
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(themed(QStringLiteral("color: @hint; padding: 24px;")));
    m_tableArea->addWidget(m_emptyText);
    column->addWidget(m_tableArea, 1);

    // Indexed by the button ids of m_typeGroup, so the order must match the segments passed to
    // segmented() above. An id outside the list falls back to ALL.
    const QStringList types = {QStringLiteral("ALL"), QStringLiteral("CUSTOMER"),
                               QStringLiteral("SUPPLIER")};
    connect(m_typeGroup, &QButtonGroup::idClicked, this, [this, types](int id) {
        m_typeFilter = types.value(id, QStringLiteral("ALL"));
        rebuildRows();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString query = text.trimmed();
        // Outer blanks do not count: typing a space after "Mei" leaves the query at "Mei", and the
        // rows are not rebuilt.
        if (query == m_searchText) return;
        m_searchText = query;
        rebuildRows();
    });
    connect(m_editButton, &QPushButton::clicked, this, [this] {
        // The selection is kept as an id, because filter and sort move rows. It is turned into a
        // row only at the moment of the click.
        const int row = m_model->rowOfId(m_marks.selected);
        if (row < 0) return;
        // Copied by value, since the deferred call runs later, when the row may hold another
        // contact or the list may have been replaced.
        const ContactRecord contact = m_model->contactAt(row);
        runLater([this, contact] { openContactDialog(contact); });
    });
    connect(m_newButton, &QPushButton::clicked, this,
            [this] { runLater([this] { openContactDialog(std::nullopt); }); });
    connect(m_resetButton, &QPushButton::clicked, this, [this] { resetColumnWidths(); });
    connect(m_header, &ContactsTableHeader::sortRequested, this, [this](int column) {
        // toggleSort updates column and direction in place. The header and the rows then both read
        // the same two members and cannot disagree.
        ContactsList::toggleSort(column, m_sortColumn, m_sortAscending);
        m_header->setSortState(m_sortColumn, m_sortAscending);
        rebuildRows();
    });
    connect(m_header, &ContactsTableHeader::dividerDragged, this, [this](int column, double dx) {
        // The drag changes the stored widths, with the current scale passed along; applyWidths
        // then derives the shown widths from them again.
        ContactsTableLayout::dragDivider(m_colWidths, column, dx, columnScale());
        applyWidths();
    });
    connect(m_view, &ContactsTableView::widthChanged, this, [this] { applyWidths(); });
    connect(m_view, &ContactsTableView::rowPressed, this, [this](int row) {
        const std::optional<qint64> id = m_model->contactAt(row).id;
        // A contact without an id cannot be selected, and pressing the selected row again changes
        // nothing, so both skip the repaint.
        if (!id || m_marks.selected == id) return;
        m_marks.selected = id;
        m_view->viewport()->update();
        updateEditButton();
    });
    // Dialogs run after the click has been handled, not inside the view's mouse handling.
    connect(m_view, &ContactsTableView::rowDoubleClicked, this, [this](int row) {
        const ContactRecord contact = m_model->contactAt(row);
        runLater([this, contact] { openContactDialog(contact); });
    });
    connect(m_delegate, &ContactsTableDelegate::actionClicked, this,
            [this](const ContactRecord& contact, ContactRowAction action) {
                runLater([this, contact, action] {
                    if (action == ContactRowAction::Edit) {
                        openContactDialog(contact);
                    } else {
                        deleteContact(contact);
                    }
                });
            });

    render();
    if (const std::optional<QString> error = loadContacts()) {
        // Shown once the screen sits in its window.
        QTimer::singleShot(0, this, [this, text = *error] { MessageBar::showError(this, text); });
    }
}

ContactsScreen::~ContactsScreen() = default;

// Runs the action from the event loop. The timer is bound to this screen, so an action still
// waiting when the screen is destroyed is dropped. An action that comes due while another one runs
// is discarded, not queued.
void ContactsScreen::runLater(std::function<void()> action) {
    QTimer::singleShot(0, this, [this, action = std::move(action)] {
        // One dialog at a time.
        if (m_actionRunning) return;
        m_actionRunning = true;
        // The action may open a dialog with its own event loop, in which the screen can be
        // destroyed. The flag is a member, so it may be written only if the screen still exists.
        QPointer<ContactsScreen> self(this);
        action();
        if (self) m_actionRunning = false;
    });
}

// Reads all contacts and shows them; an empty result means success. After a failed read
// m_isLoading stays true, so the progress ring remains on screen, while m_contacts and the model
// keep their former state.
std::optional<QString> ContactsScreen::loadContacts() {
    m_isLoading = true;
    render();
    // Read into a local list first, so an exception halfway cannot leave m_contacts partly filled.
    std::vector<ContactRecord> loaded;
    try {
        loaded = database().getContacts();
    } catch (const std::exception& e) {
        return textFormOf(e);
    }
    m_model->setRows(nullptr, {});  // no row may point into the list being replaced
    m_contacts = std::move(loaded);
    m_isLoading = false;
    // The rows are built while the ring's page is still current; the render() that follows then
    // reveals a finished table.
    rebuildRows();
    render();
    return std::nullopt;
}

void ContactsScreen::resetColumnWidths() {
    m_colWidths = ContactsTableLayout::defaultWidths();
    applyWidths();
}

// Recomputes the shown rows from m_contacts with the current filter, query and sort order. It must
// run after each change to one of these. The selected id is left alone, so a contact that a filter
// hides is selected again once it reappears.
void ContactsScreen::rebuildRows() {
    QScrollBar* vertical = m_view->verticalScrollBar();
    QScrollBar* horizontal = m_view->horizontalScrollBar();
    // Remembered before the rows are replaced, so that sorting or a reload does not throw the user
    // back to the top.
    const int top = vertical->value();
    const int left = horizontal->value();
    m_model->setRows(&m_contacts, ContactsList::shownRows(m_contacts, m_typeFilter, m_searchText,
                                                          m_sortColumn, m_sortAscending));
    applyWidths();
    // The layout is done at once because setValue clamps to the scroll bar's current range. With
    // the range up to date, a position of 400 is kept if the maximum allows it and becomes 120 if
    // the new maximum is 120.
    m_view->doItemsLayout();
    vertical->setValue(top);
    horizontal->setValue(left);

    updateEditButton();
    // Counts the shown rows, not the stored contacts: page 0 is the table, page 1 the empty text.
    m_tableArea->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
}

void ContactsScreen::updateEditButton() {
    // Only while the selected contact is among the shown rows.
    const int selectedRow = m_model->rowOfId(m_marks.selected);
    if (selectedRow >= 0) {
        m_editButton->setText(literalCaption(QStringLiteral("Bearbeiten (") +
                                             m_model->contactAt(selectedRow).contactNumber +
                                             QLatin1Char(')')));
    }
    m_editButton->setVisible(selectedRow >= 0);
    // Comes last, because both the caption's length and the button's visibility change the width
    // the toolbar needs.
    updateToolbarFlow();
}

// The factor between the stored widths and those on screen. It is computed anew on each call from
// the view's present width, so it holds just until the next resize or drag.
double ContactsScreen::columnScale() const {
    // The 12 px kept free on the right hold the vertical scroll bar when it shows.
    const QWidget* viewport = m_view->viewport();
    // Without a scroll bar the whole view counts. If the viewport is narrower, the reserved space
    // is added back: in a 1000 px view, a 12 px bar leaves 988, and 988 + 12 is 1000 again, so the
    // columns do not jump when the bar appears.
    double available = m_view->width();
    if (viewport->width() < m_view->width()) {
        available = viewport->width() + ContactsTableLayout::kFreeSpace;
    }
    return ContactsTableLayout::scale(available, m_colWidths);
}

// Brings the header in line with the stored widths. Sections that already fit are skipped, so
// repeated calls, such as one for each widthChanged, cause no needless resizing.
void ContactsScreen::applyWidths() {
    const std::vector<int> shown = ContactsTableLayout::shownWidths(m_colWidths, columnScale());
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        if (m_header->sectionSize(i) != shown[static_cast<size_t>(i)]) {
            m_header->resizeSection(i, shown[static_cast<size_t>(i)]);
        }
    }
}

void ContactsScreen::render() { m_pages->setCurrentIndex(m_isLoading ? 0 : 1); }

namespace {

// The width a row of widgets asks for, counted from its shown widgets: the row's own size hint
// may still be the one from before a button was shown or hidden.
int rowWidth(QWidget* box) {
    QLayout* layout = box->layout();
    if (!layout) return box->sizeHint().width();
    // Three shown widgets of 100, 120 and 80 px with a spacing of 10 and no margins give 300 + 2 *
    // 10 = 320.
    int width = 0;
    int shown = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        // Spacers and nested layouts have no widget and are skipped. isHidden is asked instead of
        // isVisible, because before the window is shown isVisible is false for all widgets and the
        // row would count as empty.
        if (!widget || widget->isHidden()) continue;
        // A fixed width (the search field's) counts, not the hint.
        width += qBound(widget->minimumWidth(), widget->sizeHint().width(), widget->maximumWidth());
        ++shown;
    }
    const QMargins margins = layout->contentsMargins();
    return width + layout->spacing() * qMax(0, shown - 1) + margins.left() + margins.right();
}

}  // namespace

// Must run after every change to the screen's width or to the right part's contents. With parts of
// 330 and 480 px and a spacing of 10, needed is 830: at a width of 830 both stay on one line, at
// 829 they wrap.
void ContactsScreen::updateToolbarFlow() {
    // The right part moves onto its own line when both do not fit side by side.
    const int needed =
        rowWidth(m_toolbarLeft) + rowWidth(m_toolbarRight) + m_toolbarLayout->spacing() * 2;
    // The toolbar spans the screen; its own width may still be the one of the last layout.
    const bool wrap = width() > 0 && needed > width();
    const auto direction = wrap ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Set only on a real change, since setDirection invalidates the layout and would otherwise
    // cause a new layout pass on each resize.
    if (m_toolbarLayout->direction() != direction) m_toolbarLayout->setDirection(direction);
}

void ContactsScreen::resizeEvent(QResizeEvent* event) {
    SectionScreen::resizeEvent(event);
    updateToolbarFlow();
}

// Edits the given contact or, without one, creates a new one. A new contact's number is fetched
// before the dialog is built; for an existing contact firstNumber stays empty.
void ContactsScreen::openContactDialog(const std::optional<ContactRecord>& existing) {
    QString firstNumber;
    if (!existing) {
        try {
            firstNumber = database().getNextContactNumber(QStringLiteral("CUSTOMER"));
        } catch (const std::exception&) {
            return;  // no dialog and no message
        }
    }
    QPointer<ContactsScreen> self(this);
    // The dialog is a child of this screen and exec() runs its own event loop. If the screen is
    // destroyed meanwhile, the dialog goes too, so both are watched and checked before any member
    // is used.
    QPointer<ContactDialog> dialog = new ContactDialog(this, database(), existing, firstNumber);
    const int result = dialog->exec();
    if (!dialog || !self) return;  // the screen went away with it
    dialog->deleteLater();
    // A cancelled dialog has stored nothing, so neither a reload nor a notification follows.
    if (result != QDialog::Accepted) return;
    if (const std::optional<QString> error = loadContacts()) {
        MessageBar::showError(this, QStringLiteral("Fehler beim Speichern: ") + *error);
        return;
    }
    notifyDataChanged();
}

// Ignores a contact without an id, which has no stored record to delete. The reference is not used
// after loadContacts, which replaces the list it may point into.
void ContactsScreen::deleteContact(const ContactRecord& contact) {
    if (!contact.id) return;
    QPointer<ContactsScreen> self(this);
    const bool yes = ConfirmDialog::ask(
        this, QStringLiteral("Kontakt löschen?"),
        QStringLiteral("Möchten Sie „") + contact.contactNumber + QStringLiteral(" – ") +
            contact.name + QStringLiteral("“ wirklich löschen?"),
        QStringLiteral("Löschen"), ConfirmStyle{QColor::fromRgba(kDeleteRed), std::nullopt});
    // The question runs its own event loop, so the screen's survival is checked before anything
    // else is touched.
    if (!self || !yes) return;
    try {
        database().deleteContact(*contact.id);
    } catch (const std::exception& e) {
        MessageBar::showError(this, textFormOf(e));
        return;
    }
    // Cleared before the reload, whose rebuildRows already decides on the edit button from the
    // selection. If another contact is selected, it stays so. A failed deletion returns earlier
    // and leaves both list and selection as they were.
    if (m_marks.selected == contact.id) m_marks.selected.reset();
    if (const std::optional<QString> error = loadContacts()) {
        MessageBar::showError(this, *error);
        return;
    }
    notifyDataChanged();
}

}  // namespace kassolto
