// The application object headless, in a temporary data and program folder (with the English
// texts the build installs), a temporary user profile and lock folder: folders, the settings
// file, start-up and shut-down with a stand-in main window, the single-instance lock, the
// recent files, the caption, the command line, the accelerators of every step and mode, and
// the toggle commands.
#include "app/morvane_app.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>
#include <vector>

#include "app/batch_features.h"
#include "foundation/crash_handler.h"
#include "foundation/dictionary.h"
#include "foundation/process_objects.h"
#include "imagefile/exiftool_driver.h"
#include "imagefile/program_paths.h"
#include "foundation/xml_file.h"
#include "platform/appkit/wnd.h"
#include "platform/ipc/named_mutex.h"
#include "platform/registry/registry.h"
#include "platform/registry/user_profile.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/app/app_run_fixture.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "uiframework/ui_metrics.h"

namespace {

namespace fs = std::filesystem;

// The least main window: a top-level "PanelHost" window that records the commands it gets
// and ends the loop when asked to close.
class StandInMainWindow : public platform::appkit::CWnd, public IMainWindow {
public:
    platform::appkit::CWnd* GetWnd() override { return this; }
    bool CreateMainWnd(const RECT& rect, const std::string& title, HWND owner) override
    {
        return platform::appkit::RegisterWndClass("PanelHost", 0, IDC_ARROW) &&
               CreateEx(0, "PanelHost", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, owner, 0);
    }
    void SetEmpty(bool) override {}
    void UpdateButtons() override {}
    void FitThumbsToFaceCount() override {}
    int GetDisplayLayout() override { return layout; }
    void SetDisplayLayout(int value) override
    {
        layout = value;
        ++layoutChanges;
    }
    bool HasZoomableView() override { return true; }
    void SetViewZoom(int mode) override { zooms.push_back(mode); }
    void ZoomViewStep(bool in) override { zooms.push_back(in ? 10 : 11); }
    CVCTRL::CImageWnd* GetAfterView() override { return nullptr; }
    CVCTRL::CImageWnd* GetBeforeView() override { return nullptr; }
    bool SetImages(CImageDataInfo*, const CImageDataInfo*, const CImageDataInfo*, const CImageDataInfo*) override
    {
        return false;
    }
    void ClearImages() override {}
    void SetPreviewFunction(CVCTRL::ImageWndPreviewFunc) override {}
    ~StandInMainWindow() override { DestroyWindow(); }

    inline static std::vector<UINT> commands;
    int layout = 0;
    int layoutChanges = 0;
    std::vector<int> zooms;

    // Messages that allocate wParam bytes on the window thread, and that only say they came.
    static constexpr UINT kAllocate = WM_USER + 50;
    static constexpr UINT kAfter = WM_USER + 51;
    inline static std::vector<UINT> handled;
    inline static char* volatile allocated = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kAllocate) {
            auto block = std::make_unique<char[]>(static_cast<std::size_t>(wParam));
            allocated = block.get();
            handled.push_back(message);
            return 0;
        }
        if (message == kAfter) {
            handled.push_back(message);
            return 0;
        }
        if (message == WM_COMMAND)
            commands.push_back(static_cast<UINT>(wParam));
        if (message == WM_CLOSE) {
            platform::PostQuitMessage(0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

using apprun::TestApp;

// The started application with the stand-in main window.
class MorvaneApp : public apprun::AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        if (HasFatalFailure())
            return;
        CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<StandInMainWindow>(); });
        StandInMainWindow::commands.clear();
    }
    // A full run: start-up, the loop until the main window's close request, shut-down.
    int Run(TestApp& app)
    {
        if (!app.InitInstance())
            return app.ExitInstance();
        platform::PostMessage(app.GetMainHwnd(), WM_CLOSE, 0, 0);
        return app.Run();
    }

    static std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }
};

TEST_F(MorvaneApp, FoldersAreMadeUnderTheDataFolderAndTheProgramFolderIsCurrent)
{
    auto app = MakeApp();
    app->SetupFolders();
    EXPECT_EQ(app->m_dataFolder, dataFolder());
    EXPECT_EQ(app->m_userDataFolder, dataFolder());
    for (const char* folder : {"temp", "cache", "presets", "BatchPresets"})
        EXPECT_TRUE(fs::is_directory(dataFolder() / folder)) << folder;
    EXPECT_EQ(app->m_settingsPath, dataFolder() / "settings.xml");
    EXPECT_EQ(app->m_configsPath, dataFolder() / "configs.xml");
    EXPECT_EQ(app->m_crashDumpPath, dataFolder() / "crash.dmp");
    EXPECT_EQ(app->m_batchSettingsPath, dataFolder() / "batch.xml");
    EXPECT_EQ(app->m_dictFolder, programFolder() / "dict");
    EXPECT_EQ(app->m_presetExtension, ".mvqp");
    EXPECT_EQ(fs::current_path(), programFolder());
    EXPECT_EQ(CVCTRL::GetProcessTempFolder(), dataFolder() / "temp");
}

TEST_F(MorvaneApp, InstalledDefaultSettingsAreCopiedOnlyWhenTheUserHasNone)
{
    struct Case {
        bool installed;
        bool userFile;
        std::string expected; // the user's settings afterwards; empty: none
    };
    const Case cases[] = {
        {true, false, "installed"},
        {true, true, "user"},
        {false, false, ""},
        {false, true, "user"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dataFolder());
        fs::remove(programFolder() / "settings.xml");
        fs::create_directories(dataFolder());
        if (c.installed)
            WriteText(programFolder() / "settings.xml", "installed");
        if (c.userFile)
            WriteText(dataFolder() / "settings.xml", "user");
        auto app = MakeApp();
        app->SetupFolders();
        const bool exists = fs::exists(dataFolder() / "settings.xml");
        EXPECT_EQ(exists, !c.expected.empty()) << c.installed << c.userFile;
        if (exists) {
            EXPECT_EQ(ReadText(dataFolder() / "settings.xml"), c.expected) << c.installed << c.userFile;
        }
    }
}

