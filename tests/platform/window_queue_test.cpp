// The message rules windows rely on: which thread runs a window's messages, posting, sending
// across threads, retrieval order, invalidation and paint, timers.
#include <atomic>
#include <thread>

#include "platform/thread/event.h"
#include "platform/thread/queue_internal.h"
#include "platform/thread/thread.h"
#include "platform/window/input.h"
#include "window_test_support.h"

namespace {

using namespace windowtest;
using platform::Message;

constexpr UINT kRedraw = WM_USER + 3;

class WindowQueue : public WindowTest {};

// A window made on its own thread, which runs its queue until told to stop.
struct WindowThread {
    platform::Thread thread;
    std::atomic<HWND> window{0};
    platform::Event made{true, false};

    void Start(platform::Event* go = nullptr)
    {
        thread.Start(
            [this, go] {
                window = platform::CreateWindowEx(0, "TestWnd", "worker", 0, 0, 0, 10, 10, 0, 0);
                made.Set();
                if (go)
                    go->Wait(-1);
                Message m;
                while (platform::GetMessage(m)) {
                    if (m.window == 0) // thread messages share the queue
                        Record::Get().Add(Logged{0, m.message, m.wParam, m.lParam, platform::CurrentThreadId()});
                    platform::DispatchMessage(m);
                }
                platform::DestroyWindow(window);
                return 0u;
            },
            false);
        made.Wait(-1);
    }
    void Stop()
    {
        platform::PostThreadMessage(thread.Id(), WM_QUIT, 0, 0);
        platform::PostMessage(window, WM_NULL, 0, 0);
        thread.Wait(-1);
    }
};

TEST_F(WindowQueue, MessagesRunOnTheMakingThreadInPostOrderFromAnyThread)
{
    WindowThread worker;
    worker.Start();
    const platform::ThreadId workerId = worker.thread.Id();
    // Two posting threads: each one's messages arrive in the order it posted them.
    std::thread a([&] { for (int i = 0; i < 50; ++i) platform::PostMessage(worker.window, WM_USER + 1, 0, i); });
    std::thread b([&] { for (int i = 0; i < 50; ++i) platform::PostMessage(worker.window, WM_USER + 2, 0, i); });
    a.join();
    b.join();
    // Thread messages and window messages keep one order.
    platform::PostMessage(worker.window, WM_USER + 3, 0, 1);
    platform::PostThreadMessage(workerId, WM_USER + 3, 0, 2);
    platform::PostMessage(worker.window, WM_USER + 3, 0, 3);
    // A sent message answers once the worker took it, on the worker's thread.
    EXPECT_EQ(platform::SendMessage(worker.window, WM_USER + 9, 0, 0), 0);
    worker.Stop();
    std::vector<LPARAM> seen[2];
    for (const Logged& l : Record::Get().All()) {
        if (l.message == WM_USER + 1 || l.message == WM_USER + 2) {
            EXPECT_EQ(l.thread, workerId);
            seen[l.message - WM_USER - 1].push_back(l.lParam);
        }
    }
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), 50u);
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    }
    std::vector<std::pair<HWND, LPARAM>> mixed;
    for (const Logged& l : Record::Get().All())
        if (l.message == WM_USER + 3)
            mixed.emplace_back(l.window, l.lParam);
    EXPECT_EQ(mixed, (std::vector<std::pair<HWND, LPARAM>>{{worker.window, 1}, {0, 2}, {worker.window, 3}}));
}

