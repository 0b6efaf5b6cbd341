#pragma once

#include "engine_project.h"
#include "kassolto_engine.h"

// Owns the engine's view controller and, through it, the engine and the view.
class ViewController {
  public:
    // Starts an engine from the project and a view of width x height physical pixels on it.
    // On failure it reports on standard error and holds neither engine nor view.
    ViewController(int width, int height, const EngineProject& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    KeEngineRef engine() const { return m_engine; }
    KeViewRef view() const { return m_view; }
    KeViewControllerRef handle() const { return m_controller; }

    void ForceRedraw();
    // Whether the engine consumed the message; *result is then its result.
    bool HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  LRESULT* result);

  private:
    KeViewControllerRef m_controller = nullptr;
    KeEngineRef m_engine = nullptr;
    KeViewRef m_view = nullptr;
};
