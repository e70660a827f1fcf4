// The editor's main window on a headless desktop: its menus and their commands, the recent
// files and View popups as they open, its messages, and the empty picture that follows the
// window's DPI.
#include "imageview/editor_main_wnd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/menu_bar.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "platform/window/window_icon.h"
#include "tests/support/test_support.h"
#include "uiframework/calvero_app.h"
#include "uiframework/ui_texts.h"

namespace {

using platform::appkit::CMenu;
using platform::appkit::PopupMenuItem;
using platform::appkit::PopupMenuRequest;
using platform::appkit::SubmenuChoice;

class TestApp : public CVCTRL::CCalveroApp {
public:
    TestApp() : CCalveroApp("Orvessa", "Morvane", "Zentor", "6.0.1", 0x6000100, "morvane_zentor", 2013) {}
    bool CreateMainWindow() override { return true; }
    int DestroyMainWindow() override { return 0; }
    bool CanRunBatch() override { return true; }
    bool CanInstallPlugin() override { return true; }
    void OnAppCommand(UINT command) override { commands.push_back(command); }
    std::vector<UINT> commands;
};

class TestEditor : public CVCTRL::CEditorMainWnd {
public:
    TestEditor() : CEditorMainWnd(true, 0) {}
    void OpenImage(const std::string& path) override { opened.push_back(path); }
    std::vector<std::string> opened;
};

// The ids of a menu's items: "-" for a separator, ">" for a sub-menu, "x" after a greyed id,
// "o" after a radio-marked one.
std::string Describe(const std::vector<PopupMenuItem>& items)
{
    std::string out;
    for (const PopupMenuItem& item : items) {
        if (!out.empty())
            out += ' ';
        out += item.separator ? "-" : item.submenu ? ">" : std::to_string(item.id);
        if (item.grayed)
            out += 'x';
        if (item.checked && item.radio)
            out += 'o';
    }
    return out;
}

class EditorMainWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        std::vector<platform::MonitorDescription> monitors;
        const unsigned dpis[2] = {96, 144};
        for (int i = 0; i < 2; ++i) {
            const RECT r{i * 3000, 0, i * 3000 + 3000, 2000};
            monitors.push_back({std::string("M").append(std::to_string(dpis[i])), r, r, i == 0, dpis[i], ""});
        }
        platform::SetMonitors(monitors);
        CVCTRL::SetRecentFileStore({[](const std::string&, const std::string&) { return std::vector<std::string>(); },
                                    [](const std::string&, const std::string&, const std::vector<std::string>&) {}});
        app = std::make_unique<TestApp>();
    }
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        editor.reset();
        Pump();
        app.reset();
        CVCTRL::SetRecentFileStore({});
    }
    static void Pump() { platform::appkit::PumpPendingMessages(); }

    void Make(unsigned dpi = 96)
    {
        const int left = dpi == 96 ? 10 : 3010;
        editor = std::make_unique<TestEditor>();
        ASSERT_TRUE(editor->Create({left, 10, left + 1000, 10 + 720}, "editor", 0));
        platform::ShowWindow(editor->m_hWnd, SW_SHOW);
        editor->SetEmpty(1);
        Pump();
    }
    // Opens the bar's popup at the position and notes every menu shown; the answers choose.
    std::vector<PopupMenuRequest> Open(int position, std::vector<UINT> answers = {})
    {
        std::vector<PopupMenuRequest> shown;
        platform::appkit::SetPopupMenuChooserForTesting([&](const PopupMenuRequest& request) {
            shown.push_back(request);
            return shown.size() <= answers.size() ? answers[shown.size() - 1] : 0u;
        });
        platform::appkit::OpenMenuBarPopup(editor->m_hWnd, position);
        platform::appkit::SetPopupMenuChooserForTesting({});
        Pump();
        return shown;
    }

    std::unique_ptr<TestApp> app;
    std::unique_ptr<TestEditor> editor;
};

