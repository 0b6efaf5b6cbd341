#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <optional>
#include <vector>

#include "models/invoice_record.h"
#include "services/invoice_list_rules.h"

namespace kassolto {

// The listed documents of the invoices screen; chips and actions are painted by the delegate.
class InvoiceTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Role { ChipRole = Qt::UserRole + 1, ActionsRole, OverdueRole };

    explicit InvoiceTableModel(QObject* parent = nullptr);

    void setRows(std::vector<InvoiceRecord> rows, ContactLabels labels, QDate today);
    const InvoiceRecord& invoiceAt(int row) const { return m_rows.at(size_t(row)); }
    void setSelectedId(std::optional<qint64> id);
    std::optional<qint64> selectedId() const { return m_selectedId; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Tooltips of the row actions a document offers, in their order.
    static QStringList actionTooltips(const InvoiceListRules::Actions& actions);

  private:
    std::vector<InvoiceRecord> m_rows;
    ContactLabels m_labels;
    QDate m_today;
    std::optional<qint64> m_selectedId;
};

}  // namespace kassolto