TEST_F(WindowQueue, PeekRemovesByWindowAndMessageAndGoneWindowsLoseTheirMessages)
{
    HWND one = Top({0, 0, 10, 10}, 0);
    HWND two = Top({0, 0, 10, 10}, 0);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(platform::PostMessage(one, kRedraw, 0, i));
    platform::PostMessage(one, WM_USER + 5, 0, 0);
    platform::PostMessage(two, kRedraw, 0, 0);
    // The deferred-redraw pattern: take the first, then drop every further one for this window.
    Message m;
    ASSERT_TRUE(platform::PeekMessage(m, one, kRedraw, kRedraw, PM_REMOVE));
    EXPECT_EQ(m.lParam, 0);
    int dropped = 0;
    while (platform::PeekMessage(m, one, kRedraw, kRedraw, PM_REMOVE))
        ++dropped;
    EXPECT_EQ(dropped, 9);
    Record::Get().Clear();
    platform::DispatchPendingMessages();
    EXPECT_EQ(Record::Get().Messages(one), std::vector<UINT>{WM_USER + 5});
    EXPECT_EQ(Record::Get().Messages(two), std::vector<UINT>{kRedraw});

    // Queued for a window destroyed before dispatch: dropped. Posted to a gone window: refused.
    platform::PostMessage(two, WM_USER + 6, 0, 0);
    platform::DestroyWindow(two);
    Record::Get().Clear();
    platform::DispatchPendingMessages();
    EXPECT_TRUE(Record::Get().Messages(two).empty());
    EXPECT_FALSE(platform::PostMessage(two, WM_USER + 6, 0, 0));
    EXPECT_EQ(platform::SendMessage(two, WM_USER + 6, 0, 0), 0);
}

TEST_F(WindowQueue, CrossThreadSendRunsBeforePostedAndWhileTheOwnerSends)
{
    HWND mine = Top({0, 0, 10, 10}, 0);
    platform::Event go(true, false);
    WindowThread worker;
    worker.Start(&go);
    // Posted first, sent second: the worker runs the sent one first when it next looks.
    platform::PostMessage(worker.window, WM_USER + 1, 0, 0);
    // While the worker handles the sent message it sends back to this thread, which is
    // itself waiting in a send: the call back runs here meanwhile.
    Record::Get().SetHandler(worker.window, [mine](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 2)
            return platform::SendMessage(mine, WM_USER + 3, 0, 0) + 1;
        return std::nullopt;
    });
    Record::Get().SetHandler(mine, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 3)
            return 41;
        return std::nullopt;
    });
    std::thread release([&] {
        while (platform::queue_internal::SentWaiting(worker.thread.Id()) == 0)
            std::this_thread::yield();
        go.Set();
    });
    EXPECT_EQ(platform::SendMessage(worker.window, WM_USER + 2, 0, 0), 42);
    release.join();
    worker.Stop();
    std::vector<UINT> order;
    for (const Logged& l : Record::Get().All()) {
        if (l.window == worker.window && l.message >= WM_USER)
            order.push_back(l.message);
        if (l.message == WM_USER + 3) {
            EXPECT_EQ(l.thread, platform::CurrentThreadId());
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));
}

TEST_F(WindowQueue, RetrievalOrderIsPostedInputPaintTimerAndMovesMerge)
{
    HWND w = Top({0, 0, 100, 100});
    platform::DispatchPendingMessages();
    platform::SetTimer(w, 100, 50);
    Advance(60);
    platform::InvalidateRect(w, nullptr, false);
    platform::InputPointer(platform::PointerButton::None, false, {10, 10}, 1);
    platform::InputPointer(platform::PointerButton::None, false, {20, 30}, 2);
    platform::PostMessage(w, WM_USER + 1, 0, 0);
    std::vector<Message> taken;
    Message m;
    while (platform::PeekMessage(m, 0, 0, 0, PM_REMOVE)) {
        taken.push_back(m);
        platform::DispatchMessage(m);
    }
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].message, WM_USER + 1);
    EXPECT_EQ(taken[1].message, WM_MOUSEMOVE); // the two moves became one, at the last point
    EXPECT_EQ(GET_X_LPARAM(taken[1].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(taken[1].lParam), 30);
    EXPECT_EQ(taken[2].message, WM_PAINT);
    EXPECT_EQ(taken[3].message, WM_TIMER);
    EXPECT_EQ(taken[3].wParam, 100u);
}

