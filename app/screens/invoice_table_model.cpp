/*
 * Presents invoice records as a flat, read-only table. setRows replaces records, contact labels
 * and the reference date together, and data() derives texts, colours, chip kind and actions from
 * them on request, so nothing derived can go stale between calls. Besides the standard roles,
 * custom roles carry what InvoiceTableDelegate needs to draw the status and action columns.
 */
#include "screens/invoice_table_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "theme/app_theme.h"
#include "widgets/app_format.h"
#include "widgets/german_date_formatter.h"

namespace kassolto {

InvoiceTableModel::InvoiceTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The three values change inside one model reset, so views never read new rows with old labels or
// an old date. The selected id is left alone, so its row stays highlighted if it is still present
// after a reload.
void InvoiceTableModel::setRows(std::vector<InvoiceRecord> rows, ContactLabels labels, QDate today) {
    beginResetModel();
    m_rows = std::move(rows);
    m_labels = std::move(labels);
    m_today = today;
    endResetModel();
}

void InvoiceTableModel::setSelectedId(std::optional<qint64> id) {
    m_selectedId = id;
    // The whole table is announced because both the old and the new row change colour and their
    // positions are not tracked. An empty table is skipped, as it has no valid corner index.
    if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int InvoiceTableModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent reports zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InvoiceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : InvoiceListRules::kColumnCount;
}

// The position in this list is the index that the delegate's actionAt returns, and it varies by
// row: with only payment allowed, payment is 1; with dunning allowed too, it is 2. Code that
// handles a click must therefore look up the entry in the same row's list.
QStringList InvoiceTableModel::actionTooltips(const InvoiceListRules::Actions& a) {
    QStringList out = {QStringLiteral("PDF anzeigen, speichern & drucken")};
    if (a.dunning) out << QStringLiteral("Zahlungserinnerung / Mahnung erstellen (DIN-5008-PDF)");
    if (a.convert) out << QStringLiteral("Angebot in Rechnung umwandeln");
    if (a.payment) out << QStringLiteral("Zahlung verbuchen (erzeugt Journalbuchung)");
    if (a.xrechnung) out << QStringLiteral("XRechnung 3.0 XML prüfen & exportieren");
    return out;
}

QVariant InvoiceTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const InvoiceRecord& r = m_rows[size_t(index.row())];
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (col) {
                case 0: return r.invoiceNumber;
                case 1: return InvoiceListRules::typeText(r);
                case 2: return m_labels.label(r.contactId);
                case 3: return GermanDateFormatter::isoToGerman(r.issueDate);
                case 4: return GermanDateFormatter::isoToGerman(r.dueDate);
                case 5: return AppFormat::eur(r.netAmount);
                case 6: return AppFormat::eur(r.grossAmount);
                case 7: return AppFormat::eur(r.openAmount());
                case 8: return InvoiceListRules::chip(r, m_today).text;
                default: return {};
            }
        case Qt::ToolTipRole:
            if (col == 9) return {};
            // Repeats the full cell text, so text shortened by the delegate can still be read on
            // hover.
            return data(index, Qt::DisplayRole);
        case Qt::TextAlignmentRole:
            if (col >= 5 && col <= 7) return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole: {
            QFont f;
            f.setPointSizeF(12.5 * 0.75);
            // The open amount is bold only while something is left to pay. The size is 12.5 * 0.75
            // = 9.375 points, the same as in the header.
            f.setBold(col == 0 || col == 6 || (col == 7 && r.openAmount() > 0));
            return f;
        }
        case Qt::BackgroundRole:
            // Selection is tested before overdue, so a selected overdue row shows the selection
            // colour.
            if (m_selectedId && r.id == m_selectedId) return QBrush(QColor(0xFFDBEAFE));
            if (InvoiceListRules::isOverdue(r, m_today))
                return QBrush(QColor(AppTheme::kErrorContainer));
            return {};
        // Passed as an int, which the delegate casts back to InvoiceChipKind.
        case ChipRole: return int(InvoiceListRules::chip(r, m_today).kind);
        case ActionsRole: return actionTooltips(InvoiceListRules::actions(r, m_today));
        case OverdueRole: return InvoiceListRules::isOverdue(r, m_today);
        default: return {};
    }
}

QVariant InvoiceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    static const QStringList headers = {
        QStringLiteral("Beleg-Nr."), QStringLiteral("Typ / Format"),
        QStringLiteral("Kunde / Lieferant"), QStringLiteral("Datum"), QStringLiteral("Fällig am"),
        QStringLiteral("Netto"), QStringLiteral("Brutto"), QStringLiteral("Offen"),
        QStringLiteral("Status"), QStringLiteral("Aktionen")};
    // value() yields an empty string for a section outside the list, where operator[] would
    // require a valid index.
    if (role == Qt::DisplayRole) return headers.value(section);
    if (role == Qt::TextAlignmentRole) {
        // Amount headings are right-aligned like the cells below them, and the actions heading is
        // centred like the icon group.
        if (section >= 5 && section <= 7) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section == 9) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::FontRole) {
        QFont f;
        f.setPointSizeF(12.5 * 0.75);
        f.setBold(true);
        return f;
    }
    return {};
}

}  // namespace kassolto
