// The pop-up menu: its items, the test chooser, and the shown menu driven by keys and clicks
// inside its own loop on the headless display.
#include "platform/appkit/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/gdi.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "platform/window/window_buffer.h"

namespace {

using platform::appkit::CMenu;
using platform::appkit::CWnd;
using platform::appkit::PopupMenuItem;
using platform::appkit::PopupMenuRequest;

// A top-level window that keeps the commands and keys it is sent.
class Owner : public CWnd {
public:
    bool Make(bool focused)
    {
        if (!platform::appkit::RegisterWndClass("PopupMenuTestOwner", 0, IDC_ARROW) ||
            !CreateEx(0, "PopupMenuTestOwner", "owner", WS_POPUP | WS_VISIBLE, {100, 100, 400, 300}, 0, 0))
            return false;
        if (focused)
            platform::SetFocus(m_hWnd);
        return true;
    }
    std::vector<WPARAM> commands;
    int keys = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        if (message == WM_KEYDOWN)
            ++keys;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A step of a script run inside the menu's loop, one per idle turn.
using Step = std::function<void(HWND menu)>;

std::int64_t g_time = 1000;

Step Key(UINT key)
{
    return [key](HWND) {
        platform::InputKey(key, true, ++g_time);
        platform::InputKey(key, false, ++g_time);
    };
}

// A click at a point of the menu's client area (or outside it).
Step Click(int x, int y)
{
    return [x, y](HWND menu) {
        POINT at{x, y};
        platform::ClientToScreen(menu, at);
        platform::InputPointer(platform::PointerButton::None, false, at, ++g_time);
        platform::InputPointer(platform::PointerButton::Left, true, at, ++g_time);
        platform::InputPointer(platform::PointerButton::Left, false, at, ++g_time);
    };
}

class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        platform::InputPointer(platform::PointerButton::None, false, {0, 0}, ++g_time);
    }
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        platform::appkit::SetModalIdleHook({});
        platform::appkit::PumpPendingMessages();
    }
    // One, a separator, Two (checked), Three.
    static void Fill(CMenu& menu)
    {
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 11, "One");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING | MF_CHECKED, 12, "Two");
        menu.AppendMenu(MF_STRING, 13, "Three");
    }
    // Tracks the menu with the steps, one per idle turn; watch sees the menu at every turn.
    // A script that runs out takes the pointer away, which closes the menu, so a wrong step
    // never hangs the test.
    static int Run(CMenu& menu, UINT flags, POINT at, CWnd* owner, std::deque<Step> steps,
                   std::function<void(HWND)> watch = {})
    {
        platform::appkit::SetModalIdleHook([&](HWND shown) {
            if (watch)
                watch(shown);
            if (!steps.empty()) {
                Step step = steps.front();
                steps.pop_front();
                step(shown);
            } else {
                platform::ReleaseCapture();
            }
        });
        const int result = menu.TrackPopupMenu(flags, at.x, at.y, owner);
        platform::appkit::SetModalIdleHook({});
        return result;
    }
};

