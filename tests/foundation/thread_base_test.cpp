#include "foundation/thread_base.h"

#include <atomic>

#include <gtest/gtest.h>

#include "platform/thread/message_queue.h"

namespace {

class CountingThread : public GS_THREAD::win32_thread {
public:
    std::atomic<int> runs{0};
    std::atomic<int> priority{99};
    std::uint32_t run(void* parameter) override
    {
        priority = platform::CurrentThreadPriority();
        ++runs;
        while (!quit.isSet()) {
        }
        return parameter ? *static_cast<std::uint32_t*>(parameter) : 7;
    }
};

TEST(ThreadBase, QuitBeforeGoEndsWithoutRunning)
{
    CountingThread thread;
    ASSERT_TRUE(thread.Start(nullptr, GS_THREAD::THREAD_PRIORITY_NORMAL));
    thread.quit.set();
    EXPECT_EQ(thread.done.wait(5000), 0);
    EXPECT_EQ(thread.runs.load(), 0);
    EXPECT_EQ(thread.stopAndWait(), 0);
    EXPECT_EQ(thread.exitCode(), 0u);
}

TEST(ThreadBase, RunsAfterGoAndStopsOnRequest)
{
    CountingThread thread;
    std::uint32_t code = 42;
    ASSERT_TRUE(thread.Start(&code, 5)); // an unknown priority runs as normal
    EXPECT_TRUE(thread.isRunning());
    thread.go.set();
    while (thread.runs.load() == 0) {
    }
    EXPECT_EQ(thread.priority.load(), GS_THREAD::THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(thread.stopAndWait(), 0);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.threadId(), 0u);
    EXPECT_TRUE(thread.done.isSet());
}

TEST(ThreadBase, NeverStartedIsNotRunning)
{
    CountingThread thread;
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.stopAndWait(), 0);
}

TEST(ThreadBase, FailedCreationIsReported)
{
    CountingThread thread;
    platform::FailThreadCreationsForTesting(1);
    EXPECT_FALSE(thread.Start(nullptr, GS_THREAD::THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(thread.Start(nullptr, GS_THREAD::THREAD_PRIORITY_NORMAL));
    thread.quit.set();
    EXPECT_EQ(thread.stopAndWait(), 0);
}

TEST(ThreadBase, QueueAcceptsPostsRightAfterStart)
{
    struct Receiver : GS_THREAD::win32_thread {
        std::atomic<std::intptr_t> received{0};
        std::uint32_t run(void*) override
        {
            platform::Message m;
            while (!quit.isSet()) {
                if (platform::PeekMessage(m, 1025, 1026, true))
                    received = m.lParam;
            }
            return 0;
        }
    } thread;
    ASSERT_TRUE(thread.Start(nullptr, GS_THREAD::THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_TRUE(platform::PostThreadMessage(thread.threadId(), 1025, 0, 77));
    thread.go.set();
    while (thread.received.load() == 0) {
    }
    EXPECT_EQ(thread.received.load(), 77);
    thread.stopAndWait();
}

TEST(ThreadBase, DestroyingAnEndedThreadDoesNotWait)
{
    struct Quick : GS_THREAD::win32_thread {
        std::uint32_t run(void*) override { return 3; }
    };
    auto thread = std::make_unique<Quick>();
    ASSERT_TRUE(thread->Start(nullptr, GS_THREAD::THREAD_PRIORITY_NORMAL));
    thread->go.set();
    ASSERT_EQ(thread->done.wait(5000), 0);
    thread.reset();
}

std::atomic<int> g_selfDeleted{0};

TEST(ThreadBase, AutoDeleteThreadDeletesItselfAfterDone)
{
    struct SelfOwned : GS_THREAD::win32_thread {
        SelfOwned(win32_signal* seen) : doneSeen(seen) { autoDelete = true; }
        ~SelfOwned() override
        {
            ++g_selfDeleted;
            if (done.wait(0) == 0)
                doneSeen->set();
        }
        std::uint32_t run(void*) override { return 0; }
        win32_signal* doneSeen;
    };
    win32_signal doneSeen;
    auto* thread = new SelfOwned(&doneSeen);
    ASSERT_TRUE(thread->Start(nullptr, GS_THREAD::THREAD_PRIORITY_LOWEST));
    thread->go.set(); // from here on the thread owns itself
    EXPECT_EQ(doneSeen.wait(5000), 0);
    EXPECT_EQ(g_selfDeleted.load(), 1);
}

} // namespace
