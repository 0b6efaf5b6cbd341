// The yardstick of the start-up benchmark: a program that creates a window alike, shows it on
// its first posted frame and reports the time from process start, then closes.
#include <windows.h>

#include <cstdio>

#include "process_clock.h"

namespace {

using kassolto::engine::MillisecondsSinceProcessStart;

constexpr UINT kFrameMessage = WM_APP + 1;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case kFrameMessage: {
            ShowWindow(window, SW_SHOWNORMAL);
            std::printf("startup_ms=%.2f\n", MillisecondsSinceProcessStart());
            std::fflush(stdout);
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"KassoltoBareWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW, 10,
                                  10, 1280, 720, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    PostMessageW(window, kFrameMessage, 0, 0);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
