#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kassolto {

// Which receipt files the journal hands to the system's default program and which it archives.
// A stored path can come from a restored database, and the default program starts whatever a
// path names, so only archived receipt files of the known kinds are ever opened.
class JournalTableReceipts {
  public:
    // pdf, png, jpg, jpeg, xml
    static QStringList extensions();
    static bool hasReceiptSuffix(const QString& path);
    // The canonical path of the stored file when it is an existing file inside the canonical
    // archive folder with a receipt suffix; nothing otherwise (counts as a file that is gone).
    static std::optional<QString> openablePath(const QString& archiveFolder,
                                               const QString& storedPath);
};

}  // namespace kassolto
