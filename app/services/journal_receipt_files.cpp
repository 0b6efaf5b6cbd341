#include "services/journal_receipt_files.h"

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
    return extensions().contains(QFileInfo(path).suffix().toLower());
}

QString JournalReceiptFiles::fileName(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace kassolto
