/*
 * Previews the rows of a bank CSV, lets the user match each to an open invoice or a counter
 * account, and books the selected ones. The data lives in the ImportExportState of the screen: a
 * choice is written there first, then rebuildRows or refreshCounts redraws the widgets from it.
 * parseBankCsv replaces the list, and bookSelectedBankRows hands copies of the selected rows to a
 * worker and removes them from the list once they are booked. While isBookingBank is set the list
 * must keep its order, because m_bookingRows refers to rows by position.
 */
#include "screens/import_export_bank_tab.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <set>

#include "database/database_helper.h"
#include "models/errors.h"
#include "models/money.h"
#include "screens/import_export_screen.h"
#include "services/csv_reading.h"
#include "services/data_exchange_import.h"
#include "services/money_accounts.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/app_format.h"
#include "widgets/german_date_formatter.h"
#include "widgets/message_bar.h"
#include "widgets/plain_tool_tip.h"
#include "widgets/platform_services.h"
#include "widgets/screen_parts.h"
#include "widgets/status_chip.h"

namespace kassolto {

namespace {

// The least width in pixels of the wrapped purpose text.
constexpr int kPurposeWidth = 260;

}  // namespace

// Keeps a reference to the screen, which has to outlive the tab. The screen's state must be ready
// by now, as the constructor already draws from it.
ImportExportBankTab::ImportExportBankTab(ImportExportScreen& screen) : m_screen(screen) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(16);

    auto* top = card();
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(20, 14, 20, 14);
    auto* topRow = new QHBoxLayout;
    topColumn->addLayout(topRow);
    m_loadButton = new QPushButton(QStringLiteral("Bank- oder PayPal-CSV laden…"));
    m_loadButton->setObjectName(QStringLiteral("loadBankButton"));
    connect(m_loadButton, &QPushButton::clicked, this, [this] { pickBankCsvFile(); });
    topRow->addWidget(m_loadButton);
    topRow->addSpacing(12);
    topRow->addWidget(new QLabel(QStringLiteral("Zielkonto im Journal")));
    m_channelBox = new QComboBox;
    m_channelBox->setObjectName(QStringLiteral("bankChannelBox"));
    // The second argument is the code stored in the state and passed on with each booking; the
    // first is only the label.
    m_channelBox->addItem(QStringLiteral("Bank (Geschäftskonto)"), QStringLiteral("BANK"));
    m_channelBox->addItem(QStringLiteral("Kasse / Verrechnung"), QStringLiteral("CASH"));
    // activated reports choices by the user and not setCurrentIndex, so refresh can set the box
    // without writing back to the state.
    connect(m_channelBox, &QComboBox::activated, this, [this](int index) {
        m_screen.state().bankChannel = m_channelBox->itemData(index).toString();
    });
    topRow->addWidget(m_channelBox);
    topRow->addStretch(1);
    m_fileLine = new QLabel;
    m_fileLine->setObjectName(QStringLiteral("bankFileLine"));
    m_fileLine->setStyleSheet(themed(QStringLiteral("color: @caption;")));
    m_fileLine->setWordWrap(true);
    topColumn->addWidget(m_fileLine);
    m_bookButton = new QPushButton;
    m_bookButton->setObjectName(QStringLiteral("bookBankButton"));
    connect(m_bookButton, &QPushButton::clicked, this, [this] { bookSelectedBankRows(); });
    topRow->addWidget(m_bookButton);
    column->addWidget(top);

