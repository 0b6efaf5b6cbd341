/*
 * Presents a filtered and sorted choice of contacts to the table without copying the records.
 * setRows takes a pointer to the loaded list and the positions to show; the other methods go from
 * a table row through m_rows to the record in that list. The list must therefore outlive its use
 * here, and setRows has to be called again whenever its order or length changes.
 */
#include "screens/contacts_table_model.h"

#include "services/contacts_list.h"

namespace kassolto {

ContactsTableModel::ContactsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ContactsTableModel::setRows(const std::vector<ContactRecord>* contacts,
                                 std::vector<int> rows) {
    beginResetModel();
    m_contacts = contacts;
    // Without a list the positions are dropped too, so the row count is 0 and contactAt has no row
    // for which it would follow the null pointer.
    m_rows = contacts ? std::move(rows) : std::vector<int>();
    endResetModel();
}

int ContactsTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ContactsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ContactsList::kColumnCount;
}

const ContactRecord& ContactsTableModel::contactAt(int row) const {
    // at() throws for a row out of range, including a negative one, which the cast turns into a
    // huge number. The position read from m_rows is not checked against the list.
    return (*m_contacts)[static_cast<size_t>(m_rows.at(static_cast<size_t>(row)))];
}

// Linear search over the shown rows, so a contact that is filtered out gives -1, as does an empty
// id.
int ContactsTableModel::rowOfId(std::optional<qint64> id) const {
    if (!id) return -1;
    for (int r = 0; r < rowCount(); ++r) {
        if (contactAt(r).id == id) return r;
    }
    return -1;
}

Qt::Alignment ContactsTableModel::columnAlignment(int column) {
    if (column == ContactsList::kActionsColumn) return Qt::AlignCenter;
    if (column == ContactsList::kTermColumn) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString ContactsTableModel::actionToolTip(ContactRowAction action) {
    return action == ContactRowAction::Edit ? QStringLiteral("Kontakt bearbeiten")
                                            : QStringLiteral("Kontakt löschen");
}

QVariant ContactsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return ContactsList::cellText(contactAt(index.row()), index.column());
        case Qt::TextAlignmentRole:
            return static_cast<int>(columnAlignment(index.column()));
        default:
            return {};
    }
}

QVariant ContactsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return ContactsList::columnTitle(section);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(columnAlignment(section));
    return {};
}

Qt::ItemFlags ContactsTableModel::flags(const QModelIndex& index) const {
    // Cells are enabled but neither selectable nor editable for Qt; the selected row is kept as an
    // id in ContactsTableMarks.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace kassolto
