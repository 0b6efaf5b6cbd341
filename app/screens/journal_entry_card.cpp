/*
 * Builds the card on which a new booking is typed in and shows the state of the
 * JournalFormController behind it. The constructor creates the widgets once, in five stacked rows.
 * User input goes from a widget's signal straight to the controller, and the controller's changed
 * signal runs refresh(), which writes its state back into the widgets. The card thus keeps next to
 * no booking state of its own. Saving and attaching a receipt leave the card as signals for its
 * owner to handle. The Enter key leads from the combos through booking text and amount to saving.
 */
#include "screens/journal_entry_card.h"

#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>

#include "models/clock.h"
#include "screens/searchable_account_field.h"
#include "services/journal_form_controller.h"
#include "services/journal_tax_rules.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/elided_label.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// Shared by the inputs, the date's line edit and the buttons of the second row. The rows align
// their items at the bottom, so a differing height would put captions and frames out of line.
constexpr int kFieldHeight = 34;
const QColor kTeal = QColor::fromRgba(AppTheme::kTertiary);
const QColor kSuccess = QColor::fromRgba(AppTheme::kSuccess);

// One segment of the type switch. The code is what the controller is given and compared with; the
// label is only shown.
struct BookingType {
    const char* code;
    const char* label;
    Symbol icon;
};
// The position in this table is also the button id in m_typeGroup, and the first and last entries
// get the rounded outer corners. Codes are looked up through the table, so a new order changes
// only the display.
constexpr BookingType kBookingTypes[] = {
    {"EXPENSE", "Ausgabe", Symbol::MinusCircle},
    {"INCOME", "Einnahme", Symbol::PlusCircle},
    {"TRANSFER", "Umbuchung", Symbol::SwapArrows},
};

// One entry of the journal combo: the code travels as item data, the label is what the user reads.
struct Channel {
    const char* code;
    const char* label;
};
constexpr Channel kChannels[] = {
    {"BANK", "Bank"}, {"CASH", "Kassenbuch"}, {"GENERAL", "Allgemein"}};

// Two groups at the two ends of a line; below each other when the line is too short.
class EndsLayout : public QLayout {
  public:
    // The margins are zero because the size and placement code below works on the full rectangle
    // and doesn't subtract any.
    explicit EndsLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // QLayout leaves the items of a subclass to that subclass, so they are deleted here. The
    // widgets inside them belong to their parent widget and are not touched.
    ~EndsLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    // Takes ownership of the item. Order matters: the first item added is the left or upper group,
    // the second the right or lower one. The geometry code places no more than these two.
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    // value() answers null for an index out of range, which is how Qt's own walk over a layout
    // finds the end.
    QLayoutItem* itemAt(int i) const override { return m_items.value(i); }
    // Hands ownership to the caller. The range check is needed because QList::takeAt() demands a
    // valid index, while a layout must answer null; that null also ends the destructor's loop.
    QLayoutItem* takeAt(int i) override {
        return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Gives the height for one line or for two, by the same fits() test that setGeometry() uses,
    // so the reserved height matches the placement. With groups of 500x32 and 300x30, a width of
    // 810 fits and gives 32; a width of 800 doesn't and gives 32 + 10 + 30 = 72.
    int heightForWidth(int width) const override {
        if (m_items.size() < 2) return m_items.isEmpty() ? 0 : m_items[0]->sizeHint().height();
        const QSize l = m_items[0]->sizeHint();
        const QSize r = m_items[1]->sizeHint();
        if (fits(width)) return qMax(l.height(), r.height());
        return l.height() + kGap + r.height();
    }
    QSize sizeHint() const override {
        QSize size;
        for (QLayoutItem* item : m_items) {
            size.rwidth() += item->sizeHint().width() + (size.width() > 0 ? kGap : 0);
            size.setHeight(qMax(size.height(), item->sizeHint().height()));
        }
        return size;
    }
    // The wider group sets the minimum width, not the sum of both, because the groups can stand
    // below each other. A sum would keep the window from getting narrow enough for that.
    QSize minimumSize() const override {
        int width = 0;
        for (QLayoutItem* item : m_items) width = qMax(width, item->minimumSize().width());
        return {width, heightForWidth(width)};
    }
    // The base call stores the rectangle that geometry() reports later, so it comes before the
    // early returns.
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        if (m_items.isEmpty()) return;
        const QSize l = m_items[0]->sizeHint();
        if (m_items.size() < 2) {
            m_items[0]->setGeometry(
                QRect(rect.topLeft(), QSize(qMin(l.width(), rect.width()), l.height())));
            return;
        }
        const QSize r = m_items[1]->sizeHint();
        if (fits(rect.width())) {
            const int h = qMax(l.height(), r.height());
            // The lower group is centred against the higher one: for heights 32 and 30 the line is
            // 32 high and the second group moves down by (32 - 30) / 2 = 1.
            m_items[0]->setGeometry(
                QRect(rect.left(), rect.top() + (h - l.height()) / 2, l.width(), l.height()));
            // QRect::right() is the last pixel inside, hence the + 1. For a line from 0 with width
            // 900 and a group of 300, right() is 899 and the group starts at 899 + 1 - 300 = 600.
            m_items[1]->setGeometry(QRect(rect.right() + 1 - r.width(),
                                          rect.top() + (h - r.height()) / 2, r.width(),
                                          r.height()));
        } else {
            // When stacked, each group is cut to the line's width, since even one alone may be
            // wider than the window.
            m_items[0]->setGeometry(
                QRect(rect.left(), rect.top(), qMin(l.width(), rect.width()), l.height()));
            m_items[1]->setGeometry(QRect(rect.left(), rect.top() + l.height() + kGap,
                                          qMin(r.width(), rect.width()), r.height()));
        }
    }

