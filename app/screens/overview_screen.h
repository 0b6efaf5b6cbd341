#pragma once

#include <vector>

#include "screens/section_screen.h"
#include "services/overview_figures.h"

class QButtonGroup;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kassolto {

class KpiMetricCard;
class OverviewBookingRow;

// Section 0: the fiscal year at a glance, from the main window's lists. No data of its own: it
// recomputes at every rebuild of the main window and at each change of search or filter, which
// it keeps in the main window's data so they survive a change of section.
class OverviewScreen : public SectionScreen {
    Q_OBJECT
  public:
    explicit OverviewScreen(SectionArgs args, QWidget* parent = nullptr);

    const OverviewFigures& figures() const { return m_figures; }
    QList<KpiMetricCard*> keyFigureCards() const;
    QLineEdit* searchField() const { return m_search; }
    // Rows currently shown in the list.
    int shownRows() const;

    void setBookingFilter(const QString& code);
    // Recomputes the figures and refreshes cards, status and list.
    void rebuild();

  protected:
    void mainDataRebuilt() override;

  private:
    QWidget* buildToolbar();
    QWidget* buildList();
    // Adds up to count rows (at most kMaxListed in all), filled from the current figures.
    void addRows(int count);
    void fillRow(int index);

    std::shared_ptr<const std::vector<JournalEntry>> m_heldEntries;
    OverviewFigures m_figures;
    QHBoxLayout* m_cardRow = nullptr;
    QLineEdit* m_search = nullptr;
    std::vector<QPushButton*> m_filterSegments;
    QLabel* m_status = nullptr;
    QLabel* m_listHeader = nullptr;
    QStackedWidget* m_listStack = nullptr;
    QWidget* m_emptyNotice = nullptr;
    QWidget* m_rowsPage = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<OverviewBookingRow*> m_rows;
};

}  // namespace kassolto
