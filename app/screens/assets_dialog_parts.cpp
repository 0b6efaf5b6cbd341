/*
 * Assembles the common layout of a dialog from widgets the caller has already made. The new
 * containers start without a parent and belong to Qt's parent chain once they are placed in a
 * layout, so nothing here is deleted by hand. frame puts its layout on the dialog itself and is
 * therefore meant to be called once per dialog.
 */
#include "screens/assets_dialog_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/symbols.h"

namespace kassolto::dialogparts {

// Plain text format keeps markup characters in a caption literal. The field is moved into the
// returned box, so the caller places the box and not the field.
QWidget* labelled(const QString& caption, QWidget* field, QLabel** captionOut) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(caption);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(themed(QStringLiteral("color: @onSurfaceVariant; font-weight: 600;")));
    layout->addWidget(label);
    layout->addWidget(field);
    field->setAccessibleName(caption);
    // Lets the caller change the caption later; the box still owns the label.
    if (captionOut) *captionOut = label;
    return box;
}

// Equal stretch of 1 shares the width evenly: two fields in 412 px get 200 each after the gap of
// 12, if their size limits allow it.
QWidget* row(std::initializer_list<QWidget*> fields) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* field : fields) layout->addWidget(field, 1);
    return box;
}

QScrollArea* frame(QWidget* dialog, Symbol symbol, const QString& title, QWidget* content,
                   QPushButton* cancel, QPushButton* confirm) {
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(symbolPixmap(symbol, QColor::fromRgba(AppTheme::kPrimary), 24));
    heading->addWidget(icon);
    auto* text = new QLabel(title);
    text->setObjectName(QStringLiteral("dialogTitle"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(AppTheme::font(text->font(), 18, true));
    text->setWordWrap(true);
    heading->addWidget(text, 1);
    layout->addLayout(heading);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of content. With the horizontal bar off and resizing on,
    // content follows the width of the view.
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancel->setProperty(AppTheme::kOutlinedProperty, true);
    // Inside a QDialog push buttons are auto-default, and Return in a line edit would press one of
    // them.
    cancel->setAutoDefault(false);
    confirm->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    // Only cancel is wired here; the caller connects confirm. If the widget is not a QDialog,
    // cancel does nothing.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] {
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    });
    return scroll;
}

}  // namespace kassolto::dialogparts
