#include "platform/color/system_profiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <fstream>
#include <string>

#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

// Points the profile folders at a temporary tree for one test.
class ProfileFolders {
public:
    std::filesystem::path System() const { return root_.path() / "sys1" / "color" / "icc"; }
    std::filesystem::path User() const { return root_.path() / "home" / "icc"; }

private:
    testsupport::TempDir root_;
    ScopedEnv dirs_{"XDG_DATA_DIRS", (root_.path() / "sys1").string()};
    ScopedEnv home_{"XDG_DATA_HOME", (root_.path() / "home").string()};
};

void WriteProfile(const std::filesystem::path& path, cmsProfileClassSignature deviceClass)
{
    std::filesystem::create_directories(path.parent_path());
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsSetDeviceClass(profile, deviceClass);
    ASSERT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
}

std::vector<std::string> Names(const std::vector<std::filesystem::path>& paths)
{
    std::vector<std::string> names;
    for (const auto& path : paths)
        names.push_back(path.filename().string());
    return names;
}

} // namespace

TEST(SystemColorProfiles, MonitorFilterListsDisplayProfilesOfSystemThenUserFolders)
{
    ProfileFolders folders;
    WriteProfile(folders.System() / "b-display.icc", cmsSigDisplayClass);
    WriteProfile(folders.System() / "vendor" / "a-display.ICM", cmsSigDisplayClass);
    WriteProfile(folders.System() / "printer.icc", cmsSigOutputClass);
    WriteProfile(folders.User() / "mine.icc", cmsSigDisplayClass);
    WriteProfile(folders.User() / "not-a-profile-extension.txt", cmsSigDisplayClass);
    std::ofstream(folders.User() / "broken.icc") << "this is not an ICC profile";

    platform::ColorProfileFilter monitors{true, platform::kProfileClassMonitor};
    EXPECT_EQ(Names(platform::EnumColorProfiles(monitors)),
              (std::vector<std::string>{"b-display.icc", "a-display.ICM", "mine.icc"}));

    platform::ColorProfileFilter any;
    EXPECT_EQ(platform::EnumColorProfiles(any).size(), 4u);
    EXPECT_EQ(platform::ColorProfileFolders(), (std::vector<std::filesystem::path>{folders.System(), folders.User()}));
}

TEST(SystemColorProfiles, NoFoldersGiveNothing)
{
    ProfileFolders folders;
    EXPECT_TRUE(platform::ColorProfileFolders().empty());
    EXPECT_TRUE(platform::EnumColorProfiles({true, platform::kProfileClassMonitor}).empty());
}
