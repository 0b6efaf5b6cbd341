/*
 * Shows the quotes, outgoing and incoming invoices of a fiscal year as key figure cards above a
 * filterable, sortable table. loadData() copies settings, design, documents and contacts from the
 * database into members, and rebuild() derives the visible state from those copies. The filter
 * buttons, the search field and header clicks change m_filter and call rebuild(), so they do not
 * read the documents again. Paths that store something run loadData() first and
 * notifyDataChanged() second. The editor, the import and the payment dialog can outlive the
 * screen, so a QPointer is checked after them before members are touched.
 */
#include "screens/invoices_screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "models/money.h"
#include "screens/dunning_dialog.h"
#include "screens/invoice_design_dialog.h"
#include "screens/invoice_editor_dialog.h"
#include "screens/invoice_import_flow.h"
#include "screens/invoice_letter_context.h"
#include "screens/invoice_table_delegate.h"
#include "screens/invoice_table_model.h"
#include "screens/pdf_preview_dialog.h"
#include "screens/reports_flow_layout.h"
#include "screens/xrechnung_view_dialog.h"
#include "services/money_accounts.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/kpi_metric_card.h"
#include "widgets/message_bar.h"

namespace kassolto {

namespace {

// The id is the button's position in the code list its group is read with, so button order and
// list order must agree. A QButtonGroup is exclusive by default, which keeps one segment checked
// at a time.
QPushButton* segment(const QString& text, QButtonGroup* group, int id, QLayout* layout) {
    auto* b = new QPushButton(text);
    b->setCheckable(true);
    b->setAccessibleName(text);
    b->setStyleSheet(
        themed(QStringLiteral("QPushButton{border:1px solid @outline;padding:4px "
                              "10px;background:white;color:@onSurfaceVariant;}"
                              "QPushButton:checked{background:@onPrimaryContainer;color:white;}")));
    group->addButton(b, id);
    layout->addWidget(b);
    return b;
}

}  // namespace

// Builds the widget tree once; later changes go through rebuild(). Widgets are made without a
// parent and get one when their layout or stack takes them in.
InvoicesScreen::InvoicesScreen(SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    // This label becomes page 0 of m_stack and the real page becomes page 1. loadData() switches
    // by these numbers, so the order of the addWidget() calls matters.
    auto* loadingLabel = new QLabel(QStringLiteral("…"));
    loadingLabel->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(loadingLabel);

    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    m_kpiRow = new QHBoxLayout;
    m_kpiRow->setSpacing(12);
    col->addLayout(m_kpiRow);

    // Both rows wrap instead of widening the window past 1280 px.
    auto* barHost = new QWidget;
    // The flow layouts belong to host widgets of their own, so a wrapped row grows in height
    // inside the column instead of forcing a minimum width on the page.
    auto* bar = new ReportsFlowLayout(barHost, 10);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* newInvoice = makeDialogButton(QStringLiteral("Neue Rechnung + XRechnung"),
                                        DialogButtonKind::Filled, Symbol::Add);
    auto* newQuote = makeDialogButton(QStringLiteral("Neues Angebot"), DialogButtonKind::Outlined,
                                      Symbol::RequestQuote);
    auto* design = makeDialogButton(QStringLiteral("Rechnungs-Design & Briefpapier"),
                                    DialogButtonKind::Outlined, Symbol::Palette);
    auto* import = makeDialogButton(QStringLiteral("E-Rechnung importieren (XML / ZUGFeRD)"),
                                    DialogButtonKind::Outlined, Symbol::Upload);
    for (QPushButton* b : {newInvoice, newQuote, design, import}) bar->addWidget(b);
    m_modeLabel = new QLabel;
    bar->addWidget(m_modeLabel);
    col->addWidget(barHost);
    connect(newInvoice, &QPushButton::clicked, this,
            [this] { openEditor(QStringLiteral("INVOICE")); });
    connect(newQuote, &QPushButton::clicked, this, [this] { openEditor(QStringLiteral("QUOTE")); });
    connect(import, &QPushButton::clicked, this, [this] { importEInvoice(); });
    connect(design, &QPushButton::clicked, this, [this] {
        // An empty result means nothing was saved and the current design stays. A saved design is
        // taken over directly, without a reload, because the list does not depend on it.
        if (const auto saved = openDesignSettingsDialog(this, letterContext())) {
            m_designConfig = *saved;
        }
    });

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("invoiceCard"));
    card->setStyleSheet(themed(QStringLiteral(
        "#invoiceCard{background:white;border:1px solid @outlineVariant;border-radius:10px;}")));
    auto* cardCol = new QVBoxLayout(card);
    auto* headHost = new QWidget;
    auto* head = new ReportsFlowLayout(headHost, 8);
    head->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel;
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_title->setFont(titleFont);
    head->addWidget(m_title);
    m_typeGroup = new QButtonGroup(this);
    m_statusGroup = new QButtonGroup(this);
    auto* typeHost = new QWidget;
    auto* typeRow = new QHBoxLayout(typeHost);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(0);
    // setChecked() does not emit idClicked, so preselecting a segment here does not call rebuild()
    // before the table exists.
    segment(QStringLiteral("Alle"), m_typeGroup, 0, typeRow)->setChecked(true);
    segment(QStringLiteral("Rechnungen"), m_typeGroup, 1, typeRow);
    segment(QStringLiteral("Angebote"), m_typeGroup, 2, typeRow);
    segment(QStringLiteral("Eingang"), m_typeGroup, 3, typeRow);
    auto* statusHost = new QWidget;
    auto* statusRow = new QHBoxLayout(statusHost);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(0);
    segment(QStringLiteral("Alle"), m_statusGroup, 0, statusRow)->setChecked(true);
    segment(QStringLiteral("Offen"), m_statusGroup, 1, statusRow);
    segment(QStringLiteral("Überfällig"), m_statusGroup, 2, statusRow);
    segment(QStringLiteral("Bezahlt"), m_statusGroup, 3, statusRow);
    head->addWidget(typeHost);
    head->addWidget(statusHost);
    m_search = new QLineEdit;
    m_search->setFixedWidth(210);
    m_search->setPlaceholderText(QStringLiteral("Nr., Kunde, Leitweg-ID..."));
    m_search->setAccessibleName(QStringLiteral("Suche"));
    m_search->addAction(symbolIcon(Symbol::Search, QColor(AppTheme::kHint), 16),
                        QLineEdit::LeadingPosition);
    head->addWidget(m_search);
    cardCol->addWidget(headHost);

