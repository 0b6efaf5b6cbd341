// Looks at a running kassolto.exe from outside, as a user would, for the end-to-end tests with
// the real engine. One command a call; exit code 0 when it did what was asked.
//   probe window SECONDS             waits for the shown top-level window, prints its rectangles
//   probe pixels SECONDS FILE X,Y[=RRGGBB]...
//                                    waits until the client area shows the expected colours,
//                                    saves it as a BMP file, prints "X,Y RRGGBB" lines
//   probe layout                     prints the client area, the engine's view and the
//                                    application's window inside it
//   probe resize WIDTH HEIGHT        resizes the top-level window
//   probe click X Y                  a left click of the mouse at that point of the client area
//   probe close                      posts WM_CLOSE to the window
//   probe message TITLE SECONDS      waits for a message box titled TITLE, prints its text
//                                    (UTF-8) and presses its OK button
// Coordinates are physical pixels of the client area.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kHostClass[] = L"APP_RUNNER_WIN32_WINDOW";

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(needed > 0 ? needed : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), needed, nullptr, nullptr);
    out.resize(needed > 0 ? needed - 1 : 0);
    return out;
}

std::wstring Wide(const char* text) {
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(needed > 0 ? needed : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), needed);
    out.resize(needed > 0 ? needed - 1 : 0);
    return out;
}

template <typename Predicate>
bool WaitFor(double seconds, Predicate ready) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    while (true) {
        if (ready()) return true;
        if (GetTickCount64() > end) return false;
        Sleep(100);
    }
}

HWND ShownHostWindow() {
    HWND window = FindWindowW(kHostClass, nullptr);
    return window && IsWindowVisible(window) ? window : nullptr;
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top);
}

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgr;  // top-down rows of width * 3 bytes, no padding
};

Capture CaptureClient(HWND window) {
    Capture capture;
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    capture.width = client.right;
    capture.height = client.bottom;
    if (capture.width <= 0 || capture.height <= 0) return capture;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, capture.width, capture.height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const int stride = (capture.width * 3 + 3) & ~3;
    capture.bgr.resize(static_cast<size_t>(capture.width) * capture.height * 3);
    for (int y = 0; y < capture.height; ++y)
        memcpy(&capture.bgr[static_cast<size_t>(y) * capture.width * 3],
               static_cast<unsigned char*>(bits) + static_cast<size_t>(y) * stride,
               static_cast<size_t>(capture.width) * 3);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

bool SaveBmp(const Capture& capture, const std::wstring& path) {
    const int stride = (capture.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = capture.width;
    header.biHeight = capture.height;  // bottom-up, as BMP files store rows
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride) * capture.height;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return false;
    fwrite(&file, sizeof file, 1, out);
    fwrite(&header, sizeof header, 1, out);
    std::vector<unsigned char> row(stride, 0);
    for (int y = capture.height - 1; y >= 0; --y) {
        memcpy(row.data(), &capture.bgr[static_cast<size_t>(y) * capture.width * 3],
               static_cast<size_t>(capture.width) * 3);
        fwrite(row.data(), 1, row.size(), out);
    }
    return fclose(out) == 0;
}

int Window(double seconds) {
    HWND window = nullptr;
    if (!WaitFor(seconds, [&] { return (window = ShownHostWindow()) != nullptr; })) {
        fprintf(stderr, "probe: no shown window\n");
        return 1;
    }
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    printf("window=%s client=%s\n", RectText(frame).c_str(), RectText(client).c_str());
    return 0;
}

struct Expectation {
    int x = -1, y = -1;
    int rgb = -1;  // -1: only printed
};

int Channel(int rgb, int shift) { return (rgb >> shift) & 0xFF; }

int PixelAt(const Capture& capture, int x, int y) {
    if (x < 0 || y < 0 || x >= capture.width || y >= capture.height) return -1;
    const unsigned char* p = &capture.bgr[(static_cast<size_t>(y) * capture.width + x) * 3];
    return (p[2] << 16) | (p[1] << 8) | p[0];
}

// Within 3 per channel: colour rounding differs a little between renderers, and the light grey
// of the background (F8FAFC) must not pass for white.
bool Matches(const Capture& capture, const Expectation& e) {
    if (e.rgb < 0) return true;
    const int got = PixelAt(capture, e.x, e.y);
    if (got < 0) return false;
    for (int shift : {0, 8, 16})
        if (abs(Channel(got, shift) - Channel(e.rgb, shift)) > 3) return false;
    return true;
}

int Pixels(double seconds, const char* file, int count, char** points) {
    std::vector<Expectation> expectations;
    for (int i = 0; i < count; ++i) {
        Expectation e;
        unsigned rgb = 0;
        if (sscanf(points[i], "%d,%d=%x", &e.x, &e.y, &rgb) == 3) e.rgb = static_cast<int>(rgb);
        expectations.push_back(e);
    }
    HWND window = nullptr;
    if (!WaitFor(seconds, [&] { return (window = ShownHostWindow()) != nullptr; })) {
        fprintf(stderr, "probe: no shown window\n");
        return 1;
    }
    // The window may still be loading: wait until every expected colour is there.
    Capture capture;
    const bool matched = WaitFor(seconds, [&] {
        capture = CaptureClient(window);
        for (const Expectation& e : expectations)
            if (!Matches(capture, e)) return false;
        return !capture.bgr.empty();
    });
    SaveBmp(capture, Wide(file));
    for (const Expectation& e : expectations) {
        const int got = PixelAt(capture, e.x, e.y);
        if (got < 0)
            printf("%d,%d outside\n", e.x, e.y);
        else
            printf("%d,%d %06X%s\n", e.x, e.y, got, Matches(capture, e) ? "" : " MISMATCH");
    }
    return matched ? 0 : 1;
}

// The rectangle of a child in the client coordinates of the top-level window.
std::string ChildRect(HWND top, HWND child) {
    if (!child) return "none";
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&r), 2);
    return RectText(r);
}

