#pragma once

#include "screens/reports_view_parts.h"

class QLineEdit;
class QTableView;

namespace kassolto {

// The UStVA Kennzahlen of the period.
class ReportsUstvaView : public ReportViewFrame {
    Q_OBJECT
  public:
    explicit ReportsUstvaView(QWidget* parent = nullptr);
    void showResults(const ReportsViewInput& input);

  private:
    QWidget* m_chip = nullptr;
};

// The trial balance with its search. The search field is made once, so it keeps focus and
// cursor while each keystroke refreshes the rows.
class ReportsSusaView : public ReportViewFrame {
    Q_OBJECT
  public:
    explicit ReportsSusaView(QWidget* parent = nullptr);
    void showResults(const ReportsViewInput& input);
    QLineEdit* searchField() const { return m_search; }

    // The rows whose number or name contains the search, in lower case; all for an empty one.
    static std::vector<SusaAccountRow> shownRows(const std::vector<SusaAccountRow>& rows,
                                                 const QString& search);

  signals:
    void searchChanged(const QString& trimmed);

  private:
    QLineEdit* m_search;
    ReportTableModel* m_model;
    QTableView* m_table;
    QWidget* m_empty;
};

// The twelve BWA months of the year.
class ReportsBwaView : public ReportViewFrame {
    Q_OBJECT
  public:
    explicit ReportsBwaView(QWidget* parent = nullptr);
    void showResults(const ReportsViewInput& input);

  private:
    ReportTableModel* m_model;
};

}  // namespace kassolto