    // Indexed by button id: id 2 in the type group is "Angebote" and gives "QUOTE". The lists are
    // static, so the lambdas can use them without a capture after the constructor has returned.
    static const QStringList typeCodes = {QStringLiteral("ALL"), QStringLiteral("INVOICE"),
                                          QStringLiteral("QUOTE"),
                                          QStringLiteral("INCOMING_INVOICE")};
    static const QStringList statusCodes = {QStringLiteral("ALL"), QStringLiteral("OPEN"),
                                            QStringLiteral("OVERDUE"), QStringLiteral("PAID")};
    connect(m_typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_filter.typeFilter = typeCodes.value(id);
        rebuild();
    });
    connect(m_statusGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_filter.statusFilter = statusCodes.value(id);
        rebuild();
    });
    // Runs on each change of the text, and surrounding blanks are cut off, so " 2024 " searches
    // for "2024".
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.search = text.trimmed();
        rebuild();
    });

    m_tableStack = new QStackedWidget;
    m_model = new InvoiceTableModel(this);
    m_table = new QTableView;
    m_table->setModel(m_model);
    m_table->setItemDelegate(new InvoiceTableDelegate(m_table));
    m_table->verticalHeader()->hide();
    // Fixed row height; the delegate paints chips and action icons into it.
    m_table->verticalHeader()->setDefaultSectionSize(44);
    m_table->setShowGrid(false);
    m_table->setStyleSheet(themed(QStringLiteral(
        "QTableView{border:none;} QTableView::item{border-bottom:1px solid @outlineVariant;}")));
    // Qt's own selection is off; the clicked document is remembered by id in the model instead,
    // see onCellClicked().
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    // Users cannot drag the columns, since applyColumnWidths() would overwrite their widths at the
    // next rebuild or resize.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setMouseTracking(true);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &InvoicesScreen::onHeaderClicked);
    // The clicked signal carries the cell but not the point. The cursor position is therefore
    // fetched and mapped to the viewport, the coordinate system visualRect() uses in
    // onCellClicked().
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        onCellClicked(index, m_table->viewport()->mapFromGlobal(QCursor::pos()));
    });
    m_empty = new QLabel(
        QStringLiteral("Keine Rechnungen, Angebote oder E-Rechnungen für diesen Filter vorhanden."));
    m_empty->setAlignment(Qt::AlignCenter);
    // Table is page 0 and the empty notice page 1, the numbers rebuild() switches by.
    m_tableStack->addWidget(m_table);
    m_tableStack->addWidget(m_empty);
    cardCol->addWidget(m_tableStack, 1);
    col->addWidget(card, 1);
    m_stack->addWidget(page);

    // Must stay last: a successful load runs rebuild(), which uses the model, title, mode label,
    // card row and table made above.
    loadData();
}

