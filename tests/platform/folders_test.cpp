#include "platform/shell/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

TEST(DataFolder, TheOverrideWinsAndANewFolderIsPrivate)
{
    testsupport::TempDir dir;
    ScopedEnv data("MORVANE_DATA_DIR", (dir / "nested" / "data").string());
    const auto folder = platform::DataFolder();
    EXPECT_EQ(folder, dir / "nested" / "data");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(DataFolder, OtherwiseItLivesInTheDataHome)
{
    testsupport::TempDir dir;
    ScopedEnv over("MORVANE_DATA_DIR", "");
    ScopedEnv home("XDG_DATA_HOME", (dir / "share").string());
    EXPECT_EQ(platform::DataFolder(), dir / "share" / "Morvane");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "share" / "Morvane"));

    ScopedEnv relative("XDG_DATA_HOME", "not/absolute");
    ScopedEnv user("HOME", dir.path().string());
    EXPECT_EQ(platform::DataFolder(), dir / ".local" / "share" / "Morvane") << "a relative data home is ignored";
}

} // namespace
