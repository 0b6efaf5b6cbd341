/*
 * Builds the tab that turns a CSV file into journal entries, and keeps its widgets in step with
 * the import state owned by the screen. Control runs in one circle: a user choice changes that
 * state or reparses the file, and refresh() then redraws the widgets from it. parseCsvFile() fills
 * headers, rows and a detected column mapping; executeImport() copies the settings and rows, books
 * them in the background and reports back. Templates save and restore delimiter, mapping and
 * default accounts. Since refresh() itself changes widgets, a flag keeps those changes from being
 * taken for user input.
 */
#include "screens/import_export_csv_tab.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/import_export_screen.h"
#include "services/data_exchange_import.h"
#include "services/file_text.h"
#include "services/money_accounts.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/confirm_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/plain_tool_tip.h"
#include "widgets/platform_services.h"
#include "widgets/screen_parts.h"

namespace kassolto {

namespace {

QLabel* heading(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Stacks a caption above the field. The layout reparents both to the returned box, so the caller
// only has to place that box.
QWidget* labelled(const QString& label, QWidget* field) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label);
    caption->setStyleSheet(themed(QStringLiteral("color: @caption;")));
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

// The limit counts the ellipsis: with max 32, a text of 40 characters becomes its first 31 plus
// "…", while one of exactly 32 stays whole.
QString elided(const QString& text, int max) {
    return text.size() > max ? text.left(max - 1) + QStringLiteral("…") : text;
}

}  // namespace

// Creates the widgets once and wires them to the state. Values that depend on the state, such as
// column choices, account lists and card visibility, are left to refresh().
ImportExportCsvTab::ImportExportCsvTab(ImportExportScreen& screen) : m_screen(screen) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);

    // Card 1: the file.
    auto* fileCard = card();
    auto* fileColumn = new QVBoxLayout(fileCard);
    fileColumn->setContentsMargins(20, 18, 20, 18);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral(
                       "Schritt 1: CSV-Datei aus Warenwirtschaft, Online-Shop oder Marktplatz laden")),
                   1);
    top->addSpacing(12);
    m_templateBox = new QComboBox;
    m_templateBox->setObjectName(QStringLiteral("templateBox"));
    m_templateBox->setMinimumWidth(220);
    m_templateLabel = new QLabel(QStringLiteral("Gespeicherte Vorlage laden"));
    top->addWidget(m_templateLabel);
    top->addWidget(m_templateBox);
    // The name is taken from the item text, because refresh() adds the templates without item
    // data.
    connect(m_templateBox, &QComboBox::activated, this, [this](int index) {
        if (!m_refreshing && index >= 0) applyTemplate(m_templateBox->itemText(index));
    });
    auto* pick = new QPushButton(QStringLiteral("CSV-Datei auswählen…"));
    pick->setObjectName(QStringLiteral("pickCsvButton"));
    connect(pick, &QPushButton::clicked, this, [this] { pickCsvFile(); });
    top->addWidget(pick);
    fileColumn->addLayout(top);
    auto* hint = new QLabel(QStringLiteral(
        "Kompatibel mit CSV-Exporten aus gängigen Warenwirtschafts-, Shop- und "
        "Verkaufsplattformen:\n• Warenwirtschaft & ERP: JTL-Wawi (JTL-Ameise), Billbee, weclapp, "
        "Lexware, Sage\n• Online-Shops & Marktplätze: Shopify, WooCommerce, Shopware, Amazon "
        "Seller, eBay, Kaufland, Etsy\n• Zahlungsdienstleister & Tabellen: PayPal, Stripe, SumUp, "
        "Bankauszüge sowie eigene Excel- / CSV-Listen"));
    hint->setWordWrap(true);
    hint->setStyleSheet(
        themed(QStringLiteral("border: 1px solid @outline; border-radius: 8px; padding: 10px; "
                              "color: @onSurfaceVariant;")));
    fileColumn->addWidget(hint);
    auto* statusRow = new QHBoxLayout;
    m_fileStatus = new QLabel;
    m_fileStatus->setObjectName(QStringLiteral("csvFileStatus"));
    statusRow->addWidget(m_fileStatus, 1);
    m_delimiterBox = new QComboBox;
    m_delimiterBox->setObjectName(QStringLiteral("delimiterBox"));
    m_delimiterBox->addItem(QStringLiteral("Semikolon (;)"), QStringLiteral(";"));
    m_delimiterBox->addItem(QStringLiteral("Komma (,)"), QStringLiteral(","));
    m_delimiterBox->addItem(QStringLiteral("Tabulator"), QStringLiteral("\t"));
    // Passing the item data forces this delimiter on the reparse. With no file loaded there is
    // nothing to read again.
    connect(m_delimiterBox, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing || !m_screen.state().csvFilePath) return;
        parseCsvFile(*m_screen.state().csvFilePath, m_delimiterBox->itemData(index).toString());
    });
    statusRow->addWidget(new QLabel(QStringLiteral("Trennzeichen")));
    statusRow->addWidget(m_delimiterBox);
    m_headerChip = new QCheckBox(QStringLiteral("Erste Zeile enthält Spaltennamen"));
    m_headerChip->setObjectName(QStringLiteral("headerChip"));
    // toggled also fires when refresh() calls setChecked(), so without the guard each redraw that
    // changes the tick would parse the file again. The new value is stored first because
    // parseCsvFile() reads hasHeaderRow from the state, and the current delimiter is handed on so
    // that it survives the reparse.
    connect(m_headerChip, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing) return;
        m_screen.state().hasHeaderRow = on;
        if (m_screen.state().csvFilePath)
            parseCsvFile(*m_screen.state().csvFilePath, m_screen.state().delimiter);
    });
    statusRow->addWidget(m_headerChip);
    fileColumn->addLayout(statusRow);
    column->addWidget(fileCard);

    // Card 2: mapping and default postings.
    m_mappingCard = card();
    auto* mapColumn = new QVBoxLayout(m_mappingCard);
    mapColumn->setContentsMargins(20, 18, 20, 18);
    auto* mapTop = new QHBoxLayout;
    mapTop->addWidget(heading(QStringLiteral("Schritt 2: CSV-Spalten den Buchungsfeldern zuordnen")), 1);
    auto* save = new QPushButton(QStringLiteral("Zuordnung als Vorlage speichern"));
    save->setObjectName(QStringLiteral("saveTemplateButton"));
    save->setProperty(AppTheme::kOutlinedProperty, true);
    connect(save, &QPushButton::clicked, this, [this] { saveCurrentTemplate(); });
    mapTop->addWidget(save);
    mapColumn->addLayout(mapTop);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // The dropdowns keep pointers to the members of this mapping object. It has to stay at the
    // same address for as long as they exist; new mappings are therefore assigned into it, which
    // keeps the pointers valid.
    csv::ColumnMapping& m = m_screen.state().mapping;
    const std::pair<const char*, int*> fields[] = {
        {"Buchungsdatum *", &m.date},
        {"Beleg- / Rechnungs-Nr.", &m.docNumber},
        {"Buchungstext / Kunde *", &m.description},
        {"Bruttobetrag (€) *", &m.grossAmount},
        {"Nettobetrag (€) (optional)", &m.netAmount},
        {"USt-Satz (%) (optional)", &m.taxRate},
        {"Soll/Haben-Kennzeichen", &m.direction},
        {"Sachkonto / Gegenkonto", &m.counterAccount},
    };
    int i = 0;
    for (const auto& [label, field] : fields) {
        // Four fields to a line: i = 5 lands in row 1, column 1. The same counter makes the object
        // names, mapping0 to mapping7.
        grid->addWidget(labelled(QString::fromUtf8(label),
                                 mappingDropdown(QString::fromUtf8(label), field,
                                                 QStringLiteral("mapping%1").arg(i))),
                        i / 4, i % 4);
        ++i;
    }
    mapColumn->addLayout(grid);
    mapColumn->addWidget(heading(QStringLiteral("Schritt 3: Standard-Kontierung für importierte Zeilen")));
    auto* defaults = new QGridLayout;
    defaults->setHorizontalSpacing(12);
    m_modeBox = new QComboBox;
    m_modeBox->setObjectName(QStringLiteral("importModeBox"));
    m_modeBox->addItem(QStringLiteral("Automatisch (+ Einnahme / - Ausgabe)"), QStringLiteral("AUTO_SIGN"));
    m_modeBox->addItem(QStringLiteral("Alle Zeilen als Einnahme (z. B. Shop-Verkäufe)"), QStringLiteral("ONLY_INCOME"));
    m_modeBox->addItem(QStringLiteral("Alle Zeilen als Ausgabe (z. B. Einkauf)"), QStringLiteral("ONLY_EXPENSE"));
    // This choice and the three below go straight into the state, where executeImport() and
    // saveCurrentTemplate() pick them up. No refresh is needed, as no other widget here depends on
    // them.
    connect(m_modeBox, &QComboBox::activated, this, [this](int index) {
        m_screen.state().importMode = m_modeBox->itemData(index).toString();
    });
    m_channelBox = new QComboBox;
    m_channelBox->setObjectName(QStringLiteral("channelBox"));
    // The order matters: refreshMapping() rewrites these two labels by index, 0 for BANK and 1 for
    // CASH, with the account numbers in force. The numbers given here last only until then.
    m_channelBox->addItem(QStringLiteral("Bank (1200)"), QStringLiteral("BANK"));
    m_channelBox->addItem(QStringLiteral("Kasse (1000)"), QStringLiteral("CASH"));
    connect(m_channelBox, &QComboBox::activated, this, [this](int index) {
        m_screen.state().defaultChannel = m_channelBox->itemData(index).toString();
    });
    m_incomeBox = new QComboBox;
    m_incomeBox->setObjectName(QStringLiteral("incomeAccountBox"));
    connect(m_incomeBox, &QComboBox::activated, this, [this](int index) {
        m_screen.state().defaultIncomeAccount = m_incomeBox->itemData(index).toString();
    });
    m_expenseBox = new QComboBox;
    m_expenseBox->setObjectName(QStringLiteral("expenseAccountBox"));
    connect(m_expenseBox, &QComboBox::activated, this, [this](int index) {
        m_screen.state().defaultExpenseAccount = m_expenseBox->itemData(index).toString();
    });
    defaults->addWidget(labelled(QStringLiteral("Richtung (Einnahme / Ausgabe)"), m_modeBox), 0, 0);
    defaults->addWidget(labelled(QStringLiteral("Finanzkonto"), m_channelBox), 0, 1);
    defaults->addWidget(labelled(QStringLiteral("Standard-Erlöskonto"), m_incomeBox), 0, 2);
    defaults->addWidget(labelled(QStringLiteral("Standard-Aufwandskonto"), m_expenseBox), 0, 3);
    mapColumn->addLayout(defaults);
    auto* importRow = new QHBoxLayout;
    importRow->addStretch(1);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("importProgress"));
    // Shows value and maximum, for example "120 von 400". The value is a data row number, not a
    // count of booked entries.
    m_progress->setFormat(QStringLiteral("%v von %m"));
    m_progress->setMinimumWidth(200);
    importRow->addWidget(m_progress);
    m_importButton = new QPushButton;
    m_importButton->setObjectName(QStringLiteral("importButton"));
    connect(m_importButton, &QPushButton::clicked, this, [this] { executeImport(); });
    importRow->addWidget(m_importButton);
    mapColumn->addLayout(importRow);
    column->addWidget(m_mappingCard);

    // Card 3: preview.
    m_previewCard = card();
    auto* previewColumn = new QVBoxLayout(m_previewCard);
    previewColumn->setContentsMargins(20, 18, 20, 18);
    previewColumn->addWidget(heading(QStringLiteral("Datenvorschau (erste 8 Zeilen der CSV-Datei)")));
    m_preview = new QTableWidget;
    m_preview->setObjectName(QStringLiteral("csvPreview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_preview->setMinimumHeight(260);
    QFont headerFont = m_preview->horizontalHeader()->font();
    headerFont.setBold(true);
    m_preview->horizontalHeader()->setFont(headerFont);
    previewColumn->addWidget(m_preview);
    column->addWidget(m_previewCard);
    column->addStretch(1);
    // Long column and account names must not widen the tab beyond the window.
    for (auto* box : content->findChildren<QComboBox*>()) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
    }
}

