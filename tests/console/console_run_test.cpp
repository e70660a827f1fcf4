// The console's code driven in-process: the lock, the module install and the folder helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "console/cl_cmd_line.h"
#include "console/installer.h"
#include "tests/console/console_test_support.h"
#include "tests/support/other_user.h"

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
        m_err = &errors;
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
    // The batch options' check alone, as a run from the root makes it.
    int Check(const std::string& files, const std::string& preset, const std::string& outputFolder)
    {
        Init();
        m_startFolder = root_;
        m_outputFolder = outputFolder;
        try {
            CheckBatchOptions(files, preset);
        } catch (int code) {
            return code;
        }
        return kExitDone;
    }

    std::ostringstream output;
    std::ostringstream errors;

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

// A complete batch command line is checked against the disk: photos that cannot be read, a
// preset the program does not have, a file that is not a preset, nothing to process and an
// output folder that cannot take files each end the run with a status of their own and one
// line on the error stream; the folder is looked at first. Photos count by the list the
// batch's input list takes them by.
TEST(ConsoleRun, ABatchCommandLineIsCheckedAgainstTheDisk)
{
    ConsoleWorld world;
    const fs::path root = world.root.path();
    WriteFile(root / "data" / "presets" / "soft.mvqp", kPresetText);
    WriteFile(root / "data" / "presets" / "notes.mvqp", "some notes, not a preset");
    WriteFile(root / "elsewhere" / "mine.mvqp", kPresetText);
    WriteFile(root / "elsewhere" / "text.mvqp", "some notes, not a preset");
    WriteFile(root / "photos" / "a.jpg", "a photo by its name");
    WriteFile(root / "none" / ".hidden.jpg", "");
    WriteFile(root / "none" / "notes.txt", "");
    WriteFile(root / "heics" / "burst.heics", "");
    WriteFile(root / "heifs" / "burst.HEIFS", "");
    WriteFile(root / "unlisted" / "a.jpe", "");
    WriteFile(root / "unlisted" / "b.jfif", "");
    WriteFile(root / "unlisted" / "c.dib", "");
    fs::create_directories(root / "empty");
    fs::create_directories(root / "closed");
    WriteFile(root / "closed" / "b.jpg", "");
    fs::permissions(root / "closed", fs::perms::none);
    fs::create_directories(root / "locked");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool superuser = ::geteuid() == 0; // reads and writes every folder

    struct Case {
        std::string files, preset;
        int code;
        std::string error; // the start of the error line after "MorvaneCL: "
        std::string output = "out";
    };
    const std::string photos = (root / "photos").string();
    const std::string photo = (root / "photos" / "a.jpg").string();
    const Case cases[] = {
        {photos, "soft", kExitDone, ""},
        {photos, "soft.mvqp", kExitDone, ""},
        {photos, (root / "elsewhere" / "mine.mvqp").string(), kExitDone, ""},
        {photo, "soft", kExitDone, ""},
        {(root / "heics").string(), "soft", kExitDone, ""},
        {(root / "heifs").string(), "soft", kExitDone, ""},
        {(root / "heifs" / "burst.HEIFS").string(), "soft", kExitDone, ""},
        {photos, "soft", kExitDone, "", (root / "new" / "deeper").string()},
        {(root / "missing").string(), "NoSuchPreset", kExitPhotosUnread, "cannot read " + (root / "missing").string()},
        {(root / "closed").string(), "soft", superuser ? kExitDone : kExitPhotosUnread,
         superuser ? "" : "cannot read the folder " + (root / "closed").string()},
        {photos, "NoSuchPreset", kExitNoPreset, "no preset NoSuchPreset "},
        {photos, "mine", kExitNoPreset, "no preset mine "},
        {photos, (root / "elsewhere" / "gone.mvqp").string(), kExitNoPreset, "no preset "},
        {photos, "notes", kExitNotAPreset, (root / "data" / "presets" / "notes.mvqp").string() + " is not a preset"},
        {photos, (root / "elsewhere" / "text.mvqp").string(), kExitNotAPreset,
         (root / "elsewhere" / "text.mvqp").string() + " is not a preset"},
        {(root / "empty").string(), "soft", kExitNoPhoto, "no photo to process in " + (root / "empty").string()},
        {(root / "none").string(), "soft", kExitNoPhoto, "no photo to process in "},
        {(root / "none" / "notes.txt").string(), "soft", kExitNoPhoto, "no photo to process in "},
        {(root / "unlisted").string(), "soft", kExitNoPhoto, "no photo to process in "},
        {(root / "unlisted" / "a.jpe").string(), "soft", kExitNoPhoto, "no photo to process in "},
        {photos, "soft", kExitOutputRefused,
         "cannot write to the output folder " + photo + ": " + photo + " is not a folder", photo},
        {photos, "soft", kExitOutputRefused, "cannot write to the output folder " + photo + "/out: Not a directory",
         photo + "/out"},
        {photos, "soft", superuser ? kExitDone : kExitOutputRefused,
         superuser ? "" : "cannot write to the output folder " + (root / "locked" / "out").string() + ": ",
         (root / "locked" / "out").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files + " with " + c.preset + " into " + c.output);
        TestConsole console(root);
        EXPECT_EQ(console.Run({"/f", c.files.c_str(), "/p", c.preset.c_str(), "/o", c.output.c_str()}), c.code);
        EXPECT_EQ(console.output.str(), "");
        const std::string errors = console.errors.str();
        if (c.error.empty()) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_TRUE(errors.starts_with("MorvaneCL: " + c.error)) << errors;
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        }
        EXPECT_FALSE(fs::exists(root / "prog" / "out"));
        EXPECT_FALSE(fs::exists(root / "new"));
    }
    fs::permissions(root / "closed", fs::perms::owner_all);
}

// The tests run as the superuser, who writes every folder: a user who may not write the output
// folder, or the folder above a missing one, is refused.
TEST(ConsoleRun, AnOutputFolderTheUserMayNotWriteIsRefused)
{
    ConsoleWorld world;
    const fs::path root = world.root.path();
    fs::permissions(root, fs::perms::all);
    WriteFile(root / "data" / "presets" / "soft.mvqp", kPresetText);
    WriteFile(root / "photos" / "a.jpg", "a photo by its name");
    fs::create_directories(root / "theirs");
    fs::create_directories(root / "open");
    fs::permissions(root / "open", fs::perms::all);

    struct Case {
        fs::path output;
        int code;
    };
    const Case cases[] = {
        {root / "theirs", kExitOutputRefused},
        {root / "theirs" / "out", kExitOutputRefused},
        {root / "open", kExitDone},
        {root / "open" / "out", kExitDone},
    };
    for (const auto& c : cases) {
        TestConsole console(root);
        const int code = testsupport::RunInChild(
            [&] { return console.Check((root / "photos").string(), "soft", c.output.string()); }, testsupport::kNobody,
            testsupport::kNoGroup);
        EXPECT_EQ(code, c.code) << c.output;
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
