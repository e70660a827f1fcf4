// Menus with sub-menus, greyed items and radio marks, and a window's menu bar: its pop-up
// menus opened by call and by key, WM_INITMENUPOPUP before each, the chosen command after.
#include "platform/appkit/menu_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/message_loop.h"
#include "platform/appkit/wnd.h"
#include "platform/window/backend.h"
#include "platform/window/frame.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace {

using platform::appkit::CMenu;
using platform::appkit::CWnd;
using platform::appkit::PopupMenuItem;
using platform::appkit::PopupMenuRequest;

std::int64_t g_time = 5000;

// What each item of a menu shows, compactly: its id (or "-" for a separator, ">" for a
// sub-menu), then "x" when greyed, "*" when checked, "o" when the mark is a radio dot.
std::string Describe(const CMenu& menu)
{
    std::string out;
    for (const PopupMenuItem& item : menu.Items()) {
        if (!out.empty())
            out += ' ';
        out += item.separator ? "-" : item.submenu ? ">" : std::to_string(item.id);
        if (item.grayed)
            out += 'x';
        if (item.checked)
            out += item.radio ? 'o' : '*';
    }
    return out;
}

TEST(MenuItemsTest, InsertModifyDeleteGreyAndRadio)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (UINT id : {300u, 301u, 302u})
        menu.AppendMenu(MF_STRING, id, "layout " + std::to_string(id));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 303, "Fit");
    EXPECT_EQ(Describe(menu), "300 301 302 - 303x");

    // Inserted at the front, by position, and before an item found by id.
    EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 299, "first"));
    EXPECT_TRUE(menu.InsertMenu(303, MF_BYCOMMAND | MF_STRING, 310, "before fit"));
    EXPECT_FALSE(menu.InsertMenu(999, MF_BYCOMMAND | MF_STRING, 311, "nowhere"));
    EXPECT_EQ(Describe(menu), "299 300 301 302 - 310 303x");

    // Modified in place keeps the position; deleted by position or id.
    EXPECT_TRUE(menu.ModifyMenu(1, MF_BYPOSITION | MF_STRING, 320, "renamed"));
    EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "renamed");
    EXPECT_TRUE(menu.DeleteMenu(0, MF_BYPOSITION));
    EXPECT_TRUE(menu.DeleteMenu(310, MF_BYCOMMAND));
    EXPECT_FALSE(menu.DeleteMenu(40, MF_BYPOSITION));
    EXPECT_EQ(Describe(menu), "320 301 302 - 303x");

    // Greying answers the state before; a radio mark clears the rest of its range only.
    EXPECT_EQ(menu.EnableMenuItem(303, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(menu.EnableMenuItem(302, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(menu.EnableMenuItem(999, MF_GRAYED), 0xFFFFFFFFu);
    menu.CheckMenuItem(303, MF_CHECKED);
    EXPECT_TRUE(menu.CheckMenuRadioItem(300, 302, 301, MF_BYCOMMAND));
    EXPECT_EQ(Describe(menu), "320 301o 302x - 303*");
    EXPECT_TRUE(menu.CheckMenuRadioItem(0, 2, 0, MF_BYPOSITION));
    EXPECT_EQ(Describe(menu), "320o 301 302x - 303*");
    EXPECT_FALSE(menu.CheckMenuRadioItem(300, 302, 999, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuState(302, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(menu.GetMenuItemID(3), 0u);
}

TEST(MenuItemsTest, SubMenusKeepTheirPositionsAsChoices)
{
    CMenu bar, file, recent;
    ASSERT_TRUE(bar.CreateMenu() && file.CreatePopupMenu() && recent.CreatePopupMenu());
    file.AppendMenu(MF_STRING, 100, "Open");
    file.AppendMenu(MF_POPUP, &recent, "Recent");
    bar.AppendMenu(MF_POPUP, &file, "&File");
    EXPECT_EQ(bar.GetSubMenu(0), &file);
    EXPECT_EQ(file.GetSubMenu(1), &recent);
    EXPECT_EQ(file.GetMenuItemID(1), 0xFFFFFFFFu);
    EXPECT_EQ(file.Items()[1].id, platform::appkit::SubmenuChoice(1));
    // Inserting before it moves its choice along with it.
    file.InsertMenu(0, MF_BYPOSITION | MF_STRING, 99, "New");
    EXPECT_EQ(file.GetSubMenu(2), &recent);
    EXPECT_EQ(file.Items()[2].id, platform::appkit::SubmenuChoice(2));
}

// A top-level window with a menu bar File (Open, Recent >, Quit greyed) and View (A, B); it
// writes down each WM_INITMENUPOPUP and command in the order they came.
class BarWindow : public CWnd {
public:
    CMenu bar, file, recent, view;
    std::vector<std::string> log;

    bool Make()
    {
        if (!platform::appkit::RegisterWndClass("MenuBarTestWindow", 0, IDC_ARROW) ||
            !CreateEx(0, "MenuBarTestWindow", "bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {50, 50, 650, 450}, 0, 0))
            return false;
        bar.CreateMenu();
        file.CreatePopupMenu();
        recent.CreatePopupMenu();
        view.CreatePopupMenu();
        file.AppendMenu(MF_STRING, 100, "&Open\tCtrl+O");
        file.AppendMenu(MF_POPUP, &recent, "Open &recent");
        file.AppendMenu(MF_STRING | MF_GRAYED, 107, "Quit");
        view.AppendMenu(MF_STRING, 300, "A");
        view.AppendMenu(MF_STRING, 301, "B");
        bar.AppendMenu(MF_POPUP, &file, "  &File  ");
        bar.AppendMenu(MF_POPUP, &view, "  &View  ");
        return platform::appkit::SetMenu(m_hWnd, &bar);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITMENUPOPUP) {
            auto* menu = reinterpret_cast<CMenu*>(wParam);
            log.push_back((menu == &file ? "init file " : menu == &recent ? "init recent " : "init view ") +
                          std::to_string(lParam));
            if (menu == &recent) {
                // Filled as it opens, as a recent-file list is.
                while (recent.GetMenuItemCount() > 0)
                    recent.DeleteMenu(0, MF_BYPOSITION);
                recent.AppendMenu(MF_STRING, 1100, "/photos/a.jpg");
            }
        }
        if (message == WM_COMMAND)
            log.push_back("command " + std::to_string(LOWORD(wParam)) + (lParam ? " control" : ""));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ASSERT_TRUE(window.Make());
        platform::SetFocus(window.m_hWnd);
    }
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        platform::appkit::SetMenu(window.m_hWnd, nullptr);
        window.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }
    // Answers each menu shown with the next answer, noting what it showed.
    void Answer(std::vector<UINT> answers)
    {
        // The hook is copied for each menu: the answers are the fixture's.
        answers_ = std::move(answers);
        platform::appkit::SetPopupMenuChooserForTesting([this](const PopupMenuRequest& request) {
            shown.push_back(request);
            return shown.size() <= answers_.size() ? answers_[shown.size() - 1] : 0u;
        });
    }
    BarWindow window;
    std::vector<PopupMenuRequest> shown;
    std::vector<UINT> answers_;
};

TEST_F(MenuBarTest, APopupIsInitialisedBeforeItShowsAndItsChoiceArrivesAsAMenuCommand)
{
    EXPECT_EQ(platform::appkit::GetMenu(window.m_hWnd), &window.bar);
    EXPECT_GE(platform::appkit::MenuBarDrawCount(window.m_hWnd), 1);
    // File, then its recent sub-menu, then the file filled in while it opened.
    Answer({platform::appkit::SubmenuChoice(1), 1100});
    EXPECT_EQ(platform::appkit::OpenMenuBarPopup(window.m_hWnd, 0), 1100u);
    platform::appkit::PumpPendingMessages();
    EXPECT_EQ(window.log, (std::vector<std::string>{"init file 0", "init recent 1", "command 1100"}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].items.size(), 1u);
    // The pop-up menu opens below its title: the client area's top-left corner for the first.
    POINT client{0, 0};
    platform::ClientToScreen(window.m_hWnd, client);
    EXPECT_EQ(shown[0].point.x, client.x);
    EXPECT_EQ(shown[0].point.y, client.y);
}

TEST_F(MenuBarTest, GreyedItemsAndUnknownAnswersChooseNothing)
{
    struct Case {
        UINT answer;
        UINT expected;
    };
    for (const Case c : {Case{107, 0}, Case{999, 0}, Case{300, 0}, Case{100, 100}}) {
        window.log.clear();
        shown.clear();
        Answer({c.answer});
        EXPECT_EQ(platform::appkit::OpenMenuBarPopup(window.m_hWnd, 0), c.expected) << c.answer;
        platform::appkit::PumpPendingMessages();
        EXPECT_EQ(window.log.size(), c.expected ? 2u : 1u) << c.answer;
    }
    EXPECT_EQ(platform::appkit::OpenMenuBarPopup(window.m_hWnd, 7), 0u);
}

TEST_F(MenuBarTest, F10AndAltWithATitlesLetterOpenItsPopup)
{
    struct Case {
        std::vector<UINT> keys; // pressed in order, released in reverse
        const char* opened;
    };
    const Case cases[] = {
        {{VK_F10}, "init file 0"},
        {{VK_MENU, 'V'}, "init view 1"},
        {{VK_MENU, 'F'}, "init file 0"},
        {{'V'}, nullptr},            // without Alt a letter is only a letter
        {{VK_SHIFT, VK_F10}, nullptr}, // Shift+F10 is the context menu's key
    };
    for (const Case& c : cases) {
        window.log.clear();
        shown.clear();
        Answer({});
        for (UINT key : c.keys)
            platform::InputKey(key, true, ++g_time);
        for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key)
            platform::InputKey(*key, false, ++g_time);
        platform::appkit::PumpPendingMessages();
        if (c.opened) {
            ASSERT_FALSE(window.log.empty());
            EXPECT_EQ(window.log.front(), c.opened);
        } else {
            EXPECT_TRUE(window.log.empty());
        }
    }
}

TEST_F(MenuBarTest, TheBarTakesItsStripFromTheClientAreaAndAPressOnATitleOpensIt)
{
    const int bar = platform::appkit::LayOutMenuBar(window.bar, 96).height;
    EXPECT_EQ(platform::GetMenuBarHeight(window.m_hWnd), bar);
    RECT outer, client;
    platform::GetWindowRect(window.m_hWnd, outer);
    platform::GetClientRect(window.m_hWnd, client);
    const RECT frame = platform::GetWindowFrame(window.m_hWnd);
    EXPECT_EQ(outer.bottom - outer.top, client.bottom + frame.top + frame.bottom);
    // Taking the bar away gives its strip back and keeps the window rectangle.
    platform::appkit::SetMenu(window.m_hWnd, nullptr);
    RECT without;
    platform::GetClientRect(window.m_hWnd, without);
    EXPECT_EQ(without.bottom, client.bottom + bar);
    RECT outerAfter;
    platform::GetWindowRect(window.m_hWnd, outerAfter);
    EXPECT_EQ(outerAfter, outer);
    platform::appkit::SetMenu(window.m_hWnd, &window.bar);

    // A press half a bar above the client area, over the second title.
    const auto layout = platform::appkit::LayOutMenuBar(window.bar, 96);
    POINT at{(layout.titles[1].left + layout.titles[1].right) / 2, -bar / 2};
    platform::ClientToScreen(window.m_hWnd, at);
    window.log.clear();
    Answer({301});
    platform::SendMessage(window.m_hWnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTMENU), MakePointLParam(at.x, at.y));
    platform::appkit::PumpPendingMessages();
    EXPECT_EQ(window.log, (std::vector<std::string>{"init view 1", "command 301"}));
}

TEST_F(MenuBarTest, TitlesAreLaidOutSideBySideAtTheDpi)
{
    const auto at96 = platform::appkit::LayOutMenuBar(window.bar, 96);
    const auto at192 = platform::appkit::LayOutMenuBar(window.bar, 192);
    ASSERT_EQ(at96.titles.size(), 2u);
    EXPECT_EQ(at96.titles[0].left, 0);
    EXPECT_EQ(at96.titles[1].left, at96.titles[0].right);
    EXPECT_GT(at96.height, 12);
    EXPECT_NEAR(at192.height, 2 * at96.height, 3);
    EXPECT_EQ(platform::appkit::MenuBarItemForKey(window.bar, 'V'), 1);
    EXPECT_EQ(platform::appkit::MenuBarItemForKey(window.bar, 'Q'), -1);
}

} // namespace