TEST_F(MorvaneApp, SettingsAreReadScrambledOrPlainAndWrittenScrambled)
{
    const std::string plain = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><start_times>4</start_times>"
                              "<display_mode>ubda</display_mode><bottom_panel_height>500</bottom_panel_height>"
                              "</settings>";
    struct Case {
        const char* name;
        std::string content; // "scrambled": the plain file as the program writes it
        int launchCount;
        int displayMode;
        int panelHeight;
    };
    const Case cases[] = {
        {"plain", plain, 5, 2, 200},
        {"scrambled", "scrambled", 5, 2, 200},
        {"missing", "", 1, 0, 120},
        {"malformed", "<settings><start_times>4</start", 1, 0, 120},
        {"largest count", "<settings><start_times>2147483647</start_times></settings>", 2147483647, 0, 120},
        {"count not a number", "<settings><start_times>many</start_times></settings>", 1, 0, 120},
    };
    for (const Case& c : cases) {
        auto app = MakeApp();
        app->SetupFolders();
        fs::remove(app->m_settingsPath);
        if (c.content == "scrambled") {
            TiXmlDocument document;
            document.Parse(plain.c_str());
            ASSERT_TRUE(SaveXmlElementToFileEx(app->m_settingsPath, document.RootElement(), true));
        } else if (!c.content.empty()) {
            WriteText(app->m_settingsPath, c.content);
        }
        ASSERT_TRUE(app->LoadSettings());
        EXPECT_EQ(app->m_launchCount, c.launchCount) << c.name;
        EXPECT_EQ(app->m_displayMode, c.displayMode) << c.name;
        EXPECT_EQ(app->m_bottomPanelHeight, c.panelHeight) << c.name;
        EXPECT_EQ(app->m_settingsLoaded, 1) << c.name;
        ASSERT_TRUE(app->SaveSettings());
        EXPECT_EQ(ReadText(app->m_settingsPath).substr(0, 4), std::string("enc\0", 4)) << c.name;
        // The next start reads what this one wrote.
        auto next = MakeApp();
        next->SetupFolders();
        next->LoadSettings();
        EXPECT_EQ(next->m_launchCount, std::min<long long>(c.launchCount + 1ll, 2147483647)) << c.name;
        EXPECT_EQ(next->m_displayMode, c.displayMode) << c.name;
        EXPECT_EQ(next->m_prevLaunch, app->m_now) << c.name;
    }
}

TEST_F(MorvaneApp, AFirstStartCountsAsThirtyDaysAway)
{
    auto app = MakeApp();
    app->SetupFolders();
    app->LoadSettings();
    EXPECT_EQ(app->GetDaysSincePrevLaunch(), 30);
}

TEST_F(MorvaneApp, ThePlacementIsFittedIntoTheWorkAreaOfItsMonitor)
{
    platform::MonitorDescription left{"left", {0, 0, 1600, 1000}, {0, 0, 1600, 960}, true, 96, ""};
    platform::MonitorDescription right{"right", {1600, 0, 2880, 1024}, {1600, 0, 2880, 1024}, false, 96, ""};
    platform::SetMonitors({left, right});
    const RECT middleHalf{400, 250, 1200, 750};
    struct Case {
        const char* name;
        const char* element;
        RECT placement;
        int maximized;
    };
    const Case cases[] = {
        {"inside", "x='100' y='50' width='800' height='600' maximized='0'", {100, 50, 900, 650}, 0},
        {"no maximized attribute", "x='100' y='50' width='800' height='600'", {100, 50, 900, 650}, 1},
        {"maximized not a number", "x='100' y='50' width='800' height='600' maximized='yes'", {100, 50, 900, 650}, 1},
        {"on the second monitor", "x='1700' y='10' width='600' height='400' maximized='0'", {1700, 10, 2300, 410}, 0},
        {"wider than the work area", "x='-50' y='0' width='2000' height='500' maximized='0'", {0, 0, 1600, 500}, 0},
        {"below the work area's edge", "x='100' y='800' width='400' height='300' maximized='0'", {100, 660, 500, 960}, 0},
        {"left of the screen", "x='-300' y='100' width='400' height='300' maximized='0'", {0, 100, 400, 400}, 0},
        {"on a monitor gone", "x='5000' y='3000' width='400' height='300' maximized='0'", middleHalf, 0},
        {"no size", "x='100' y='100' width='0' height='300' maximized='0'", middleHalf, 0},
    };
    for (const Case& c : cases) {
        auto app = MakeApp();
        app->SetupFolders();
        WriteText(app->m_settingsPath, std::string("<settings><mainwnd_rect ") + c.element + "/></settings>");
        app->LoadSettings();
        EXPECT_EQ(app->m_mainWndRect, c.placement) << c.name;
        EXPECT_EQ(app->m_mainWndMaximized, c.maximized) << c.name;
    }
}

