#include "uiframework/split_line.h"

#include <gtest/gtest.h>

#include "platform/system/clock.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;

class SplitLines : public windowtest::ClockedWindowTest {
protected:
    // The parent: a plain framework window in scheme entry 22 (mid grey), at 96 DPI or on the 144-DPI monitor.
    static void Open(CD2DBaseWnd& parent, bool highDpi)
    {
        TwoMonitors();
        parent.colorIndex = 22;
        ASSERT_TRUE(parent.CreateWnd(WS_VISIBLE, {0, 0, 0, 0}, "panel", 0, 0));
        platform::MoveWindow(parent.m_hWnd, highDpi ? 1100 : 100, 100, 200, 100, true);
    }
    static RECT InParent(HWND w)
    {
        RECT r{};
        platform::GetWindowRect(w, r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        platform::ScreenToClient(platform::GetParent(w), a);
        platform::ScreenToClient(platform::GetParent(w), b);
        return {a.x, a.y, b.x, b.y};
    }
    static int Green(HWND top, int x, int y) { return (Pixel(top, x, y) >> 8) & 0xFF; }
};

TEST_F(SplitLines, AHorizontalLineIsADarkAndALightRowOfOnePixelEachAt96Dpi)
{
    CD2DBaseWnd panel;
    Open(panel, false);
    CSplitLine line;
    line.leftInset = 5;
    line.rightInset = 7;
    ASSERT_TRUE(line.Create(20, panel.m_hWnd));
    EXPECT_EQ(InParent(line.m_hWnd), (RECT{5, 20, 193, 22}));
    Settle();
    const int plain = Green(panel.m_hWnd, 50, 30);
    EXPECT_LT(Green(panel.m_hWnd, 50, 20), plain);
    EXPECT_GT(Green(panel.m_hWnd, 50, 21), plain);
    EXPECT_EQ(Green(panel.m_hWnd, 50, 22), plain);
    EXPECT_EQ(Green(panel.m_hWnd, 3, 20), plain); // the inset
}

TEST_F(SplitLines, At144DpiTheLineIsThreePixelsWithTheBoundaryInTheMiddleRow)
{
    CD2DBaseWnd panel;
    Open(panel, true);
    ASSERT_EQ(panel.GetMetrics()->dpiX, 144u);
    CSplitLine line;
    ASSERT_TRUE(line.Create(30, panel.m_hWnd));
    EXPECT_EQ(InParent(line.m_hWnd).bottom - InParent(line.m_hWnd).top, 3);
    Settle();
    const int plain = Green(panel.m_hWnd, 50, 60);
    const int dark = Green(panel.m_hWnd, 50, 30), middle = Green(panel.m_hWnd, 50, 31),
              light = Green(panel.m_hWnd, 50, 32);
    EXPECT_LT(dark, middle);
    EXPECT_LT(middle, light);
    EXPECT_GT(light, plain);
    EXPECT_EQ(Green(panel.m_hWnd, 50, 33), plain);
}

TEST_F(SplitLines, LayoutMovesOnlyWhatChangedAndKeepsTheTopWhenNoneIsGiven)
{
    CD2DBaseWnd panel;
    Open(panel, false);
    CSplitLine line;
    ASSERT_TRUE(line.Create(10, panel.m_hWnd));
    const int top = 40;
    EXPECT_EQ(LayoutSplitLine(&line, &top), 42);
    EXPECT_EQ(LayoutSplitLine(&line, &top), 42);
    EXPECT_EQ(LayoutSplitLine(&line, nullptr), 42);
    EXPECT_EQ(InParent(line.m_hWnd), (RECT{0, 40, 200, 42}));
    platform::MoveWindow(panel.m_hWnd, 100, 100, 150, 100, true);
    EXPECT_EQ(LayoutSplitLine(&line, nullptr), 42);
    EXPECT_EQ(InParent(line.m_hWnd), (RECT{0, 40, 150, 42}));

    CSplitLine none;
    CSplitVLine noneV;
    EXPECT_EQ(LayoutSplitLine(&none, &top), 0);
    EXPECT_EQ(PlaceSplitVLine(&noneV, 5, 5), 0);
}

TEST_F(SplitLines, AVerticalLineTakesTheRowHeightWhenGivenNoneAndIsTwoColumnsWide)
{
    CD2DBaseWnd panel;
    Open(panel, false);
    CSplitVLine line;
    ASSERT_TRUE(line.Create(panel.m_hWnd, 0, 10, 10));
    EXPECT_EQ(line.lineHeight, panel.GetMetrics()->rowHeight);
    EXPECT_EQ(PlaceSplitVLine(&line, 30, 5), 32);
    EXPECT_EQ(InParent(line.m_hWnd), (RECT{30, 5, 32, 5 + line.lineHeight}));
    Settle();
    const int plain = Green(panel.m_hWnd, 50, 50);
    EXPECT_LT(Green(panel.m_hWnd, 30, 8), plain);
    EXPECT_GT(Green(panel.m_hWnd, 31, 8), plain);
}

} // namespace
