#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/journal_entry.h"

class QWidget;

namespace kassolto {

// The dialog that corrects an open booking: date, journal, gross amount, accounts, tax key,
// contact and text. Answers the booking to store, or nothing when cancelled.
class JournalEditDialog {
  public:
    static constexpr const char* kObjectName = "journalEditDialog";

    struct Context {
        std::shared_ptr<const std::vector<AccountItem>> accounts;
        std::vector<ContactRecord> contacts;
        // The screen's settings; none while they are not loaded (chart SKR03, regular tax).
        std::shared_ptr<const CompanySettings> settings;
    };

    static std::optional<JournalEntry> run(QWidget* parent, const JournalEntry& entry,
                                           const Context& context);
};

}  // namespace kassolto
