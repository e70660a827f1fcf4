// The main window headless: its panels around the display area, its empty picture, the
// commands it hands the application, the File and Edit popups by step, the question before a
// modified photo goes, the photo browser's folders kept across runs, the plug-in mode, the
// preview function while a photo is shown, a whole run that opens the photo named on the
// command line, the photo browser's mark and selection after a save, and the zoom buttons after a photo
// turned in the browser is read again.
#include "mainwindow/main_wnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_dialogs.h"
#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "imagefile/image_file.h"
#include "imageprocess/library_startup.h"
#include "platform/appkit/file_dialog.h"
#include "platform/appkit/menu.h"
#include "platform/registry/registry.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The application with the libraries left out, its commands, questions and saves recorded.
class RecordingApp : public CMVMorvaneApp {
public:
    bool InitLibraries() override { return true; }
    int ShowMessage(const std::string& text, UINT flags) override
    {
        messages.push_back(text);
        lastFlags = flags;
        return answer;
    }
    void OnAppCommand(UINT command) override
    {
        commands.push_back(command);
        CMVMorvaneApp::OnAppCommand(command);
    }
    bool IsModified() const override { return modified; }
    void SaveImage() override
    {
        ++saves;
        modified = !saveSucceeds;
    }

    std::vector<std::string> messages;
    UINT lastFlags = 0;
    int answer = IDNO;
    std::vector<UINT> commands;
    bool modified = false;
    bool saveSucceeds = true;
    int saves = 0;
};

void Preview(CVCTRL::CImageWnd*, CImageDataInfo*, const CImageDataInfo*, double, int, int, const CImageDataInfo*) {}

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        savedFolder = fs::current_path();
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, dir / "profile");
    }
    void TearDown() override
    {
        CMVMorvaneApp::SetMainWindowFactory({});
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, {});
        platform::DispatchPendingMessages();
        // A main window that went posted the loop's end; the next case starts without it.
        platform::Message quit;
        while (platform::PeekMessage(quit, WM_QUIT, WM_QUIT, true)) {
        }
        fs::current_path(savedFolder);
    }
    std::unique_ptr<CMainWnd> MakeWindow(HWND owner = 0)
    {
        auto window = std::make_unique<CMainWnd>(true);
        EXPECT_TRUE(window->CreateMainWnd({10, 20, 650, 500}, "Main", owner));
        return window;
    }
    static RECT ClientOf(HWND window)
    {
        RECT rect{};
        platform::GetClientRect(window, rect);
        return rect;
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    fs::path savedFolder;
    RecordingApp app;
};

