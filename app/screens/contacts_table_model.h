#pragma once

#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "models/contact_record.h"

namespace kassolto {

// The ids the rows are marked by, so the marks survive filtering, sorting and reloads.
struct ContactsTableMarks {
    std::optional<qint64> selected;
    std::optional<qint64> hovered;
};

enum class ContactRowAction { Edit, Delete };

// The shown contacts of the contacts table: positions into the screen's loaded list.
class ContactsTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ContactsTableModel(QObject* parent = nullptr);

    void setRows(const std::vector<ContactRecord>* contacts, std::vector<int> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const ContactRecord& contactAt(int row) const;
    int rowOfId(std::optional<qint64> id) const;  // -1 when not shown

    static Qt::Alignment columnAlignment(int column);
    static QString actionToolTip(ContactRowAction action);

  private:
    const std::vector<ContactRecord>* m_contacts = nullptr;
    std::vector<int> m_rows;
};

}  // namespace kassolto
