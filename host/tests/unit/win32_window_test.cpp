/*
 * Drives Win32Window with real windows on the test's own thread and reads the outcome back through
 * Win32 calls. The tests share state of the process and the user: the registered window class, the
 * thread's message queue, an environment variable and a registry value. Each test therefore has to
 * end with its windows and objects gone, or the next one starts from a wrong state.
 */
#include "win32_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

// Asks the system and not the object, so it also answers when no Win32Window exists.
bool ClassRegistered() {
    WNDCLASSW info{};
    return GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::kWindowClassName, &info) != 0;
}

// Removes messages without dispatching them until WM_QUIT turns up and returns its exit code, or
// nullopt once the queue is empty. The other messages have to be taken out first, because the
// system delivers WM_QUIT only after the posted ones.
std::optional<WPARAM> TakeQuitMessage() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return message.wParam;
    }
    return std::nullopt;
}

bool OpenSmall(Win32Window& window) {
    return window.OpenWindow(L"test", Win32Window::Point(10, 10), Win32Window::Size(400, 300));
}

TEST(Win32WindowTest, OpensHiddenAndShowsOnlyWhenAsked) {
    Win32Window window;
    ASSERT_TRUE(OpenSmall(window));
    HWND handle = window.GetHandle();
    ASSERT_TRUE(IsWindow(handle));
    EXPECT_FALSE(IsWindowVisible(handle));
    wchar_t className[64] = {};
    GetClassNameW(handle, className, 64);
    EXPECT_STREQ(className, L"APP_RUNNER_WIN32_WINDOW");
    EXPECT_FALSE(window.ShowNormal());  // was hidden before
    EXPECT_TRUE(IsWindowVisible(handle));
}

TEST(Win32WindowTest, ClassStaysWhileAnyObjectLivesAndGoesWithTheLast) {
    // Holds only if no earlier test left a Win32Window alive, since the class belongs to the whole
    // process.
    ASSERT_FALSE(ClassRegistered());
    auto first = std::make_unique<Win32Window>();
    auto second = std::make_unique<Win32Window>();
    ASSERT_TRUE(OpenSmall(*first));
    EXPECT_TRUE(ClassRegistered());
    ASSERT_TRUE(OpenSmall(*second));
    EXPECT_NE(first->GetHandle(), second->GetHandle());

    // A window closed by the user does not take the class along while its object lives.
    DestroyWindow(first->GetHandle());
    // DestroyWindow sends its messages before it returns, so the object has already dropped its
    // handle here without a message loop.
    EXPECT_EQ(first->GetHandle(), nullptr);
    EXPECT_TRUE(ClassRegistered());
    // The first object has no window any more; the class must depend on living objects, of which
    // the second still is one.
    first.reset();
    EXPECT_TRUE(ClassRegistered());
    second.reset();
    EXPECT_FALSE(ClassRegistered());

    // And a later window registers it again.
    Win32Window third;
    EXPECT_TRUE(OpenSmall(third));
    EXPECT_TRUE(ClassRegistered());
}

TEST(Win32WindowTest, DestructionPostsTheQuitMessageOnlyWhenAsked) {
    // Clears a quit message left by earlier work on this thread, which the first check would
    // otherwise take for its own.
    TakeQuitMessage();
    {
        Win32Window window;
        ASSERT_TRUE(OpenSmall(window));
        DestroyWindow(window.GetHandle());
        EXPECT_EQ(TakeQuitMessage(), std::nullopt);
    }
    {
        Win32Window window;
        ASSERT_TRUE(OpenSmall(window));
        window.SetEndLoopOnDestroy(true);
        DestroyWindow(window.GetHandle());
        // The value compared is the exit code carried by WM_QUIT, here 0.
        EXPECT_EQ(TakeQuitMessage(), std::optional<WPARAM>(0));
    }
}