// Creates a box that writes the chosen column index directly through the field pointer. It starts
// without items; the pair stored in m_mappingBoxes lets refreshMapping() fill it and select the
// field's current value.
QComboBox* ImportExportCsvTab::mappingDropdown(const QString&, int* field,
                                               const QString& objectName) {
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    connect(box, &QComboBox::activated, this, [box, field](int index) {
        *field = box->itemData(index).toInt();
    });
    m_mappingBoxes.emplace_back(box, field);
    return box;
}

// Rebuilds the column choices and the default posting boxes from the state. The boxes report
// through activated, which fires only on user action, so clearing and selecting here does not
// write back into the state.
void ImportExportCsvTab::refreshMapping() {
    const ImportExportState& s = m_screen.state();
    for (auto& [box, field] : m_mappingBoxes) {
        box->clear();
        // Item data is the zero-based column index, with -1 for "not mapped". The label counts
        // from one: column 0 reads "Spalte 1: …" and sits at box index 1, behind this entry.
        box->addItem(QStringLiteral("— Nicht zuordnen —"), -1);
        for (qsizetype i = 0; i < s.csvHeaders.size(); ++i)
            box->addItem(QStringLiteral("Spalte %1: ").arg(i + 1) + elided(s.csvHeaders.at(i), 32),
                         static_cast<int>(i));
        // findData() gives -1 when no item carries the value, for instance an index beyond the
        // last header; the box then shows the "not mapped" entry.
        const int at = box->findData(*field);
        box->setCurrentIndex(at < 0 ? 0 : at);
    }
    // A mode that is not in the list yields -1, which max() turns into the first entry, so the box
    // is not left blank.
    m_modeBox->setCurrentIndex(std::max(0, m_modeBox->findData(s.importMode)));
    // The labels name the account the import books on.
    const auto account = [&s](const char* channel) {
        return MoneyAccounts::number(s.accounts, QString::fromLatin1(channel),
                                     s.settings.chartOfAccounts);
    };
    m_channelBox->setItemText(0, QStringLiteral("Bank (%1)").arg(account("BANK")));
    m_channelBox->setItemText(1, QStringLiteral("Kasse (%1)").arg(account("CASH")));
    m_channelBox->setCurrentIndex(std::max(0, m_channelBox->findData(s.defaultChannel)));
    // Both account boxes are filled the same way, each with the accounts of its own type. The
    // account number is the item data, and that is what the state stores.
    for (auto [box, type, current] :
         {std::tuple{m_incomeBox, QStringLiteral("REVENUE"), s.defaultIncomeAccount},
          std::tuple{m_expenseBox, QStringLiteral("EXPENSE"), s.defaultExpenseAccount}}) {
        box->clear();
        for (const AccountItem& a : s.accounts) {
            if (a.accountType == type)
                box->addItem(a.accountNumber + QStringLiteral(" – ") + a.name, a.accountNumber);
        }
        // There is no fallback to the first entry here: if the stored account is not listed, the
        // index is -1 and the box stays blank instead of showing an account the state does not
        // hold.
        box->setCurrentIndex(box->findData(current));
    }
}

