/*
 * Puts file dialogs, opening of files and web addresses, and the clipboard behind one replaceable
 * object. Callers go through PlatformServices::current(), which creates the Qt implementation on
 * first use unless install() has supplied another. File and folder choices come back as an
 * optional path that is empty on cancel.
 */
#include "widgets/platform_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>

namespace kassolto {

namespace {

// "PDF (*.pdf);;CSV (*.csv)"; an empty list allows every file.
QString filterFor(const QStringList& extensions) {
    // Makes one entry per extension, so the user picks a single type when saving. openFileFilter
    // joins the types into one entry instead.
    QStringList parts;
    for (const QString& ext : extensions) {
        // Accepts "pdf", ".pdf" and " PDF " alike; an entry with nothing left is skipped, so it
        // cannot produce a pattern without an extension.
        const QString clean = ext.trimmed().remove(QLatin1Char('.'));
        if (clean.isEmpty()) continue;
        parts << QStringLiteral("%1 (*.%2)").arg(clean.toUpper(), clean.toLower());
    }
    return parts.join(QStringLiteral(";;"));
}

// The static QFileDialog functions return an empty string on cancel; this turns it into nullopt,
// so callers need not know that convention.
std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path;
}

class RealPlatformServices final : public PlatformServices {
  public:
    std::optional<QString> openFile(QWidget* parent, const QString& title,
                                    const QStringList& extensions) override {
        return chosen(
            QFileDialog::getOpenFileName(parent, title, QString(), PlatformServices::openFileFilter(extensions)));
    }

    std::optional<QString> saveFile(QWidget* parent, const QString& title,
                                    const QString& proposedName,
                                    const QStringList& extensions) override {
        // QFileDialog asks before replacing an existing file unless told otherwise.
        return chosen(
            QFileDialog::getSaveFileName(parent, title, proposedName, filterFor(extensions)));
    }

    std::optional<QString> chooseFolder(QWidget* parent, const QString& title) override {
        // Without a title from the caller Qt would show its own generic one.
        return chosen(QFileDialog::getExistingDirectory(
            parent, title.isEmpty() ? QStringLiteral("Ordner wählen") : title));
    }

    bool openLocalFile(const QString& path) override {
        // An empty path is refused here and never reaches the desktop.
        if (path.isEmpty()) return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    bool openWebAddress(const QUrl& url) override {
        // Only web addresses: a file: or custom scheme from a manifest must not start programs.
        const QString scheme = url.scheme().toLower();
        // Relative addresses have no scheme and are refused as well.
        if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return false;
        return QDesktopServices::openUrl(url);
    }

    void copyToClipboard(const QString& text) override {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    }
};

// The single owner of the active services. As a static inside a function it exists before its
// first use, even from other static initialisers.
std::unique_ptr<PlatformServices>& installed() {
    static std::unique_ptr<PlatformServices> services;
    return services;
}

}  // namespace

// The dialog starts on its first entry, so all allowed files show at once.
QString PlatformServices::openFileFilter(const QStringList& extensions) {
    QStringList labels;
    QStringList patterns;
    for (const QString& ext : extensions) {
        const QString clean = ext.trimmed().remove(QLatin1Char('.'));
        if (clean.isEmpty()) continue;
        labels << clean.toUpper();
        patterns << QStringLiteral("*.") + clean.toLower();
    }
    // No usable extension gives an empty filter, which leaves the dialog unrestricted.
    if (patterns.isEmpty()) return QString();
    // {"pdf", ".CSV"} becomes "PDF, CSV (*.pdf *.csv)"; the space separates patterns within one
    // entry, whereas ";;" would start another.
    return QStringLiteral("%1 (%2)").arg(labels.join(QStringLiteral(", ")),
                                         patterns.join(QLatin1Char(' ')));
}

// The reference is valid until the next install(), which destroys the object behind it, so fetch
// it afresh rather than keeping it. Creation and replacement take no lock.
PlatformServices& PlatformServices::current() {
    std::unique_ptr<PlatformServices>& services = installed();
    if (!services) services = std::make_unique<RealPlatformServices>();
    return *services;
}

// Takes ownership and destroys the previous services. Passing null resets: the next current()
// creates the Qt implementation again.
void PlatformServices::install(std::unique_ptr<PlatformServices> services) {
    installed() = std::move(services);
}

}  // namespace kassolto