TEST(Win32WindowTest, EmbeddedChildFillsTheClientAreaAndTakesTheFocus) {
    Win32Window window;
    ASSERT_TRUE(OpenSmall(window));
    window.ShowNormal();
    // The child starts under the message-only parent at 5 by 5 pixels, so its later parent and
    // size can only come from EmbedChild and the resizing.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, HWND_MESSAGE,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    window.EmbedChild(child);
    EXPECT_EQ(GetParent(child), window.GetHandle());
    EXPECT_EQ(GetFocus(), child);

    // A large and then a small size, so that the child has to grow and to shrink. SetWindowPos
    // sends the size message directly, so no message loop is needed before measuring.
    for (const SIZE size : {SIZE{640, 480}, SIZE{300, 200}}) {
        SetWindowPos(window.GetHandle(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client = window.QueryClientRect();
        RECT childRect{};
        GetWindowRect(child, &childRect);
        // A RECT is laid out as two POINTs, so both corners are converted from screen to client
        // coordinates in one call.
        MapWindowPoints(HWND_DESKTOP, window.GetHandle(), reinterpret_cast<POINT*>(&childRect), 2);
        EXPECT_EQ(childRect.left, 0);
        EXPECT_EQ(childRect.top, 0);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height the
        // child must reach.
        EXPECT_EQ(childRect.right, client.right);
        EXPECT_EQ(childRect.bottom, client.bottom);
    }
}

// The title bar follows "AppsUseLightTheme"; calls are seen through the recording dwmapi.dll
// that the test folder holds.
class TitleBarThemeTest : public ::testing::Test {
  protected:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

    void SetUp() override {
        HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        // The run script puts the recorder first (WINEDLLOVERRIDES=dwmapi=n,b).
        ASSERT_TRUE(dwm && GetProcAddress(dwm, "KassoltoRecordingDwmapi"))
            << "the recording dwmapi.dll beside the test program is not the one loaded";
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // GetTempPathW ends its result with a backslash, so the file name can be appended
        // directly.
        m_logPath = std::wstring(folder) + L"kassolto_dwm_unit.log";
        // The recorder reads this variable on each call, so it may be set after the DLL was
        // loaded.
        SetEnvironmentVariableW(L"KASSOLTO_DWM_LOG", m_logPath.c_str());
        m_window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    void TearDown() override {
        // TearDown also runs when the assertion in SetUp failed, and then no window was created.
        if (m_window) DestroyWindow(m_window);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme");
        SetEnvironmentVariableW(L"KASSOLTO_DWM_LOG", nullptr);
        DeleteFileW(m_logPath.c_str());
    }

    // Returns what was logged since the last call: the recorder appends, and the file is deleted
    // after reading. A missing file gives an empty string, which is how a test sees that no call
    // was made.
    std::string Recorded() {
        std::string content;
        if (FILE* file = _wfopen(m_logPath.c_str(), L"rb")) {
            char buffer[512];
            size_t got;
            while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
            fclose(file);
        }
        DeleteFileW(m_logPath.c_str());
        return content;
    }

    std::wstring m_logPath;
    HWND m_window = nullptr;
};

TEST_F(TitleBarThemeTest, OnlyADwordValueChangesTheTitleBar) {
    struct Case {
        const char* name;
        DWORD type;  // REG_NONE: the value is absent
        std::string data;
        const char* expected;
    };
    const std::string zeroDword(4, '\0');
    // The length is passed because the literal contains zero bytes and would otherwise end after
    // the first one. The bytes are the DWORD 1 in little-endian order.
    const std::string oneDword("\x01\0\0\0", 4);
    const std::string twoDword("\x02\0\0\0", 4);
    // The binary row holds the same four zero bytes as the dark row, so only the registry type
    // separates them. The recorded value is the reverse of the setting: 0 gives value=1, while 1
    // and 2 give value=0.
    const Case cases[] = {
        {"absent", REG_NONE, "", ""},
        {"text", REG_SZ, std::string("0\0", 2), ""},
        {"quad word", REG_QWORD, std::string(8, '\0'), ""},
        {"binary", REG_BINARY, zeroDword, ""},
        {"0 is dark", REG_DWORD, zeroDword,
         "DwmSetWindowAttribute window=1 attribute=20 value=1 size=4\n"},
        {"1 is light", REG_DWORD, oneDword,
         "DwmSetWindowAttribute window=1 attribute=20 value=0 size=4\n"},
        {"2 is light", REG_DWORD, twoDword,
         "DwmSetWindowAttribute window=1 attribute=20 value=0 size=4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the value of the previous row, so that the absent row really finds none.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme");
        if (c.type != REG_NONE) {
            ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme", c.type,
                                      c.data.data(), static_cast<DWORD>(c.data.size())),
                      ERROR_SUCCESS);
        }
        // Empties the log, so that the next reading holds only the calls made by
        // ApplyTitleBarTheme.
        Recorded();
        Win32Window::ApplyTitleBarTheme(m_window);
        EXPECT_EQ(Recorded(), c.expected);
    }
}

}  // namespace
