/*
 * Shows short messages in an overlay that is laid over the bottom of a top-level window and hides
 * itself after a time. The static calls take any widget, find its window, create that window's
 * overlay on first use and reuse it from then on. Text, colour and timer live in the overlay, so a
 * new message replaces the old one and starts the time afresh. An event filter on the window keeps
 * the bar in place and on top, and the current… calls read the state without creating a bar.
 */
#include "widgets/message_bar.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"

namespace kassolto {

namespace {

const QColor kInfoColor = QColor::fromRgba(AppTheme::kOnSurface);
constexpr int kMaxWidth = 720;
constexpr int kMargin = 12;

// One bar per top-level window, lying over its content at the bottom edge.
class MessageBarOverlay : public QFrame {
    Q_OBJECT
  public:
    explicit MessageBarOverlay(QWidget* window)
        : QFrame(window), m_label(new QLabel(this)), m_timer(new QTimer(this)) {
        // barOf finds the bar by this name and the style sheet selects by it, so the three must
        // stay the same.
        setObjectName(QStringLiteral("kassoltoMessageBar"));
        setAttribute(Qt::WA_StyledBackground);
        m_label->setObjectName(QStringLiteral("messageBarText"));
        m_label->setTextFormat(Qt::PlainText);  // outcomes quote stored and imported text
        m_label->setWordWrap(true);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = m_label->font();
        font.setPointSizeF(10.5);
        m_label->setFont(font);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->addWidget(m_label);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &MessageBarOverlay::dismiss);
        // The bar belongs to no layout of the window, so it has to follow size changes through
        // this filter.
        window->installEventFilter(this);
        hide();
    }

    void present(const QString& text, const QColor& color, int ms) {
        m_text = text;
        m_color = color;
        m_label->setText(text);
        // The colour is filled in before themed resolves the @ names. HexRgb writes no alpha, so
        // the background is opaque even for a translucent colour.
        setStyleSheet(
            themed(QStringLiteral("#kassoltoMessageBar { background-color: %1; border-radius: "
                                  "6px; } #messageBarText { color: @onPrimary; background: "
                                  "transparent; }")
                       .arg(color.name(QColor::HexRgb))));
        // Has to follow the new text and style, since both affect the height the bar needs.
        place();
        show();
        raise();
        // Starting a running timer restarts it, so a message that replaces another gets its full
        // time. A negative time counts as 0 and hides the bar as soon as the event loop runs.
        m_timer->start(qMax(0, ms));
    }

    void dismiss() {
        m_timer->stop();
        m_text.clear();
        m_color = QColor();
        hide();
    }

    // isHidden is about the bar's own state, not its window's: after present the text is reported
    // even while the window itself is not yet shown.
    QString text() const { return isHidden() ? QString() : m_text; }
    QColor color() const { return isHidden() ? QColor() : m_color; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
            // Done for a hidden bar too; present places it again anyway, because the text may need
            // another height.
            place();
            if (!isHidden()) raise();
        } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded &&
                   !isHidden()) {
            // Content added later must not cover the bar.
            QTimer::singleShot(0, this, [this] {
                if (!isHidden()) raise();
            });
        }
        return QFrame::eventFilter(watched, event);
    }

  private:
    // Centred at the bottom; as wide as the window allows up to a comfortable reading width.
    void place() {
        QWidget* window = parentWidget();
        if (!window) return;
        // A window 1000 wide gives min(720, 976) = 720 and a left edge at 140; one 400 wide gives
        // 376 and a left edge at 12. Below 24 the width stops at 0 instead of going negative.
        const int width = qMin(kMaxWidth, qMax(0, window->width() - 2 * kMargin));
        // The label wraps, so the height depends on the width just chosen; the minimum hint is the
        // lower bound.
        const int height = qMax(layout()->heightForWidth(width), minimumSizeHint().height());
        setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width,
                    height);
    }

    QLabel* m_label;
    QTimer* m_timer;
    QString m_text;
    QColor m_color;
};

// Returns null for a null widget, or when the window has no bar and create is false. The window
// owns a new bar as its parent and deletes it with itself.
MessageBarOverlay* barOf(QWidget* anyWidget, bool create) {
    if (!anyWidget) return nullptr;
    QWidget* window = anyWidget->window();
    auto* bar = window->findChild<MessageBarOverlay*>(QStringLiteral("kassoltoMessageBar"),
                                                      Qt::FindDirectChildrenOnly);
    if (!bar && create) bar = new MessageBarOverlay(window);
    return bar;
}

void showIn(QWidget* anyWidget, const QString& text, const QColor& color, int ms) {
    if (MessageBarOverlay* bar = barOf(anyWidget, true)) bar->present(text, color, ms);
}

}  // namespace

// Created on the first call, so it can be used during static initialisation elsewhere; the
// reference stays valid until the program ends.
const QColor& MessageBar::errorColor() {
    static const QColor color = QColor::fromRgba(AppTheme::kError);
    return color;
}

const QColor& MessageBar::successColor() {
    static const QColor color = QColor::fromRgba(AppTheme::kSuccess);
    return color;
}

void MessageBar::showError(QWidget* anyWidget, const QString& text, int ms) {
    showIn(anyWidget, text, errorColor(), ms);
}

void MessageBar::showSuccess(QWidget* anyWidget, const QString& text, int ms) {
    showIn(anyWidget, text, successColor(), ms);
}

void MessageBar::showInfo(QWidget* anyWidget, const QString& text, int ms) {
    showIn(anyWidget, text, kInfoColor, ms);
}

void MessageBar::showWithColor(QWidget* anyWidget, const QString& text, const QColor& color,
                               int ms) {
    showIn(anyWidget, text, color, ms);
}

QString MessageBar::currentText(QWidget* anyWidget) {
    const MessageBarOverlay* bar = barOf(anyWidget, false);
    return bar ? bar->text() : QString();
}

// An invalid colour means that no message is shown.
QColor MessageBar::currentColor(QWidget* anyWidget) {
    const MessageBarOverlay* bar = barOf(anyWidget, false);
    return bar ? bar->color() : QColor();
}

}  // namespace kassolto

#include "message_bar.moc"
