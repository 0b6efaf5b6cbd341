/*
 * Declares the invoices screen, which keeps a loaded copy of the database content and derives a
 * filtered list from it. loadData() fills the copies, the private rebuild() turns them and the
 * filter into the list and widgets, and the public actions store changes and load again.
 */
#pragma once

#include <QDate>
#include <optional>
#include <vector>

#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/invoice_record.h"
#include "screens/section_screen.h"
#include "services/invoice_design_config.h"
#include "services/invoice_list_rules.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

namespace kassolto {

class InvoiceTableModel;
struct InvoiceLetterContext;

// Section 3: outgoing invoices, quotes and incoming invoices of the fiscal year.
class InvoicesScreen : public SectionScreen {
    Q_OBJECT
  public:
    // Loads the data at once, so a new object may already show a failure.
    explicit InvoicesScreen(SectionArgs args, QWidget* parent = nullptr);

    // Reloads settings, design, documents and contacts; false when the load failed.
    bool loadData();
    // Stays true after a failed load, not just during one.
    bool isLoading() const { return m_loading; }
    QTableView* table() const { return m_table; }
    InvoiceTableModel* model() const { return m_model; }
    QLineEdit* searchField() const { return m_search; }
    QString titleText() const;
    // The reference is to a member that the next rebuild replaces.
    const std::vector<InvoiceRecord>& listed() const { return m_listed; }

    // Row actions by tooltip, as the icons in the table run them (tests, the delegate clicks).
    void runAction(const InvoiceRecord& invoice, const QString& tooltip);
    void recordPaymentDialog(const InvoiceRecord& invoice);
    void convertQuote(const InvoiceRecord& invoice);
    void openEditor(const QString& docType);
    void importEInvoice();

  protected:
    void setFiscalYear(int fiscalYear) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QDate today() const;
    InvoiceLetterContext letterContext() const;
    void rebuild();
    void rebuildKeyFigures();
    void applyColumnWidths();
    void onHeaderClicked(int section);
    void onCellClicked(const QModelIndex& index, const QPoint& pos);
    void showFailure(const QString& text);

    // Empty until the first successful load.
    std::optional<CompanySettings> m_settings;
    InvoiceDesignConfig m_designConfig;
    // Every loaded document, unfiltered; the key figures are computed from it.
    std::vector<InvoiceRecord> m_invoices;
    std::vector<ContactRecord> m_contacts;
    // The filtered and sorted part of m_invoices, in table order; the model holds its own copy.
    std::vector<InvoiceRecord> m_listed;
    InvoiceListFilter m_filter;
    // Starts true so that nothing is rebuilt before data exists.
    bool m_loading = true;

    // Page 0 is the loading label, page 1 the content.
    QStackedWidget* m_stack = nullptr;
    QHBoxLayout* m_kpiRow = nullptr;
    QLabel* m_modeLabel = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_empty = nullptr;
    QLineEdit* m_search = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QButtonGroup* m_statusGroup = nullptr;
    QTableView* m_table = nullptr;
    InvoiceTableModel* m_model = nullptr;
    // Page 0 is the table, page 1 the empty notice.
    QStackedWidget* m_tableStack = nullptr;
};

}  // namespace kassolto
