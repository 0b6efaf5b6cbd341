/*
 * Starts the engine through its C interface and keeps the resulting handles. The constructor lends
 * the project's strings to the engine, then hands the engine to a view controller, which becomes
 * its owner. After a failure all three handles stay null, which HostWindow detects through
 * engine() and view().
 */
#include "view_controller.h"

#include <iostream>

ViewController::ViewController(int width, int height, const EngineProject& project) {
    std::vector<const char*> arguments;
    for (const std::string& argument : project.entryPointArguments)
        arguments.push_back(argument.c_str());
    // The struct holds only borrowed pointers: project and arguments must stay unchanged until
    // KeEngineCreate returns, and arguments ends with this constructor.
    KeEngineProperties properties{};
    properties.assetsPath = project.assetsPath.c_str();
    properties.icuDataPath = project.icuDataPath.c_str();
    properties.applicationLibraryPath = project.applicationLibraryPath.c_str();
    properties.entryPointName = project.entryPointName.c_str();
    properties.entryPointArgumentCount = static_cast<int>(arguments.size());
    properties.entryPointArguments = arguments.data();
    KeEngineRef engine = KeEngineCreate(&properties);
    // The controller takes the engine whatever happens, so nothing here ends it.
    m_controller = KeViewControllerCreate(width, height, engine);
    if (!m_controller) {
        std::cerr << "Failed to create view controller." << std::endl;
        return;
    }
    m_engine = engine;
    m_view = KeViewControllerGetView(m_controller);
}

// Only the controller is destroyed; the engine and the view go with it.
ViewController::~ViewController() {
    if (m_controller) KeViewControllerDestroy(m_controller);
}

// Has no null check, so call it only after construction succeeded.
void ViewController::ForceRedraw() { KeViewControllerForceRedraw(m_controller); }

bool ViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam, LRESULT* result) {
    return m_controller && KeViewControllerHandleTopLevelWindowProc(m_controller, window, message,
                                                                    wparam, lparam, result) != 0;
}
