#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kassolto {

// Which files the journal takes as receipts (pdf, png, jpg, jpeg and xml, in any case) and which
// it hands to the system's default program. A stored path can come from a restored database,
// and the default program starts whatever a path names, so only archived receipt files of the
// known kinds are ever opened.
class JournalReceiptFiles {
  public:
    static const QStringList& extensions();
    // A path with another suffix (the file dialog's "all files" choice) is not taken.
    static bool isReceiptPath(const QString& path);
    // The last part of the path.
    static QString fileName(const QString& path);
    // The canonical path of the stored file when it is an existing file inside the canonical
    // archive folder with a receipt suffix; nothing otherwise (counts as a file that is gone).
    static std::optional<QString> openablePath(const QString& archiveFolder,
                                               const QString& storedPath);
};

}  // namespace kassolto
