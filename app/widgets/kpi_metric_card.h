#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <optional>

#include "widgets/elided_label.h"
#include "widgets/symbols.h"

namespace kassolto {

// A key figure in a row of equally wide cards: tinted circle with the symbol, then title, the
// value in the card's colour and an optional amber footnote.
class KpiMetricCard : public QFrame {
    Q_OBJECT
  public:
    KpiMetricCard(const QString& title, const QString& value, const QColor& color, Symbol icon,
                  const std::optional<QString>& footnote = std::nullopt, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QColor color() const { return m_color; }
    Symbol icon() const { return m_icon; }
    std::optional<QString> footnote() const { return m_footnote; }
    // The text lines shown beside the symbol, top to bottom.
    QList<ElidedLabel*> lines() const;
    // New figures for the same card: its value, in its colour, which the symbol takes too.
    void setValue(const QString& value, const QColor& color);
    // Only for a card made with a footnote.
    void setFootnote(const QString& footnote);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    QWidget* m_symbol = nullptr;
    ElidedLabel* m_valueLine = nullptr;
    ElidedLabel* m_footnoteLine = nullptr;
    QString m_title;
    QString m_value;
    QColor m_color;
    Symbol m_icon;
    std::optional<QString> m_footnote;
};

}  // namespace kassolto
