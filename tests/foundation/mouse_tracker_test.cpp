#include "foundation/mouse_tracker.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/clock.h"
#include "tests/support/test_support.h"

// Found by argument lookup from the comparisons of the tests below.
static bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
static void PrintTo(const POINT& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

namespace {

std::atomic<std::int64_t> g_now{1000};
std::int64_t TestClock() { return g_now.load(); }

bool WaitUntil(const auto& condition)
{
    for (int i = 0; i < 10'000; ++i) {
        if (condition())
            return true;
        usleep(1000);
    }
    return condition();
}

std::filesystem::path FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// ---- Started again under a virtual X server: real pointer moves must reach the tracker. ----

[[noreturn]] void RunDisplayChild()
{
    auto fail = [](const char* why) {
        std::fprintf(stderr, "display child: %s\n", why);
        _exit(1);
    };
    const std::filesystem::path xdotool = FindProgram("xdotool");
    GS_INPUT::MouseTracker tracker;
    if (!tracker.Attach())
        fail("no tracker thread");
    tracker.Press(POINT{0, 0}, false);
    if (!WaitUntil([] { return platform::MouseHookCountForTesting() == 1; }))
        fail("the hook was not installed");
    // A warp places the pointer; the relative move after it comes from an input device, as
    // a hand's would, and is what the hook sees.
    std::vector<POINT> recorded;
    bool reached = false;
    for (int attempt = 0; attempt < 5 && !reached; ++attempt) {
        testsupport::RunProgram(xdotool, {"mousemove", "--sync", "30", "40"});
        testsupport::RunProgram(xdotool, {"mousemove_relative", "--sync", "1", "0"});
        WaitUntil([&] {
            std::vector<POINT> taken;
            tracker.TakePoints(taken);
            recorded.insert(recorded.end(), taken.begin(), taken.end());
            for (const POINT& p : recorded)
                reached = reached || (p.x == 31 && p.y == 40);
            return reached;
        });
    }
    if (!reached) {
        for (const POINT& p : recorded)
            std::fprintf(stderr, "recorded (%d, %d)\n", p.x, p.y);
        fail("no move arrived");
    }
    testsupport::RunProgram(xdotool, {"click", "1"});
    if (tracker.stop.wait(10'000) != 0)
        fail("the release did not arrive");
    tracker.Detach();
    _exit(0);
}

const bool g_isDisplayChild = [] {
    if (std::getenv("MORVANE_TRACKER_DISPLAY_CHILD"))
        RunDisplayChild();
    return false;
}();

// ---- The tests. ----

class MouseTrackerTest : public ::testing::Test {
protected:
    MouseTrackerTest() { unsetenv("DISPLAY"); }
    ~MouseTrackerTest() override { platform::SetClockForTesting(nullptr); }
    GS_INPUT::MouseTracker tracker;
};

TEST_F(MouseTrackerTest, ARepeatedPositionIsRecordedOnce)
{
    tracker.AddPoint({5, 5});
    tracker.AddPoint({5, 5});
    tracker.AddPoint({6, 5});
    tracker.AddPoint({5, 5});
    std::vector<POINT> taken;
    EXPECT_TRUE(tracker.TakePoints(taken));
    EXPECT_EQ(taken, (std::vector<POINT>{{5, 5}, {6, 5}, {5, 5}}));
    EXPECT_FALSE(tracker.newPoints);
    tracker.AddPoint({5, 5}); // still the last position, although taken
    EXPECT_FALSE(tracker.TakePoints(taken));
}

TEST_F(MouseTrackerTest, TimingRecordsTheMillisecondsToTheNextPosition)
{
    platform::SetClockForTesting(TestClock);
    tracker.Press({0, 0}, true); // tracking is not running: this only records
    for (POINT p : {POINT{1, 0}, POINT{2, 0}}) {
        g_now += 10;
        tracker.AddPoint(p);
    }
    std::vector<POINT> taken;
    std::vector<std::int32_t> times;
    ASSERT_TRUE(tracker.TakePoints(taken, &times));
    EXPECT_EQ(times, (std::vector<std::int32_t>{10, 10, 0}));

    // With timing, a repeat counts against the positions not yet taken only.
    tracker.AddPoint({2, 0});
    ASSERT_TRUE(tracker.TakePoints(taken, &times));
    EXPECT_EQ(taken, (std::vector<POINT>{{2, 0}}));
}

TEST_F(MouseTrackerTest, StorageGrowsPastItsFirstBlock)
{
    for (int i = 0; i < 2500; ++i)
        tracker.AddPoint({i, -i});
    std::vector<POINT> taken;
    ASSERT_TRUE(tracker.TakePoints(taken));
    ASSERT_EQ(taken.size(), 2500u);
    EXPECT_EQ(taken.back(), (POINT{2499, -2499}));
    EXPECT_EQ(tracker.points.size(), 3072u);
}

TEST_F(MouseTrackerTest, InjectedMovesAndAReleaseDriveTheTracker)
{
    ASSERT_TRUE(tracker.Attach());
    tracker.Press({10, 10}, false);
    ASSERT_TRUE(WaitUntil([] { return platform::MouseHookCountForTesting() == 1; }));
    for (POINT p : {POINT{11, 10}, POINT{11, 10}, POINT{12, 14}})
        platform::InjectMouseEvent(platform::MouseHookEvent::Move, p);
    platform::InjectMouseEvent(platform::MouseHookEvent::LeftButtonUp, {12, 14});

    ASSERT_EQ(tracker.stop.wait(10'000), 0);
    EXPECT_NE(tracker.start.wait(0), 0);
    ASSERT_TRUE(WaitUntil([] { return platform::MouseHookCountForTesting() == 0; }));
    std::vector<POINT> taken;
    tracker.TakePoints(taken);
    EXPECT_EQ(taken, (std::vector<POINT>{{10, 10}, {11, 10}, {12, 14}}));

    platform::InjectMouseEvent(platform::MouseHookEvent::Move, {50, 50}); // not tracking any more
    tracker.Detach();
    EXPECT_FALSE(tracker.TakePoints(taken));
}

TEST(MouseTrackerDisplay, RealPointerMovesReachTheTrackerUnderAVirtualServer)
{
    // The window tests' wrapper: a server of its own on a display number free when it starts.
    const std::filesystem::path session = MORVANE_XVFB_SESSION;
    if (FindProgram("Xvfb").empty() || FindProgram("xauth").empty() || FindProgram("xdotool").empty())
        GTEST_SKIP() << "Xvfb, xauth or xdotool is not installed";
    setenv("MORVANE_TRACKER_DISPLAY_CHILD", "1", 1);
    std::string output;
    const int code = testsupport::RunProgram(
        "/bin/bash",
        {session.string(), "-screen 0 1024x768x24", std::filesystem::read_symlink("/proc/self/exe").string(),
         "--gtest_filter=none"},
        &output);
    unsetenv("MORVANE_TRACKER_DISPLAY_CHILD");
    EXPECT_EQ(code, 0) << output;
}

} // namespace
