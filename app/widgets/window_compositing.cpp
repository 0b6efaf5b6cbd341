/*
 * Decides whether translucent windows can be used, going by the name of the Qt platform plugin. An
 * answer forced through setOverride wins; otherwise some platforms are answered by name, and X11
 * and Windows are probed where that code is compiled in. The window system's answer is not cached,
 * so a compositor started or stopped later shows in the next call.
 */
#include "widgets/window_compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#ifdef KASSOLTO_HAVE_XCB
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#define KASSOLTO_ASK_X11 1
#endif
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kassolto {

namespace {

// The one state shared by isActive and setOverride; empty means that nothing is forced.
std::optional<bool>& forcedAnswer() {
    static std::optional<bool> value;
    return value;
}

#ifdef KASSOLTO_ASK_X11
// A compositing manager owns the selection _NET_WM_CM_S<screen> (EWMH) while it runs.
bool x11ScreenComposites() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) return false;
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // A return of 0 means DISPLAY could not be parsed, so the first screen is assumed. For ":0.1"
    // the screen is 1 and the selection _NET_WM_CM_S1.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
    std::free(host);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The argument 1 asks for an existing atom only, so the query does not create the name it
    // looks for. xcb replies are allocated with malloc and must be freed here.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE) return false;  // no compositor ever ran on this display
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner) return false;
    const bool owned = owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}
#endif

#ifdef Q_OS_WIN
bool windowsComposites() {
    // Wine draws into an X server of its own choosing; nothing there is known to composite.
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        ntdll && GetProcAddress(ntdll, "wine_get_version")) {
        return false;
    }
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (!dwm) return false;
    using IsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
    // Through void(*)(), the one function type a cast from FARPROC may go through unwarned.
    const auto isEnabled = reinterpret_cast<IsCompositionEnabled>(
        reinterpret_cast<void (*)()>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
    BOOL enabled = FALSE;
    const bool composites = isEnabled && SUCCEEDED(isEnabled(&enabled)) && enabled;
    // Balances LoadLibraryW, and has to wait until the last call through isEnabled.
    FreeLibrary(dwm);
    return composites;
}
#endif

}  // namespace

bool WindowCompositing::isActive() {
    // Tests whether an answer is present, not its value, so a forced false is returned as well.
    if (forcedAnswer()) return *forcedAnswer();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("wayland")) ||
        platform == QLatin1String("cocoa")) {
        return true;
    }
#ifdef KASSOLTO_ASK_X11
    if (platform == QLatin1String("xcb")) return x11ScreenComposites();
#endif
#ifdef Q_OS_WIN
    if (platform == QLatin1String("windows")) return windowsComposites();
#endif
    return false;
}

void WindowCompositing::setOverride(std::optional<bool> active) { forcedAnswer() = active; }

}  // namespace kassolto
