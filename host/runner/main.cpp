#include <windows.h>
// The other Windows headers need the types of windows.h.
#include <objbase.h>

#include "engine_project.h"
#include "host_window.h"
#include "utils.h"

int APIENTRY wWinMain(_In_ HINSTANCE /*instance*/, _In_opt_ HINSTANCE /*previous*/,
                      _In_ wchar_t* /*commandLine*/, _In_ int /*showCommand*/) {
    // A console of our own only when there is none to attach to and a debugger waits for output.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) OpenDebugConsole();

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // Absolute, beside the executable: never an application library from the working directory.
    const std::wstring folder = ExecutableFolder();
    EngineProject project(folder.empty() ? std::wstring() : folder + L"\\data");
    project.entryPointArguments = CommandLineArgumentsUtf8();

    int exitCode = 1;
    {
        HostWindow window(project);
        const Win32Window::Point origin(10, 10);
        const Win32Window::Size size(1280, 720);
        if (window.OpenWindow(L"kassolto", origin, size)) {
            window.SetEndLoopOnDestroy(true);

            MSG message;
            while (::GetMessageW(&message, nullptr, 0, 0)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            ::CoUninitialize();
            exitCode = EXIT_SUCCESS;
        }
    }
    return exitCode;
}
