#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class QWidget;

namespace kassolto {

// What tests cannot do for real: native file dialogs, handing a file or an address to the
// system, the clipboard. Screens call current(); tests install a fake.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // extensions without dots ("pdf", "csv"); nothing when cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title,
                                            const QStringList& extensions) = 0;
    // Asks before replacing an existing file.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& title,
                                            const QString& proposedName,
                                            const QStringList& extensions) = 0;
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& title) = 0;
    // The path goes to the default program as one argument, never through a shell.
    virtual bool openLocalFile(const QString& path) = 0;
    virtual bool openWebAddress(const QUrl& url) = 0;
    virtual void copyToClipboard(const QString& text) = 0;

    // The open dialog's filter: one entry with every extension, "PDF, PNG (*.pdf *.png)".
    static QString openFileFilter(const QStringList& extensions);

    static PlatformServices& current();
    // Replaces the services for the rest of the process (tests); nullptr restores the real ones.
    static void install(std::unique_ptr<PlatformServices> services);
};

}  // namespace kassolto
