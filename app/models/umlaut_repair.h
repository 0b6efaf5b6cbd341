#pragma once

#include <QString>

namespace kassolto {

// Repairs UTF-8 text once read as Windows-1252 (the twelve encoding repairs). Safe on any
// text, custom account names included.
QString fixUmlautEncoding(const QString& text);
// fixUmlautEncoding plus the eight repairs of words that lost a letter; only for the
// names and EÜR lines of seeded accounts.
QString repairSeededAccountText(const QString& text);

}  // namespace kassolto
