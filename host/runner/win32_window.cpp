/*
 * Connects a native window to a C++ object and manages its creation, messages and destruction.
 * OpenWindow passes the object to CreateWindowExW, ClassWindowProcedure stores it in the window's
 * user data, and later messages reach the virtual HandleMessage through it. Destruction, whether
 * requested by code or announced by WM_DESTROY, goes through DestroyNativeWindow, which gives
 * derived classes their BeforeDestroy call first. All objects share one window class, registered
 * on first use and dropped with the last object.
 */
#include "win32_window.h"

#include <windows.h>
// The other Windows headers need the types of windows.h.
#include <dwmapi.h>

#include "kassolto_engine.h"
#include "resource.h"

namespace {

// Not in every SDK's headers: the dark title bar of Windows 10 20H1 and later.
constexpr DWORD kUseImmersiveDarkMode = 20;

constexpr const wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Drops the fraction: 101 at a scale of 1.25 is 126.25 and gives 126.
int Scale(unsigned int logical, double scale) { return static_cast<int>(logical * scale); }

// Older Windows lack it; non-client areas then do not follow the DPI.
void EnableFullDpiSupportIfAvailable(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32) return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    // Looked up at run time, because a direct import would stop the program from loading where the
    // function is absent.
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}

}  // namespace

// Counts objects, not native windows: an object that never opened a window counts too.
int Win32Window::liveWindowCount = 0;
bool Win32Window::windowClassRegistered = false;

Win32Window::Win32Window() { ++liveWindowCount; }

// The count drops first, so that DestroyNativeWindow sees zero for the last object and unregisters
// the class. The derived part is already gone, so only the base BeforeDestroy runs from here.
Win32Window::~Win32Window() {
    --liveWindowCount;
    DestroyNativeWindow();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size) {
    // Reopening ends the previous window. This object is still counted, so the class stays
    // registered.
    DestroyNativeWindow();

    if (!windowClassRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = ClassWindowProcedure;
        windowClass.cbClsExtra = 0;
        windowClass.cbWndExtra = 0;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // Without a brush Windows does not erase the background; the embedded child covers the
        // client area instead.
        windowClass.hbrBackground = nullptr;
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassW(&windowClass);
        windowClassRegistered = true;
    }

    // The unscaled origin selects the monitor, whose DPI then scales everything. At 144 DPI the
    // scale is 1.5, so origin (10, 10) becomes (15, 15) and 1280 x 720 becomes 1920 x 1080.
    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = KeGetDpiForMonitor(monitor);
    const double scale = dpi / 96.0;

    HWND window = CreateWindowExW(
        0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW & ~WS_VISIBLE,
        Scale(origin.x, scale), Scale(origin.y, scale), Scale(size.width, scale),
        Scale(size.height, scale), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;

    ApplyTitleBarTheme(window);
    // Relies on topLevelHandle, which WM_NCCREATE set before CreateWindowExW returned. If this
    // fails, the window remains until the destructor or another OpenWindow ends it.
    return AfterCreate();
}

// The first showing normally gives false, since ShowWindow reports whether the window was visible
// before.
bool Win32Window::ShowNormal() { return ShowWindow(topLevelHandle, SW_SHOWNORMAL); }

LRESULT CALLBACK Win32Window::ClassWindowProcedure(HWND const window, UINT const message,
                                                   WPARAM const wparam,
                                                   LPARAM const lparam) noexcept {
    // Messages that arrive before this one find no stored object and get default handling. This
    // one also falls through to DefWindowProcW, whose result lets creation continue.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        EnableFullDpiSupportIfAvailable(window);
        static_cast<Win32Window*>(create->lpCreateParams)->topLevelHandle = window;
    } else if (Win32Window* object = ObjectOf(window)) {
        return object->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                                   LPARAM const lparam) noexcept {
    switch (message) {
        case WM_DESTROY:
            // Cleared first, so that DestroyNativeWindow does not call DestroyWindow on a window
            // already being destroyed.
            topLevelHandle = nullptr;
            DestroyNativeWindow();
            if (endLoopOnDestroy) PostQuitMessage(0);
            return 0;

        case WM_DPICHANGED: {
            // Windows suggests a rectangle for the new DPI; the resulting size change reaches
            // WM_SIZE, which refits the child.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE: {
            RECT client;
            GetClientRect(window, &client);
            if (childHandle)
                MoveWindow(childHandle, client.left, client.top, client.right - client.left,
                           client.bottom - client.top, TRUE);
            return 0;
        }
        case WM_ACTIVATE:
            // Keyboard input belongs to the content, so focus moves on from the frame.
            if (childHandle) SetFocus(childHandle);
            return 0;

        case WM_DWMCOLORIZATIONCOLORCHANGED:
            ApplyTitleBarTheme(window);
            return 0;
    }
    return DefWindowProcW(topLevelHandle, message, wparam, lparam);
}

// DestroyWindow sends WM_DESTROY before it returns, and that handler calls this method again; the
// inner call finds a null handle and stops there. BeforeDestroy can therefore run more than once
// per window, and even before the first one exists, so overrides must tolerate repetition.
void Win32Window::DestroyNativeWindow() {
    BeforeDestroy();
    if (topLevelHandle) {
        DestroyWindow(topLevelHandle);
        topLevelHandle = nullptr;
    }
    // Zero is reached only through a destructor; closing a window while its object lives keeps the
    // class.
    if (liveWindowCount == 0) {
        UnregisterClassW(kWindowClassName, nullptr);
        windowClassRegistered = false;
    }
}

Win32Window* Win32Window::ObjectOf(HWND const window) noexcept {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::EmbedChild(HWND child) {
    childHandle = child;
    // Reparented before the move, because a child's position is relative to its parent's client
    // area.
    SetParent(child, topLevelHandle);
    RECT frame = QueryClientRect();
    MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    SetFocus(child);
}

RECT Win32Window::QueryClientRect() {
    RECT frame{};
    GetClientRect(topLevelHandle, &frame);
    return frame;
}

void Win32Window::SetEndLoopOnDestroy(bool endLoop) { endLoopOnDestroy = endLoop; }

bool Win32Window::AfterCreate() { return true; }

void Win32Window::BeforeDestroy() {}

void Win32Window::ApplyTitleBarTheme(HWND window) {
    DWORD lightTheme = 0;
    DWORD size = sizeof lightTheme;
    const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue,
                                      RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    // Without a readable setting the title bar keeps its current look. Otherwise 0 selects dark,
    // and any other value selects light.
    if (read != ERROR_SUCCESS) return;
    const BOOL dark = lightTheme == 0;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}