  private:
    static constexpr int kGap = 10;
    // Needs two items; both callers have dealt with fewer before they ask. An exact fit, gap
    // included, still counts as one line.
    bool fits(int width) const {
        return m_items[0]->sizeHint().width() + kGap + m_items[1]->sizeHint().width() <= width;
    }
    QList<QLayoutItem*> m_items;
};

// Elided, so a narrow window shortens the caption rather than widening the form.
ElidedLabel* caption(const QString& text, QWidget* parent) {
    // The font is derived from the parent's, so the parent must not be null.
    return new ElidedLabel(text, AppTheme::font(parent->font(), 11.5),
                           QColor::fromRgba(AppTheme::kCaption), parent);
}

// A caption above its input; the input carries the caption as accessible name.
QWidget* labelled(const QString& text, QWidget* input, ElidedLabel** captionOut = nullptr) {
    // The box starts without a parent and gets one when the caller adds it to a row's layout. The
    // input is likewise taken over by the box, so callers may create it without a parent.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    ElidedLabel* label = caption(text, box);
    layout->addWidget(label);
    layout->addWidget(input);
    input->setAccessibleName(text);
    input->setFixedHeight(kFieldHeight);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // For captions that change later, as the amount's does between gross and net. Whoever changes
    // the label must also set the input's accessible name, which is written only once here.
    if (captionOut) *captionOut = label;
    return box;
}

// The type has to be checked before the cast, because the event filter passes in events of all
// kinds. Key_Return is the main key, Key_Enter the one on the number pad.
bool isEnterKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// The form is kept by reference and must outlive the card. The clock is stored before the rows are
// built, since buildRow1() hands it to the date field.
JournalEntryCard::JournalEntryCard(JournalFormController& form, std::shared_ptr<const Clock> clock,
                                   QWidget* parent)
    : QFrame(parent), m_form(form), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("journalEntryCard"));
    setProperty(AppTheme::kCardProperty, true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(themed(QStringLiteral(
        "#journalEntryCard { background-color: @surface; border: 1px solid @outlineVariant;"
        " border-radius: 12px; }"
        "#journalEntryCard QLineEdit, #journalEntryCard QComboBox { padding: 3px 8px; }")));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildRow1());
    column->addWidget(buildRow2());
    column->addWidget(buildInfoLine());
    column->addWidget(buildBanner());

    // Connected after the rows exist, because refresh() uses their widgets without a null check.
    // The direct call that follows fills the card the first time, without waiting for a change.
    connect(&m_form, &JournalFormController::changed, this, &JournalEntryCard::refresh);
    refresh();
}

JournalEntryCard::~JournalEntryCard() = default;

