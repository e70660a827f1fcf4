#include "platform/shell/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/support/test_support.h"

namespace {

TEST(SpawnDetached, ArgumentsReachTheProgramExactlyAsGiven)
{
    testsupport::TempDir dir;
    const auto out = dir / "argument";
    const std::string tricky = "a b \"c\" $(touch " + (dir / "pwned").string() + ") ; `id` 'q'\n-x *";
    // The script only copies its first argument; a shell in between would split or run it.
    ASSERT_TRUE(platform::SpawnDetached({"/bin/sh", "-c", "printf %s \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"", "sh",
                                         tricky, out.string()}));
    for (int i = 0; i < 1000 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), tricky);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(SpawnDetached, UnknownProgramsAndEmptyVectorsFail)
{
    EXPECT_FALSE(platform::SpawnDetached({}));
    EXPECT_FALSE(platform::SpawnDetached({""}));
    EXPECT_FALSE(platform::SpawnDetached({"morvane-no-such-program-anywhere"}));
}

TEST(RunAndWait, GivesTheExitCodeOrNothingWhenTheProgramDidNotEndNormally)
{
    const struct {
        const char* script;
        std::optional<int> exit;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::RunAndWait({"/bin/sh", "-c", c.script}, false), c.exit) << c.script;
    EXPECT_EQ(platform::RunAndWait({"morvane-no-such-program-anywhere"}, false), std::nullopt);
    EXPECT_EQ(platform::RunAndWait({}, false), std::nullopt);
}

TEST(RunAndWait, KeepsCallingTheWaiterUntilTheProgramEnds)
{
    int turns = 0;
    EXPECT_EQ(platform::RunAndWait({"/bin/sh", "-c", "sleep 0.2; exit 2"}, false, [&] { ++turns; }), 2);
    EXPECT_GT(turns, 0);
}

} // namespace
