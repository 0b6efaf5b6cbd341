#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/journal_entry.h"
#include "services/journal_table_rows.h"

namespace kassolto {

class DatabaseHelper;

// The journal table card of the journal screen: title with the row count, filters, search, the
// table itself, the GoBD row actions, the edit dialog of open bookings and the period close.
// It keeps its filter, search, sort, column widths, selection and scroll position across loads.
class JournalTableCard : public QWidget {
    Q_OBJECT
  public:
    explicit JournalTableCard(DatabaseHelper& db, QWidget* parent = nullptr);
    ~JournalTableCard() override;

    // The data of a finished load. entries: all bookings of all years as the journal store
    // returns them; openCount: the fiscal year's bookings that are not locked.
    void setData(int fiscalYear, std::shared_ptr<const std::vector<JournalEntry>> entries,
                 std::shared_ptr<const std::vector<AccountItem>> accounts,
                 std::shared_ptr<const CompanySettings> settings, int openCount);
    // The same with the index already built over these entries and accounts for that year (a
    // load builds it on its worker thread, sorted as sortColumn() and sortAscending() said).
    void setData(std::shared_ptr<const std::vector<AccountItem>> accounts,
                 std::shared_ptr<const CompanySettings> settings, int openCount,
                 JournalTableIndex index);

    int sortColumn() const;
    bool sortAscending() const;

    std::optional<qint64> selectedEntryId() const;
    // Selects the row of that booking (a new booking after a save) and scrolls it into view.
    void selectEntry(std::optional<qint64> id);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  signals:
    // A row action, an edit or the period close changed data: the screen reloads its data and
    // posts the main window's reload.
    void dataChanged();

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace kassolto
