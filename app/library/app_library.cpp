// The application library's entry for the Windows engine: the application runs inside a message
// loop that is not its own, so nothing here calls exec(); the engine drives the deferred
// deletes and the end instead.
#define KASSOLTO_APP_LIBRARY_BUILDING
#include "library/app_library.h"

#include <QApplication>
#include <QDialog>
#include <QLockFile>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "database/database_helper.h"
#include "main/accounting_main_screen.h"
#include "main/kassolto_app.h"

namespace {

using kassolto::AccountingMainScreen;
using kassolto::DatabaseHelper;
using kassolto::KassoltoApp;

// Counts the events being delivered, so that deferred deletes are never flushed from a native
// loop that runs inside a handler (a native file dialog), where the objects may still be in use.
class LibraryApplication final : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        struct Depth {
            int& value;
            explicit Depth(int& v) : value(v) { ++value; }
            ~Depth() { --value; }
        } depth(m_deliveryDepth);
        return QApplication::notify(receiver, event);
    }
    bool delivering() const { return m_deliveryDepth > 0; }

  private:
    int m_deliveryDepth = 0;
};

// Tells the engine when the main window has first been painted, and first painted with its data.
class FirstPaintWatch final : public QObject {
  public:
    FirstPaintWatch(AccountingMainScreen* window, KassoltoAppPainted painted, void* userData)
        : QObject(window), m_painted(painted), m_userData(userData) {
        connect(window, &AccountingMainScreen::dataLoaded, this, [this] { m_loaded = true; });
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_next > 1 || (m_next == 1 && !m_loaded))
            return false;
        // Queued: it runs once the painted frame has been flushed to the window.
        const KassoltoAppPainted painted = m_painted;
        void* const userData = m_userData;
        const int loaded = m_next++;
        QMetaObject::invokeMethod(
            this, [painted, userData, loaded] { painted(loaded, userData); },
            Qt::QueuedConnection);
        return false;
    }

  private:
    KassoltoAppPainted m_painted;
    void* m_userData;
    bool m_loaded = false;
    int m_next = 0;
};

struct LibraryState {
    // QApplication keeps references to both for its lifetime.
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<LibraryApplication> app;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<AccountingMainScreen> window;
    std::unique_ptr<QWindow> parent;  // stands for the engine's native view; owns no window
};

LibraryState& state() {
    static LibraryState instance;
    return instance;
}

void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

extern "C" {

int kassolto_app_start(int argc, const char** argv, KassoltoAppFatalMessage fatalMessage,
                       void* userData) {
    LibraryState& s = state();
    if (s.app) return 0;
    s.arguments.assign(1, "kassolto");
    for (int i = 0; i < argc; ++i) s.arguments.emplace_back(argv[i] ? argv[i] : "");
    s.argv.clear();
    for (std::string& argument : s.arguments) s.argv.push_back(argument.data());
    s.argv.push_back(nullptr);
    s.argc = static_cast<int>(s.arguments.size());

    KassoltoApp::setIdentity();
    s.app = std::make_unique<LibraryApplication>(s.argc, s.argv.data());
    KassoltoApp::applyTheme(*s.app);
    KassoltoApp::installQtTranslations(*s.app);
    const int code = KassoltoApp::start(DatabaseHelper::instance(), s.lock, [&](const QString& text) {
        if (fatalMessage) fatalMessage(reinterpret_cast<const uint16_t*>(text.utf16()), userData);
    });
    if (code != 0) kassolto_app_shutdown();
    return code;
}

uintptr_t kassolto_app_create_window(uintptr_t parent, int width, int height,
                                     KassoltoAppPainted painted, void* userData) {
    LibraryState& s = state();
    if (!s.app || s.window || !parent) return 0;
    s.parent.reset(QWindow::fromWinId(static_cast<WId>(parent)));
    if (!s.parent) return 0;
    s.window = KassoltoApp::createHome();
    s.window->setWindowFlag(Qt::FramelessWindowHint);
    if (painted) new FirstPaintWatch(s.window.get(), painted, userData);
    // A native window first, so that it can be placed inside the engine's view.
    const WId handle = s.window->winId();
    QWindow* native = s.window->windowHandle();
    if (!native) {
        s.window.reset();
        return 0;
    }
    native->setParent(s.parent.get());
    const qreal ratio = native->devicePixelRatio() > 0 ? native->devicePixelRatio() : 1.0;
    s.window->setGeometry(0, 0, qRound(width / ratio), qRound(height / ratio));
    s.window->show();
    return static_cast<uintptr_t>(handle);
}

void kassolto_app_flush_deferred_deletes(void) {
    LibraryState& s = state();
    if (!s.app || s.app->delivering() || QThread::currentThread()->loopLevel() > 0) return;
    flushDeferredDeletes();
}

int kassolto_app_may_close(void) {
    LibraryState& s = state();
    if (!s.app || QThread::currentThread()->loopLevel() == 0) return 1;
    // A modal dialog's loop is on the stack: end the dialogs as a cancel; their loops return.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close()) break;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget == s.window.get()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else if (widget->isModal())
            widget->close();
    }
    return 0;
}

void kassolto_app_shutdown(void) {
    LibraryState& s = state();
    if (!s.app) return;
    s.window.reset();
    flushDeferredDeletes();
    // The last connection to close checkpoints the write-ahead log into the database file.
    DatabaseHelper::instance().closeConnections();
    s.lock.reset();
    s.parent.reset();
    s.app.reset();
}

}  // extern "C"
