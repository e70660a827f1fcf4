#include "uiframework/scroll_bar.h"

#include <gtest/gtest.h>

#include "tests/uiframework/panel_fixture.h"

namespace {

using namespace CVCTRL;
using paneltest::Scroll;

class ScrollBar : public paneltest::PanelTest {
protected:
    // A vertical bar 12 × 300 at the host's right edge.
    void OpenBar(int total, int page, unsigned dpi = 96)
    {
        Open(host, dpi);
        ASSERT_TRUE(bar.Create(kBarRight, {388, 0, 400, 300}, host.m_hWnd, 1004));
        bar.SetRange(total, page);
        Pump();
        host.scrolls.clear();
    }
    Scroll Track(int position) const { return {WM_VSCROLL, int(SB_THUMBTRACK), position}; }
    Scroll End(int position) const { return {WM_VSCROLL, int(SB_ENDSCROLL), position}; }

    paneltest::Host host;
    CNoArrowScrollBar bar;
};

TEST_F(ScrollBar, RangeAndGeometryFollowTheTotalPageAndBarLength)
{
    struct Case {
        int total, page;
        int storedTotal, storedPage;
        float thumbLength, pixelsPerUnit;
    };
    const Case cases[] = {
        {1000, 1000, 1000, 1000, 300.0f, 0.3f}, // all visible: no thumb drawn
        {1000, 2000, 1000, 1000, 300.0f, 0.3f}, // the page is lowered to the total
        {1000, 100, 1000, 100, 30.0f, 0.3f},
        {10000, 100, 10000, 100, 20.0f, 281.0f / 9901.0f}, // the thumb's minimum, 2 × (12 − 2)
        {0, 0, 1, 1, 300.0f, 300.0f},
    };
    Open(host);
    ASSERT_TRUE(bar.Create(kBarRight, {388, 0, 400, 300}, host.m_hWnd, 1004));
    for (const Case& c : cases) {
        bar.SetRange(c.total, c.page);
        EXPECT_EQ(bar.total, c.storedTotal) << c.total << "/" << c.page;
        EXPECT_EQ(bar.page, c.storedPage) << c.total << "/" << c.page;
        EXPECT_FLOAT_EQ(bar.thumbLength, c.thumbLength) << c.total << "/" << c.page;
        EXPECT_FLOAT_EQ(bar.pixelsPerUnit, c.pixelsPerUnit) << c.total << "/" << c.page;
    }
    EXPECT_EQ(bar.minThumb, 20);
}

TEST_F(ScrollBar, TheThumbIsDrawnOnlyWhileThereIsMoreThanAPage)
{
    OpenBar(1000, 1000);
    const std::uint32_t track = windowtest::Rgb(bar.GetColorScheme()->entries[18]);
    const std::uint32_t thumb = windowtest::Rgb(bar.GetColorScheme()->entries[41]);
    EXPECT_EQ(Color(host.m_hWnd, 394, 10), track);
    bar.SetRange(1000, 100);
    bar.SetPos(500);
    Pump();
    // Thumb from 150 to 180, 2 px clear of the content side (the bar's left).
    EXPECT_EQ(Color(host.m_hWnd, 394, 165), thumb);
    EXPECT_EQ(Color(host.m_hWnd, 388, 165), track);
    EXPECT_EQ(Color(host.m_hWnd, 394, 140), track);
}

TEST_F(ScrollBar, PositionsAreClampedAndEachChangeIsReported)
{
    OpenBar(1000, 100);
    EXPECT_EQ(bar.SetPos(-5), 0);
    EXPECT_EQ(bar.SetPos(950), 900);
    EXPECT_EQ(bar.SetPos(900), 900);
    EXPECT_FLOAT_EQ(bar.thumbOffset, 270.0f);
    bar.SetRange(1000, 400); // the position falls back into the new range
    EXPECT_EQ(bar.position, 600);
    EXPECT_EQ(host.scrolls, (std::vector<Scroll>{Track(900), Track(600)}));
}

TEST_F(ScrollBar, HoldingTheButtonBelowTheThumbPagesUntilTheThumbReachesThePointer)
{
    OpenBar(1000, 100); // 0.3 px a unit: the thumb is 30 px long
    Press(bar.m_hWnd, {6, 100});
    EXPECT_EQ(host.scrolls, std::vector<Scroll>{Track(100)});
    Advance(100);
    Advance(100); // the thumb now spans 90..120, under the pointer
    EXPECT_EQ(host.scrolls, (std::vector<Scroll>{Track(100), Track(200), Track(300)}));
    Advance(100);
    EXPECT_EQ(host.scrolls.back(), End(300));
    Advance(500);
    EXPECT_EQ(host.scrolls.size(), 4u);
    Release(bar.m_hWnd, {6, 100});
    EXPECT_EQ(bar.pressed, 0);
    EXPECT_EQ(platform::GetCapture(), HWND(0));
}

TEST_F(ScrollBar, DraggingTheThumbSnapsToWholeUnitsAndEndsOnRelease)
{
    OpenBar(1000, 100);
    Press(bar.m_hWnd, {6, 10}); // 10 px into the thumb
    EXPECT_EQ(bar.dragging, 1);
    EXPECT_FLOAT_EQ(bar.grabOffset, 10.0f);
    Move(bar.m_hWnd, {6, 41});        // thumb start at 31 px: 103.3 units, 103
    EXPECT_EQ(bar.position, 103);
    EXPECT_FLOAT_EQ(bar.thumbOffset, 103 * 0.3f);
    Release(bar.m_hWnd, {6, 41});
    EXPECT_EQ(host.scrolls, (std::vector<Scroll>{Track(103), End(103)}));
    EXPECT_EQ(bar.dragging, 0);
}

TEST_F(ScrollBar, TheWheelStepsATenthOfThePageAndEndsHalfASecondAfterTheLastNotch)
{
    struct Case {
        int page, start, delta;
        int position;
    };
    const Case cases[] = {
        {100, 500, -120, 510},
        {100, 500, 240, 480},
        {9, 500, -120, 500}, // a page below 10 does not move the bar
        {100, 0, 120, 0},    // nothing to move, but the end still comes
    };
    OpenBar(1000, 100);
    for (const Case& c : cases) {
        bar.SetRange(1000, c.page);
        bar.SetPos(c.start);
        host.scrolls.clear();
        platform::SendMessage(bar.m_hWnd, WM_MOUSEWHEEL, WPARAM(std::uint16_t(std::int16_t(c.delta))) << 16, 0);
        EXPECT_EQ(bar.position, c.position);
        Advance(400);
        EXPECT_TRUE(host.scrolls.empty() || host.scrolls.back().code != int(SB_ENDSCROLL));
        Advance(100);
        ASSERT_FALSE(host.scrolls.empty());
        EXPECT_EQ(host.scrolls.back(), End(c.position)) << c.page << " " << c.start << " " << c.delta;
    }
}

TEST_F(ScrollBar, HorizontalBarsReportWithHScroll)
{
    Open(host);
    ASSERT_TRUE(bar.Create(kBarBottom, {0, 588, 300, 600}, host.m_hWnd, 7));
    bar.SetRange(600, 300);
    EXPECT_FLOAT_EQ(bar.thumbLength, 150.0f);
    host.scrolls.clear();
    bar.SetPos(40);
    EXPECT_EQ(host.scrolls, (std::vector<Scroll>{{WM_HSCROLL, int(SB_THUMBTRACK), 40}}));
}

class PlaceHolder : public paneltest::PanelTest {};

TEST_F(PlaceHolder, KeepsTheBarsStripWithAFineCheckerOfTwoPixelsAt144Dpi)
{
    struct Case {
        unsigned dpi;
        int width, cell, border;
    };
    for (const Case c : {Case{96, 12, 1, 2}, Case{144, 18, 2, 3}}) {
        paneltest::Host host;
        Open(host, c.dpi, 300, 200);
        CScrollBarPlaceHolder holder;
        ASSERT_TRUE(holder.Create(kBarRight, host.m_hWnd));
        Pump();
        EXPECT_EQ(Placed(holder.m_hWnd), (RECT{300 - c.width, 0, 300, 200}));
        EXPECT_EQ(platform::GetWindowLongPtr(holder.m_hWnd, GWLP_ID), 0xFFFF);
        const COLOR_SCHEME* scheme = holder.GetColorScheme();
        const std::uint32_t light = windowtest::Rgb(scheme->entries[18]), dark = windowtest::Rgb(scheme->entries[19]);
        ASSERT_NE(light, dark);
        const int left = 300 - c.width;
        // The border on the content side stays in the background colour.
        EXPECT_EQ(Color(host.m_hWnd, left, 10), light);
        for (int y = 0; y < 4 * c.cell; ++y)
            for (int x = left + c.border; x < 300; ++x) {
                const bool even = (((x - left) / c.cell) + (y / c.cell)) % 2 == 0; // from the strip's corner
                EXPECT_EQ(Color(host.m_hWnd, x, y), even ? light : dark) << c.dpi << ": " << x << "," << y;
            }
        // A new size of the parent takes the strip along.
        RECT at{};
        platform::GetWindowRect(host.m_hWnd, at);
        platform::MoveWindow(host.m_hWnd, at.left, at.top, 250, 100, true);
        holder.Reposition();
        EXPECT_EQ(Placed(holder.m_hWnd), (RECT{250 - c.width, 0, 250, 100}));
        host.DestroyWindow();
    }
}

} // namespace
