// A stand-in for the UI engine: it starts no application, shows a navy view and, for the
// host's tests, logs what it is given and follows an instruction file.
//
// The instruction file is named by KASSOLTO_STANDIN_INSTRUCTIONS (read by this library only).
// One "key=value" a line:
//   log=<path>            where the log goes (UTF-8 lines, appended)
//   fail=engine|controller
//   consume=<message>     e.g. WM_SIZE; never WM_DESTROY
//   then=<action>         run in order after the first frame: resize:<w>x<h>,
//                         dpichanged:<x>,<y>,<w>,<h>, fontchange, colorization, flip_theme,
//                         activate, open_url:<address>, bench_sendmessage:<count>,
//                         screenshot:<path of a .bmp file>, close
#define KASSOLTO_ENGINE_BUILDING
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dpi_chain.h"
#include "kassolto_engine.h"
#include "process_clock.h"

// Logs the calls of the engine interface and answers them with a plain painted window. A forced
// redraw posts a frame message to the view; the first frame fires the pending next-frame callback
// and then starts the instructed actions, one posted message each. The controller carries the
// frame count, the action position and the last relayed top-level window, while the parsed
// instructions are shared by the whole process. The engine must be created first and handed to the
// controller, which ends it when it is destroyed or cannot be created.
struct KePluginRegistrar {
    std::string name;
    KeMethodHandler handler = nullptr;
    void* handlerData = nullptr;
};

struct KeEngine {
    KeNextFrameCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;
    // Held by pointer, so a registrar handed out keeps its address while others are added. All of
    // them go with the engine.
    std::map<std::string, std::unique_ptr<KePluginRegistrar>> registrars;
};

struct KeView {
    HWND hwnd = nullptr;
};

// Owns the engine from creation on and contains the view, so a view handle is valid only as long
// as its controller. The view's window keeps a raw pointer to this object and must be destroyed
// first.
struct KeViewController {
    KeEngine* engine = nullptr;
    KeView view;
    HWND topLevel = nullptr;  // last window whose messages were relayed
    int frames = 0;
    // Index of the action to run next; equal to the number of actions once all have run.
    size_t nextAction = 0;
};

namespace {

using kassolto::engine::MillisecondsSinceProcessStart;

constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kActionMessage = WM_APP + 2;
constexpr UINT kBenchMessage = WM_USER + 77;
constexpr wchar_t kViewClass[] = L"KassoltoStandinView";
constexpr COLORREF kNavy = RGB(0x1E, 0x3A, 0x8A);

// The length passed is -1, so the count includes the terminator: "ab" needs 3, is written as 3 and
// cut back to 2. If the conversion fails, the count is 0 and the one-character buffer is cut to an
// empty string. Null gives an empty string too.
std::string Utf8(const wchar_t* text) {
    if (!text || !*text) return {};
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(needed > 0 ? needed : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), needed, nullptr, nullptr);
    out.resize(needed > 0 ? needed - 1 : 0);
    return out;
}

// The reverse of Utf8, with the same handling of the terminator and of failure.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(needed > 0 ? needed : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), needed);
    out.resize(needed > 0 ? needed - 1 : 0);
    return out;
}