TEST_F(MainWindow, IsAHiddenPanelHostWithThePanelsAroundTheDisplayArea)
{
    platform::appkit::CWnd host;
    ASSERT_TRUE(platform::appkit::RegisterWndClass("OwnerHost", 0, IDC_ARROW));
    ASSERT_TRUE(host.CreateEx(0, "OwnerHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200}, 0, 0));
    auto window = MakeWindow(host.m_hWnd);
    const HWND main = window->m_hWnd;
    EXPECT_FALSE(platform::IsWindowVisible(main)) << "the application shows it at its placement";
    EXPECT_FALSE(platform::IsWindowEnabled(host.m_hWnd)) << "the owner waits for the main window";
    EXPECT_TRUE(window->IsEmpty());
    EXPECT_EQ(window->minTrackSize.x, 900);
    EXPECT_EQ(window->minTrackSize.y, 690);

    // The top bar and the photo browser are docked; the step pages and the face list wait
    // for a photo.
    using namespace CVCTRL;
    EXPECT_EQ(window->bars[kDockTop].panel, &window->m_topPanel);
    EXPECT_EQ(window->bars[kDockTop].state, kBarDocked);
    EXPECT_EQ(window->bars[kDockBottom].panel, &window->m_bottomPanel);
    EXPECT_EQ(window->bars[kDockBottom].state, kBarDocked);
    EXPECT_TRUE(platform::GetWindowLongPtr(window->m_bottomPanel.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(window->bars[kDockRight].panel, nullptr);
    EXPECT_EQ(window->bars[kDockLeft].panel, nullptr);
    EXPECT_FALSE(window->m_rightPanel.m_hWnd) << "made when a photo first opens";

    const HWND area = window->GetDisplayArea().m_hWnd;
    EXPECT_EQ(window->GetCenterWnd(), &window->GetDisplayArea());
    EXPECT_EQ(platform::GetParent(area), main);
    platform::SetWindowPos(main, 0, 0, 0, 1000, 760, SWP_NOZORDER | SWP_NOMOVE);
    // The display area lies below the top bar and above the photo browser.
    RECT areaRect{}, topRect{}, bottomRect{};
    platform::GetWindowRect(area, areaRect);
    platform::GetWindowRect(window->m_topPanel.m_hWnd, topRect);
    platform::GetWindowRect(window->m_bottomPanel.m_hWnd, bottomRect);
    EXPECT_GE(areaRect.top, topRect.bottom);
    EXPECT_LE(areaRect.bottom, bottomRect.top);
    EXPECT_GT(areaRect.right - areaRect.left, 800);
    CVCTRL::CImageWnd* view = window->GetAfterView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(platform::GetParent(view->m_hWnd), area);
    ASSERT_NE(window->GetBeforeView(), nullptr);
    EXPECT_FALSE(platform::IsWindowVisible(window->GetBeforeView()->m_hWnd)) << "one view at first";

    // The layouts the application selects.
    EXPECT_EQ(window->GetDisplayLayout(), 0);
    window->SetDisplayLayout(1);
    EXPECT_EQ(window->GetDisplayLayout(), 1);
    window->SetDisplayLayout(0);
    EXPECT_EQ(window->GetDisplayLayout(), 0);

    platform::SendMessage(main, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(platform::GetFocus(), view->m_hWnd) << "the focus goes on to the view";

    platform::SendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(platform::IsWindow(main));
    EXPECT_TRUE(platform::IsWindowEnabled(host.m_hWnd)) << "the owner is given back";
    host.DestroyWindow();
}

TEST_F(MainWindow, TheEmptyPictureInvitesToOpenAndNamesTheSteps)
{
    auto window = MakeWindow();
    ASSERT_EQ(window->m_hotAreaTool.m_areas.size(), 1u);
    EXPECT_EQ(window->m_hotAreaTool.m_areas[0], (RECT{206, 25, 437, 225}));
    struct Expected {
        RECT rect;
        const char* key;
        int color;
    } expected[] = {
        {{206, 170, 437, 225}, "IDS_OPENIMAGE", 22},
        {{85, 402, 223, 428}, "IDS_STEP_FITTING", 42},
        {{253, 402, 391, 428}, "IDS_STEP_MAKEOVER", 42},
        {{421, 402, 559, 428}, "IDS_STEP_RESHAPE", 42},
    };
    const auto& items = window->m_showTextTool.m_items;
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(items[i]->rect, expected[i].rect);
        EXPECT_EQ(items[i]->text, Text(expected[i].key));
        EXPECT_EQ(items[i]->colorIndex, expected[i].color);
    }
}

// The items of a popup after it was opened (twice, as a person may), by id (0: separator)
// with their enabled state.
std::vector<std::pair<UINT, bool>> OpenPopup(CMainWnd& window, platform::appkit::CMenu& popup)
{
    for (int i = 0; i < 2; ++i)
        platform::SendMessage(window.m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&popup), 0);
    std::vector<std::pair<UINT, bool>> items;
    for (const auto& item : popup.Items())
        items.emplace_back(item.separator ? 0 : item.id, !item.grayed);
    return items;
}

TEST_F(MainWindow, TheFileAndEditPopupsFollowTheStepWithoutDuplicates)
{
    auto window = MakeWindow();
    using Items = std::vector<std::pair<UINT, bool>>;
    const Items fixed = {{200, false}, {201, false}, {0, true},   {206, false}, {207, false},
                         {208, false}, {0, true},    {209, false}, {210, false}};
    const Items presets = {{0, true}, {202, true}, {0, true}, {204, true}, {205, true}};
    const Items tools = {{0, true}, {211, true}, {212, true}, {213, true}};
    struct Case {
        int step;
        bool modified;
        Items tail;   // after "next step"
        UINT radio;   // the step item with the mark
    } cases[] = {
        {0, false, {}, 206}, {1, false, {}, 206}, {2, true, {}, 206}, {4, true, presets, 208}, {3, false, {}, 207},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        app.m_step = c.step;
        app.modified = c.modified;
        Items edit = OpenPopup(*window, window->m_editMenu);
        ASSERT_GE(edit.size(), fixed.size());
        Items tail(edit.begin() + fixed.size(), edit.end());
        Items expectedTail = c.tail;
        if (c.step == 3) {
            expectedTail = presets;
            expectedTail.insert(expectedTail.end(), tools.begin(), tools.end());
        }
        EXPECT_EQ(tail, expectedTail);
        // Without faces only the fitting step and, from make-over on, the step back are open.
        EXPECT_EQ(edit[3].second, c.step > 0);
        EXPECT_FALSE(edit[4].second);
        EXPECT_EQ(edit[7].second, c.step >= 3);
        EXPECT_FALSE(edit[8].second);
        for (UINT id = 206; id <= 208; ++id)
            EXPECT_EQ((window->m_editMenu.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0, id == c.radio) << id;

        OpenPopup(*window, window->m_fileMenu);
        const auto grayed = [&](UINT id) { return (window->m_fileMenu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
        EXPECT_EQ(grayed(102), !c.modified);
        EXPECT_EQ(grayed(103), c.step == 0);
        EXPECT_EQ(grayed(104), c.step == 0);
    }
    app.m_step = 0;
}

TEST_F(MainWindow, TheBrowserFolderHistoryIsRestoredAndWrittenBackOnClose)
{
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const std::string a = (dir / "a").string(), b = (dir / "b").string();
    app.m_browserFolders = {a, (dir / "gone").string(), b};
    auto window = MakeWindow();
    CPhotoBrowser& browser = window->m_bottomPanel.m_photoBrowser;
    ASSERT_FALSE(browser.folderBox.groups.empty());
    EXPECT_EQ(browser.folderBox.groups[0], (CVCTRL::CComboBoxStringGroup{a, b})) << "the first entry is the newest";
    EXPECT_EQ(browser.list.GetCurrentFolder(), a) << "the browser lists the newest folder";

    // Closing keeps the history and whether the browser was docked.
    window->bars[CVCTRL::kDockBottom].HidePanel();
    app.m_browserFolders.clear();
    platform::SendMessage(window->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.m_browserFolders, (std::vector<std::string>{a, b}));
    EXPECT_EQ(app.m_bottomPanelDock, 0);

    // With no folder left, the box starts at the last folder a photo was opened from; a
    // browser stored as hidden starts hidden.
    app.m_browserFolders = {(dir / "gone").string()};
    app.m_lastOpenFolder = b;
    window = MakeWindow();
    EXPECT_EQ(window->m_bottomPanel.m_photoBrowser.folderBox.GetSelectedString(), b);
    EXPECT_EQ(window->bars[CVCTRL::kDockBottom].state, CVCTRL::kBarHidden);
    EXPECT_FALSE(platform::GetWindowLongPtr(window->m_bottomPanel.m_hWnd, GWL_STYLE) & WS_VISIBLE);
}

// Folder names are bytes and need not be UTF-8: a folder named in Latin-1 stays in the photo
// browser's history and stays the last open folder through a save of the settings and their
// reading at the next start.
TEST_F(MainWindow, AFolderNamedInLatin1IsKeptInTheBrowserHistoryAndAsTheLastOpenFolderAcrossRuns)
{
    const fs::path latin1 = dir / "\xC9t\xE9 2024";
    fs::create_directories(latin1);
    fs::create_directories(dir / "b");
    const std::string a = latin1.string(), b = (dir / "b").string();
    app.m_settingsPath = dir / "settings.dat";
    app.m_browserFolders = {a, b};
    app.m_lastOpenFolder = latin1;
    auto window = MakeWindow();
    platform::SendMessage(window->m_hWnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(app.m_browserFolders, (std::vector<std::string>{a, b}));
    ASSERT_TRUE(app.SaveSettings());

    app.m_browserFolders.clear();
    app.m_lastOpenFolder.clear();
    ASSERT_TRUE(app.LoadSettings());
    EXPECT_EQ(app.m_lastOpenFolder, latin1);
    window = MakeWindow();
    CPhotoBrowser& browser = window->m_bottomPanel.m_photoBrowser;
    ASSERT_FALSE(browser.folderBox.groups.empty());
    EXPECT_EQ(browser.folderBox.groups[0], (CVCTRL::CComboBoxStringGroup{a, b}));
    EXPECT_EQ(browser.list.GetCurrentFolder(), a);
}

// The file of an opened photo reaches the photo browser after the messages already waiting
// (its faces are drawn first); a browse in between, as a close makes, takes its place.
TEST_F(MainWindow, ThePhotoBrowserTakesAnOpenedFileAfterTheMessagesWaiting)
{
    fs::create_directories(dir / "photos");
    const fs::path photo = dir / "photos" / "a.jpg";
    std::ofstream(photo) << "x";
    auto window = MakeWindow();
    platform::DispatchPendingMessages();
    const auto& list = window->m_bottomPanel.m_photoBrowser.list;
    const std::string folderBefore = list.GetCurrentFolder();

    window->BrowseToFileLater(photo.string(), true);
    EXPECT_EQ(list.GetCurrentFolder(), folderBefore);
    EXPECT_EQ(list.currentFileItem, nullptr);
    platform::DispatchPendingMessages();
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(list.GetCurrentFolder(), dir / "photos", error)) << list.GetCurrentFolder();
    EXPECT_NE(list.currentFileItem, nullptr) << "listed and taken as the current file";

    window->BrowseToFileLater(photo.string(), true);
    window->BrowseToFile(std::string(), false);
    platform::DispatchPendingMessages();
    EXPECT_EQ(list.currentFileItem, nullptr);
}

TEST_F(MainWindow, ThePluginModeHasNoPhotoBrowserAndClosesWithoutAsking)
{
    app.m_filterMode = CMVMorvaneApp::kFilterRun;
    app.m_browserFolders = {"kept"};
    app.modified = true;
    auto window = MakeWindow();
    EXPECT_EQ(window->bars[CVCTRL::kDockBottom].panel, nullptr);
    EXPECT_FALSE(window->m_bottomPanel.m_hWnd);
    EXPECT_FALSE(window->IsEmpty()) << "it waits for the host's layer";
    const HWND main = window->m_hWnd;
    platform::SendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(platform::IsWindow(main));
    EXPECT_TRUE(app.messages.empty());
    EXPECT_EQ(app.m_browserFolders, std::vector<std::string>{"kept"});
    app.m_filterMode = 0;
}

TEST_F(MainWindow, MenuAndAcceleratorCommandsFromOneHundredOnReachTheApplication)
{
    auto window = MakeWindow();
    const HWND main = window->m_hWnd;
    struct Case {
        WPARAM wParam;
        LPARAM lParam;
        bool enabled;
        bool reaches;
    } cases[] = {
        {303, 0, true, true},                  // a menu's fit
        {(1u << 16) | 211, 0, true, true},     // an accelerator's tool
        {99, 0, true, false},                  // below the application's ids
        {(2u << 16) | 200, 0, true, false},    // a control's notification code
        {300, LPARAM(main), true, false},      // from a control
        {102, 0, false, false},                // while a modal state holds the window
    };
    for (const Case& c : cases) {
        app.commands.clear();
        platform::EnableWindow(main, c.enabled);
        platform::SendMessage(main, WM_COMMAND, c.wParam, c.lParam);
        EXPECT_EQ(app.commands.size(), c.reaches ? 1u : 0u) << "command " << std::hex << c.wParam;
        if (c.reaches && !app.commands.empty()) {
            EXPECT_EQ(app.commands[0], LOWORD(c.wParam));
        }
    }
    platform::EnableWindow(main, true);
}

TEST_F(MainWindow, AModifiedPhotoIsAskedForBeforeTheWindowCloses)
{
    struct Case {
        bool modified;
        int answer;
        bool saveSucceeds;
        bool closes;
        int saves;
    } cases[] = {
        {false, IDCANCEL, true, true, 0}, // nothing to ask
        {true, IDNO, true, true, 0},
        {true, IDYES, true, true, 1},
        {true, IDYES, false, false, 1}, // the save failed: the photo stays
        {true, IDCANCEL, true, false, 0},
    };
    for (const Case& c : cases) {
        platform::Message quit;
        while (platform::PeekMessage(quit, WM_QUIT, WM_QUIT, true)) {
        }
        auto window = MakeWindow();
        const HWND main = window->m_hWnd;
        app.messages.clear();
        app.modified = c.modified;
        app.answer = c.answer;
        app.saveSucceeds = c.saveSucceeds;
        app.saves = 0;
        platform::SendMessage(main, WM_CLOSE, 0, 0);
        SCOPED_TRACE("modified " + std::to_string(c.modified) + ", answer " + std::to_string(c.answer));
        EXPECT_EQ(platform::IsWindow(main), !c.closes);
        EXPECT_EQ(app.saves, c.saves);
        if (c.modified) {
            EXPECT_EQ(app.messages, std::vector<std::string>{Text("IDS_MSG_UNSAVE_WARNING")});
            EXPECT_EQ(app.lastFlags, MB_YESNOCANCEL | MB_ICONQUESTION);
        } else {
            EXPECT_TRUE(app.messages.empty());
        }
        EXPECT_EQ(platform::PeekMessage(quit, WM_QUIT, WM_QUIT, true), c.closes) << "the loop ends with the window";
    }
}

TEST_F(MainWindow, ThePreviewFunctionIsInstalledOnlyWhileAPhotoIsShown)
{
    auto window = MakeWindow();
    window->SetPreviewFunction(&Preview);
    CVCTRL::CImageWnd* view = window->GetAfterView();
    ASSERT_NE(view, nullptr);
    CVCTRL::CImageDisplayArea& area = window->GetDisplayArea();
    EXPECT_EQ(view->m_previewCallback, nullptr);
    EXPECT_EQ(area.m_previewCallback, nullptr);
    window->SetEmpty(false);
    EXPECT_EQ(view->m_previewCallback, &Preview);
    EXPECT_EQ(area.m_previewCallback, &Preview);
    EXPECT_FALSE(window->IsEmpty());
    window->SetEmpty(true);
    EXPECT_EQ(view->m_previewCallback, nullptr);
    EXPECT_EQ(area.m_previewCallback, nullptr);
}

// A whole run: start-up with the main window of the program, the photo of the command line
// opened once the window is made, the close request, shut-down. The document converts the
// photo it opens with the processing library, which the run starts (the face library stays
// out: the photo opens without faces, in key points).
class MainWindowRun : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_GE(ImageProcess::Initialize(&configs), 0);
        fs::create_directories(dir / "program");
        fs::copy(platform::ProgramFolder() / "dict", dir / "program" / "dict", fs::copy_options::recursive);
        CMVMorvaneApp::SetMainWindowFactory([](bool normalRun) { return std::make_unique<CMainWnd>(normalRun); });
        app.SetProgramFolder(dir / "program");
    }
    void TearDown() override
    {
        MainWindow::TearDown();
        ImageProcess::Release();
    }
    // A writable copy of the fixture as `name` in the folder "photos" (canonical, as the photo
    // browser names it); the copy's path.
    fs::path PhotoInFolder(const std::string& fixture, const std::string& name)
    {
        fs::create_directories(dir / "photos");
        const fs::path photo = fs::canonical(dir / "photos") / name;
        fs::copy_file(testsupport::PhotoFixture(fixture), photo);
        fs::permissions(photo, fs::perms::owner_write, fs::perm_options::add);
        return photo;
    }
    // The messages of the window and of the folder monitor, until `done` or the limit.
    static void PumpUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) {
            platform::DispatchPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ImageProcess::IPConfigs configs;
};

TEST_F(MainWindowRun, TheFirstFileOfTheCommandLineIsShownOnceTheWindowIsMade)
{
    const fs::path photo = fs::canonical(testsupport::PhotoFixture("astronaut.png"));
    std::ofstream(dir / "not-a-photo.png") << "text";
    app.m_lpCmdLine = "\"" + photo.string() + "\" \"" + (dir / "not-a-photo.png").string() + "\"";
    ASSERT_TRUE(app.InitInstance());
    auto* window = dynamic_cast<CMainWnd*>(app.GetMainWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsEmpty()) << "nothing is opened before the window is made";
    platform::DispatchPendingMessages();

    EXPECT_FALSE(window->IsEmpty());
    ASSERT_NE(window->GetAfterView(), nullptr);
    EXPECT_TRUE(window->GetAfterView()->HasImage());
    EXPECT_EQ(window->GetAfterView()->m_imageWidth, 512);
    const std::string title = platform::GetWindowText(app.GetMainHwnd());
    EXPECT_NE(title.find("6.0.1[64"), std::string::npos) << title;
    EXPECT_EQ(title.substr(title.size() - 16), " - astronaut.png");
    EXPECT_EQ(app.GetRecentFiles().front(), photo.string());
    EXPECT_TRUE(app.messages.empty()) << "further files are left alone";

    // Without the face library no face is found: key points, with the step pages docked at
    // the right and no face list.
    using namespace CVCTRL;
    EXPECT_EQ(app.m_step, 1);
    EXPECT_EQ(window->bars[kDockRight].panel, &window->m_rightPanel);
    EXPECT_EQ(window->bars[kDockRight].state, kBarDocked);
    EXPECT_TRUE(platform::IsWindowVisible(window->m_rightPanel.m_hWnd));
    EXPECT_EQ(window->m_rightPanel.currentPage, CRightPanel::kKeyPointPage);
    EXPECT_EQ(window->bars[kDockLeft].panel, nullptr);
    EXPECT_TRUE(platform::IsWindowEnabled(window->GetDisplayArea().m_bar.m_hWnd));

    // A photo that cannot be read leaves the window empty with the reader's message: one
    // view again, the display area's bar greyed and the step pages put away.
    window->SetDisplayLayout(1);
    EXPECT_FALSE(app.OpenImage((dir / "not-a-photo.png").string(), false));
    EXPECT_TRUE(window->IsEmpty());
    EXPECT_EQ(window->GetDisplayLayout(), 0);
    EXPECT_FALSE(platform::IsWindowEnabled(window->GetDisplayArea().m_bar.m_hWnd));
    EXPECT_EQ(window->bars[kDockRight].panel, nullptr);
    EXPECT_FALSE(platform::IsWindowVisible(window->m_rightPanel.m_hWnd));
    // The view shows the picture that invites opening a photo, not the photo.
    EXPECT_EQ(window->GetAfterView()->m_imageWidth, kEmptyPictureWidth);
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0], localization::FormatText(Text("IDS_MSG_OPEN_FAILED").c_str(),
                                                        {(dir / "not-a-photo.png").string(),
                                                         Text("IDS_MSG_FILE_FORMAT_NOT_IDENTIFIED")}));

    platform::PostMessage(app.GetMainHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run() & 0xFF, 0);
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_EQ(app.m_pairBrush, nullptr) << "the tools go with the window";
}

// The photo browser after each save: the file written is listed at once (before the folder
// monitor tells of it), marked as the open file and selected alone, "1 selected | its name",
// after Save As into the folder shown, after Save As into another folder (which the browser
// then shows) and after Ctrl+S wrote a file that had been deleted; a copy written leaves the
// mark and the selection where they are.
TEST_F(MainWindowRun, AfterASaveThePhotoBrowserMarksAndSelectsTheFileWritten)
{
    const fs::path photos = PhotoInFolder("astronaut.png", "portrait.png").parent_path();
    fs::create_directories(dir / "elsewhere");
    const fs::path elsewhere = fs::canonical(dir / "elsewhere");
    ASSERT_TRUE(app.InitInstance());
    auto* window = dynamic_cast<CMainWnd*>(app.GetMainWindow());
    ASSERT_NE(window, nullptr);
    const auto& browser = window->m_bottomPanel.m_photoBrowser;
    const auto& list = browser.list;
    const auto current = [&] { return list.currentFileItem ? list.currentFileItem->name : std::string(); };
    ASSERT_TRUE(app.OpenImage((photos / "portrait.png").string(), false));
    PumpUntil([&] { return current() == "portrait.png"; });
    ASSERT_EQ(list.GetCurrentFolder(), photos.string());
    ASSERT_EQ(current(), "portrait.png");

    struct Case {
        const char* what;
        fs::path file;
        UINT command; // 103 Save As, 102 Save
        int answer;   // of the save options
        fs::path folderShown;
        const char* marked;
    } cases[] = {
        {"Save As in the folder shown", photos / "portrait-retouched.png", 103, kSaveOptionsSave, photos,
         "portrait-retouched.png"},
        {"a copy", photos / "copy.png", 103, kSaveOptionsSaveCopy, photos, "portrait-retouched.png"},
        {"Save As in another folder", elsewhere / "moved.png", 103, kSaveOptionsSave, elsewhere, "moved.png"},
        {"Ctrl+S of the deleted file", elsewhere / "moved.png", 102, kSaveOptionsSave, elsewhere, "moved.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSaveOptionsRunner([&](HWND, CVCTRL::SAVE_OPTIONS& options, std::string&) {
            options.container = GUID_ContainerFormatPng;
            return c.answer;
        });
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{c.file.string()});
        if (c.command == 102) {
            // Deleted behind the program's back; the monitor takes the entry away, and with it
            // the mark. Asked whether to write it again, the answer is Yes.
            fs::remove(c.file);
            PumpUntil([&] { return list.FindItem(c.file.filename().string()) < 1; });
            ASSERT_LT(list.FindItem(c.file.filename().string()), 1);
            ASSERT_EQ(current(), "");
            app.answer = IDYES;
        }
        if (c.command == 102)
            app.CMVMorvaneApp::SaveImage(); // the application's own, which the recorder stands in for
        else
            app.OnAppCommand(c.command);
        app.answer = IDNO;
        ASSERT_TRUE(fs::is_regular_file(c.file)) << (app.messages.empty() ? std::string() : app.messages.back());
        // At once, before any message of the folder monitor.
        EXPECT_EQ(list.GetCurrentFolder(), c.folderShown.string());
        EXPECT_EQ(current(), c.marked);
        EXPECT_EQ(list.selectedFiles + list.selectedFolders, 1);
        EXPECT_EQ(list.GetFocusedItemText(), c.marked);
        const std::string tail = std::string("1 ") + Text("IDS_FOLDERBROWSER_TEXT_SELECTED") + " | " + c.marked;
        EXPECT_TRUE(browser.statusText.size() > tail.size() &&
                    browser.statusText.compare(browser.statusText.size() - tail.size(), tail.size(), tail) == 0)
            << browser.statusText;
        // The monitor's records of the file change none of it and list it once: they come
        // before those of a file made after it, which the monitor lists once it watches the
        // folder (it starts to a moment after the folder is shown: the file is made again
        // until then).
        const fs::path probe = c.folderShown / "probe.png";
        for (int i = 0; i < 100 && list.FindItem("probe.png") < 1; ++i) {
            fs::remove(probe);
            std::ofstream(probe) << "x";
            PumpUntil([&] { return list.FindItem("probe.png") >= 1; }, std::chrono::milliseconds(200));
        }
        ASSERT_GE(list.FindItem("probe.png"), 1);
        fs::remove(probe);
        PumpUntil([&] { return list.FindItem("probe.png") < 1; });
        ASSERT_LT(list.FindItem("probe.png"), 1);
        EXPECT_EQ(current(), c.marked);
        EXPECT_EQ(list.GetFocusedItemText(), c.marked);
        EXPECT_EQ(list.fileCount, static_cast<std::int32_t>(std::distance(fs::directory_iterator(c.folderShown), {})));
    }
    SetSaveOptionsRunner({});
    platform::appkit::ClearDialogAnswersForTesting();

    platform::PostMessage(app.GetMainHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run() & 0xFF, 0);
}

