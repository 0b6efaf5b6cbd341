/*
 * Ties the engine's lifetime to a native window. AfterCreate starts the engine, embeds its view
 * and delays showing until a frame is ready; HandleMessage offers messages to the engine before
 * the base class; BeforeDestroy and the destructor end the engine while the window still exists.
 */
#include "host_window.h"

#include "kassolto_url_opener.h"

HostWindow::HostWindow(const EngineProject& project) : engineProject(project) {}

// The engine ends here because the base destructor can no longer reach this class's BeforeDestroy.
HostWindow::~HostWindow() { viewController.reset(); }

bool HostWindow::AfterCreate() {
    if (!Win32Window::AfterCreate()) return false;

    const RECT frame = QueryClientRect();
    viewController = std::make_unique<ViewController>(frame.right - frame.left,
                                                      frame.bottom - frame.top, engineProject);
    if (!viewController->engine() || !viewController->view()) return false;

    RegisterPluginLibraries(viewController->engine());
    EmbedChild(KeViewGetHwnd(viewController->view()));

    // Set before ForceRedraw, so the requested frame finds the callback that shows the hidden
    // window.
    KeEngineSetNextFrameCallback(
        viewController->engine(),
        [](void* window) { static_cast<HostWindow*>(window)->ShowNormal(); }, this);
    viewController->ForceRedraw();
    return true;
}

void HostWindow::BeforeDestroy() {
    if (viewController) {
        // Cleared before the engine ends, so that nothing relayed meanwhile reaches it.
        std::unique_ptr<ViewController> ending = std::move(viewController);
        ending.reset();
    }
    Win32Window::BeforeDestroy();
}

// A message the engine consumes never reaches the base class, whereas WM_FONTCHANGE goes on to it
// after the reload.
LRESULT HostWindow::HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                                  LPARAM const lparam) noexcept {
    if (viewController) {
        LRESULT result = 0;
        if (viewController->HandleTopLevelWindowProc(window, message, wparam, lparam, &result))
            return result;
    }

    if (message == WM_FONTCHANGE && viewController)
        KeEngineReloadSystemFonts(viewController->engine());

    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void RegisterPluginLibraries(KeEngineRef engine) {
    KassoltoUrlOpenerRegisterWithRegistrar(
        KeEngineGetPluginRegistrar(engine, KASSOLTO_URL_OPENER_REGISTRAR_NAME));
}
