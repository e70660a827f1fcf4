#include "uiframework/dockable_panel.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/uiframework/panel_fixture.h"

namespace {

using namespace CVCTRL;

class SidePanel : public CDockablePanel {
public:
    int GetDefaultSize(const UI_METRICS* metrics) override { return scaled ? metrics->ScaleX(size) : size; }
    int size = 250;
    bool scaled = true;
};

class Page : public CDockablePanelChild {
public:
    void OnActivate() override { ++activations; }
    int activations = 0;
};

class DockablePanel : public paneltest::PanelTest {
protected:
    // A panel on the side, shown and placed where the panel host would put it.
    void Dock(SidePanel& panel, int side, bool resizable, RECT place)
    {
        ASSERT_TRUE(panel.Create(host.m_hWnd, side, resizable));
        platform::MoveWindow(panel.m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top,
                             true);
        platform::ShowWindow(panel.m_hWnd, SW_SHOW);
        Pump();
    }
    // Presses inside the drag area, moves to the host point, releases there.
    void DragEdge(SidePanel& panel, POINT grab, POINT to)
    {
        Press(panel.m_hWnd, grab);
        EXPECT_EQ(panel.dragging, 1);
        POINT target = to;
        platform::ClientToScreen(host.m_hWnd, target);
        platform::ScreenToClient(panel.m_hWnd, target);
        Move(panel.m_hWnd, target);
        Release(panel.m_hWnd, target);
        EXPECT_EQ(panel.dragging, 0);
    }

