/*
 * Decides by suffix and by resolved location whether a stored receipt path may be opened; every
 * failed check gives the same empty result.
 */
#include "services/journal_table_receipts.h"

#include <QDir>
#include <QFileInfo>

namespace kassolto {

QStringList JournalTableReceipts::extensions() {
    return {QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
            QStringLiteral("jpeg"), QStringLiteral("xml")};
}

bool JournalTableReceipts::hasReceiptSuffix(const QString& path) {
    // Only the part after the last dot counts, so "scan.pdf.exe" yields "exe".
    const QString suffix = QFileInfo(QDir::fromNativeSeparators(path)).suffix().toLower();
    return extensions().contains(suffix);
}

std::optional<QString> JournalTableReceipts::openablePath(const QString& archiveFolder,
                                                          const QString& storedPath) {
    if (storedPath.trimmed().isEmpty()) return std::nullopt;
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
    // Without the closing slash, a sibling such as "/data/archive2" would pass as inside
    // "/data/archive"; a root folder already ends in one.
    const QString inside =
        archive.endsWith(QLatin1Char('/')) ? archive : archive + QLatin1Char('/');
    if (!canonical.startsWith(inside, cs)) return std::nullopt;
    // Tested on the resolved path, so a link named like a PDF is judged by its target's suffix.
    if (!hasReceiptSuffix(canonical)) return std::nullopt;
    return canonical;
}

}  // namespace kassolto
