// A dwmapi.dll for test folders: records DwmSetWindowAttribute calls into the file named by
// KASSOLTO_DWM_LOG, one line each, so that the title-bar theme can be checked under wine.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    wchar_t path[4096];
    const DWORD length = GetEnvironmentVariableW(L"KASSOLTO_DWM_LOG", path, 4096);
    if (length == 0 || length >= 4096) return S_OK;
    FILE* log = _wfopen(path, L"ab");
    if (!log) return S_OK;
    long long shown = -1;
    if (value && size == 4) shown = *static_cast<const DWORD*>(value);
    fprintf(log, "DwmSetWindowAttribute window=%d attribute=%lu value=%lld size=%lu\n",
            IsWindow(window) ? 1 : 0, static_cast<unsigned long>(attribute), shown,
            static_cast<unsigned long>(size));
    fclose(log);
    return S_OK;
}

// Lets a test tell this recorder from the system's dwmapi.dll.
extern "C" __declspec(dllexport) int KassoltoRecordingDwmapi() { return 1; }
