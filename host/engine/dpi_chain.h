#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// The order in which a monitor's DPI is looked up, with the look-ups passed in so that the
// fallbacks can be tested where the real ones always answer.
namespace kassolto::engine {

// monitorDpi: the per-monitor query, false when it is not available or fails.
// screenDpi: the screen's logical pixels per inch, 0 or less when unknown.
template <typename MonitorLookup, typename ScreenLookup>
unsigned ChooseMonitorDpi(MonitorLookup monitorDpi, ScreenLookup screenDpi) {
    constexpr unsigned kDefaultDpi = 96;
    unsigned dpi = 0;
    if (monitorDpi(&dpi) && dpi > 0) return dpi;
    const int screen = screenDpi();
    if (screen > 0) return static_cast<unsigned>(screen);
    return kDefaultDpi;
}

#ifdef _WIN32
// A monitor's DPI as both engines give it: the per-monitor query where shcore has it (looked up
// at run time, so older systems still start), else the screen's, else 96.
inline unsigned MonitorDpi(HMONITOR monitor) {
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const GetDpiForMonitorFunction getDpiForMonitor = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    return ChooseMonitorDpi(
        [&](unsigned* out) {
            UINT x = 0, y = 0;
            if (!getDpiForMonitor ||
                getDpiForMonitor(monitor, 0 /* effective DPI */, &x, &y) != S_OK)
                return false;
            *out = x;
            return true;
        },
        [] {
            HDC screen = GetDC(nullptr);
            if (!screen) return 0;
            const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
            ReleaseDC(nullptr, screen);
            return dpi;
        });
}
#endif

}  // namespace kassolto::engine
