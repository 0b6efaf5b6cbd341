#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFrame>
#include <QString>
#include <optional>
#include <vector>

#include "models/company_settings.h"
#include "services/reports_results.h"
#include "theme/app_theme.h"

class QHBoxLayout;
class QLabel;
class QTableView;
class QVBoxLayout;

namespace kassolto {

// What a report view shows besides the results of the rebuild.
struct ReportsViewInput {
    const ReportResults* results = nullptr;
    const std::optional<CompanySettings>* settings = nullptr;
    const std::vector<AssetItem>* assets = nullptr;
    int year = 0;
    QString periodCode;
    QString periodLabel;
    QString susaSearch;
    bool euerDetailView = true;
    std::optional<QString> lastCopiedFieldKey;

    bool smallBusiness() const;
};

namespace reportsui {

inline constexpr QRgb kGreen = AppTheme::kSuccess;
inline constexpr QRgb kRed = AppTheme::kError;
inline constexpr QRgb kNavy = AppTheme::kOnPrimaryContainer;
inline constexpr QRgb kTeal = AppTheme::kTertiary;
inline constexpr QRgb kNearBlack = AppTheme::kOnSurface;
inline constexpr QRgb kGrey = AppTheme::kHint;

// A plain-text label in the given size (logical px), weight and colour.
QLabel* label(const QString& text, qreal px, QFont::Weight weight = QFont::Normal,
              QRgb color = kNearBlack, const QString& name = QString());

}  // namespace reportsui

// The frame every report view shares: a pale blue-grey header band with the title and the
// view's controls, a divider, the content, and an optional light grey footer for totals.
class ReportViewFrame : public QFrame {
    Q_OBJECT
  public:
    explicit ReportViewFrame(bool withFooter, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QHBoxLayout* headerControls() const { return m_headerControls; }
    QVBoxLayout* headerColumn() const { return m_headerColumn; }
    // Replaces the content widget; the old one is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Footer totals, right-aligned, 24 px apart (nullptr without footer).
    QWidget* footer() const { return m_footer; }
    void setFooterItems(const std::vector<QLabel*>& items);

  private:
    QLabel* m_title;
    QVBoxLayout* m_headerColumn;
    QHBoxLayout* m_headerControls;
    QVBoxLayout* m_contentLayout;
    QWidget* m_content = nullptr;
    QWidget* m_footer = nullptr;
};

// A read-only table of texts for the report views: a grey heading row, numeric columns right
// aligned, cells optionally bold and coloured.
class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        Column(QString t, bool n = false) : title(std::move(t)), numeric(n) {}
        QString title;
        bool numeric = false;
    };
    struct Cell {
        Cell(QString t = QString(), bool b = false, std::optional<QColor> c = std::nullopt)
            : text(std::move(t)), bold(b), color(std::move(c)) {}
        QString text;
        bool bold = false;
        std::optional<QColor> color;
    };

    explicit ReportTableModel(std::vector<Column> columns, QObject* parent = nullptr);

    void setRows(std::vector<std::vector<Cell>> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<Column> m_columns;
    std::vector<std::vector<Cell>> m_rows;
};

// A table view over the model; fitHeight makes it as high as its rows (no vertical scrolling,
// for tables stacked in a scrolling column).
QTableView* reportTableView(ReportTableModel* model, bool fitHeight, const QString& name);
void fitTableHeight(QTableView* view);

// A centred notice for an empty view.
QWidget* reportEmptyNotice(const QString& text, const QString& name);

}  // namespace kassolto