TEST_F(MorvaneApp, ProgramKeysSurviveASaveAndALoad)
{
    constexpr const char* kPresetId = "6A0F3C1E-2B7D-4E55-9C1A-8D2F4B6E7A90";
    auto app = MakeApp();
    app->SetupFolders();
    const fs::path existing = dir.path();
    WriteText(app->m_settingsPath,
              "<settings><last_open_path>" + existing.string() +
                  "</last_open_path><save_format>png</save_format><save_quality>0</save_quality>"
                  "<save_compression>lzw</save_compression><save_bit_depth>16</save_bit_depth>"
                  "<save_filename_prefix>pre_</save_filename_prefix><save_remove_metadata>300</save_remove_metadata>"
                  "<save_dont_ask_overwrite>1</save_dont_ask_overwrite>"
                  "<save_dont_ask_png_metadata_loss>1</save_dont_ask_png_metadata_loss><display_mode>Lbra</display_mode>"
                  "<bottom_panel_height>10</bottom_panel_height><bottom_panel_dock>0</bottom_panel_dock>"
                  "<crop_custom_ratios><ratio>3:2</ratio><ratio>0:1</ratio><ratio>16</ratio><ratio>5:4</ratio>"
                  "</crop_custom_ratios><default_preset>" + std::string(kPresetId) + "</default_preset>"
                  "<tool_options><skin_brush><brush><size>150</size><auto_mask>0</auto_mask></brush>"
                  "<eraser><flow>0</flow></eraser></skin_brush></tool_options></settings>");
    WriteText(app->m_batchSettingsPath, "<batch><output>here</output></batch>");
    // The default preset names a preset of the presets folder, which is read first.
    WriteText(app->m_presetsFolder / "soft.mvqp",
              "<mv_morvane_preset><id>" + std::string(kPresetId) +
                  "</id><version>3</version><category>1</category></mv_morvane_preset>");
    UniqueID presetId;
    ASSERT_TRUE(presetId.FromString(kPresetId));
    app->LoadPresets();
    app->LoadSettings();
    EXPECT_TRUE(app->defaultPresetId == presetId);
    EXPECT_EQ(app->m_lastOpenFolder, existing);
    EXPECT_TRUE(app->m_saveOptions.container == GUID_ContainerFormatPng);
    EXPECT_EQ(app->m_saveOptions.quality, 1);
    EXPECT_EQ(app->m_saveOptions.compression, 1);
    EXPECT_TRUE(app->m_saveOptions.sixteenBit);
    EXPECT_EQ(app->m_saveOptions.prefix, "pre_");
    EXPECT_EQ(app->m_saveOptions.removeMetadata, 255);
    EXPECT_EQ(app->m_saveColorSpace, "sRGB IEC61966-2.1");
    EXPECT_EQ(app->m_dontAskOverwrite, 1);
    EXPECT_EQ(app->m_dontAskPngMetadataLoss, 1);
    EXPECT_EQ(app->m_displayMode, 0) << "the mode names are compared exactly";
    EXPECT_EQ(app->m_bottomPanelHeight, 120);
    EXPECT_EQ(app->m_bottomPanelDock, 0);
    const std::vector<std::pair<double, double>> ratios{{5, 4}, {3, 2}};
    EXPECT_EQ(app->m_cropRatios, ratios);
    EXPECT_EQ(app->m_browserFolders, std::vector<std::string>{existing.string()});
    EXPECT_EQ(app->m_brushSets[0], (PAIR_BRUSH_SETTINGS{100, 100, 100, 100, 0, 0}));
    EXPECT_EQ(app->m_brushSets[1], (PAIR_BRUSH_SETTINGS{20, 100, 1, 100, 1, 1}));
    ASSERT_TRUE(app->m_batchSettings);
    EXPECT_STREQ(app->m_batchSettings->Value(), "batch");

    app->SaveSettings();
    auto next = MakeApp();
    next->SetupFolders();
    next->LoadPresets();
    next->LoadSettings();
    EXPECT_EQ(next->m_cropRatios, ratios) << "the custom ratios keep their order";
    EXPECT_TRUE(next->m_saveOptions.container == GUID_ContainerFormatPng);
    EXPECT_EQ(next->m_saveOptions.prefix, "pre_");
    EXPECT_EQ(next->m_brushSets, app->m_brushSets);
    EXPECT_TRUE(next->defaultPresetId == presetId) << "the default preset is kept";
    EXPECT_EQ(next->m_browserFolders, app->m_browserFolders);
}

// A custom crop ratio is taken as the file's six decimals hold it: a side that rounds to 0
// there, or that no float holds, is no ratio, and two sides that round alike are one ratio.
// What is read is what the next save writes.
TEST_F(MorvaneApp, CustomCropRatiosAreReadAsTheSettingsFileKeepsThem)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    auto app = MakeApp();
    app->SetupFolders();
    WriteText(app->m_settingsPath, ReadText(testsupport::DamagedFixture("settings-crop-ratio-below-six-decimals.xml")));
    app->LoadSettings();
    EXPECT_TRUE(app->m_cropRatios.empty()) << "0.0000001 is written as 0.000000";

    WriteText(app->m_settingsPath, "<settings><crop_custom_ratios><ratio>0.0000004:2</ratio><ratio>1e39:1</ratio>"
                                   "<ratio>0.0000006:2</ratio><ratio>1:2</ratio><ratio>1.0000001:2.0000002</ratio>"
                                   "<ratio>3.14159265:1</ratio></crop_custom_ratios></settings>");
    auto next = MakeApp();
    next->SetupFolders();
    next->LoadSettings();
    const std::vector<std::pair<double, double>> ratios{{3.141593, 1}, {1, 2}, {0.000001, 2}};
    EXPECT_EQ(next->m_cropRatios, ratios);
    next->SaveSettings();
    auto third = MakeApp();
    third->SetupFolders();
    third->LoadSettings();
    EXPECT_EQ(third->m_cropRatios, ratios);
}

TEST_F(MorvaneApp, ARunWritesScrambledSettingsThatTheNextStartReads)
{
    for (int start = 1; start <= 2; ++start) {
        WriteText(dir / "photo.jpg", "x");
        fs::current_path(dir.path());
        auto app = MakeApp();
        app->m_lpCmdLine = "photo.jpg -x";
        EXPECT_EQ(Run(*app) & 0xFF, 0) << "a desktop run ends in order";
        EXPECT_EQ(app->m_fileList, std::vector<std::string>{(dir / "photo.jpg").string()})
            << "a name from the folder the run began in";
        EXPECT_EQ(app->m_launchCount, start);
        EXPECT_EQ(ReadText(dataFolder() / "settings.xml").substr(0, 4), std::string("enc\0", 4));
        EXPECT_TRUE(app->messages.empty());
    }
}

// The seven tools live as long as the main window; the crop ratios and the brush's two sets
// they keep come from the settings and go back into them.
TEST_F(MorvaneApp, TheToolsLiveWithTheMainWindowAndKeepTheirSettingsAcrossRuns)
{
    fs::create_directories(dataFolder());
    WriteText(dataFolder() / "settings.xml",
              "<settings><crop_custom_ratios><ratio>7:3</ratio><ratio>9:8</ratio><ratio>3:2</ratio>"
              "</crop_custom_ratios><tool_options><skin_brush><brush><size>30</size></brush>"
              "</skin_brush></tool_options></settings>");
    using Ratio = CVCTRL::IMGWND_TOOL::CCroper::Ratio;
    const std::vector<Ratio> custom{{8, 9}, {3, 7}}; // newest first, 3:2 is built in
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        auto app = MakeApp();
        EXPECT_EQ(app->m_croper, nullptr);
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(app->m_beforeNavigator && app->m_afterNavigator && app->m_croper && app->m_keyPointTool &&
                    app->m_magnifier && app->m_blemishTool && app->m_pairBrush);
        EXPECT_NE(app->m_beforeNavigator.get(), app->m_afterNavigator.get());
        EXPECT_EQ(app->m_keyPointTool->m_name, "keypoint_tool");
        EXPECT_EQ(app->m_blemishTool->m_name, "blemish_tool");
        EXPECT_EQ(app->m_pairBrush->m_name, "pair_brush");
        EXPECT_NE(app->m_pairBrush->m_eventMask & CVCTRL::kToolEventTimer, 0);
        EXPECT_EQ(app->m_croper->m_customRatios, custom);
        EXPECT_EQ(app->m_pairBrush->m_paintSetting.size, 30);
        EXPECT_EQ(app->m_pairBrush->m_paintSetting.auto_mask, 1) << "stored sets start with auto mask on";
        EXPECT_EQ(app->m_pairBrush->m_eraserSetting.erase, 1);
        EXPECT_EQ(app->m_pairBrush->m_eraserSetting.size, start == 1 ? 20 : 44);
        app->m_pairBrush->m_eraserSetting.size = 44; // as the brush's panel would set it
        platform::PostMessage(app->GetMainHwnd(), WM_CLOSE, 0, 0);
        app->Run();
        EXPECT_EQ(app->m_croper, nullptr);
        EXPECT_EQ(app->m_pairBrush, nullptr);
    }
}