// Builds the type switch and badge on the left and the lock chip and number preview on the right.
// Texts and looks that depend on the form are left to refresh().
QWidget* JournalEntryCard::buildHeader() {
    auto* header = new QWidget(this);
    auto* ends = new EndsLayout(header);

    auto* left = new QWidget(header);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Neue Buchung erfassen"), left);
    title->setObjectName(QStringLiteral("entryCardTitle"));
    title->setFont(AppTheme::font(font(), 17, true));
    title->setStyleSheet(themed(QStringLiteral("color: @onSurface;")));
    leftRow->addWidget(title);

    auto* segments = new QWidget(left);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // Being exclusive, the group keeps one segment checked at a time and unchecks the previous one
    // by itself; refresh() relies on this.
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->setExclusive(true);
    const int typeCount = static_cast<int>(std::size(kBookingTypes));
    for (int i = 0; i < typeCount; ++i) {
        auto* segment = new QPushButton(QString::fromUtf8(kBookingTypes[i].label), segments);
        segment->setObjectName(QStringLiteral("bookingType_") +
                               QLatin1String(kBookingTypes[i].code));
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setFixedHeight(32);
        // Only the outer corners of the strip are rounded, so the three buttons read as one
        // control.
        const QString radius =
            i == 0
                ? QStringLiteral("border-top-left-radius: 16px; border-bottom-left-radius: 16px;")
            : i == typeCount - 1
                ? QStringLiteral("border-top-right-radius: 16px; border-bottom-right-radius: 16px;")
                : QString();
        // The two placeholders stand after the general border rules because a later declaration
        // wins. Segments after the first drop their left border, otherwise two lines would meet
        // between neighbours. The middle segment gets an empty first part and only the dropped
        // border.
        segment->setStyleSheet(
            themed(QStringLiteral(
                       "QPushButton { background: @surface; color: @onSurfaceVariant; border: 1px "
                       "solid #94A3B8;"
                       " border-radius: 0; padding: 4px 12px; font-weight: 600; %1 %2 }"
                       "QPushButton:hover { background: @secondaryContainer; }"
                       "QPushButton:checked { background: #DBEAFE; color: @onPrimaryContainer; }")
                       .arg(radius, i > 0 ? QStringLiteral("border-left: none;") : QString())));
        m_typeGroup->addButton(segment, i);
        segmentRow->addWidget(segment);
    }
    // idClicked comes from clicks and not from setChecked(), so it reports a choice of the user.
    // The id is checked before it is used as a table index.
    connect(m_typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < static_cast<int>(std::size(kBookingTypes)))
            m_form.chooseBookingType(QString::fromLatin1(kBookingTypes[id].code));
    });
    leftRow->addWidget(segments);

    m_smallBusinessBadge = new QLabel(QStringLiteral("Kleinunternehmer § 19 UStG"), left);
    m_smallBusinessBadge->setObjectName(QStringLiteral("smallBusinessBadge"));
    m_smallBusinessBadge->setStyleSheet(themed(
        QStringLiteral("QLabel { background: #FEF3C7; color: @amberDark; border: 1px solid @amber;"
                       " border-radius: 10px; padding: 2px 10px; font-weight: 600; }")));
    leftRow->addWidget(m_smallBusinessBadge);

    auto* right = new QWidget(header);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(10);
    m_lockChip = new QPushButton(right);
    m_lockChip->setObjectName(QStringLiteral("lockChip"));
    m_lockChip->setCursor(Qt::PointingHandCursor);
    m_lockChip->setFixedHeight(30);
    // The chip isn't checkable and holds no state: it asks the form for the opposite of its
    // current setting, and its look follows in refresh().
    connect(m_lockChip, &QPushButton::clicked, this,
            [this] { m_form.setLockImmediately(!m_form.lockImmediately()); });
    rightRow->addWidget(m_lockChip);
    m_numberPreview = new QLabel(right);
    m_numberPreview->setObjectName(QStringLiteral("numberPreview"));
    // Plain text shows the number literally; otherwise QLabel might take characters such as < for
    // markup.
    m_numberPreview->setTextFormat(Qt::PlainText);
    m_numberPreview->setStyleSheet(
        themed(QStringLiteral("QLabel { background: @secondaryContainer; color: @onSurfaceVariant; "
                              "border: 1px solid @outlineVariant;"
                              " border-radius: 8px; padding: 5px 10px; font-weight: 600; }")));
    rightRow->addWidget(m_numberPreview);

    ends->addWidget(left);
    ends->addWidget(right);
    return header;
}

