#include "uiframework/push_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/gfx/text_flags.h"
#include "platform/system/clock.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;

// A panel that keeps the commands and notifications its buttons send.
class Panel : public CD2DBaseWnd {
public:
    std::vector<std::uintptr_t> commands;
    std::vector<UINT> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(static_cast<std::uintptr_t>(wParam)));
        if (message == WM_NOTIFY)
            notices.push_back(reinterpret_cast<platform::appkit::NMHDR*>(lParam)->code);
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

class Buttons : public windowtest::ClockedWindowTest {
protected:
    void Open(unsigned dpi = 96)
    {
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, dpi, ""}});
        panel.colorIndex = 22;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "panel", 0, 0));
    }
    static void Send(HWND w, UINT message, int x, int y)
    {
        platform::SendMessage(w, message, 0, MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
    }
    Panel panel;
};

TEST_F(Buttons, ACommandFollowsOnlyAReleaseThatEndsTheButtonsOwnPress)
{
    Open();
    CPushButton button;
    ASSERT_TRUE(button.Create("OK", {10, 10, 70, 30}, panel.m_hWnd, 7));
    struct Step {
        UINT message;
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::size_t commands;
    };
    const Case cases[] = {
        {"click", {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}}, 1},
        {"double click",
         {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}, {WM_LBUTTONDBLCLK, 5, 5}, {WM_LBUTTONUP, 5, 5}},
         2},
        {"release outside", {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 200, 5}}, 0},
        {"release without a press", {{WM_LBUTTONUP, 5, 5}}, 0},
        {"capture taken away", {{WM_LBUTTONDOWN, 5, 5}, {0, 0, 0}, {WM_LBUTTONUP, 5, 5}}, 0},
    };
    for (const Case& c : cases) {
        panel.commands.clear();
        for (const Step& step : c.steps) {
            if (step.message)
                Send(button.m_hWnd, step.message, step.x, step.y);
            else
                platform::ReleaseCapture(); // another window takes the pointer
        }
        EXPECT_EQ(panel.commands.size(), c.commands) << c.name;
        for (std::uintptr_t id : panel.commands)
            EXPECT_EQ(id, 7u) << c.name;
        EXPECT_EQ(button.pressState, 0) << c.name; // the pressed look has ended
        EXPECT_NE(platform::GetCapture(), button.m_hWnd) << c.name;
    }
}

TEST_F(Buttons, APressHoldsThePressedLookAndARightPressNotifiesTheParent)
{
    Open();
    CPushButton button;
    ASSERT_TRUE(button.Create("OK", {10, 10, 70, 30}, panel.m_hWnd, 7));
    Settle();
    const std::uint32_t plain = Pixel(panel.m_hWnd, 40, 15);
    Send(button.m_hWnd, WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(button.pressState, 1);
    EXPECT_EQ(platform::GetCapture(), button.m_hWnd);
    Settle();
    EXPECT_TRUE(button.pressedLook);
    EXPECT_NE(Pixel(panel.m_hWnd, 40, 15), plain);
    Send(button.m_hWnd, WM_LBUTTONUP, 500, 5);
    Settle();
    EXPECT_FALSE(button.pressedLook);
    EXPECT_EQ(Pixel(panel.m_hWnd, 40, 15), plain);
    EXPECT_TRUE(panel.commands.empty());

    Send(button.m_hWnd, WM_RBUTTONDOWN, 5, 5);
    EXPECT_EQ(std::count(panel.notices.begin(), panel.notices.end(), kNotifyRightClick), 1);
}

TEST_F(Buttons, AtOnePixelTheOutlineLeavesTheLastColumnAndRowToTheParent)
{
    struct Case {
        unsigned dpi;
        bool reachesEdge;
    };
    for (const Case c : {Case{96, false}, Case{144, true}}) {
        Panel own;
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, c.dpi, ""}});
        own.colorIndex = 22;
        ASSERT_TRUE(own.CreateWnd(WS_VISIBLE, {10, 10, 410, 210}, "panel", 0, 0));
        ASSERT_EQ(own.GetMetrics()->dpiX, c.dpi);
        CPushButton button;
        ASSERT_TRUE(button.Create("", {10, 10, 70, 40}, own.m_hWnd, 1));
        Settle();
        const COLOR_SCHEME* scheme = own.GetColorScheme();
        const std::uint32_t outline = windowtest::Rgb(scheme->entries[28]);
        const std::uint32_t background = windowtest::Rgb(scheme->entries[22]);
        EXPECT_EQ(Pixel(own.m_hWnd, 10, 25) & 0xFFFFFF, outline) << c.dpi;
        EXPECT_EQ(Pixel(own.m_hWnd, 69, 25) & 0xFFFFFF, c.reachesEdge ? outline : background) << c.dpi;
        EXPECT_EQ(Pixel(own.m_hWnd, 40, 39) & 0xFFFFFF, c.reachesEdge ? outline : background) << c.dpi;
        if (!c.reachesEdge) {
            EXPECT_EQ(Pixel(own.m_hWnd, 68, 25) & 0xFFFFFF, outline);
        }
        own.DestroyWindow();
    }
}

TEST_F(Buttons, TextButtonsAlignByTheirButtonStyles)
{
    Open();
    struct Case {
        UINT style;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {0, DT_CENTER | DT_VCENTER},
        {0x100, DT_LEFT | DT_VCENTER},
        {0x200, DT_RIGHT | DT_VCENTER},
        {0x300, DT_CENTER | DT_VCENTER},
        {0x400, DT_CENTER | DT_TOP},
        {0x800 | 0x100, DT_LEFT | DT_BOTTOM},
        {0xC00, DT_CENTER | DT_VCENTER},
    };
    for (const Case& c : cases) {
        CTextPushButton button;
        ASSERT_TRUE(button.Create("Link", {0, 0, 50, 20}, panel.m_hWnd, 1));
        const auto style = static_cast<UINT>(platform::GetWindowLongPtr(button.m_hWnd, GWL_STYLE));
        platform::SetWindowLongPtr(button.m_hWnd, GWL_STYLE, style | c.style);
        EXPECT_EQ(button.GetDrawTextFlags(), c.flags | DT_END_ELLIPSIS | DT_SINGLELINE) << c.style;
    }
    CTextPushButton unmade;
    EXPECT_EQ(unmade.GetDrawTextFlags(), DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

TEST_F(Buttons, AGlyphButtonOfTwentyByTenDrawsASixByFourArrow)
{
    Open();
    CCustomPushButton button(3);
    ASSERT_TRUE(button.Create("Down", {10, 10, 30, 20}, panel.m_hWnd, 1));
    EXPECT_EQ(button.toolTipText, "Down");
    Settle();
    const int background = (Pixel(panel.m_hWnd, 5, 5) >> 8) & 0xFF;
    auto marked = [&](int x, int y) {
        const int green = (Pixel(panel.m_hWnd, 10 + x, 10 + y) >> 8) & 0xFF;
        return std::abs(green - background) > 8;
    };
    int width = 0, height = 0;
    for (int x = 0; x < 20; ++x)
        width += marked(x, 3);
    for (int y = 0; y < 10; ++y)
        height += marked(10, y);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
    EXPECT_TRUE(marked(10, 3));
    EXPECT_FALSE(marked(10, 8));
}

} // namespace