// Two lower-case digits a byte, so that spaces, line breaks or non-ASCII bytes in a logged value
// cannot upset the line format: "A b" becomes 412062. An empty value becomes "-", which keeps the
// field visible.
std::string Hex(const std::string& bytes) {
    if (bytes.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char from a byte of 0x80 or more would index outside the
    // digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// With no file, or an unreadable one, all fields stay empty: no log, no forced failure, nothing
// consumed and no actions. A repeated log or fail line replaces the earlier one; consume and then
// lines add up in file order.
struct Instructions {
    std::wstring logPath;
    std::string fail;
    std::vector<UINT> consume;
    std::vector<std::string> actions;
};

// Serves both directions: the names accepted by consume= and the messages that are logged when
// relayed. A message that is not listed here can be neither logged nor consumed.
const std::map<std::string, UINT>& MessageNames() {
    static const std::map<std::string, UINT> names = {
        {"WM_SIZE", WM_SIZE},
        {"WM_CLOSE", WM_CLOSE},
        {"WM_ACTIVATE", WM_ACTIVATE},
        {"WM_SHOWWINDOW", WM_SHOWWINDOW},
        {"WM_FONTCHANGE", WM_FONTCHANGE},
        {"WM_DPICHANGED", WM_DPICHANGED},
        {"WM_DWMCOLORIZATIONCOLORCHANGED", WM_DWMCOLORIZATIONCOLORCHANGED},
        {"WM_DESTROY", WM_DESTROY},
    };
    return names;
}

// Empty for an unlisted message, which the relay takes as "ignore it".
std::string MessageName(UINT message) {
    for (const auto& [name, value] : MessageNames())
        if (value == message) return name;
    return {};
}

// Read once, at the first call, and kept until the process ends, so later changes to the variable
// or the file have no effect. The parsing must not call Log, which itself needs the finished
// instructions and would re-enter this initialisation.
const Instructions& TheInstructions() {
    static const Instructions instructions = [] {
        Instructions result;
        wchar_t path[4096];
        const DWORD length = GetEnvironmentVariableW(L"KASSOLTO_STANDIN_INSTRUCTIONS", path, 4096);
        // A result of 4096 or more means that the path did not fit and the buffer is not usable.
        if (length == 0 || length >= 4096) return result;
        FILE* file = _wfopen(path, L"rb");
        if (!file) return result;
        std::string content;
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
        fclose(file);
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            // The last line may lack a line break; its end is then the end of the content, and
            // start moves past it, which ends the loop.
            if (end == std::string::npos) end = content.size();
            std::string line = content.substr(start, end - start);
            start = end + 1;
            // The file is read in binary mode, so the carriage return of a Windows line ending is
            // still there.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Only the first '=' separates, so a value may contain more of them, as in
            // then=open_url:<address> with a query. Lines without one are skipped.
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const std::string value = line.substr(eq + 1);
            if (key == "log")
                result.logPath = Wide(value);
            else if (key == "fail")
                result.fail = value;
            else if (key == "consume") {
                const auto found = MessageNames().find(value);
                // A consumed WM_DESTROY would keep the host from seeing its own window end, so it
                // is dropped here, as are unknown names.
                if (found != MessageNames().end() && found->second != WM_DESTROY)
                    result.consume.push_back(found->second);
            } else if (key == "then")
                result.actions.push_back(value);
        }
        return result;
    }();
    return instructions;
}

// The file is opened and closed for each line, so what was logged before an abrupt end is already
// handed to the system, and a test can read along. Append access puts each line at the end.
// Failure is silent, since logging must not change how the host runs.
void Log(const std::string& line) {
    const Instructions& instructions = TheInstructions();
    if (instructions.logPath.empty()) return;
    HANDLE file = CreateFileW(instructions.logPath.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Position and size rather than the four edges: left 10, top 20, right 810, bottom 620 gives
// "10,20,800,600".
std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top);
}

// The window is given in screen coordinates, the client area from its own origin, and the view
// relative to that client area. A view that fills the client area therefore shows the same four
// numbers as the client.
void LogLayout(KeViewController* controller, const char* when) {
    HWND top = GetAncestor(controller->view.hwnd, GA_ROOT);
    RECT window{}, client{}, view{};
    GetWindowRect(top, &window);
    GetClientRect(top, &client);
    GetWindowRect(controller->view.hwnd, &view);
    // A RECT is treated as its two corner points, hence the count of 2.
    MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&view), 2);
    Log(std::string("layout ") + when + " window=" + RectText(window) +
        " client=" + RectText(client) + " view=" + RectText(view) +
        " focus_on_view=" + (GetFocus() == controller->view.hwnd ? "1" : "0"));
}

// Returns the total in nanoseconds, not the time per call: 50 ticks at 10,000,000 ticks a second
// are 5000 ns. The windows timed here belong to the calling thread, so each send is a direct call
// of the window procedure.
double TimeSendMessages(HWND window, int count) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < count; ++i) SendMessageW(window, kBenchMessage, 0, 0);
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1e9 /
           static_cast<double>(frequency.QuadPart);
}