QWidget* JournalEntryCard::buildRow1() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_dateField = new GermanDatePickerField(
        QStringLiteral("Datum *"), m_form.bookingIsoDate(),
        [this](const QString& iso) { m_form.setBookingDate(iso); }, true, false, row);
    m_dateField->setClock(m_clock);
    m_dateField->setFixedWidth(155);
    // The date field brings its own caption and doesn't pass through labelled(), so its input
    // height is set here to match its neighbours.
    m_dateField->lineEdit()->setFixedHeight(kFieldHeight);
    layout->addWidget(m_dateField, 0, Qt::AlignBottom);

    m_channelCombo = new QComboBox;
    m_channelCombo->setObjectName(QStringLiteral("channelCombo"));
    for (const Channel& c : kChannels)
        m_channelCombo->addItem(QString::fromUtf8(c.label), QString::fromLatin1(c.code));
    // Enter on the combo is caught in eventFilter(), which moves the focus on. The contact and tax
    // combos are hooked up the same way.
    m_channelCombo->installEventFilter(this);
    // activated is emitted only when the user picks an entry, also when it is the same one again.
    // currentIndexChanged would react to changes made by code as well.
    connect(m_channelCombo, &QComboBox::activated, this, [this](int index) {
        m_form.chooseChannel(m_channelCombo->itemData(index).toString());
    });
    QWidget* channelBox = labelled(QStringLiteral("Journal"), m_channelCombo);
    channelBox->setFixedWidth(140);
    layout->addWidget(channelBox, 0, Qt::AlignBottom);

    // Both account fields start with an empty label because theirs contains the chart and the
    // number of accounts, which refresh() fills in.
    m_debitField = new SearchableAccountField(
        QString(), true, [this](const QString& n) { m_form.pickDebitAccount(n); }, row);
    m_debitField->setObjectName(QStringLiteral("debitAccountField"));
    m_creditField = new SearchableAccountField(
        QString(), true, [this](const QString& n) { m_form.pickCreditAccount(n); }, row);
    m_creditField->setObjectName(QStringLiteral("creditAccountField"));
    layout->addWidget(m_debitField, 2, Qt::AlignBottom);
    layout->addWidget(m_creditField, 2, Qt::AlignBottom);

    m_contactCombo = new QComboBox;
    m_contactCombo->setObjectName(QStringLiteral("contactCombo"));
    // The size hint is based on eight characters rather than the longest entry, so a long contact
    // name can't widen the row.
    m_contactCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_contactCombo->setMinimumContentsLength(8);
    m_contactCombo->installEventFilter(this);
    connect(m_contactCombo, &QComboBox::activated, this, [this](int index) {
        // The "no contact" entry carries no data and so gives an invalid variant. Without the
        // check toLongLong() would turn it into 0 and a contact with id 0 would be selected.
        const QVariant id = m_contactCombo->itemData(index);
        m_form.selectContact(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    m_contactBox = labelled(QStringLiteral("Kontakt (optional)"), m_contactCombo);
    layout->addWidget(m_contactBox, 2, Qt::AlignBottom);
    return row;
}

QWidget* JournalEntryCard::buildRow2() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_description = new QLineEdit;
    m_description->setObjectName(QStringLiteral("descriptionEdit"));
    // textEdited is emitted for typing but not for setText(), so what refresh() writes doesn't
    // come back as an edit.
    connect(m_description, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.editDescription(text); });
    connect(m_description, &QLineEdit::returnPressed, this, [this] { focusAmount(); });
    layout->addWidget(labelled(QStringLiteral("Buchungstext / Verwendungszweck *"), m_description),
                      3, Qt::AlignBottom);

    m_taxCombo = new QComboBox;
    m_taxCombo->setObjectName(QStringLiteral("taxCombo"));
    m_taxCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_taxCombo->setMinimumContentsLength(10);
    // The keys are loaded once, with the code as item data. refresh() only selects among them and
    // doesn't rebuild the list.
    for (const auto& [code, text] : JournalTaxRules::formTaxKeys()) m_taxCombo->addItem(text, code);
    m_taxCombo->installEventFilter(this);
    // The key is handed over first, then the focus moves to the amount, the next thing to type.
    // Enter on the combo leads to the same field without choosing anything.
    connect(m_taxCombo, &QComboBox::activated, this, [this](int index) {
        m_form.chooseTaxKey(m_taxCombo->itemData(index).toString());
        focusAmount();
    });
    layout->addWidget(labelled(QStringLiteral("Steuerschlüssel (Automatik)"), m_taxCombo), 2,
                      Qt::AlignBottom);

    m_grossChip = new QPushButton;
    m_grossChip->setObjectName(QStringLiteral("grossNetChip"));
    m_grossChip->setToolTip(
        QStringLiteral("Klicken zum Umschalten zwischen Brutto- und Netto-Eingabe"));
    m_grossChip->setCursor(Qt::PointingHandCursor);
    m_grossChip->setFixedHeight(kFieldHeight);
    m_grossChip->setStyleSheet(
        themed(QStringLiteral("QPushButton { background: @primaryContainer; color: "
                              "@onPrimaryContainer; border: 1px solid @inversePrimary;"
                              " border-radius: 16px; padding: 4px 10px; font-weight: 600; }"
                              "QPushButton:hover { background: #DBEAFE; }")));
    connect(m_grossChip, &QPushButton::clicked, this, [this] { m_form.toggleGrossInput(); });
    layout->addWidget(m_grossChip, 0, Qt::AlignBottom);

    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("amountEdit"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_amount, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.editAmount(text); });
    // Enter in the amount ends the keyboard path and emits the same signal as the save button, so
    // both ways must be handled alike by the receiver.
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { emit saveRequested(); });
    // The caption label is kept in m_amountLabel because refresh() renames it when the input
    // switches between gross and net.
    QWidget* amountBox = labelled(QStringLiteral("Brutto (€) *"), m_amount, &m_amountLabel);
    amountBox->setFixedWidth(140);
    layout->addWidget(amountBox, 0, Qt::AlignBottom);

    m_receiptButton = new QPushButton;
    m_receiptButton->setObjectName(QStringLiteral("receiptButton"));
    m_receiptButton->setProperty(AppTheme::kOutlinedProperty, true);
    m_receiptButton->setCursor(Qt::PointingHandCursor);
    m_receiptButton->setFixedHeight(kFieldHeight);
    // The button shows the receipt's file name, which refresh() cuts to 140 pixels; this cap
    // leaves room for icon and padding.
    m_receiptButton->setMaximumWidth(190);
    connect(m_receiptButton, &QPushButton::clicked, this, [this] { emit receiptRequested(); });
    layout->addWidget(m_receiptButton, 0, Qt::AlignBottom);

    m_saveButton = new QPushButton(QStringLiteral("Buchen"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setIcon(symbolIcon(Symbol::Check, Qt::white, 18));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setFixedHeight(kFieldHeight);
    m_saveButton->setStyleSheet(themed(QStringLiteral(
        "QPushButton { background: @primary; border-color: @primary; color: @onPrimary; "
        "padding: 4px 12px; }"
        "QPushButton:hover { background: #1557B0; border-color: #1557B0; }")));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { emit saveRequested(); });
    layout->addWidget(m_saveButton, 0, Qt::AlignBottom);
    return row;
}