// Redraws the whole tab from the state and can be called at any time from the UI thread.
// m_refreshing stays set from start to end so that handlers ignore the changes made here; an early
// return added in between would leave them switched off.
void ImportExportCsvTab::refresh() {
    m_refreshing = true;
    const ImportExportState& s = m_screen.state();
    m_templateBox->clear();
    for (auto it = s.templates.begin(); it != s.templates.end(); ++it)
        m_templateBox->addItem(QString::fromStdString(it.key()));
    // Adding the first item to an empty combo box selects it. Without a selected template the
    // index is therefore set to -1, or the first template would look as if it were in use.
    m_templateBox->setCurrentIndex(s.selectedTemplate ? m_templateBox->findText(*s.selectedTemplate) : -1);
    m_templateBox->setVisible(!s.templates.empty());
    m_templateLabel->setVisible(!s.templates.empty());
    m_fileStatus->setText(
        s.csvFilePath ? QStringLiteral("Geladen: %1 (%2 Datenzeilen, %3 Spalten)")
                            .arg(QFileInfo(*s.csvFilePath).fileName())
                            .arg(s.csvRows.size())
                            .arg(s.csvHeaders.size())
                      : QStringLiteral("Keine Datei gewählt."));
    m_delimiterBox->setCurrentIndex(std::max(0, m_delimiterBox->findData(s.delimiter)));
    m_headerChip->setChecked(s.hasHeaderRow);
    // The headers decide whether the mapping and preview cards appear, so both stay hidden until a
    // parse has delivered columns.
    const bool loaded = !s.csvHeaders.isEmpty();
    m_mappingCard->setVisible(loaded);
    m_previewCard->setVisible(loaded);
    refreshMapping();
    m_importButton->setText(s.isImporting ? QStringLiteral("Import läuft…")
                                          : QStringLiteral("%1 Zeilen jetzt ins Journal importieren")
                                                .arg(s.csvRows.size()));
    m_importButton->setEnabled(!s.isImporting);
    m_progress->setVisible(s.isImporting);

    // clear() drops items and header texts but keeps the table's dimensions, which is why column
    // and row counts are set anew. The columns must exist before their labels are assigned.
    m_preview->clear();
    m_preview->setColumnCount(static_cast<int>(s.csvHeaders.size()));
    QStringList headerLabels;
    for (const QString& header : s.csvHeaders) headerLabels << csv::previewCellText(header);
    m_preview->setHorizontalHeaderLabels(headerLabels);
    // With 3 rows loaded the table gets 3 lines, with 500 it gets 8. The full row count appears in
    // the file status and on the import button.
    const int shown = static_cast<int>(std::min<size_t>(8, s.csvRows.size()));
    m_preview->setRowCount(shown);
    for (int r = 0; r < shown; ++r) {
        const QStringList& row = s.csvRows[static_cast<size_t>(r)];
        // Rows may differ in length from the header. With 5 headers, a row of 7 cells shows its
        // first 5, and a row of 3 leaves the last two cells empty.
        for (qsizetype c = 0; c < row.size() && c < s.csvHeaders.size(); ++c) {
            auto* item = new QTableWidgetItem(csv::previewCellText(row.at(c)));
            item->setToolTip(plainToolTip(csv::previewToolTip(row.at(c))));
            m_preview->setItem(r, static_cast<int>(c), item);
        }
    }
    m_refreshing = false;
}

