// The UI engine of the shipped program: it loads the application library data\app.so, whose
// main window lives inside the engine's view window, and lets the host's message loop drive it.
//
// The application runs no event loop of its own. What an event loop would do besides
// dispatching is done here: deferred deletes are flushed each loop turn (a message hook on the
// UI thread), and the end is explicit: the application is shut down (database closed, lock
// released) before the view and the top-level window go.
//
// KASSOLTO_ENGINE_LOG names a file that gets one line per step (tests and benchmarks).
#define KASSOLTO_ENGINE_BUILDING
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_library.h"
#include "dpi_chain.h"
#include "kassolto_engine.h"
#include "process_clock.h"

namespace {

using kassolto::engine::MillisecondsSinceProcessStart;

constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT_PTR kCloseRetryTimer = 1;
constexpr UINT kCloseRetryMs = 50;
constexpr wchar_t kViewClass[] = L"KassoltoEngineView";

struct AppLibrary {
    HMODULE module = nullptr;
    decltype(&kassolto_app_start) start = nullptr;
    decltype(&kassolto_app_create_window) createWindow = nullptr;
    decltype(&kassolto_app_flush_deferred_deletes) flushDeferredDeletes = nullptr;
    decltype(&kassolto_app_may_close) mayClose = nullptr;
    decltype(&kassolto_app_shutdown) shutdown = nullptr;
};

// The one running application; the message hook has no other way to reach it.
AppLibrary* runningApp = nullptr;
HHOOK messageHook = nullptr;

std::string Utf8(const wchar_t* text) {
    if (!text || !*text) return {};
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(needed > 0 ? needed : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), needed, nullptr, nullptr);
    out.resize(needed > 0 ? needed - 1 : 0);
    return out;
}

void Log(const std::string& line) {
    static const std::wstring path = [] {
        wchar_t buffer[4096];
        const DWORD length = GetEnvironmentVariableW(L"KASSOLTO_ENGINE_LOG", buffer, 4096);
        return length == 0 || length >= 4096 ? std::wstring() : std::wstring(buffer, length);
    }();
    if (path.empty()) return;
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char stamp[48];
    snprintf(stamp, sizeof stamp, " ms=%.1f\n", MillisecondsSinceProcessStart());
    const std::string text = line + stamp;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Whether a message is one that the application's event dispatcher posts to its own window to
// wake itself. A flush of deferred deletes wakes the dispatcher whenever other events wait, so
// flushing on these messages too would post the next one at once: the queue would never run
// empty, and the dispatcher's timer, which sends the waiting events, would never fire.
bool IsDispatcherWakeUp(const MSG& message) {
    if (message.message != WM_USER + 1 || !message.hwnd) return false;
    static const wchar_t prefix[] = L"QEventDispatcherWin32_Internal_Widget";
    wchar_t className[128] = {};
    GetClassNameW(message.hwnd, className, 128);
    return wcsncmp(className, prefix, wcslen(prefix)) == 0;
}

// Each message the UI thread takes from its queue is a turn of the loop.
LRESULT CALLBACK MessageHook(int code, WPARAM removal, LPARAM message) {
    if (code == HC_ACTION && removal == PM_REMOVE && runningApp &&
        !IsDispatcherWakeUp(*reinterpret_cast<const MSG*>(message)))
        runningApp->flushDeferredDeletes();
    return CallNextHookEx(messageHook, code, removal, message);
}

// The start failed or was refused: the reason is shown before the program ends.
void ShowFatalMessage(const uint16_t* text, void* /*userData*/) {
    Log("fatal_message");
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text), L"Kassolto",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

}  // namespace

struct KePluginRegistrar {
    std::string name;
    KeMethodHandler handler = nullptr;
    void* handlerData = nullptr;
};

struct KeEngine {
    AppLibrary app;
    KeNextFrameCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;
    std::map<std::string, std::unique_ptr<KePluginRegistrar>> registrars;
    HWND appWindow = nullptr;  // the application's main window, a child of the view
};

struct KeView {
    HWND hwnd = nullptr;
};

struct KeViewController {
    KeEngine* engine = nullptr;
    KeView view;
};

