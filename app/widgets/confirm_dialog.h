#pragma once

#include <QString>

class QWidget;

namespace kassolto {

// A yes/no question with "Abbrechen" first and the confirming button second. Closing the
// dialog any other way answers no.
class ConfirmDialog {
public:
    static bool ask(QWidget* parent, const QString& title, const QString& text,
                    const QString& confirmLabel);
};

}  // namespace kassolto
