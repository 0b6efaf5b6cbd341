/*
 * Reads an image file and flattens it onto white into packed RGB bytes, top row first. An empty
 * path, a missing file or a failed decode gives no logo.
 */
#include "screens/letter_logo_decoder.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace kassolto {

std::optional<LetterLogo> decodeLogoForPdf(const QString& logoPath) {
    if (logoPath.trimmed().isEmpty()) return std::nullopt;
    if (!QFileInfo(logoPath).isFile()) return std::nullopt;
    QImageReader reader(logoPath);
    reader.setAllocationLimit(128);  // MB; a huge logo is no logo rather than a stalled letter
    const QImage frame = reader.read();
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0) return std::nullopt;
    // Fixes the byte order to R, G, B, A with colours not premultiplied, as the blending below
    // expects.
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return std::nullopt;

    LetterLogo logo;
    logo.width = rgba.width();
    logo.height = rgba.height();
    // Widened before multiplying, so the product cannot overflow int.
    logo.rgbBytes.resize(static_cast<qsizetype>(logo.width) * logo.height * 3);
    char* out = logo.rgbBytes.data();
    for (int y = 0; y < logo.height; ++y) {
        const uchar* px = rgba.constScanLine(y);
        for (int x = 0; x < logo.width; ++x, px += 4) {
            const double a = px[3] / 255.0;
            for (int c = 0; c < 3; ++c) {
                // A value of 100 at alpha 51 gives 20 + 204 = 224; full transparency gives 255.
                const long v = std::lround(px[c] * a + (1.0 - a) * 255.0);
                *out++ = static_cast<char>(std::clamp(v, 0L, 255L));
            }
        }
    }
    return logo;
}

}  // namespace kassolto