TEST_F(EditorMainWndTest, TheMenuBarHoldsTheEditorsMenusWithTheirShortcuts)
{
    ASSERT_NO_FATAL_FAILURE(Make());
    CMenu* bar = platform::appkit::GetMenu(editor->m_hWnd);
    ASSERT_EQ(bar, &editor->m_menuBar);
    ASSERT_EQ(bar->GetMenuItemCount(), 4);
    EXPECT_EQ(bar->GetMenuString(0, MF_BYPOSITION), "  IDS_MENUITEM_FILE  ");
    EXPECT_EQ(Describe(editor->m_fileMenu.Items()), "100 > 102 103 104 - 105 106 - 107");
    EXPECT_EQ(Describe(editor->m_editMenu.Items()), "200 201");
    EXPECT_EQ(Describe(editor->m_viewMenu.Items()), "300 301 302 - 303 304 305 306 307");
    EXPECT_EQ(Describe(editor->m_helpMenu.Items()), "400 - 403");
    // Dialog items end with an ellipsis; shortcuts follow a tab.
    EXPECT_EQ(editor->m_fileMenu.GetMenuString(100, MF_BYCOMMAND),
              "IDS_OPEN\xE2\x80\xA6\t" + CVCTRL::GetShortcutText('O', VK_CONTROL, 0));
    EXPECT_EQ(editor->m_fileMenu.GetMenuString(103, MF_BYCOMMAND),
              "IDS_SAVEAS\xE2\x80\xA6\t" + CVCTRL::GetShortcutText('S', VK_CONTROL, VK_SHIFT));
    EXPECT_EQ(editor->m_fileMenu.GetMenuString(104, MF_BYCOMMAND), "IDS_CLOSE");
    EXPECT_EQ(editor->m_viewMenu.GetMenuString(301, MF_BYCOMMAND), "IDS_BEFORE|IDS_AFTER  IDS_LEFT|IDS_RIGHT");
    EXPECT_EQ(editor->m_viewMenu.GetMenuString(306, MF_BYCOMMAND), "IDS_IDAPANEL_TIP_ZOOM_IN\tNUM +");
}

TEST_F(EditorMainWndTest, TheRecentFilesPopupDropsFilesThatAreGone)
{
    testsupport::TempDir dir;
    const std::vector<std::string> paths{(dir / "a.jpg").string(), (dir / "b.jpg").string(),
                                         (dir / "c.jpg").string()};
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        std::ofstream(*it) << "x";
        app->AddToRecentFileList(*it);
    }
    ASSERT_NO_FATAL_FAILURE(Make());
    // All three first; then b is deleted and the menu opens again.
    std::vector<PopupMenuRequest> shown = Open(0, {SubmenuChoice(1)});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(Describe(shown[1].items), "1100 1101 1102");
    std::filesystem::remove(paths[1]);
    shown = Open(0, {SubmenuChoice(1), 1101});
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(Describe(shown[1].items), "1100 1101");
    EXPECT_EQ(shown[1].items[0].text, paths[0]);
    EXPECT_EQ(shown[1].items[1].text, paths[2]);
    EXPECT_EQ(app->GetRecentFiles(), (std::vector<std::string>{paths[0], paths[2]}));
    // The chosen recent file is a menu command of the application.
    EXPECT_EQ(app->commands, (std::vector<UINT>{1101}));
}

TEST_F(EditorMainWndTest, OnlyMenuAndAcceleratorCommandsOfAnEnabledWindowReachTheApplication)
{
    ASSERT_NO_FATAL_FAILURE(Make());
    struct Case {
        const char* what;
        UINT id;
        UINT code;
        bool fromControl;
        bool disabled;
        bool reaches;
    };
    const Case cases[] = {
        {"menu", 102, 0, false, false, true},
        {"accelerator", 200, 1, false, false, true},
        {"id below 100", 99, 0, false, false, false},
        {"id 0", 0, 1, false, false, false},
        {"from a control", 102, 0, true, false, false},
        {"control notification code", 102, 2, false, false, false},
        {"window disabled", 102, 0, false, true, false},
    };
    for (const Case& c : cases) {
        app->commands.clear();
        platform::EnableWindow(editor->m_hWnd, !c.disabled);
        const LPARAM control = c.fromControl ? static_cast<LPARAM>(editor->m_displayArea.m_hWnd) : 0;
        platform::SendMessage(editor->m_hWnd, WM_COMMAND, MAKELPARAM(static_cast<std::uint16_t>(c.id),
                                                                     static_cast<std::uint16_t>(c.code)),
                              control);
        EXPECT_EQ(app->commands.size(), c.reaches ? 1u : 0u) << c.what;
    }
    platform::EnableWindow(editor->m_hWnd, true);
}

