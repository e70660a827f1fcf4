#include "platform/ipc/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/ipc/ipc_folder.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;

TEST(IpcFileName, KeepsSafeBytesAndEscapesEverythingElse)
{
    struct Case {
        std::string name;
        std::string file;
    };
    const Case cases[] = {
        {"MV Morvane_0000abcd_mtx_app_started", "MV%20Morvane_0000abcd_mtx_app_started.mutex"},
        {"a/../b", "a%2F%2E%2E%2Fb.mutex"},
        {"..", "%2E%2E.mutex"},
        {".hidden", "%2Ehidden.mutex"},
        {"100%", "100%25.mutex"},
        {"\xC3\xBC\n", "%C3%BC%0A.mutex"},
        {"", ""},
        {std::string(300, 'x'), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IpcFileName(c.name, ".mutex"), c.file) << c.name;

    std::set<std::string> files;
    for (const char* name : {"a b", "a%20b", "a_b", "A b"})
        files.insert(platform::IpcFileName(name, ".mutex"));
    EXPECT_EQ(files.size(), 4u) << "different names never share a file";
}

TEST(IpcFolder, IsThePrivateFolderInTheRuntimeFolder)
{
    testsupport::TempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    const auto folder = platform::IpcFolder();
    ASSERT_EQ(folder, dir / "morvane");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

class NamedMutexTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
};

TEST_F(NamedMutexTest, OneHolderAtATimeAndExistsWhileHeld)
{
    const char* name = "MV Morvane_0000abcd_mtx_app_started";
    EXPECT_FALSE(platform::NamedMutex::Exists(name));

    platform::NamedMutex first;
    ASSERT_TRUE(first.Create(name, true));
    EXPECT_TRUE(first.Owned());
    EXPECT_TRUE(platform::NamedMutex::Exists(name));
    EXPECT_TRUE(first.Lock(0ms)) << "the holder locks again at once";

    platform::NamedMutex second;
    ASSERT_TRUE(second.Create(name, true)) << "a held lock still opens";
    EXPECT_FALSE(second.Owned());
    EXPECT_FALSE(second.Lock(0ms));
    EXPECT_FALSE(second.Lock(30ms));

    first.Unlock();
    EXPECT_FALSE(platform::NamedMutex::Exists(name));
    EXPECT_TRUE(second.Lock(0ms));
    EXPECT_TRUE(platform::NamedMutex::Exists(name));
    {
        platform::NamedMutex closedOnScopeEnd;
        closedOnScopeEnd.Create("other", true);
        EXPECT_TRUE(platform::NamedMutex::Exists("other"));
    }
    EXPECT_FALSE(platform::NamedMutex::Exists("other"));
    EXPECT_TRUE(std::filesystem::exists(dir / "morvane" / "MV%20Morvane_0000abcd_mtx_app_started.mutex"));

    platform::NamedMutex unnamed;
    EXPECT_FALSE(unnamed.Create("", true));
    EXPECT_FALSE(unnamed.Lock(0ms));
}

TEST_F(NamedMutexTest, AHolderThatDiesLetsGo)
{
    int ready[2], finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(finish[1]);
        platform::NamedMutex held;
        const char ok = held.Create("MV Morvane", true) && held.Owned() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        char ignored;
        (void)!read(finish[0], &ignored, 1);
        _exit(0); // without letting go
    }
    close(ready[1]);
    close(finish[0]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    platform::NamedMutex waiting;
    ASSERT_TRUE(waiting.Create("MV Morvane", false));
    EXPECT_TRUE(platform::NamedMutex::Exists("MV Morvane"));
    EXPECT_FALSE(waiting.Lock(20ms));

    close(finish[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(waiting.Lock(10s));
    close(ready[0]);
}

} // namespace
