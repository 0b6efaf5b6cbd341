#pragma once

#include <QTableView>

namespace kassolto {

class ContactsTableDelegate;
class ContactsTableModel;
struct ContactsTableMarks;

// The contacts table's view: hover and selection kept as ids (only repainted), a horizontal
// scroll bar that is always shown.
class ContactsTableView : public QTableView {
    Q_OBJECT
  public:
    ContactsTableView(ContactsTableModel* model, ContactsTableDelegate* delegate,
                      ContactsTableMarks* marks, QWidget* parent = nullptr);

  signals:
    void rowPressed(int row);
    void rowDoubleClicked(int row);
    void widthChanged();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void updateHover(const QPoint& pos);

    ContactsTableModel* m_model;
    ContactsTableDelegate* m_delegate;
    ContactsTableMarks* m_marks;
};

}  // namespace kassolto
