/*
 * Shared helpers for letter dialogs: they choose the database and contact for a document, write
 * files, create temporary folders and build buttons. Missing data is bridged with a fallback,
 * while file and folder failures are thrown as FileSystemError. A file that cannot be opened is
 * reported in the message bar instead.
 */
#include "screens/invoice_letter_context.h"

#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>

#include "database/database_helper.h"
#include "models/errors.h"
#include "theme/app_theme.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"

namespace kassolto {

DatabaseHelper& InvoiceLetterContext::database() const {
    return db ? *db : DatabaseHelper::instance();
}

// Contacts without an id are skipped and the first match is returned as a copy, so changing the
// result leaves the loaded list as it was.
ContactRecord InvoiceLetterContext::contactFor(qint64 contactId) const {
    for (const ContactRecord& c : contacts) {
        if (c.id && *c.id == contactId) return c;
    }
    return substituteCustomer(contactId);
}

// The requested id is kept, so the substitute still refers to the same contact as the document.
ContactRecord substituteCustomer(qint64 contactId) {
    ContactRecord c;
    c.id = contactId;
    c.contactType = QStringLiteral("CUSTOMER");
    c.contactNumber = QStringLiteral("K-1000");
    c.name = QStringLiteral("Kunde");
    c.country = QStringLiteral("DE");
    c.paymentTermDays = 14;
    return c;
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // The order matters: QSaveFile writes to a temporary file, and commit() puts it in place of
    // the target. If an earlier step fails or the write is short, commit() is not reached and an
    // existing target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw FileSystemError(QStringLiteral("Datei konnte nicht geschrieben werden."), path);
    }
}

QString newKeptTempFolder(const QString& prefix) {
    QTemporaryDir dir(QDir::temp().filePath(prefix + QStringLiteral("XXXXXX")));
    if (!dir.isValid()) {
        throw FileSystemError(QStringLiteral("Temporärer Ordner konnte nicht angelegt werden."),
                              QDir::tempPath());
    }
    // Without this the destructor would delete the folder on return, and the caller would get a
    // path to nothing.
    dir.setAutoRemove(false);
    return dir.path();
}

void openWithDefaultProgram(QWidget* messageTarget, const QString& path) {
    // With a null messageTarget a failed opening passes silently.
    if (!PlatformServices::current().openLocalFile(path) && messageTarget) {
        MessageBar::showError(messageTarget,
                              QStringLiteral("Kein Programm zum Öffnen der Datei gefunden: ") + path);
    }
}


QPushButton* makeDialogButton(const QString& text, DialogButtonKind kind,
                              std::optional<Symbol> symbol, QWidget* parent) {
    QString shown = text;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));  // a plain "&", not a mnemonic
    auto* button = new QPushButton(shown, parent);
    // Keeps Enter in a dialog from triggering a button merely because it has the focus.
    button->setAutoDefault(false);
    QColor iconColour(Qt::white);
    if (kind == DialogButtonKind::Outlined) {
        button->setProperty("outlined", true);
        iconColour = QColor::fromRgba(AppTheme::kOnSurface);
    } else if (kind == DialogButtonKind::Text) {
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                             "color: %1; } QPushButton:hover { background: %2; }")
                                  .arg(QColor::fromRgba(AppTheme::kPrimary).name(),
                                       QColor::fromRgba(AppTheme::kSecondaryContainer).name()));
        iconColour = QColor::fromRgba(AppTheme::kPrimary);
    }
    // The Filled kind passes both branches above and keeps the white icon colour.
    if (symbol) button->setIcon(symbolIcon(*symbol, iconColour, 18));
    return button;
}

}  // namespace kassolto
