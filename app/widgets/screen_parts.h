#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace kassolto {

// A white card of the theme; the name lets style sheets and tests find it.
QFrame* card(const QString& objectName = QString(), QWidget* parent = nullptr);

// A label that shows its text as typed, never as markup: stored and imported text goes here.
QLabel* plainLabel(const QString& text, const QString& objectName = QString());

// The style of one button of a segmented control; radiusRule rounds the outer corners of the ends.
QString segmentButtonSheet(const QString& padding, const QString& radiusRule);

}  // namespace kassolto
