/*
 * Provides a form field that shows one account and opens a modal dialog to search for another.
 * Field, dialog and list model share one constant account list, and the model's rows are just
 * indices into it. Typing and the type chips both end in refilter(), which fetches the matching
 * indices and switches between the list and an empty text. Picking a row stores its number and
 * accepts the dialog, after which the field hands the number to its callback. The field does not
 * change its own value; the owner has to call setValue() for the new account to show.
 */
#include "screens/searchable_account_field.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "services/journal_account_filter.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/elided_label.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// Also the height the delegate reports for every row, which is what allows uniform item sizes in
// the list.
constexpr int kRowHeight = 54;
constexpr int kNumberBoxWidth = 54;
const QColor kSelectedNumber = QColor::fromRgba(AppTheme::kPrimary);
const QColor kPlainNumber = QColor::fromRgba(0xFFE9EEF5);
const QColor kValueRow = QColor::fromRgba(AppTheme::kPrimaryContainer);

// Starts above Qt::UserRole to keep clear of Qt's own roles. AccountListModel::data() answers
// these roles and AccountRowDelegate reads them.
enum Roles { NumberRole = Qt::UserRole + 1, SubtitleRole, IsValueRole };

// The read-only box of the field.
class AccountBox : public QAbstractButton {
  public:
    // QAbstractButton brings the text, the focus handling and clicked(), so only the painting and
    // the Enter key are added. The fixed vertical policy keeps the box at the 34 or 42 px of its
    // size hint.
    explicit AccountBox(bool dense, QWidget* parent) : QAbstractButton(parent), m_dense(dense) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {160, m_dense ? 34 : 42}; }
    QSize minimumSizeHint() const override { return {80, m_dense ? 34 : 42}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel puts the 1 px pen on pixel centres, so the border is not cut
        // off at the widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(AppTheme::color(hasFocus() ? AppTheme::kPrimary : AppTheme::kOutline), 1));
        p.setBrush(
            AppTheme::color(underMouse() ? AppTheme::kWindowBackground : AppTheme::kSurface));
        p.drawRoundedRect(frame, 8, 8);
        const int iconSize = 18;
        const QRect iconRect(width() - iconSize - 10, (height() - iconSize) / 2, iconSize,
                             iconSize);
        p.drawPixmap(iconRect, symbolPixmap(Symbol::Search, AppTheme::color(AppTheme::kCaption),
                                            iconSize, false, devicePixelRatioF()));
        const QFont f = AppTheme::font(font(), 13.5);
        p.setFont(f);
        p.setPen(AppTheme::color(AppTheme::kOnSurface));
        // Leaves 6 px between text and icon: at a width of 160 the icon starts at 132, and the
        // text runs from 10 for 116 px to 126.
        const QRect textRect(10, 0, iconRect.left() - 16, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width()));
    }
    // paintEvent() picks the background from underMouse(), so entering and leaving each have to
    // ask for a repaint.
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }
    // The base class clicks on Space; Return and Enter are added here. Returning without passing
    // the event on leaves it accepted, so it does not travel up to the default button of a
    // surrounding dialog.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }

  private:
    bool m_dense;
};

