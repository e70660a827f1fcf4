// The console's code driven in-process: the lock, the module install and the folder helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "console/cl_cmd_line.h"
#include "console/installer.h"
#include "tests/console/console_test_support.h"

namespace {

using namespace consoletest;
using namespace std::chrono_literals;

// The console with its folders in a temporary tree and its messages kept.
class TestConsole : public CLrCmdLine {
public:
    explicit TestConsole(const fs::path& root) : root_(root)
    {
        m_lockTimeout = 50ms;
        m_out = &output;
    }
    void Init() override
    {
        m_programFolder = root_ / "prog";
        m_dataFolder = root_ / "data";
        m_hostFolder = root_ / "host";
        m_hostModulesFolder = m_hostFolder / "Modules";
    }
    int Run(std::vector<const char*> arguments)
    {
        arguments.insert(arguments.begin(), "MorvaneCL");
        return CLrCmdLine::Run(static_cast<int>(arguments.size()), arguments.data());
    }
    void SetModuleFolderName(const std::string& name) { m_moduleFolderName = name; }

    std::ostringstream output;

private:
    fs::path root_;
};

TEST(ConsoleRun, WaitsForTheUsersConsoleLockAndGivesUpWithOne)
{
    ConsoleWorld world;
    platform::NamedMutex otherRun;
    ASSERT_TRUE(otherRun.Create(kConsoleMutexName, true));
    ASSERT_TRUE(otherRun.Owned());

    TestConsole console(world.root.path());
    EXPECT_EQ(console.Run({"/i"}), 1);
    EXPECT_FALSE(fs::exists(world.data() / "appinfo.xml"));

    otherRun.Unlock();
    EXPECT_EQ(console.Run({"/i"}), 0);
    EXPECT_TRUE(fs::exists(world.data() / "appinfo.xml"));
    EXPECT_EQ(console.output.str(), "");
}

TEST(ConsoleRun, TheModuleInstallCopiesOnlyTheNamedFoldersPlainFiles)
{
    struct Case {
        std::string name;
        std::vector<std::string> copied;
    };
    const Case cases[] = {
        {"", {}},
        {"missing", {}},
        {"..", {}},
        {"module/..", {}},
        {"module", {"a.lua", "readonly.txt"}},
    };
    for (const auto& c : cases) {
        ConsoleWorld world;
        const fs::path program = world.root / "prog";
        WriteFile(program / "loose-file.txt", "never copied");
        WriteFile(program / "module" / "a.lua", "module code");
        WriteFile(program / "module" / "readonly.txt", "new");
        WriteFile(program / "module" / ".hidden", "skipped");
        WriteFile(program / "module" / "sub" / "b.lua", "skipped");
        const fs::path modules = world.root / "host" / "Modules";
        fs::create_directories(modules);
        if (c.name == "module") {
            WriteFile(modules / "module" / "readonly.txt", "old");
            fs::permissions(modules / "module" / "readonly.txt", fs::perms::owner_read);
        }

        TestConsole console(world.root.path());
        console.SetModuleFolderName(c.name);
        EXPECT_EQ(console.Run({"/insLR"}), 0) << c.name;

        std::vector<std::string> copied;
        for (const auto& entry : fs::recursive_directory_iterator(modules)) {
            if (entry.is_regular_file())
                copied.push_back(entry.path().filename().string());
        }
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(copied, c.copied) << c.name;
        if (c.name == "module") {
            EXPECT_EQ(ReadText(modules / "module" / "readonly.txt"), "new");
        }
    }
}

TEST(ConsoleFolders, ListingSkipsHiddenTreesAndNeverFollowsLinks)
{
    testsupport::TempDir dir;
    WriteFile(dir / "b.txt", "");
    WriteFile(dir / "a" / "inner.txt", "");
    WriteFile(dir / ".hidden" / "MV Morvane.8bf", "");
    WriteFile(dir / "outside" / "x.txt", "");
    fs::create_directories(dir / "c");
    fs::create_symlink(dir / "outside", dir / "c" / "link");

    std::vector<FOLDER_LIST_ENTRY> list;
    ListFolderFiles(dir / "c", list);
    ListFolderFiles(dir.path(), list);
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& entry : list)
        got.emplace_back(entry.path.lexically_relative(dir.path()).string(), entry.isFolder);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"c/link", false}, {"a", true}, {"b.txt", false}, {"c", true}, {"outside", true},
        {"a/inner.txt", false}, {"c/link", false}, {"outside/x.txt", false}};
    EXPECT_EQ(got, expected);
}

TEST(ConsoleFolders, UnderAFolderMeansWholeComponents)
{
    struct Case {
        const char* path;
        const char* folder;
        bool under;
    };
    const Case cases[] = {
        {"/opt/morvane", "/opt/morvane", true},
        {"/opt/morvane/", "/opt/morvane", true},
        {"/opt/morvane/plug-ins", "/opt/morvane/", true},
        {"/opt/morvane2", "/opt/morvane", false},
        {"/opt/morvane2/plug-ins", "/opt/morvane", false},
        {"/opt", "/opt/morvane", false},
        {"/opt/Morvane", "/opt/morvane", false},
        {"/opt/morvane/../other", "/opt/morvane", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameOrUnderFolder(c.path, c.folder), c.under) << c.path << " in " << c.folder;
}

} // namespace