// Asks the style how wide a combo must be for the current text, including frame and arrow, and
// makes that the minimum width. It measures currentText(), so it has to run after the index is
// set. With no key selected the text is empty and the minimum shrinks accordingly.
void JournalEntryCard::fitTaxComboToChoice() {
    // The chosen key is read in full; the booking text beside it gives way.
    QStyleOptionComboBox option;
    option.initFrom(m_taxCombo);
    option.currentText = m_taxCombo->currentText();
    const QFontMetrics metrics = m_taxCombo->fontMetrics();
    // One average character is added as slack. A text of 180 pixels with an average of 7 asks for
    // 187 before the style adds its own parts.
    const QSize text(metrics.horizontalAdvance(option.currentText) + metrics.averageCharWidth(),
                     metrics.height());
    m_taxCombo->setMinimumWidth(
        m_taxCombo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, m_taxCombo).width());
}

// The reason takes the stretch and is shortened when space runs out, while the split beside it is
// a plain label that keeps its full figures.
QWidget* JournalEntryCard::buildInfoLine() {
    m_infoLine = new QWidget(this);
    m_infoLine->setObjectName(QStringLiteral("infoLine"));
    auto* layout = new QHBoxLayout(m_infoLine);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(8);
    m_sparkle = new QLabel(m_infoLine);
    // The pixmap is drawn for the screen's pixel ratio, so it stays sharp on scaled displays; the
    // fixed size below is in logical pixels.
    m_sparkle->setPixmap(symbolPixmap(Symbol::Sparkle, AppTheme::color(AppTheme::kPrimary), 16,
                                      false, devicePixelRatioF()));
    m_sparkle->setFixedSize(16, 16);
    layout->addWidget(m_sparkle);
    m_reason = new ElidedLabel(QString(), AppTheme::font(font(), 12.5),
                               AppTheme::color(AppTheme::kOnPrimaryContainer), m_infoLine);
    m_reason->setObjectName(QStringLiteral("taxReason"));
    layout->addWidget(m_reason, 1);
    m_split = new QLabel(m_infoLine);
    m_split->setObjectName(QStringLiteral("splitText"));
    m_split->setTextFormat(Qt::PlainText);
    m_split->setFont(AppTheme::font(font(), 12.5, true));
    m_split->setStyleSheet(themed(QStringLiteral("color: @onSurfaceVariant;")));
    layout->addWidget(m_split);
    return m_infoLine;
}

