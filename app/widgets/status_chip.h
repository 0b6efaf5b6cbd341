#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "widgets/symbols.h"

namespace kassolto {

// How a chip looks; tables that paint chips in their cells use it without a widget.
struct StatusChipLook {
    QString label;
    QColor foregroundColor;
    QColor backgroundColor;
    QColor borderColor;
    std::optional<Symbol> icon;
};

// A small rounded label for a state ("Offen", "Bezahlt", ...), one line, cut with an ellipsis
// when narrow, never wider than its content.
class StatusChip : public QWidget {
    Q_OBJECT
  public:
    StatusChip(const QString& label, const QColor& foreground, const QColor& background,
               const QColor& border, std::optional<Symbol> icon = std::nullopt,
               QWidget* parent = nullptr);
    explicit StatusChip(StatusChipLook look, QWidget* parent = nullptr);

    static StatusChipLook neutralLook(const QString& label);
    static StatusChipLook openLook(const QString& label);  // "Offen" when empty
    static StatusChipLook paidLook(const QString& label);  // "Bezahlt" when empty
    static StatusChipLook overdueLook();
    static StatusChipLook lockedLook();

    static StatusChip* neutral(const QString& label, QWidget* parent = nullptr);
    static StatusChip* open(const QString& label = QString(), QWidget* parent = nullptr);
    static StatusChip* paid(const QString& label = QString(), QWidget* parent = nullptr);
    static StatusChip* overdue(QWidget* parent = nullptr);
    static StatusChip* locked(QWidget* parent = nullptr);

    const StatusChipLook& look() const { return m_look; }
    QString label() const { return m_look.label; }
    QColor foregroundColor() const { return m_look.foregroundColor; }
    QColor backgroundColor() const { return m_look.backgroundColor; }
    QColor borderColor() const { return m_look.borderColor; }
    std::optional<Symbol> icon() const { return m_look.icon; }
    // The label as it fits into the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The chip's font derived from a base font, and drawing into any rectangle.
    static QFont chipFont(const QFont& base);
    static QSize sizeFor(const StatusChipLook& look, const QFont& base);
    static void paint(QPainter& painter, const QRect& rect, const StatusChipLook& look,
                      const QFont& base);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    StatusChipLook m_look;
};

}  // namespace kassolto
