/*
 * Asks up to which date the open bookings of a fiscal year are to be locked, and returns that date
 * or nothing on cancel. It locks nothing itself; that is left to the caller. A single local
 * cut-off date is the shared state: the preset list and the date field both write to it, and the
 * refresh step recounts the affected bookings and updates summary and confirm button. The handlers
 * refer to local variables of run(), so the dialog must not outlive the call.
 */
#include "screens/period_close_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "services/period_close_rules.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/german_date_formatter.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/symbols.h"

namespace kassolto {

std::optional<QString> PeriodCloseDialog::run(QWidget* parent, int year, const QString& today,
                                              const std::vector<JournalEntry>& entries,
                                              const QString& channelFilter) {
    // The one value that all handlers change and that is returned in the end. It starts with a
    // suggestion drawn from the year and today's date.
    QString cutOff = PeriodCloseRules::startCutOff(year, today);

    // The parent may be destroyed while exec() runs and takes the dialog with it; the QPointer
    // makes that visible afterwards.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QString::fromLatin1(kObjectName));
    dialog->setWindowTitle(QStringLiteral("Periodenabschluss / GoBD-Festschreibung"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto* shield = new QLabel(dialog);
    shield->setPixmap(symbolPixmap(Symbol::Shield, AppTheme::color(AppTheme::kTertiary), 26, false,
                                   dialog->devicePixelRatioF()));
    auto* title = new QLabel(QStringLiteral("Periodenabschluss / GoBD-Festschreibung"), dialog);
    title->setObjectName(QStringLiteral("periodCloseTitle"));
    title->setFont(AppTheme::font(title->font(), 19, true));
    titleRow->addWidget(shield);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    auto* content = new QWidget(dialog);
    // The fixed width gives the wrapped labels a known line length, so their height can be worked
    // out.
    content->setFixedWidth(560);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    layout->addWidget(content);

    auto* intro = new QLabel(
        QStringLiteral("Wählen Sie eine Buchungsperiode im Wirtschaftsjahr %1 oder einen genauen "
                       "Stichtag. Alle noch offenen Buchungen bis einschließlich dieses Datums "
                       "werden unveränderbar festgeschrieben:")
            .arg(year),
        content);
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto* presetCaption = new QLabel(QStringLiteral("Periode / Schnellauswahl"), content);
    presetCaption->setStyleSheet(themed(QStringLiteral("color: @caption;")));
    auto* preset = new QComboBox(content);
    preset->setObjectName(QStringLiteral("periodClosePreset"));
    preset->setAccessibleName(presetCaption->text());
    presetCaption->setBuddy(preset);
    // The first preset must stand for a free cut-off, since picking a date by hand selects index
    // 0.
    for (const PeriodCloseRules::Preset& p : PeriodCloseRules::presets(year)) {
        preset->addItem(p.label, p.value);
    }
    column->addWidget(presetCaption);
    column->addWidget(preset);

    auto* date =
        new GermanDatePickerField(QStringLiteral("Festschreiben bis einschließlich Stichtag *"),
                                  cutOff, {}, false, false, content);
    date->setObjectName(QStringLiteral("periodCloseDate"));
    column->addWidget(date);

    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("periodCloseSummary"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(14, 12, 14, 12);
    boxColumn->setSpacing(6);
    auto* affected = new QLabel(box);
    affected->setObjectName(QStringLiteral("periodCloseAffected"));
    affected->setFont(AppTheme::font(affected->font(), 14, true));
    auto* hint = new QLabel(box);
    hint->setObjectName(QStringLiteral("periodCloseHint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(
        themed(QStringLiteral("color: @amberDark; background: transparent; border: none;")));
    boxColumn->addWidget(affected);
    boxColumn->addWidget(hint);
    column->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    cancel->setObjectName(QStringLiteral("periodCloseCancel"));
    cancel->setProperty(AppTheme::kOutlinedProperty, true);
    // With autoDefault off on both buttons, and neither set as default, pressing Enter does not
    // trigger the locking, which cannot be undone.
    cancel->setAutoDefault(false);
    // Has no text yet; the refresh step writes it together with the count.
    auto* confirm = new QPushButton(dialog);
    confirm->setObjectName(QStringLiteral("periodCloseConfirm"));
    confirm->setAutoDefault(false);
    confirm->setIcon(symbolIcon(Symbol::Shield, QColor(Qt::white), 18));
    confirm->setStyleSheet(themed(QStringLiteral(
        "QPushButton { background: @tertiary; color: @onPrimary; border: none; border-radius: 8px; "
        "padding: 8px 16px; } QPushButton:disabled { background: #94a3b8; color: "
        "@secondaryContainer; }")));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);

    // Every choice shows the new counts at once.
    const auto refresh = [&] {
        // The counts come from the rules for the current cut-off, restricted to the year and the
        // channel filter. With 12 affected bookings, 3 of them without a receipt, the hint names 3
        // and the button offers to lock 12.
        const PeriodCloseRules::Counts counts =
            PeriodCloseRules::counts(entries, year, channelFilter, cutOff);
        affected->setText(QStringLiteral("Betroffene Buchungen bis %1: %2")
                              .arg(GermanDateFormatter::isoToGerman(cutOff))
                              .arg(counts.affected));
        hint->setVisible(counts.withoutReceipt > 0);
        hint->setText(QStringLiteral("Hinweis: %1 dieser Buchung(en) haben noch keinen digitalen "
                                     "Beleg angehängt (GoBD: „Keine Buchung ohne Beleg“).")
                          .arg(counts.withoutReceipt));
        // With nothing to lock, the box turns neutral and the button is disabled, so the dialog
        // cannot be confirmed for an empty period.
        const bool any = counts.affected > 0;
        box->setStyleSheet(
            themed(any ? QStringLiteral("#periodCloseSummary { background: #ccfbf1; "
                                        "border: 1px solid @tertiary; border-radius: 10px; }")
                       : QStringLiteral("#periodCloseSummary { background: @secondaryContainer; "
                                        "border: 1px solid @outline; border-radius: 10px; }")));
        affected->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        confirm->setText(QStringLiteral("%1 Buchung(en) festschreiben").arg(counts.affected));
        confirm->setEnabled(any);
    };
    // The activated signal comes from a choice by the user, not from setCurrentIndex(), so the
    // reset to index 0 in the date handler does not end up here.
    QObject::connect(preset, &QComboBox::activated, [&, preset, date](int) {
        const QString value = preset->currentData().toString();
        // A preset without a date of its own leaves the cut-off as it was.
        if (const auto set = PeriodCloseRules::cutOffForPreset(value, year)) cutOff = *set;
        // The date field follows the preset, so the date on display is the one that is counted and
        // returned.
        date->setValue(cutOff);
        refresh();
    });
    QObject::connect(date, &GermanDatePickerField::changed, [&, preset](const QString& iso) {
        // An empty field leaves the last cut-off and its counts in force.
        if (iso.isEmpty()) return;
        cutOff = iso;
        // Holds back the combo box's signals while its index is set from code; the counts are
        // refreshed explicitly below.
        const QSignalBlocker blocker(preset);
        preset->setCurrentIndex(0);  // a picked date is a free cut-off
        refresh();
    });
    // Fills the summary and the button once before the dialog appears, as both are still without
    // text.
    refresh();

    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog) return std::nullopt;  // its window went away: a cancel
    // Deleting the dialog before returning also removes the connections whose handlers refer to
    // the local variables here.
    delete dialog.data();
    if (!accepted) return std::nullopt;
    return cutOff;
}

}  // namespace kassolto
