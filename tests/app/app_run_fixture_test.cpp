// The two-process fixture itself: the other process gets its role and this process's
// environment in an environment of its own, and this process's environment is left as it was
// (the program's threads read it while the other process starts).
#include <string>
#include <vector>

#include "app_run_fixture.h"

namespace {

using namespace apprun;

std::vector<std::string> EnvironmentNow()
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

TEST_F(AppRun, TheOtherProcessGetsItsRoleWithoutAChangeToThisProcesssEnvironment)
{
    char** const arrayBefore = environ;
    const std::vector<std::string> before = EnvironmentNow();
    std::vector<std::string> atStart;
    char** arrayAtStart = nullptr;
    atSpawn = [&] {
        atStart = EnvironmentNow();
        arrayAtStart = environ;
    };
    EXPECT_EQ(RunInOtherProcess("echo", {"one", "two words"}),
              "one|two words|data " + (dir / "data").string() + "|runtime " + dir.path().string());
    EXPECT_EQ(atStart, before) << "the environment as the other process starts";
    EXPECT_EQ(EnvironmentNow(), before) << "the environment afterwards";
    // A variable added to it would have moved the array, under any reader of it.
    EXPECT_EQ(arrayAtStart, arrayBefore);
    EXPECT_EQ(environ, arrayBefore);
}

} // namespace