int Layout() {
    HWND window = ShownHostWindow();
    if (!window) {
        fprintf(stderr, "probe: no shown window\n");
        return 1;
    }
    RECT client{};
    GetClientRect(window, &client);
    HWND view = GetWindow(window, GW_CHILD);
    HWND app = view ? GetWindow(view, GW_CHILD) : nullptr;
    printf("client=%s view=%s app=%s\n", RectText(client).c_str(), ChildRect(window, view).c_str(),
           ChildRect(window, app).c_str());
    return 0;
}

int Resize(int width, int height) {
    HWND window = ShownHostWindow();
    if (!window) return 1;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

BOOL CALLBACK ListOne(HWND window, LPARAM) {
    wchar_t className[128] = {}, title[256] = {};
    GetClassNameW(window, className, 128);
    GetWindowTextW(window, title, 256);
    RECT r{};
    GetWindowRect(window, &r);
    printf("%s \"%s\" visible=%d rect=%s\n", Utf8(className).c_str(), Utf8(title).c_str(),
           IsWindowVisible(window) ? 1 : 0, RectText(r).c_str());
    return TRUE;
}

int Click(int x, int y) {
    HWND window = ShownHostWindow();
    if (!window) return 1;
    SetForegroundWindow(window);
    POINT point{x, y};
    ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
    Sleep(100);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, inputs, sizeof(INPUT)) == 2 ? 0 : 1;
}

int Close() {
    HWND window = FindWindowW(kHostClass, nullptr);
    if (!window) {
        fprintf(stderr, "probe: no window\n");
        return 1;
    }
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

int Message(const std::wstring& title, double seconds) {
    HWND box = nullptr;
    if (!WaitFor(seconds, [&] { return (box = FindWindowW(L"#32770", title.c_str())) != nullptr; })) {
        fprintf(stderr, "probe: no message box\n");
        return 1;
    }
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        if (lstrcmpiW(className, L"Static") != 0) continue;
        wchar_t buffer[2048] = {};
        GetWindowTextW(child, buffer, 2048);
        if (buffer[0]) text += buffer;
    }
    printf("%s\n", Utf8(text).c_str());
    fflush(stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "window" && argc == 3) return Window(atof(argv[2]));
    if (command == "pixels" && argc >= 4) return Pixels(atof(argv[2]), argv[3], argc - 4, argv + 4);
    if (command == "layout" && argc == 2) return Layout();
    if (command == "resize" && argc == 4) return Resize(atoi(argv[2]), atoi(argv[3]));
    if (command == "click" && argc == 4) return Click(atoi(argv[2]), atoi(argv[3]));
    if (command == "close" && argc == 2) return Close();
    if (command == "list" && argc == 2) return EnumWindows(ListOne, 0) ? 0 : 1;
    if (command == "message" && argc == 4) return Message(Wide(argv[2]), atof(argv[3]));
    fprintf(stderr, "usage: probe window|pixels|layout|resize|click|close|message ...\n");
    return 2;
}