    auto* list = card();
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* band = new QWidget;
    band->setStyleSheet(themed(QStringLiteral("background: @secondaryContainer;")));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(20, 10, 20, 10);
    auto* title = new QLabel(QStringLiteral("Kontoauszugs-Vorschau & automatischer OPOS-Rechnungsabgleich"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bandRow->addWidget(title, 1);
    m_allButton = new QPushButton(QStringLiteral("Alle auswählen"));
    m_allButton->setObjectName(QStringLiteral("selectAllButton"));
    m_noneButton = new QPushButton(QStringLiteral("Keine"));
    m_noneButton->setObjectName(QStringLiteral("selectNoneButton"));
    // The init capture gives each button its own copy of on, true for all and false for none,
    // which outlasts the loop.
    for (auto [button, on] : {std::pair{m_allButton, true}, std::pair{m_noneButton, false}}) {
        button->setProperty(AppTheme::kOutlinedProperty, true);
        connect(button, &QPushButton::clicked, this, [this, on = on] {
            // Changes the selection of the whole list, then rebuilds it, since the invoices a row
            // may offer depend on which other rows are selected.
            for (auto& row : m_screen.state().bankRows) row.selected = on;
            rebuildRows();
        });
        bandRow->addWidget(button);
    }
    listColumn->addWidget(band);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("bankRowsScroll"));
    m_rowsScroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rowsHost = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    scroll->setWidget(m_rowsHost);
    for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()}) {
        // Each change of range puts the remembered position back. Setting a value does not emit
        // actionTriggered, so restoring never cancels itself through the connection below.
        connect(bar, &QScrollBar::rangeChanged, this, [this] { applyRestorePosition(); });
        // The user scrolls: from now on the bars are theirs.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_restorePosition.reset(); });
    }
    listColumn->addWidget(scroll, 1);
    column->addWidget(list, 1);
    // Comes last because it fills the row layout and, through refreshCounts, sets the file line
    // and the buttons made above.
    rebuildRows();
}

// Looks up the account number for the chosen channel within the current chart of accounts. It is
// read afresh on each call, so a changed channel or setting counts at the next booking.
QString ImportExportBankTab::moneyAccount() const {
    const ImportExportState& s = m_screen.state();
    return MoneyAccounts::number(s.accounts, s.bankChannel, s.settings.chartOfAccounts);
}

// Brings the tab in line with a state that was changed elsewhere: first the channel box, then the
// rows and counters.
void ImportExportBankTab::refresh() {
    m_channelBox->setCurrentIndex(std::max(0, m_channelBox->findData(m_screen.state().bankChannel)));
    rebuildRows();
}

// The light counterpart of rebuildRows: it updates the file line and the buttons but leaves the
// row widgets alone.
void ImportExportBankTab::refreshCounts() {
    const ImportExportState& s = m_screen.state();
    int matched = 0, selected = 0;
    for (const auto& row : s.bankRows) {
        // Counts each row that has an invoice, whether it was matched while reading or chosen by
        // hand, and whether or not it is selected.
        if (row.invoiceId) ++matched;
        if (row.selected) ++selected;
    }
    m_fileLine->setVisible(s.bankCsvPath.has_value());
    if (s.bankCsvPath) {
        // A result that carries nothing but the two counters, built so that skippedNote can word
        // the remark on skipped lines.
        bank::StatementResult skipped;
        skipped.skippedWithoutAmount = s.bankSkippedWithoutAmount;
        skipped.skippedBadDate = s.bankSkippedBadDate;
        m_fileLine->setText(QStringLiteral("Datei: %1 · %2 Umsätze (%3 OPOS-Treffer)")
                                .arg(QFileInfo(*s.bankCsvPath).fileName())
                                .arg(s.bankRows.size())
                                .arg(matched) +
                            bank::skippedNote(skipped));
    }
    m_bookButton->setVisible(!s.bankRows.empty());
    m_bookButton->setText(s.isBookingBank
                              ? QStringLiteral("Verbuche…")
                              : QStringLiteral("%1 ausgewählte Umsätze verbuchen").arg(selected));
    // With nothing selected there is nothing to book, and during a booking a second click must not
    // start another.
    m_bookButton->setEnabled(!s.isBookingBank && selected > 0);
    m_loadButton->setEnabled(!s.isBookingBank);
    m_allButton->setVisible(!s.bankRows.empty());
    m_noneButton->setVisible(!s.bankRows.empty());
    m_allButton->setEnabled(!s.isBookingBank);
    m_noneButton->setEnabled(!s.isBookingBank);
}