TEST_F(MorvaneApp, ARunWithoutAMainWindowLeavesTheSettingsAndTheSpillFilesAlone)
{
    fs::create_directories(dataFolder() / "temp");
    WriteText(dataFolder() / "settings.xml", "untouched");
    CMVMorvaneApp::SetMainWindowFactory({});
    auto app = MakeApp();
    EXPECT_FALSE(app->InitInstance());
    WriteText(dataFolder() / "temp" / "cache_gi_0.dat", "spilled");
    EXPECT_EQ(app->ExitInstance() & 0xFF, 128) << "a start that failed ends cancelled";
    EXPECT_EQ(ReadText(dataFolder() / "settings.xml"), "untouched");
    EXPECT_TRUE(fs::exists(dataFolder() / "temp" / "cache_gi_0.dat"))
        << "only a run that made its main window empties the temp folder at exit";
}

TEST_F(MorvaneApp, ASecondStartLeavesTheRunningInstancesTempFilesInPlace)
{
    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance());
    WriteText(dataFolder() / "temp" / "cache_gi_1.dat", "spilled");
    WriteText(dataFolder() / "cache" / "view.dat", "cached");
    {
        auto second = MakeApp();
        EXPECT_FALSE(second->InitInstance());
        ASSERT_EQ(second->messages.size(), 1u);
        EXPECT_EQ(second->messages[0], localization::FormatText(Text("IDS_MSG_APP_AREADY_RUNNING").c_str(),
                                                                {"MV Morvane"}));
        second->ExitInstance();
    }
    EXPECT_TRUE(fs::exists(dataFolder() / "temp" / "cache_gi_1.dat"));
    EXPECT_TRUE(fs::exists(dataFolder() / "cache" / "view.dat"));
    first->ExitInstance();
    EXPECT_FALSE(fs::exists(dataFolder() / "temp" / "cache_gi_1.dat")) << "the first empties its own at exit";
    EXPECT_TRUE(fs::is_directory(dataFolder() / "temp"));
}

// The lock is the user's, not the process's: another process holding it keeps a start out
// until that process ends.
TEST_F(MorvaneApp, AnotherProcessHoldingTheInstanceLockKeepsTheStartOut)
{
    int ready[2], finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(finish[1]);
        platform::NamedMutex running;
        const char ok = running.Create("MV Morvane", true) && running.Owned() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        char ignored;
        (void)!read(finish[0], &ignored, 1); // until the parent closes its end
        _exit(0);
    }
    close(ready[1]);
    close(finish[0]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, '1');

    fs::create_directories(dataFolder() / "temp");
    WriteText(dataFolder() / "temp" / "cache_gi_1.dat", "spilled");
    {
        auto second = MakeApp();
        EXPECT_FALSE(second->InitInstance());
        ASSERT_EQ(second->messages.size(), 1u);
        EXPECT_EQ(second->messages[0], "MV Morvane is already running. Switch to its window to go on working.");
        second->ExitInstance();
    }
    EXPECT_TRUE(fs::exists(dataFolder() / "temp" / "cache_gi_1.dat")) << "the running process's spill file stays";

    close(finish[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    auto next = MakeApp();
    EXPECT_TRUE(next->InitInstance()) << "the lock is free once its holder ended";
    EXPECT_TRUE(next->messages.empty());
    next->ExitInstance();
}

TEST_F(MorvaneApp, RecentFilesSurviveARestartInTheUsersProfile)
{
    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance());
    for (const char* path : {"/photos/a.jpg", "/photos/b b.jpg", "/photos/a.jpg", ""})
        first->AddToRecentFileList(path);
    const std::vector<std::string> expected{"/photos/a.jpg", "/photos/b b.jpg"};
    EXPECT_EQ(first->GetRecentFiles(), expected);
    {
        // A refused start read the list before the running one added to it: it must not write
        // its older list back.
        auto second = MakeApp();
        EXPECT_FALSE(second->InitInstance());
        first->AddToRecentFileList("/photos/c.jpg");
        second->ExitInstance();
    }
    first->ExitInstance();

    const platform::UserProfile profile("Orvessa", "MV Morvane");
    EXPECT_EQ(profile.GetString("Recent File List", "File1"), "/photos/c.jpg");
    EXPECT_TRUE(fs::exists(dir / "profile" / "registry.xml")) << "the profile is kept in the test's folder";

    auto next = MakeApp();
    ASSERT_TRUE(next->InitInstance());
    EXPECT_EQ(next->GetRecentFiles(), (std::vector<std::string>{"/photos/c.jpg", "/photos/a.jpg", "/photos/b b.jpg"}));
    next->ExitInstance();
}

TEST_F(MorvaneApp, StartUpShowsEnglishTextsAndStopsWithoutThem)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    std::string text;
    for (const char* key : {"IDS_BIT", "IDS_MSG_APP_AREADY_RUNNING", "IDS_MSG_EXCEPTION_NOTICE",
                            "IDS_MSG_NOT_ENOUGH_MEMORY", "IDS_OK", "IDS_YES", "IDS_NO"})
        EXPECT_TRUE(CVCTRL::CCalveroApp::DictionaryDefines(key, text)) << key;
    EXPECT_NE(platform::GetWindowText(app->GetMainHwnd()).find("6.0.1[64-bit]"), std::string::npos);
    app->ExitInstance();

    fs::remove(programFolder() / "dict" / "en.lc");
    fs::create_directories(dataFolder() / "temp");
    WriteText(dataFolder() / "temp" / "cache_gi_1.dat", "spilled");
    auto broken = MakeApp();
    EXPECT_FALSE(broken->InitInstance());
    ASSERT_EQ(broken->messages.size(), 1u);
    EXPECT_NE(broken->messages[0].find("en.lc"), std::string::npos) << broken->messages[0];
    broken->ExitInstance();
    EXPECT_TRUE(fs::exists(dataFolder() / "temp" / "cache_gi_1.dat"));
}