// The yardstick: a window procedure of its own that leaves everything to the default one.
LRESULT CALLBACK BareProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

// Sends the same message to the host's window and to a bare one; the ratio shows what the host's
// own handling adds. With count=1000, each of the 10 rounds sends 100 messages to either window,
// and the totals are divided by 1000.
void BenchSendMessage(HWND host, int count) {
    WNDCLASSW bareClass{};
    bareClass.lpfnWndProc = BareProcedure;
    bareClass.hInstance = GetModuleHandleW(nullptr);
    bareClass.lpszClassName = L"KassoltoStandinBenchWindow";
    RegisterClassW(&bareClass);
    HWND bare = CreateWindowExW(0, bareClass.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW, 0, 0,
                                100, 100, nullptr, nullptr, bareClass.hInstance, nullptr);
    // Interleaved rounds, so that a slow moment of the machine hits both sides alike.
    double hostNs = 0, bareNs = 0;
    const int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        hostNs += TimeSendMessages(host, count / rounds);
        bareNs += TimeSendMessages(bare, count / rounds);
    }
    // The window goes before its class, which cannot be unregistered while a window uses it.
    // Removing the class lets a later benchmark register it again.
    DestroyWindow(bare);
    UnregisterClassW(bareClass.lpszClassName, bareClass.hInstance);
    char line[200];
    snprintf(line, sizeof line,
             "bench_sendmessage count=%d host_ns_per_call=%.1f bare_ns_per_call=%.1f ratio=%.3f",
             count, hostNs / count, bareNs / count, hostNs / bareNs);
    Log(line);
}

// The window as it is on screen, frame included, as a 24-bit BMP file.
void SaveScreenshot(HWND top, const std::wstring& path) {
    // Paints window, frame and children at once, because the picture is copied from the screen and
    // would otherwise show what was there before. Anything covering the window is copied too.
    RedrawWindow(top, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    RECT area{};
    GetWindowRect(top, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // GDI may batch drawing calls, so the copy has to be completed before the bitmap's memory is
    // read directly.
    GdiFlush();
    // BMP rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes 304,
    // so 10 rows make 3040.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + imageSize;
    bool saved = false;
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
        saved = fwrite(&header, sizeof header, 1, file) == 1 &&
                fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file) == 1 &&
                fwrite(bits, 1, imageSize, file) == imageSize;
        // The close comes first in the condition so that it runs even after a failed write. Its
        // result counts because buffered data may only reach the disk here.
        saved = fclose(file) == 0 && saved;
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the previous one
    // is put back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Log(std::string("screenshot ") + (saved ? "saved" : "failed"));
}

// Writes the current user's real setting and does not restore it; a second flip puts the value
// back. No window message is sent from here. If the value cannot be read, the preset 1 stands and
// 0 is written.
void FlipTheme() {
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    DWORD value = 1, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value,
                 &size);
    const DWORD flipped = value == 0 ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &flipped,
                    sizeof flipped);
    Log("flip_theme value=" + std::to_string(flipped));
}

// Asks each registrar that has a handler, in order of name, and does not stop at the first that
// handles the address. A nonzero answer is logged as opened.
void OpenUrl(KeEngine* engine, const std::string& address) {
    for (const auto& [name, registrar] : engine->registrars) {
        if (!registrar->handler) continue;
        const int handled = registrar->handler("openUrl", address.c_str(), registrar->handlerData);
        Log("open_url registrar=" + name + " address_hex=" + Hex(address) +
            " result=" + (handled ? "opened" : "refused"));
    }
}

