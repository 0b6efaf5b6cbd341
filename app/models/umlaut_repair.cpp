/*
 * Repairs German text by running lists of search and replace pairs over it. One list undoes
 * wrongly decoded characters, the other restores known words that lost a letter. Both public
 * functions start with the first list, and the account variant then adds the second.
 */
#include "models/umlaut_repair.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace kassolto {

namespace {

QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

// Spelling characters as code points keeps the table independent of the encoding of the source
// file.
QString chars(std::initializer_list<char16_t> codePoints) {
    QString text;
    for (char16_t c : codePoints) text.append(QChar(c));
    return text;
}

// UTF-8 text once decoded as Windows-1252, in the order the repair applies them.
const std::vector<std::pair<QString, QString>>& encodingRepairs() {
    // Built on the first call and shared afterwards. For example, "ä" is the bytes C3 A4 in UTF-8;
    // read as Windows-1252 they become the two characters U+00C3 and U+00A4, which are replaced by
    // U+00E4. The euro sign has three bytes and so needs a three-character entry.
    static const std::vector<std::pair<QString, QString>> repairs = {
        {chars({0x00C3, 0x00A4}), chars({0x00E4})},          // ä
        {chars({0x00C3, 0x00B6}), chars({0x00F6})},          // ö
        {chars({0x00C3, 0x00BC}), chars({0x00FC})},          // ü
        {chars({0x00C3, 0x201E}), chars({0x00C4})},          // Ä
        {chars({0x00C3, 0x2013}), chars({0x00D6})},          // Ö
        {chars({0x00C3, 0x0153}), chars({0x00DC})},          // Ü
        {chars({0x00C3, 0x009C}), chars({0x00DC})},          // Ü via Latin-1
        {chars({0x00C3, 0x0178}), chars({0x00DF})},          // ß
        {chars({0x00C2, 0x00A7}), chars({0x00A7})},          // §
        {chars({0x00E2, 0x201A, 0x00AC}), chars({0x20AC})},  // €
        {chars({0x00E2, 0x20AC, 0x201C}), chars({0x2013})},  // en dash
        {chars({0x00E2, 0x20AC, 0x201D}), chars({0x2014})},  // em dash
    };
    return repairs;
}

// Words of the seeded charts that lost their umlaut letter in old files.
const std::vector<std::pair<QString, QString>>& wordRepairs() {
    // Matches are case-sensitive and hit inside longer words, so "Brot" would turn into "Bürot";
    // this is why the list is kept to seeded texts. No fixed word contains a broken one, so a word
    // that is already right stays as it is.
    static const std::vector<std::pair<QString, QString>> repairs = {
        {QStringLiteral("Erlse"), fromUtf8("Erlöse")},
        {QStringLiteral("Bro"), fromUtf8("Büro")},
        {QStringLiteral("Gter"), fromUtf8("Güter")},
        {QStringLiteral("Gebhren"), fromUtf8("Gebühren")},
        {QStringLiteral("Beitrge"), fromUtf8("Beiträge")},
        {QStringLiteral("Vergtung"), fromUtf8("Vergütung")},
        {QStringLiteral("ermigt"), fromUtf8("ermäßigt")},
        {QStringLiteral("Ermigt"), fromUtf8("Ermäßigt")},
    };
    return repairs;
}

QString applyAll(QString text, const std::vector<std::pair<QString, QString>>& repairs) {
    // Each pair works on the result of the pairs before it and replaces all its occurrences.
    for (const auto& [broken, fixed] : repairs) text.replace(broken, fixed);
    return text;
}

}  // namespace

QString fixUmlautEncoding(const QString& text) { return applyAll(text, encodingRepairs()); }

QString repairSeededAccountText(const QString& text) {
    return applyAll(fixUmlautEncoding(text), wordRepairs());
}

}  // namespace kassolto
