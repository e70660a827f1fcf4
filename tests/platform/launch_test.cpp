#include "platform/shell/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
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

} // namespace
