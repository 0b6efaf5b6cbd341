#pragma once

#include <QComboBox>
#include <vector>

#include "models/account_item.h"

namespace kassolto {

// A choice among accounts: the open list shows "<number> – <name> (<EÜR line>)" on up to two
// lines and is at most 420 px high; the closed box shows "<number> – <name>" on one line. A
// current number that is not among the accounts shows as an entry of its own, so what the box
// shows is what is saved.
class AccountChoiceBox : public QComboBox {
    Q_OBJECT
  public:
    static constexpr int kMaxListHeight = 420;

    explicit AccountChoiceBox(QWidget* parent = nullptr);

    // Fills the box without emitting anything.
    void setChoices(const std::vector<AccountItem>& accounts, const QString& currentNumber);
    QString currentNumber() const;
    // The entry texts of the open list, top to bottom.
    QStringList listTexts() const;

    static QString shortText(const AccountItem& account);
    static QString listText(const AccountItem& account);

    void showPopup() override;
};

}  // namespace kassolto