// Paints the whole row itself without calling the base class, so whatever a row should show has to
// come from the model's roles.
class AccountRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {200, kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view uses one painter for all rows; without save and restore the pen, brush and font
        // of this row would leak into the next.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const bool isValue = index.data(IsValueRole).toBool();
        // The value is tested first, so the row of the current account keeps its colour under the
        // mouse.
        if (isValue) {
            p->fillRect(r, kValueRow);
        } else if (option.state & QStyle::State_MouseOver) {
            p->fillRect(r, AppTheme::color(AppTheme::kWindowBackground));
        }
        // Divider below every row but the last.
        if (index.row() + 1 < index.model()->rowCount()) {
            p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1),
                        AppTheme::color(AppTheme::kOutlineVariant));
        }
        // Centred vertically: in a 54 px row the 26 px box starts 14 px below the top.
        const QRect box(r.left() + 12, r.top() + (r.height() - 26) / 2, kNumberBoxWidth, 26);
        p->setPen(Qt::NoPen);
        p->setBrush(isValue ? kSelectedNumber : kPlainNumber);
        p->drawRoundedRect(box, 6, 6);
        QFont numberFont = AppTheme::font(option.font, 12.5, true);
        p->setFont(numberFont);
        p->setPen(isValue ? QColor(Qt::white) : AppTheme::color(AppTheme::kOnSurfaceVariant));
        p->drawText(box, Qt::AlignCenter, index.data(NumberRole).toString());

        // box.right() is the last pixel inside the box, so for a row starting at 0 it is 65 and
        // the text starts at 79. A row 200 px wide leaves 199 - 12 - 79 = 108 px for the text.
        const int textLeft = box.right() + 14;
        const int textWidth = r.right() - 12 - textLeft;
        const QFont titleFont = AppTheme::font(option.font, 13.5, isValue);
        const QFont subFont = AppTheme::font(option.font, 11.5);
        p->setFont(titleFont);
        p->setPen(AppTheme::color(AppTheme::kOnSurface));
        // Title and subtitle split the row around its middle: with 54 px the title gets 22 px from
        // offset 7, the subtitle 19 px from offset 28.
        const QRect titleRect(textLeft, r.top() + 7, textWidth, r.height() / 2 - 5);
        p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont).elidedText(index.data(Qt::DisplayRole).toString(),
                                                       Qt::ElideRight, textWidth));
        p->setFont(subFont);
        p->setPen(AppTheme::color(AppTheme::kCaption));
        const QRect subRect(textLeft, r.top() + r.height() / 2 + 1, textWidth, r.height() / 2 - 8);
        p->drawText(subRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(subFont).elidedText(index.data(SubtitleRole).toString(),
                                                     Qt::ElideRight, textWidth));
        p->restore();
    }
};

}  // namespace

// The accounts the dialog lists now.
class AccountListModel : public QAbstractListModel {
  public:
    // The value is fixed for the life of the model and only marks a row. No rows are listed until
    // the first setRows().
    AccountListModel(std::shared_ptr<const std::vector<AccountItem>> accounts,
                     std::optional<QString> value, QObject* parent)
        : QAbstractListModel(parent), m_accounts(std::move(accounts)), m_value(std::move(value)) {}

    // Takes indices into the account list, not accounts. The assignment has to stay between begin
    // and end of the reset, so that the view drops its old indexes before it asks for the new
    // rows.
    void setRows(std::vector<std::size_t> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Resolves in two steps: with m_rows = {4, 9}, row 1 is the account at index 9. A row out of
    // range throws std::out_of_range. The reference points into the shared list and not into a
    // copy.
    const AccountItem& account(int row) const { return m_accounts->at(m_rows.at(row)); }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list has no children, so any valid parent has no rows.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const AccountItem& a = account(index.row());
        switch (role) {
            case Qt::DisplayRole:
                return JournalAccountFilter::rowTitle(a);
            case Qt::AccessibleTextRole:
                // The number is painted from a role of its own, so the text for screen readers
                // puts it in front of the title.
                return a.accountNumber + QLatin1Char(' ') + JournalAccountFilter::rowTitle(a);
            case NumberRole:
                return a.accountNumber;
            case SubtitleRole:
                return JournalAccountFilter::rowSubtitle(a);
            case IsValueRole:
                // Without a value this is false for every row, and none is marked.
                return m_value && *m_value == a.accountNumber;
            default:
                return {};
        }
    }

  private:
    // Shared ownership keeps the list alive and the indices valid even if the field gets another
    // list while the dialog is open.
    std::shared_ptr<const std::vector<AccountItem>> m_accounts;
    std::optional<QString> m_value;
    std::vector<std::size_t> m_rows;
};