// Runs one instructed action; false when the chain stops (the window is closing).
bool RunAction(KeViewController* controller, const std::string& action) {
    // Prefers the window whose messages were relayed; before any relay, the view's root window is
    // taken.
    HWND top =
        controller->topLevel ? controller->topLevel : GetAncestor(controller->view.hwnd, GA_ROOT);
    // Only the first colon separates, so addresses and drive paths keep theirs:
    // "screenshot:C:\a.bmp" gives the argument "C:\a.bmp". Without a colon the whole text is the
    // verb. An unknown verb is logged and the chain goes on.
    const size_t colon = action.find(':');
    const std::string verb = action.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : action.substr(colon + 1);
    Log("action " + action);
    if (verb == "resize") {
        int w = 0, h = 0;
        sscanf(argument.c_str(), "%dx%d", &w, &h);
        SetWindowPos(top, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        LogLayout(controller, "after_resize");
    } else if (verb == "dpichanged") {
        RECT suggested{};
        int x = 0, y = 0, w = 0, h = 0;
        sscanf(argument.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h);
        // Turns position and size into edges: 10,20,800,600 becomes the rectangle 10,20 to
        // 810,620.
        suggested = {x, y, x + w, y + h};
        // Reports 144 DPI on both axes, 150 % of 96. The rectangle lives on this stack frame, so
        // the message must be sent, not posted.
        SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&suggested));
        LogLayout(controller, "after_dpichanged");
    } else if (verb == "fontchange") {
        SendMessageW(top, WM_FONTCHANGE, 0, 0);
    } else if (verb == "colorization") {
        SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    } else if (verb == "flip_theme") {
        FlipTheme();
    } else if (verb == "activate") {
        // Focus is taken away first, so the layout line logged afterwards shows whether handling
        // the activation gave it to the view.
        SetFocus(nullptr);
        SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, 0);
        LogLayout(controller, "after_activate");
    } else if (verb == "open_url") {
        OpenUrl(controller->engine, argument);
    } else if (verb == "bench_sendmessage") {
        BenchSendMessage(top, std::stoi(argument));
    } else if (verb == "screenshot") {
        SaveScreenshot(top, Wide(argument));
    } else if (verb == "close") {
        // Posted, so the close is handled from the message loop after this action has returned,
        // not from inside the view's procedure.
        PostMessageW(top, WM_CLOSE, 0, 0);
        return false;
    }
    return true;
}

void RenderFrame(KeViewController* controller) {
    ++controller->frames;
    InvalidateRect(controller->view.hwnd, nullptr, FALSE);
    Log("frame n=" + std::to_string(controller->frames));
    KeEngine* engine = controller->engine;
    if (engine->nextFrame) {
        // The callback is copied and cleared before the call, so it runs once only and may itself
        // register one for the following frame.
        const KeNextFrameCallback callback = engine->nextFrame;
        void* data = engine->nextFrameData;
        engine->nextFrame = nullptr;
        engine->nextFrameData = nullptr;
        HWND top = GetAncestor(controller->view.hwnd, GA_ROOT);
        Log(std::string("callback visible_before=") + (IsWindowVisible(top) ? "1" : "0"));
        callback(data);
        char startup[64];
        // Taken right after the callback, before the window queries and further log writes can add
        // to the figure.
        snprintf(startup, sizeof startup, " startup_ms=%.2f", MillisecondsSinceProcessStart());
        WINDOWPLACEMENT placement{};
        // GetWindowPlacement requires the length to be set beforehand.
        placement.length = sizeof placement;
        GetWindowPlacement(top, &placement);
        char title[256] = {};
        GetWindowTextA(top, title, sizeof title);
        Log(std::string("callback_done visible=") + (IsWindowVisible(top) ? "1" : "0") +
            " iconic=" + (IsIconic(top) ? "1" : "0") +
            " showcmd=" + std::to_string(placement.showCmd) + " found_by_class=" +
            (FindWindowA("APP_RUNNER_WIN32_WINDOW", nullptr) == top ? "1" : "0") +
            " title=" + title + startup);
        LogLayout(controller, "first_frame");
    }
    // Only the first frame starts the chain, so later redraws do not run the actions again.
    // Posting lets this frame finish first.
    if (controller->frames == 1 && !TheInstructions().actions.empty())
        PostMessageW(controller->view.hwnd, kActionMessage, 0, 0);
}

