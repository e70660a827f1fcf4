#include "platform/window/mouse_hook.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/thread/thread.h"

namespace {

struct Delivery {
    std::string hook;
    platform::MouseHookEvent event;
    POINT screen;
    platform::ThreadId thread;
};

std::vector<Delivery> g_deliveries;

void Record(int code, platform::MouseHookEvent event, POINT screen, void* context)
{
    EXPECT_EQ(code, 0);
    g_deliveries.push_back({static_cast<const char*>(context), event, screen, platform::CurrentThreadId()});
}

// Runs every hook message waiting for the calling thread; the number run.
int Pump()
{
    int run = 0;
    platform::Message message;
    while (platform::PeekMessage(message, 0, 0, true))
        run += platform::DispatchMouseHookMessage(message) ? 1 : 0;
    return run;
}

class MouseHook : public ::testing::Test {
protected:
    MouseHook()
    {
        unsetenv("DISPLAY"); // injected events only
        g_deliveries.clear();
    }
};

TEST_F(MouseHook, EventsReachEveryHookNewestFirstOnItsThreadThroughItsPump)
{
    const auto first = platform::InstallMouseHook(Record, const_cast<char*>("first"));
    const auto second = platform::InstallMouseHook(Record, const_cast<char*>("second"));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    EXPECT_EQ(platform::MouseHookCountForTesting(), 2u);

    platform::InjectMouseEvent(platform::MouseHookEvent::Move, POINT{-5, 70000});
    EXPECT_TRUE(g_deliveries.empty()); // nothing runs before the thread pumps
    EXPECT_EQ(Pump(), 2);
    ASSERT_EQ(g_deliveries.size(), 2u);
    EXPECT_EQ(g_deliveries[0].hook, "second");
    EXPECT_EQ(g_deliveries[1].hook, "first");
    EXPECT_EQ(g_deliveries[1].event, platform::MouseHookEvent::Move);
    EXPECT_EQ(g_deliveries[1].screen.x, -5);
    EXPECT_EQ(g_deliveries[1].screen.y, 70000);
    EXPECT_EQ(g_deliveries[1].thread, platform::CurrentThreadId());

    platform::InjectMouseEvent(platform::MouseHookEvent::LeftButtonUp, POINT{1, 2});
    EXPECT_TRUE(platform::RemoveMouseHook(second)); // its queued event is dropped
    EXPECT_FALSE(platform::RemoveMouseHook(second));
    g_deliveries.clear();
    EXPECT_EQ(Pump(), 1);
    ASSERT_EQ(g_deliveries.size(), 1u);
    EXPECT_EQ(g_deliveries[0].hook, "first");
    EXPECT_EQ(g_deliveries[0].event, platform::MouseHookEvent::LeftButtonUp);

    EXPECT_TRUE(platform::RemoveMouseHook(first));
    EXPECT_EQ(platform::MouseHookCountForTesting(), 0u);
    EXPECT_EQ(platform::InstallMouseHook(nullptr, nullptr), 0u);
}

TEST_F(MouseHook, AHookOnAnotherThreadRunsThere)
{
    platform::Event installed;
    platform::Event injected;
    platform::ThreadId hookThread = 0;
    platform::Thread thread;
    ASSERT_TRUE(thread.Start(
        [&] {
            hookThread = platform::CurrentThreadId();
            const auto hook = platform::InstallMouseHook(Record, const_cast<char*>("worker"));
            installed.Set();
            injected.Wait(-1);
            const int run = Pump();
            platform::RemoveMouseHook(hook);
            return static_cast<std::uint32_t>(run);
        },
        false));
    installed.Wait(-1);
    platform::InjectMouseEvent(platform::MouseHookEvent::Move, POINT{3, 4});
    EXPECT_EQ(Pump(), 0); // not this thread's hook
    injected.Set();
    thread.Wait(-1);
    EXPECT_EQ(thread.ExitCode(), 1u);
    ASSERT_EQ(g_deliveries.size(), 1u);
    EXPECT_EQ(g_deliveries[0].thread, hookThread);
}

} // namespace
