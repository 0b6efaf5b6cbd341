#include "screens/journal_table_card.h"

#include "database/database_helper.h"

namespace kassolto {

struct JournalTableCard::Private {
    DatabaseHelper* db = nullptr;
    std::optional<qint64> selected;
};

JournalTableCard::JournalTableCard(DatabaseHelper& db, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>()) {
    d->db = &db;
}

JournalTableCard::~JournalTableCard() = default;

void JournalTableCard::setData(int, std::shared_ptr<const std::vector<JournalEntry>>,
                               std::shared_ptr<const std::vector<AccountItem>>,
                               std::shared_ptr<const CompanySettings>, int) {}

std::optional<qint64> JournalTableCard::selectedEntryId() const { return d->selected; }

void JournalTableCard::selectEntry(std::optional<qint64> id) { d->selected = id; }

}  // namespace kassolto
