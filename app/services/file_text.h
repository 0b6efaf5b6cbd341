#pragma once

#include <QString>

namespace kassolto {

// Text rules shared by every file writer, one place per rule.
namespace filetext {

// A file-name stem made from a document number or a name: every character other than A-Z,
// a-z, 0-9, "_" and "-" becomes "_", cut to 100 characters.
QString sanitizedFileStem(const QString& text);

}  // namespace filetext
}  // namespace kassolto
