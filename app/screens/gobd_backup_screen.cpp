/*
 * Shows the result of an audit log check with the log's rows, and makes or restores database
 * backups. loadData runs the check on a worker that fills a shared LoadOutcome; applyLoad copies
 * it into the members on the UI thread, and render redraws the widgets from those members. Backup
 * and restore ask the user first, then run on a worker and, on success, go through loadData again
 * before they report. m_isBusy is held from the start of an action until finishAction and keeps a
 * second one out. buildContent must run before the first render, which writes to the widgets it
 * creates.
 */
#include "screens/gobd_backup_screen.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>

#include "database/database_helper.h"
#include "models/errors.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/screen_parts.h"
#include "widgets/status_chip.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

const QColor kGreen = QColor::fromRgba(AppTheme::kSuccessStrong);
const QColor kRed = QColor::fromRgba(AppTheme::kError);
const QColor kGrey = QColor::fromRgba(0xFFD1D5DB);
// Compared with the width of the whole screen in resizeEvent: at 1149 the buttons move below the
// text, at 1150 they stay beside it.
constexpr int kNarrowWidth = 1150;
// Must stay the column that AuditLogTableModel::data fills from "action", because the chip
// delegate and the fitted width are both set on this index.
constexpr int kActionColumn = 3;

}  // namespace

// The audit rows as the table shows them; a null value shows as empty.
class AuditLogTableModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes a copy of the rows between the two reset calls, so an attached view drops its old
    // indexes and reads everything again. The new list may be shorter, longer or empty.
    void setRows(const std::vector<Row>& rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    // A valid parent gets 0, since the rows of a flat table have no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    // The six has to agree with kTitles, with the cases in data and with the width list in
    // buildContent; a new column means changing all of them.
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 6;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const kTitles[] = {"ID",     "Zeitstempel", "Bereich",
                                              "Aktion", "Details",     "SHA-256 Prüfsumme"};
        // The titles are read as UTF-8 because one holds an umlaut. A section outside 0 to 5
        // yields an empty variant instead of reading past the array.
        return section >= 0 && section < 6 ? QString::fromUtf8(kTitles[section]) : QVariant();
    }

    // Display text and tooltip share one path, so a cell cut off by its column can be read in full
    // by hovering. Only the checksum column answers the two roles differently.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Row& row = m_rows[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            const auto text = [&row](const char* column) {
                // The lookup goes by column name, so these names have to match the keys of the
                // rows that getAuditLogs returns.
                const QVariant value = row.value(QString::fromLatin1(column));
                return value.isNull() ? QString() : value.toString();
            };
            switch (index.column()) {
                case 0:
                    return QStringLiteral("#") + text("id");
                case 1:
                    return text("timestamp");
                case 2:
                    return text("table_name");
                case 3:
                    return text("action");
                case 4:
                    return text("details");
                case 5: {
                    const QString hash = text("entry_hash");
                    if (role == Qt::ToolTipRole) return hash;
                    // Shortens only what is longer than 20 characters: a 64-character digest shows
                    // its first 20 and three dots, while one of exactly 20 stays as it is. The
                    // tooltip returns above with the whole value.
                    return hash.size() > 20 ? hash.left(20) + QStringLiteral("...") : hash;
                }
                default:
                    return {};
            }
        }
        // A fixed-width font gives each digest character the same width, so digests in
        // neighbouring rows can be compared by eye.
        if (role == Qt::FontRole && index.column() == 5) {
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        }
        if (role == Qt::ForegroundRole) return QColor::fromRgba(AppTheme::kOnSurfaceVariant);
        return {};
    }

  private:
    std::vector<Row> m_rows;
};

