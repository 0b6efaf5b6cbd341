/*
 * Checks three helpers as pure functions: the conversion to UTF-8, the filter for web addresses
 * and the choice of a monitor's DPI. Each test walks a table of cases in one loop and names the
 * row in a trace, so that a failure can be told from its neighbours. The tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "dpi_chain.h"
#include "utils.h"
#include "web_address.h"

namespace {

TEST(ToUtf8Test, ConvertsAndRefusesAsTheHostPassesArguments) {
    struct Case {
        const char* name;
        std::wstring input;
        // A std::wstring cannot hold a null pointer, so this flag makes the loop pass nullptr in
        // place of the input.
        bool null;
        std::string expected;
    };
    // 32766 letters and the two units of the pair make 32768, one more than is kept.
    std::wstring splitPair(32766, L'a');
    splitPair += L"\xD83D\xDE00";  // U+1F600: the cut at 32767 units leaves its high half alone
    const Case cases[] = {
        {"null", L"", true, ""},
        {"empty", L"", false, ""},
        {"umlauts and euro", L"\u00E4\u00F6\u00FC\u20AC", false,
         "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC"},
        {"40000 units are cut", std::wstring(40000, L'x'), false, std::string(32767, 'x')},
        {"lone surrogate", L"a\xD800z", false, ""},
        {"pair split by the cut", splitPair, false, ""},
        {"pair kept whole", L"\xD83D\xDE00", false, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUtf8(c.null ? nullptr : c.input.c_str()), c.expected);
    }
}

TEST(WebAddressTest, OnlyAbsoluteHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const char* address;
        bool openable;
    };
    const Case cases[] = {
        {"https://kassolto.example/download", true},
        {"http://kassolto.example", true},
        {"HTTPS://Kassolto.Example/a?b=c#d", true},
        {"https://user@kassolto.example:8443/x", true},
        {"https://kassolto.example/%C3%A4", true},
        {"", false},
        {"kassolto.example/download", false},
        {"/download", false},
        {"C:\\Windows\\system32\\calc.exe", false},
        {"\\\\server\\share\\setup.exe", false},
        {"file:///C:/Windows/system32/calc.exe", false},
        {"javascript:alert(1)", false},
        {"mailto:info@kassolto.example", false},
        {"ftp://kassolto.example/x", false},
        {"ms-settings:display", false},
        {"https:kassolto.example", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user@/path", false},
        {"https://kassolto.example/a b", false},
        {"https://kassolto.example/\"x", false},
        {" https://kassolto.example", false},
        {"https://kassolto.example\n", false},
        {"httpss://kassolto.example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(kassolto::url_opener::IsOpenableWebAddress(c.address), c.openable);
    }
}

TEST(MonitorDpiTest, FallsBackFromMonitorToScreenToDefault) {
    struct Case {
        const char* name;
        bool monitorAvailable;
        unsigned monitorDpi;
        int screenDpi;
        unsigned expected;
    };
    const Case cases[] = {
        {"per-monitor value", true, 144, 96, 144},
        {"per-monitor query fails", false, 0, 120, 120},
        {"per-monitor value of 0", true, 0, 120, 120},
        {"no per-monitor query, screen unknown", false, 0, 0, 96},
        {"screen answers an error", false, 0, -1, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int screenCalls = 0;
        // The two lambdas take the place of the system queries: the first reports success and
        // fills its out value, the second returns the DPI directly, where 0 or less means unknown.
        const unsigned dpi = kassolto::engine::ChooseMonitorDpi(
            [&](unsigned* out) {
                *out = c.monitorDpi;
                return c.monitorAvailable;
            },
            [&] {
                ++screenCalls;
                return c.screenDpi;
            });
        EXPECT_EQ(dpi, c.expected);
        // The screen may be asked only when the monitor gave nothing usable. A query that succeeds
        // with 0 counts as unusable, so that row expects one screen call and 120.
        EXPECT_EQ(screenCalls, c.monitorAvailable && c.monitorDpi > 0 ? 0 : 1);
    }
}

}  // namespace
