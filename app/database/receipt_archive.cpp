/*
 * Copies receipt files into the archive folder and records each copy in the documents table. A
 * file is read whole and hashed, gets a free name held by an empty placeholder, is written over
 * that placeholder, and only then gets its row. A database rollback cannot undo a file, so the
 * code removes the copy itself when storing the row fails. Bookings refer to a receipt by the id
 * returned here, and the path is looked up again by that id.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "database/database_helper_p.h"
#include "database/sql_util.h"
#include "models/errors.h"

namespace kassolto {

namespace {

// Judges by the name alone, never by the content. The last dot counts and case does not:
// "scan.01.PDF" is a PDF. A name without a dot gets the general binary type.
QString mimeTypeForFileName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).toLower();
    if (extension == QLatin1String(".xml")) return QStringLiteral("application/xml");
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg")) {
        return QStringLiteral("image/jpeg");
    }
    if (extension == QLatin1String(".png")) return QStringLiteral("image/png");
    if (extension == QLatin1String(".pdf")) return QStringLiteral("application/pdf");
    return QStringLiteral("application/octet-stream");
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileSystemError(QStringLiteral("Belegdatei konnte nicht gelesen werden."), path);
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so a cut-off read shows only here. An empty
    // file is no error and yields empty bytes.
    if (file.error() != QFileDevice::NoError) {
        throw FileSystemError(QStringLiteral("Belegdatei konnte nicht gelesen werden."), path);
    }
    return bytes;
}

// File systems take at most 255 bytes per name, and the atomic write's temporary sibling adds
// ".XXXXXX" to it: the kept name gives way, its extension stays.
QString fittedName(const QString& prefix, const QString& fileName) {
    constexpr qsizetype kMaxNameBytes = 255 - 7;
    // Counted in UTF-8 bytes, not characters. A 13-digit stamp with its underscore takes 14, which
    // leaves 234 of the 248.
    const qsizetype room = kMaxNameBytes - prefix.toUtf8().size();
    if (fileName.toUtf8().size() <= room) return prefix + fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start does not begin an extension, so a name like ".profile" is shortened
    // as a stem.
    QString extension = dot > 0 ? fileName.mid(dot) : QString();
    if (extension.toUtf8().size() > room / 2) extension.clear();  // not an extension, just a dot
    QString stem = fileName.left(fileName.size() - extension.size());
    const qsizetype stemRoom = room - extension.toUtf8().size();
    // Characters differ in length, 'ü' taking two bytes, so the size is measured again after each
    // cut. With 234 bytes of room, a 300-letter ASCII name ending in ".pdf" keeps 230 letters of
    // its stem.
    while (!stem.isEmpty() && stem.toUtf8().size() > stemRoom) {
        stem.chop(1);
        // The cut may have taken the second half of a surrogate pair; the first half alone is no
        // valid character and has to go too.
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    return prefix + stem + extension;
}

// Claims a name in the archive that no other file holds, as an empty placeholder, so that no
// earlier receipt is ever replaced. "<ms>_<name>", then "<ms>_1_<name>", "<ms>_2_<name>", ...
QString claimArchivePath(const QDir& archive, qint64 msecs, const QString& fileName) {
    const QString stamp = QString::number(msecs);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QString name =
            attempt == 0 ? fittedName(stamp + QLatin1Char('_'), fileName)
                         : fittedName(QStringLiteral("%1_%2_").arg(stamp, QString::number(attempt)),
                                      fileName);
        const QString path = archive.filePath(name);
        QFile placeholder(path);
        // NewOnly fails when the name exists, atomically.
        if (placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The empty file stays on disk and keeps the name taken until writeArchiveCopy
            // replaces it.
            placeholder.close();
            return path;
        }
        if (!QFileInfo::exists(path)) break;  // not a name clash: the folder refuses writes
    }
    throw FileSystemError(QStringLiteral("Beleg konnte nicht ins Archiv kopiert werden."),
                          archive.filePath(stamp + QLatin1Char('_') + fileName));
}

// Replaces the placeholder with the bytes in one step: the copy is complete or absent.
void writeArchiveCopy(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file beside the target and renames it on commit, so a full
    // disk shows up before the placeholder is touched.
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        file.cancelWriting();
        // Removes the placeholder, which would otherwise remain as an empty receipt.
        QFile::remove(path);
        throw FileSystemError(QStringLiteral("Beleg konnte nicht ins Archiv kopiert werden."),
                              path);
    }
}

}  // namespace

qint64 DatabaseHelper::archiveReceiptFile(const QString& sourcePath, const QString& docType,
                                          const QString& einvoiceFormat,
                                          const QString& einvoiceXml) {
    const QFileInfo source(sourcePath);
    // Also turns away folders, which exist but hold no bytes to archive.
    if (!source.isFile()) {
        throw FileSystemError(QStringLiteral("Belegdatei existiert nicht."), sourcePath);
    }
    // The digest is taken over exactly the bytes that are archived.
    const QByteArray bytes = readWholeFile(sourcePath);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    const QString archivePath =
        QDir(getAppDataDirectoryPath()).filePath(QString::fromLatin1(kArchiveFolderName));
    // mkpath also succeeds when the folder is already there, so each call may run it.
    if (!QDir().mkpath(archivePath)) {
        throw FileSystemError(QStringLiteral("Belegarchiv konnte nicht angelegt werden."),
                              archivePath);
    }

    // The row keeps this name in full, even where the archived file's name had to be shortened.
    const QString fileName = source.fileName();
    const QString targetPath =
        claimArchivePath(QDir(archivePath), m_clock->msecsSinceEpoch(), fileName);
    writeArchiveCopy(targetPath, bytes);

    // Starts only once the copy is complete; claimArchivePath and writeArchiveCopy leave nothing
    // behind when they fail themselves.
    try {
        return write([&](SQLite::Database& db) {
            const Row row{{QStringLiteral("file_path"), QDir::toNativeSeparators(targetPath)},
                          {QStringLiteral("file_name"), fileName},
                          {QStringLiteral("mime_type"), mimeTypeForFileName(fileName)},
                          {QStringLiteral("sha256_hash"), digest},
                          {QStringLiteral("doc_type"), docType},
                          {QStringLiteral("einvoice_format"), einvoiceFormat},
                          {QStringLiteral("einvoice_xml"), einvoiceXml},
                          {QStringLiteral("einvoice_json"), QString()},
                          {QStringLiteral("is_locked"), QVariant::fromValue<qint64>(0)},
                          {QStringLiteral("created_at"), m_clock->timestamp()}};
            const qint64 id = sql::insertRow(db, "documents", row);
            writeAuditLog(QStringLiteral("ARCHIVE_RECEIPT"),
                          QStringLiteral("Beleg archiviert: %1 (SHA-256: %2...)")
                              .arg(fileName, digest.left(12)),
                          QString::number(id), QStringLiteral("documents"));
            return id;
        });
    } catch (...) {
        // No row refers to the copy, so it must not stay behind.
        QFile::remove(targetPath);
        // Passes on the original exception, so the caller learns why the row could not be stored.
        throw;
    }
}

// No value means there is no such document row. A returned path does not prove that the file still
// exists on disk.
std::optional<QString> DatabaseHelper::getDocumentFilePath(qint64 documentId) {
    return read([&](SQLite::Database& db) -> std::optional<QString> {
        const std::optional<Row> row =
            sql::queryFirst(db, "SELECT file_path FROM documents WHERE id = ?",
                            {QVariant::fromValue<qint64>(documentId)});
        if (!row) return std::nullopt;
        return rowread::text(*row, u"file_path");
    });
}

}  // namespace kassolto