namespace {

// The action as a chip, as wide as its label.
class ActionPillDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the cell in two passes: the style paints the item without its text, then the chip goes
    // on top. That way the background and the border from the table's style sheet remain.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        // Fills the copy with the model's text and the view's state; the option passed in is const
        // and does not carry the text yet.
        initStyleOption(&base, index);
        const QString text = base.text;
        // Cleared after the text was saved, otherwise the style would write the plain action
        // underneath the chip.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        if (text.isEmpty()) return;
        const StatusChipLook look = GobdBackupScreen::actionChipLook(text);
        const QSize size = StatusChip::sizeFor(look, option.font);
        // Starts at the inset, sits about the cell's vertical centre and ends at the cell's right
        // edge at the latest. In a cell 100 wide a chip of 120 is held to 94, as the inset takes
        // 6.
        const QRect chip(option.rect.left() + GobdBackupScreen::kActionChipInset,
                         option.rect.center().y() - size.height() / 2 + 1,
                         qMin(size.width(), option.rect.width() - GobdBackupScreen::kActionChipInset),
                         size.height());
        StatusChip::paint(*painter, chip, look, option.font);
    }
};

// Returns the label without a parent; the layout it is added to gives it one. The factor scales
// the label's own point size, so 1.15 turns 10 points into 11.5.
QLabel* boldLabel(const QString& text, qreal factor) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * factor);
    label->setFont(font);
    label->setStyleSheet(themed(QStringLiteral("color: @onSurface;")));
    return label;
}

}  // namespace

// Written by the worker and read on the UI thread once the work is over, so the fields need no
// lock. ok turns true only after the last database call, so a failure halfway leaves it false with
// the text in error.
struct GobdBackupScreen::LoadOutcome {
    bool ok = false;
    QString error;
    QString path;
    DatabaseHelper::AuditVerification verification;
    std::vector<Row> rows;
};

