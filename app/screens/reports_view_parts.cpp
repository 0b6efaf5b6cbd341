/*
 * Provides the shared building blocks of the report views: a styled label, a frame with header
 * band, content area and optional footer, a read-only table model with a matching table view, and
 * a notice for empty reports. A view derives from the frame, places its widget with setContent()
 * and feeds tables through ReportTableModel::setRows(), whose reset makes the attached view read
 * everything again. Widgets are created without a parent and gain an owner when a layout or
 * container takes them. The frame deletes content and footer labels when they are replaced, so
 * pointers to them must not be kept beyond that.
 */
#include "screens/reports_view_parts.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"

namespace kassolto {

namespace {

// Both heights are applied in reportTableView() and added up in fitTableHeight(); a row height set
// anywhere else would make fitted tables too short or too tall.
constexpr int kHeadingRowHeight = 38;
constexpr int kDataRowHeight = 40;

}  // namespace

// A null settings pointer and settings that are not loaded both count as no small business.
bool ReportsViewInput::smallBusiness() const {
    return settings && settings->has_value() &&
           (*settings)->taxMode == QLatin1String("KLEINUNTERNEHMER_19");
}

namespace reportsui {

QLabel* label(const QString& text, qreal px, QFont::Weight weight, QRgb color,
              const QString& name) {
    auto* l = new QLabel(text);
    // Keeps Qt from guessing rich text, so a description containing something like <b> is shown
    // literally.
    l->setTextFormat(Qt::PlainText);
    QFont f = AppTheme::font(l->font(), px);
    f.setWeight(weight);
    l->setFont(f);
    // name() yields #RRGGBB, so an alpha part in the colour is dropped. The sheet has no selector,
    // which lets callers append further declarations to it.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                         .arg(QColor::fromRgba(color).name()));
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

}  // namespace reportsui

ReportViewFrame::ReportViewFrame(bool withFooter, QWidget* parent) : QFrame(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("reportHeaderBand"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(themed(QStringLiteral(
        "#reportHeaderBand { background: @secondaryContainer; border-top-left-radius: 12px;"
        " border-top-right-radius: 12px; }")));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 10, 14, 10);
    headerRow->setSpacing(12);
    m_headerColumn = new QVBoxLayout;
    m_headerColumn->setSpacing(2);
    m_title = reportsui::label(QString(), 14, QFont::Bold, reportsui::kNearBlack,
                               QStringLiteral("reportTitle"));
    m_headerColumn->addWidget(m_title);
    // The title column takes the spare width, which keeps the controls at the right edge.
    headerRow->addLayout(m_headerColumn, 1);
    m_headerControls = new QHBoxLayout;
    m_headerControls->setSpacing(8);
    headerRow->addLayout(m_headerControls);
    column->addWidget(header);

    auto* divider = new QFrame;
    divider->setProperty(AppTheme::kDividerProperty, true);
    divider->setStyleSheet(themed(QStringLiteral("background: @outlineVariant;")));
    column->addWidget(divider);

    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_contentLayout, 1);

