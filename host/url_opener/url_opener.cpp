/*
 * Opens a web address in the default browser when the application calls the plugin's method.
 * Registration installs HandleMethod, which passes the argument of "openUrl" on; the address is
 * then checked, converted to UTF-16 and given to the shell.
 */
#define KASSOLTO_URL_OPENER_BUILDING
#include <windows.h>
// The other Windows headers need the types of windows.h.
#include <shellapi.h>

#include <cstring>
#include <string>

#include "kassolto_url_opener.h"
#include "web_address.h"

namespace {

bool OpenWebAddress(const char* address) {
    if (!address || !kassolto::url_opener::IsOpenableWebAddress(address)) return false;
    // With a length of -1 the count includes the terminating zero, and invalid UTF-8 yields 0.
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, address, -1, nullptr, 0);
    if (needed <= 0) return false;
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, address, -1, wide.data(), needed) <= 0)
        return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success by a value above 32.
    return result > 32;
}

int HandleMethod(const char* method, const char* argument, void* /*userData*/) {
    if (!method || std::strcmp(method, "openUrl") != 0) return 0;
    return OpenWebAddress(argument) ? 1 : 0;
}

}  // namespace

extern "C" void KassoltoUrlOpenerRegisterWithRegistrar(KePluginRegistrarRef registrar) {
    KePluginRegistrarSetMethodHandler(registrar, HandleMethod, nullptr);
}
