/*
 * Asks a yes/no question in a modal dialog and blocks the caller until it is answered, while
 * events go on being handled. The dialog is built anew for each call, run with exec() and deleted
 * before the answer is returned. The confirming button yields true; the cancel button, Escape or
 * closing the window yields false.
 */
#include "widgets/confirm_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme/theme_sheet.h"

namespace kassolto {

bool ConfirmDialog::ask(QWidget* parent, const QString& title, const QString& text,
                        const QString& confirmLabel, const ConfirmStyle& style) {
    // On the heap: a parent deleted while the question is open takes the dialog with it, which
    // then answers no instead of being freed twice.
    QPointer<QDialog> guard = new QDialog(parent);
    QDialog& dialog = *guard;
    dialog.setObjectName(QStringLiteral("confirmDialog"));
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setMinimumWidth(380);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);

    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* body = new QLabel(text, &dialog);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setTextFormat(Qt::PlainText);  // the question may quote stored text
    body->setWordWrap(true);
    body->setMaximumWidth(560);
    layout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    // Matched by the QPushButton[outlined="true"] rules of the application's sheet; set before the
    // dialog is shown, so the first polish picks it up.
    cancel->setProperty("outlined", true);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then click
    // one of them.
    cancel->setAutoDefault(false);
    auto* confirm = new QPushButton(confirmLabel, &dialog);
    confirm->setObjectName(QStringLiteral("confirmAccept"));
    confirm->setAutoDefault(false);
    if (style.color.isValid()) {
        // A button's own sheet takes precedence over the application's. name() gives "#rrggbb" for
        // %1, and themed() then fills in @onPrimary.
        confirm->setStyleSheet(
            themed(QStringLiteral("QPushButton { background: %1; color: @onPrimary; "
                                  "border: none; border-radius: 8px; padding: 8px 16px; }")
                       .arg(style.color.name())));
    }
    if (style.symbol) confirm->setIcon(symbolIcon(*style.symbol, QColor(Qt::white), 18));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Enter must not confirm a destructive action by accident.
    cancel->setFocus();

    const int result = dialog.exec();
    // With guard null the reference dialog dangles, so nothing may read it from here on.
    if (!guard) return false;
    // The parent would otherwise keep each answered dialog alive until it is destroyed itself.
    delete guard.data();
    return result == QDialog::Accepted;
}

}  // namespace kassolto