    // Without a footer setFooterItems() does nothing.
    if (withFooter) {
        m_footer = new QWidget;
        m_footer->setObjectName(QStringLiteral("reportFooter"));
        m_footer->setAttribute(Qt::WA_StyledBackground);
        m_footer->setStyleSheet(themed(QStringLiteral(
            "#reportFooter { background: @window; border-top: 1px solid @outlineVariant;"
            " border-bottom-left-radius: 12px; border-bottom-right-radius: 12px; }")));
        auto* row = new QHBoxLayout(m_footer);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(24);
        // This stretch stays at index 0 and pushes the items to the right; setFooterItems() counts
        // on it being there.
        row->addStretch(1);
        column->addWidget(m_footer);
    }
}

// Takes ownership of content and deletes the former widget at once, so a new widget must be passed
// each time. Null just empties the area.
void ReportViewFrame::setContent(QWidget* content) {
    if (m_content) {
        m_contentLayout->removeWidget(m_content);
        delete m_content;
    }
    m_content = content;
    if (content) {
        // Has to come before show(): the layout gives the widget its parent, and a parentless
        // widget would open as a window of its own.
        m_contentLayout->addWidget(content, 1);
        content->show();
    }
}

void ReportViewFrame::setFooterItems(const std::vector<QLabel*>& items) {
    // Leaving here takes no ownership, so the labels remain the caller's.
    if (!m_footer) return;
    auto* row = static_cast<QHBoxLayout*>(m_footer->layout());
    // Removes index 1 until only the stretch is left, as the next item moves up each time: with
    // three labels the count goes 4, 3, 2, 1. takeAt() frees nothing, so the widget is deleted
    // first, while the item can still name it, and then the item.
    while (row->count() > 1) {
        QLayoutItem* item = row->takeAt(1);
        delete item->widget();
        delete item;
    }
    for (QLabel* l : items) {
        row->addWidget(l);
        l->show();
    }
}

ReportTableModel::ReportTableModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

// The swap must stay between begin and end of the reset, or attached views would go on using
// indexes and counts of the old rows.
void ReportTableModel::setRows(std::vector<std::vector<Cell>> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell is asked for children; a flat table has none, so the answer is
    // 0. columnCount() does the same.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const auto& row = m_rows[static_cast<size_t>(index.row())];
    // A row may hold fewer cells than there are columns; the missing ones show up blank.
    if (static_cast<size_t>(index.column()) >= row.size()) return {};
    const Cell& cell = row[static_cast<size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::FontRole:
            if (cell.bold) {
                // Only the weight is set on this font, so the view fills in family and size from
                // its own.
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            // Without a colour the empty value leaves the text in the view's usual colour.
            if (cell.color) return *cell.color;
            return {};
        case Qt::TextAlignmentRole:
            return m_columns[static_cast<size_t>(index.column())].numeric
                       ? int(Qt::AlignRight | Qt::AlignVCenter)
                       : int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

// Uses the same alignment as data(), so a heading sits above its values: right for numeric
// columns, left for the others.
QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return m_columns[static_cast<size_t>(section)].title;
    if (role == Qt::TextAlignmentRole) {
        return m_columns[static_cast<size_t>(section)].numeric
                   ? int(Qt::AlignRight | Qt::AlignVCenter)
                   : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

// The view becomes the model's owner, so a caller may keep the model pointer only as long as the
// view lives. The columns must be complete beforehand, because their count decides the resize
// modes here.
QTableView* reportTableView(ReportTableModel* model, bool fitHeight, const QString& name) {
    auto* view = new QTableView;
    view->setObjectName(name);
    view->setModel(model);
    model->setParent(view);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setAlternatingRowColors(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(kDataRowHeight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setFixedHeight(kHeadingRowHeight);
    view->horizontalHeader()->setHighlightSections(false);
    // Numbers and codes take their width; the name column takes what is left.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Goes by the number of columns, not their content: with three or more the second one
    // stretches, with one or two the last.
    if (model->columnCount() > 2) {
        view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    } else {
        view->horizontalHeader()->setStretchLastSection(true);
    }
    view->horizontalHeader()->setMinimumSectionSize(90);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setStyleSheet(themed(QStringLiteral(
        "QTableView { background: @surface; border: 1px solid @outlineVariant; border-radius: 6px; "
        "}"
        "QTableView::item { border-bottom: 1px solid @secondaryContainer; padding: 0 8px; }"
        "QHeaderView::section { background: @secondaryContainer; color: @onSurfaceVariant; "
        "font-weight: 600;"
        " border: none; border-bottom: 1px solid @outlineVariant; padding: 0 8px; }")));
    // The height is computed from the rows present now. After a later setRows() fitTableHeight()
    // has to be called again, as the vertical scroll bar is off and extra rows would be cut.
    if (fitHeight) {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fitTableHeight(view);
    }
    return view;
}

// Twelve rows give 38 + 12 * 40 + 4 + 14 = 536 pixels; without rows or without a model 56 remain,
// enough for the heading.
void fitTableHeight(QTableView* view) {
    const int rows = view->model() ? view->model()->rowCount() : 0;
    // Room for a sideways scroll bar, which appears when the card is narrower than the table.
    view->setFixedHeight(kHeadingRowHeight + rows * kDataRowHeight + 4 + 14);
}

// The equal stretches above and below centre the text vertically. The inner label gets its own
// name, so susaEmpty contains susaEmptyText.
QWidget* reportEmptyNotice(const QString& text, const QString& name) {
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    auto* l = reportsui::label(text, 14, QFont::Normal, reportsui::kGrey,
                               name + QStringLiteral("Text"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    layout->addWidget(l);
    layout->addStretch(1);
    return box;
}

}  // namespace kassolto