TEST_F(EditorMainWndTest, TheViewPopupFollowsTheDisplayArea)
{
    ASSERT_NO_FATAL_FAILURE(Make());
    // Empty: the display-area bar is disabled, so every item is grey.
    std::vector<PopupMenuRequest> shown = Open(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Describe(shown[0].items), "300xo 301x 302x - 303x 304x 305x 306x 307x");

    // A photo in two views: the layout's item carries the mark and everything is enabled.
    editor->SetEmpty(0);
    editor->m_displayArea.SetLayout(CVCTRL::kIdaTopBottom);
    shown = Open(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Describe(shown[0].items), "300 301 302o - 303 304 305 306 307");

    // Another centre window: all greyed again.
    CVCTRL::CImageWnd other;
    ASSERT_TRUE(other.Create({0, 0, 10, 10}, editor->m_hWnd, 77));
    editor->SetCenterWnd(&other);
    shown = Open(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Describe(shown[0].items), "300x 301x 302xo - 303x 304x 305x 306x 307x");
    editor->SetCenterWnd(&editor->m_displayArea);
    other.DestroyWindow();
}

TEST_F(EditorMainWndTest, TheEmptyPictureIsRescaledOnlyWhenItsSizeAtTheDpiChanges)
{
    struct Case {
        unsigned dpi;
        int index, width, height;
    };
    for (const Case c : {Case{96, 0, 642, 429}, Case{144, 1, 963, 644}}) {
        ASSERT_NO_FATAL_FAILURE(Make(c.dpi));
        ASSERT_TRUE(editor->m_emptyPicture.IsValid()) << "the picture resource is missing";
        EXPECT_EQ(editor->m_emptyBufferIndex, c.index) << c.dpi;
        const CImageDataInfo& shown = editor->m_emptyBuffers[c.index];
        EXPECT_EQ(shown.width, c.width);
        EXPECT_EQ(shown.height, c.height);
        EXPECT_TRUE(editor->m_currentView->HasImage());
        // Resizing the display area keeps the buffer in use.
        RECT client;
        platform::GetClientRect(editor->m_hWnd, client);
        platform::SetWindowPos(editor->m_hWnd, 0, 0, 0, 1100, 800, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        EXPECT_EQ(editor->m_emptyBufferIndex, c.index) << c.dpi;
        // The hot area follows the DPI.
        ASSERT_EQ(editor->m_hotAreaTool.m_areas.size(), 1u);
        EXPECT_EQ(editor->m_hotAreaTool.m_areas[0].right - editor->m_hotAreaTool.m_areas[0].left,
                  c.dpi == 96 ? 205 : 307);
        editor.reset();
        Pump();
    }
}

TEST_F(EditorMainWndTest, TheWindowsMessagesSwitchWarningsPanelsAndOpenPhotos)
{
    app->m_fileList = {"/photos/first.jpg", "/photos/second.jpg"};
    ASSERT_NO_FATAL_FAILURE(Make());
    // 1065 was posted once the window was made.
    EXPECT_EQ(editor->opened, (std::vector<std::string>{"/photos/first.jpg"}));

    platform::SendMessage(editor->m_hWnd, CVCTRL::kMsgHighlightClipping, 1, 0);
    platform::SendMessage(editor->m_hWnd, CVCTRL::kMsgShadowClipping, 1, 0);
    platform::SendMessage(editor->m_hWnd, CVCTRL::kMsgHighlightClipping, 0, 0);
    EXPECT_EQ(editor->m_clippingFlags, 1);

    // A click on the empty picture's area reports area 0: the open dialog is asked for.
    std::int64_t area = 0;
    platform::SendMessage(editor->m_hWnd, CVCTRL::WM_IMGWNDTOOL_NOTIFY, CVCTRL::kToolChanged,
                          reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(editor->opened.back(), "");

    platform::ICONBITS icon;
    EXPECT_TRUE(platform::GetWindowIcon(editor->m_hWnd, icon));
    EXPECT_GT(icon.width, 0);
}

} // namespace
