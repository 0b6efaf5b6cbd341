/*
 * Runs the dialog for a payment reminder on one overdue invoice, from its form to the finished
 * PDF. The widgets' handlers share a State object, and refresh recalculates the totals from it and
 * from the fee field. Saving and printing both build the letter from the values at the time of the
 * click; only printing can also book the fee. The function blocks until the dialog is closed,
 * which keeps the database and clock references used by the handlers in scope.
 */
#include "screens/dunning_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/letter_logo_decoder.h"
#include "services/dunning_rules.h"
#include "services/file_text.h"
#include "services/letter_pdf_writer.h"
#include "services/money_accounts.h"
#include "theme/app_theme.h"
#include "widgets/app_format.h"
#include "widgets/german_date_formatter.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/resizable_dialog.h"

namespace kassolto {

void openDunningDialog(QWidget* parent, const InvoiceLetterContext& context,
                       const InvoiceRecord& invoice, const std::function<void()>& onFeeBooked) {
    // Without company settings no dialog opens and the caller gets no message.
    if (!context.settings) return;
    DatabaseHelper& db = context.database();
    const Clock& clock = db.clock();
    const QDate today = clock.now().date();
    const ContactRecord contact = context.contactFor(invoice.contactId);
    // Days and open amount are worked out once here and stay fixed while the dialog is open.
    const int days = DunningRules::overdueDays(invoice, today);
    const double open = invoice.openAmount();

    struct State {
        int level = 0;
        QString deadline;
        bool interestOn = false;
        bool bookFee = true;
        bool feeBooked = false;
    };
    // The lambdas capture by value, so they copy the pointer and not the State. That way a change
    // made by one handler is seen by all the others.
    auto state = std::make_shared<State>();
    // Kept in ISO form and converted to the German form only for the text. Opened on 2024-12-28,
    // the dialog proposes 2025-01-04.
    state->deadline = today.addDays(7).toString(QStringLiteral("yyyy-MM-dd"));
    auto defaultText = [invoice, open](int level, const QString& deadlineGerman) {
        return DunningRules::defaultText(level, invoice.invoiceNumber,
                                         GermanDateFormatter::isoToGerman(invoice.issueDate),
                                         GermanDateFormatter::isoToGerman(invoice.dueDate),
                                         AppFormat::eur(open), deadlineGerman);
    };

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    auto* row1 = new QHBoxLayout;
    auto* levelBox = new QComboBox;
    levelBox->setObjectName(QStringLiteral("dunningLevel"));
    levelBox->setAccessibleName(QStringLiteral("Mahnstufe"));
    // The entries are added in level order, so the row number that currentIndexChanged delivers
    // can be used directly as the level.
    for (int l = 0; l < 3; ++l) levelBox->addItem(DunningRules::levelEntry(l), l);
    auto* deadlineField = new GermanDatePickerField(QStringLiteral("Neue Zahlungsfrist *"), state->deadline);
    row1->addWidget(levelBox, 2);
    row1->addWidget(deadlineField, 1);
    col->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    auto* fee = new QLineEdit(QStringLiteral("0.00"));
    fee->setObjectName(QStringLiteral("dunningFee"));
    fee->setAccessibleName(QStringLiteral("Mahngebühr (€)"));
    fee->setToolTip(QStringLiteral("Mahngebühr (€)"));
    auto* interest = new QCheckBox(QStringLiteral("Verzugszinsen berechnen (8.62 % p.a. für %1 Tage)").arg(days));
    interest->setObjectName(QStringLiteral("dunningInterest"));
    auto* bookFee = new QCheckBox(QStringLiteral("Mahngebühr als Ertrag buchen"));
    bookFee->setObjectName(QStringLiteral("dunningBookFee"));
    bookFee->setChecked(true);
    row2->addWidget(new QLabel(QStringLiteral("Mahngebühr (€)")));
    row2->addWidget(fee);
    row2->addWidget(interest);
    row2->addWidget(bookFee);
    col->addLayout(row2);
    col->addWidget(new QLabel(QStringLiteral("Mahntext (frei editierbar)")));
    auto* text = new QPlainTextEdit(defaultText(0, GermanDateFormatter::isoToGerman(state->deadline)));
    text->setObjectName(QStringLiteral("dunningText"));
    text->setAccessibleName(QStringLiteral("Mahntext (frei editierbar)"));
    text->setFixedHeight(text->fontMetrics().lineSpacing() * 6 + 12);
    col->addWidget(text);
    auto* summary = new QLabel;
    summary->setObjectName(QStringLiteral("dunningSummary"));
    summary->setAlignment(Qt::AlignRight);
    summary->setTextFormat(Qt::RichText);
    col->addWidget(summary);
    col->addStretch();

    // Reads the field anew on each call, so the summary, the letter and the booking all use the
    // amount that is in the field at that moment.
    auto feeValue = [fee] { return DunningRules::readFee(fee->text().trimmed()); };
    auto interestValue = [=] { return DunningRules::interest(open, days, state->interestOn); };
    auto refresh = [=] {
        const double f = feeValue();
        // Without a fee there is nothing to book, so the option is hidden. Its check mark is kept
        // and applies again once a fee is entered.
        bookFee->setVisible(f > 0);
        // The label shows rich text, so the amounts are escaped before they are inserted into the
        // markup.
        summary->setText(
            QStringLiteral("Offene Hauptforderung: %1<br>Mahngebühr: %2<br>Verzugszinsen: %3<br>"
                           "<b style='color:#B91C1C'>Gesamtforderung: %4</b>")
                .arg(AppFormat::eur(open).toHtmlEscaped(), AppFormat::eur(f).toHtmlEscaped(),
                     AppFormat::eur(interestValue()).toHtmlEscaped(),
                     AppFormat::eur(DunningRules::total(open, f, interestValue())).toHtmlEscaped()));
    };
    refresh();
    QObject::connect(fee, &QLineEdit::textChanged, fee, [refresh] { refresh(); });
    QObject::connect(interest, &QCheckBox::toggled, interest, [state, refresh](bool on) {
        state->interestOn = on;
        refresh();
    });
    QObject::connect(bookFee, &QCheckBox::toggled, bookFee, [state](bool on) { state->bookFee = on; });
    QObject::connect(levelBox, &QComboBox::currentIndexChanged, levelBox, [=](int level) {
        state->level = level;
        // If this changes the text, textChanged already runs refresh. The call at the end of the
        // handler covers the case where neither the fee nor the check box changed.
        fee->setText(DunningRules::feeTextForLevel(level));
        // Level 0 switches interest off and level 2 switches it on, while level 1 leaves it alone:
        // coming from 0 it stays off, coming from 2 it stays on.
        if (level == 0) interest->setChecked(false);
        if (level == 2) interest->setChecked(true);
        // Replaces the whole text, so edits made by hand are lost when the level changes. The same
        // happens below when the deadline changes.
        text->setPlainText(defaultText(level, GermanDateFormatter::isoToGerman(state->deadline)));
        refresh();
    });
    deadlineField->setOnChanged([=](const QString& iso) {
        state->deadline = iso;
        text->setPlainText(defaultText(state->level, GermanDateFormatter::isoToGerman(iso)));
    });

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    auto* cancel = makeDialogButton(QStringLiteral("Abbrechen"), DialogButtonKind::Text);
    auto* save = makeDialogButton(QStringLiteral("Als PDF speichern"), DialogButtonKind::Outlined, Symbol::Save);
    save->setObjectName(QStringLiteral("dunningSave"));
    auto* print = makeDialogButton(QStringLiteral("Mahnung als PDF öffnen & drucken"),
                                   DialogButtonKind::Filled, Symbol::Print);
    print->setObjectName(QStringLiteral("dunningPrint"));
    ResizableDialog::Options options;
    options.initialWidth = 820;
    options.initialHeight = 600;
    options.minWidth = 620;
    options.minHeight = 320;
    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(symbolPixmap(Symbol::Warning, QColor(AppTheme::kError), 20));
    auto* titleText = new QLabel(QStringLiteral("Mahnwesen: %1 (%2 Tage überfällig)")
                                     .arg(invoice.invoiceNumber).arg(days));
    titleText->setTextFormat(Qt::PlainText);
    QFont tf = titleText->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    titleText->setFont(tf);
    titleRow->addWidget(icon);
    titleRow->addWidget(titleText, 1);
    // A QPointer turns null if the dialog is destroyed along with its parent while exec is
    // running, so the delete at the end then does nothing.
    QPointer<ResizableDialog> dialog =
        new ResizableDialog(parent, title, scroll, {cancel, save, print}, options);
    dialog->setObjectName(QStringLiteral("dunningDialog"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // Settings, design and fiscal year are copied out of the context, so the handlers hold their
    // own values and do not reach back into it.
    const CompanySettings settings = *context.settings;
    const InvoiceDesignConfig design = context.design;
    const int fiscalYear = context.fiscalYear;
    // Runs at each click and not in advance, so the letter contains the edited text and the
    // current level, fee, interest and deadline. Errors are passed on to the handlers' try blocks.
    auto buildPdf = [=, &clock] {
        return LetterPdfWriter::buildDunningA4PdfBytes(
            text->toPlainText().trimmed(), contact, days, design, state->level, interestValue(),
            feeValue(), invoice, state->deadline, settings, decodeLogoForPdf(design.logoPath),
            clock.today());
    };
    auto fileName = [=] {
        return DunningRules::fileStem(state->level) + QLatin1Char('_') +
               filetext::sanitizedFileStem(invoice.invoiceNumber) + QStringLiteral(".pdf");
    };

    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        try {
            // Built before the file dialog appears, so an error in the letter shows up before the
            // user has picked a file name.
            const QByteArray bytes = buildPdf();
            const QString stem = DunningRules::fileStem(state->level);
            const std::optional<QString> path = PlatformServices::current().saveFile(
                dialog, QStringLiteral("%1 als PDF speichern").arg(stem), fileName(),
                {QStringLiteral("pdf")});
            // No path means that no file was chosen; nothing is written and the reminder dialog
            // stays open.
            if (!path) return;
            writeWholeFile(*path, bytes);
            MessageBar::showInfo(dialog, QStringLiteral("%1 gespeichert: %2").arg(stem, *path));
        } catch (const std::exception& e) {
            MessageBar::showError(dialog, textFormOf(e));
        }
    });
    QObject::connect(print, &QPushButton::clicked, dialog, [=, &db, &clock] {
        try {
            const QByteArray bytes = buildPdf();
            const QString folder = newKeptTempFolder(QStringLiteral("veltra_mahnung_"));
            const QString path = QDir(folder).filePath(fileName());
            writeWholeFile(path, bytes);
            // Booked only once the letter exists, and once per dialog, so a retry after a
            // failed open books no second fee.
            const double f = feeValue();
            if (f > 0 && state->bookFee && !state->feeBooked) {
                const QString bank = MoneyAccounts::number(
                    db.getAccounts(settings.chartOfAccounts), QStringLiteral("BANK"),
                    settings.chartOfAccounts);
                // If this throws, feeBooked stays false, so the next click tries the booking
                // again. The dialog remains open and shows the error.
                db.bookDunningFee(DunningRules::feeBooking(
                    invoice, contact, settings, f, bank, db.getNextBookingDocNumber(fiscalYear),
                    clock.today(), clock.timestamp()));
                // Set before the callback runs, so an exception from the callback cannot lead to a
                // second booking.
                state->feeBooked = true;
                if (onFeeBooked) onFeeBooked();
            }
            // By now the file is written and the fee may be booked. If opening fails, the dialog
            // stays open; another click writes the letter to a new folder but skips a fee that is
            // already booked.
            if (!PlatformServices::current().openLocalFile(path)) {
                MessageBar::showError(dialog, QStringLiteral("Kein Programm zum Öffnen der Datei gefunden: ") + path);
                return;
            }
            dialog->accept();
        } catch (const std::exception& e) {
            MessageBar::showError(dialog, textFormOf(e));
        }
    });
    dialog->exec();
    // exec only hides the dialog when it closes. Without the delete, each call would leave one
    // more behind for as long as the parent lives.
    delete dialog;
}

}  // namespace kassolto
