#pragma once

#include <QPixmap>
#include <QString>

namespace kassolto {

// The product logo of the sidebar and the window icon.
class AppLogo {
  public:
    static constexpr const char* kResourcePath = ":/assets/icon.jpeg";
    static const QColor& fallbackColor();  // 0xFF1E3A8A

    // A size x size logo with rounded corners. When the image cannot be read, a navy square
    // with a white calculator symbol stands in for it.
    static QPixmap pixmap(int size, qreal devicePixelRatio = 1.0,
                          const QString& path = QString::fromLatin1(kResourcePath));
};

}  // namespace kassolto
