// The tooltip control on the headless display, with a clock the test moves: a tip goes when
// the pointer leaves its tool, at a click, a key or a wheel turn, when its window hides or
// moves or another window becomes active; one tip shows at a time; a click where a tip lies
// reaches the window under it; the tip stays inside the work area at the screen's edges.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/appkit/message_loop.h"
#include "platform/appkit/tooltip.h"
#include "platform/appkit/wnd.h"
#include "platform/system/clock.h"
#include "platform/window/activation.h"
#include "platform/window/backend.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"

namespace {

using platform::PointerButton;
using platform::appkit::CToolTipCtrl;
using platform::appkit::CWnd;

std::atomic<std::int64_t> g_clock{1000};

// A window that relays its pointer moves to its tip, answers the tip's text and counts presses.
class Tool : public CWnd {
public:
    bool Make(RECT rect, const char* text)
    {
        text_ = text;
        if (!platform::appkit::RegisterWndClass("TipToolWnd", 0, IDC_ARROW) ||
            !CreateEx(0, "TipToolWnd", "", WS_POPUP | WS_VISIBLE, rect, 0, 0))
            return false;
        if (!tip.Create(this, TTS_NOPREFIX) || !tip.AddTool(this))
            return false;
        tip.Activate(true);
        return true;
    }
    CToolTipCtrl tip;
    int presses = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEMOVE)
            tip.RelayEvent(platform::Message{m_hWnd, message, wParam, lParam});
        if (message == WM_LBUTTONDOWN)
            ++presses;
        if (message == WM_NOTIFY) {
            auto* header = reinterpret_cast<platform::appkit::NMHDR*>(lParam);
            if (header->code == TTN_NEEDTEXT)
                reinterpret_cast<platform::appkit::NMTTDISPINFO*>(lParam)->text = text_;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string text_;
};

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({{"MAIN", {0, 0, 1024, 768}, {0, 0, 1024, 728}, true, 96, {}}});
        oldClock_ = platform::SetClockForTesting([] { return g_clock.load(); });
    }
    void TearDown() override
    {
        Pump();
        platform::SetClockForTesting(oldClock_);
        platform::SetMonitors({});
    }
    static void Pump() { platform::appkit::PumpPendingMessages(); }
    static void Later(std::int64_t milliseconds)
    {
        g_clock += milliseconds;
        Pump();
    }
    static void PointerTo(POINT screen)
    {
        platform::InputPointer(PointerButton::None, false, screen, g_clock += 5);
        Pump();
    }
    // The pointer rests at the screen point until the tip had time to show.
    static void RestAt(POINT screen)
    {
        PointerTo(screen);
        Later(CToolTipCtrl::kHoverMilliseconds);
    }
    static bool Shows(const Tool& tool) { return platform::IsWindowVisible(tool.tip.m_hWnd); }
    static RECT TipRect(const Tool& tool)
    {
        RECT rect;
        platform::GetWindowRect(tool.tip.m_hWnd, rect);
        return rect;
    }

    platform::ClockSource oldClock_ = nullptr;
};

TEST_F(Tooltips, ATipGoesWhenThePointerLeavesOrTheProgramIsUsedOrItsWindowChanges)
{
    struct Case {
        const char* name;
        std::function<void(Tool& tool, Tool& other)> act;
    };
    const Case cases[] = {
        {"the pointer leaves for another window", [](Tool&, Tool&) { PointerTo({420, 120}); }},
        {"the pointer leaves for the desktop", [](Tool&, Tool&) { PointerTo({900, 600}); }},
        {"a click elsewhere",
         [](Tool&, Tool&) { platform::InputPointer(PointerButton::Left, true, {900, 600}, g_clock += 5); }},
        {"a click on the tool",
         [](Tool&, Tool&) { platform::InputPointer(PointerButton::Left, true, {120, 120}, g_clock += 5); }},
        {"a key", [](Tool& tool, Tool&) {
             platform::SetFocus(tool.m_hWnd);
             platform::InputKey(VK_ESCAPE, true, g_clock += 5);
         }},
        {"a wheel turn", [](Tool&, Tool&) { platform::InputWheel(WHEEL_DELTA, {120, 120}, g_clock += 5); }},
        {"its window hides", [](Tool& tool, Tool&) { platform::ShowWindow(tool.m_hWnd, SW_HIDE); }},
        {"its window is minimised", [](Tool& tool, Tool&) { platform::ShowWindow(tool.m_hWnd, SW_MINIMIZE); }},
        {"its window moves", [](Tool& tool, Tool&) { platform::MoveWindow(tool.m_hWnd, 110, 100, 200, 100, true); }},
        {"its window shrinks", [](Tool& tool, Tool&) { platform::MoveWindow(tool.m_hWnd, 100, 100, 50, 30, true); }},
        {"another window becomes active", [](Tool& tool, Tool& other) {
             const bool toolActive = platform::GetActiveWindow() == tool.m_hWnd;
             platform::SetActiveWindow(toolActive ? other.m_hWnd : tool.m_hWnd);
         }},
    };
    for (const Case& c : cases) {
        Tool tool, other;
        ASSERT_TRUE(tool.Make({100, 100, 300, 200}, "Go on to the next step")) << c.name;
        ASSERT_TRUE(other.Make({400, 100, 600, 200}, "Go back to the previous step")) << c.name;
        PointerTo({900, 600});
        RestAt({120, 120});
        ASSERT_TRUE(Shows(tool)) << c.name;
        EXPECT_EQ(tool.tip.GetShownText(), "Go on to the next step") << c.name;
        Later(1000);
        EXPECT_TRUE(Shows(tool)) << c.name << ": a tip stays while nothing happens";
        c.act(tool, other);
        Later(CToolTipCtrl::kWatchMilliseconds);
        EXPECT_FALSE(Shows(tool)) << c.name;
        EXPECT_EQ(tool.tip.GetShownText(), "") << c.name;
        EXPECT_FALSE(Shows(other)) << c.name;
    }
}

