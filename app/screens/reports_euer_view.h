#pragma once

#include "screens/reports_view_parts.h"

class QPushButton;

namespace kassolto {

// The EÜR: account tables and inventory, or the EÜR lines; the empty state offers sample data.
class ReportsEuerView : public ReportViewFrame {
    Q_OBJECT
  public:
    explicit ReportsEuerView(QWidget* parent = nullptr);
    void showResults(const ReportsViewInput& input);

  signals:
    void detailViewChosen(bool detail);
    void sampleDataRequested();

  private:
    QWidget* buildDetail(const ReportsViewInput& input);
    QWidget* buildLines(const ReportsViewInput& input);
    QWidget* buildEmpty();

    QPushButton* m_detailSegment;
    QPushButton* m_linesSegment;
};

}  // namespace kassolto
