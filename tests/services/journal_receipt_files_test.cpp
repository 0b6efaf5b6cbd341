/*
 * Checks which stored receipt paths may be opened, using real files in a temporary folder. The
 * test first lays out an archive, a neighbour folder and a link, then asks
 * JournalReceiptFiles::openablePath about each path. A path is returned only for an existing file
 * with a receipt suffix whose real place is inside the archive. The files must exist before the
 * checks, or a refusal would only show that they are absent.
 */
#include "services/journal_receipt_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "support/test_support.h"

namespace kassolto {
namespace {

// The ASSERT leaves only this helper; the calling test goes on with the failure recorded.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A symbolic link on every system: QFile::link makes a shell shortcut file on Windows.
bool makeSymbolicLink(const QString& target, const QString& link) {
#ifdef Q_OS_WIN
    // The flag lets accounts without administrator rights create the link when Windows runs in
    // developer mode.
    return CreateSymbolicLinkW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(link).utf16()),
                               reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target).utf16()),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
#else
    return QFile::link(target, link);
#endif
}

TEST(JournalReceiptFilesTest, OpensOnlyReceiptFilesInsideTheArchive) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir base(root.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("belegarchiv/sub")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("belegarchiv-fake")));
    const QString archive = base.filePath(QStringLiteral("belegarchiv"));
    for (const char* name :
         {"belegarchiv/1_rechnung.pdf", "belegarchiv/2_SCAN.JPEG", "belegarchiv/sub/3_x.xml",
          "belegarchiv/4_run.sh", "belegarchiv/5_tool.exe", "belegarchiv-fake/6_a.pdf", "7_out.pdf",
          "belegarchiv/8_noext"}) {
        touch(base.filePath(QString::fromLatin1(name)));
    }
    // The link itself lies in the archive and ends in .pdf, so only following it to its target
    // reveals that it leads outside.
    ASSERT_TRUE(makeSymbolicLink(base.filePath(QStringLiteral("7_out.pdf")),
                                 base.filePath(QStringLiteral("belegarchiv/9_link.pdf"))));

    struct Case {
        const char* stored;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"belegarchiv/1_rechnung.pdf", true},
        {"belegarchiv/2_SCAN.JPEG", true},
        {"belegarchiv/sub/3_x.xml", true},
        {"belegarchiv/4_run.sh", false},
        {"belegarchiv/5_tool.exe", false},
        {"belegarchiv/8_noext", false},
        {"belegarchiv-fake/6_a.pdf", false},  // a neighbour that shares the prefix
        {"7_out.pdf", false},                 // outside
        {"belegarchiv/../7_out.pdf", false},  // climbs out
        {"belegarchiv/9_link.pdf", false},    // a link that points outside
        {"belegarchiv/missing.pdf", false},   // gone
        {"belegarchiv", false},               // the folder itself
    };
    for (const Case& c : cases) {
        const QString stored = base.filePath(QString::fromLatin1(c.stored));
        const auto path = JournalReceiptFiles::openablePath(archive, stored);
        EXPECT_EQ(path.has_value(), c.opens) << c.stored;
    }
    // An empty stored path and an archive folder that does not exist both give no path.
    EXPECT_FALSE(JournalReceiptFiles::openablePath(archive, QString()));
    EXPECT_FALSE(JournalReceiptFiles::openablePath(base.filePath(QStringLiteral("none")),
                                                   base.filePath(QStringLiteral("7_out.pdf"))));
}

}  // namespace
}  // namespace kassolto
