/*
 * Reads XML in one pass into a flat list of elements in document order plus one shared text
 * buffer. Each element holds a range of that buffer and the index of its last descendant, so a
 * subtree is a run of neighbouring entries. Syntax errors, a DOCTYPE, unresolved entities and a
 * missing root all end in a FormatError with the reader's position.
 */
#include "services/flat_xml_document.h"

#include <QXmlStreamReader>

#include "models/errors.h"

namespace kassolto {

namespace {

// The message goes in last, so a "%1" inside it is not taken for a placeholder.
QString syntaxMessage(const QXmlStreamReader& reader, const QString& message) {
    return QStringLiteral("XML-Syntaxfehler: Zeile %1, Spalte %2: %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(message);
}

}  // namespace

FlatXmlDocument flattenXml(const QString& xml) {
    FlatXmlDocument doc;
    doc.text.reserve(xml.size());
    doc.elements.reserve(static_cast<size_t>(xml.size() / 48));
    QXmlStreamReader reader(xml);
    // Indexes of the elements not yet closed, innermost last. Pointers would dangle when
    // doc.elements grows.
    std::vector<int> open;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
            case QXmlStreamReader::DTD:
                throw FormatError(syntaxMessage(
                    reader, QStringLiteral("DOCTYPE-Deklarationen sind nicht erlaubt.")));
            case QXmlStreamReader::StartElement: {
                sawRoot = true;
                FlatXmlElement e;
                e.localName = reader.name().toString();
                e.textBegin = doc.text.size();
                // Only the CII tax registration's ID needs an attribute; reading the
                // attributes of every element would copy them all.
                if (e.localName == QLatin1String("ID")) {
                    const QStringView scheme = reader.attributes().value(QLatin1String("schemeID"));
                    if (!scheme.isEmpty()) e.schemeId = scheme.toString();
                }
                doc.elements.push_back(std::move(e));
                open.push_back(static_cast<int>(doc.elements.size()) - 1);
                break;
            }
            case QXmlStreamReader::EndElement: {
                const int index = open.back();
                open.pop_back();
                FlatXmlElement& e = doc.elements[static_cast<size_t>(index)];
                // A leaf gets its own index. For <a>x<b>y</b></a> the text is "xy": a is element 0
                // with range 0 to 2, b is element 1 with range 1 to 2, and both have
                // lastDescendant 1.
                e.lastDescendant = static_cast<int>(doc.elements.size()) - 1;
                e.textEnd = doc.text.size();
                break;
            }
            case QXmlStreamReader::Characters:
                if (!open.empty()) doc.text += reader.text();
                break;
            case QXmlStreamReader::EntityReference:
                throw FormatError(syntaxMessage(
                    reader, QStringLiteral("Unbekannte Entität „%1“.").arg(reader.name())));
            default:
                break;
        }
    }
    // Ill-formed input ends the loop through atEnd, so the error is checked here, before the
    // partly filled document could be returned.
    if (reader.hasError()) throw FormatError(syntaxMessage(reader, reader.errorString()));
    if (!sawRoot) {
        throw FormatError(syntaxMessage(reader, QStringLiteral("Kein Wurzelelement gefunden.")));
    }
    return doc;
}

}  // namespace kassolto