TEST_F(WindowQueue, InvalidationsGatherIntoOnePaintWithTheirUnion)
{
    HWND w = Top({0, 0, 200, 200});
    platform::DispatchPendingMessages();
    RECT painted{};
    int paints = 0;
    Record::Get().SetHandler(w, [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT)
            return std::nullopt;
        ++paints;
        platform::PAINTSTRUCT ps;
        platform::BeginPaint(window, ps);
        painted = ps.rcPaint;
        platform::EndPaint(window, ps);
        return 0;
    });
    for (int i = 0; i < 10; ++i) {
        const RECT r{10 * i, 5, 10 * i + 4, 9 + i};
        platform::InvalidateRect(w, &r, false);
    }
    platform::DispatchPendingMessages();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(painted, (RECT{0, 5, 94, 18}));
    EXPECT_FALSE(platform::GetUpdateRect(w, nullptr, false));

    // A validated window is not painted; a part validated leaves the rest.
    platform::InvalidateRect(w, nullptr, false);
    platform::ValidateRect(w, nullptr);
    const RECT top{0, 0, 200, 50};
    platform::InvalidateRect(w, nullptr, false);
    platform::ValidateRect(w, &top);
    RECT left{};
    EXPECT_TRUE(platform::GetUpdateRect(w, &left, false));
    EXPECT_EQ(left, (RECT{0, 50, 200, 200}));
}

TEST_F(WindowQueue, ParentsArePaintedBeforeTheirChildrenAndHiddenWindowsNotAtAll)
{
    HWND w = Top({0, 0, 100, 100});
    HWND child = Child(w, {10, 10, 50, 50});
    HWND hidden = Child(w, {60, 10, 90, 50}, WS_CHILD);
    platform::DispatchPendingMessages();
    platform::InvalidateRect(child, nullptr, false);
    platform::InvalidateRect(hidden, nullptr, false);
    platform::InvalidateRect(w, nullptr, false);
    Record::Get().Clear();
    platform::DispatchPendingMessages();
    std::vector<HWND> painted;
    for (const Logged& l : Record::Get().All())
        if (l.message == WM_PAINT)
            painted.push_back(l.window);
    EXPECT_EQ(painted, (std::vector<HWND>{w, child}));
}

TEST_F(WindowQueue, AWindowLeftInvalidIsPaintedAgainOnlyAfterAPause)
{
    HWND w = Top({0, 0, 50, 50});
    platform::DispatchPendingMessages();
    int paints = 0;
    Record::Get().SetHandler(w, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_PAINT) {
            ++paints; // fails: leaves the window invalid
            return 0;
        }
        return std::nullopt;
    });
    platform::InvalidateRect(w, nullptr, false);
    platform::DispatchPendingMessages();
    EXPECT_EQ(paints, 1);
    // No spinning: nothing is ready until the clock moves on.
    Message m;
    EXPECT_FALSE(platform::PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
    Advance(49);
    EXPECT_FALSE(platform::PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
    Advance(1);
    platform::DispatchPendingMessages();
    EXPECT_EQ(paints, 2);
    // Painted well, the next invalidation paints at once.
    Record::Get().SetHandler(w, nullptr);
    Advance(50);
    platform::DispatchPendingMessages();
    platform::InvalidateRect(w, nullptr, false);
    EXPECT_TRUE(platform::PeekMessage(m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(WindowQueue, TimersNeverPileUpAndAreReplacedAndKilled)
{
    HWND w = Top({0, 0, 10, 10}, 0);
    platform::DispatchPendingMessages();
    ASSERT_EQ(platform::SetTimer(w, 100, 50), 100u);
    Advance(500); // ten periods: still one message
    Record::Get().Clear();
    platform::DispatchPendingMessages();
    EXPECT_EQ(Record::Get().Messages(w), std::vector<UINT>{WM_TIMER});
    // The next comes one period after it was taken.
    Advance(49);
    Message m;
    EXPECT_FALSE(platform::PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
    Advance(1);
    EXPECT_TRUE(platform::PeekMessage(m, 0, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    // The same id again starts a new period; a killed timer's waiting message goes with it.
    platform::SetTimer(w, 100, 100);
    EXPECT_FALSE(platform::PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
    Advance(100);
    EXPECT_TRUE(platform::KillTimer(w, 100));
    EXPECT_FALSE(platform::PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_FALSE(platform::KillTimer(w, 100));
}

} // namespace