// Takes the date from the database's clock rather than from the system directly, so overdue checks
// and the payment date preset follow the same clock.
QDate InvoicesScreen::today() const { return database().clock().now().date(); }

// Shows the loading page, reads everything, then rebuilds. On failure m_loading stays true, which
// keeps the loading page up and turns rebuild() into a no-op until a later load succeeds.
bool InvoicesScreen::loadData() {
    m_loading = true;
    m_stack->setCurrentIndex(0);
    try {
        DatabaseHelper& db = database();
        // Read into locals first and moved into the members once all reads have succeeded. An
        // exception in the last read thus leaves the previous settings, design and documents
        // together instead of a mix of old and new.
        CompanySettings settings = db.getCompanySettings();
        InvoiceDesignConfig design = InvoiceDesignConfig::load(db.getAppDataDirectoryPath());
        std::vector<InvoiceRecord> invoices = db.getInvoices();
        std::vector<ContactRecord> contacts = db.getContacts();
        m_settings = std::move(settings);
        m_designConfig = std::move(design);
        m_invoices = std::move(invoices);
        m_contacts = std::move(contacts);
    } catch (const std::exception& e) {
        // The progress indicator stays; the failure is shown.
        showFailure(textFormOf(e));
        return false;
    }
    m_loading = false;
    m_stack->setCurrentIndex(1);
    rebuild();
    return true;
}

// The argument is not used. The year comes from fiscalYear() inside rebuild(), so that function
// must already return the new year when this one is called.
void InvoicesScreen::setFiscalYear(int) { loadData(); }

// The count is that of the filtered list, not of all documents: with 3 rows left for 2024 the
// title ends in "2024 (3)". rebuild() must therefore assign m_listed before it sets the title.
QString InvoicesScreen::titleText() const {
    return QStringLiteral("Rechnungen, Angebote & OPOS %1 (%2)")
        .arg(fiscalYear())
        .arg(m_listed.size());
}

// Single place where filter, sort order and loaded data turn into what is shown. Whoever changes
// m_filter or the loaded members has to call it afterwards.
void InvoicesScreen::rebuild() {
    // While loading, or after a failed load, the filter change is still kept in m_filter and takes
    // effect with the next successful load.
    if (m_loading) return;
    m_filter.fiscalYear = fiscalYear();
    // The same labels go to the filter and to the model, so searching and displaying work with the
    // same contact names.
    const ContactLabels labels(m_contacts);
    m_listed = InvoiceListRules::filtered(m_invoices, m_filter, labels, today());
    m_model->setRows(m_listed, labels, today());
    m_title->setText(titleText());
    m_tableStack->setCurrentIndex(m_listed.empty() ? 1 : 0);
    // Missing settings count as regular taxation here; only the stored code for § 19 switches the
    // text.
    m_modeLabel->setText(m_settings && m_settings->taxMode == QLatin1String("KLEINUNTERNEHMER_19")
                             ? QStringLiteral("Modus: § 19 UStG (0 % USt auf Rechnungen)")
                             : QStringLiteral("Modus: Regelbesteuerung (19 % / 7 %)"));
    rebuildKeyFigures();
    applyColumnWidths();
}