// Builds both pages, then starts the first check without waiting for it. m_isLoading begins as
// true, so the spinner is the first page shown.
GobdBackupScreen::GobdBackupScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent) {
    setObjectName(QStringLiteral("gobdBackupScreen"));
    m_pages = new QStackedWidget(this);
    m_spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(m_spinnerPage);
    auto* spinner = new BusySpinner;
    spinner->setObjectName(QStringLiteral("gobdSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_contentPage = new QWidget;
    buildContent(m_contentPage);
    m_pages->addWidget(m_spinnerPage);
    m_pages->addWidget(m_contentPage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    render();
    loadData();
}

// A restore that has begun runs to its end; its outcome is dropped.
GobdBackupScreen::~GobdBackupScreen() = default;

void GobdBackupScreen::buildContent(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_resultCard = new QFrame;
    m_resultCard->setObjectName(QStringLiteral("integrityCard"));
    m_resultCard->setAttribute(Qt::WA_StyledBackground);
    // A plain QBoxLayout rather than a horizontal one, because resizeEvent switches its direction
    // at run time.
    m_resultLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_resultCard);
    m_resultLayout->setContentsMargins(20, 18, 20, 18);
    m_resultLayout->setSpacing(16);

    auto* summary = new QHBoxLayout;
    summary->setSpacing(16);
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("integrityBadge"));
    m_badge->setFixedSize(52, 52);
    m_badge->setAlignment(Qt::AlignCenter);
    summary->addWidget(m_badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* title =
        boldLabel(QStringLiteral("GoBD-Integritätsprüfung (SHA-256 Änderungsprotokoll)"), 1.15);
    title->setWordWrap(true);
    texts->addWidget(title);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("integrityMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    QFont messageFont = m_message->font();
    messageFont.setWeight(QFont::DemiBold);
    m_message->setFont(messageFont);
    texts->addWidget(m_message);
    m_pathLine = new QLabel;
    m_pathLine->setObjectName(QStringLiteral("databasePathLine"));
    m_pathLine->setTextFormat(Qt::PlainText);
    m_pathLine->setWordWrap(true);
    m_pathLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pathLine->setFont(AppTheme::font(font(), 11.5));
    m_pathLine->setStyleSheet(themed(QStringLiteral("color: @hint;")));
    texts->addWidget(m_pathLine);
    summary->addLayout(texts, 1);
    // The summary has to go in first: resizeEvent looks for the button layout at position 1 of
    // this layout.
    m_resultLayout->addLayout(summary, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_checkButton = new QPushButton(QStringLiteral("Integrität prüfen"));
    m_checkButton->setObjectName(QStringLiteral("checkIntegrityButton"));
    m_checkButton->setProperty(AppTheme::kOutlinedProperty, true);
    m_checkButton->setIcon(symbolIcon(Symbol::Refresh, QColor::fromRgba(AppTheme::kOnSurface), 18));
    m_restoreButton = new QPushButton(QStringLiteral("Backup einspielen"));
    m_restoreButton->setObjectName(QStringLiteral("restoreBackupButton"));
    m_restoreButton->setProperty(AppTheme::kOutlinedProperty, true);
    m_restoreButton->setIcon(
        symbolIcon(Symbol::ImportExport, QColor::fromRgba(AppTheme::kOnSurface), 18));
    m_backupButton = new QPushButton(QStringLiteral("Lokales Backup sichern"));
    m_backupButton->setObjectName(QStringLiteral("createBackupButton"));
    m_backupButton->setIcon(symbolIcon(Symbol::Save, QColor(Qt::white), 18));
    m_backupButton->setStyleSheet(
        themed(QStringLiteral("QPushButton { background: @successStrong; border-color: "
                              "@successStrong; color: @onPrimary; }"
                              "QPushButton:hover { background: #166534; border-color: #166534; }"
                              "QPushButton:disabled { background: @outlineVariant; border-color: "
                              "@outlineVariant; color: @hint; }")));
    for (QPushButton* button : {m_checkButton, m_restoreButton, m_backupButton}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    // The lambda drops the signal's checked flag and starts a check with no follow-up step.
    connect(m_checkButton, &QPushButton::clicked, this, [this] { loadData(); });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] { restoreBackup(); });
    connect(m_backupButton, &QPushButton::clicked, this, [this] { createBackup(); });
    m_resultLayout->addLayout(buttons);
    column->addWidget(m_resultCard);

    auto* logCard = card(QStringLiteral("auditLogCard"));
    auto* logLayout = new QVBoxLayout(logCard);
    logLayout->setContentsMargins(20, 16, 20, 16);
    logLayout->setSpacing(12);
    m_logHeader = boldLabel(QString(), 1.05);
    m_logHeader->setObjectName(QStringLiteral("auditLogHeader"));
    logLayout->addWidget(m_logHeader);
    m_model = new AuditLogTableModel(this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("auditLogTable"));
    m_table->setModel(m_model);
    // The view does not take ownership of a delegate, so the table is made its parent and deletes
    // it along with itself.
    m_table->setItemDelegateForColumn(kActionColumn, new ActionPillDelegate(m_table));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(34);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    // Starting widths in column order. The 170 of the action column holds until fitActionColumn
    // replaces it after a successful load, and the last column grows beyond its 210 when the table
    // has room to spare.
    const int widths[] = {64, 180, 120, 170, 300, 210};
    for (int i = 0; i < 6; ++i) m_table->setColumnWidth(i, widths[i]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setStyleSheet(themed(QStringLiteral(
        "QTableView { border: none; background: @surface; }"
        "QTableView::item { border-bottom: 1px solid @secondaryContainer; padding: 0 6px; }"
        "QHeaderView::section { background: @window; color: @caption; border: none;"
        " border-bottom: 1px solid @outlineVariant; padding: 6px; font-weight: 600; }")));
    logLayout->addWidget(m_table, 1);
    column->addWidget(logCard, 1);
}

// Each action gets the same colours and differs only in its label. Painting and measuring both use
// this look, which keeps the fitted column in step with the drawn chip.
StatusChipLook GobdBackupScreen::actionChipLook(const QString& action) {
    return {action, QColor::fromRgba(AppTheme::kOnPrimaryContainer),
            QColor::fromRgba(AppTheme::kPrimaryContainer), QColor::fromRgba(0xFFBFDBFE),
            std::nullopt};
}

// Measures each chip with the given font and adds the inset on both sides: chips of 80 and 120
// give 120 + 2 * 6 = 132. Null actions are passed over, and with no rows the result is just 12.
int GobdBackupScreen::actionColumnWidth(const std::vector<Row>& rows, const QFont& font) {
    int widest = 0;
    for (const Row& row : rows) {
        const QVariant action = row.value(QStringLiteral("action"));
        if (action.isNull()) continue;
        widest = qMax(widest, StatusChip::sizeFor(actionChipLook(action.toString()), font).width());
    }
    return widest + 2 * kActionChipInset;
}

void GobdBackupScreen::fitActionColumn() {
    // The widest chip of the loaded rows sets the column, never narrower than its heading.
    QFont bold = m_table->horizontalHeader()->font();
    bold.setBold(true);
    // Measured in bold with 24 pixels to spare for the space around the heading. A heading of 50
    // asks for 74, so a widest chip column of 132 wins, while an empty log falls back to the 74.
    const int heading = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Aktion")) + 24;
    m_table->setColumnWidth(kActionColumn,
                            qMax(heading, actionColumnWidth(m_auditRows, m_table->font())));
}

// Sets the widgets from the members alone and reads no database, so it can run after each change
// of state. Code that changes a member shown here has to call it, or the screen keeps the old
// look.
void GobdBackupScreen::render() {
    m_pages->setCurrentWidget(m_isLoading ? m_spinnerPage : m_contentPage);
    const QColor accent = m_integrityValid ? kGreen : kRed;
    // The border is grey for a valid log and red for a failed check, while badge and message
    // switch between green and red.
    m_resultCard->setStyleSheet(
        themed(QStringLiteral("#integrityCard { background: @surface; border: 1px solid %1; "
                              "border-radius: 12px; }")
                   .arg((m_integrityValid ? kGrey : kRed).name())));
    // An alpha of 28 out of 255 leaves about 11 percent of the colour. The style sheet gets it as
    // rgba with four numbers, because QColor::name() without a format drops the alpha.
    QColor tint = accent;
    tint.setAlpha(28);
    m_badge->setStyleSheet(QStringLiteral("#integrityBadge { background: rgba(%1, %2, %3, %4); "
                                          "border-radius: 26px; }")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue())
                               .arg(tint.alpha()));
    // Drawn for the screen's pixel ratio, so the symbol stays sharp on high-density displays.
    m_badge->setPixmap(symbolPixmap(m_integrityValid ? Symbol::Shield : Symbol::ShieldOff, accent,
                                    28, false, devicePixelRatioF()));
    m_message->setText(m_integrityMessage);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    m_pathLine->setText(QStringLiteral("Lokale Datenbank: ") + m_databasePath);
    // Only a running backup or restore disables the buttons. During a plain check they are out of
    // reach anyway, because the spinner page covers them.
    for (QPushButton* button : {m_checkButton, m_restoreButton, m_backupButton}) {
        button->setEnabled(!m_isBusy);
    }
    m_logHeader->setText(
        QStringLiteral("Unveränderliches GoBD-Änderungsprotokoll (letzte %1 Einträge)")
            .arg(m_auditRows.size()));
}

void GobdBackupScreen::resizeEvent(QResizeEvent* event) {
    SectionScreen::resizeEvent(event);
    // The buttons go below the result text when the window is narrow.
    const bool narrow = event->size().width() < kNarrowWidth;
    // Flips the existing layout instead of building a new one, so the buttons and their
    // connections stay. Below the text they align left, beside it right.
    m_resultLayout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (QLayoutItem* buttons = m_resultLayout->itemAt(1); buttons && buttons->layout()) {
        m_resultLayout->setAlignment(buttons->layout(), narrow ? Qt::AlignLeft : Qt::AlignRight);
    }
}

void GobdBackupScreen::runInBackground(std::function<void()> work, std::function<void()> done,
                                       std::function<void()> orphaned) {
    m_work.run(std::move(work), std::move(done), std::move(orphaned));
}

// Starts a check and runs then after it, whether the check succeeded, failed or was overtaken by a
// newer one. Backup and restore rely on that: their finishAction sits in then, and without it the
// buttons would stay disabled.
void GobdBackupScreen::loadData(std::function<void()> then) {
    // Each call takes the next number. If check 1 ends after check 2 has started, the member
    // already reads 2, so the older outcome is dropped and the spinner stays until check 2 is
    // done.
    const quint64 generation = ++m_loadGeneration;
    m_isLoading = true;
    render();
    // Fetched here on the UI thread. The worker captures this pointer and the shared outcome but
    // not the screen, so it touches no widget.
    DatabaseHelper* db = &database();
    auto outcome = std::make_shared<LoadOutcome>();
    runInBackground(
        [db, outcome] {
            // Any exception is caught inside the worker and travels to the UI thread as text, to
            // be shown by applyLoad.
            try {
                outcome->path = db->getDatabaseFilePath();
                outcome->verification = db->verifyAuditLogIntegrity();
                outcome->rows = db->getAuditLogs();
                outcome->ok = true;
            } catch (const std::exception& error) {
                outcome->error = textFormOf(error);
            } catch (...) {
                outcome->error = textFormOf(std::current_exception());
            }
        },
        [this, generation, outcome, then] {
            // Only the newest check is shown.
            if (generation == m_loadGeneration) applyLoad(*outcome);
            if (then) then();
        });
}

// A failed load marks the log as not valid and shows the error, but leaves the path and the rows
// of the last successful load in place.
void GobdBackupScreen::applyLoad(const LoadOutcome& outcome) {
    if (outcome.ok) {
        m_databasePath = outcome.path;
        m_integrityValid = outcome.verification.valid;
        m_integrityMessage = outcome.verification.message;
        // The member is set before fitActionColumn and render, since the first measures these rows
        // and the second puts their number in the heading.
        m_auditRows = outcome.rows;
        m_model->setRows(m_auditRows);
        fitActionColumn();
    } else {
        m_integrityValid = false;
        m_integrityMessage = QStringLiteral("Fehler beim Laden der Prüfdaten: ") + outcome.error;
    }
    m_isLoading = false;
    render();
    // Sent after render, so a listener finds the members and the widgets already up to date.
    emit loadFinished();
}

// Each way out of a backup or restore on which the screen still exists ends here, including cancel
// and failure. A new early return after m_isBusy was set must call it too, or the buttons stay
// disabled.
void GobdBackupScreen::finishAction() {
    m_isBusy = false;
    render();
    emit actionFinished();
}

// Asks for a folder, writes the backup on a worker, then reloads and reports the path.
void GobdBackupScreen::createBackup() {
    if (m_isBusy) return;
    // Set before the dialog opens, so a click handled while it is open returns at the guard above.
    m_isBusy = true;
    render();
    // The screen can be destroyed while the dialog is open. The pointer turns null then, and no
    // member may be touched afterwards.
    QPointer<GobdBackupScreen> self(this);
    std::optional<QString> folder;
    try {
        folder = PlatformServices::current().chooseFolder(this, QString());
    } catch (const std::exception& error) {
        if (self)
            MessageBar::showError(this,
                                  QStringLiteral("Backup fehlgeschlagen: ") + textFormOf(error));
    }
    if (!self) return;
    // Cancel, a blank path and a chooser that threw all end here, because folder is still empty
    // after an exception.
    if (!folder || folder->trimmed().isEmpty()) {
        finishAction();
        return;
    }

    DatabaseHelper* db = &database();
    // An empty error stands for success; the UI step decides by it alone.
    struct Outcome {
        QString path;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    const QString target = *folder;
    runInBackground(
        [db, outcome, target] {
            try {
                outcome->path = db->createDatabaseBackup(target);
            } catch (const std::exception& error) {
                outcome->error = textFormOf(error);
            } catch (...) {
                outcome->error = textFormOf(std::current_exception());
            }
        },
        [this, outcome] {
            if (!outcome->error.isEmpty()) {
                MessageBar::showError(this,
                                      QStringLiteral("Backup fehlgeschlagen: ") + outcome->error);
                finishAction();
                return;
            }
            // The reload comes before the success message, and the buttons are released only in
            // its follow-up step. The audit rows on screen are thus read after the backup was
            // made.
            loadData([this, outcome] {
                MessageBar::showWithColor(this, QStringLiteral("Backup erstellt: ") + outcome->path,
                                          kGreen);
                finishAction();
            });
        });
}

// Runs in the order choose, check the ending, confirm, replace, reload. Nothing touches the
// database before the user has confirmed.
void GobdBackupScreen::restoreBackup() {
    if (m_isBusy) return;
    m_isBusy = true;
    render();
    QPointer<GobdBackupScreen> self(this);
    std::optional<QString> chosen;
    try {
        chosen = PlatformServices::current().openFile(
            this, QStringLiteral("Sicherungsdatei (.db) auswählen"), {QStringLiteral("db")});
    } catch (const std::exception& error) {
        if (self) {
            MessageBar::showError(
                this, QStringLiteral("Wiederherstellung fehlgeschlagen: ") + textFormOf(error));
        }
    }
    if (!self) return;
    if (!chosen || chosen->trimmed().isEmpty()) {
        finishAction();
        return;
    }
    const QString path = *chosen;
    // Tests the chosen name itself and ignores case: "Books.DB" has the suffix "DB" and passes as
    // ".db", while "books.db.zip" has the suffix "zip" and is refused.
    if (QLatin1Char('.') + QFileInfo(path).suffix().toLower() != QLatin1String(".db")) {
        MessageBar::showError(
            this, QStringLiteral(
                      "Bitte wählen Sie eine gültige Sicherungsdatei mit der Endung .db aus."));
        finishAction();
        return;
    }
    const bool confirmed = ConfirmDialog::ask(
        this, QStringLiteral("Datenbank aus Backup wiederherstellen?"),
        QStringLiteral("Die aktuelle lokale SQLite-Datenbank wird durch die ausgewählte Sicherung "
                       "ersetzt:\n\n%1\n\nMöchten Sie fortfahren?")
            .arg(QFileInfo(path).fileName()),
        QStringLiteral("Wiederherstellen"), ConfirmStyle{kRed, Symbol::Warning});
    // Checked a second time, since the confirmation is another dialog during which the screen can
    // go away.
    if (!self) return;
    if (!confirmed) {
        finishAction();
        return;
    }

    DatabaseHelper* db = &database();
    auto error = std::make_shared<QString>();
    // Copied while the screen still exists, because the last callback below runs after it is gone
    // and cannot ask args() any more.
    const std::function<void()> reloadWindow = args().onDataChanged;
    runInBackground(
        [db, error, path] {
            try {
                // Replaces the database on the worker; an exception ends up in the shared text,
                // and an empty text lets the UI step go on.
                db->restoreDatabaseFromFile(path);
            } catch (const std::exception& failure) {
                *error = textFormOf(failure);
            } catch (...) {
                *error = textFormOf(std::current_exception());
            }
        },
        [this, error] {
            if (!error->isEmpty()) {
                MessageBar::showError(
                    this, QStringLiteral("Wiederherstellung fehlgeschlagen: ") + *error);
                finishAction();
                return;
            }
            // The restored database may hold entirely different rows, so the screen re-reads its
            // own data first, then announces the change, and frees the buttons last.
            loadData([this] {
                notifyDataChanged();
                MessageBar::showWithColor(
                    this, QStringLiteral("Datenbank erfolgreich aus Backup wiederhergestellt."),
                    kGreen);
                finishAction();
            });
        },
        [error, reloadWindow] {
            // The screen is gone, but the window must still show the restored books.
            if (error->isEmpty() && reloadWindow) reloadWindow();
        });
}

}  // namespace kassolto