// Like the info line, the banner is created with empty text; refresh() decides whether it shows
// and what it says.
QWidget* JournalEntryCard::buildBanner() {
    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("suggestionBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    m_banner->setStyleSheet(themed(QStringLiteral(
        "#suggestionBanner { background: @primaryContainer; border: 1px solid @inversePrimary; "
        "border-radius: 8px; }")));
    auto* layout = new QHBoxLayout(m_banner);
    layout->setContentsMargins(12, 4, 6, 4);
    layout->setSpacing(10);
    auto* bulb = new QLabel(m_banner);
    bulb->setPixmap(symbolPixmap(Symbol::LightBulb, AppTheme::color(AppTheme::kAmber), 18, false,
                                 devicePixelRatioF()));
    bulb->setFixedSize(18, 18);
    bulb->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    layout->addWidget(bulb);
    m_bannerText = new ElidedLabel(QString(), AppTheme::font(font(), 12.5),
                                   AppTheme::color(AppTheme::kOnPrimaryContainer), m_banner);
    m_bannerText->setObjectName(QStringLiteral("suggestionText"));
    layout->addWidget(m_bannerText, 1);
    m_bannerButton = new QPushButton(QStringLiteral("Kontierung übernehmen"), m_banner);
    m_bannerButton->setObjectName(QStringLiteral("takeSuggestionButton"));
    m_bannerButton->setCursor(Qt::PointingHandCursor);
    m_bannerButton->setStyleSheet(themed(QStringLiteral(
        "QPushButton { background: transparent; color: @primary; border: none; padding: 4px 10px;"
        " font-weight: 600; } QPushButton:hover { background: #DBEAFE; }")));
    // The click only tells the form to take the offer. The filled fields and the banner's state
    // come back through refresh().
    connect(m_bannerButton, &QPushButton::clicked, this, [this] { m_form.takeOffer(); });
    layout->addWidget(m_bannerButton);
    return m_banner;
}