// Throws away the row widgets and builds them anew from the state. The scroll position is read
// before they go, since the bars lose their range with them; keepPosition false starts a new file
// at the top.
void ImportExportBankTab::rebuildRows(bool keepPosition) {
    // A choice in one row rebuilds them all; the list stays where the user was.
    QScrollBar* across = m_rowsScroll ? m_rowsScroll->horizontalScrollBar() : nullptr;
    QScrollBar* down = m_rowsScroll ? m_rowsScroll->verticalScrollBar() : nullptr;
    const int left = keepPosition && across ? across->value() : 0;
    const int top = keepPosition && down ? down->value() : 0;
    // takeAt hands over the layout item but not its widget, so the item is deleted here and the
    // widget separately. The stretch at the end has no widget and only loses its item.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        // Detached at once, deleted later: the control whose signal led here may be among them.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const ImportExportState& s = m_screen.state();
    if (s.bankRows.empty()) {
        auto* hint = new QLabel(QStringLiteral(
            "Lade eine Bank-CSV (Sparkasse, Volksbank, Postbank, Commerzbank, ING, PayPal).\n"
            "Offene Ausgangs- und Eingangsrechnungen werden automatisch anhand von "
            "Rechnungsnummer und Betrag erkannt."));
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(themed(QStringLiteral("color: @hint; padding: 40px;")));
        m_rowsLayout->addWidget(hint);
    } else {
        for (int i = 0; i < static_cast<int>(s.bankRows.size()); ++i) {
            // Lines go between rows only, so three rows get two.
            if (i > 0) {
                auto* line = new QFrame;
                line->setProperty(AppTheme::kDividerProperty, true);
                line->setFixedHeight(1);
                m_rowsLayout->addWidget(line);
            }
            m_rowsLayout->addWidget(rowWidget(i));
        }
    }
    // Takes up the spare height so a few rows stay at the top. It is part of the layout and is
    // removed with the rows at the next rebuild.
    m_rowsLayout->addStretch(1);
    refreshCounts();
    // The new rows get their size over the next layouts; until then each change of the bars'
    // ranges would move them back towards the start.
    m_restorePosition = QPoint(left, top);
    applyRestorePosition();
}

// setValue clamps to the current range, so one attempt may not be enough: with 400 remembered and
// a range still ending at 0 the bar stays at 0, and when the range grows to 900 the next call
// reaches 400. The position is kept for that until the user scrolls.
void ImportExportBankTab::applyRestorePosition() {
    if (!m_restorePosition || !m_rowsScroll) return;
    m_rowsScroll->horizontalScrollBar()->setValue(m_restorePosition->x());
    m_rowsScroll->verticalScrollBar()->setValue(m_restorePosition->y());
}

