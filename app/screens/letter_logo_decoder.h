#pragma once

#include <QString>
#include <optional>

#include "services/letter_pdf_canvas.h"

namespace kassolto {

// The letterhead logo for the letter PDFs: the first frame of the file, composited over white.
// Any failure (empty path, missing or unreadable file, unknown format, over Qt's image
// allocation limit) gives no logo and reports nothing.
std::optional<LetterLogo> decodeLogoForPdf(const QString& logoPath);

}  // namespace kassolto
