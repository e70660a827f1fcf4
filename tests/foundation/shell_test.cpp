#include "foundation/shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/launch.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(SpecialFolders, FollowTheUserDirsFileAndFallBackToTheHomeFolder)
{
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());

    EXPECT_EQ(GetSpecialFolderPath(CSIDL_MYPICTURES), dir / "Pictures");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), dir / "Desktop");

    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "user-dirs.dirs") << "# written by the desktop\n"
                                                        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                                        "XDG_DESKTOP_DIR=\"/srv/desk top\"\n";
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_MYPICTURES), dir / "Bilder");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), fs::path("/srv/desk top"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA), dir / "data");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS), dir / "data");
    EXPECT_TRUE(GetSpecialFolderPath(0x7777).empty());
}

TEST(RenameFSObjects, RenamesInsideTheFolderWithoutReplacing)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "a.mvqp") << "a";
    std::ofstream(dir / "b.mvqp") << "b";

    EXPECT_TRUE(RenameFSObjects(dir / "no-such-folder", "same", "same", true, false, false))
        << "equal names succeed without touching the disk";
    EXPECT_TRUE(RenameFSObjects(dir.path(), "a.mvqp", "c.mvqp", true, false, false));
    EXPECT_FALSE(fs::exists(dir / "a.mvqp"));
    EXPECT_TRUE(fs::exists(dir / "c.mvqp"));

    testsupport::DebugCapture debug;
    EXPECT_FALSE(RenameFSObjects(dir.path(), "c.mvqp", "b.mvqp", true, false, false));
    EXPECT_TRUE(debug.contains("[RenameFSObjects] Error: 0x800700B7. Source: RenameItem"));
    std::ifstream b(dir / "b.mvqp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "b") << "an existing name is never replaced";

    for (const char* bad : {"../c.mvqp", "sub/c.mvqp", "..", "."})
        EXPECT_FALSE(RenameFSObjects(dir.path(), "c.mvqp", bad, true, false, false)) << bad;
    EXPECT_FALSE(RenameFSObjects(dir.path(), "", "x", true, false, false));
    EXPECT_FALSE(RenameFSObjects(dir.path(), "c.mvqp", nullptr, true, false, false));
    EXPECT_TRUE(fs::exists(dir / "c.mvqp"));
}

TEST(DeleteFSObjects, MovesItemsToTheTrashOnlyWhenAllExist)
{
    testsupport::TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    fs::create_directories(dir / "photos" / "album");
    std::ofstream(dir / "photos" / "one.jpg") << "1";
    std::ofstream(dir / "photos" / "album" / "two.jpg") << "2";
    const fs::path items[] = {dir / "photos" / "one.jpg", dir / "photos" / "album", dir / "photos" / "missing.jpg"};

    {
        testsupport::DebugCapture debug;
        EXPECT_FALSE(DeleteFSObjects(items, 3));
        EXPECT_TRUE(debug.contains("Item: " + items[2].string()));
    }
    EXPECT_TRUE(fs::exists(items[0])) << "nothing moves when one item is bad";
    EXPECT_FALSE(DeleteFSObjects(nullptr, 1));
    EXPECT_FALSE(DeleteFSObjects(items, 0));

    ASSERT_TRUE(DeleteFSObjects(items, 2));
    EXPECT_FALSE(fs::exists(items[0]));
    EXPECT_FALSE(fs::exists(items[1]));
    EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "files" / "one.jpg")) << "deleted items can be restored";
    EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "files" / "album" / "two.jpg"));
}

class ShowInExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetSpawnHookForTesting([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return startSucceeds;
        });
    }
    void TearDown() override { platform::SetSpawnHookForTesting({}); }

    std::vector<std::vector<std::string>> started;
    bool startSucceeds = true;
};

TEST_F(ShowInExplorerTest, PassesThePathAsOneArgumentWhateverItHolds)
{
    testsupport::TempDir dir;
    const fs::path folder = dir / "my \"best\" $(photos); `x` -n";
    fs::create_directories(folder);
    const fs::path photo = folder / "a b\nc.jpg";
    std::ofstream(photo) << "x";

    EXPECT_EQ(ShowInExplorer(photo, false), 0);
    EXPECT_EQ(ShowInExplorer(folder, true), 0);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", folder.string()}));
    EXPECT_EQ(started[1], (std::vector<std::string>{"xdg-open", folder.string()}));
}

TEST_F(ShowInExplorerTest, RelativePathsBecomeAbsoluteAndFailuresAreReported)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "-rf");
    const auto previous = fs::current_path();
    fs::current_path(dir.path());
    const int shown = ShowInExplorer("-rf", true);
    fs::current_path(previous);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0][1], (dir / "-rf").string()) << "a path never reads as an option";

    EXPECT_EQ(ShowInExplorer(dir / "missing.jpg", false), 2);
    EXPECT_EQ(started.size(), 1u);
    startSucceeds = false;
    EXPECT_EQ(ShowInExplorer(dir.path(), true), 31);
}

} // namespace