// Replaces the cards instead of updating them. The figures come from the whole year set of
// m_invoices, so the type, status and search filters do not change them.
void InvoicesScreen::rebuildKeyFigures() {
    while (QLayoutItem* item = m_kpiRow->takeAt(0)) {
        // A layout item does not own its widget. Both have to be deleted, and the widget first,
        // because it is reached through the item.
        delete item->widget();
        delete item;
    }
    const InvoiceKeyFigures k =
        InvoiceListRules::keyFigures(InvoiceListRules::yearSet(m_invoices, fiscalYear()), today());
    m_kpiRow->addWidget(new KpiMetricCard(
        QStringLiteral("Offene Forderungen (Kunden)"), AppFormat::eur(k.openReceivables),
        QColor(AppTheme::kOnPrimaryContainer), Symbol::TrendingDown));
    m_kpiRow->addWidget(new KpiMetricCard(QStringLiteral("Offene Verbindlichkeiten"),
                                          AppFormat::eur(k.openPayables),
                                          QColor(AppTheme::kAmberDark), Symbol::AccountBalance));
    // The card turns from the success to the error colour as soon as one item is overdue.
    m_kpiRow->addWidget(new KpiMetricCard(
        QStringLiteral("Überfällige Posten"), QString::number(k.overdueCount),
        k.overdueCount == 0 ? QColor(AppTheme::kSuccess) : QColor(AppTheme::kError),
        Symbol::Warning));
    m_kpiRow->addWidget(
        new KpiMetricCard(QStringLiteral("E-Rechnungen (EN 16931)"),
                          QString::number(k.einvoiceCount), QColor(AppTheme::kOnPrimaryContainer),
                          Symbol::CheckCircle, QStringLiteral("XRechnung 3.0 & ZUGFeRD")));
}

void InvoicesScreen::resizeEvent(QResizeEvent* event) {
    SectionScreen::resizeEvent(event);
    applyColumnWidths();
}

// Spreads spare width over the columns in proportion to their base widths. With the stack 1500 px
// wide, 1486 remain after the deduction, the factor is 1486 / 1359 = 1.093, and a base width of
// 100 becomes 109. Below 1373 px the factor stays at 1, so columns keep their base width and the
// horizontal scroll bar takes over.
void InvoicesScreen::applyColumnWidths() {
    const std::vector<double>& base = InvoiceListRules::baseColumnWidths();
    const double sum = 1359.0;
    const double width = std::max({double(m_tableStack->width()) - 14, 320.0, sum});
    for (int i = 0; i < InvoiceListRules::kColumnCount; ++i) {
        // Rounded down, so the columns together never exceed the computed width through rounding.
        m_table->setColumnWidth(i, int(base[size_t(i)] * (width / sum)));
    }
}

void InvoicesScreen::onHeaderClicked(int section) {
    // Column 9 holds the row actions and has no sort order.
    if (section == 9) return;
    // A second click on the same header reverses the direction; a click on another one starts
    // ascending. Clicking column 2, 2, 5 gives 2 ascending, 2 descending, 5 ascending, provided
    // another column was sorted before.
    if (m_filter.sortColumn == section) {
        m_filter.sortAscending = !m_filter.sortAscending;
    } else {
        m_filter.sortColumn = section;
        m_filter.sortAscending = true;
    }
    rebuild();
}

// A click anywhere in a row selects its document; in the action column it also runs the icon that
// was hit.
void InvoicesScreen::onCellClicked(const QModelIndex& index, const QPoint& pos) {
    if (!index.isValid()) return;
    // Copied on purpose. An action can end in loadData(), which replaces the model's rows, and a
    // reference into them would dangle while the action still uses it.
    const InvoiceRecord invoice = m_model->invoiceAt(index.row());
    m_model->setSelectedId(invoice.id);
    if (index.column() != 9) return;
    // The tooltips stand in the order of the icons, so the icon index found from the x position is
    // also the index into this list. A negative index means the click missed the icons.
    const QStringList tips = index.data(InvoiceTableModel::ActionsRole).toStringList();
    const int i = InvoiceTableDelegate::actionAt(m_table->visualRect(index), int(tips.size()),
                                                 pos.x());
    if (i >= 0) runAction(invoice, tips[i]);
}

// Bundles copies of the loaded data for the letter, PDF and dunning dialogs. Each call takes a new
// snapshot, so a design saved a moment ago is included.
InvoiceLetterContext InvoicesScreen::letterContext() const {
    InvoiceLetterContext c;
    c.db = &database();
    c.settings = m_settings;
    c.design = m_designConfig;
    c.contacts = m_contacts;
    c.invoices = m_invoices;
    c.fiscalYear = fiscalYear();
    // The loader captures the database pointer and not the screen, so it still works when the
    // screen is gone. The database itself must outlive the context.
    DatabaseHelper* db = &database();
    c.loadItems = [db](qint64 id) { return db->getInvoiceItems(id); };
    return c;
}