TEST_F(Tooltips, AClickKeepsTheToolsTipAwayUntilThePointerLeftTheTool)
{
    Tool tool;
    ASSERT_TRUE(tool.Make({100, 100, 300, 200}, "[B] Blemish removal"));
    RestAt({120, 120});
    ASSERT_TRUE(Shows(tool));
    platform::InputPointer(PointerButton::Left, true, {120, 120}, g_clock += 5);
    platform::InputPointer(PointerButton::Left, false, {120, 120}, g_clock += 5);
    RestAt({125, 122});
    Later(1000);
    EXPECT_FALSE(Shows(tool)) << "moves inside the clicked tool bring no tip";
    RestAt({900, 600});
    RestAt({130, 130});
    EXPECT_TRUE(Shows(tool)) << "back over the tool after leaving it";
}

TEST_F(Tooltips, OneTipShowsAtATime)
{
    Tool first, second;
    ASSERT_TRUE(first.Make({100, 100, 300, 200}, "[E] Red-eye removal"));
    ASSERT_TRUE(second.Make({100, 300, 300, 400}, "[S] Skin mask"));
    RestAt({120, 120});
    ASSERT_TRUE(Shows(first));
    // The second tool's tip comes up before the first one's watch noticed anything.
    platform::PostMessage(second.m_hWnd, WM_MOUSEMOVE, 0, MakePointLParam(20, 20));
    Pump();
    Later(CToolTipCtrl::kHoverMilliseconds);
    EXPECT_TRUE(Shows(second));
    EXPECT_FALSE(Shows(first));
}

TEST_F(Tooltips, AClickWhereATipLiesReachesTheWindowUnderIt)
{
    Tool tool, under;
    ASSERT_TRUE(tool.Make({100, 100, 300, 200}, "[E] Red-eye removal"));
    ASSERT_TRUE(under.Make({100, 200, 500, 260}, "Darken"));
    RestAt({110, 190});
    ASSERT_TRUE(Shows(tool));
    const RECT tip = TipRect(tool);
    const POINT onTip{(tip.left + tip.right) / 2, (tip.top + tip.bottom) / 2};
    ASSERT_GE(onTip.y, 200) << "the tip lies over the window below the tool";
    EXPECT_EQ(platform::WindowFromPoint(onTip), under.m_hWnd);
    platform::InputPointer(PointerButton::Left, true, onTip, g_clock += 5);
    Pump();
    EXPECT_EQ(under.presses, 1);
    EXPECT_FALSE(Shows(tool));
}

TEST_F(Tooltips, ATipNearTheScreensEdgesStaysInsideTheWorkArea)
{
    struct Case {
        const char* name;
        RECT tool;
        POINT rest;
    };
    const Case cases[] = {
        {"at the right edge", {824, 100, 1024, 200}, {1020, 120}},
        {"at the bottom of the work area", {100, 628, 300, 728}, {120, 720}},
        {"in the right-hand bottom corner", {824, 628, 1024, 728}, {1022, 726}},
    };
    for (const Case& c : cases) {
        Tool tool;
        ASSERT_TRUE(tool.Make(c.tool, "Go on to the next step")) << c.name;
        PointerTo({500, 400});
        RestAt(c.rest);
        ASSERT_TRUE(Shows(tool)) << c.name;
        const RECT tip = TipRect(tool);
        EXPECT_GT(tip.right - tip.left, 60) << c.name << ": the whole text";
        EXPECT_GE(tip.left, 0) << c.name;
        EXPECT_GE(tip.top, 0) << c.name;
        EXPECT_LE(tip.right, 1024) << c.name;
        EXPECT_LE(tip.bottom, 728) << c.name;
        EXPECT_FALSE(tip.left <= c.rest.x && c.rest.x < tip.right && tip.top <= c.rest.y && c.rest.y < tip.bottom)
            << c.name << ": not under the pointer";
    }
}

} // namespace