TEST_F(PopupMenuTest, ItemsAreAppendedCountedAndChecked)
{
    CMenu menu;
    EXPECT_EQ(menu.GetMenuItemCount(), -1);
    EXPECT_FALSE(menu.AppendMenu(MF_STRING, 1, "before"));
    Fill(menu);
    EXPECT_FALSE(menu.CreatePopupMenu());
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_TRUE(menu.Items()[1].separator);
    EXPECT_EQ(menu.Items()[2], (PopupMenuItem{12, "Two", false, true}));

    struct Case {
        UINT item, flags, previous;
    };
    constexpr UINT kNone = 0xFFFFFFFFu;
    const Case cases[] = {
        {11, MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED},
        {11, MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED},
        {2, MF_BYPOSITION | MF_UNCHECKED, MF_CHECKED},
        {1, MF_BYPOSITION | MF_CHECKED, kNone}, // a separator
        {99, MF_BYCOMMAND | MF_CHECKED, kNone},
        {4, MF_BYPOSITION | MF_CHECKED, kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu.CheckMenuItem(c.item, c.flags), c.previous) << c.item << " " << c.flags;
    EXPECT_FALSE(menu.Items()[2].checked);

    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(menu.DestroyMenu());
    EXPECT_EQ(menu.GetMenuItemCount(), -1);
}

TEST_F(PopupMenuTest, ItemTextsShowAmpersandsOnceAndSplitOffTheShortcut)
{
    struct Case {
        const char* text;
        const char* label;
        const char* shortcut;
    };
    const Case cases[] = {
        {"Salt && pepper", "Salt & pepper", ""},
        {"&Open", "Open", ""},
        {"Save\tCtrl+S", "Save", "Ctrl+S"},
        {"&&&Key", "&Key", ""},
        {"trailing&", "trailing", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::appkit::MenuItemLabel(c.text), c.label) << c.text;
        EXPECT_EQ(platform::appkit::MenuItemShortcut(c.text), c.shortcut) << c.text;
    }
}

TEST_F(PopupMenuTest, TheTestChooserSeesTheRequestAndOnlyItsItemsCanBeChosen)
{
    Owner owner;
    ASSERT_TRUE(owner.Make(false));
    CMenu menu;
    Fill(menu);
    std::vector<PopupMenuRequest> seen;
    UINT answer = 12;
    platform::appkit::SetPopupMenuChooserForTesting([&](const PopupMenuRequest& request) {
        seen.push_back(request);
        return answer;
    });
    const UINT flags = TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_VERPOSANIMATION;
    EXPECT_EQ(menu.TrackPopupMenu(flags, 300, 200, &owner), 12);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].items, menu.Items());
    EXPECT_EQ(seen[0].flags, flags);
    EXPECT_EQ(seen[0].point.x, 300);
    EXPECT_EQ(seen[0].point.y, 200);
    EXPECT_EQ(seen[0].owner, owner.m_hWnd);

    for (UINT notAnItem : {0u, 99u}) {
        answer = notAnItem;
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0) << notAnItem;
    }

    // Without TPM_RETURNCMD the choice reaches the owner as a menu command.
    answer = 13;
    EXPECT_EQ(menu.TrackPopupMenu(0, 0, 0, &owner), 1);
    platform::appkit::PumpPendingMessages();
    EXPECT_EQ(owner.commands, std::vector<WPARAM>{13});

    CMenu empty;
    ASSERT_TRUE(empty.CreatePopupMenu());
    seen.clear();
    EXPECT_EQ(empty.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0);
    EXPECT_TRUE(seen.empty());
    owner.DestroyWindow();
}

TEST_F(PopupMenuTest, TheShownMenuAnswersKeysAndClicks)
{
    struct Case {
        const char* name;
        bool ownerFocused;
        std::deque<Step> steps;
        int result;
    };
    // Rows at 96 DPI: a 1-pixel frame and 3 pixels of room, then items of the font's line
    // plus 8 pixels and a 9-pixel separator; a point 10 pixels into the first row is on One.
    const int firstRow = 1 + 3 + 10;
    const Case cases[] = {
        {"Down, Down skips the separator to the second item", false, {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}, 12},
        {"the keys are the menu's while a window has the focus", true,
         {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}, 12},
        {"Up from no highlight wraps to the last item", false, {Key(VK_UP), Key(VK_RETURN)}, 13},
        {"Down past the last item wraps to the first", false, {Key(VK_UP), Key(VK_DOWN), Key(VK_RETURN)}, 11},
        {"Escape closes without a choice", false, {Key(VK_DOWN), Key(VK_ESCAPE)}, 0},
        {"Return without a highlight closes without a choice", false, {Key(VK_RETURN)}, 0},
        {"a click on an item picks it", false, {Click(20, firstRow)}, 11},
        {"a click outside closes without a choice", false, {Key(VK_DOWN), Click(-30, firstRow)}, 0},
    };
    for (const Case& c : cases) {
        Owner owner;
        ASSERT_TRUE(owner.Make(c.ownerFocused));
        CMenu menu;
        Fill(menu);
        EXPECT_EQ(Run(menu, TPM_RETURNCMD, {150, 150}, &owner, c.steps), c.result) << c.name;
        EXPECT_EQ(owner.keys, 0) << c.name;
        EXPECT_EQ(platform::GetCapture(), HWND{0}) << c.name;
        if (c.ownerFocused) {
            EXPECT_EQ(platform::GetFocus(), owner.m_hWnd) << c.name;
        }
        owner.DestroyWindow();
    }
}

