/*
 * Builds the settings form as two cards in a scroll area and writes it to two places: the company
 * settings go to the database, the profile extras to the app data directory. Text inputs hold
 * their own state and are read at save time, while the three selectors and the lock date live in
 * members that refreshSelections() pushes back into the widgets. The constructor fills the form
 * from the settings object it was handed and queues the loading of the extras. After a successful
 * save or a new account the main window is asked to reload, and a new settings object then comes
 * back through setSettings() and refills the form.
 */
#include "screens/settings_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "models/vat_id.h"
#include "screens/custom_account_dialog.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/message_bar.h"
#include "widgets/screen_parts.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

const QColor kSuccessGreen = QColor::fromRgba(AppTheme::kSuccessStrong);
const QString kFallbackCompanyName = QStringLiteral("Veltrano Musterbetrieb");

// Today for the date field, always from the storage's clock.
class StorageClock final : public Clock {
  public:
    // Holds a reference, so the storage must outlive the field that uses this clock. The storage
    // is asked again on every call; no time is cached here.
    explicit StorageClock(DatabaseHelper& db) : m_db(db) {}
    QDateTime now() const override { return m_db.clock().now(); }

  private:
    DatabaseHelper& m_db;
};

// Shows the chosen item on one line, cut with an ellipsis when the box is too narrow.
class ElidingComboBox : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        // The frame and arrow are drawn first, then the label with shortened text. Only the style
        // option's copy of the text is cut, so the item itself keeps its full text.
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect textRect = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, this);
        option.currentText =
            fontMetrics().elidedText(option.currentText, Qt::ElideRight, textRect.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// The four accounting selectors: one row from 1060 pixels on, two rows of two below, 12 apart.
class SelectorGrid : public QWidget {
  public:
    static constexpr int kBreakpoint = 1060;
    static constexpr int kGap = 12;

    explicit SelectorGrid(QWidget* parent = nullptr) : QWidget(parent) {
        // A fixed vertical policy together with height-for-width makes the surrounding layout take
        // the grid's height from its width instead of stretching it.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void addCell(QWidget* cell) {
        // The grid has no layout of its own; resizeEvent() places the cells. Adding a cell
        // triggers no new placement, so the cells go in before the grid is first shown.
        cell->setParent(this);
        m_cells.append(cell);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // With cells 50 high, a width of 1060 gives one row and a height of 50, while 1059 gives
        // two rows and 2 * 50 + 12 = 112. The row count assumes no more than four cells.
        const int rows = width >= kBreakpoint ? 1 : 2;
        return rows * cellHeight() + (rows - 1) * kGap;
    }
    // Both size hints use a width below the breakpoint, so they report the taller two-row height;
    // heightForWidth() gives the height for the real width.
    QSize sizeHint() const override { return {kBreakpoint, heightForWidth(kBreakpoint - 1)}; }
    QSize minimumSizeHint() const override { return {200, heightForWidth(0)}; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int width = event->size().width();
        const bool oneRow = width >= kBreakpoint;
        const int columns = oneRow ? 4 : 2;
        // Integer division drops leftover pixels at the right edge. A width of 1060 gives (1060 -
        // 36) / 4 = 256 per cell, and 1059 gives (1059 - 12) / 2 = 523.
        const int cellWidth = oneRow ? (width - 3 * kGap) / 4 : (width - kGap) / 2;
        const int height = cellHeight();
        for (int i = 0; i < m_cells.size(); ++i) {
            // Cells fill row by row in the order they were added: with two columns, cell 2 lands
            // in row 1, column 0, and starts one cell height plus 12 down.
            const int row = i / columns;
            const int column = i % columns;
            m_cells[i]->setGeometry(column * (cellWidth + kGap), row * (height + kGap), cellWidth,
                                    height);
        }
        // Crossing the breakpoint changes the height the grid needs, so the parent layout is told
        // to ask again. The check avoids that request when the height already fits. The local
        // variable named height hides the method, hence this->.
        if (this->height() != heightForWidth(width)) updateGeometry();
    }

  private:
    int cellHeight() const {
        // All cells get the height of the tallest one, which keeps the rows even; without cells
        // the height is 0.
        int height = 0;
        for (QWidget* cell : m_cells) height = qMax(height, cell->sizeHint().height());
        return height;
    }

    QList<QWidget*> m_cells;
};

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // The size is applied to the parent's font when there is a parent, otherwise to the
    // application's default font.
    label->setFont(AppTheme::font(parent ? parent->font() : QFont(), 12.5));
    label->setStyleSheet(themed(QStringLiteral("color: @caption;")));
    return label;
}