// Builds the widget for one row and returns it without a parent; the row layout takes it over. The
// handlers capture the index and not the row, because the vector can be replaced, so a changed
// list needs a rebuild before its widgets are used again.
QWidget* ImportExportBankTab::rowWidget(int index) {
    ImportExportState& s = m_screen.state();
    const bank::BankStatementRow& row = s.bankRows[static_cast<size_t>(index)];
    const bool busy = s.isBookingBank;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("bankRow%1").arg(index));
    auto* line = new QHBoxLayout(w);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(12);
    auto* check = new QCheckBox;
    check->setObjectName(QStringLiteral("bankRowCheck%1").arg(index));
    // Set before the connection below, otherwise a row that starts out selected would fire toggled
    // and set off a rebuild in the middle of building.
    check->setChecked(row.selected);
    check->setEnabled(!busy);
    connect(check, &QCheckBox::toggled, this, [this, index](bool on) {
        bank::BankStatementRow& toggled = m_screen.state().bankRows[static_cast<size_t>(index)];
        toggled.selected = on;
        // What the row assigns to its invoice changes what the other rows may still choose.
        if (toggled.invoiceId) {
            rebuildRows();
        } else {
            refreshCounts();
        }
    });
    line->addWidget(check);
    auto* date = new QLabel(GermanDateFormatter::isoToGerman(row.date));
    QFont semi = date->font();
    semi.setWeight(QFont::DemiBold);
    date->setFont(semi);
    // Date, amount and both boxes have fixed widths, so the columns line up although each row has
    // its own layout.
    date->setFixedWidth(84);
    line->addWidget(date);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(row.name.isEmpty() ? QStringLiteral("Ohne Empfängerangabe")
                                               : csv::previewCellText(row.name));
    // The text comes from the bank's file, so it is shown as plain text and markup in it is not
    // interpreted.
    name->setTextFormat(Qt::PlainText);
    name->setToolTip(plainToolTip(csv::previewToolTip(row.name)));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* purpose = new QLabel(csv::previewCellText(row.purpose));
    purpose->setObjectName(QStringLiteral("bankPurpose%1").arg(index));
    purpose->setTextFormat(Qt::PlainText);
    purpose->setToolTip(plainToolTip(csv::previewToolTip(row.purpose)));
    purpose->setStyleSheet(themed(QStringLiteral("color: @hint;")));
    purpose->setWordWrap(true);
    // Room for a line of words; the row takes the height of the wrapped lines.
    purpose->setMinimumWidth(kPurposeWidth);
    texts->setSpacing(2);
    texts->addStretch(1);  // name and purpose together, centred in the row
    texts->addWidget(name);
    texts->addWidget(purpose);
    texts->addStretch(1);
    line->addLayout(texts, 1);
    // Decides the colour, the direction of the invoices offered and the type of counter account.
    // An amount of zero counts as money going out.
    const bool moneyIn = row.amount > 0.0;
    auto* amount = new QLabel(AppFormat::eur(row.amount));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setFixedWidth(110);
    amount->setStyleSheet(themed(moneyIn ? QStringLiteral("color: @success; font-weight: bold;")
                                         : QStringLiteral("color: @error; font-weight: bold;")));
    line->addWidget(amount);
    StatusChip* chip = nullptr;
    // The first case that fits wins: an assigned invoice, then an overpayment, then reverse
    // charge, and otherwise a plain direct booking. A match other than EXACT, including one made
    // by hand, gets the "Betrag passt" chip.
    if (row.invoiceId)
        chip = row.matchType == QLatin1String("EXACT") ? StatusChip::paid(QStringLiteral("OPOS-Treffer"))
                                                       : StatusChip::open(QStringLiteral("Betrag passt"));
    else if (row.overpaidOpen) {
        StatusChipLook look = StatusChip::overdueLook();
        look.label = QStringLiteral("Überzahlung (offen %1)").arg(AppFormat::eur(*row.overpaidOpen));
        look.icon.reset();  // the amount needs the room
        chip = new StatusChip(look);
        chip->setToolTip(look.label);
    } else if (row.taxCase == QLatin1String("REVERSE_CHARGE"))
        chip = StatusChip::open(QStringLiteral("§ 13b 19 %"));
    else
        chip = StatusChip::neutral(QStringLiteral("Sachkonto"));
    chip->setObjectName(QStringLiteral("bankChip%1").arg(index));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* chipBox = new QWidget;
    // The column stays aligned; only a chip wider than it (an overpayment) widens its row's box.
    chipBox->setFixedWidth(std::max(140, chip->sizeHint().width()));
    auto* chipLayout = new QHBoxLayout(chipBox);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->addWidget(chip);
    chipLayout->addStretch(1);
    line->addWidget(chipBox);

    auto* invoices = new QComboBox;
    invoices->setObjectName(QStringLiteral("bankInvoice%1").arg(index));
    invoices->setToolTip(QStringLiteral("Rechnungsabgleich (OPOS)"));
    invoices->setFixedWidth(280);
    // An invalid variant stands for "no invoice"; the handler below turns it into an empty
    // optional.
    invoices->addItem(QStringLiteral("— Keine Rechnung (Direktbuchung) —"), QVariant());
    // Compared without its sign, as the direction is checked on its own: a row of -119.00 is held
    // against an open amount of 119.00.
    const double rowAmount = money::roundCents(std::fabs(row.amount));
    for (const InvoiceRecord& inv : s.openInvoices) {
        // An invoice without an id could not be assigned, and one of the other direction cannot be
        // settled by this payment.
        if (!inv.id || !bank::invoiceFitsDirection(inv, moneyIn)) continue;
        // Only invoices the row does not overpay, counting what other selected rows assign;
        // the row's own choice stays listed so the box shows what will be booked.
        const bool fits = bank::amountFitsOpen(
            rowAmount, inv.openAmount(),
            bank::assignedByOtherRows(s.bankRows, static_cast<size_t>(index), *inv.id));
        // With 150 open and 80 assigned by other selected rows, 70 remain, so a row of 100 is not
        // offered the invoice unless it already holds it.
        if (!fits && row.invoiceId != inv.id) continue;
        QString contactName;
        // A contact that is not found leaves the name empty, and the entry is listed with empty
        // brackets.
        for (const ContactRecord& c : s.contacts) {
            if (c.id && *c.id == inv.contactId) contactName = c.name;
        }
        invoices->addItem(inv.invoiceNumber + QStringLiteral(" · ") + AppFormat::eur(inv.openAmount()) +
                              QStringLiteral(" (") + contactName + QStringLiteral(")"),
                          QVariant::fromValue<qint64>(*inv.id));
    }
    // The id is looked up with the same qint64 type it was stored with. Position 0 is the "no
    // invoice" entry.
    const int shown = row.invoiceId ? invoices->findData(QVariant::fromValue<qint64>(*row.invoiceId)) : 0;
    invoices->setCurrentIndex(shown < 0 ? 0 : shown);
    invoices->setEnabled(!busy);
    connect(invoices, &QComboBox::activated, this, [this, invoices, index](int i) {
        const QVariant v = invoices->itemData(i);
        chooseInvoice(index, v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt);
    });
    line->addWidget(invoices);

    // Only a direct booking needs a counter account, so the box is missing once an invoice is
    // assigned.
    if (!row.invoiceId) {
        auto* counter = new QComboBox;
        counter->setObjectName(QStringLiteral("bankCounter%1").arg(index));
        counter->setToolTip(QStringLiteral("Gegenkonto"));
        counter->setFixedWidth(300);
        // Money coming in is offered revenue accounts, money going out expense accounts.
        const QString type = moneyIn ? QStringLiteral("REVENUE") : QStringLiteral("EXPENSE");
        for (const AccountItem& a : s.accounts) {
            if (a.accountType == type)
                counter->addItem(a.accountNumber + QStringLiteral(" – ") + a.name, a.accountNumber);
        }
        const int at = counter->findData(row.counterAccount);
        counter->setCurrentIndex(at < 0 ? (counter->count() > 0 ? 0 : -1) : at);
        counter->setEnabled(!busy);
        connect(counter, &QComboBox::activated, this, [this, counter, index](int i) {
            chooseCounterAccount(index, counter->itemData(i).toString());
        });
        line->addWidget(counter);
    } else {
        // Fills the place of the missing box. The layout puts no spacing of its own around a
        // spacer, so the gap is added: 300 + 12 = 312, and the invoice column stays aligned.
        line->addSpacing(300 + line->spacing());
    }
    return w;
}

