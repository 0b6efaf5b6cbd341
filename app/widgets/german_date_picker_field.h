#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;

namespace kassolto {

class Clock;

// The one date input of all forms: a read-only field with the German date, a calendar to pick
// from, and the chosen date handed back as "yyyy-MM-dd" ("" when cleared).
class GermanDatePickerField : public QWidget {
    Q_OBJECT
  public:
    using ChangedCallback = std::function<void(const QString& isoDate)>;

    static constexpr const char* kCalendarDialogName = "germanDateCalendarDialog";
    static constexpr const char* kCalendarName = "germanDateCalendar";
    static constexpr const char* kCancelButtonName = "germanDateCancel";
    static constexpr const char* kConfirmButtonName = "germanDateConfirm";

    explicit GermanDatePickerField(const QString& label, const QString& value = QString(),
                                   ChangedCallback onChanged = {}, bool dense = false,
                                   bool allowClear = false, QWidget* parent = nullptr);
    ~GermanDatePickerField() override;

    // A new value from the parent. The shown text follows only when the value differs from the
    // previous one, so a picked date the parent did not store stays visible.
    void setValue(const QString& isoDate);
    QString value() const { return m_value; }
    QString shownText() const;
    QString label() const { return m_label; }
    bool isDense() const { return m_dense; }
    bool allowsClear() const { return m_allowClear; }

    void setOnChanged(ChangedCallback onChanged) { m_onChanged = std::move(onChanged); }
    // "Today" for an empty or unreadable field; the system clock unless set.
    void setClock(std::shared_ptr<const Clock> clock);

    QLineEdit* lineEdit() const { return m_edit; }
    QAction* clearAction() const { return m_clearAction; }
    QAction* calendarAction() const { return m_calendarAction; }

    // Opens the calendar dialog and waits for it.
    void openCalendar();
    void clear();

  signals:
    void changed(const QString& isoDate);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void updateClearAction();
    void report(const QString& isoDate);

    QString m_label;
    QString m_value;
    ChangedCallback m_onChanged;
    bool m_dense;
    bool m_allowClear;
    std::shared_ptr<const Clock> m_clock;
    QLabel* m_caption = nullptr;
    QLineEdit* m_edit = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_calendarAction = nullptr;
    bool m_calendarOpen = false;
};

}  // namespace kassolto