// The controller is null until WM_NCCREATE has stored it, so the handlers that use it check first.
LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* controller =
        reinterpret_cast<KeViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
            // Left to the default procedure, whose answer lets the creation continue; returning 0
            // here would make CreateWindowExW fail.
            break;
        case WM_ERASEBKGND:
            // Claims the background as erased, since WM_PAINT fills the whole invalid area and
            // erasing first could flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            HBRUSH navy = CreateSolidBrush(kNavy);
            FillRect(dc, &paint.rcPaint, navy);
            DeleteObject(navy);
            EndPaint(window, &paint);
            return 0;
        }
        case kFrameMessage:
            if (controller) RenderFrame(controller);
            return 0;
        case kActionMessage:
            if (controller) {
                const auto& actions = TheInstructions().actions;
                // The index moves on before the action's body runs, so a message handled during
                // the action cannot start the same one again. One action runs per message, which
                // lets the host's loop handle others in between. With 2 actions, the first posts
                // another message and the second, leaving the index at 2, does not.
                if (controller->nextAction < actions.size() &&
                    RunAction(controller, actions[controller->nextAction++]) &&
                    controller->nextAction < actions.size())
                    PostMessageW(window, kActionMessage, 0, 0);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Registrar handles obtained from this engine are invalid afterwards. The log does not depend on
// the engine and can still be written.
void EndEngine(KeEngine* engine) {
    delete engine;
    Log("engine_end");
}

}  // namespace

