#include "uiframework/accordion.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/uiframework/panel_fixture.h"
#include "uiframework/scroll_wnd.h"

namespace {

using namespace CVCTRL;
using paneltest::SizedSubPanel;

class Accordion : public paneltest::PanelTest {
protected:
    // A scrolling accordion 300 × 1000 with a section for each height (at 96 DPI).
    void OpenColumn(std::vector<int> heights, bool multiExpand = false, unsigned dpi = 96)
    {
        Open(host, dpi, 400, 1100);
        scroll.accordion.multiExpand = multiExpand ? 1 : 0;
        ASSERT_TRUE(scroll.Create({0, 0, 300, 1000}, host.m_hWnd, 1002));
        for (int h : heights) {
            panels.push_back(std::make_unique<SizedSubPanel>(h));
            ASSERT_EQ(scroll.AddSection(panels.back().get(), "Section"), std::int64_t(panels.size()) - 1);
        }
        Pump();
    }
    CAccordionTitlePanel& Section(std::size_t i) { return *scroll.accordion.sections[i]; }
    RECT SectionRect(std::size_t i) { return Placed(Section(i).m_hWnd); }
    int SectionHeight(std::size_t i) { return SectionRect(i).bottom - SectionRect(i).top; }
    void ClickTitle(std::size_t i) { Click(Section(i).m_hWnd, {20, 15}); }
    // Every section starts where the one before ends, and the column is as high as all.
    void ExpectStacked()
    {
        int y = 0;
        for (std::size_t i = 0; i < scroll.accordion.sections.size(); ++i) {
            EXPECT_EQ(SectionRect(i).top, y) << "section " << i;
            y = SectionRect(i).bottom;
        }
        EXPECT_EQ(Placed(scroll.accordion.m_hWnd).bottom - Placed(scroll.accordion.m_hWnd).top, y);
        EXPECT_EQ(scroll.accordion.GetTotalHeight(), y);
    }

    paneltest::Host host;
    std::vector<std::unique_ptr<SizedSubPanel>> panels; // outlive the column's windows
    CScrollAccordionPanelHost scroll;
};

TEST_F(Accordion, ExpandingASectionCollapsesTheOpenOneAndTheSectionsTouch)
{
    OpenColumn({50, 60, 70, 80});
    // The first section opens when added: title 30 + body (50 + 2 + line 2) + 2.
    EXPECT_EQ(SectionHeight(0), 86);
    EXPECT_EQ(SectionHeight(1), 30) << "never expanded: the title alone";
    ExpectStacked();
    ClickTitle(2);
    EXPECT_EQ(Section(0).body.collapsed, 1);
    EXPECT_EQ(SectionHeight(0), 32) << "collapsed again: title and a zero-high body";
    EXPECT_EQ(SectionHeight(2), 30 + 74 + 2);
    EXPECT_TRUE(platform::IsWindowVisible(panels[2]->m_hWnd));
    EXPECT_FALSE(platform::IsWindowVisible(panels[0]->m_hWnd));
    ExpectStacked();
    ClickTitle(2);
    EXPECT_EQ(SectionHeight(2), 32);
    ExpectStacked();
}

TEST_F(Accordion, WithSeveralOpenSectionsAllowedExpandingKeepsTheOthersOpen)
{
    OpenColumn({50, 60}, true);
    EXPECT_EQ(Section(1).body.collapsed, 0) << "every section opens when added";
    ClickTitle(0);
    ClickTitle(0);
    EXPECT_EQ(Section(0).body.collapsed, 0);
    EXPECT_EQ(Section(1).body.collapsed, 0);
    ExpectStacked();
}

TEST_F(Accordion, ASubPanelThatGrowsPushesEveryLaterSectionDown)
{
    OpenColumn({50, 60, 70}, true);
    const RECT before1 = SectionRect(1), before2 = SectionRect(2);
    const int column = scroll.accordion.GetTotalHeight();
    panels[0]->Grow(40);
    EXPECT_EQ(Placed(panels[0]->m_hWnd).bottom - Placed(panels[0]->m_hWnd).top, 90);
    EXPECT_EQ(Placed(Section(0).body.m_hWnd).bottom - Placed(Section(0).body.m_hWnd).top, 94);
    EXPECT_EQ(SectionHeight(0), 126);
    EXPECT_EQ(SectionRect(1).top, before1.top + 40);
    EXPECT_EQ(SectionRect(2).top, before2.top + 40);
    EXPECT_EQ(scroll.accordion.GetTotalHeight(), column + 40);
    ExpectStacked();
}

TEST_F(Accordion, TheTitleBarFollowsThePointerAndTheDpi)
{
    OpenColumn({50, 60}, false, 144);
    EXPECT_EQ(SectionHeight(1), 45) << "a 30-px title at 144 DPI";
    EXPECT_EQ(Placed(panels[0]->m_hWnd).bottom - Placed(panels[0]->m_hWnd).top, 75);
    CAccordionTitlePanel& second = Section(1);
    EXPECT_EQ(second.titleRect, (RECT{2, 4, 274, 45})) << "the column is 300 − 6 − 18 wide";
    EXPECT_EQ(second.arrowRect.width, 12) << "8 × 10 while collapsed";
    EXPECT_EQ(second.arrowRect.height, 15);
    Move(second.m_hWnd, {40, 20});
    EXPECT_EQ(second.titleHot, 1);
    Move(second.m_hWnd, {1, 1});
    EXPECT_EQ(second.titleHot, 0);
    // A press on the title that is released elsewhere changes nothing.
    Press(second.m_hWnd, {40, 20});
    EXPECT_EQ(second.titlePressed, 1);
    Release(second.m_hWnd, {40, 200});
    EXPECT_EQ(second.titlePressed, 0);
    EXPECT_EQ(second.body.collapsed, 1);
}

TEST_F(Accordion, AddingTheSameSubPanelTwiceRemakesItsWindowAndKeepsOneEntry)
{
    OpenColumn({50});
    CCollapsibleWnd& body = Section(0).body;
    const HWND first = panels[0]->m_hWnd;
    EXPECT_EQ(body.AddSubPanel(panels[0].get()), 0);
    EXPECT_EQ(body.subPanels.size(), 1u);
    EXPECT_EQ(body.currentIndex, 0);
    EXPECT_NE(panels[0]->m_hWnd, first);
    EXPECT_FALSE(platform::IsWindow(first));
    EXPECT_EQ(body.AddSubPanel(nullptr), -1);
    // A second sub-panel waits hidden and disabled behind the current one.
    SizedSubPanel other(20);
    EXPECT_EQ(body.AddSubPanel(&other), 1);
    EXPECT_FALSE(platform::IsWindowVisible(other.m_hWnd));
    EXPECT_FALSE(platform::IsWindowEnabled(other.m_hWnd));
    body.Collapse();
    body.subPanels.pop_back();
    other.DestroyWindow();
}

TEST_F(Accordion, TheColumnDeletesItsSectionsWithItsWindow)
{
    OpenColumn({50, 60});
    scroll.accordion.DestroyWindow();
    EXPECT_TRUE(scroll.accordion.sections.empty());
    EXPECT_FALSE(platform::IsWindow(panels[0]->m_hWnd));
    EXPECT_EQ(scroll.AddSection(panels[0].get(), "Again"), -1) << "no column window";
}

} // namespace
