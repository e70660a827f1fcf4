// The X display when another program breaks what the program has on it: a request that fails
// is written down and the program goes on; a window destroyed from outside ends the program's
// loops as a lost display does, while a window the program destroys itself ends nothing.
// Runs on a virtual X screen (xvfb_session.sh).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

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

// In a process of its own (the display's loss ends it): two windows, one destroyed by the
// program, then the other by another program; the loop's end code and what was written.
[[noreturn]] void DestroyOneWindowEachWay()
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
    const HWND other = platform::CreateWindowEx(0, "DestroyCheck", "Destroyed by another program",
                                                WS_CAPTION | WS_VISIBLE, 300, 10, 200, 100, 0, 0);
    if (!own || !other)
        std::_Exit(3);
    platform::DestroyWindow(own);
    if (!platform::DestroyWindowForTesting("Destroyed by another program", error)) {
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
    std::fprintf(stderr, "destroyed from outside: %d, display lost: %d, window left: %d\n",
                 CountOf(capture.text(), "was destroyed by another program"), platform::DisplayLost() ? 1 : 0,
                 platform::IsWindow(other) ? 1 : 0);
    std::_Exit(static_cast<int>(m.wParam));
}

TEST(X11ErrorsDeathTest, AWindowDestroyedFromOutsideEndsTheLoopsAsALostDisplay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: this one has its display
    EXPECT_EXIT(DestroyOneWindowEachWay(), ::testing::ExitedWithCode(platform::kDisplayLostExitCode),
                "destroyed from outside: 1, display lost: 1, window left: 1\n");
}

} // namespace