// Overwrites whatever the automatic match had found. at() throws on an index outside the list
// instead of touching memory beyond it.
void ImportExportBankTab::chooseInvoice(int index, std::optional<qint64> invoiceId) {
    auto& row = m_screen.state().bankRows.at(static_cast<size_t>(index));
    row.invoiceId = invoiceId;
    row.matchType = invoiceId ? QStringLiteral("MANUAL") : QStringLiteral("NONE");
    row.overpaidOpen.reset();  // the user decided
    // All rows are rebuilt, because an invoice taken or released here changes what the others may
    // offer.
    rebuildRows();
}

void ImportExportBankTab::chooseCounterAccount(int index, const QString& accountNumber) {
    ImportExportState& s = m_screen.state();
    auto& row = s.bankRows.at(static_cast<size_t>(index));
    row.counterAccount = accountNumber;
    // A reverse charge row keeps the tax rate it has. Any other row takes the default rate of the
    // chosen account, and keeps its old rate if the account is not in the list.
    if (row.taxCase != QLatin1String("REVERSE_CHARGE")) {
        for (const AccountItem& a : s.accounts) {
            if (a.accountNumber == accountNumber) row.taxRate = a.defaultTaxRate;
        }
    }
    rebuildRows();
}

void ImportExportBankTab::pickBankCsvFile() {
    const auto path = PlatformServices::current().openFile(
        this,
        QStringLiteral("Bank-Kontoauszug oder PayPal-CSV auswählen (Sparkasse, Volksbank, Postbank, Commerzbank)"),
        {QStringLiteral("csv"), QStringLiteral("txt")});
    // Cancelling the dialog leaves the list as it is.
    if (path) parseBankCsv(*path);
}

