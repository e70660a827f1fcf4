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