TEST_F(MorvaneApp, TheCaptionHoldsTitleVersionBitsFileNameAndModifiedMark)
{
    localization::dictionary& texts = localization::GetDictionary();
    texts["IDS_BIT"] = "-bit";
    auto app = MakeApp();
    struct Case {
        std::string localTitle;
        std::string path;
        bool modified;
        std::string caption;
    };
    const Case cases[] = {
        {"", "", false, "MV Morvane - Zentor Edition 6.0.1[64-bit]"},
        {"", "/photos/a b/portrait.jpg", false, "MV Morvane - Zentor Edition 6.0.1[64-bit] - portrait.jpg"},
        {"", "portrait.jpg", true, "MV Morvane - Zentor Edition 6.0.1[64-bit] - portrait.jpg*"},
        {"", "", true, "MV Morvane - Zentor Edition 6.0.1[64-bit]*"},
        {"Morvana - Zentora", "/p/x.tif", false, "Morvana - Zentora 6.0.1[64-bit] - x.tif"},
    };
    for (const Case& c : cases) {
        app->m_localTitle = c.localTitle;
        EXPECT_EQ(app->BuildCaption(c.path, c.modified), c.caption);
    }
    texts.erase("IDS_BIT");

    // The title comes from the dictionary only when it has both keys.
    texts["IDS_LOCAL_APPNAME"] = "Morvana";
    app->SetupTitle();
    EXPECT_EQ(app->m_localAppName, "Morvana");
    EXPECT_EQ(app->m_localTitle, "");
    texts["IDS_LOCAL_EDITION_ZENTOR"] = "Zentora";
    app->SetupTitle();
    EXPECT_EQ(app->m_localTitle, "Morvana - Zentora");
    texts.erase("IDS_LOCAL_APPNAME");
    texts.erase("IDS_LOCAL_EDITION_ZENTOR");
    app->SetupTitle();
    EXPECT_EQ(app->m_localTitle, "");
}

TEST_F(MorvaneApp, TheShownWindowsTitleHoldsTheVersionAndItsPlacementIsWatched)
{
    platform::SetMonitors({{"screen", {0, 0, 1600, 1000}, {0, 0, 1600, 1000}, true, 96, ""}});
    auto app = MakeApp();
    fs::create_directories(dataFolder());
    WriteText(dataFolder() / "settings.xml",
              "<settings><mainwnd_rect x='10' y='20' width='800' height='600' maximized='0'/></settings>");
    ASSERT_TRUE(app->InitInstance());
    const HWND main = app->GetMainHwnd();
    ASSERT_NE(main, 0u);
    EXPECT_NE(platform::GetWindowText(main).find("6.0.1[64"), std::string::npos);
    EXPECT_TRUE(platform::IsWindowVisible(main));
    EXPECT_EQ(platform::GetClassName(main), "PanelHost");

    platform::MoveWindow(main, 30, 40, 700, 500, false);
    EXPECT_EQ(app->m_mainWndRect, (RECT{30, 40, 730, 540}));
    platform::ShowWindow(main, SW_MAXIMIZE);
    EXPECT_EQ(app->m_mainWndMaximized, 1);
    EXPECT_EQ(app->m_mainWndRect, (RECT{30, 40, 730, 540})) << "maximising keeps the normal rectangle";
    platform::ShowWindow(main, SW_RESTORE);
    platform::ShowWindow(main, SW_MINIMIZE);
    EXPECT_EQ(app->m_mainWndRect, (RECT{30, 40, 730, 540})) << "minimising changes nothing";
    app->ExitInstance();

    auto next = MakeApp();
    next->SetupFolders();
    next->LoadSettings();
    EXPECT_EQ(next->m_mainWndRect, (RECT{30, 40, 730, 540}));
}

TEST_F(MorvaneApp, TheCommandLineGivesTokensAndAbsoluteFiles)
{
    WriteText(dir / "bare.jpg", "x");
    fs::current_path(dir.path());
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
        std::vector<std::string> files;
    };
    const std::string here = dir.path().string();
    const Case cases[] = {
        {"\"/photos/my portrait.jpg\" name.jpg", {"/photos/my portrait.jpg", "name.jpg"}, {"/photos/my portrait.jpg"}},
        {"bare.jpg", {"bare.jpg"}, {here + "/bare.jpg"}},
        {"sub/../bare.jpg -x", {"sub/../bare.jpg", "-x"}, {here + "/bare.jpg"}},
        {"  a   b  ", {"a", "b"}, {}},
        {"\"\"", {}, {}},
        {"\"lone", {"lone"}, {}},
        {"a\"b c", {"a\"b", "c"}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens{"old"}, files{"old"};
        const int count = CVCTRL::CCalveroApp::ParseCommandLine(tokens, files, c.text);
        EXPECT_EQ(tokens, c.tokens) << c.text;
        EXPECT_EQ(files, c.files) << c.text;
        EXPECT_EQ(count, static_cast<int>(c.tokens.size())) << c.text;
    }
    std::vector<std::string> tokens{"old"}, files{"old"};
    EXPECT_EQ(CVCTRL::CCalveroApp::ParseCommandLine(tokens, files, nullptr), 0);
    EXPECT_TRUE(tokens.empty() && files.empty());

    // At start the program folder is current; names are the user's, from where the run began.
    fs::current_path(programFolder());
    CVCTRL::CCalveroApp::ParseCommandLine(tokens, files, "bare.jpg other.jpg", dir.path());
    EXPECT_EQ(files, std::vector<std::string>{here + "/bare.jpg"});
}

