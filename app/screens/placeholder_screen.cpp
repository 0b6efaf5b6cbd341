/*
 * Shows a white card with a section title and a fixed German note where a section has no content
 * of its own; the title label is the sole state, and title() reads it back.
 */
#include "screens/placeholder_screen.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace kassolto {

PlaceholderScreen::PlaceholderScreen(const QString& title, SectionArgs args, QWidget* parent)
    : SectionScreen(std::move(args), parent), m_title(new QLabel(title)) {
    // Created without a parent; adding it to the outer layout further down makes this widget its
    // owner.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("placeholderCard"));
    card->setStyleSheet(
        QStringLiteral("#placeholderCard { background: #FFFFFF; border: 1px solid #E2E8F0; "
                       "border-radius: 12px; }"));

    // Plain text keeps markup characters in a title visible as typed.
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    // Scales the label's own font instead of setting a fixed size: 10 pt becomes 12.5 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: #0F172A;"));

    auto* note =
        new QLabel(QStringLiteral("Dieser Bereich wird in einer der nächsten Versionen "
                                  "freigeschaltet."));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #64748B;"));

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 20, 24, 20);
    cardLayout->setSpacing(8);
    cardLayout->addWidget(m_title);
    cardLayout->addWidget(note);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    // Takes up the spare height, so the card stays at the top at its natural size.
    layout->addStretch(1);
}

QString PlaceholderScreen::title() const { return m_title->text(); }

}  // namespace kassolto
