/*
 * Tells receipt files from others by their suffix and decides which stored path may be handed on
 * for opening. openablePath resolves the real location first, then checks the folder and finally
 * the suffix through isReceiptPath; a failed step yields nothing.
 */
#include "services/journal_receipt_files.h"

#include <QDir>
#include <QFileInfo>

namespace kassolto {

const QStringList& JournalReceiptFiles::extensions() {
    static const QStringList list = {QStringLiteral("pdf"), QStringLiteral("png"),
                                     QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("xml")};
    return list;
}

bool JournalReceiptFiles::isReceiptPath(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    // Only the part after the last dot counts: "scan.old.PDF" gives "pdf", and a name without a
    // dot gives an empty suffix, which is not listed.
    const QString suffix = QFileInfo(QDir::fromNativeSeparators(path)).suffix().toLower();
    return extensions().contains(suffix);
}

QString JournalReceiptFiles::fileName(const QString& path) {
    return QFileInfo(QDir::fromNativeSeparators(path)).fileName();
}

std::optional<QString> JournalReceiptFiles::openablePath(const QString& archiveFolder,
                                                         const QString& storedPath) {
    if (storedPath.trimmed().isEmpty()) return std::nullopt;
    // Qt returns an empty path for a folder that does not exist, so a missing archive opens
    // nothing.
    const QString archive = QFileInfo(archiveFolder).canonicalFilePath();
    if (archive.isEmpty()) return std::nullopt;
    const QFileInfo file(QDir::fromNativeSeparators(storedPath));
    // Canonical: links and ".." are resolved before the folder is compared.
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return std::nullopt;
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // Without the closing slash, an archive "/data/belege" would also accept
    // "/data/belege2/a.pdf".
    const QString inside =
        archive.endsWith(QLatin1Char('/')) ? archive : archive + QLatin1Char('/');
    if (!canonical.startsWith(inside, cs)) return std::nullopt;
    // Tested on the resolved path, so a link named "a.pdf" is judged by its target's suffix.
    if (!isReceiptPath(canonical)) return std::nullopt;
    return canonical;
}

}  // namespace kassolto