TEST_F(MorvaneApp, EveryStepAndModeHasItsAccelerators)
{
    using platform::FCONTROL;
    using platform::FSHIFT;
    using platform::FVIRTKEY;
    struct Key {
        std::uint8_t flags;
        UINT key;
        UINT command;
    };
    const std::vector<Key> help{{0, VK_F1, 400}};
    const std::vector<Key> open{{FCONTROL, 'O', 100}};
    const std::vector<Key> save{{FCONTROL, 'S', 102}, {FCONTROL | FSHIFT, 'S', 103}};
    const std::vector<Key> confirm{{FCONTROL, 'S', 108}, {FCONTROL | FSHIFT, 'S', 108}, {0, VK_RETURN, 108},
                                   {0, VK_ESCAPE, 109}};
    const std::vector<Key> edit{{FCONTROL, 'Z', 200}, {FCONTROL, 'Y', 201}, {0, VK_F5, 202}, {0, 'P', 204},
                                {FCONTROL, 'P', 205}};
    const std::vector<Key> tools{{0, 'B', 211}, {0, 'E', 212}, {0, 'S', 213}};
    const auto join = [](std::initializer_list<std::vector<Key>> parts) {
        std::vector<platform::ACCEL> all;
        for (const auto& part : parts)
            for (const Key& k : part)
                all.push_back({static_cast<std::uint8_t>(FVIRTKEY | k.flags), static_cast<std::uint16_t>(k.key),
                               static_cast<std::uint16_t>(k.command)});
        return all;
    };
    struct Case {
        int step;
        int mode;
        std::vector<platform::ACCEL> table;
    };
    const Case cases[] = {
        {0, 0, join({help, open})},
        {1, 0, join({help, open, save})},
        {2, 0, join({help, open, save})},
        {3, 0, join({help, open, save, edit, tools})},
        {4, 0, join({help, open, save, edit})},
        {0, 2, join({help})},
        {1, 2, join({help, confirm})},
        {3, 2, join({help, confirm, edit, tools})},
        {4, 2, join({help, confirm, edit})},
    };
    auto app = MakeApp();
    for (const Case& c : cases) {
        app->m_step = c.step;
        app->m_filterMode = c.mode;
        app->FreeAccelerators();
        app->LoadAccelerators();
        EXPECT_EQ(app->m_accelerators, c.table) << "step " << c.step << " mode " << c.mode;
        EXPECT_EQ(app->CanUseFileCommands(), c.mode == 0);
    }
}

TEST_F(MorvaneApp, KeysReachTheMainWindowAsCommandsThroughTheLoop)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    const HWND main = app->GetMainHwnd();
    platform::SetFocus(main);
    std::int64_t time = 5000;
    const auto press = [&](std::vector<UINT> keys) {
        for (UINT key : keys)
            platform::InputKey(key, true, ++time);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            platform::InputKey(*it, false, ++time);
    };
    press({VK_CONTROL, 'O'});
    press({VK_F1});
    press({'B'}); // not in step 0
    platform::PostMessage(main, WM_CLOSE, 0, 0);
    app->Run();
    EXPECT_EQ(StandInMainWindow::commands, (std::vector<UINT>{MAKELPARAM(100, 1), MAKELPARAM(400, 1)}));
}

TEST_F(MorvaneApp, ReleaseOtherTogglesSwitchesOffEveryOtherToggleThatIsOn)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    struct Case {
        std::vector<UINT> on;
        UINT keep;
        std::vector<UINT> sent;
    };
    const Case cases[] = {
        {{}, 0, {}},
        {{212}, 212, {}},
        {{212}, 0, {212}},
        {{211, 213}, 0, {211, 213}},
        {{211, 212, 213}, 212, {211, 213}},
        {{213}, 211, {213}},
    };
    for (const Case& c : cases) {
        for (auto& [id, value] : app->m_toggleCommands)
            value = 0;
        for (UINT id : c.on)
            app->m_toggleCommands[static_cast<std::uint16_t>(id)] = 1;
        StandInMainWindow::commands.clear();
        app->ReleaseOtherToggles(c.keep);
        EXPECT_EQ(StandInMainWindow::commands, c.sent) << c.keep;
    }
    app->ExitInstance();
}

TEST_F(MorvaneApp, FrameworkCommandsCloseAndArrangeTheDisplay)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    auto* window = static_cast<StandInMainWindow*>(app->GetMainWindow());
    app->OnAppCommand(300);
    EXPECT_EQ(window->layoutChanges, 0) << "layout 0 is already there";
    app->OnAppCommand(302);
    app->OnAppCommand(302);
    EXPECT_EQ(window->layout, 2);
    EXPECT_EQ(window->layoutChanges, 1);
    for (UINT command : {303u, 304u, 305u, 306u, 307u, 308u})
        app->OnAppCommand(command);
    EXPECT_EQ(window->zooms, (std::vector<int>{0, 1, 2, 10, 11}));
    app->OnAppCommand(107);
    EXPECT_EQ(app->Run() & 0xFF, 0) << "command 107 closes the main window";
}

TEST_F(MorvaneApp, TheLabelWidthComesFromTheDictionary)
{
    // The cases come as a translated language file (dict/app.lc, read before the English
    // one): a translation without the key keeps the framework's width; without a translation
    // the English file's own width holds.
    struct Case {
        const char* text; // null: no key
        int width;
        bool translation = true;
    };
    const Case cases[] = {{"250", 100}, {"0", 70}, {"wide", 70}, {nullptr, 70}, {"85", 85}, {nullptr, 80, false}};
    const fs::path translated = programFolder() / "dict" / "app.lc";
    for (const Case& c : cases) {
        CVCTRL::SetLabelWidthBase(70);
        fs::remove(translated);
        const std::string line = c.text ? std::string("\"IDS_LABEL_WIDTH\" = \"") + c.text + "\"\r\n"
                                        : std::string("\"IDS_OK\" = \"OK\"\r\n");
        std::string bytes = "\xFF\xFE";
        for (char ch : line) {
            bytes.push_back(ch);
            bytes.push_back('\0');
        }
        if (c.translation)
            std::ofstream(translated, std::ios::binary) << bytes;
        auto app = MakeApp();
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(CVCTRL::GetLabelWidthBase(), c.width) << (c.text ? c.text : "none");
        app->ExitInstance();
    }
    fs::remove(translated);
    CVCTRL::SetLabelWidthBase(70);
}

} // namespace