// A null list is replaced by an empty one, because refilter() and the model dereference it without
// a check. The widgets are built from top to bottom, and the first refilter() has to wait until
// search field, model and result pages exist.
AccountSearchDialog::AccountSearchDialog(const QString& label, const std::optional<QString>& value,
                                         std::shared_ptr<const std::vector<AccountItem>> accounts,
                                         QWidget* parent)
    : QDialog(parent),
      m_accounts(accounts ? std::move(accounts)
                          : std::make_shared<const std::vector<AccountItem>>()),
      m_value(value) {
    setObjectName(QStringLiteral("accountSearchDialog"));
    setWindowTitle(label);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(symbolPixmap(Symbol::AccountTree, AppTheme::color(AppTheme::kPrimary), 22,
                                 false, devicePixelRatioF()));
    auto* title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("accountSearchTitle"));
    // Keeps a label that contains markup characters from being shown as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppTheme::font(font(), 18, true));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("accountSearchContent"));
    // With a fixed size the dialog does not jump as the number of hits changes.
    content->setFixedSize(kContentWidth, kContentHeight);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("accountSearchEdit"));
    m_search->setPlaceholderText(QStringLiteral(
        "Kontonummer oder Bezeichnung suchen (z. B. 8195, Kleinunternehmer, 4920, Porto, Miete, "
        "Amazon)..."));
    m_search->setAccessibleName(QStringLiteral("Konto suchen"));
    m_search->addAction(symbolIcon(Symbol::Search, AppTheme::color(AppTheme::kCaption), 18),
                        QLineEdit::LeadingPosition);
    // The model does not exist yet at this point, so no text may be set on the search field before
    // it has been created.
    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
    column->addWidget(m_search);

    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    const auto& filters = JournalAccountFilter::typeFilters();
    // The button id is the index into typeFilters(); the click handler and setTypeFilter() both
    // rely on that to get from chip to filter and back.
    for (int i = 0; i < static_cast<int>(filters.size()); ++i) {
        auto* chip = new QPushButton(filters[static_cast<std::size_t>(i)].second, content);
        chip->setObjectName(QStringLiteral("accountFilter_") +
                            filters[static_cast<std::size_t>(i)].first);
        chip->setCheckable(true);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return in the
        // search field would then press one of them.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            themed(QStringLiteral("QPushButton { background: @surface; color: @onSurfaceVariant; "
                                  "border: 1px solid @outline;"
                                  " border-radius: 8px; padding: 4px 12px; font-weight: 600; }"
                                  "QPushButton:hover { background: @secondaryContainer; }"
                                  "QPushButton:checked { background: #DBEAFE; color: "
                                  "@onPrimaryContainer; border-color: @primary; }")));
        m_chips->addButton(chip, i);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    // Needs at least one type filter, since button(0) is null for an empty group.
    m_chips->button(0)->setChecked(true);
    // idClicked comes from user clicks only, so the setChecked() in setTypeFilter() does not lead
    // back here.
    connect(m_chips, &QButtonGroup::idClicked, this, [this](int id) {
        const auto& all = JournalAccountFilter::typeFilters();
        if (id >= 0 && id < static_cast<int>(all.size()))
            setTypeFilter(all[static_cast<std::size_t>(id)].first);
    });
    column->addLayout(chipRow);

    auto* divider = new QFrame(content);
    divider->setProperty(AppTheme::kDividerProperty, true);
    divider->setFixedHeight(1);
    divider->setStyleSheet(themed(QStringLiteral("background: @outline;")));
    column->addWidget(divider);

    // refilter() addresses the pages by position: 0 is the list, 1 the empty text. They have to be
    // added in that order.
    m_results = new QStackedWidget(content);
    m_model = new AccountListModel(m_accounts, m_value, this);
    m_list = new QListView(m_results);
    m_list->setObjectName(QStringLiteral("accountSearchList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AccountRowDelegate(m_list));
    m_list->setMouseTracking(true);
    // Lets the view measure one row instead of all; valid only as long as the delegate gives every
    // row the same size.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Sachkonten"));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) choose(m_model->account(index.row()).accountNumber);
    });
    // Adds the keyboard to the mouse click above. On platforms that activate on a single click
    // both signals can come for one click, with the same number.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid()) choose(m_model->account(index.row()).accountNumber);
    });
    auto* empty = new QLabel(QStringLiteral("Kein passendes Sachkonto gefunden."), m_results);
    empty->setObjectName(QStringLiteral("accountSearchEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(themed(QStringLiteral("color: @hint;")));
    m_results->addWidget(m_list);
    m_results->addWidget(empty);
    column->addWidget(m_results, 1);
    layout->addWidget(content);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("accountSearchClose"));
    close->setProperty(AppTheme::kOutlinedProperty, true);
    close->setAutoDefault(false);
    // Closing this way bypasses choose(), so no number is stored.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Fills the list for the empty search text; until then the model has no rows.
    refilter();
    m_search->setFocus();
}

AccountSearchDialog::~AccountSearchDialog() = default;

void AccountSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The search field has the focus at once, whatever the dialog would pick itself.
    activateWindow();
    m_search->setFocus(Qt::PopupFocusReason);
}

// Also brings the chips in line when called from code; the exclusive group unchecks the previous
// one. A filter that matches no chip leaves the chips as they are but is still used for filtering.
void AccountSearchDialog::setTypeFilter(const QString& filter) {
    m_typeFilter = filter;
    const auto& all = JournalAccountFilter::typeFilters();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        if (all[static_cast<std::size_t>(i)].first == filter) m_chips->button(i)->setChecked(true);
    }
    refilter();
}

