// A message-only window reached by name from another process: posted messages arrive in the
// window's queue, sent ones run in its procedure on its thread and answer the sender, and a
// filter keeps a stranger's messages away from the window.
#include <algorithm>
#include <thread>

#include "platform/ipc/endpoint_window.h"
#include "platform/thread/message_queue.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "window_test_support.h"

namespace {

using namespace windowtest;

class EndpointWindow : public WindowTest {
protected:
    testsupport::TempDir dir;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
};

TEST_F(EndpointWindow, CarriesPostedAndSentMessagesToTheWindowsThread)
{
    const HWND window = platform::CreateWindowEx(0, "PlainWnd", "MV Morvane_0000abcd_msgwnd_app", 0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(window, 0u);
    Record::Get().SetHandler(window, [](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 2)
            return static_cast<LRESULT>(wParam) * 10;
        return std::nullopt;
    });
    platform::EndpointWindowLink link;
    ASSERT_TRUE(link.Start("MV Morvane_0000abcd_msgwnd_app", window,
                           [](const platform::EndpointMessage& m, int) { return m.message != WM_USER + 9; }));

    std::optional<std::int64_t> answer, dropped;
    std::thread peer([&] {
        platform::PostEndpointMessage("MV Morvane_0000abcd_msgwnd_app", {WM_USER + 4, 0, 0});
        dropped = platform::SendEndpointMessage("MV Morvane_0000abcd_msgwnd_app", {WM_USER + 9, 1, 1});
        answer = platform::SendEndpointMessage("MV Morvane_0000abcd_msgwnd_app", {WM_USER + 2, 7, 12});
        platform::PostEndpointMessage("MV Morvane_0000abcd_msgwnd_app", {WM_USER + 1, 0, 0});
    });
    platform::Message message;
    while (platform::GetMessage(message)) {
        platform::DispatchMessage(message);
        if (message.message == WM_USER + 1)
            break;
    }
    peer.join();
    link.Stop();

    EXPECT_EQ(answer, 70) << "the procedure's result reaches the sender";
    EXPECT_EQ(dropped, 0) << "a filtered message is answered without reaching the window";
    std::vector<UINT> carried;
    for (const auto& entry : Record::Get().All()) {
        if (entry.window == window && entry.message >= WM_USER) {
            carried.push_back(entry.message);
            EXPECT_EQ(entry.thread, platform::CurrentThreadId());
        }
    }
    // A sent message may overtake a posted one that waits in the window's queue, as on any
    // thread; what matters is that each arrives once and the filtered one not at all.
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(carried, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 4}));
    EXPECT_FALSE(platform::EndpointExists("MV Morvane_0000abcd_msgwnd_app"));
    platform::DestroyWindow(window);
}

} // namespace