namespace {

void EndEngine(KeEngine* engine) {
    if (!engine) return;
    if (engine->app.shutdown) {
        engine->app.shutdown();
        Log("app_shutdown");
    }
    if (runningApp == &engine->app) {
        runningApp = nullptr;
        if (messageHook) UnhookWindowsHookEx(messageHook);
        messageHook = nullptr;
    }
    // The library stays loaded: its runtime may still have threads winding down, and the
    // process ends right after the window.
    delete engine;
    Log("engine_end");
}

void AppPainted(int loaded, void* /*data*/) { Log(loaded ? "loaded_paint" : "first_paint"); }

void RenderFrame(KeViewController* controller) {
    KeEngine* engine = controller->engine;
    if (engine->appWindow) RedrawWindow(engine->appWindow, nullptr, nullptr,
                                        RDW_INVALIDATE | RDW_ALLCHILDREN);
    if (engine->nextFrame) {
        const KeNextFrameCallback callback = engine->nextFrame;
        void* data = engine->nextFrameData;
        engine->nextFrame = nullptr;
        engine->nextFrameData = nullptr;
        callback(data);
        Log("frame_shown");
    }
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* controller =
        reinterpret_cast<KeViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
            break;
        case WM_ERASEBKGND:
            return 1;  // the application paints all of it
        case WM_SIZE:
            if (controller && controller->engine->appWindow)
                SetWindowPos(controller->engine->appWindow, nullptr, 0, 0, LOWORD(lparam),
                             HIWORD(lparam), SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        case WM_SETFOCUS:
            if (controller && controller->engine->appWindow)
                SetFocus(controller->engine->appWindow);
            return 0;
        case WM_TIMER:
            if (wparam == kCloseRetryTimer) {
                KillTimer(window, kCloseRetryTimer);
                if (HWND top = GetAncestor(window, GA_ROOT); top && top != window)
                    PostMessageW(top, WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case kFrameMessage:
            if (controller) RenderFrame(controller);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

extern "C" {

KeEngineRef KeEngineCreate(const KeEngineProperties* properties) {
    if (!properties) return nullptr;
    const wchar_t* library = properties->applicationLibraryPath;
    Log("engine_create app=" + Utf8(library));
    const DWORD attributes = library ? GetFileAttributesW(library) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Log("engine_create_failed missing_application_library");
        return nullptr;
    }
    if (runningApp) {
        Log("engine_create_failed already_running");
        return nullptr;
    }
    // By its absolute path; its own imports are the system's only.
    AppLibrary app;
    app.module = LoadLibraryExW(library, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!app.module) {
        Log("engine_create_failed load error=" + std::to_string(GetLastError()));
        return nullptr;
    }
    if (!Resolve(app.module, "kassolto_app_start", app.start) ||
        !Resolve(app.module, "kassolto_app_create_window", app.createWindow) ||
        !Resolve(app.module, "kassolto_app_flush_deferred_deletes", app.flushDeferredDeletes) ||
        !Resolve(app.module, "kassolto_app_may_close", app.mayClose) ||
        !Resolve(app.module, "kassolto_app_shutdown", app.shutdown)) {
        Log("engine_create_failed not_an_application_library");
        FreeLibrary(app.module);
        return nullptr;
    }
    const int code = app.start(properties->entryPointArgumentCount,
                               properties->entryPointArguments, ShowFatalMessage, nullptr);
    if (code != 0) {
        Log("engine_create_failed start code=" + std::to_string(code));
        return nullptr;
    }
    auto* engine = new KeEngine;
    engine->app = app;
    runningApp = &engine->app;
    messageHook = SetWindowsHookExW(WH_GETMESSAGE, MessageHook, nullptr, GetCurrentThreadId());
    Log("engine_started");
    return engine;
}

KeViewControllerRef KeViewControllerCreate(int width, int height, KeEngineRef engine) {
    if (!engine) return nullptr;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW viewClass{};
    if (!GetClassInfoW(instance, kViewClass, &viewClass)) {
        viewClass = {};
        viewClass.lpfnWndProc = ViewProcedure;
        viewClass.hInstance = instance;
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        RegisterClassW(&viewClass);
    }
    auto* controller = new KeViewController;
    controller->engine = engine;
    controller->view.hwnd =
        CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                        height, HWND_MESSAGE, nullptr, instance, controller);
    if (controller->view.hwnd)
        engine->appWindow = reinterpret_cast<HWND>(
            engine->app.createWindow(reinterpret_cast<uintptr_t>(controller->view.hwnd), width,
                                     height, AppPainted, engine));
    if (!engine->appWindow) {
        Log("controller_create_failed");
        if (controller->view.hwnd) DestroyWindow(controller->view.hwnd);
        delete controller;
        EndEngine(engine);
        return nullptr;
    }
    SetWindowPos(engine->appWindow, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    Log("controller_create width=" + std::to_string(width) + " height=" + std::to_string(height));
    return controller;
}

void KeViewControllerDestroy(KeViewControllerRef controller) {
    if (!controller) return;
    Log("controller_destroy");
    KeEngine* engine = controller->engine;
    // The application goes first, while its window and the view still exist.
    if (engine->app.shutdown) {
        engine->app.shutdown();
        engine->app.shutdown = nullptr;
        engine->appWindow = nullptr;
        Log("app_shutdown");
    }
    DestroyWindow(controller->view.hwnd);
    EndEngine(engine);
    delete controller;
}

KeViewRef KeViewControllerGetView(KeViewControllerRef controller) {
    return controller ? &controller->view : nullptr;
}

void KeViewControllerForceRedraw(KeViewControllerRef controller) {
    if (!controller) return;
    // Posted: the window is still hidden, and its children get no WM_PAINT until it is shown.
    PostMessageW(controller->view.hwnd, kFrameMessage, 0, 0);
}

int KeViewControllerHandleTopLevelWindowProc(KeViewControllerRef controller, HWND window,
                                             UINT message, WPARAM wparam, LPARAM lparam,
                                             LRESULT* result) {
    if (!controller) return 0;
    KeEngine* engine = controller->engine;
    switch (message) {
        case WM_CLOSE:
            // A dialog the application shows owns the window (it is disabled meanwhile), or a
            // modal loop is on the stack: the window may not go yet.
            if (!IsWindowEnabled(window)) {
                Log("close_refused modal_owner");
                if (result) *result = 0;
                return 1;
            }
            if (engine->app.mayClose && !engine->app.mayClose()) {
                Log("close_deferred");
                SetTimer(controller->view.hwnd, kCloseRetryTimer, kCloseRetryMs, nullptr);
                if (result) *result = 0;
                return 1;
            }
            Log("close");
            return 0;
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
        case WM_THEMECHANGED:
        case WM_DISPLAYCHANGE:
            // Sent to top-level windows only; the application's window is a child.
            if (engine->appWindow) SendMessageW(engine->appWindow, message, wparam, lparam);
            return 0;
        default:
            return 0;
    }
}

HWND KeViewGetHwnd(KeViewRef view) { return view ? view->hwnd : nullptr; }

KePluginRegistrarRef KeEngineGetPluginRegistrar(KeEngineRef engine, const char* pluginName) {
    if (!engine || !pluginName) return nullptr;
    auto& slot = engine->registrars[pluginName];
    if (!slot) {
        slot = std::make_unique<KePluginRegistrar>();
        slot->name = pluginName;
    }
    return slot.get();
}

void KePluginRegistrarSetMethodHandler(KePluginRegistrarRef registrar, KeMethodHandler handler,
                                       void* userData) {
    if (!registrar) return;
    registrar->handler = handler;
    registrar->handlerData = userData;
}

void KeEngineSetNextFrameCallback(KeEngineRef engine, KeNextFrameCallback callback,
                                  void* userData) {
    if (!engine) return;
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void KeEngineReloadSystemFonts(KeEngineRef engine) {
    if (engine && engine->appWindow) SendMessageW(engine->appWindow, WM_FONTCHANGE, 0, 0);
}

UINT KeGetDpiForMonitor(HMONITOR monitor) { return kassolto::engine::MonitorDpi(monitor); }

void KeResyncOutputStreams(void) {
    // The C runtime's streams are shared with the application library (one msvcrt), so
    // reopening them in the host reaches it; C++ streams follow sync_with_stdio.
}

}  // extern "C"