TEST_F(PopupMenuTest, TheMenuOpensAtItsCornerKeptOnTheScreenInTheDesktopColours)
{
    struct Case {
        UINT flags;
        POINT at;
        bool rightAtPoint, bottomAtPoint;
    };
    const Case cases[] = {
        {0, {300, 200}, false, false},
        {TPM_RIGHTALIGN, {300, 200}, true, false},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_VERNEGANIMATION, {300, 400}, true, true},
        {0, {1020, 760}, false, false}, // pushed back inside the 1024 x 768 screen
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {5, 5}, true, true},
    };
    for (const Case& c : cases) {
        Owner owner;
        ASSERT_TRUE(owner.Make(false));
        CMenu menu;
        Fill(menu);
        RECT shown{};
        std::uint32_t face = 0, hot = 0;
        Run(menu, TPM_RETURNCMD | c.flags, c.at, &owner, {Key(VK_DOWN), [&](HWND w) {
                platform::UpdateWindow(w);
                platform::GetWindowRect(w, shown);
                EXPECT_TRUE(platform::ReadBackBufferPixel(w, 8, 1 + 3 + 2, hot));
                EXPECT_TRUE(platform::ReadBackBufferPixel(w, 8, shown.bottom - shown.top - 2, face));
            }});
        const int width = shown.right - shown.left, height = shown.bottom - shown.top;
        EXPECT_GE(width, 100);
        EXPECT_GT(height, 3 * 20);
        // The corner at the point, unless that leaves the screen: then moved just inside.
        const int left = c.rightAtPoint ? c.at.x - width : c.at.x;
        const int top = c.bottomAtPoint ? c.at.y - height : c.at.y;
        EXPECT_EQ(shown.left, std::clamp(left, 0, 1024 - width)) << c.flags;
        EXPECT_EQ(shown.top, std::clamp(top, 0, 768 - height)) << c.flags;
        // Blue-green-red bytes: the highlight over the first item, the menu face below the last.
        const std::uint32_t highlight = platform::GetSysColor(COLOR_HIGHLIGHT);
        const std::uint32_t btnFace = platform::GetSysColor(COLOR_BTNFACE);
        auto rgb = [](std::uint32_t colorref) {
            return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
        };
        EXPECT_EQ(hot & 0xFFFFFF, rgb(highlight)) << c.flags;
        EXPECT_EQ(face & 0xFFFFFF, rgb(btnFace)) << c.flags;
        owner.DestroyWindow();
    }
}

} // namespace

TEST_F(PopupMenuTest, TheMenuIsSizedForTheDpiOfTheMonitorItOpensOn)
{
    platform::MonitorDescription primary{"PRIMARY", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, 96, ""};
    platform::MonitorDescription hiDpi{"HIDPI", {1024, 0, 2048, 768}, {1024, 0, 2048, 740}, false, 144, ""};
    platform::SetMonitors({primary, hiDpi});
    SIZE sizes[2]{};
    for (int i = 0; i < 2; ++i) {
        Owner owner;
        ASSERT_TRUE(owner.Make(false));
        CMenu menu;
        Fill(menu);
        Run(menu, TPM_RETURNCMD, {i == 0 ? 300 : 1324, 200}, &owner, {[&](HWND w) {
                RECT r;
                platform::GetWindowRect(w, r);
                sizes[i] = {r.right - r.left, r.bottom - r.top};
            }});
        owner.DestroyWindow();
    }
    EXPECT_NEAR(sizes[1].cx, sizes[0].cx * 1.5, 4.0);
    EXPECT_NEAR(sizes[1].cy, sizes[0].cy * 1.5, 4.0);
}
