#pragma once

#include <QString>

namespace kassolto {

// A VAT id as stored and written: trimmed, upper case, without inner blanks ("de 123 456 789"
// becomes "DE123456789"), so its country prefix is the one e-invoice rules look for.
QString normalizedVatId(const QString& text);

}  // namespace kassolto
