/*
 * Builds the modal dialog that announces a newer version and opens the download page when the user
 * asks for it. createUpdateDialog lays out the texts of an UpdateInfo and ties both buttons to the
 * dialog's result; showUpdateDialog runs that dialog and deletes it afterwards. The address
 * travels with the finished signal, and openDownload checks it before passing it to
 * PlatformServices.
 */
#include "widgets/update_dialog.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "widgets/platform_services.h"

namespace kassolto {

namespace {

// Manifest texts come from the network: never let a label read them as markup.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The format is set before the text, so the label never holds the text in its default mode,
    // where Qt guesses whether it is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void openDownload(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return;
    }
    // This runs inside a signal handler, and an exception must not travel through Qt's event loop.
    try {
        PlatformServices::current().openWebAddress(url);  // the outcome is not reported
    } catch (...) {
    }
}

}  // namespace

QDialog* createUpdateDialog(QWidget* parent, const UpdateInfo& info) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("updateDialog"));
    dialog->setModal(true);
    dialog->setMinimumWidth(400);
    const QString title =
        QStringLiteral("Update verfügbar (v") + info.latestVersion + QStringLiteral(")");
    dialog->setWindowTitle(title);

    auto* layout = new QVBoxLayout(dialog);
    QLabel* heading = boldLabel(title, dialog);
    heading->setObjectName(QStringLiteral("updateTitle"));
    layout->addWidget(heading);
    QLabel* body =
        plainLabel(QStringLiteral("Es steht eine neue Version von Kassolto bereit."), dialog);
    body->setObjectName(QStringLiteral("updateBody"));
    layout->addWidget(body);

    if (!info.notes.isEmpty()) {
        QLabel* notesHeading = boldLabel(QStringLiteral("Änderungen:"), dialog);
        notesHeading->setObjectName(QStringLiteral("updateNotesHeading"));
        layout->addWidget(notesHeading);
        // Long notes scroll instead of stretching the dialog past the screen.
        auto* scroll = new QScrollArea(dialog);
        // The label follows the viewport's width, so its word wrap works and long notes grow
        // downwards only.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(240);
        QLabel* notes = plainLabel(info.notes, scroll);
        notes->setObjectName(QStringLiteral("updateNotes"));
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scroll->setWidget(notes);
        layout->addWidget(scroll);
    }

    // Created without a parent; addLayout below hands it to the dialog's layout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* later = new QPushButton(QStringLiteral("Später"), dialog);
    later->setObjectName(QStringLiteral("updateLaterButton"));
    auto* download = new QPushButton(QStringLiteral("Download öffnen"), dialog);
    download->setObjectName(QStringLiteral("updateDownloadButton"));
    buttons->addWidget(later);
    buttons->addWidget(download);
    layout->addLayout(buttons);

    // Escape and the window's close button also end in reject, so Accepted comes from the download
    // button alone.
    QObject::connect(later, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(download, &QPushButton::clicked, dialog, &QDialog::accept);
    // finished comes after the dialog is hidden: close first, then hand over the address.
    const QString address = info.downloadUrl;
    // The address is captured by value because info is a reference that may be gone by the time
    // the dialog closes.
    QObject::connect(dialog, &QDialog::finished, dialog, [address](int result) {
        if (result == QDialog::Accepted) openDownload(address);
    });
    return dialog;
}

void showUpdateDialog(QWidget* parent, const UpdateInfo& info) {
    // The parent may go away while the dialog runs and take the dialog with it.
    QPointer<QDialog> dialog = createUpdateDialog(parent, info);
    dialog->exec();
    // The QPointer is null if the parent has already destroyed the dialog, and deleting null does
    // nothing.
    delete dialog.data();
}

}  // namespace kassolto
