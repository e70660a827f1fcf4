// The main window headless: its window and client view, the commands it hands the
// application, the question before a modified photo goes, the preview function while a photo
// is shown, and a whole run that opens the photo named on the command line.
#include "mainwindow/main_wnd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "imageprocess/library_startup.h"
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

TEST_F(MainWindow, IsAHiddenPanelHostWhoseClientIsTheImageView)
{
    platform::appkit::CWnd host;
    ASSERT_TRUE(platform::appkit::RegisterWndClass("OwnerHost", 0, IDC_ARROW));
    ASSERT_TRUE(host.CreateEx(0, "OwnerHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200}, 0, 0));
    auto window = MakeWindow(host.m_hWnd);
    const HWND main = window->m_hWnd;
    EXPECT_EQ(platform::GetClassName(main), "PanelHost");
    EXPECT_FALSE(platform::IsWindowVisible(main)) << "the application shows it at its placement";
    EXPECT_FALSE(platform::IsWindowEnabled(host.m_hWnd)) << "the owner waits for the main window";
    EXPECT_TRUE(window->IsEmpty());

    const HWND area = window->GetDisplayArea().m_hWnd;
    EXPECT_EQ(platform::GetParent(area), main);
    EXPECT_EQ(ClientOf(area), ClientOf(main));
    platform::SetWindowPos(main, 0, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(ClientOf(area), ClientOf(main)) << "the display area follows the window's size";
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
        {100, 0, true, true},                  // a menu's open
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

    // A photo that cannot be read leaves the window empty with the reader's message.
    EXPECT_FALSE(app.OpenImage((dir / "not-a-photo.png").string(), false));
    EXPECT_TRUE(window->IsEmpty());
    EXPECT_FALSE(window->GetAfterView()->HasImage());
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0], Text("IDS_MSG_FILE_FORMAT_NOT_IDENTIFIED"));

    platform::PostMessage(app.GetMainHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run() & 0xFF, 128);
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_EQ(app.m_pairBrush, nullptr) << "the tools go with the window";
}

} // namespace
