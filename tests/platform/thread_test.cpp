#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/thread/event.h"
#include "platform/thread/message_queue.h"
#include "platform/thread/thread.h"

namespace {

using platform::WaitResult;

TEST(Event, AutoResetLetsOneWaiterThrough)
{
    platform::Event event(false, true);
    EXPECT_EQ(event.Wait(0), WaitResult::Signaled);
    EXPECT_EQ(event.Wait(0), WaitResult::Timeout);
}

TEST(Event, WaitForAllNeedsEveryEvent)
{
    platform::Event a, b;
    platform::Event* both[] = {&a, &b};
    a.Set();
    EXPECT_EQ(platform::WaitForAll(both, 10), WaitResult::Timeout);
    std::thread setter([&] { b.Set(); });
    EXPECT_EQ(platform::WaitForAll(both, -1), WaitResult::Signaled);
    setter.join();
}

TEST(Thread, SuspendedThreadWaitsForResumeAndKeepsItsExitCode)
{
    platform::Thread thread;
    std::atomic<bool> ran{false};
    ASSERT_TRUE(thread.Start([&] { ran = true; return 9u; }, true));
    EXPECT_NE(thread.Id(), 0u);
    EXPECT_EQ(thread.Wait(20), WaitResult::Timeout);
    EXPECT_FALSE(ran.load());
    thread.Resume();
    EXPECT_EQ(thread.Wait(-1), WaitResult::Signaled);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(thread.ExitCode(), 9u);
}

TEST(Thread, LowPriorityIsAppliedToTheBody)
{
    platform::Thread thread;
    std::atomic<int> seen{99};
    ASSERT_TRUE(thread.Start([&] { seen = platform::CurrentThreadPriority(); return 0u; }, false,
                             platform::kPriorityLowest));
    thread.Wait(-1);
    EXPECT_EQ(seen.load(), platform::kPriorityLowest);
}

TEST(MessageQueue, PostBeforeTheBodyRunsIsDeliveredInOrderWithinTheFilter)
{
    platform::Thread thread;
    std::atomic<std::intptr_t> first{0}, second{0};
    ASSERT_TRUE(thread.Start(
        [&] {
            platform::Message m;
            if (platform::PeekMessage(m, 1026, 1026, true))
                first = m.lParam;
            if (platform::GetMessage(m))
                second = m.lParam;
            return 0u;
        },
        true));
    EXPECT_TRUE(platform::PostThreadMessage(thread.Id(), 1025, 0, 1));
    EXPECT_TRUE(platform::PostThreadMessage(thread.Id(), 1026, 0, 2));
    thread.Resume();
    thread.Wait(-1);
    EXPECT_EQ(first.load(), 2);
    EXPECT_EQ(second.load(), 1);
    EXPECT_FALSE(platform::PostThreadMessage(thread.Id(), 1025, 0, 3)); // the queue went with the thread
}

TEST(MessageQueue, QuitEndsGetMessage)
{
    platform::PostQuitMessage(4);
    platform::Message m;
    EXPECT_FALSE(platform::GetMessage(m));
    EXPECT_EQ(m.message, platform::kQuitMessage);
    EXPECT_EQ(m.wParam, 4u);
}

} // namespace