// The tooltip text is the key, so changing a tooltip's beginning in the model silently disconnects
// its action. A text that matches no branch does nothing. "Zahlungserinnerung" has to be tested
// before "Zahlung", because it starts with the same letters and would otherwise open the payment
// dialog.
void InvoicesScreen::runAction(const InvoiceRecord& invoice, const QString& tooltip) {
    if (tooltip.startsWith(QLatin1String("PDF"))) {
        // The callback opens the design dialog from within the preview and keeps a saved design
        // for the next letterContext().
        previewOrPrintInvoicePdf(this, letterContext(), invoice, [this] {
            if (const auto saved = openDesignSettingsDialog(this, letterContext())) {
                m_designConfig = *saved;
            }
        });
    } else if (tooltip.startsWith(QLatin1String("Zahlungserinnerung"))) {
        // The callback belongs to the dunning dialog and may run after the screen has been
        // destroyed, hence the guard.
        QPointer<InvoicesScreen> guard(this);
        openDunningDialog(this, letterContext(), invoice, [guard] {
            if (guard) guard->notifyDataChanged();
        });
    } else if (tooltip.startsWith(QLatin1String("Angebot"))) {
        convertQuote(invoice);
    } else if (tooltip.startsWith(QLatin1String("Zahlung"))) {
        recordPaymentDialog(invoice);
    } else if (tooltip.startsWith(QLatin1String("XRechnung"))) {
        showAndExportXRechnungDialog(this, letterContext(), invoice);
    }
}

// Does nothing for a document without an id, as it has no stored row to convert. On an error the
// message is shown and the list stays as it was.
void InvoicesScreen::convertQuote(const InvoiceRecord& invoice) {
    if (!invoice.id) return;
    try {
        database().convertQuoteToInvoice(*invoice.id);
    } catch (const std::exception& e) {
        showFailure(textFormOf(e));
        return;
    }
    loadData();
    notifyDataChanged();
}

