#pragma once

#include <QString>
#include <QStringList>

namespace kassolto {

// Which files the journal takes as receipts: pdf, png, jpg, jpeg and xml, in any case.
class JournalReceiptFiles {
  public:
    static const QStringList& extensions();
    // A path with another suffix (the file dialog's "all files" choice) is not taken.
    static bool isReceiptPath(const QString& path);
    // The last part of the path.
    static QString fileName(const QString& path);
};

}  // namespace kassolto
