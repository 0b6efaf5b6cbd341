#pragma once

// The data folder is <per-user app data>/<organisation>/<application>/Kassolto; the Windows
// host's version block carries the same two names.
namespace kassolto::identity {
inline constexpr const char* kOrganizationName = "Kassolto Software";
inline constexpr const char* kApplicationName = "kassolto";
inline constexpr const char* kVersion = "1.0.0";
}  // namespace kassolto::identity
