/*
 * Builds small widgets and a style sheet that screens share, leaving placement to the caller.
 */
#include "widgets/screen_parts.h"

#include <QFrame>
#include <QLabel>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"

namespace kassolto {

QFrame* card(const QString& objectName, QWidget* parent) {
    auto* frame = new QFrame(parent);
    if (!objectName.isEmpty()) frame->setObjectName(objectName);
    // The frame is only marked here; no colour or border is set on it.
    frame->setProperty(AppTheme::kCardProperty, true);
    return frame;
}

QLabel* plainLabel(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}

// radiusRule is pasted in after "border-radius: 0", so a radius given there overrides the square
// corners, and an empty one keeps them.
QString segmentButtonSheet(const QString& padding, const QString& radiusRule) {
    return themed(
        QStringLiteral(
            "QPushButton { background: @surface; color: @onSurfaceVariant; border: 1px solid "
            "@outline; border-radius: 0; padding: %1; %2 }"
            "QPushButton:checked { background: @primaryContainer; color: @onPrimaryContainer; "
            "font-weight: 600; border-color: @inversePrimary; }")
            .arg(padding, radiusRule));
}

}  // namespace kassolto
