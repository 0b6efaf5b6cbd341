/*
 * Gives the host its console, its arguments and its own location. CommandLineArgumentsUtf8 passes
 * each argument through ToUtf8, and main builds the data folder from ExecutableFolder. Failures in
 * these three come back as empty values, so callers test for emptiness.
 */
#include "utils.h"

#include <windows.h>
// The other Windows headers need the types of windows.h.
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

#include "kassolto_engine.h"

void OpenDebugConsole() {
    if (!::AllocConsole()) return;
    FILE* unused;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    KeResyncOutputStreams();
}

std::vector<std::string> CommandLineArgumentsUtf8() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr) return {};
    std::vector<std::string> arguments;
    // Starts at 1 to skip the program path. An argument that fails to convert still takes its
    // place as "", so positions hold. ToUtf8 copies the text before LocalFree releases the block.
    for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::string ToUtf8(const wchar_t* utf16) {
    if (utf16 == nullptr) return std::string();
    const int length = static_cast<int>(wcsnlen(utf16, 32767));
    // With an explicit length the count leaves out the terminator: "é" is one unit and needs 2
    // bytes.
    const int needed = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, length, nullptr,
                                             0, nullptr, nullptr);
    std::string utf8;
    // Empty input also ends here, since the call rejects a length of 0.
    if (needed == 0) return utf8;
    utf8.resize(needed);
    const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, length,
                                                utf8.data(), needed, nullptr, nullptr);
    if (converted == 0) return std::string();
    return utf8;
}

std::wstring ExecutableFolder() {
    // Long install paths exceed MAX_PATH: grow until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // A truncated name returns the full buffer size, so only a smaller length proves a fit:
        // 259 characters fit in 260, while 260 lead to a retry with 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Seven doublings take 260 to 33280, where the search gives up.
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}
