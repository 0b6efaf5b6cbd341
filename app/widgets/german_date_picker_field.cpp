/*
 * Shows a date in German form in a read-only line edit and lets the user change it through a modal
 * calendar dialog or a clear action. Clicks and keys on the line edit reach openCalendar through
 * the event filter, the icons through their triggered signals. A pick or a clear first updates the
 * shown text and the clear action, then goes out through report as ISO text. The stored value is
 * left alone by this: it changes only through setValue, so shown text and value may differ until
 * the parent answers.
 */
#include "widgets/german_date_picker_field.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "models/clock.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/german_date_formatter.h"
#include "widgets/symbols.h"

namespace kassolto {

namespace {

// These limits bind the calendar, not the text: a value of "1995-06-01" is still shown as
// 01.06.1995, while the calendar opens at 01.01.2000.
const QDate kFirstDate(2000, 1, 1);
const QDate kLastDate(2100, 12, 31);

QDate clampedIntoRange(const QDate& date) {
    if (date < kFirstDate) return kFirstDate;
    if (date > kLastDate) return kLastDate;
    return date;
}

}  // namespace

GermanDatePickerField::GermanDatePickerField(const QString& label, const QString& value,
                                             ChangedCallback onChanged, bool dense, bool allowClear,
                                             QWidget* parent)
    : QWidget(parent),
      m_label(label),
      m_value(value),
      m_onChanged(std::move(onChanged)),
      m_dense(dense),
      m_allowClear(allowClear),
      m_clock(systemClock()) {
    setObjectName(QStringLiteral("germanDatePickerField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dense ? 2 : 4);

    m_caption = new QLabel(label, this);
    m_caption->setObjectName(QStringLiteral("germanDateLabel"));
    // Keeps a label that looks like HTML from being rendered as markup.
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setFont(AppTheme::font(font(), dense ? 11.5 : 12.5));
    m_caption->setStyleSheet(themed(QStringLiteral("color: @caption;")));
    layout->addWidget(m_caption);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("germanDateEdit"));
    // Typing cannot change the text, so it needs no validation while editing; changes come from
    // setValue, a pick or clear.
    m_edit->setReadOnly(true);
    m_edit->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    m_edit->setText(GermanDateFormatter::isoToGerman(value));
    m_edit->setCursor(Qt::PointingHandCursor);
    m_edit->setAccessibleName(label);
    if (dense) m_edit->setStyleSheet(QStringLiteral("QLineEdit { padding: 2px 6px; }"));
    // Without this filter the line edit would handle clicks and keys itself and the calendar would
    // open from its icon alone.
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);
    m_caption->setBuddy(m_edit);

    const QColor symbolColor = AppTheme::color(AppTheme::kOnSurfaceVariant);
    // Trailing actions stack from the right edge inwards: the calendar stays outermost.
    m_calendarAction = new QAction(symbolIcon(Symbol::Calendar, symbolColor, 18), QString(), this);
    m_calendarAction->setObjectName(QStringLiteral("germanDateCalendarAction"));
    m_calendarAction->setToolTip(QStringLiteral("Kalender öffnen"));
    m_edit->addAction(m_calendarAction, QLineEdit::TrailingPosition);
    connect(m_calendarAction, &QAction::triggered, this, &GermanDatePickerField::openCalendar);

    m_clearAction = new QAction(symbolIcon(Symbol::Clear, symbolColor, 18), QString(), this);
    m_clearAction->setObjectName(QStringLiteral("germanDateClearAction"));
    m_clearAction->setToolTip(QStringLiteral("Datum löschen"));
    m_edit->addAction(m_clearAction, QLineEdit::TrailingPosition);
    connect(m_clearAction, &QAction::triggered, this, &GermanDatePickerField::clear);
    // Sets the first visibility from the initial text, since an action starts out visible.
    updateClearAction();

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

GermanDatePickerField::~GermanDatePickerField() = default;

void GermanDatePickerField::setValue(const QString& isoDate) {
    // Compares with the last value from the parent, not with the shown text. With "2024-03-07"
    // stored and 15.03.2024 picked, setting "2024-03-07" again returns here and leaves the pick on
    // screen; setting "2024-03-15" stores it and finds the text already right.
    if (isoDate == m_value) return;
    m_value = isoDate;
    const QString german = GermanDateFormatter::isoToGerman(isoDate);
    if (m_edit->text() != german) {
        m_edit->setText(german);
        updateClearAction();
    }
}

QString GermanDatePickerField::shownText() const { return m_edit->text(); }

void GermanDatePickerField::setClock(std::shared_ptr<const Clock> clock) {
    // A null clock is ignored and the previous one stays, because openCalendar dereferences
    // m_clock without a check.
    if (clock) m_clock = std::move(clock);
}

void GermanDatePickerField::openCalendar() {
    // exec runs a nested event loop, so another click or trigger can arrive while the dialog is
    // open; the flag keeps that from stacking a second dialog.
    if (m_calendarOpen || !isEnabled()) return;
    m_calendarOpen = true;

    // On the heap and a child of the field: a form deleted while the calendar is open takes the
    // dialog with it, which then ends as a cancel.
    QPointer<QDialog> guard = new QDialog(this);
    QDialog& dialog = *guard;
    dialog.setObjectName(QString::fromLatin1(kCalendarDialogName));
    dialog.setWindowTitle(m_label);
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(12);

    auto* heading = new QLabel(m_label, &dialog);
    heading->setObjectName(QStringLiteral("germanDateHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(AppTheme::font(font(), 16, true));
    layout->addWidget(heading);

    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QString::fromLatin1(kCalendarName));
    calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(kFirstDate, kLastDate);
    // A shown date outside the range opens at the nearest end of it.
    calendar->setSelectedDate(
        clampedIntoRange(GermanDateFormatter::parseIsoOrNow(m_edit->text(), *m_clock)));
    layout->addWidget(calendar);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    cancel->setObjectName(QString::fromLatin1(kCancelButtonName));
    cancel->setProperty(AppTheme::kOutlinedProperty, true);
    // An auto-default button becomes the one Enter presses once it has focus. Switching that off
    // here leaves Enter with the confirm button.
    cancel->setAutoDefault(false);
    auto* confirm = new QPushButton(QStringLiteral("Übernehmen"), &dialog);
    confirm->setObjectName(QString::fromLatin1(kConfirmButtonName));
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Activating a day, by double click or Enter, confirms at once without the button.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    calendar->setFocus();

    // The field may be destroyed inside exec, so this must be checked before any member is touched
    // afterwards. The local pointers to the dialog and its children are just as stale in that
    // case.
    QPointer<GermanDatePickerField> self(this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!self) return;  // the form went away while the dialog was open, and the dialog with it
    // Reset ahead of the remaining returns; otherwise a cancelled dialog would block the calendar
    // for good.
    m_calendarOpen = false;
    // The dialog can also be deleted on its own while the field lives on, which counts as a
    // cancel.
    if (!guard) return;
    // Read before the delete, because the calendar is a child of the dialog and goes with it.
    const QDate picked = calendar->selectedDate();
    // As a child of the field, the dialog would otherwise stay in memory until the field is
    // destroyed, one more for each opening.
    delete guard.data();
    if (!accepted) return;

    m_edit->setText(GermanDateFormatter::dateToGerman(picked));
    updateClearAction();
    // Comes last because a receiver may delete the field; nothing here touches a member after it.
    report(GermanDateFormatter::dateToIso(picked));
}

// Does nothing on an empty field, so receivers get no second report of an empty date. m_allowClear
// governs the visibility of the action, not this call.
void GermanDatePickerField::clear() {
    if (m_edit->text().isEmpty()) return;
    m_edit->clear();
    updateClearAction();
    report(QString());
}

// Calls the callback first and emits the signal second. The callback may close the form and delete
// this field, so the signal goes out only if the field still exists.
void GermanDatePickerField::report(const QString& isoDate) {
    QPointer<GermanDatePickerField> self(this);
    if (m_onChanged) m_onChanged(isoDate);
    if (self) emit changed(isoDate);
}

// Nothing listens to text changes of the line edit, so code that changes the text has to call this
// afterwards.
void GermanDatePickerField::updateClearAction() {
    m_clearAction->setVisible(m_allowClear && !m_edit->text().isEmpty());
}

bool GermanDatePickerField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release outside the field does not count, so a press can be called off by dragging
            // away.
            if (mouse->button() == Qt::LeftButton && m_edit->rect().contains(mouse->pos())) {
                openCalendar();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                key == Qt::Key_F4) {
                openCalendar();
                // The handled event is swallowed and does not reach the line edit or, for Enter, a
                // default button of the surrounding form. Keys not listed, such as Tab, pass on as
                // usual.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kassolto