QLabel* cardTitle(const QString& text) {
    auto* title = new QLabel(text);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setBold(true);
    // Scales relative to the label's current font, so a 10 point font gives an 11 point title.
    font.setPointSizeF(font.pointSizeF() * 1.1);
    title->setFont(font);
    title->setStyleSheet(themed(QStringLiteral("color: @onSurface;")));
    return title;
}

}  // namespace

SettingsScreen::SettingsScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent) {
    setObjectName(QStringLiteral("settingsScreen"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 4, 8);
    column->setSpacing(16);
    // The cards create the inputs and selectors, so both must be built before syncFromWidget()
    // writes into them.
    column->addWidget(buildCompanyCard());
    column->addWidget(buildAccountingCard());
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With resizing on and no horizontal bar, the content follows the width of the view, which is
    // what lets SelectorGrid switch between one and two rows.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, #settingsContent { background: transparent; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The parameter args has been moved from and hides the accessor, so the stored arguments are
    // read through this->. Remembering the object here keeps a later setSettings() with the same
    // object from refilling the inputs.
    m_shownSettings = this->args().settings;
    syncFromWidget();
    // The file is read once control returns, as the screen first shows its inputs empty.
    QPointer<SettingsScreen> self(this);
    // Since the screen is the context object, Qt drops the queued call if the screen is destroyed
    // before the event loop reaches it.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->loadExtras();
        },
        Qt::QueuedConnection);
}

SettingsScreen::~SettingsScreen() = default;

QLineEdit* SettingsScreen::makeInput(const QString& objectName, const QString& label,
                                     QWidget** field) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* caption = captionLabel(label, box);
    caption->setWordWrap(true);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(objectName);
    // The caption is not linked to the input as a buddy, so assistive tools get the name from
    // here.
    edit->setAccessibleName(label);
    // A caption that wraps must not push its input out of line with its neighbours.
    layout->addStretch(1);
    // The box has no parent yet; it gets one when the caller's row layout is added to the card.
    layout->addWidget(caption);
    layout->addWidget(edit);
    *field = box;
    return edit;
}

QComboBox* SettingsScreen::makeSelector(const QString& objectName, const QString& label,
                                        const std::vector<std::pair<QString, QString>>& items,
                                        QString* target, QWidget** cell) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* caption = captionLabel(label, box);
    auto* combo = new ElidingComboBox(box);
    combo->setObjectName(objectName);
    combo->setAccessibleName(label);
    // The width hint follows six characters instead of the longest item, so long texts do not
    // force the grid wider. ElidingComboBox shortens whatever then does not fit.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(6);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The item shows the text and carries the value as its data; refreshSelections() finds the
    // item again through that value.
    for (const auto& [value, text] : items) combo->addItem(text, value);
    layout->addWidget(caption);
    layout->addWidget(combo);
    // The space goes below the box here, so the captions of neighbouring cells line up at the top.
    layout->addStretch(1);
    // The activated signal comes only from a user's choice, so setCurrentIndex() in
    // refreshSelections() does not lead back here. The target pointer is kept for the life of the
    // connection and must therefore point to a member of this screen.
    connect(combo, &QComboBox::activated, this, [this, combo, target](int row) {
        const QVariant value = combo->itemData(row);
        if (!value.isValid() || value.toString().isEmpty()) return;  // no value: ignored
        *target = value.toString();
        // Other widgets name the chosen chart too: picking SKR04 also changes the add button to
        // "Konto zu SKR04 hinzufügen".
        refreshSelections();
    });
    *cell = box;
    return combo;
}