    paneltest::Host host;
};

TEST_F(DockablePanel, CreationTakesTheSidesTextIdColourAndDefaultSize)
{
    struct Case {
        int side;
        bool resizable;
        const char* text;
        std::intptr_t id;
        std::int64_t color;
        RECT rect;
    };
    const Case cases[] = {
        {kDockTop, true, "TopPanel", 1004, 18, {0, 0, 1, 250}},
        {kDockBottom, false, "BottomPanel", 1005, 18, {0, 0, 1, 250}},
        {kDockLeft, true, "LeftPanel", 1006, 19, {0, 0, 250, 1}},
        {kDockLeft, false, "LeftPanel", 1006, 18, {0, 0, 250, 1}},
        {kDockRight, true, "RightPanel", 1007, 19, {0, 0, 250, 1}},
    };
    Open(host, 96, 800, 600);
    for (const Case& c : cases) {
        SidePanel panel;
        ASSERT_TRUE(panel.Create(host.m_hWnd, c.side, c.resizable));
        EXPECT_EQ(panel.GetWindowText(), c.text);
        EXPECT_EQ(panel.GetDlgCtrlID(), c.id);
        EXPECT_EQ(panel.colorIndex, c.color);
        EXPECT_EQ(Placed(panel.m_hWnd), c.rect);
        EXPECT_FALSE(platform::IsWindowVisible(panel.m_hWnd));
        EXPECT_EQ(panel.side, c.side);
    }
    SidePanel refused;
    EXPECT_FALSE(refused.Create(host.m_hWnd, 4, true));
    EXPECT_EQ(refused.side, kDockTop);
    EXPECT_FALSE(refused.m_hWnd);
}

TEST_F(DockablePanel, TheEdgeDragStopsAtTheTrackSizesScaledForTheDpi)
{
    struct Case {
        unsigned dpi;
        int side;
        POINT minimum, maximum;
        POINT to; // host coordinates
        RECT expected;
    };
    const Case cases[] = {
        {96, kDockLeft, {200, 1}, {400, INT_MAX}, {50, 100}, {0, 0, 200, 500}},
        {144, kDockLeft, {200, 1}, {400, INT_MAX}, {50, 100}, {0, 0, 300, 500}},
        {144, kDockLeft, {200, 1}, {400, INT_MAX}, {900, 100}, {0, 0, 600, 500}},
        {96, kDockLeft, {200, 1}, {400, INT_MAX}, {321, 100}, {0, 0, 321, 500}},
        // A right panel keeps its right edge and moves its left one with the pointer.
        {96, kDockRight, {100, 1}, {600, INT_MAX}, {430, 40}, {430, 0, 800, 500}},
        // Limits left open (INT_MAX) stay open: no wrap round in the sums.
        {96, kDockRight, {100, 1}, {INT_MAX, INT_MAX}, {-50, 40}, {-50, 0, 800, 500}},
        {144, kDockTop, {1, 100}, {INT_MAX, INT_MAX}, {300, 555}, {0, 0, 800, 555}},
        {144, kDockBottom, {1, 100}, {INT_MAX, 200}, {300, 100}, {0, 200, 800, 500}},
    };
    for (const Case& c : cases) {
        Open(host, c.dpi, 800, 600);
        SidePanel panel;
        panel.minTrackSize = c.minimum;
        panel.maxTrackSize = c.maximum;
        RECT place{0, 0, 250, 500};
        if (c.side == kDockRight)
            place = {550, 0, 800, 500};
        else if (c.side == kDockTop)
            place = {0, 0, 800, 250};
        else if (c.side == kDockBottom)
            place = {0, 250, 800, 500};
        Dock(panel, c.side, true, place);
        const RECT grip = panel.GetSplitterRect();
        DragEdge(panel, {(grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2}, c.to);
        EXPECT_EQ(Placed(panel.m_hWnd), c.expected) << c.dpi << " side " << c.side << " to " << c.to.x << "," << c.to.y;
        host.DestroyWindow();
    }
}

TEST_F(DockablePanel, OnlyTheDragAreaStartsADragAndShowsTheSizingCursor)
{
    Open(host, 96, 800, 600);
    SidePanel fixed, left;
    Dock(fixed, kDockRight, false, {550, 0, 800, 500});
    Dock(left, kDockLeft, true, {0, 0, 250, 500});
    EXPECT_EQ(left.GetSplitterRect(), (RECT{243, 0, 250, 500})) << "border 2 + 1 + small gap 4";
    Move(left.m_hWnd, {245, 50});
    EXPECT_EQ(platform::GetCursor(), platform::LoadCursor(IDC_SIZEWE));
    Press(left.m_hWnd, {100, 50});
    EXPECT_EQ(left.dragging, 0);
    Release(left.m_hWnd, {100, 50});
    Move(left.m_hWnd, {100, 50});
    EXPECT_NE(platform::GetCursor(), platform::LoadCursor(IDC_SIZEWE));
    Press(fixed.m_hWnd, {1, 50});
    EXPECT_EQ(fixed.dragging, 0);
    Release(fixed.m_hWnd, {1, 50});
}

TEST_F(DockablePanel, PagesAreListedOnceMadeWhenFirstShownAndShownOneAtATime)
{
    Open(host, 96, 800, 600);
    SidePanel panel;
    Page a, b;
    EXPECT_EQ(panel.AddChild(&a), -1) << "no window yet";
    Dock(panel, kDockRight, true, {550, 0, 800, 500});
    EXPECT_EQ(panel.AddChild(nullptr), -1);
    EXPECT_EQ(panel.AddChild(&a), 1);
    EXPECT_EQ(panel.AddChild(&a), 1);
    EXPECT_EQ(panel.AddChild(&b), 2);

    EXPECT_EQ(panel.ShowChild(0), 0);
    ASSERT_TRUE(a.m_hWnd);
    EXPECT_EQ(a.GetDlgCtrlID(), 1000);
    EXPECT_TRUE(platform::IsWindowVisible(a.m_hWnd));
    EXPECT_EQ(a.activations, 1);
    // The page fills the panel less its inner edge: border 2 + small gap 4 on the left.
    EXPECT_EQ(Placed(a.m_hWnd), (RECT{6, 0, 250, 500}));
    EXPECT_EQ(panel.AddChild(&a), -1) << "a page with a window";

    EXPECT_EQ(panel.ShowChild(0), 0);
    EXPECT_EQ(a.activations, 2) << "the shown page is hidden, shown and told again";
    EXPECT_EQ(panel.ShowChild(1), 1);
    EXPECT_EQ(b.GetDlgCtrlID(), 1001);
    EXPECT_FALSE(platform::IsWindowVisible(a.m_hWnd));
    EXPECT_FALSE(platform::IsWindowEnabled(a.m_hWnd));
    EXPECT_EQ(panel.ShowChild(2), 1) << "past the end";
    EXPECT_EQ(panel.ShowChild(-1), -1);
    EXPECT_FALSE(platform::IsWindowVisible(b.m_hWnd));

    // A resized panel fits its current page again.
    panel.ShowChild(0);
    platform::MoveWindow(panel.m_hWnd, 400, 0, 400, 300, true);
    EXPECT_EQ(Placed(a.m_hWnd), (RECT{6, 0, 400, 300}));
}

TEST_F(DockablePanel, ShowingMovingAndSizingAreReportedToTheParent)
{
    Open(host, 96, 800, 600);
    SidePanel panel;
    ASSERT_TRUE(panel.Create(host.m_hWnd, kDockLeft, true));
    host.notices.clear();
    platform::ShowWindow(panel.m_hWnd, SW_SHOW);
    platform::MoveWindow(panel.m_hWnd, 0, 0, 200, 400, true);
    platform::ShowWindow(panel.m_hWnd, SW_HIDE);
    std::size_t changes = 0;
    for (const paneltest::Notice& n : host.notices)
        if (n.id == 1006 && n.code == kNotifyPanelChanged)
            ++changes;
    EXPECT_GE(changes, 3u);
}

TEST_F(DockablePanel, ADpiChangeRescalesResizablePanelsAndGivesFixedOnesTheirDefaultSize)
{
    Open(host, 144, 1200, 900);
    const UI_METRICS* before = GetUIMetrics(96, 96);
    struct Case {
        int side;
        bool resizable, scaledDefault;
        RECT place, expected;
    };
    const Case cases[] = {
        {kDockLeft, true, true, {0, 0, 250, 500}, {0, 0, 375, 500}},
        {kDockLeft, true, true, {0, 0, 150, 500}, {0, 0, 300, 500}}, // raised to the minimum
        {kDockLeft, true, true, {0, 0, 420, 500}, {0, 0, 600, 500}}, // lowered to the maximum
        {kDockTop, false, true, {0, 0, 800, 250}, {0, 0, 800, 375}},
        {kDockTop, false, false, {0, 0, 800, 250}, {0, 0, 800, 250}},
    };
    for (const Case& c : cases) {
        SidePanel panel;
        panel.scaled = c.scaledDefault;
        panel.minTrackSize = {200, 1};
        panel.maxTrackSize = {400, INT_MAX};
        Dock(panel, c.side, c.resizable, c.place);
        host.notices.clear();
        panel.RecalcSizeForDpi(before);
        EXPECT_EQ(Placed(panel.m_hWnd), c.expected);
        if (c.expected == c.place) {
            EXPECT_TRUE(host.notices.empty()) << "a fixed panel whose default size did not change is left alone";
        }
    }
}

TEST_F(DockablePanel, AResizablePanelDrawsItsEdgeInThePanelColour)
{
    Open(host, 96, 800, 600);
    SidePanel left;
    Dock(left, kDockLeft, true, {0, 0, 250, 500});
    const COLOR_SCHEME* scheme = left.GetColorScheme();
    EXPECT_EQ(Color(host.m_hWnd, 100, 100), windowtest::Rgb(scheme->entries[19]));
    EXPECT_EQ(Color(host.m_hWnd, 249, 100), windowtest::Rgb(scheme->entries[18]));
    EXPECT_EQ(Color(host.m_hWnd, 248, 100), windowtest::Rgb(scheme->entries[18]));
    EXPECT_EQ(Color(host.m_hWnd, 247, 100), windowtest::Rgb(scheme->entries[19]));
}

} // namespace
