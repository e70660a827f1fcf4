#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/console/console_test_support.h"

namespace {

using namespace consoletest;

std::string InstallLine(const fs::path& folder)
{
    return "Install PS plugins to folder: " + folder.string() + "\n";
}

bool IsLink(const fs::path& path)
{
    return fs::is_symlink(fs::symlink_status(path));
}

TEST(ConsoleInstall, CopiesOrLinksThePluginAndWritesTheAppInfo)
{
    struct Case {
        const char* option;
        bool helper;
        bool links;
    };
    for (const Case c : {Case{"/insPSf", true, false}, Case{"/insPS", false, true}, Case{"/insPSshort", true, true}}) {
        ConsoleWorld world;
        const fs::path program = world.MakeProgramFolder(true, c.helper);
        const fs::path target = world.root / "plug-ins";
        fs::create_directories(target);

        const auto result = world.Run(program / "MorvaneCL", {c.option, target.string() + "/"});
        ASSERT_EQ(result.code, 0) << c.option << "\n" << result.output;
        EXPECT_EQ(result.output, InstallLine(target.string() + "/"));

        const fs::path filter = target / "MV Morvane.8bf";
        EXPECT_EQ(IsLink(filter), c.links) << c.option;
        if (c.links) {
            EXPECT_EQ(fs::read_symlink(filter), program / "MV Morvane.8bf");
        }
        EXPECT_EQ(ReadText(filter), "filter build 2");
        EXPECT_EQ(fs::exists(target / "MV Morvane Helper.8bi"), c.helper) << c.option;

        const std::string appInfo = ReadText(world.data() / "appinfo.xml");
        const auto path = appInfo.find("<path>" + program.string() + "</path>");
        const auto version = appInfo.find("<version>5.2</version>");
        ASSERT_NE(path, std::string::npos) << appInfo;
        ASSERT_NE(version, std::string::npos) << appInfo;
        EXPECT_LT(path, version) << "path comes first";
        EXPECT_NE(appInfo.find("<appinfo>"), std::string::npos);
    }
}

TEST(ConsoleInstall, ASecondInstallMovesTheEarlierCopiesToTheTrash)
{
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder();
    const fs::path target = world.root / "plug-ins";
    fs::create_directories(target);
    ASSERT_EQ(world.Run(program / "MorvaneCL", {"/insPSf", target.string()}).code, 0);
    WriteFile(target / "MV Morvane.8bf", "filter build 1");
    WriteFile(target / "older" / "MV Morvane.lnk", "an older shortcut");
    WriteFile(target / "MV Morvane notes.txt", "the user's own");
    WriteFile(target / ".cache" / "MV Morvane.8bf", "hidden: never looked at");

    const auto result = world.Run(program / "MorvaneCL", {"/insPS", target.string()});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(ReadText(world.trash() / "MV Morvane.8bf"), "filter build 1") << "the earlier copy can be restored";
    EXPECT_EQ(ReadText(world.trash() / "MV Morvane.lnk"), "an older shortcut");
    EXPECT_TRUE(IsLink(target / "MV Morvane.8bf"));
    EXPECT_FALSE(fs::exists(target / "older" / "MV Morvane.lnk"));
    EXPECT_EQ(ReadText(target / "MV Morvane notes.txt"), "the user's own");
    EXPECT_TRUE(fs::exists(target / ".cache" / "MV Morvane.8bf"));
}

TEST(ConsoleInstall, AFolderNamedAfterTheProductKeepsTheUsersFiles)
{
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder();
    const fs::path target = world.root / "MV Morvane plug-ins";
    WriteFile(target / "portrait.jpg", "a photo");
    WriteFile(target / "MV Morvane" / "settings.txt", "the user's settings");

    const auto result = world.Run(program / "MorvaneCL", {"/insPSf", target.string()});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(ReadText(target / "portrait.jpg"), "a photo");
    EXPECT_EQ(ReadText(target / "MV Morvane" / "settings.txt"), "the user's settings");
    EXPECT_FALSE(fs::exists(world.trash()));
    EXPECT_TRUE(fs::is_regular_file(target / "MV Morvane.8bf"));
}

TEST(ConsoleInstall, TheTargetMustExistAndLieOutsideTheProgramFolder)
{
    struct Case {
        std::string folder;
        int code;
        const char* message;
    };
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder();
    fs::create_directories(program / "plug-ins");
    fs::create_directories(world.root / "prog2");
    fs::create_symlink(program / "plug-ins", world.root / "link-into-program");
    WriteFile(world.root / "a-file", "x");
    const Case cases[] = {
        {(program / "plug-ins").string(), 1, "Illegal folder!\n"},
        {program.string(), 1, "Illegal folder!\n"},
        {program.string() + "/", 1, "Illegal folder!\n"},
        {(program / "plug-ins" / ".." / "..").string() + "/prog/plug-ins", 1, "Illegal folder!\n"},
        {(world.root / "link-into-program").string(), 1, "Illegal folder!\n"},
        {(world.root / "prog2").string(), 0, ""},
        {(world.root / "missing").string(), 1, "Target folder doesn't exist!\n"},
        {(world.root / "a-file").string(), 1, "Target folder doesn't exist!\n"},
    };
    for (const auto& c : cases) {
        const auto result = world.Run(program / "MorvaneCL", {"/insPSf", c.folder});
        EXPECT_EQ(result.code, c.code) << c.folder;
        EXPECT_EQ(result.output, InstallLine(c.folder) + c.message) << c.folder;
    }
    EXPECT_FALSE(fs::exists(program / "plug-ins" / "MV Morvane.8bf"));
    EXPECT_TRUE(fs::exists(world.root / "prog2" / "MV Morvane.8bf")) << "a sibling folder is fine";
}

TEST(ConsoleInstall, ARelativeFolderIsTheCallersNotTheProgramsFolder)
{
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder();
    fs::create_directories(world.root / "work" / "plug-ins");
    fs::create_directories(program / "plug-ins");

    const auto previous = fs::current_path();
    fs::current_path(world.root / "work");
    const auto result = world.Run(program / "MorvaneCL", {"/insPSf", "plug-ins"});
    fs::current_path(previous);
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_TRUE(fs::exists(world.root / "work" / "plug-ins" / "MV Morvane.8bf"));
    EXPECT_FALSE(fs::exists(program / "plug-ins" / "MV Morvane.8bf"));
}

TEST(ConsoleInstall, WithoutAFolderEveryListedHostFolderGetsThePlugin)
{
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder();
    const fs::path first = world.root / "host 2" / "Plug-ins";
    const fs::path second = world.root / "host 1" / "Plug-ins";
    const fs::path tooLong = world.root / std::string(150, 'a') / std::string(150, 'b');
    for (const auto& folder : {first, second, tooLong})
        fs::create_directories(folder);
    ASSERT_GT(tooLong.string().size(), 300u);

    platform::SetRegistryFolder(platform::RegistryRoot::LocalMachine, world.machine());
    const std::pair<const char*, fs::path> versions[] = {{"2.0", first}, {"1.0", second}, {"3.0", tooLong}};
    for (const auto& [version, folder] : versions) {
        platform::RegistryKey key;
        ASSERT_TRUE(key.Create(platform::RegistryRoot::LocalMachine, std::string("SOFTWARE\\FilterHost\\") + version));
        ASSERT_TRUE(key.SetString("PluginPath", folder.string()));
    }
    platform::RegistryKey withoutValue;
    ASSERT_TRUE(withoutValue.Create(platform::RegistryRoot::LocalMachine, "SOFTWARE\\FilterHost\\4.0"));
    platform::SetRegistryFolder(platform::RegistryRoot::LocalMachine, {});

    const auto result = world.Run(program / "MorvaneCL", {"/insPS"});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(result.output, InstallLine(first) + InstallLine(second)) << "in the store's order, the long value left out";
    EXPECT_TRUE(IsLink(first / "MV Morvane.8bf"));
    EXPECT_TRUE(IsLink(second / "MV Morvane.8bf"));
    EXPECT_FALSE(fs::exists(tooLong / "MV Morvane.8bf"));
}

TEST(ConsoleInstall, WithoutTheHostKeyNothingIsInstalled)
{
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder();
    const auto result = world.Run(program / "MorvaneCL", {"/insPSf"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(fs::exists(world.data() / "appinfo.xml"));
}

TEST(ConsoleInstall, AMissingFilterFailsAndKeepsTheEarlierInstall)
{
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder(false, true);
    const fs::path target = world.root / "plug-ins";
    WriteFile(target / "MV Morvane.8bf", "filter build 1");

    const auto result = world.Run(program / "MorvaneCL", {"/insPSf", target.string()});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.output,
              InstallLine(target) + "Error! Filter file doesn't exist: " + (program / "MV Morvane.8bf").string() + "\n");
    EXPECT_EQ(ReadText(target / "MV Morvane.8bf"), "filter build 1");
    EXPECT_FALSE(fs::exists(target / "MV Morvane Helper.8bi"));
}

TEST(ConsoleInstall, AnUnwritableAppInfoEndsTheRunBeforeAnyInstall)
{
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder();
    const fs::path target = world.root / "plug-ins";
    fs::create_directories(target);
    fs::create_directories(world.data() / "appinfo.xml"); // a folder where the file should be

    const auto result = world.Run(program / "MorvaneCL", {"/insPSf", target.string()});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.output, "Error! Failed write file: " + (world.data() / "appinfo.xml").string() + "\n");
    EXPECT_FALSE(fs::exists(target / "MV Morvane.8bf"));
}

TEST(ConsoleInstall, TheDataFolderIsCreatedAndTheProgramFolderFollowsLinks)
{
    ConsoleWorld world;
    const fs::path program = world.MakeProgramFolder();
    fs::create_directories(world.root / "bin");
    fs::create_symlink(program / "MorvaneCL", world.root / "bin" / "MorvaneCL");
    ScopedEnv nested("MORVANE_DATA_DIR", (world.root / "new" / "data").string());

    ASSERT_EQ(world.Run(world.root / "bin" / "MorvaneCL", {"/i"}).code, 0);
    const std::string appInfo = ReadText(world.root / "new" / "data" / "appinfo.xml");
    EXPECT_NE(appInfo.find("<path>" + program.string() + "</path>"), std::string::npos) << appInfo;
}

TEST(ConsoleInstall, TheHostModuleFoldersAreMadeOnlyWhereTheHostIs)
{
    ConsoleWorld world;
    ASSERT_EQ(world.RunBuilt({"/insLR"}).code, 0);
    EXPECT_FALSE(fs::exists(world.share() / "CatalogHost"));

    fs::create_directories(world.share() / "CatalogHost");
    ASSERT_EQ(world.RunBuilt({"/insLR"}).code, 0);
    EXPECT_TRUE(fs::is_directory(world.share() / "CatalogHost" / "Modules"));
    EXPECT_TRUE(fs::is_directory(world.share() / "CatalogHost" / "External Editor Presets"));
    EXPECT_EQ(fs::directory_iterator(world.share() / "CatalogHost" / "Modules"), fs::directory_iterator())
        << "no module folder name: nothing is copied";
}

} // namespace
