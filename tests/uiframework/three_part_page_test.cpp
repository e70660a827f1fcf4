#include "uiframework/three_part_page.h"

#include <gtest/gtest.h>

#include "tests/uiframework/panel_fixture.h"

namespace {

using namespace CVCTRL;
using paneltest::SizedPanel;
using paneltest::SizedSubPanel;

class RightPanel : public CDockablePanel {
public:
    int GetDefaultSize(const UI_METRICS* metrics) override { return metrics->ScaleX(306); }
};

// A step page as the retouch steps fill it: a strip on top, a panel at the bottom, sections.
class StepPage : public CDockablePanelChild_3Part {
public:
    StepPage(bool multiExpand, bool pinned) : CDockablePanelChild_3Part(multiExpand, pinned) {}
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        if (!CDockablePanelChild_3Part::OnInitWindow(metrics, scheme))
            return false;
        topPart.AddPanel(&top);
        bottomPart.AddPanel(&bottom);
        scrollPart.AddSection(&skin, "Skin");
        scrollPart.AddSection(&eyes, "Eyes");
        return true;
    }
    SizedPanel top{120}, bottom{80};
    SizedSubPanel skin{150}, eyes{90};
};

class ThreePartPage : public paneltest::PanelTest {
protected:
    void OpenPage(StepPage& page)
    {
        Open(host, 96, 400, 700);
        ASSERT_TRUE(dock.Create(host.m_hWnd, kDockRight, false));
        platform::MoveWindow(dock.m_hWnd, 94, 0, 306, 600, true);
        platform::ShowWindow(dock.m_hWnd, SW_SHOW);
        ASSERT_EQ(dock.AddChild(&page), 1);
        ASSERT_EQ(dock.ShowChild(0), 0);
        Pump();
    }
    paneltest::Host host;
    RightPanel dock;
};

TEST_F(ThreePartPage, TheScrollPartFillsWhatTheFixedPartsLeave)
{
    StepPage page(false, true);
    OpenPage(page);
    EXPECT_EQ(Placed(page.m_hWnd), (RECT{3, 0, 306, 600})) << "the panel's edge: border 2 + 1";
    EXPECT_EQ(Placed(page.topPart.m_hWnd), (RECT{0, 0, 303, 120}));
    EXPECT_EQ(Placed(page.bottomPart.m_hWnd), (RECT{0, 520, 303, 600}));
    EXPECT_EQ(Placed(page.scrollPart.m_hWnd), (RECT{0, 120, 303, 520}));
    EXPECT_EQ(page.colorIndex, 19);

    page.bottom.Grow(30);
    EXPECT_EQ(Placed(page.bottomPart.m_hWnd), (RECT{0, 490, 303, 600}));
    EXPECT_EQ(Placed(page.scrollPart.m_hWnd), (RECT{0, 120, 303, 490}));
    EXPECT_EQ(Placed(page.topPart.m_hWnd).top, 0);
    page.top.Grow(-20);
    EXPECT_EQ(Placed(page.scrollPart.m_hWnd), (RECT{0, 100, 303, 490}));
    // A taller panel: the page follows its host.
    platform::MoveWindow(dock.m_hWnd, 94, 0, 306, 650, true);
    EXPECT_EQ(Placed(page.bottomPart.m_hWnd), (RECT{0, 540, 303, 650}));
    EXPECT_EQ(Placed(page.scrollPart.m_hWnd), (RECT{0, 100, 303, 540}));
}

TEST_F(ThreePartPage, TheStepFlagsDecideWhetherSectionsStayOpen)
{
    struct Case {
        bool multiExpand, pinned;
        bool firstOpenAfter;
    };
    for (const Case c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, true}}) {
        StepPage page(c.multiExpand, c.pinned);
        OpenPage(page);
        CAccordionTitlePanel& eyes = *page.scrollPart.accordion.sections[1];
        if (eyes.body.collapsed)
            Click(eyes.m_hWnd, {20, 15});
        EXPECT_EQ(eyes.body.collapsed, 0);
        EXPECT_EQ(page.scrollPart.accordion.sections[0]->body.collapsed == 0, c.firstOpenAfter);
        EXPECT_EQ(platform::IsWindowVisible(page.scrollPart.bottomHint.m_hWnd) && !page.scrollPart.bottomHint.active,
                  c.pinned) << "everything fits: a pinned hint stays without its arrow";
        dock.DestroyWindow();
        host.DestroyWindow();
    }
}

} // namespace

namespace {

// A main window that gives its one panel the whole client area, as the panel host does.
class FillingHost : public paneltest::Host {
public:
    void OnLayout(int width, int height, const UI_METRICS* /*metrics*/) override
    {
        if (panel && panel->m_hWnd)
            platform::MoveWindow(panel->m_hWnd, 0, 0, width, height, true);
    }
    CDockablePanel* panel = nullptr;
};

class DpiStepPage : public paneltest::PanelTest {};

TEST_F(DpiStepPage, ATopLevelDpiChangeGivesSubPanelsAndPanelsTheirNewHeights)
{
    platform::SetMonitors({{"ONE", {0, 0, 1600, 1200}, {0, 0, 1600, 1170}, true, 96, ""},
                           {"TWO", {1600, 0, 3200, 1200}, {1600, 0, 3200, 1170}, false, 144, ""}});
    FillingHost host;
    RightPanel dock;
    StepPage page(false, true);
    host.panel = &dock;
    ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {10, 10, 316, 610}, "host", 0, 0));
    ASSERT_TRUE(dock.Create(host.m_hWnd, kDockRight, false));
    platform::MoveWindow(dock.m_hWnd, 0, 0, 306, 600, true);
    platform::ShowWindow(dock.m_hWnd, SW_SHOW);
    dock.AddChild(&page);
    dock.ShowChild(0);
    Pump();
    auto height = [](HWND w) {
        RECT r{};
        platform::GetClientRect(w, r);
        return r.bottom;
    };
    CAccordionPanelHost& column = page.scrollPart.accordion;
    ASSERT_EQ(height(column.sections[0]->m_hWnd), 30 + 154 + 2);
    ASSERT_EQ(height(page.topPart.m_hWnd), 120);

    platform::MoveWindow(host.m_hWnd, 1700, 10, 306, 600, true); // onto the 144-DPI monitor
    Pump();
    ASSERT_EQ(page.GetMetrics()->dpiX, 144u);
    EXPECT_EQ(height(page.skin.m_hWnd), 225);
    EXPECT_EQ(height(page.eyes.m_hWnd), 135);
    // Titles of 45 px; the open body holds its sub-panel, two 2-px pixels and a 3-px line.
    EXPECT_EQ(height(column.sections[0]->m_hWnd), 45 + 225 + 4 + 3 + 3);
    EXPECT_EQ(height(column.sections[1]->m_hWnd), 45 + 3);
    EXPECT_EQ(height(column.m_hWnd), column.GetTotalHeight());
    EXPECT_EQ(height(page.topPart.m_hWnd), 180);
    EXPECT_EQ(height(page.bottomPart.m_hWnd), 120);
    const RECT scrollPart = Placed(page.scrollPart.m_hWnd);
    EXPECT_EQ(scrollPart.top, 180);
    EXPECT_EQ(scrollPart.bottom, height(page.m_hWnd) - 120);
    EXPECT_EQ(page.scrollPart.bar.total, column.GetTotalHeight() + 2 * 9);
}

} // namespace
