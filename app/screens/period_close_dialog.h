#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/journal_entry.h"

class QWidget;

namespace kassolto {

// The period close: a preset or any cut-off date, the affected and receipt-less counts, and the
// answer: the cut-off to lock up to, or nothing when cancelled.
class PeriodCloseDialog {
  public:
    static constexpr const char* kObjectName = "periodCloseDialog";

    static std::optional<QString> run(QWidget* parent, int year, const QString& today,
                                      const std::vector<JournalEntry>& entries,
                                      const QString& channelFilter);
};

}  // namespace kassolto
