#pragma once

#include <optional>
#include <vector>

#include "models/contact_record.h"
#include "screens/contacts_table_model.h"
#include "screens/section_screen.h"

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kassolto {

class ContactsTableDelegate;
class ContactsTableHeader;
class ContactsTableView;
class ElidedLabel;

// Section 4: all customers and suppliers with type filter, search, a sortable table whose
// column widths the user drags, the contact dialog and the deletion. It loads its own list and
// reloads only after its own changes.
class ContactsScreen : public SectionScreen {
    Q_OBJECT
  public:
    explicit ContactsScreen(SectionArgs args, QWidget* parent = nullptr);
    ~ContactsScreen() override;

    const std::vector<ContactRecord>& contacts() const { return m_contacts; }
    const std::vector<double>& columnWidths() const { return m_colWidths; }
    bool isLoading() const { return m_isLoading; }
    std::optional<qint64> selectedId() const { return m_marks.selected; }
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // The scale of the last layout of the table.
    double columnScale() const;
    ContactsTableView* tableView() const { return m_view; }
    ContactsTableModel* tableModel() const { return m_model; }
    ContactsTableDelegate* tableDelegate() const { return m_delegate; }
    ContactsTableHeader* tableHeader() const { return m_header; }

    // The contact dialog; none for a new contact. Returns once it is closed.
    void openContactDialog(const std::optional<ContactRecord>& existing = std::nullopt);
    // Deletion with confirmation. Returns once it is done, refused or cancelled.
    void deleteContact(const ContactRecord& contact);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Reloads the list; the failure's text when the read failed (the progress ring stays).
    std::optional<QString> loadContacts();
    void resetColumnWidths();
    void rebuildRows();
    void updateEditButton();
    void applyWidths();
    void render();
    void updateToolbarFlow();
    void runLater(std::function<void()> action);

    std::vector<double> m_colWidths;
    std::vector<ContactRecord> m_contacts;
    QString m_typeFilter = QStringLiteral("ALL");
    QString m_searchText;
    ContactsTableMarks m_marks;
    int m_sortColumn = 1;
    bool m_sortAscending = true;
    bool m_isLoading = true;
    bool m_actionRunning = false;

    QStackedWidget* m_pages = nullptr;  // progress ring, content
    QWidget* m_toolbar = nullptr;
    QBoxLayout* m_toolbarLayout = nullptr;
    QWidget* m_toolbarLeft = nullptr;
    QWidget* m_toolbarRight = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_newButton = nullptr;
    QStackedWidget* m_tableArea = nullptr;  // table, empty text
    ElidedLabel* m_hint = nullptr;
    QPushButton* m_resetButton = nullptr;
    QLabel* m_emptyText = nullptr;
    ContactsTableModel* m_model = nullptr;
    ContactsTableDelegate* m_delegate = nullptr;
    ContactsTableHeader* m_header = nullptr;
    ContactsTableView* m_view = nullptr;
};

}  // namespace kassolto
