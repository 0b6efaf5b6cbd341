#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/account_item.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace kassolto {

class AccountListModel;
class ElidedLabel;

// The account search dialog of the account field: a search over number, name and EÜR line,
// type chips and the list of matching accounts. It closes with the tapped account's number,
// or without one ("Schließen", Escape, the window's close button).
class AccountSearchDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kContentWidth = 680;
    static constexpr int kContentHeight = 470;

    AccountSearchDialog(const QString& label, const std::optional<QString>& value,
                        std::shared_ptr<const std::vector<AccountItem>> accounts,
                        QWidget* parent = nullptr);
    ~AccountSearchDialog() override;

    std::optional<QString> chosenNumber() const { return m_chosen; }
    QString typeFilter() const { return m_typeFilter; }
    void setTypeFilter(const QString& filter);
    QLineEdit* searchEdit() const { return m_search; }
    QListView* listView() const { return m_list; }
    // The account numbers listed now, in order.
    QStringList listedNumbers() const;
    bool showsEmptyText() const;

    // Closes the dialog with this account.
    void choose(const QString& number);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refilter();

    std::shared_ptr<const std::vector<AccountItem>> m_accounts;
    std::optional<QString> m_value;
    QString m_typeFilter = QStringLiteral("ALL");
    std::optional<QString> m_chosen;
    QLineEdit* m_search = nullptr;
    QButtonGroup* m_chips = nullptr;
    QStackedWidget* m_results = nullptr;
    QListView* m_list = nullptr;
    AccountListModel* m_model = nullptr;
};

// A read-only box showing the chosen account; a click (or Enter, Space) opens the search
// dialog and hands the picked number to onSelected. It keeps no choice of its own: the owner
// sets the value it shows.
class SearchableAccountField : public QWidget {
    Q_OBJECT
  public:
    using SelectedCallback = std::function<void(const QString& accountNumber)>;

    SearchableAccountField(const QString& label, bool dense, SelectedCallback onSelected,
                           QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setAccounts(std::shared_ptr<const std::vector<AccountItem>> accounts);
    void setValue(const std::optional<QString>& value);
    std::optional<QString> value() const { return m_value; }
    bool isDense() const { return m_dense; }
    // What the box shows.
    QString text() const;
    QAbstractButton* box() const { return m_box; }

    // Shows the dialog and waits for it.
    void openSearchDialog();

  private:
    void updateText();

    QString m_label;
    bool m_dense;
    SelectedCallback m_onSelected;
    std::shared_ptr<const std::vector<AccountItem>> m_accounts;
    std::optional<QString> m_value;
    ElidedLabel* m_caption = nullptr;
    QAbstractButton* m_box = nullptr;
    bool m_dialogOpen = false;
};

}  // namespace kassolto
