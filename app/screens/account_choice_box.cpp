/*
 * Lets the user pick an account from a combo box that shows a short text when closed and a longer,
 * wrapped text in its list. setChoices stores three things per entry: the short text, the list
 * text and the account number. The delegate draws and measures the list text, while
 * currentNumber() reads the number, so callers never have to parse what is displayed.
 */
#include "screens/account_choice_box.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace kassolto {

namespace {

constexpr int kListTextRole = Qt::UserRole + 1;
constexpr int kNumberRole = Qt::UserRole + 2;

// Draws the long text of an entry, wrapped to at most two lines.
class TwoLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills in the short display text, so it has to run before the list text
        // replaces it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = index.data(kListTextRole).toString();
        option->features |= QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideRight;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        // Takes 16 pixels off the row width, or assumes 400 while the view has no width yet.
        const int width = option.rect.width() > 0 ? option.rect.width() - 16 : 400;
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap,
                                                  index.data(kListTextRole).toString());
        // At a line spacing of 16, a text 48 high needs three lines and is cut to two, giving a
        // row height of 44. An empty text still gets one line.
        const int lines = qBound(1, bounds.height() / qMax(1, metrics.lineSpacing()), 2);
        return {width, lines * metrics.lineSpacing() + 12};
    }
};

}  // namespace

AccountChoiceBox::AccountChoiceBox(QWidget* parent) : QComboBox(parent) {
    auto* list = new QListView(this);
    list->setWordWrap(true);
    // Rows are one or two lines high; uniform sizes would let the view apply one height to them
    // all.
    list->setUniformItemSizes(false);
    setView(list);
    // Must follow setView, because the combo box hands the delegate to the view it has at that
    // moment.
    setItemDelegate(new TwoLineDelegate(this));
    // Bases the width on the minimum length below instead of the longest account name.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setMaxVisibleItems(12);
}

QString AccountChoiceBox::shortText(const AccountItem& account) {
    return account.accountNumber + QStringLiteral(" – ") + account.name;
}

QString AccountChoiceBox::listText(const AccountItem& account) {
    QString text = shortText(account);
    if (!account.euerLine.isEmpty())
        text += QStringLiteral(" (") + account.euerLine + QLatin1Char(')');
    return text;
}

void AccountChoiceBox::setChoices(const std::vector<AccountItem>& accounts,
                                  const QString& currentNumber) {
    // Clearing and refilling would otherwise emit index changes that look like a user's choice.
    // Callers therefore get no signal from this call, even if the selection ends up different.
    const QSignalBlocker blocker(this);
    clear();
    bool found = false;
    for (const AccountItem& account : accounts)
        found = found || account.accountNumber == currentNumber;
    // A number missing from the accounts gets an entry of its own at the top, so the current value
    // is kept rather than replaced by another account.
    if (!found && !currentNumber.isEmpty()) {
        addItem(currentNumber);
        setItemData(0, currentNumber, kListTextRole);
        setItemData(0, currentNumber, kNumberRole);
    }
    for (const AccountItem& account : accounts) {
        // Taken before addItem, the count is the index the new entry will get.
        const int row = count();
        addItem(shortText(account));
        setItemData(row, listText(account), kListTextRole);
        setItemData(row, account.accountNumber, kNumberRole);
    }
    const int index = findData(currentNumber, kNumberRole);
    // A non-empty current number has an entry by now, so the fallback to the first entry serves an
    // empty one. With no entries at all nothing is selected.
    setCurrentIndex(index >= 0 ? index : (count() > 0 ? 0 : -1));
}

QString AccountChoiceBox::currentNumber() const { return currentData(kNumberRole).toString(); }

QStringList AccountChoiceBox::listTexts() const {
    QStringList texts;
    for (int i = 0; i < count(); ++i) texts << itemData(i, kListTextRole).toString();
    return texts;
}

void AccountChoiceBox::showPopup() {
    // The base call opens and sizes the popup, so its height can be checked and capped only
    // afterwards.
    QComboBox::showPopup();
    if (QWidget* popup = view()->window(); popup && popup->height() > kMaxListHeight) {
        popup->setMaximumHeight(kMaxListHeight);
        popup->resize(popup->width(), kMaxListHeight);
    }
}

}  // namespace kassolto
