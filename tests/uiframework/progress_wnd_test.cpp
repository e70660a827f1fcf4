#include "uiframework/progress_wnd.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/system/clock.h"
#include "platform/window/messages.h"
#include "platform/window/shell_window.h"
#include "platform/window/window.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;

using windowtest::g_now;

class ProgressWnd : public windowtest::ClockedWindowTest {
protected:
    void SetUp() override
    {
        ClockedWindowTest::SetUp();
        ASSERT_TRUE(owner_.CreateWnd(WS_VISIBLE, {0, 0, 600, 400}, "owner", 0, 0));
        platform::EnableWindow(owner_.m_hWnd, false);
        ResetProgress();
    }
    void TearDown() override
    {
        owner_.DestroyWindow();
        ClockedWindowTest::TearDown();
        ResetProgress();
    }
    bool Open(CProgressWnd& wnd)
    {
        wnd.placement = {50, 190, 462, 210};
        return wnd.CreateWndEx(WS_POPUP | WS_VISIBLE, 0, {0, 0, 10, 10}, "ProgressWnd", owner_.m_hWnd, 0);
    }
    // One timer period later, with the queue run before and after.
    static void Tick()
    {
        Pump();
        g_now += CProgressWnd::kTimerMilliseconds;
        Pump();
    }
    windowtest::CountingWnd owner_;
};

TEST_F(ProgressWnd, SizesFollowTheDpi)
{
    const struct {
        unsigned dpiX, dpiY;
        PROGRESS_WND_METRICS expected;
    } cases[] = {
        {96, 96, {6, 2, 5, 5}},
        {144, 144, {9, 3, 8, 8}},
        {192, 96, {12, 4, 10, 5}},
    };
    for (const auto& c : cases) {
        const PROGRESS_WND_METRICS m = GetProgressWndMetrics(c.dpiX, c.dpiY);
        EXPECT_EQ(m.margin, c.expected.margin) << c.dpiX;
        EXPECT_EQ(m.barRadius, c.expected.barRadius) << c.dpiX;
        EXPECT_EQ(m.cornerWidth, c.expected.cornerWidth) << c.dpiX;
        EXPECT_EQ(m.cornerHeight, c.expected.cornerHeight) << c.dpiY;
    }
}

TEST_F(ProgressWnd, OpensAtItsPlacementTranslucentAndFollowsTheRecord)
{
    BeginProgress(4);
    SetProgressStage(3);
    SetProgressPos(50, 100);
    CProgressWnd wnd;
    ASSERT_TRUE(Open(wnd));
    RECT rect{};
    ASSERT_TRUE(platform::GetWindowRect(wnd.m_hWnd, rect));
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 190);
    EXPECT_EQ(rect.right, 462);
    EXPECT_EQ(rect.bottom, 210);
    EXPECT_EQ(wnd.shapeRect.right, 412);
    EXPECT_EQ(wnd.shapeRect.bottom, 20);
    std::uint8_t alpha = 0;
    ASSERT_TRUE(platform::GetLayeredWindowAttributes(wnd.m_hWnd, alpha));
    EXPECT_EQ(alpha, 179);
    // Cut to a rounded outline: the corner belongs to the window below.
    EXPECT_EQ(platform::WindowFromPoint({50, 190}), owner_.m_hWnd);
    EXPECT_EQ(platform::WindowFromPoint({52, 190}), wnd.m_hWnd);
    EXPECT_TRUE(platform::PtInRegion(wnd.region, 412, 10)); // right and bottom one further
    EXPECT_EQ(wnd.GetBarRect(412, 20, 96).right, 256); // 6 + 62.5 % of 400
    Pump();
    const COLOR_SCHEME* scheme = wnd.GetColorScheme();
    const std::uint32_t bar = windowtest::Rgb(scheme->entries[CProgressWnd::kBarColor]);
    const std::uint32_t background = windowtest::Rgb(scheme->entries[CProgressWnd::kBackgroundColor]);
    EXPECT_EQ(Pixel(wnd.m_hWnd, 100, 10) & 0xFFFFFF, bar);
    EXPECT_EQ(Pixel(wnd.m_hWnd, 300, 10) & 0xFFFFFF, background);
    EXPECT_EQ(Pixel(wnd.m_hWnd, 100, 2) & 0xFFFFFF, background); // the margin

    SetProgressStage(9); // beyond the stage count: a full bar
    Tick();
    EXPECT_TRUE(platform::IsWindow(wnd.m_hWnd));
    EXPECT_EQ(wnd.GetSnapshot().stage, 4);
    EXPECT_EQ(wnd.GetBarRect(412, 20, 96).right, 406);
    EXPECT_FALSE(platform::IsWindowEnabled(owner_.m_hWnd));
}

TEST_F(ProgressWnd, ADoneFlagClosesItAtTheFirstTickAndResetsTheRecord)
{
    BeginProgress(3);
    SetProgressStage(2);
    SetProgressPos(5, 10);
    SetProgressDone();
    CProgressWnd wnd;
    ASSERT_TRUE(Open(wnd));
    const HWND handle = wnd.m_hWnd;
    EXPECT_TRUE(platform::IsWindow(handle));
    Tick();
    EXPECT_FALSE(platform::IsWindow(handle));
    EXPECT_TRUE(platform::IsWindowEnabled(owner_.m_hWnd));
    life_lock hold(GetProgressLock());
    const PROGRESS_RECORD& record = GetProgressRecord();
    EXPECT_EQ(record.stage, 1);
    EXPECT_EQ(record.stageCount, 1);
    EXPECT_EQ(record.position, 0);
    EXPECT_EQ(record.done, 0);
}

TEST_F(ProgressWnd, DestroyingItResetsTheRecord)
{
    BeginProgress(5);
    SetProgressStage(4);
    {
        CProgressWnd wnd;
        ASSERT_TRUE(Open(wnd));
        wnd.DestroyWindow();
    }
    life_lock hold(GetProgressLock());
    EXPECT_EQ(GetProgressRecord().stage, 1);
    EXPECT_EQ(GetProgressRecord().stageCount, 1);
    EXPECT_EQ(GetProgressRecord().done, 0);
}

} // namespace
