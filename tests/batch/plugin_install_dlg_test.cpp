// The plug-in install dialog: which folders it accepts, when it asks for administrator rights,
// the console run it starts, and the message its exit code gives.
#include "batch/plugin_install_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/registry/registry.h"
#include "platform/shell/launch.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"

namespace {

namespace fs = std::filesystem;
using CVCTRL::CPluginInstallDlg;

class RecordingDlg : public CPluginInstallDlg {
public:
    void ShowResult(const std::string& text) override { results.push_back(text); }
    std::vector<std::string> results;
};

struct ConsoleRun {
    std::vector<std::string> argv;
    bool elevated = false;
};

class PluginInstallDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        root = fs::path(::testing::TempDir()) / "plugin_install";
        fs::remove_all(root);
        program = root / "Morvane";
        fs::create_directories(program);
        fs::create_directories(root / "Morvane2");
        fs::create_directories(root / "host" / "plug-ins");
        std::ofstream(root / "file.txt") << "x";
        platform::SetRegistryFolder(platform::RegistryRoot::LocalMachine, root / "machine");
        localization::dictionary& texts = localization::GetDictionary();
        texts["IDS_MSG_INSTALL_PLUGIN_SUCCESS"] = "installed";
        texts["IDS_MSG_INSTALL_PLUGIN_FAIL"] = "failed";
        platform::SetRunHookForTesting([this](const std::vector<std::string>& argv, bool elevated) {
            runs.push_back({argv, elevated});
            return exitCode;
        });
    }
    void TearDown() override
    {
        platform::SetRunHookForTesting({});
        platform::appkit::SetModalIdleHook({});
        platform::SetRegistryFolder(platform::RegistryRoot::LocalMachine, {});
        platform::appkit::PumpPendingMessages();
    }
    void SetPolicy(std::uint32_t value)
    {
        platform::RegistryKey key;
        ASSERT_TRUE(key.Create(platform::RegistryRoot::LocalMachine, "SOFTWARE\\Policies\\System"));
        ASSERT_TRUE(key.SetDword("EnableLUA", value));
    }
    // Shows the dialog and runs `script` on it once it is up, then closes it.
    void Show(RecordingDlg& dialog, const std::function<void(RecordingDlg&)>& script)
    {
        dialog.programFolder = program;
        dialog.programPath = program / "Morvane";
        bool done = false;
        platform::appkit::SetModalIdleHook([&](HWND) {
            if (done)
                return;
            done = true;
            script(dialog);
            dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        platform::appkit::SetModalIdleHook({});
        ASSERT_TRUE(done);
    }
    static bool InstallEnabled(RecordingDlg& dialog) { return platform::IsWindowEnabled(dialog.installButton.m_hWnd); }

    fs::path root, program;
    std::vector<ConsoleRun> runs;
    std::optional<int> exitCode = 0;
};

TEST_F(PluginInstallDlg, AcceptsOnlyExistingFoldersOutsideTheProgramFolder)
{
    const struct {
        std::string typed;
        bool usable;
        std::string kept;
    } cases[] = {
        {(root / "host" / "plug-ins").string() + "/", true, (root / "host" / "plug-ins").string()},
        {(root / "Morvane2").string(), true, (root / "Morvane2").string()},
        {program.string(), false, program.string()},
        {(program / "plug-ins" / "..").string(), false, (program / "plug-ins" / "..").string()},
        {(root / "missing").string(), false, (root / "missing").string()},
        {(root / "file.txt").string(), false, (root / "file.txt").string()},
        {"", false, ""},
        {"/", true, "/"},
    };
    RecordingDlg dialog;
    Show(dialog, [&](RecordingDlg& d) {
        for (const auto& c : cases) {
            d.folderEdit.SetWindowText(c.typed);
            EXPECT_EQ(InstallEnabled(d), c.usable) << c.typed;
            EXPECT_EQ(d.folder, c.kept) << c.typed;
        }
    });
}

TEST_F(PluginInstallDlg, AsksForRightsOnlyForAProtectedFolderUnderThePolicyAsAUser)
{
    // /proc takes no new files, whoever asks; the temporary folder takes them.
    const struct {
        const char* folder;
        std::optional<std::uint32_t> policy;
        bool administrator;
        int elevate;
    } cases[] = {
        {"/proc", 1, false, 1},
        {"/proc", std::nullopt, false, 1}, // an unset policy is on
        {"/proc", 0, false, 0},
        {"/proc", 1, true, 0},
        {"", 1, false, 0}, // the temporary folder: writable
    };
    for (const auto& c : cases) {
        if (c.policy)
            SetPolicy(*c.policy);
        else
            fs::remove_all(root / "machine");
        RecordingDlg dialog;
        dialog.isAdministrator = [&] { return c.administrator; };
        dialog.folder = *c.folder ? c.folder : (root / "host" / "plug-ins").string();
        Show(dialog, [&](RecordingDlg& d) {
            EXPECT_EQ(d.elevate, c.elevate) << c.folder;
            d.OnInstall();
        });
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().elevated, c.elevate == 1) << c.folder;
    }
}

TEST_F(PluginInstallDlg, RunsTheConsoleBesideTheProgramAndReportsItsExitCode)
{
    const fs::path target = root / "host" / "plug-ins";
    const struct {
        bool shortcut;
        std::optional<int> exit;
        const char* option;
        const char* message;
    } cases[] = {
        {true, 0, "/insPS", "installed"},
        {false, 0, "/insPSf", "installed"},
        {true, 1, "/insPS", "failed"},
        {true, std::nullopt, "/insPS", "failed"}, // could not be started
    };
    for (const auto& c : cases) {
        exitCode = c.exit;
        runs.clear();
        RecordingDlg dialog;
        dialog.folder = target.string();
        Show(dialog, [&](RecordingDlg& d) {
            // The box starts ticked; clearing it installs copies.
            EXPECT_EQ(d.shortcutCheck.GetCheck(), BST_CHECKED);
            if (!c.shortcut)
                d.shortcutCheck.SendMessage(BM_CLICK);
            d.installButton.SendMessage(BM_CLICK);
        });
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].argv, (std::vector<std::string>{(program / "MorvaneCL").string(), c.option, target.string()}));
        EXPECT_EQ(dialog.results, std::vector<std::string>{c.message});
        EXPECT_EQ(dialog.createShortcuts, c.shortcut ? 1 : 0);
    }
}

TEST_F(PluginInstallDlg, AFolderThatWentAwayFailsWithoutRunningTheConsole)
{
    RecordingDlg dialog;
    dialog.folder = (root / "host" / "plug-ins").string();
    Show(dialog, [&](RecordingDlg& d) {
        fs::remove_all(root / "host");
        d.OnInstall();
    });
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(dialog.results, std::vector<std::string>{"failed"});
}

TEST(PluginInstallConsole, IsTheProgramsNameWithCLBeforeItsExtension)
{
    EXPECT_EQ(CPluginInstallDlg::ConsolePath("/opt/v1.2/Morvane"), fs::path("/opt/v1.2/MorvaneCL"));
    EXPECT_EQ(CPluginInstallDlg::ConsolePath("/opt/app/Morvane.bin"), fs::path("/opt/app/MorvaneCL.bin"));
}

} // namespace