void ImportExportCsvTab::pickCsvFile() {
    const auto path = PlatformServices::current().openFile(
        this, QStringLiteral("CSV-Datei auswählen (Warenwirtschaft, Online-Shop, Marktplatz oder Bank)"),
        {QStringLiteral("csv"), QStringLiteral("txt")});
    if (path) parseCsvFile(*path);
}

// Reads the file and replaces the loaded table. Both early returns come before the assignments, so
// a file that cannot be read or split leaves the previous table, mapping and load number as they
// were. When called from the delimiter or header controls, path refers to csvFilePath itself, and
// the assignment below leaves it unchanged.
void ImportExportCsvTab::parseCsvFile(const QString& path, std::optional<QString> forcedDelimiter) {
    const std::optional<QString> read = readImportText(this, path);
    if (!read) return;
    const QString& text = *read;
    ImportExportState& s = m_screen.state();
    const auto table = csv::readCsvTable(text, s.hasHeaderRow, forcedDelimiter);
    if (!table) return;
    s.csvFilePath = path;
    s.delimiter = table->delimiter;
    s.csvHeaders = table->headers;
    s.csvRows = table->rows;
    // Each successful parse gets a new number, even for the same file with another delimiter.
    // executeImport() compares it with the last imported number to recognise rows that were
    // already booked.
    ++s.csvLoad;
    // Detection needs the new headers, so it follows their assignment. It replaces column choices
    // made by hand, as their indexes belonged to the previous table.
    s.mapping = csv::autoDetectColumns(s.csvHeaders);
    refresh();
}

