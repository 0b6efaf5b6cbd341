/*
 * Finds the oracle and test data files from the path of this source file, and gives the e-invoice
 * tests small helpers to run a tool and to write and read whole files. Failures come back as
 * values and never as exceptions, so callers must check them.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kassolto::test {

// The shared e-invoice oracles beside the worktree (schemas, official instances, PDFs).
inline QString oraclesDir() {
    // this file: <repository>/tests/services/
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                           QStringLiteral("/../../../shared/oracles"));
}

// A data file beside the service tests.
inline QString testDataPath(const QString& name) {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QLatin1Char('/') + name;
}

inline QString oracle(const QString& relative) { return oraclesDir() + QLatin1Char('/') + relative; }

inline bool haveOracles() { return QFile::exists(oracle(QStringLiteral("README.md"))); }

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a checking tool with arguments (no shell).
inline ToolResult runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    // The result still holds exit code -1 here, so a tool that is not installed cannot pass for a
    // successful check.
    if (!process.waitForStarted(10000)) return result;
    process.waitForFinished(60000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // write() returns the number of bytes taken or -1, so a partial write also gives false.
    return file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty one look the same to the caller.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace kassolto::test