// Reads a statement and replaces the list with it, including all selections and choices made in
// the old one.
void ImportExportBankTab::parseBankCsv(const QString& path) {
    ImportExportState& s = m_screen.state();
    // A new list during a booking would shift the rows that m_bookingRows points to, and the wrong
    // ones would be removed afterwards.
    if (s.isBookingBank) return;
    const std::optional<QString> read = readImportText(this, path);
    // Without a text the previous file and its rows stay on screen.
    if (!read) return;
    const QString& text = *read;
    bank::StatementOptions options;
    options.smallBusiness = s.settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    options.defaultIncomeAccount = s.defaultIncomeAccount;
    options.defaultExpenseAccount = s.defaultExpenseAccount;
    options.fiscalYear = m_screen.fiscalYear();
    // The date comes from the database's clock, the same one that stamps the bookings.
    options.today = m_screen.database().clock().today();
    // The open invoices go in as well, so the rows come back with their matches already set.
    bank::StatementResult result = bank::readBankStatement(text, options, s.openInvoices);
    s.bankCsvPath = path;
    // Path, rows and both skip counters are replaced together, since the file line shows them as
    // one statement.
    s.bankRows = std::move(result.rows);
    s.bankSkippedWithoutAmount = result.skippedWithoutAmount;
    s.bankSkippedBadDate = result.skippedBadDate;
    rebuildRows(false);
}

