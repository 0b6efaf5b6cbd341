#pragma once

// The data folder is <per-user app data>/<organisation>/<application>/Kassolto; the Windows
// host's version block carries the same two names.
namespace kassolto::identity {
inline constexpr const char* kOrganizationName = "Kassolto Software";
inline constexpr const char* kApplicationName = "kassolto";
inline constexpr const char* kVersion = "1.0.0";
// The product name shown to users and written into exported files; not the application display
// name, which real platforms would append to every window title.
inline constexpr const char* kDisplayName = "Kassolto";
}  // namespace kassolto::identity