extern "C" {

// What was passed in is logged before anything can fail, so a test sees it in the failing cases
// too. Missing paths and a missing entry point name appear as empty text; arguments are logged in
// hex.
KeEngineRef KeEngineCreate(const KeEngineProperties* properties) {
    if (!properties) return nullptr;
    std::string line = "engine_create assets=" + Utf8(properties->assetsPath) +
                       " icu=" + Utf8(properties->icuDataPath) +
                       " app=" + Utf8(properties->applicationLibraryPath) +
                       " entry=" + (properties->entryPointName ? properties->entryPointName : "") +
                       " argc=" + std::to_string(properties->entryPointArgumentCount);
    Log(line);
    for (int i = 0; i < properties->entryPointArgumentCount; ++i)
        Log("arg " + std::to_string(i) + " " + Hex(properties->entryPointArguments[i]));
    if (TheInstructions().fail == "engine") {
        Log("engine_create_failed instructed");
        return nullptr;
    }
    const wchar_t* library = properties->applicationLibraryPath;
    // The library only has to exist as a file and is never loaded; a folder of that name counts as
    // missing.
    if (!library || GetFileAttributesW(library) == INVALID_FILE_ATTRIBUTES ||
        (GetFileAttributesW(library) & FILE_ATTRIBUTE_DIRECTORY)) {
        Log("engine_create_failed missing_application_library");
        return nullptr;
    }
    return new KeEngine;
}

KeViewControllerRef KeViewControllerCreate(int width, int height, KeEngineRef engine) {
    if (!engine) {
        Log("controller_create_failed no_engine");
        return nullptr;
    }
    if (TheInstructions().fail == "controller") {
        Log("controller_create_failed instructed");
        // The engine belongs to this call even when it fails, so the host must not use its handle
        // again.
        EndEngine(engine);
        return nullptr;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW viewClass{};
    // The class stays registered after a view is gone, so a second controller in the same process
    // finds it and skips the registration.
    if (!GetClassInfoW(instance, kViewClass, &viewClass)) {
        viewClass = {};
        viewClass.lpfnWndProc = ViewProcedure;
        viewClass.hInstance = instance;
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        RegisterClassW(&viewClass);
    }
    auto* controller = new KeViewController;
    controller->engine = engine;
    // No top-level window is passed in, so the view starts under the message-only parent and is
    // not on screen until it is given a visible one. The controller goes along as the creation
    // parameter, which WM_NCCREATE stores.
    controller->view.hwnd = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width,
                                            height, HWND_MESSAGE, nullptr, instance, controller);
    if (!controller->view.hwnd) {
        Log("controller_create_failed no_view");
        delete controller;
        EndEngine(engine);
        return nullptr;
    }
    Log("controller_create width=" + std::to_string(width) + " height=" + std::to_string(height));
    return controller;
}

void KeViewControllerDestroy(KeViewControllerRef controller) {
    if (!controller) return;
    Log(std::string("controller_destroy toplevel_alive=") +
        (controller->topLevel && IsWindow(controller->topLevel) ? "1" : "0"));
    // The window goes first: its procedure still reads the controller while it is being destroyed.
    // The engine follows, and the controller is freed last because the engine is reached through
    // it.
    DestroyWindow(controller->view.hwnd);
    Log("view_destroyed");
    EndEngine(controller->engine);
    delete controller;
}

KeViewRef KeViewControllerGetView(KeViewControllerRef controller) {
    return controller ? &controller->view : nullptr;
}

void KeViewControllerForceRedraw(KeViewControllerRef controller) {
    if (!controller) return;
    Log("force_redraw");
    // A posted message, not WM_PAINT: a hidden window's children are never painted.
    PostMessageW(controller->view.hwnd, kFrameMessage, 0, 0);
}

// Sees the host's messages first; 0 leaves the message to the host. The order of the checks
// matters: the benchmark message leaves at once so that logging and look-ups stay out of the
// timing, and unlisted messages still update the remembered window.
int KeViewControllerHandleTopLevelWindowProc(KeViewControllerRef controller, HWND window,
                                             UINT message, WPARAM wparam, LPARAM /*lparam*/,
                                             LRESULT* result) {
    if (!controller || message == kBenchMessage) return 0;
    controller->topLevel = window;
    const std::string name = MessageName(message);
    if (name.empty()) return 0;
    Log("relay " + name + " wparam=" + std::to_string(wparam));
    // Logged, but passed on whatever the instructions say.
    if (message == WM_DESTROY) return 0;
    for (UINT consumed : TheInstructions().consume) {
        if (consumed == message) {
            Log("consumed " + name);
            if (result) *result = 0;
            return 1;
        }
    }
    return 0;
}

HWND KeViewGetHwnd(KeViewRef view) { return view ? view->hwnd : nullptr; }

// The same name gives the same registrar each time, so a handler set earlier is kept.
KePluginRegistrarRef KeEngineGetPluginRegistrar(KeEngineRef engine, const char* pluginName) {
    if (!engine || !pluginName) return nullptr;
    auto& slot = engine->registrars[pluginName];
    if (!slot) {
        slot = std::make_unique<KePluginRegistrar>();
        slot->name = pluginName;
    }
    Log(std::string("registrar name=") + pluginName);
    return slot.get();
}

// A null handler clears the registration; OpenUrl then skips this registrar.
void KePluginRegistrarSetMethodHandler(KePluginRegistrarRef registrar, KeMethodHandler handler,
                                       void* userData) {
    if (!registrar) return;
    registrar->handler = handler;
    registrar->handlerData = userData;
    Log("registrar_handler name=" + registrar->name + (handler ? " set" : " cleared"));
}

// Holds one callback: a new one replaces a pending one, and null cancels it. This does not ask for
// a frame, so the callback waits until a redraw is forced.
void KeEngineSetNextFrameCallback(KeEngineRef engine, KeNextFrameCallback callback,
                                  void* userData) {
    if (!engine) return;
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
    Log("next_frame_callback set");
}

void KeEngineReloadSystemFonts(KeEngineRef engine) {
    if (engine) Log("reload_fonts");
}

UINT KeGetDpiForMonitor(HMONITOR monitor) {
    const unsigned dpi = kassolto::engine::MonitorDpi(monitor);
    Log("dpi_for_monitor dpi=" + std::to_string(dpi));
    return dpi;
}

// There is nothing to re-bind, because the log goes through its own file handle and not through
// the standard streams.
void KeResyncOutputStreams(void) { Log("resync_output_streams"); }

}  // extern "C"