// Runs on each change of the form, including those caused by typing in this card. Whatever it does
// must therefore be repeatable and must not disturb the field being edited.
void JournalEntryCard::refresh() {
    // Programmatic updates must never look like the user's choices.
    const QSignalBlocker b1(m_typeGroup), b2(m_channelCombo), b3(m_contactCombo), b4(m_taxCombo),
        b5(m_description), b6(m_amount), b7(m_dateField);

    for (int i = 0; i < static_cast<int>(std::size(kBookingTypes)); ++i) {
        auto* segment = m_typeGroup->button(i);
        const bool selected = m_form.bookingType() == QLatin1String(kBookingTypes[i].code);
        // Checking the new segment is what clears the old one: in an exclusive group
        // setChecked(false) has no effect on the button that is checked. From the first to the
        // second type, the first call is ignored and the second moves the mark.
        segment->setChecked(selected);
        segment->setIcon(symbolIcon(
            selected ? Symbol::Check : kBookingTypes[i].icon,
            AppTheme::color(selected ? AppTheme::kOnPrimaryContainer : AppTheme::kOnSurfaceVariant),
            16));
    }
    m_smallBusinessBadge->setVisible(m_form.isSmallBusiness());

    const bool locked = m_form.lockImmediately();
    m_lockChip->setText(locked ? QStringLiteral("Sofort GoBD-festschreiben")
                               : QStringLiteral("Als bearbeitbarer Entwurf speichern"));
    m_lockChip->setIcon(locked ? symbolIcon(Symbol::Check, kTeal, 16) : QIcon());
    // A new style sheet re-polishes the chip: only when the state changed.
    if (m_lockChip->property("lockedLook").toBool() != locked ||
        !m_lockChip->property("lockedLook").isValid()) {
        // On the first run the property isn't set and its toBool() is false, the same as an
        // unlocked form. The isValid() test makes sure the sheet is applied then too.
        m_lockChip->setProperty("lockedLook", locked);
        m_lockChip->setStyleSheet(themed(
            locked ? QStringLiteral("QPushButton { background: #CCFBF1; color: @tertiary; border: "
                                    "1px solid @tertiary;"
                                    " border-radius: 15px; padding: 3px 12px; font-weight: 600; }")
                   : QStringLiteral("QPushButton { background: @surface; color: @caption; border: "
                                    "1px solid @outline;"
                                    " border-radius: 15px; padding: 3px 12px; font-weight: 500; }"
                                    "QPushButton:hover { background: @secondaryContainer; }")));
    }
    m_numberPreview->setText(QStringLiteral("Beleg-Nr.: ") + m_form.nextDocNumber());

    m_dateField->setValue(m_form.bookingIsoDate());
    // The entry is found by its code, not its label. A channel that isn't in the list leaves the
    // selection as it was.
    for (int i = 0; i < m_channelCombo->count(); ++i) {
        if (m_channelCombo->itemData(i).toString() == m_form.channel())
            m_channelCombo->setCurrentIndex(i);
    }
    const QString count = QString::number(m_form.accounts().size());
    const auto accounts = m_form.data().accounts;
    // The label shows the chart and how many accounts it offers, such as "Sollkonto (SKR03 · 250)"
    // for 250 accounts.
    m_debitField->setLabel(QStringLiteral("Sollkonto (") + m_form.chart() + QStringLiteral(" · ") +
                           count + QLatin1Char(')'));
    m_creditField->setLabel(QStringLiteral("Habenkonto (") + m_form.chart() +
                            QStringLiteral(" · ") + count + QLatin1Char(')'));
    m_debitField->setAccounts(accounts);
    m_creditField->setAccounts(accounts);
    m_debitField->setValue(m_form.debitAccount());
    m_creditField->setValue(m_form.creditAccount());
    refreshContacts();

    // Written only when it differs, because setText() moves the cursor to the end. While the user
    // types in the middle of the text, form and field already agree and the cursor stays.
    if (m_description->text() != m_form.description()) m_description->setText(m_form.description());
    // Starts at -1 so that a tax case without an entry in the list shows an empty combo rather
    // than the previous key.
    int taxIndex = -1;
    for (int i = 0; i < m_taxCombo->count(); ++i) {
        if (m_taxCombo->itemData(i).toString() == m_form.taxCase()) taxIndex = i;
    }
    m_taxCombo->setCurrentIndex(taxIndex);
    fitTaxComboToChoice();
    const bool gross = m_form.grossInput();
    m_grossChip->setText(gross ? QStringLiteral("Brutto") : QStringLiteral("Netto"));
    const QString amountCaption =
        gross ? QStringLiteral("Brutto (€) *") : QStringLiteral("Netto (€) *");
    m_amountLabel->setText(amountCaption);
    m_amount->setAccessibleName(amountCaption);
    // Guarded like the booking text, so the cursor keeps its place while an amount is being typed.
    if (m_amount->text() != m_form.amountText()) m_amount->setText(m_form.amountText());

    if (const auto fileName = m_form.receiptFileName()) {
        // Shortened in the middle, so the beginning and the file extension stay readable; the
        // tooltip has the full name.
        m_receiptButton->setText(fontMetrics().elidedText(*fileName, Qt::ElideMiddle, 140));
        m_receiptButton->setToolTip(*fileName);
        m_receiptButton->setIcon(symbolIcon(Symbol::CheckCircle, kSuccess, 18));
    } else {
        m_receiptButton->setText(QStringLiteral("Beleg anhängen"));
        m_receiptButton->setToolTip(QString());
        m_receiptButton->setIcon(
            symbolIcon(Symbol::PaperClip, AppTheme::color(AppTheme::kOnSurfaceVariant), 18));
    }

    // Reason and split are switched separately below, so the line can show either one alone.
    m_infoLine->setVisible(m_form.showsInfoLine());
    const bool hasReason = !m_form.taxReason().isEmpty();
    m_sparkle->setVisible(hasReason);
    m_reason->setVisible(hasReason);
    m_reason->setText(m_form.taxReason());
    if (m_form.showsSplit()) {
        const AmountSplit s = m_form.split();
        // The rate is in percent and printed without decimals: 19.0 reads "19 %".
        m_split->setText(QStringLiteral("Aufteilung: Netto ") + AppFormat::eur(s.net) +
                         QStringLiteral("  |  Steuer (") + QString::number(s.rate, 'f', 0) +
                         QStringLiteral(" %): ") + AppFormat::eur(s.tax) +
                         QStringLiteral("  |  Brutto: ") + AppFormat::eur(s.gross));
        m_split->show();
    } else {
        m_split->clear();
        m_split->hide();
    }

    if (const auto& offer = m_form.suggestedEntry()) {
        // The offer is dereferenced only in this branch, where one exists; without an offer the
        // banner is hidden and takes up no room.
        m_bannerText->setText(JournalSuggestions::bannerText(*offer));
        m_banner->show();
    } else {
        m_banner->hide();
    }
}

