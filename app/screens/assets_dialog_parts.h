#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLayout;
class QScrollArea;
class QPushButton;

namespace kassolto {

enum class Symbol;

// Building blocks shared by the new-template and the new-asset dialog.
namespace dialogparts {

// A caption over the field; the field takes the caption as its accessible name.
QWidget* labelled(const QString& caption, QWidget* field, QLabel** captionOut = nullptr);
// Heading with symbol, scrolling content and the footer with the two buttons.
QScrollArea* frame(QWidget* dialog, Symbol symbol, const QString& title, QWidget* content,
                   QPushButton* cancel, QPushButton* confirm);
QWidget* row(std::initializer_list<QWidget*> fields);

}  // namespace dialogparts
}  // namespace kassolto
