#pragma once

#include <memory>

#include "engine_project.h"
#include "view_controller.h"
#include "win32_window.h"

// The top-level window that runs the engine and shows its view as its content.
class HostWindow : public Win32Window {
  public:
    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

  protected:
    LRESULT HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                          LPARAM const lparam) noexcept override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

  private:
    EngineProject engineProject;
    std::unique_ptr<ViewController> viewController;
};

// Registers the plugin libraries the host links with the engine.
void RegisterPluginLibraries(KeEngineRef engine);