namespace {

// The keys offered to the loop's pre-translation reach the accelerators only while the main
// window is enabled and no mouse button is down, and a key for an edit control stays there
// unless it is a system key.
TEST_F(MorvaneApp, AcceleratorsWaitForAnEnabledWindowFreeButtonsAndNoEditControl)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    const HWND main = app->GetMainHwnd();
    ASSERT_TRUE(platform::appkit::RegisterWndClass("FrameworkEdit", 0, IDC_IBEAM));
    platform::appkit::CWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, "FrameworkEdit", "", WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, main, 5));
    struct Case {
        const char* name;
        HWND target;
        UINT message;
        bool disabled;
        bool buttonDown;
        bool translated;
    };
    const Case cases[] = {
        {"plain key", main, WM_KEYDOWN, false, false, true},
        {"system key", main, WM_SYSKEYDOWN, false, false, true},
        {"key in an edit control", edit.GetSafeHwnd(), WM_KEYDOWN, false, false, false},
        {"system key in an edit control", edit.GetSafeHwnd(), WM_SYSKEYDOWN, false, false, true},
        {"main window disabled", main, WM_KEYDOWN, true, false, false},
        {"mouse button held", main, WM_KEYDOWN, false, true, false},
    };
    std::int64_t time = 9000;
    RECT frame;
    platform::GetWindowRect(main, frame);
    const POINT inside{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    for (const Case& c : cases) {
        platform::EnableWindow(main, !c.disabled);
        if (c.buttonDown) {
            platform::InputPointer(platform::PointerButton::Left, true, inside, ++time);
        }
        // Takes the input so that the key state of the next message is the held button's.
        platform::Message m;
        while (platform::PeekMessage(m, 0, 0, 0, PM_REMOVE))
            platform::DispatchMessage(m);
        StandInMainWindow::commands.clear();
        platform::Message key{c.target, c.message, VK_F1, 0};
        EXPECT_EQ(app->PreTranslateMessage(key), c.translated) << c.name;
        EXPECT_EQ(StandInMainWindow::commands.size(), c.translated ? 1u : 0u) << c.name;
        EXPECT_EQ(app->m_translatingAccelerator, 0) << c.name;
        if (c.buttonDown) {
            platform::InputPointer(platform::PointerButton::Left, false, inside, ++time);
            while (platform::PeekMessage(m, 0, 0, 0, PM_REMOVE))
                platform::DispatchMessage(m);
        }
    }
    platform::EnableWindow(main, true);
    edit.DestroyWindow();
    app->ExitInstance();
}

TEST_F(MorvaneApp, OutOfMemoryIsShownOnceOnTheWindowThreadAndNeverByAWorker)
{
    auto app = MakeApp();
    EXPECT_FALSE(app->OnOutOfMemory(1 << 20));
    EXPECT_EQ(app->messages, std::vector<std::string>{Text("IDS_MSG_NOT_ENOUGH_MEMORY")});
    std::thread worker([&] { EXPECT_FALSE(app->OnOutOfMemory(1 << 20)); });
    worker.join();
    EXPECT_EQ(app->messages.size(), 1u) << "a worker's allocation fails without a window";
    EXPECT_FALSE(app->OnOutOfMemory(1 << 20));
    EXPECT_EQ(app->messages.size(), 2u) << "once per failed request";
}

// The address sanitizer keeps the address space for itself and ends a failed allocation on its
// own; the limit is checked in the plain build.
TEST_F(MorvaneApp, UnderAnAddressSpaceLimitAFailedAllocationIsToldOnceAndTheLoopGoesOn)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer ends a failed allocation itself";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto app = MakeApp();
            if (!app->InitInstance())
                std::_Exit(10);
            std::size_t pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(11);
            StandInMainWindow::handled.clear();
            const HWND main = app->GetMainHwnd();
            platform::PostMessage(main, StandInMainWindow::kAllocate, WPARAM(8) << 30, 0);
            platform::PostMessage(main, StandInMainWindow::kAfter, 0, 0);
            platform::PostMessage(main, WM_CLOSE, 0, 0);
            app->Run();
            const bool toldOnce = app->messages == std::vector<std::string>{Text("IDS_MSG_NOT_ENOUGH_MEMORY")};
            const bool wentOn = StandInMainWindow::handled == std::vector<UINT>{StandInMainWindow::kAfter};
            std::_Exit(toldOnce && wentOn ? 0 : (toldOnce ? 2 : 1) + (wentOn ? 0 : 4));
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

class SpillingApp : public TestApp {
public:
    bool SpillStepImages(std::size_t) override { return spills-- > 0; }
    int spills = 1;
};

TEST_F(MorvaneApp, AnAllocationIsRetriedWhileStepImagesCanBeSpilled)
{
    SpillingApp app;
    EXPECT_TRUE(app.OnOutOfMemory(100));
    EXPECT_TRUE(app.messages.empty());
    EXPECT_FALSE(app.OnOutOfMemory(100));
    EXPECT_EQ(app.messages.size(), 1u);
}

class NoticeApp : public TestApp {
public:
    int ShowMessage(const std::string& text, UINT flags) override
    {
        TestApp::ShowMessage(text, flags);
        lastFlags = flags;
        return CVCTRL::kIdYes;
    }
    void OpenContactPage() override { ++contactPages; }
    UINT lastFlags = 0;
    int contactPages = 0;
};

TEST_F(MorvaneApp, TheExceptionNoticeAsksOnceAndYesOpensTheContactPage)
{
    NoticeApp app;
    app.OnUnexpectedException();
    app.OnUnexpectedException();
    EXPECT_EQ(app.messages, std::vector<std::string>{Text("IDS_MSG_EXCEPTION_NOTICE")});
    EXPECT_EQ(app.lastFlags, CVCTRL::kMbYesNo | CVCTRL::kMbIconQuestion);
    EXPECT_EQ(app.contactPages, 1);
}

// With the program's own libraries, the metadata tool among them.
class LibrariesApp : public TestApp {
public:
    bool InitLibraries() override { return CMVMorvaneApp::InitLibraries(); }
};

TEST_F(MorvaneApp, OnlyTheStartThatHoldsTheLockRunsTheMetadataTool)
{
    for (const bool otherRuns : {false, true}) {
        platform::NamedMutex running;
        if (otherRuns) {
            ASSERT_TRUE(running.Create("MV Morvane", true) && running.Owned());
        }
        LibrariesApp app;
        app.SetProgramFolder(programFolder());
        app.m_handOverTimeout = std::chrono::milliseconds(200);
        EXPECT_EQ(app.InitInstance(), !otherRuns) << otherRuns;
        EXPECT_EQ(ImageFile::ExifTool::Instance() != nullptr, !otherRuns)
            << (otherRuns ? "a start refused by the running instance runs no tool of its own" : "a start runs it");
        app.ExitInstance();
        EXPECT_FALSE(ImageFile::ExifTool::Instance());
    }
}