// Checks the preconditions, freezes all inputs, then hands over two functions: one plans and books
// without using the tab's state, the other takes the result back into the tab.
void ImportExportCsvTab::executeImport() {
    ImportExportState& s = m_screen.state();
    if (s.csvRows.empty() || s.isImporting) return;
    // A negative index means the column is not mapped. Gross or net alone is enough; only when
    // both are missing is the import refused.
    if (s.mapping.grossAmount < 0 && s.mapping.netAmount < 0) {
        MessageBar::showError(this, QStringLiteral("Bitte mindestens eine Betragsspalte (Brutto oder Netto) zuordnen."));
        return;
    }
    // The rows stay after an import; a second click must not book them twice unasked.
    if (s.csvImportedLoad == s.csvLoad) {
        // Events keep running while the question is open, so the tab may be gone or an import
        // under way by the time it is answered. self is tested first because s belongs to the
        // screen and must not be read once the tab no longer exists.
        QPointer<ImportExportCsvTab> self(this);
        const bool again = ConfirmDialog::ask(
            this, QStringLiteral("CSV-Import wiederholen?"),
            QStringLiteral("Diese Zeilen wurden bereits importiert. Noch einmal buchen?"),
            QStringLiteral("Noch einmal buchen"),
            ConfirmStyle{AppTheme::color(AppTheme::kError), std::nullopt});
        if (!self || !again || s.isImporting) return;
    }
    // Set before refresh(), which then disables the button and shows the progress bar. The
    // completion function clears it on success and on error alike.
    s.isImporting = true;
    m_progress->setRange(0, static_cast<int>(s.csvRows.size()));
    m_progress->setValue(0);
    refresh();

    // Everything the import uses, as it stands now.
    dataexchange::ImportOptions options;
    options.mapping = s.mapping;
    options.importMode = s.importMode;
    options.channel = s.defaultChannel;
    // Uses the same lookup as the labels in refreshMapping(), so the account shown is the account
    // booked on.
    options.moneyAccount =
        MoneyAccounts::number(s.accounts, s.defaultChannel, s.settings.chartOfAccounts);
    options.defaultIncomeAccount = s.defaultIncomeAccount;
    options.defaultExpenseAccount = s.defaultExpenseAccount;
    options.defaultTaxRate = s.defaultTaxRate;
    options.smallBusiness = s.settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    options.fileName = s.csvFilePath ? QFileInfo(*s.csvFilePath).fileName() : QString();
    options.fiscalYear = m_screen.fiscalYear();
    options.today = m_screen.database().clock().today();
    options.createdAt = m_screen.database().clock().timestamp();
    // The background work gets its own copy of the rows, because parseCsvFile() may replace those
    // in the state while the import is running.
    auto rows = std::make_shared<std::vector<QStringList>>(s.csvRows);
    // Remembers which load is being imported. If load 4 is running and the user opens another file
    // as load 5, completion marks 4 as done, and importing 5 does not bring up the repeat
    // question.
    const int load = s.csvLoad;

    struct Outcome {
        int imported = 0;
        int skipped = 0;
        int shortened = 0;
        QString error;
    };
    // Shared by both functions, since this method returns before they have finished: the work
    // fills it in and the completion reads it.
    auto outcome = std::make_shared<Outcome>();
    DatabaseHelper* db = &m_screen.database();
    QPointer<QProgressBar> progress(m_progress);
    m_screen.runInBackground(
        [db, rows, options, outcome, progress] {
            const dataexchange::ImportPlan plan = dataexchange::planCsvImport(*rows, options);
            outcome->skipped = plan.skipped;
            outcome->shortened = plan.shortenedTexts;
            // Stays -1 unless the import call reports the index of an entry, so an exception
            // without such an index can be told apart.
            int failed = -1;
            try {
                outcome->imported = db->importJournalEntries(
                    plan.entries,
                    [progress, &plan](int done, int total) {
                        // About a hundred steps, so a large file does not flood the UI thread.
                        if (done != total && done % std::max(1, total / 100) != 0) return;
                        // done counts from one, hence the minus one. Skipped rows have no entry,
                        // so the entry number is translated to its data row to match a bar whose
                        // range covers all rows.
                        const int row = plan.dataRowNumbers[static_cast<size_t>(done - 1)];
                        // Widgets may be changed only in the UI thread, so the update is queued
                        // there. It carries the row number by value, because plan may be gone when
                        // it runs, and checks again that the bar still exists.
                        QMetaObject::invokeMethod(
                            progress, [progress, row] {
                                if (progress) progress->setValue(row);
                            },
                            Qt::QueuedConnection);
                    },
                    &failed);
            } catch (const std::exception& error) {
                // Turns the failed entry's index into a data row for the message. The bounds check
                // also covers an index that was never set; the message then names row 0.
                const int row = failed >= 0 && static_cast<size_t>(failed) < plan.dataRowNumbers.size()
                                    ? plan.dataRowNumbers[static_cast<size_t>(failed)]
                                    : 0;
                outcome->error =
                    QStringLiteral("Fehler beim CSV-Import: ") + textFormOf(error) +
                    QStringLiteral(" (Datenzeile %1; es wurde keine Buchung importiert.)").arg(row);
            }
        },
        [this, outcome, load] {
            // Cleared before either refresh(), or the button would stay disabled.
            m_screen.state().isImporting = false;
            if (!outcome->error.isEmpty()) {
                MessageBar::showError(this, outcome->error);
                refresh();
                emit m_screen.actionFinished();
                return;
            }
            // Set only on success. After an error the same rows can be imported again without the
            // repeat question.
            m_screen.state().csvImportedLoad = load;
            MessageBar::showSuccess(this, QStringLiteral("CSV-Import abgeschlossen: %1 Buchung(en) importiert (%2 übersprungen%3).")
                                              .arg(outcome->imported)
                                              .arg(outcome->skipped)
                                              .arg(dataexchange::shortenedTextsNote(
                                                  outcome->shortened, QStringLiteral(", "))));
            refresh();
            m_screen.notifyDataChangedPublic();
            // After a success actionFinished waits until the data has been reloaded; in the error
            // branch it is emitted at once.
            m_screen.loadInitialData([this](bool) { emit m_screen.actionFinished(); }, false);
        });
}