// Asks for amount, date and channel and books the payment while the dialog is still open. Reload
// and notification follow after it has closed, and only when something was recorded.
void InvoicesScreen::recordPaymentDialog(const InvoiceRecord& invoice) {
    // The labels name the accounts the payment books on; read when the dialog opens.
    std::vector<AccountItem> accounts;
    QString chart;
    try {
        // The chart is read anew rather than taken from m_settings, and the same value selects the
        // accounts and the numbers shown in the channel list.
        chart = database().getCompanySettings().chartOfAccounts;
        accounts = database().getAccounts(chart);
    } catch (const std::exception& e) {
        showFailure(textFormOf(e));
        return;
    }
    QPointer<QDialog> dialog = new QDialog(this);
    // The dialog must survive its own closing, because it is deleted by hand after exec(). The
    // QPointer then turns null in just one case: its parent was destroyed meanwhile.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(QStringLiteral("Zahlung für %1 verbuchen").arg(invoice.invoiceNumber));
    dialog->setObjectName(QStringLiteral("paymentDialog"));
    dialog->setFixedWidth(420);
    auto* col = new QVBoxLayout(dialog);
    auto* heading = new QLabel(dialog->windowTitle());
    // Plain text keeps an invoice number with markup characters from being rendered as rich text.
    heading->setTextFormat(Qt::PlainText);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    col->addWidget(heading);
    auto* info = new QLabel(QStringLiteral("Offener Betrag: %1 (Brutto gesamt: %2)")
                                .arg(AppFormat::eur(invoice.openAmount()),
                                     AppFormat::eur(invoice.grossAmount)));
    info->setTextFormat(Qt::PlainText);
    col->addWidget(info);
    col->addWidget(new QLabel(QStringLiteral("Zahlbetrag Brutto (€)")));
    auto* amount = new QLineEdit(money::pointAmount(invoice.openAmount()));
    amount->setObjectName(QStringLiteral("paymentAmount"));
    amount->setAccessibleName(QStringLiteral("Zahlbetrag Brutto (€)"));
    col->addWidget(amount);
    // Holds the ISO date. The field's callback writes into it and the confirm handler reads it, so
    // no final read from the field is needed.
    auto date = std::make_shared<QString>(database().clock().today());
    auto* dateField = new GermanDatePickerField(QStringLiteral("Zahlungsdatum *"), *date,
                                                [date](const QString& iso) { *date = iso; });
    dateField->setObjectName(QStringLiteral("paymentDate"));
    col->addWidget(dateField);
    col->addWidget(new QLabel(QStringLiteral("Zahlweg")));
    auto* channel = new QComboBox;
    channel->setObjectName(QStringLiteral("paymentChannel"));
    channel->setAccessibleName(QStringLiteral("Zahlweg"));
    // The visible text names the account, while the item data carries the code that is booked
    // with.
    channel->addItem(QStringLiteral("Banküberweisung (%1)")
                         .arg(MoneyAccounts::number(accounts, QStringLiteral("BANK"), chart)),
                     QStringLiteral("BANK"));
    channel->addItem(QStringLiteral("Bar / Kasse (%1)")
                         .arg(MoneyAccounts::number(accounts, QStringLiteral("CASH"), chart)),
                     QStringLiteral("CASH"));
    col->addWidget(channel);
    auto* note = new QLabel(QStringLiteral(
        "Hinweis: Es wird automatisch ein entsprechender Buchungssatz im Journal / Kassenbuch "
        "erzeugt."));
    note->setWordWrap(true);
    note->setStyleSheet(themed(QStringLiteral("color:@hint;")));
    col->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = makeDialogButton(QStringLiteral("Abbrechen"), DialogButtonKind::Text);
    auto* confirm = makeDialogButton(QStringLiteral("Zahlung & Journalbuchung erstellen"),
                                     DialogButtonKind::Filled, Symbol::Check);
    confirm->setObjectName(QStringLiteral("paymentConfirm"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // Recorded while the dialog is open: a refusal shows in it with the input kept, and only a
    // recorded payment closes it.
    bool recorded = false;
    // Captures locals of this method by reference, which holds because exec() keeps the method
    // running as long as the button can be clicked. The dialog is captured as a copy of the
    // QPointer.
    connect(confirm, &QPushButton::clicked, dialog, [&, dialog] {
        if (!invoice.id) {
            dialog->reject();
            return;
        }
        // When the text gives no amount, the open amount is used, which is also the preset of the
        // field. Zero or a negative value closes the dialog without booking. For an open amount of
        // 119.00, typing 50 books 50 and typing 0 books nothing.
        const double value = money::parseUserAmount(amount->text()).value_or(invoice.openAmount());
        if (value <= 0) {
            dialog->reject();
            return;
        }
        const QString chosen = channel->currentData().toString().isEmpty()
                                   ? QStringLiteral("BANK")
                                   : channel->currentData().toString();
        try {
            database().recordInvoicePayment(chosen, *invoice.id, *date, value);
        } catch (const std::exception& e) {
            // Returning without accept() leaves the dialog open and recorded false, so the user
            // can correct the input and confirm again.
            MessageBar::showError(dialog, textFormOf(e));
            return;
        }
        recorded = true;
        dialog->accept();
    });

    dialog->exec();
    // The dialog is a child of the screen, so its loss means that this object is gone as well and
    // no member may be used.
    if (!dialog) return;  // the screen went away
    delete dialog;
    // Covers cancelling as well as the handler's own reject() paths: nothing changed, so no reload
    // is needed.
    if (!recorded) return;
    loadData();
    notifyDataChanged();
}

// Reloads when the import reports a stored document. The guard is tested first, since the screen
// may have been destroyed while the dialog was open.
void InvoicesScreen::importEInvoice() {
    QPointer<InvoicesScreen> guard(this);
    const bool stored = importEInvoiceDialog(this, database(), fiscalYear());
    if (!guard || !stored) return;
    loadData();
    notifyDataChanged();
}

// docType is the stored type code, "INVOICE" or "QUOTE" from the buttons above. Settings and
// contacts are passed from the last load.
void InvoicesScreen::openEditor(const QString& docType) {
    QPointer<InvoicesScreen> guard(this);
    const bool saved = openCreateInvoiceOrQuoteDialog(this, database(), docType, fiscalYear(),
                                                      m_settings, m_contacts);
    if (!guard) return;
    if (!saved) {
        // Without a saved document the other sections are not notified; just this screen's own
        // copies are refreshed.
        loadData();  // a customer made meanwhile is listed
        return;
    }
    loadData();
    notifyDataChanged();
}

void InvoicesScreen::showFailure(const QString& text) { MessageBar::showError(this, text); }

}  // namespace kassolto
