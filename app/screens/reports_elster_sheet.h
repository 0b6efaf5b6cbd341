#pragma once

#include "screens/reports_view_parts.h"

namespace kassolto {

// The interactive "Mein ELSTER" transfer sheet: every value with a copy button.
class ReportsElsterSheet : public ReportViewFrame {
    Q_OBJECT
  public:
    explicit ReportsElsterSheet(QWidget* parent = nullptr);
    void showResults(const ReportsViewInput& input);

    // The key the copy mark is kept under: section key, "_" and code label.
    static QString copyKey(const ElsterFormField& field);

  signals:
    void copyRequested(const ElsterFormField& field);
    void xmlRequested();
};

}  // namespace kassolto