// Returns nothing on cancel, but may return an empty text, which the caller has to handle. If
// m_prompt is set, it answers in place of the dialog.
std::optional<QString> ImportExportCsvTab::askTemplateName(const QString& initial) {
    if (m_prompt) return m_prompt(initial);
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("CSV-Feldzuordnung als Vorlage speichern"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Vorlagenname (z. B. JTL-Wawi, Shopify, Amazon, PayPal CSV)")));
    auto* edit = new QLineEdit(initial);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->text();
}

// Stores the current settings under the entered name; an existing template of that name is
// overwritten. A name that is empty after trimming ends the call without a message.
void ImportExportCsvTab::saveCurrentTemplate() {
    ImportExportState& s = m_screen.state();
    const auto answer =
        askTemplateName(s.selectedTemplate ? *s.selectedTemplate : QStringLiteral("Massenimport / Shop CSV"));
    if (!answer) return;
    const QString name = csv::trimCsv(*answer);
    if (name.isEmpty()) return;
    dataexchange::TemplateFields f;
    f.delimiter = s.delimiter;
    f.hasHeaderRow = s.hasHeaderRow;
    f.mapping = s.mapping;
    f.importMode = s.importMode;
    f.defaultChannel = s.defaultChannel;
    f.defaultIncomeAccount = s.defaultIncomeAccount;
    f.defaultExpenseAccount = s.defaultExpenseAccount;
    f.defaultTaxRate = s.defaultTaxRate;
    s.templates[name.toStdString()] = dataexchange::templateToJson(f);
    try {
        // Writes the whole set of templates, not just the new one. The name becomes the selected
        // template only after the write has succeeded.
        filetext::writeFileAtomically(m_screen.templateFilePath(),
                                      dataexchange::serializeTemplates(s.templates));
    } catch (const std::exception& error) {
        MessageBar::showError(
            this, QStringLiteral("Vorlage konnte nicht gespeichert werden: ") + textFormOf(error));
        refresh();
        return;
    }
    s.selectedTemplate = name;
    MessageBar::showInfo(this, QStringLiteral("Import-Vorlage „") + name + QStringLiteral("“ gespeichert."));
    refresh();
}

// Loads a template into the state. An unknown name, or an entry that is not a JSON object, changes
// nothing.
void ImportExportCsvTab::applyTemplate(const QString& name) {
    ImportExportState& s = m_screen.state();
    const auto it = s.templates.find(name.toStdString());
    if (it == s.templates.end() || !it->is_object()) return;
    s.selectedTemplate = name;
    // Starts from the current settings, so a field that applyTemplateJson() leaves alone keeps its
    // present value when everything is copied back.
    dataexchange::TemplateFields f;
    f.delimiter = s.delimiter;
    f.hasHeaderRow = s.hasHeaderRow;
    f.mapping = s.mapping;
    f.importMode = s.importMode;
    f.defaultChannel = s.defaultChannel;
    f.defaultIncomeAccount = s.defaultIncomeAccount;
    f.defaultExpenseAccount = s.defaultExpenseAccount;
    f.defaultTaxRate = s.defaultTaxRate;
    // The column count goes along because a template's column indexes may come from a file with a
    // different number of columns.
    dataexchange::applyTemplateJson(*it, static_cast<int>(s.csvHeaders.size()), f);
    s.delimiter = f.delimiter;
    s.hasHeaderRow = f.hasHeaderRow;
    s.mapping = f.mapping;
    s.importMode = f.importMode;
    s.defaultChannel = f.defaultChannel;
    s.defaultIncomeAccount = f.defaultIncomeAccount;
    s.defaultExpenseAccount = f.defaultExpenseAccount;
    s.defaultTaxRate = f.defaultTaxRate;
    refresh();
}

}  // namespace kassolto
