#include "foundation/process_objects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundation/data_pack.h"
#include "foundation/tile_runner.h"
#include "foundation/unique_id.h"
#include "platform/thread/message_queue.h"
#include "platform/thread/thread.h"
#include "platform/thread/thread_id.h"

namespace {

TEST(ProcessObjects, BuiltInOrderReleasedInReverseOnce)
{
    std::vector<std::string> log;
    {
        ProcessObjects objects;
        for (const char* name : {"a", "b", "c"})
            objects.Add(
                name, [&log, name] { log.push_back(std::string("build ") + name); },
                [&log, name] { log.push_back(std::string("release ") + name); });
        objects.Add("constant", [&log] { log.push_back("build constant"); });
        objects.Build(false);
        objects.Build(false); // built already: nothing again
        objects.Release();
        objects.Release();
    } // the destructor finds nothing left to release
    const std::vector<std::string> expected{"build a", "build b", "build c", "build constant",
                                            "release c", "release b", "release a"};
    EXPECT_EQ(log, expected);
}

TEST(ProcessObjects, TheBuildingThreadIsTheMainThreadThatRunsTheLoop)
{
    const platform::ThreadId before = GetMainThreadId();
    platform::ThreadId builder = 0, mainSeen = 0, loopThread = 0;
    std::thread loop([&] {
        ProcessObjects objects;
        AddFoundationProcessObjects(objects);
        objects.Build(false);
        builder = platform::CurrentThreadId();
        mainSeen = GetMainThreadId();
        // The loop that follows runs on the same thread.
        platform::PostQuitMessage(0);
        platform::Message m;
        while (platform::GetMessage(m)) {
        }
        loopThread = platform::CurrentThreadId();
        objects.Release();
    });
    loop.join();
    EXPECT_EQ(mainSeen, builder);
    EXPECT_EQ(loopThread, mainSeen);
    SetMainThreadId(before);
}

TEST(ProcessObjects, TheFoundationsObjectsAreReadyAfterTheBuild)
{
    ProcessObjects objects;
    AddFoundationProcessObjects(objects);
    const std::vector<std::string> names = objects.Names();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names.front(), "zero identifier");
    EXPECT_EQ(names.back(), "main thread id");
    objects.Build(false);
    UniqueID null = NullUniqueID();
    EXPECT_STREQ(null.ToString(), "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
    UniqueID zero = ZeroUniqueID();
    EXPECT_STREQ(zero.ToString(), "00000000-0000-0000-0000-000000000000");
    // The pack was never opened: releasing it closes nothing and does no harm.
    EXPECT_FALSE(GetDataPackReader().IsOpen());
    objects.Release();
    EXPECT_FALSE(GetDataPackReader().IsOpen());
}

struct FirstUse {
    ~FirstUse() { std::fputs("release first-use\n", stderr); }
};

TEST(ProcessObjectsDeathTest, AtExitReleasesRunInReverseAfterLaterFirstUseObjects)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static ProcessObjects objects;
            objects.Add("early", [] {}, [] { std::fputs("release early\n", stderr); });
            objects.Add("late", [] {}, [] { std::fputs("release late\n", stderr); });
            objects.Build(true);
            static FirstUse built; // built on first use, after the listed objects
            std::fflush(stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "release first-use\nrelease late\nrelease early\n");
}

} // namespace