// Always filters the full list by type and text together, never the previous hits, so deleting a
// character brings accounts back.
void AccountSearchDialog::refilter() {
    m_model->setRows(JournalAccountFilter::filter(*m_accounts, m_typeFilter, m_search->text()));
    m_results->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
}

// Follows the order on screen, which is the order of the indices from the filter.
QStringList AccountSearchDialog::listedNumbers() const {
    QStringList numbers;
    for (int row = 0; row < m_model->rowCount(); ++row)
        numbers << m_model->account(row).accountNumber;
    return numbers;
}

bool AccountSearchDialog::showsEmptyText() const { return m_results->currentIndex() == 1; }

// The number is stored before accept(), because accept() ends exec() and the field reads the
// number right after it.
void AccountSearchDialog::choose(const QString& number) {
    m_chosen = number;
    accept();
}

// Starts with an empty list instead of a null pointer, so updateText() can dereference m_accounts
// before the first setAccounts().
SearchableAccountField::SearchableAccountField(const QString& label, bool dense,
                                               SelectedCallback onSelected, QWidget* parent)
    : QWidget(parent),
      m_label(label),
      m_dense(dense),
      m_onSelected(std::move(onSelected)),
      m_accounts(std::make_shared<const std::vector<AccountItem>>()) {
    setObjectName(QStringLiteral("searchableAccountField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dense ? 2 : 4);
    m_caption = new ElidedLabel(label, AppTheme::font(font(), dense ? 11.5 : 12.5),
                                QColor::fromRgba(AppTheme::kCaption), this);
    m_caption->setObjectName(QStringLiteral("accountFieldLabel"));
    layout->addWidget(m_caption);
    m_box = new AccountBox(dense, this);
    m_box->setObjectName(QStringLiteral("accountFieldBox"));
    m_box->setAccessibleName(label);
    layout->addWidget(m_box);
    connect(m_box, &QAbstractButton::clicked, this, &SearchableAccountField::openSearchDialog);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to the field, by code or through the tab order, lands on the box, which handles
    // the keys.
    setFocusProxy(m_box);
    updateText();
}

// A dialog that is already open keeps the title it was created with.
void SearchableAccountField::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    m_caption->setText(label);
    m_box->setAccessibleName(label);
}

void SearchableAccountField::setAccounts(std::shared_ptr<const std::vector<AccountItem>> accounts) {
    m_accounts =
        accounts ? std::move(accounts) : std::make_shared<const std::vector<AccountItem>>();
    // The shown text is looked up in the list, so a new list can change it even when the value
    // stays the same. This makes the order of setAccounts() and setValue() irrelevant.
    updateText();
}

// Does not call the selection callback, so the owner can set the value from within that callback
// without a loop.
void SearchableAccountField::setValue(const std::optional<QString>& value) {
    m_value = value;
    updateText();
}

QString SearchableAccountField::text() const { return m_box->text(); }

void SearchableAccountField::updateText() {
    const QString text = JournalAccountFilter::fieldText(*m_accounts, m_value);
    m_box->setText(text);
    // The box cuts long texts with an ellipsis; the tooltip shows them in full.
    m_box->setToolTip(text);
    m_box->update();
}

void SearchableAccountField::openSearchDialog() {
    // exec() runs an event loop of its own, in which this method could be called again. The flag
    // is set before it, so a second dialog cannot open on top.
    if (m_dialogOpen) return;
    m_dialogOpen = true;
    // The QPointers turn null when their object is destroyed during exec(), which a plain pointer
    // or this would not reveal.
    QPointer<SearchableAccountField> self(this);
    // Allocated on the heap because the field is its parent: if the field is destroyed during
    // exec() it deletes the dialog too, which must not happen to an object on the stack.
    QPointer<AccountSearchDialog> dialog =
        new AccountSearchDialog(m_label, m_value, m_accounts, this);
    // The dialog has to outlive its closing, since the chosen number is read from it after exec().
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The field (and the dialog with it) may be gone when the screen went away meanwhile.
    if (!self) return;
    m_dialogOpen = false;
    // The dialog can also be gone while the field still lives; then nothing was chosen.
    if (!dialog) return;
    // Copied before the dialog is scheduled for deletion; stays empty after a rejection.
    const std::optional<QString> chosen = accepted ? dialog->chosenNumber() : std::nullopt;
    dialog->deleteLater();
    // Runs last, with the flag already reset, so the callback may set a new value or open the
    // dialog again.
    if (chosen && m_onSelected) m_onSelected(*chosen);
}

}  // namespace kassolto
