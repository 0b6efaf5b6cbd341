/*
 * Helpers that take a generated letter PDF apart for the tests. One path cuts the page content out
 * of the raw bytes by its declared length, splits it into lines and looks up the line that draws a
 * given text. The other writes the bytes to disk and collects what external PDF tools report about
 * them.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "services/einvoice_test_support.h"

namespace kassolto::test {

// The uncompressed page content (object 6) of a letter.
inline QByteArray pageContent(const QByteArray& pdf) {
    const QByteArray head = "6 0 obj << /Length ";
    const qsizetype at = pdf.indexOf(head);
    // Without such an object the result is empty, and the line helpers then find nothing.
    if (at < 0) return {};
    const qsizetype lengthEnd = pdf.indexOf(' ', at + head.size());
    const qsizetype length = pdf.mid(at + head.size(), lengthEnd - at - head.size()).toLongLong();
    // The 7 is the length of "stream\n", so the content starts right behind that marker.
    const qsizetype start = pdf.indexOf("stream\n", at) + 7;
    return pdf.mid(start, length);
}

inline QStringList contentLines(const QByteArray& pdf) {
    return QString::fromLatin1(pageContent(pdf)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The content line that draws exactly this text (in Latin-1 form), or "".
inline QString lineWithText(const QStringList& lines, const QString& text) {
    // The opening bracket is part of the needle, so "Summe" does not match a line that draws
    // "Zwischensumme".
    const QString needle = QStringLiteral(" Td (") + text + QStringLiteral(") Tj ET Q");
    for (const QString& line : lines) {
        if (line.endsWith(needle)) return line;
    }
    return QString();
}

// What the PDF tools say about a written letter.
struct PdfReport {
    int qpdfExit = -1;
    QString info;
    QString fonts;
    QString text;
};

inline PdfReport inspectPdf(const QByteArray& pdf, const QString& path) {
    PdfReport report;
    // If the write fails, no tool runs and qpdfExit stays at -1, unlike the 0 of a passed check.
    if (!writeBytes(path, pdf)) return report;
    report.qpdfExit = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode;
    report.info = runTool(QStringLiteral("pdfinfo"), {path}).out;
    report.fonts = runTool(QStringLiteral("pdffonts"), {path}).out;
    report.text = runTool(QStringLiteral("pdftotext"),
                          {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")})
                      .out;
    return report;
}

}  // namespace kassolto::test
