/*
 * Presents bookings as table rows without copying them: m_rows holds positions into the entries of
 * a JournalTableIndex, and both the cell data and the lookups by id resolve a row through
 * entryAt(). setRows() has to supply the index first; until then data() answers with empty values.
 * Afterwards filterRows() exchanges only the positions. The index is kept as a plain pointer and
 * read at each access, so it must outlive its use here.
 */
#include "screens/journal_table_model.h"

#include <QColor>
#include <QFont>
#include <QStringList>

#include "services/journal_table_rows.h"
#include "theme/app_theme.h"
#include "widgets/app_format.h"
#include "widgets/german_date_formatter.h"

namespace kassolto {

namespace {

// The order is the column numbering that data() and columnAlignment() use as plain numbers; moving
// a title means moving their cases too.
const char* const kTitles[JournalTableRules::kColumnCount] = {
    "Beleg-Nr.", "Datum", "Journal", "Soll → Haben", "Buchungstext",
    "Steuer",    "Netto", "USt/VSt", "Brutto",       "Aktionen"};

}  // namespace

JournalTableModel::JournalTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The index and the positions change inside one reset, because old positions mean nothing in
// another index's entries.
void JournalTableModel::setRows(const JournalTableIndex* index, std::vector<int> rows) {
    beginResetModel();
    m_index = index;
    m_rows = std::move(rows);
    endResetModel();
}

// The positions must belong to the index already set. Going from 10 rows to 4 removes rows 4 to 9,
// going from 4 to 10 inserts rows 4 to 9; either way the layout change then puts the new list in
// place. With an equal count only the layout change happens.
void JournalTableModel::filterRows(std::vector<int> rows) {
    if (!m_index) return setRows(nullptr, std::move(rows));
    const int before = rowCount();
    const int after = static_cast<int>(rows.size());
    // The count changes at the end first, the rows themselves in one layout change after.
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        m_rows.resize(static_cast<size_t>(after));
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        // The added rows take their final positions at once, so a view that reads them on
        // endInsertRows() finds valid bookings.
        m_rows.insert(m_rows.end(), rows.begin() + before, rows.end());
        endInsertRows();
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows = std::move(rows);
    // No index follows its booking, as after a reset: hover and press start afresh.
    const QModelIndexList held = persistentIndexList();
    // Each held index is mapped to an invalid one. This has to happen between the two layout
    // signals, or a persistent index would go on pointing at its old row number, which now shows
    // another booking.
    changePersistentIndexList(held, QModelIndexList(held.size()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int JournalTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int JournalTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : JournalTableRules::kColumnCount;
}

// No bounds check: the row must lie in 0 to rowCount() - 1 and an index must be set. With m_rows
// {5, 2}, row 1 gives entries()[2]. The reference points into the index's own entries.
const JournalEntry& JournalTableModel::entryAt(int row) const {
    return m_index->entries()[static_cast<size_t>(m_rows[static_cast<size_t>(row)])];
}

// A booking without an id yields 0, here and in ids().
qint64 JournalTableModel::idAt(int row) const { return entryAt(row).id.value_or(0); }

int JournalTableModel::rowOfId(std::optional<qint64> id) const {
    // An empty id is turned away first, since two empty optionals compare equal and the loop would
    // otherwise match a booking that has no id.
    if (!id || !m_index) return -1;
    // A linear search over the shown rows; a booking that the filter hides gives -1 as well.
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        if (entryAt(row).id == id) return row;
    }
    return -1;
}

std::vector<qint64> JournalTableModel::ids() const {
    std::vector<qint64> list;
    list.reserve(m_rows.size());
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) list.push_back(idAt(row));
    return list;
}

// A locked booking can no longer be edited or deleted, only reversed, and that only while no
// reversal exists. For an unlocked one the reversed flag has no effect.
std::vector<JournalRowAction> JournalTableModel::actionsFor(const JournalEntry& entry,
                                                            bool reversed) {
    if (entry.isLocked && reversed) return {JournalRowAction::Receipt};
    if (entry.isLocked) return {JournalRowAction::Receipt, JournalRowAction::Reverse};
    return {JournalRowAction::Receipt, JournalRowAction::Lock, JournalRowAction::Edit,
            JournalRowAction::Delete};
}

std::vector<JournalRowAction> JournalTableModel::rowActions(const JournalEntry& entry) const {
    // The order of the conditions matters: the index and the id are tested before they are
    // dereferenced. A booking without an id counts as not reversed.
    return actionsFor(entry, m_index && entry.id && m_index->isReversed(*entry.id));
}

QString JournalTableModel::actionToolTip(JournalRowAction action, const JournalEntry& entry) {
    switch (action) {
        case JournalRowAction::Receipt:
            return entry.documentId ? QStringLiteral("Archivierten Beleg öffnen")
                                    : QStringLiteral("Beleg (PDF/Bild/XML) digital anhängen");
        case JournalRowAction::Reverse:
            return QStringLiteral("GoBD-Storno (Generalumkehr) buchen");
        case JournalRowAction::Lock:
            return QStringLiteral("GoBD-festschreiben");
        case JournalRowAction::Edit:
            return QStringLiteral("Bearbeiten");
        case JournalRowAction::Delete:
            return QStringLiteral("Entwurf löschen");
    }
    return QString();
}

QString JournalTableModel::columnTitle(int column) {
    // headerData() passes its section on unchecked, so the range is guarded here.
    if (column < 0 || column >= JournalTableRules::kColumnCount) return QString();
    // The titles contain an arrow outside Latin-1, hence the explicit UTF-8 conversion.
    return QString::fromUtf8(kTitles[column]);
}

Qt::Alignment JournalTableModel::columnAlignment(int column) {
    // The three amount columns, 6 to 8, are right-aligned so that their digits line up.
    const Qt::Alignment horizontal = column >= 6 && column <= 8 ? Qt::AlignRight : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

QVariant JournalTableModel::data(const QModelIndex& index, int role) const {
    // Answers nothing for a stale index past the end or while no index is set; entryAt() below
    // relies on both checks.
    if (!index.isValid() || !m_index || index.row() >= rowCount()) return {};
    const JournalEntry& e = entryAt(index.row());
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case 0:
                    return e.docNumber;
                case 1:
                    return GermanDateFormatter::isoToGerman(e.bookingDate);
                case 2:
                    return JournalTableRules::channelLabel(e.accountChannel);
                case 3:
                    return e.debitAccount + QStringLiteral(" → ") + e.creditAccount;
                case 4:
                    return e.description;
                case 5:
                    return JournalTableRules::taxLabel(e.taxCase);
                case 6:
                    return AppFormat::eur(e.netAmount);
                case 7:
                    return AppFormat::eur(e.taxAmount);
                case 8:
                    return AppFormat::eur(e.grossAmount);
                // The action column has no text of its own; its buttons are described by the
                // tooltip role.
                default:
                    return QString();
            }
        case Qt::ToolTipRole:
            if (column == 3) {
                return QStringLiteral("Soll: ") + m_index->accountLabel(e.debitAccount) +
                       QLatin1Char('\n') + QStringLiteral("Haben: ") +
                       m_index->accountLabel(e.creditAccount);
            }
            if (column == JournalTableRules::kActionsColumn) {
                QStringList tips;
                // One line per button, in the order in which rowActions() lists them.
                for (JournalRowAction action : rowActions(e)) tips << actionToolTip(action, e);
                return tips.join(QLatin1Char('\n'));
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(columnAlignment(column));
        case Qt::ForegroundRole:
            // Only the gross amount is coloured. The test looks at the debit side alone, so a
            // booking that touches no money account gets the error colour too.
            if (column == 8) {
                // Money coming in: the debit side is a bank or cash account.
                return AppTheme::color(m_index->isMoneyAccount(e.debitAccount) ? AppTheme::kSuccess
                                                                               : AppTheme::kError);
            }
            return AppTheme::color(AppTheme::kOnSurface);
        case EntryIdRole:
            return QVariant::fromValue<qint64>(e.id.value_or(0));
        case LockedRole:
            return e.isLocked;
        default:
            return {};
    }
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return columnTitle(section);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columnAlignment(section));
    return {};
}

Qt::ItemFlags JournalTableModel::flags(const QModelIndex& index) const {
    // Enabled, so that the delegate receives the clicks; selection is kept by id instead.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace kassolto
