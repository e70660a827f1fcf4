#include "platform/appkit/win_app.h"

#include <gtest/gtest.h>

#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace {

using platform::appkit::CWinApp;

class CountingApp : public CWinApp {
public:
    bool InitInstance() override { return start; }
    int ExitInstance() override
    {
        ++exits;
        return CWinApp::ExitInstance() + 1000;
    }
    bool PreTranslateMessage(platform::Message& message) override
    {
        offered.push_back(message.message);
        return message.message == kConsumed || CWinApp::PreTranslateMessage(message);
    }
    static constexpr UINT kConsumed = WM_USER + 7;
    bool start = true;
    int exits = 0;
    std::vector<UINT> offered;
};

std::vector<UINT> g_dispatched;
LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER)
        g_dispatched.push_back(message);
    return platform::DefWindowProc(window, message, wParam, lParam);
}

TEST(WinApp, TheLoopOffersEveryMessageToTheApplicationAndEndsWithTheQuitCode)
{
    ASSERT_TRUE(platform::UseHeadlessBackend());
    platform::SetMonitors({});
    platform::WNDCLASS wc;
    wc.className = "WinAppTestWnd";
    wc.procedure = Record;
    platform::RegisterClass(wc);
    const HWND window = platform::CreateWindowEx(0, "WinAppTestWnd", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0);
    ASSERT_NE(window, 0u);
    g_dispatched.clear();
    {
        CountingApp app;
        EXPECT_EQ(platform::appkit::AfxGetApp(), &app);
        platform::PostMessage(window, WM_USER + 1, 0, 0);
        platform::PostMessage(window, CountingApp::kConsumed, 0, 0);
        platform::PostQuitMessage(3);
        EXPECT_EQ(platform::appkit::AfxWinMain(app), 1003);
        EXPECT_EQ(app.exits, 1);
        EXPECT_EQ(app.offered, (std::vector<UINT>{WM_USER + 1, CountingApp::kConsumed}));
        EXPECT_EQ(g_dispatched, std::vector<UINT>{WM_USER + 1}) << "a consumed message is not dispatched";

        CountingApp refused;
        refused.start = false;
        EXPECT_EQ(platform::appkit::AfxWinMain(refused), 1000) << "no loop: the exit code at once";
        EXPECT_TRUE(refused.offered.empty());
    }
    EXPECT_EQ(platform::appkit::AfxGetApp(), nullptr);
    platform::DestroyWindow(window);
}

TEST(WinApp, ArgumentsWithBlanksAreQuotedInTheCommandLine)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{}, ""},
        {{"/a/b.jpg"}, "/a/b.jpg"},
        {{"/my photos/b.jpg", "x"}, "\"/my photos/b.jpg\" x"},
        {{""}, "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::appkit::JoinCommandLine(c.arguments), c.line);
}

} // namespace