TEST_F(MorvaneApp, TheLibrariesStartAndGoWithTheApplication)
{
    CMVMorvaneApp app;
    app.SetProgramFolder(programFolder());
    app.m_lpCmdLine = "|"; // as in a filter run: the metadata tool is not started
    app.SetupFolders();
    app.m_configs = app.CreateConfigs();
    ASSERT_TRUE(app.InitLibraries());
    EXPECT_EQ(ImageFile::GetSoftwareText(), "MV Morvane - Zentor Edition");
    EXPECT_EQ(ImageFile::GetTempFolder(), dataFolder() / "temp");
    EXPECT_FALSE(ImageFile::ExifTool::Instance()) << "a filter run never needs the metadata tool";
    app.SetupColorProfiles();
    EXPECT_STREQ(app.m_workingProfile.GetDescription(), "CameraRGB");
    EXPECT_STREQ(app.m_linearWorkingProfile.GetDescription(), "Linear CameraRGB");
    EXPECT_NE(app.m_workingProfile.GetHandle(), ImageProcess::ColorProfile::CameraRGBProfile.GetHandle())
        << "an independent copy";
    app.ReleaseLibraries();
    ImageFile::SetTempFolder({});
    ImageFile::SetSoftwareText("");
}

TEST(MorvaneAppObjects, TheApplicationHidesTheBatchsModeBasicEditsAndMetadata)
{
    const std::uint8_t saved = CVCTRL::GetBatchFeatures();
    CVCTRL::SetBatchFeatures(0);
    {
        CMVMorvaneApp app;
        EXPECT_EQ(CVCTRL::GetBatchFeatures(), CVCTRL::BATCH_FEATURE_NO_MODE | CVCTRL::BATCH_FEATURE_NO_BASIC_EDIT |
                                                  CVCTRL::BATCH_FEATURE_NO_METADATA);
    }
    CVCTRL::SetBatchFeatures(saved);
}

TEST(MorvaneAppObjects, TheApplicationIsBuiltAheadOfTheFoundationsObjectsAndGoesAfterThem)
{
    std::unique_ptr<CMVMorvaneApp> app;
    std::vector<std::string> names;
    {
        ProcessObjects objects;
        AddProgramProcessObjects(objects, app);
        names = objects.Names();
        objects.Build(false);
        EXPECT_EQ(GetMorvaneApp(), app.get());
        EXPECT_EQ(CVCTRL::GetCalveroApp(), app.get());
        EXPECT_EQ(platform::appkit::AfxGetApp(), app.get());
        EXPECT_EQ(app->m_exitCode, -128);
    }
    EXPECT_FALSE(app) << "released with the other objects";
    EXPECT_EQ(GetMorvaneApp(), nullptr);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "application");
}

} // namespace

namespace {

TEST(ExceptionNoticeDeathTest, TheCrashHandlerStartsTheNoticeProgramWithItsArgument)
{
    // The child must see this test's folder: forked, not started again.
    GTEST_FLAG_SET(death_test_style, "fast");
    testsupport::TempDir dir;
    const fs::path script = dir / "notice.sh";
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"$0.ran\"\n";
    fs::permissions(script, fs::perms::owner_all);
    EXPECT_EXIT(
        {
            TestApp app;
            CVCTRL::CCalveroApp::SetExceptionNoticeProgram(script);
            platform::CrashReport report;
            report.exceptionCode = 0xC0000005u;
            TopLevelExceptionFilter(report);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The notice program runs on its own; wait for it (the wait is not what is tested).
    const fs::path ran = dir / "notice.sh.ran";
    std::string text;
    for (int i = 0; i < 200 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(ran);
        std::getline(in, text);
    }
    EXPECT_EQ(text, CVCTRL::CCalveroApp::kExceptionNoticeArgument);
}

TEST_F(MorvaneApp, TheNoticeRunAsksTheQuestion)
{
    NoticeApp app;
    app.SetProgramFolder(programFolder());
    app.RunExceptionNotice();
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0], Text("IDS_MSG_EXCEPTION_NOTICE"));
    EXPECT_EQ(app.messages[0].find("IDS_"), std::string::npos) << "the notice run reads the language files";
    EXPECT_EQ(app.contactPages, 1);
}

} // namespace

namespace {

class WheelTarget : public platform::appkit::CWnd {
public:
    bool PreTranslateMessage(platform::Message& message) override
    {
        if (message.message == WM_MOUSEWHEEL)
            wheels.push_back(message.window);
        return message.message == WM_MOUSEWHEEL && takes;
    }
    std::vector<HWND> wheels;
    bool takes = true;
};

TEST_F(MorvaneApp, TheWheelGoesToTheFrameworkWindowUnderThePointer)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    const HWND main = app->GetMainHwnd();
    ASSERT_TRUE(platform::appkit::RegisterWndClass("WheelTarget", 0, IDC_ARROW));
    WheelTarget focused, under;
    ASSERT_TRUE(focused.CreateEx(0, "WheelTarget", "", WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, main, 1));
    ASSERT_TRUE(under.CreateEx(0, "WheelTarget", "", WS_CHILD | WS_VISIBLE, {200, 0, 300, 100}, main, 2));
    focused.takes = false;
    POINT overUnder{250, 50}, overFocused{50, 50};
    for (POINT* p : {&overUnder, &overFocused})
        platform::ClientToScreen(main, *p);
    const auto wheel = [&](POINT at) {
        platform::Message m{focused.GetSafeHwnd(), WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16,
                            MakePointLParam(at.x, at.y)};
        return app->PreTranslateMessage(m);
    };
    EXPECT_TRUE(wheel(overUnder));
    EXPECT_EQ(under.wheels, std::vector<HWND>{under.GetSafeHwnd()}) << "a copy addressed to the window under the pointer";
    EXPECT_FALSE(wheel(overFocused)) << "the target itself is under the pointer: the message goes its normal way";
    EXPECT_EQ(under.wheels.size(), 1u);
    focused.DestroyWindow();
    under.DestroyWindow();
    app->ExitInstance();
}

} // namespace

namespace {

TEST_F(MorvaneApp, ThePageAddressNamesTheLanguageOnlyWhenTheDictionaryHasOne)
{
    localization::dictionary& texts = localization::GetDictionary();
    for (const char* language : {"", "de"}) {
        if (*language)
            texts["IDS_LANGID"] = language;
        else
            texts.erase("IDS_LANGID");
        auto app = MakeApp();
        const std::string before = app->m_pageAddressFormat;
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(app->m_pageAddressFormat, *language ? before + "&lang=" + language : before);
        app->ExitInstance();
    }
    texts.erase("IDS_LANGID");
}

} // namespace
