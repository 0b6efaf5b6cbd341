#include "widgets/screen_parts.h"

#include <QFrame>
#include <QLabel>

#include "theme/app_theme.h"

namespace kassolto {

QFrame* card(const QString& objectName, QWidget* parent) {
    auto* frame = new QFrame(parent);
    if (!objectName.isEmpty()) frame->setObjectName(objectName);
    frame->setProperty(AppTheme::kCardProperty, true);
    return frame;
}

QLabel* plainLabel(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}

}  // namespace kassolto