// The photo turned in the photo browser is read again at fit (no face: key points): the
// display area's bar checks Fit, and its step button, unchecked, still names the step the view
// was left at, which a click on it and the step menu go back to.
TEST_F(MainWindowRun, AfterTheTurnedPhotoIsReadAgainAtFitTheStepButtonStillNamesItsStep)
{
    const fs::path photos = PhotoInFolder("coffee.png", "coffee.png").parent_path();
    ASSERT_TRUE(app.InitInstance());
    auto* window = dynamic_cast<CMainWnd*>(app.GetMainWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(app.OpenImage((photos / "coffee.png").string(), false));
    auto& browser = window->m_bottomPanel.m_photoBrowser;
    PumpUntil([&] { return browser.list.GetCurrentFolder() == photos.string(); });
    ASSERT_EQ(browser.list.GetCurrentFolder(), photos.string());
    ASSERT_EQ(app.m_step, 1);
    CVCTRL::CImageWnd& view = *window->GetAfterView();
    CVCTRL::CIDAPanel& bar = window->GetDisplayArea().m_bar;
    ASSERT_EQ(view.m_imageWidth, 600);
    // Left at the largest step, as a zoom onto a face may leave it.
    const int tenToOne = 12;
    view.SetZoom(CVCTRL::kZoomStepMode, &tenToOne, nullptr);
    ASSERT_EQ(bar.m_stepButton.GetWindowText(), "10:1");

    CVCTRL::CFolderPhotoList::COMMAND_NOTIFY turn;
    turn.command = CVCTRL::kBrowserRotateRight;
    turn.names = {"coffee.png"};
    browser.OnItemCommand(&turn);
    platform::DispatchPendingMessages();

    EXPECT_TRUE(app.messages.empty()) << "nothing unsaved, nothing asked";
    ASSERT_EQ(view.m_imageWidth, 400) << "read again from the turned file";
    EXPECT_EQ(view.m_zoomMode, CVCTRL::kZoomFit);
    EXPECT_LT(view.m_scale, 1.0) << "the photo is larger than the view";
    EXPECT_TRUE(bar.m_fitButton.GetCheck());
    EXPECT_FALSE(bar.m_stepButton.GetCheck());
    EXPECT_EQ(bar.m_stepButton.GetWindowText(), "10:1");
    const auto press = [](const platform::appkit::CWnd& control) {
        platform::SendMessage(control.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        platform::SendMessage(control.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        platform::DispatchPendingMessages();
    };
    std::vector<UINT> checkedSteps;
    platform::appkit::SetPopupMenuChooserForTesting([&](const platform::appkit::PopupMenuRequest& request) {
        for (const auto& item : request.items)
            if (item.checked)
                checkedSteps.push_back(item.id);
        return 0u;
    });
    press(bar.m_selectScaleButton);
    platform::appkit::SetPopupMenuChooserForTesting({});
    EXPECT_EQ(checkedSteps, std::vector<UINT>{CVCTRL::kIdaStepMenuFirst + tenToOne}) << "the step menu checks 10:1";
    press(bar.m_stepButton);
    EXPECT_EQ(view.m_zoomMode, CVCTRL::kZoomStepMode);
    EXPECT_EQ(view.m_zoomStep, tenToOne);
    EXPECT_TRUE(bar.m_stepButton.GetCheck());

    platform::PostMessage(app.GetMainHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run() & 0xFF, 0);
}

} // namespace