QWidget* SettingsScreen::buildCompanyCard() {
    // The new variable hides the function of the same name even in its own initializer, so the
    // call needs the namespace.
    QFrame* card = kassolto::card();
    card->setObjectName(QStringLiteral("companyCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(cardTitle(QStringLiteral("Unternehmens-, Bank- & Fußzeilen-Stammdaten (für "
                                               "Rechnungen, Briefbogen, XRechnung & EÜR)")),
                      1);
    m_saveButton = new QPushButton(QStringLiteral("Alle Einstellungen speichern"));
    m_saveButton->setObjectName(QStringLiteral("saveSettingsButton"));
    m_saveButton->setIcon(symbolIcon(Symbol::Save, QColor(Qt::white), 18));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveSettings(); });
    header->addWidget(m_saveButton, 0, Qt::AlignTop);
    layout->addLayout(header);

    // Holds the address of the member pointer, so that the loop below can create an input and
    // store it in its member in one step.
    struct Input {
        QLineEdit** target;
        const char* name;
        QString label;
        int stretch;  // 0: fixed narrow width
    };
    // Each inner list is one line of the form. syncFromWidget() and saveSettings() use these
    // members without a null check, so every input they touch needs an entry here.
    const std::vector<std::vector<Input>> rows = {
        {{&m_companyCtrl, "companyCtrl", QStringLiteral("Firmenname / Geschäftsbezeichnung *"), 2},
         {&m_ownerCtrl, "ownerCtrl", QStringLiteral("Inhaber / Geschäftsführer"), 1}},
        {{&m_streetCtrl, "streetCtrl", QStringLiteral("Straße & Hausnummer"), 2},
         {&m_zipCtrl, "zipCtrl", QStringLiteral("PLZ"), 0},
         {&m_cityCtrl, "cityCtrl", QStringLiteral("Ort"), 2}},
        {{&m_phoneCtrl, "phoneCtrl", QStringLiteral("Telefon (für Briefkopf & Rechnungsfußzeile)"),
          1},
         {&m_emailCtrl, "emailCtrl", QStringLiteral("E-Mail-Adresse"), 1},
         {&m_websiteCtrl, "websiteCtrl", QStringLiteral("Website (z. B. www.example.com)"), 1}},
        {{&m_taxCtrl, "taxCtrl", QStringLiteral("Steuernummer (Finanzamt)"), 1},
         {&m_vatCtrl, "vatCtrl", QStringLiteral("USt-IdNr. (z. B. DE123456789)"), 1},
         {&m_leitwegCtrl, "leitwegCtrl", QStringLiteral("Eigene Leitweg-ID (optional)"), 1}},
        {{&m_bankNameCtrl, "bankNameCtrl",
          QStringLiteral("Kreditinstitut / Bankname (für Rechnungsfußzeile)"), 2},
         {&m_ibanCtrl, "ibanCtrl", QStringLiteral("Geschäfts-IBAN"), 2},
         {&m_bicCtrl, "bicCtrl", QStringLiteral("BIC"), 1}},
        {{&m_footerLineCtrl, "footerLineCtrl",
          QStringLiteral("Zusätzliche Fußzeilen-Angabe auf Rechnungen (optional, z. B. "
                         "Handelsregister / Gerichtsstand / Hinweis)"),
          1}},
    };
    for (const std::vector<Input>& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        for (const Input& input : row) {
            QWidget* field = nullptr;
            *input.target = makeInput(QString::fromLatin1(input.name), input.label, &field);
            // Stretch factors share what the fixed field leaves. In the address row, a width of
            // 734 less 110 and two gaps of 12 leaves 600, so street and city, both with factor 2,
            // get 300 each.
            if (input.stretch == 0) {
                field->setFixedWidth(110);
                line->addWidget(field);
            } else {
                // An explicit minimum takes the place of the one the caption and input ask for, so
                // the row can shrink with the window.
                field->setMinimumWidth(60);
                line->addWidget(field, input.stretch);
            }
        }
        layout->addLayout(line);
    }
    return card;
}