// Shows the contact box only when there are contacts, rebuilds the list if needed and then selects
// the form's contact by id.
void JournalEntryCard::refreshContacts() {
    const auto& contacts = m_form.contacts();
    m_contactBox->setVisible(!contacts.empty());
    // The list is rebuilt only when a load brought a new one.
    const void* shown = m_form.data().contacts.get();
    if (shown != m_contactsShown) {
        // Only the address of the list is remembered, for comparison, and it is not read through.
        // A list changed in place would keep its address and not be noticed; a new one has to
        // arrive as a new object.
        m_contactsShown = shown;
        m_contactCombo->clear();
        m_contactCombo->addItem(QStringLiteral("- Kein Kontakt -"));
        for (const ContactRecord& c : contacts) {
            // A contact without an id couldn't be handed to selectContact(), so it is left out.
            // Positions in the combo can thus differ from those in the list, which is why the
            // selection goes by id.
            if (!c.id) continue;
            m_contactCombo->addItem(c.contactNumber + QStringLiteral(" \u2013 ") + c.name,
                                    QVariant::fromValue<qint64>(*c.id));
        }
    }
    // Entry 0 means no contact; -1 shows an empty combo when the chosen contact isn't in the list.
    // With ids 7 and 12 loaded, 12 gives index 2 and 99 gives -1. The search starts at 1 because
    // entry 0 has no data and would read as id 0.
    int index = m_form.contactId() ? -1 : 0;
    for (int i = 1; i < m_contactCombo->count() && m_form.contactId(); ++i) {
        if (m_contactCombo->itemData(i).toLongLong() == *m_form.contactId()) index = i;
    }
    m_contactCombo->setCurrentIndex(index);
}

void JournalEntryCard::focusDescription() { focusAndScrollTo(m_description); }

void JournalEntryCard::focusAmount() { focusAndScrollTo(m_amount); }

// Sets the focus at once, but scrolls later from the event loop, when pending layout changes have
// had a chance to move the field.
void JournalEntryCard::focusAndScrollTo(QWidget* target) {
    if (!target) return;
    target->setFocus(Qt::OtherFocusReason);
    // After the next frame, when the field has its place.
    QPointer<QWidget> field(target);
    // The target is also the timer's context, so the call is dropped if the field is destroyed
    // first. A field hidden in the meantime is not scrolled to.
    QTimer::singleShot(0, target, [field] {
        if (!field || !field->isVisible()) return;
        QScrollArea* area = nullptr;
        // Climbs the parents to the nearest scroll area. If the card stands in none, the focus is
        // all that happens.
        for (QWidget* w = field->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget()) return;
        QScrollBar* bar = area->verticalScrollBar();
        // Measured within the scrolled content, so the value doesn't depend on the current scroll
        // position.
        const int top = field->mapTo(area->widget(), QPoint(0, 0)).y();
        // Puts the field about a third of the way down the view, within the bar's range. At 900 in
        // a view 600 high the target is 900 - 210 = 690; at 100 it would be -110 and becomes the
        // minimum.
        const int wanted =
            qBound(bar->minimum(), top - static_cast<int>(area->viewport()->height() * 0.35),
                   bar->maximum());
        if (wanted == bar->value()) return;
        // Without a start value the animation runs from where the bar stands now. It belongs to
        // the bar and deletes itself when it stops.
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(160);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(wanted);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Answering true swallows the key, so the combo doesn't act on it too. Events other than Enter on
// the three watched combos go on to the base class.
bool JournalEntryCard::eventFilter(QObject* watched, QEvent* event) {
    if (isEnterKey(event)) {
        if (watched == m_channelCombo || watched == m_contactCombo) {
            focusDescription();
            return true;
        }
        if (watched == m_taxCombo) {
            focusAmount();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Finds the segment by booking code through the table, whose index is the button id. An unknown
// code gives null, so callers must check.
QAbstractButton* JournalEntryCard::bookingTypeButton(const QString& bookingType) const {
    for (int i = 0; i < static_cast<int>(std::size(kBookingTypes)); ++i) {
        if (bookingType == QLatin1String(kBookingTypes[i].code)) return m_typeGroup->button(i);
    }
    return nullptr;
}

// These give access to the card's own buttons. They exist from construction on and stay owned by
// the card, so callers must not delete them or keep them longer than the card lives.
QAbstractButton* JournalEntryCard::lockChip() const { return m_lockChip; }
QAbstractButton* JournalEntryCard::grossNetChip() const { return m_grossChip; }
QAbstractButton* JournalEntryCard::receiptButton() const { return m_receiptButton; }
QAbstractButton* JournalEntryCard::saveButton() const { return m_saveButton; }
QAbstractButton* JournalEntryCard::bannerButton() const { return m_bannerButton; }

}  // namespace kassolto
