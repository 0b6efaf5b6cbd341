#pragma once

#include <optional>

namespace kassolto {

// Whether the window system composites, that is shows a translucent window blended over the
// windows below it. Without a compositor such a window's clear parts turn black.
class WindowCompositing {
  public:
    // True only where it can be confirmed: the offscreen platform (tests), Wayland, macOS, an
    // X11 screen whose _NET_WM_CM_S<screen> selection has an owner, and Windows with desktop
    // composition on (never under wine). Everything else counts as not compositing.
    static bool isActive();

    // Tests: a fixed answer; nullopt asks the window system again.
    static void setOverride(std::optional<bool> active);
};

}  // namespace kassolto
