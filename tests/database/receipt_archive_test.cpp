/*
 * Archives receipt files through the helper and checks the traces this leaves: a copy in the
 * archive folder, a row in documents and an entry in the audit log. The sources lie in a temporary
 * folder of their own, so original and copy stay apart. Archive names begin with the milliseconds
 * of a fixed clock, which makes them predictable and lets equal file names collide on purpose.
 * When a step fails, neither a copy nor a row may remain.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "models/errors.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

class ReceiptArchiveTest : public StorageTest {
  protected:
    // A source file outside the data folder, as a user would pick it.
    QString sourceFile(const QString& name, const QByteArray& content,
                       const QString& folder = QStringLiteral("scans")) {
        // The folder parameter lets two sources share a file name without the second overwriting
        // the first.
        const QString dir = QDir(m_sources.path()).filePath(folder);
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
        // path. The file is closed on return, so its content is on disk before it gets archived.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Built with forward slashes, whereas the stored file_path uses native separators; comparisons
    // have to convert one side.
    QString archiveDir() const {
        return QDir(dataRoot()).filePath(QStringLiteral("Kassolto/belegarchiv"));
    }
    static QString stamp() { return QString::number(fixedNow().toMSecsSinceEpoch()); }
    // Lower-case hex, 64 characters, the form in which the digest is stored.
    static QString sha256(const QByteArray& bytes) {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    // A file that cannot be opened gives the same empty array as an empty file, so compare only
    // with content that is not empty.
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // front() needs a row, so the id must belong to a stored document. The first test compares the
    // whole row, so a column added here has to be added there too.
    Row document(qint64 id) {
        return rows(QStringLiteral("SELECT file_path, file_name, mime_type, sha256_hash, doc_type, "
                                   "einvoice_format, einvoice_xml, einvoice_json, is_locked, "
                                   "created_at FROM documents WHERE id = %1")
                        .arg(id))
            .front();
    }
    qint64 count(const char* table) {
        return scalarInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)));
    }
    // Hidden files are listed as well, so a forgotten temporary file would not escape the counts.
    // A folder that does not exist gives an empty list.
    QStringList archivedFiles() const {
        return QDir(archiveDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

  private:
    // Removed together with the fixture, so sources do not carry over from one test to the next.
    QTemporaryDir m_sources;
};

TEST_F(ReceiptArchiveTest, ReceiptIsCopiedHashedStoredAndAudited) {
    const QByteArray content("%PDF-1.4 Quittung Tankstelle");
    const QString source = sourceFile(QStringLiteral("Quittung.PDF"), content);

    const qint64 id = db().archiveReceiptFile(source);

    // The name keeps its spelling, including the upper-case extension, although the MIME type
    // below is found regardless of case.
    const QString target = QDir(archiveDir()).filePath(stamp() + QStringLiteral("_Quittung.PDF"));
    EXPECT_EQ(contentOf(target), content);
    // The archive copies and does not move: the user's file stays where it was.
    EXPECT_TRUE(QFile::exists(source));
    const QString digest = sha256(content);
    // Called with a path alone, the method files the document as RECEIPT with format NONE, empty
    // e-invoice fields and no lock.
    EXPECT_EQ(document(id),
              (Row{{QStringLiteral("file_path"), QDir::toNativeSeparators(target)},
                   {QStringLiteral("file_name"), QStringLiteral("Quittung.PDF")},
                   {QStringLiteral("mime_type"), QStringLiteral("application/pdf")},
                   {QStringLiteral("sha256_hash"), digest},
                   {QStringLiteral("doc_type"), QStringLiteral("RECEIPT")},
                   {QStringLiteral("einvoice_format"), QStringLiteral("NONE")},
                   {QStringLiteral("einvoice_xml"), QString()},
                   {QStringLiteral("einvoice_json"), QString()},
                   {QStringLiteral("is_locked"), QVariant::fromValue<qint64>(0)},
                   {QStringLiteral("created_at"), QStringLiteral("2025-06-15T10:30:00.000")}}));
    // The newest entry is picked by id, because the log can hold earlier ones. The details carry
    // only the first 12 digits of the digest; the full one is in the documents row.
    EXPECT_EQ(rows(QStringLiteral("SELECT action, record_id, table_name, details FROM audit_log "
                                  "ORDER BY id DESC LIMIT 1"))
                  .front(),
              (Row{{QStringLiteral("action"), QStringLiteral("ARCHIVE_RECEIPT")},
                   {QStringLiteral("record_id"), QString::number(id)},
                   {QStringLiteral("table_name"), QStringLiteral("documents")},
                   {QStringLiteral("details"), QStringLiteral("Beleg archiviert: Quittung.PDF "
                                                              "(SHA-256: %1...)")
                                                   .arg(digest.left(12))}}));
    EXPECT_EQ(db().getDocumentFilePath(id), QDir::toNativeSeparators(target));
}

TEST_F(ReceiptArchiveTest, MimeTypeFollowsTheLowerCasedExtension) {
    struct Case {
        const char* name;
        const char* mime;
    };
    // Only the last extension counts: "beleg.pdf.tiff" is looked up as tiff, which is not a known
    // type, and not as pdf. A name without a dot gets the same general type.
    const std::vector<Case> cases = {
        {"rechnung.xml", "application/xml"},   {"scan.JPG", "image/jpeg"},
        {"foto.jpeg", "image/jpeg"},           {"bild.Png", "image/png"},
        {"beleg.pdf", "application/pdf"},      {"beleg.pdf.tiff", "application/octet-stream"},
        {"notiz", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id =
            db().archiveReceiptFile(sourceFile(QString::fromLatin1(c.name), QByteArray("x")));
        EXPECT_EQ(document(id).value(u"mime_type").toString(), QString::fromLatin1(c.mime));
    }
}

TEST_F(ReceiptArchiveTest, IncomingEInvoiceKeepsTypeFormatAndXml) {
    const QByteArray xml("<Invoice>1</Invoice>");
    // The XML is handed over as text besides the file itself, and it has to come back unchanged
    // from the row.
    const qint64 id = db().archiveReceiptFile(sourceFile(QStringLiteral("rechnung.xml"), xml),
                                              QStringLiteral("EINVOICE_INCOMING"),
                                              QStringLiteral("XRECHNUNG"), QString::fromUtf8(xml));
    const Row row = document(id);
    EXPECT_EQ(row.value(u"mime_type").toString(), QStringLiteral("application/xml"));
    EXPECT_EQ(row.value(u"doc_type").toString(), QStringLiteral("EINVOICE_INCOMING"));
    EXPECT_EQ(row.value(u"einvoice_format").toString(), QStringLiteral("XRECHNUNG"));
    EXPECT_EQ(row.value(u"einvoice_xml").toString(), QString::fromUtf8(xml));
}

TEST_F(ReceiptArchiveTest, ExistingArchiveFileIsNeverOverwritten) {
    // Same millisecond, same file name: a file already in the archive and two new receipts.
    QDir().mkpath(archiveDir());
    // Exactly the name the archive would choose first. No documents row belongs to this file, so
    // looking into the table would not reveal the collision; the folder itself has to be
    // consulted.
    const QString taken = QDir(archiveDir()).filePath(stamp() + QStringLiteral("_beleg.pdf"));
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older receipt");
    }
    // Two folders, because both sources carry the same file name.
    const qint64 first = db().archiveReceiptFile(
        sourceFile(QStringLiteral("beleg.pdf"), "first", QStringLiteral("a")));
    const qint64 second = db().archiveReceiptFile(
        sourceFile(QStringLiteral("beleg.pdf"), "second", QStringLiteral("b")));

    EXPECT_EQ(contentOf(taken), QByteArray("older receipt"));
    const QString firstPath = *db().getDocumentFilePath(first);
    const QString secondPath = *db().getDocumentFilePath(second);
    EXPECT_NE(firstPath, secondPath);
    // Together with the check before it, this leaves three different paths: the taken one and one
    // for each receipt.
    EXPECT_NE(firstPath, QDir::toNativeSeparators(taken));
    EXPECT_EQ(contentOf(firstPath), QByteArray("first"));
    EXPECT_EQ(contentOf(secondPath), QByteArray("second"));
    EXPECT_EQ(document(second).value(u"sha256_hash").toString(), sha256("second"));
    EXPECT_TRUE(firstPath.endsWith(QStringLiteral("_beleg.pdf")));
    // One older file plus two new ones; a temporary file left over from copying would make it
    // more.
    EXPECT_EQ(archivedFiles().size(), 3);
}

TEST_F(ReceiptArchiveTest, MissingSourceFailsAndStoresNothing) {
    // Opens the database up front, so audit entries written while it is created are already in the
    // number taken next.
    db().database();
    const qint64 auditBefore = count("audit_log");
    const QString missing = QDir(dataRoot()).filePath(QStringLiteral("fehlt.pdf"));
    for (const QString& path : {missing, dataRoot()}) {  // a folder is no file either
        SCOPED_TRACE(path.toStdString());
        try {
            db().archiveReceiptFile(path);
            ADD_FAILURE() << "no failure";
        } catch (const FileSystemError& e) {
            // The plain message leaves out the path; textForm adds it, which is why both are
            // compared.
            EXPECT_EQ(e.message(), QStringLiteral("Belegdatei existiert nicht."));
            EXPECT_EQ(e.textForm(), QStringLiteral("FileSystemException: Belegdatei existiert "
                                                   "nicht., path = '%1'")
                                        .arg(path));
        }
    }
    // The source is checked before anything is stored, so not even an audit entry about the
    // attempt appears.
    EXPECT_EQ(count("documents"), 0);
    EXPECT_EQ(count("audit_log"), auditBefore);
    EXPECT_TRUE(archivedFiles().isEmpty());
}

TEST_F(ReceiptArchiveTest, FailedDatabaseWriteRemovesTheCopy) {
    const QString source = sourceFile(QStringLiteral("beleg.png"), "png");
    // The first trigger stops the document row. The second stops the audit entry, which carries
    // the document's id and so comes after that row: the row must then vanish too, which requires
    // both writes to share one transaction.
    for (const char* trigger :
         {"CREATE TRIGGER refuse BEFORE INSERT ON documents BEGIN SELECT RAISE(ABORT, 'no'); END",
          "CREATE TRIGGER refuse BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'no'); "
          "END"}) {
        SCOPED_TRACE(trigger);
        db().database().exec(trigger);
        EXPECT_THROW(db().archiveReceiptFile(source), DatabaseError);
        // The trigger goes before the next round, which creates another one under the same name.
        db().database().exec("DROP TRIGGER refuse");
        EXPECT_EQ(count("documents"), 0);
        EXPECT_TRUE(archivedFiles().isEmpty());
    }
}

TEST_F(ReceiptArchiveTest, UnknownDocumentHasNoPath) {
    // An unknown id gives an empty optional; it neither throws nor returns an empty path.
    EXPECT_EQ(db().getDocumentFilePath(12345), std::nullopt);
}

TEST_F(ReceiptArchiveTest, LongNamesAreShortenedToFitWithTheirExtension) {
    struct Case {
        const char* label;
        QString name;
        QString extension;
    };
    // The lengths are counted in bytes: 250, 254, 252 and 250, so the sources still fit file
    // systems that allow 255. The 13-digit stamp and its underscore add 14 and push each over.
    // Within 248 bytes, a four-character extension leaves 230 for the stem: at most 115 umlauts of
    // two bytes, or 57 symbols of four.
    const std::vector<Case> cases = {
        {"250 ASCII characters", QString(246, QLatin1Char('a')) + QStringLiteral(".pdf"),
         QStringLiteral(".pdf")},
        {"two-byte umlauts", QString(125, QChar(0x00E4)) + QStringLiteral(".PDF"),
         QStringLiteral(".PDF")},
        {"four-byte symbols", QString::fromUtf8(QByteArray("\xF0\x9F\x98\x80").repeated(62)) +
                                   QStringLiteral(".png"),
         QStringLiteral(".png")},
        {"no extension", QString(250, QLatin1Char('b')), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray content("Beleg " + QByteArray(c.label));
        const QString source = sourceFile(c.name, content, QString::fromLatin1(c.label));
        // Stops if the file system did not take the long name, since the archive would otherwise
        // fail for the wrong reason.
        ASSERT_TRUE(QFile::exists(source));
        // The second copy of the same moment takes the longer "<ms>_1_" prefix.
        for (int copy = 0; copy < 2; ++copy) {
            const qint64 id = db().archiveReceiptFile(source);
            const Row row = document(id);
            // The shortened name is read from the row, as the test does not fix where exactly the
            // cut falls.
            const QString path = text(row, "file_path");
            const QString archived = QFileInfo(path).fileName();
            EXPECT_LE(archived.toUtf8().size(), 248);  // room for the temporary sibling's suffix
            // A symbol takes two UTF-16 units. A cut between them leaves a lone surrogate, which
            // turns into a replacement character on the way through UTF-8 and makes the strings
            // differ.
            EXPECT_EQ(QString::fromUtf8(archived.toUtf8()), archived);  // no half a character
            EXPECT_TRUE(archived.startsWith(stamp() + (copy == 0 ? QStringLiteral("_")
                                                                 : QStringLiteral("_1_"))));
            EXPECT_TRUE(archived.endsWith(c.extension));
            EXPECT_EQ(contentOf(path), content);
            // Only the name on disk is shortened; the row keeps the full original name.
            EXPECT_EQ(text(row, "file_name"), c.name);
        }
    }
}

}  // namespace
}  // namespace kassolto::test