QWidget* SettingsScreen::buildAccountingCard() {
    QFrame* card = kassolto::card();
    card->setObjectName(QStringLiteral("accountingCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(
        cardTitle(QStringLiteral("Buchführungssystematik, Kontenrahmen & GoBD-Periodensperre")), 1);
    // Created without text, because the text names the selected chart and is set in
    // refreshSelections().
    m_addAccountButton = new QPushButton;
    m_addAccountButton->setObjectName(QStringLiteral("addAccountButton"));
    m_addAccountButton->setProperty(AppTheme::kOutlinedProperty, true);
    m_addAccountButton->setIcon(
        symbolIcon(Symbol::Add, QColor::fromRgba(AppTheme::kOnSurface), 18));
    m_addAccountButton->setCursor(Qt::PointingHandCursor);
    connect(m_addAccountButton, &QPushButton::clicked, this, [this] { openAddAccountDialog(); });
    header->addWidget(m_addAccountButton, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* grid = new SelectorGrid;
    grid->setObjectName(QStringLiteral("selectorGrid"));
    // Each makeSelector() call overwrites this pointer, so a cell must be added to the grid before
    // the next selector is made.
    QWidget* cell = nullptr;
    // The first string of each pair is what the settings store and the second is only shown.
    // Changing a stored string would leave existing settings without a matching item.
    m_chartSelector = makeSelector(
        QStringLiteral("chartOfAccountsSelector"), QStringLiteral("Kontenrahmen"),
        {{QStringLiteral("SKR03"), QStringLiteral("DATEV SKR 03 (Prozessgliederung)")},
         {QStringLiteral("SKR04"), QStringLiteral("DATEV SKR 04 (Abschlussgliederung)")}},
        &m_chartOfAccounts, &cell);
    grid->addCell(cell);
    m_methodSelector = makeSelector(
        QStringLiteral("accountingMethodSelector"), QStringLiteral("Gewinnermittlungsart"),
        {{QStringLiteral("EUR"), QStringLiteral("Einnahmen-Überschuss-Rechnung (EÜR)")},
         {QStringLiteral("BILANZ"), QStringLiteral("Doppelte Buchführung / Bilanz")}},
        &m_accountingMethod, &cell);
    grid->addCell(cell);
    m_taxModeSelector = makeSelector(
        QStringLiteral("taxModeSelector"), QStringLiteral("Umsatzsteuer-Status"),
        {{QStringLiteral("REGEL"), QStringLiteral("Regelbesteuerung (19 % / 7 %)")},
         {QStringLiteral("KLEINUNTERNEHMER_19"), QStringLiteral("Kleinunternehmer (§ 19 UStG)")}},
        &m_taxMode, &cell);
    grid->addCell(cell);
    m_lockField = new GermanDatePickerField(
        QStringLiteral("GoBD-Periodensperre bis"), QString(),
        [this](const QString& isoDate) {
            // The date goes through the member like the selector values, so saveSettings() reads
            // it there and not from the field.
            m_lockIsoDate = isoDate;
            refreshSelections();
        },
        false, true);
    m_lockField->setObjectName(QStringLiteral("lockDateField"));
    m_lockField->setClock(std::make_shared<StorageClock>(database()));
    grid->addCell(m_lockField);
    layout->addWidget(grid);

    m_accountCountLine = new QLabel;
    m_accountCountLine->setObjectName(QStringLiteral("accountCountLine"));
    m_accountCountLine->setTextFormat(Qt::PlainText);
    m_accountCountLine->setStyleSheet(themed(QStringLiteral("color: @hint;")));
    layout->addWidget(m_accountCountLine);
    return card;
}

// The accounts parameter stays unnamed because applyArgs() has already stored the new list, and
// refreshSelections() counts it through args().
void SettingsScreen::setSettings(const std::shared_ptr<const CompanySettings>& settings,
                                 const std::shared_ptr<const std::vector<AccountItem>>&) {
    // Only a new settings object refills the inputs; a new accounts list only recounts.
    if (settings != m_shownSettings) {
        // A refill replaces unsaved text in the master data inputs as well as unsaved selections.
        // The inputs of the profile extras are left alone, since syncFromWidget() does not write
        // them.
        m_shownSettings = settings;
        syncFromWidget();
    } else {
        refreshSelections();
    }
}

void SettingsScreen::syncFromWidget() {
    // Without a settings object the form shows the defaults.
    const CompanySettings& settings =
        m_shownSettings ? *m_shownSettings : CompanySettings::defaults();
    m_companyCtrl->setText(settings.companyName);
    m_ownerCtrl->setText(settings.ownerName);
    m_streetCtrl->setText(settings.street);
    m_zipCtrl->setText(settings.zipCode);
    m_cityCtrl->setText(settings.city);
    m_taxCtrl->setText(settings.taxNumber);
    m_vatCtrl->setText(settings.vatId);
    m_leitwegCtrl->setText(settings.leitwegId);
    m_ibanCtrl->setText(settings.iban);
    m_bicCtrl->setText(settings.bic);
    // These four members must be set before refreshSelections(), which copies them into the
    // widgets.
    m_lockIsoDate = settings.lockedUntilDate;
    m_chartOfAccounts = settings.chartOfAccounts;
    m_accountingMethod = settings.accountingMethod;
    m_taxMode = settings.taxMode;
    refreshSelections();
}

// Copies the selection members into their widgets and rebuilds the texts that depend on them.
// Everything that changes one of those members ends here, so the widgets do not drift from what a
// save would write.
void SettingsScreen::refreshSelections() {
    const auto select = [](QComboBox* combo, const QString& value) {
        // A stored value the list does not know shows no item.
        combo->setCurrentIndex(combo->findData(value));
    };
    // For an unknown value findData() gives -1, which clears the box. The member keeps the value,
    // so a save writes it back unchanged unless the user picks another item.
    select(m_chartSelector, m_chartOfAccounts);
    select(m_methodSelector, m_accountingMethod);
    select(m_taxModeSelector, m_taxMode);
    m_lockField->setValue(m_lockIsoDate);
    m_addAccountButton->setText(QStringLiteral("Konto zu %1 hinzufügen").arg(m_chartOfAccounts));
    const qsizetype count = args().accounts ? qsizetype(args().accounts->size()) : 0;
    // Both values go in with one call, so a percent sign in the chart name is not taken for a
    // placeholder. SKR03 with 120 accounts gives "Aktive Sachkonten in SKR03: 120 Konten".
    m_accountCountLine->setText(QStringLiteral("Aktive Sachkonten in %1: %2 Konten")
                                    .arg(m_chartOfAccounts, QString::number(count)));
}

void SettingsScreen::loadExtras() {
    // A save may have loaded the extras before the queued call ran; filling the inputs then would
    // overwrite what the user typed.
    if (m_extrasLoaded) return;
    applyLoadedExtras(true);
}

void SettingsScreen::applyLoadedExtras(bool fillInputs) {
    m_extras = CompanyProfileExtras::load(database().getAppDataDirectoryPath());
    // Set on both paths, so the extras are loaded once, whether the queued call or a save comes
    // first.
    m_extrasLoaded = true;
    if (!fillInputs) return;
    m_bankNameCtrl->setText(m_extras.bankName);
    m_phoneCtrl->setText(m_extras.phone);
    m_emailCtrl->setText(m_extras.email);
    m_websiteCtrl->setText(m_extras.website);
    m_footerLineCtrl->setText(m_extras.footerExtraLine);
}

void SettingsScreen::saveSettings() {
    // A save before the file was read must not replace its design values with the defaults;
    // what the user typed meanwhile is kept.
    if (!m_extrasLoaded) applyLoadedExtras(false);

    CompanySettings settings;
    settings.id = 1;
    settings.companyName = m_companyCtrl->text().trimmed();
    // A name of only spaces is empty after trimming and gets the fallback too, so the company name
    // is not stored blank.
    if (settings.companyName.isEmpty()) settings.companyName = kFallbackCompanyName;
    settings.ownerName = m_ownerCtrl->text().trimmed();
    settings.street = m_streetCtrl->text().trimmed();
    settings.zipCode = m_zipCtrl->text().trimmed();
    settings.city = m_cityCtrl->text().trimmed();
    // The form has no input for the country, so every save writes this value.
    settings.country = QStringLiteral("DE");
    settings.taxNumber = m_taxCtrl->text().trimmed();
    // The VAT ID goes through its own normalisation instead of a plain trim, so the stored text
    // can differ from what was typed.
    settings.vatId = normalizedVatId(m_vatCtrl->text());
    settings.leitwegId = m_leitwegCtrl->text().trimmed();
    settings.iban = m_ibanCtrl->text().trimmed();
    settings.bic = m_bicCtrl->text().trimmed();
    settings.chartOfAccounts = m_chartOfAccounts;
    settings.accountingMethod = m_accountingMethod;
    settings.taxMode = m_taxMode;
    settings.lockedUntilDate = m_lockIsoDate;

    // Starts from the loaded extras, so what the form has no input for is carried over. The order
    // here is bank name, e-mail, footer line, phone, website, unlike the form's; the arguments are
    // all strings, so the compiler would not notice a swap.
    const CompanyProfileExtras extras =
        m_extras.copyWith(m_bankNameCtrl->text().trimmed(), m_emailCtrl->text().trimmed(),
                          m_footerLineCtrl->text().trimmed(), m_phoneCtrl->text().trimmed(),
                          m_websiteCtrl->text().trimmed());

    try {
        // The database is written first; if that throws, the extras are not written.
        database().saveCompanySettings(settings);
        extras.save(database().getAppDataDirectoryPath());
    } catch (const std::exception& error) {
        MessageBar::showError(
            this,
            QStringLiteral("Einstellungen konnten nicht gespeichert werden: ") + textFormOf(error));
        // Leaves before m_extras changes and before any reload, so the inputs keep their text and
        // the user can try again.
        return;
    }
    // Updated only once both writes have succeeded, so the next save builds on the extras that
    // were stored.
    m_extras = extras;
    notifyDataChanged();
    MessageBar::showWithColor(
        this,
        QStringLiteral("Firmeneinstellungen, Bankdaten, Briefkopf- & Steuerparameter gespeichert."),
        kSuccessGreen);
}

void SettingsScreen::openAddAccountDialog() {
    // exec() runs its own event loop, in which this screen can be destroyed together with the
    // dialog, its child. Both pointers become null in that case, so no member may be used after
    // exec() without checking self.
    QPointer<SettingsScreen> self(this);
    // The dialog gets the chart selected on screen, even if that choice has not been saved yet.
    QPointer<CustomAccountDialog> dialog =
        new CustomAccountDialog(database(), m_chartOfAccounts, this);
    const int result = dialog->exec();
    if (dialog) dialog->deleteLater();
    // Only an accepted dialog asks for a reload; after a cancel the screen stays as it is.
    if (result == QDialog::Accepted && self) self->notifyDataChanged();
}

}  // namespace kassolto
