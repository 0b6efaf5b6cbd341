#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "widgets/symbols.h"

class QWidget;

namespace kassolto {

// A yes/no question with "Abbrechen" first and the confirming button second. Closing the
// dialog any other way answers no.
// The confirming button's look: white text and symbol on the given colour (teal to lock, amber
// to reverse, red to delete); an invalid colour keeps the theme's primary button.
struct ConfirmStyle {
    QColor color;
    std::optional<Symbol> symbol;
};

class ConfirmDialog {
public:
    static bool ask(QWidget* parent, const QString& title, const QString& text,
                    const QString& confirmLabel, const ConfirmStyle& style = {});
};

}  // namespace kassolto
