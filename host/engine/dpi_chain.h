#pragma once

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

}  // namespace kassolto::engine
