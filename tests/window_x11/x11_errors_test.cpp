// The X display when another program breaks what the program has on it: a request that fails
// is written down and the program goes on; the session's window destroyed from outside ends
// the program's loops as a lost display does, while a dialog destroyed from outside ends as
// cancelled, a hidden window the program keeps is made again, and a window the program
// destroys itself ends nothing.
// Runs on a virtual X screen (xvfb_session.sh).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/thread/message_queue.h"
#include "platform/thread/thread_id.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "platform/window/x11_drag_source.h"
#include "tests/support/test_support.h"

namespace {

// The end the loop of a window thread came to, should nothing end it in time: not the
// display's, so the check fails rather than waits for ever; only a hang reaches it, also on a
// machine busy with other work.
constexpr int kNoEnd = 99;
constexpr auto kGiveUp = std::chrono::seconds(120);

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

int CountOf(const std::string& text, const std::string& fragment)
{
    int count = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

TEST(X11Errors, AFailedRequestIsWrittenDownAndTheProgramGoesOn)
{
    std::string error;
    ASSERT_TRUE(platform::UseX11Backend(error)) << error;
    testsupport::DebugCapture capture;
    for (int round = 0; round < 2; ++round) { // the handler stays in place after its first error
        const std::uint32_t missing = platform::MapMissingWindowForTesting();
        ASSERT_NE(missing, 0u);
        const std::string written = capture.text();
        EXPECT_EQ(CountOf(written, "[display] X error BadWindow"), round + 1) << written;
        EXPECT_NE(written.find("X_MapWindow, resource " + Hex(missing) + ","), std::string::npos) << written;
    }
    EXPECT_FALSE(platform::DisplayLost()) << "a failed request is no loss of the display";
}

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(window, message, wParam, lParam);
}

// A modal dialog with a title another program can find it by.
class TitledDialog : public platform::appkit::CDialog {
public:
    TitledDialog() : CDialog(platform::appkit::kEmptyDialogTemplate) {}
    int OnInitDialog() override
    {
        platform::SetWindowText(m_hWnd, "Dialog destroyed by another program");
        return 1;
    }
};

// Destroys the X window of that title from another thread while this one serves its windows;
// false when there was none.
bool DestroyFromOutside(const std::string& title)
{
    bool destroyed = false;
    std::atomic<bool> done{false};
    std::thread other([&] {
        std::string error;
        destroyed = platform::DestroyWindowForTesting(title, error);
        done = true;
    });
    while (!done) {
        platform::appkit::PumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    other.join();
    return destroyed;
}

// In a process of its own (the session's end ends it): a window destroyed by the program, a
// modal dialog and a hidden window the program keeps destroyed by another program, then the
// session's window; the loop's end code and what happened on the way.
[[noreturn]] void DestroyWindowsEachWay()
{
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::fprintf(stderr, "no X display: %s\n", error.c_str());
        std::_Exit(2);
    }
    testsupport::DebugCapture capture;
    platform::RegisterClass({0, Plain, 0, "DestroyCheck"});
    const HWND own = platform::CreateWindowEx(0, "DestroyCheck", "Destroyed by itself", WS_CAPTION | WS_VISIBLE, 10,
                                              10, 200, 100, 0, 0);
    const HWND session = platform::CreateWindowEx(0, "DestroyCheck", "The session's window",
                                                  WS_CAPTION | WS_VISIBLE, 300, 10, 200, 100, 0, 0);
    const HWND kept = platform::CreateWindowEx(0, "DestroyCheck", "Kept hidden", WS_POPUP, 10, 300, 50, 20, 0, 0);
    if (!own || !session || !kept)
        std::_Exit(3);
    platform::SetSessionWindow(session);
    platform::DestroyWindow(own);

    // The dialog ends as cancelled and the program goes on.
    bool asked = false;
    platform::appkit::SetModalIdleHook([&](HWND) {
        if (!asked) {
            asked = true;
            if (!platform::DestroyWindowForTesting("Dialog destroyed by another program", error))
                std::fprintf(stderr, "%s\n", error.c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    TitledDialog dialog;
    const std::intptr_t answer = dialog.DoModal();
    platform::appkit::SetModalIdleHook({});

    // The kept window gets a new X window each time: another program finds it again.
    int remade = 0;
    for (int round = 0; round < 2; ++round)
        remade += DestroyFromOutside("Kept hidden") ? 1 : 0;
    const bool foundAgain = DestroyFromOutside("Kept hidden");
    const bool lostBefore = platform::DisplayLost();

    if (!platform::DestroyWindowForTesting("The session's window", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(4);
    }
    const platform::ThreadId loop = platform::CurrentThreadId();
    std::thread([loop] {
        std::this_thread::sleep_for(kGiveUp);
        platform::PostThreadMessage(loop, platform::kQuitMessage, kNoEnd, 0);
    }).detach();
    platform::Message m;
    while (platform::GetMessage(m))
        platform::DispatchMessage(m);
    std::fprintf(stderr,
                 "dialog: %s, kept window found again: %d of 3, hidden: %d, lost before the session's window: %d, "
                 "told the program ends: %d, display lost: %d, windows left: %d\n",
                 answer == IDCANCEL ? "cancelled" : std::to_string(answer).c_str(), remade + (foundAgain ? 1 : 0),
                 platform::IsWindowVisible(kept) ? 0 : 1, lostBefore ? 1 : 0,
                 CountOf(capture.text(), "was destroyed by another program: the program ends"),
                 platform::DisplayLost() ? 1 : 0, platform::IsWindow(kept) && platform::IsWindow(session) ? 1 : 0);
    std::_Exit(static_cast<int>(m.wParam));
}

TEST(X11ErrorsDeathTest, OnlyTheSessionsWindowDestroyedFromOutsideEndsTheLoops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: this one has its display
    EXPECT_EXIT(DestroyWindowsEachWay(), ::testing::ExitedWithCode(platform::kDisplayLostExitCode),
                "dialog: cancelled, kept window found again: 3 of 3, hidden: 1, lost before the session's window: 0, "
                "told the program ends: 1, display lost: 1, windows left: 1\n");
}

} // namespace