// Copies the selected rows into bookings, locks the list, books on a worker and then clears the
// booked rows or reports the error.
void ImportExportBankTab::bookSelectedBankRows() {
    ImportExportState& s = m_screen.state();
    if (s.isBookingBank) return;
    // Holds positions in bankRows in ascending order. The bookings and the row names below are
    // built by walking this list, so entry n means the same row in all three.
    m_bookingRows.clear();
    for (int i = 0; i < static_cast<int>(s.bankRows.size()); ++i) {
        if (s.bankRows[static_cast<size_t>(i)].selected) m_bookingRows.push_back(i);
    }
    if (m_bookingRows.empty()) return;
    const bool smallBusiness = s.settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    const QString account = moneyAccount();
    // Taken once, so the direct bookings of one run share the same timestamp.
    const QString createdAt = m_screen.database().clock().timestamp();
    // The worker gets its own copies and never reads the screen's state. Shared ownership keeps
    // them alive until its callback is gone.
    auto bookings = std::make_shared<std::vector<DatabaseHelper::BankBooking>>();
    int shortened = 0;
    for (int i : m_bookingRows) {
        const bank::BankStatementRow& row = s.bankRows[static_cast<size_t>(i)];
        DatabaseHelper::BankBooking b;
        b.channel = s.bankChannel;
        b.date = row.date;
        // Stored without its sign and rounded to cents, so -49.90 becomes 49.90.
        b.amount = money::roundCents(std::fabs(row.amount));
        b.invoiceId = row.invoiceId;
        // A row with an invoice passes on the id alone; only a direct booking needs a prepared
        // entry.
        if (!row.invoiceId) {
            bool cut = false;
            b.entry = bank::directBookingEntry(row, smallBusiness, account, s.bankChannel,
                                               createdAt, &cut);
            // Counts the entries reported as cut, for the remark in the success message.
            if (cut) ++shortened;
        }
        bookings->push_back(std::move(b));
    }
    // Set before the rebuild, which draws the controls disabled because of it, and before the
    // worker starts.
    s.isBookingBank = true;
    rebuildRows();

    // Each booking's row as the list shows it, so a refusal names the row it concerns.
    auto rowNames = std::make_shared<std::vector<QString>>();
    for (int i : m_bookingRows) {
        const bank::BankStatementRow& row = s.bankRows[static_cast<size_t>(i)];
        rowNames->push_back(QStringLiteral("Umsatz %1 %2")
                                .arg(GermanDateFormatter::isoToGerman(row.date),
                                     AppFormat::eur(row.amount)));
    }

    struct Outcome {
        DatabaseHelper::BankBookingTotals totals;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    DatabaseHelper* db = &m_screen.database();
    m_screen.runInBackground(
        [db, bookings, rowNames, outcome] {
            // Stays -1 when no single row is to blame. Otherwise it is a position in bookings,
            // which is also the position in rowNames.
            int failed = -1;
            try {
                outcome->totals = db->bookBankStatementRows(*bookings, &failed);
            } catch (const std::exception& error) {
                outcome->error = textFormOf(error);
                // The range is checked before the name is put in front, so an error without a row
                // is shown on its own.
                if (failed >= 0 && static_cast<size_t>(failed) < rowNames->size()) {
                    outcome->error =
                        rowNames->at(static_cast<size_t>(failed)) + QStringLiteral(": ") +
                        outcome->error;
                }
            }
        },
        [this, outcome, shortened] {
            ImportExportState& state = m_screen.state();
            // Released first, for both outcomes, so that the rebuilds below draw the controls
            // enabled again.
            state.isBookingBank = false;
            if (!outcome->error.isEmpty()) {
                MessageBar::showError(this, QStringLiteral("Fehler beim Verbuchen der Bankumsätze: ") +
                                                outcome->error +
                                                QStringLiteral(" (es wurde nichts verbucht.)"));
                // After a failure the rows, selections and choices are still there, so the user
                // can correct the row and book again.
                rebuildRows();
                emit m_screen.actionFinished();
                return;
            }
            // Exactly the rows that were booked leave the list.
            const std::set<int> booked(m_bookingRows.begin(), m_bookingRows.end());
            // With five rows and positions 1 and 3 booked, the rows 0, 2 and 4 are kept in their
            // order.
            std::vector<bank::BankStatementRow> kept;
            for (int i = 0; i < static_cast<int>(state.bankRows.size()); ++i) {
                if (!booked.contains(i)) kept.push_back(state.bankRows[static_cast<size_t>(i)]);
            }
            state.bankRows = std::move(kept);
            // The positions belonged to the old list and mean nothing in the shortened one.
            m_bookingRows.clear();
            MessageBar::showSuccess(
                this, QStringLiteral("Bank-Abgleich abgeschlossen: %1 Rechnung(en) ausgeglichen und "
                                     "%2 Direktbuchung(en) erstellt%3.")
                          .arg(outcome->totals.settledInvoices)
                          .arg(outcome->totals.directBookings)
                          .arg(shortened > 0 ? QStringLiteral(" (") +
                                                   dataexchange::shortenedTextsNote(shortened, QString()) +
                                                   QStringLiteral(")")
                                             : QString()));
            // Redraws the shortened list at once, before the reload below has brought new data.
            rebuildRows();
            m_screen.notifyDataChangedPublic();
            // actionFinished waits for the reload here, whereas the failure path sends it directly
            // because nothing was booked.
            m_screen.loadInitialData([this](bool) { emit m_screen.actionFinished(); }, false);
        });
}

}  // namespace kassolto
