#pragma once

#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

namespace kassolto {

// An XML text read once into a flat list of its elements, for the e-invoice reader and checks:
// they look elements up by local name inside a subtree, which needs no tree of nodes.

// One element of the document in document order: its local name, the index of its last
// descendant (itself when it has none) and its inner text as a range of the document's text.
struct FlatXmlElement {
    QString localName;
    int lastDescendant = 0;
    qsizetype textBegin = 0;
    qsizetype textEnd = 0;
    QString schemeId;
};

struct FlatXmlDocument {
    std::vector<FlatXmlElement> elements;
    QString text;  // every text node and CDATA section, concatenated in document order

    QString innerText(int index) const {
        const FlatXmlElement& e = elements[static_cast<size_t>(index)];
        return text.mid(e.textBegin, e.textEnd - e.textBegin);
    }
    // The elements strictly inside `index` (all of them for index -1).
    std::pair<int, int> within(int index) const {
        if (index < 0) return {0, static_cast<int>(elements.size()) - 1};
        return {index + 1, elements[static_cast<size_t>(index)].lastDescendant};
    }
    // Trimmed inner text of the first element named `name` in the range whose trimmed inner
    // text is not empty.
    QString firstText(std::pair<int, int> range, QStringView name) const {
        for (int i = range.first; i <= range.second; ++i) {
            if (elements[static_cast<size_t>(i)].localName != name) continue;
            const QString t = innerText(i).trimmed();
            if (!t.isEmpty()) return t;
        }
        return QString();
    }
    int firstIndex(std::pair<int, int> range, QStringView name) const {
        for (int i = range.first; i <= range.second; ++i) {
            if (elements[static_cast<size_t>(i)].localName == name) return i;
        }
        return -1;
    }
    std::vector<int> all(std::pair<int, int> range, QStringView name) const {
        std::vector<int> found;
        for (int i = range.first; i <= range.second; ++i) {
            if (elements[static_cast<size_t>(i)].localName == name) found.push_back(i);
        }
        return found;
    }
};

// Walks the text once, without recursion. Any DOCTYPE is refused (no entity is ever expanded);
// throws FormatError with the syntax message ("XML-Syntaxfehler: Zeile …").
FlatXmlDocument flattenXml(const QString& xml);

}  // namespace kassolto
