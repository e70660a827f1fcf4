#include "uiframework/scroll_wnd.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/uiframework/panel_fixture.h"

namespace {

using namespace CVCTRL;
using paneltest::SizedPanel;
using paneltest::SizedSubPanel;

class ScrollWnd : public paneltest::PanelTest {
protected:
    void OpenScroll(int contentHeight, bool pinned, unsigned dpi = 96)
    {
        Open(host, dpi);
        scroll.bottomHintPinned = pinned ? 1 : 0;
        content.height96 = contentHeight;
        ASSERT_TRUE(scroll.Create({0, 0, 200, dpi == 96 ? 300 : 450}, host.m_hWnd, 1002));
        // The same objects serve every case: made again, they start afresh.
        if (!content.m_hWnd) {
            ASSERT_TRUE(scroll.SetContentWnd(&content));
        }
        Pump();
    }
    bool Shown(const CD2DBaseWnd& w) { return platform::IsWindowVisible(w.m_hWnd); }

    paneltest::Host host;
    SizedPanel content;
    CScrollWnd scroll;
};

TEST_F(ScrollWnd, TheRangeCoversTheContentAndItsTailAndTheHintsFollowThePosition)
{
    struct Case {
        bool pinned;
        int contentHeight;
        int total, page;
        bool bottomAtStart, bottomAtEnd; // shown (unpinned) or active (pinned)
    };
    const Case cases[] = {
        {false, 500, 512, 300, true, false},
        {true, 500, 512, 300, true, false},
        {false, 100, 112, 112, false, false}, // shorter than the window: nothing to scroll
        {true, 100, 112, 112, false, false},
    };
    for (const Case& c : cases) {
        OpenScroll(c.contentHeight, c.pinned);
        ASSERT_TRUE(content.m_hWnd);
        EXPECT_EQ(scroll.bar.total, c.total);
        EXPECT_EQ(scroll.bar.page, c.page);
        EXPECT_EQ(Placed(content.m_hWnd), (RECT{0, 0, 184, c.contentHeight})) << "200 − 4 − 12 wide";
        EXPECT_EQ(Placed(scroll.tail.m_hWnd), (RECT{0, c.contentHeight, 184, c.contentHeight + 12}));
        // The bar reports its first range; the hints take the position from it.
        EXPECT_FALSE(Shown(scroll.topHint));
        auto bottomOn = [&] {
            return c.pinned ? (Shown(scroll.bottomHint) && scroll.bottomHint.active) : Shown(scroll.bottomHint);
        };
        EXPECT_EQ(bottomOn(), c.bottomAtStart) << c.pinned << " " << c.contentHeight;
        scroll.bar.SetPos(212);
        EXPECT_EQ(Placed(content.m_hWnd).top, -scroll.bar.position);
        EXPECT_EQ(Placed(scroll.tail.m_hWnd).top, Placed(content.m_hWnd).bottom);
        EXPECT_EQ(Shown(scroll.topHint), scroll.bar.position > 0);
        EXPECT_EQ(bottomOn(), c.bottomAtEnd);
        EXPECT_EQ(Shown(scroll.bottomHint), c.pinned) << "a pinned hint stays";
        scroll.DestroyWindow();
        host.DestroyWindow();
    }
}

TEST_F(ScrollWnd, HintsAndBarTakeTheDpi)
{
    OpenScroll(500, false, 144);
    EXPECT_EQ(Placed(scroll.topHint.m_hWnd), (RECT{0, 0, 176, 9})) << "200 − 6 − 18 wide, 6 × 1.5 high";
    EXPECT_EQ(Placed(scroll.bottomHint.m_hWnd), (RECT{0, 441, 176, 450}));
    EXPECT_EQ(Placed(scroll.bar.m_hWnd), (RECT{182, 0, 200, 450}));
    EXPECT_EQ(scroll.bar.total, 750 + 18);
}

TEST_F(ScrollWnd, AContentThatGrowsMovesTheTailAndTheRange)
{
    OpenScroll(500, false);
    content.Grow(100);
    EXPECT_EQ(scroll.bar.total, 612);
    EXPECT_EQ(Placed(scroll.tail.m_hWnd).top, 600);
    // A new content replaces the old one's window; the old object can be shown again later.
    SizedPanel other(40);
    EXPECT_FALSE(scroll.SetContentWnd(nullptr));
    ASSERT_TRUE(scroll.SetContentWnd(&other));
    EXPECT_FALSE(content.m_hWnd);
    EXPECT_EQ(scroll.bar.total, 52);
    EXPECT_FALSE(scroll.SetContentWnd(&other)) << "a panel with a window";
    ASSERT_TRUE(scroll.SetContentWnd(&content));
    EXPECT_EQ(Placed(content.m_hWnd).bottom, 600);
}

TEST_F(ScrollWnd, AWheelNotchOverASubPanelScrollsThePage)
{
    Open(host);
    CScrollAccordionPanelHost page;
    SizedSubPanel tall(400), next(100);
    ASSERT_TRUE(page.Create({0, 0, 200, 300}, host.m_hWnd, 1002));
    ASSERT_EQ(page.AddSection(&tall, "Skin"), 0);
    ASSERT_EQ(page.AddSection(&next, "Eyes"), 1);
    Pump();
    platform::SetFocus(0);
    POINT over{50, 100};
    platform::ClientToScreen(tall.m_hWnd, over);
    ASSERT_EQ(platform::WindowFromPoint(over), tall.m_hWnd);
    platform::InputWheel(-WHEEL_DELTA, over, paneltest::g_now);
    Pump();
    EXPECT_EQ(page.bar.position, 30) << "a tenth of the 300-px page";
    EXPECT_EQ(Placed(page.accordion.m_hWnd).top, -30);
    EXPECT_TRUE(platform::IsWindowVisible(page.topHint.m_hWnd));
    Advance(500);
    page.DestroyWindow();
}

TEST_F(ScrollWnd, ShowFirstSectionOpensItAndBringsItsTopIntoView)
{
    Open(host);
    CScrollAccordionPanelHost page;
    page.accordion.multiExpand = 1;
    SizedSubPanel first(100), second(400);
    ASSERT_TRUE(page.Create({0, 0, 200, 300}, host.m_hWnd, 1002));
    ASSERT_EQ(page.AddSection(&first, "First"), 0);
    ASSERT_EQ(page.AddSection(&second, "Second"), 1);
    page.accordion.sections[0]->body.Collapse();
    page.bar.SetPos(150);
    ASSERT_EQ(page.bar.position, 150);
    page.ShowFirstSection();
    EXPECT_EQ(page.accordion.sections[0]->body.collapsed, 0);
    EXPECT_EQ(page.bar.position, 0);
    // Its top already shows: nothing moves.
    page.ShowFirstSection();
    EXPECT_EQ(page.bar.position, 0);
    page.DestroyWindow();
}

} // namespace
