#pragma once

#include <windows.h>

#include <string>

// The base of the host's top-level window: a DPI-scaled native window whose messages go to a
// virtual handler, with one child kept filling the client area and a title bar that follows
// the system's app theme.
class Win32Window {
  public:
    struct Point {
        unsigned int x;
        unsigned int y;
        Point(unsigned int x, unsigned int y) : x(x), y(y) {}
    };

    struct Size {
        unsigned int width;
        unsigned int height;
        Size(unsigned int width, unsigned int height) : width(width), height(height) {}
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden, origin and size in logical units scaled to the DPI of the
    // monitor nearest the origin. True when the window exists and AfterCreate succeeded.
    bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);

    // Shows the window in its normal state; the result is ShowWindow's.
    bool ShowNormal();

    void DestroyNativeWindow();

    // Makes child the window's content, filling its client area.
    void EmbedChild(HWND child);

    // Post the quit message when the window is destroyed.
    void SetEndLoopOnDestroy(bool endLoop);

    RECT QueryClientRect();

    HWND GetHandle() const { return topLevelHandle; }

    static void ApplyTitleBarTheme(HWND window);

    static constexpr const wchar_t* kWindowClassName = L"APP_RUNNER_WIN32_WINDOW";

  protected:
    virtual LRESULT HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                                  LPARAM const lparam) noexcept;
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

  private:
    static LRESULT CALLBACK ClassWindowProcedure(HWND const window, UINT const message,
                                                 WPARAM const wparam, LPARAM const lparam) noexcept;
    static Win32Window* ObjectOf(HWND const window) noexcept;

    bool endLoopOnDestroy = false;
    HWND topLevelHandle = nullptr;
    HWND childHandle = nullptr;

    static int liveWindowCount;
    static bool windowClassRegistered;
};
