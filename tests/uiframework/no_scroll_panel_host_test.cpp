#include "uiframework/no_scroll_panel_host.h"

#include <gtest/gtest.h>

#include "tests/uiframework/panel_fixture.h"

namespace {

using namespace CVCTRL;
using paneltest::SizedPanel;

class NoScrollColumn : public paneltest::PanelTest {
protected:
    int ColumnHeight() { return Placed(column.m_hWnd).bottom - Placed(column.m_hWnd).top; }

    paneltest::Host host;
    SizedPanel first{50}, second{39}, third{20};
    CNoScrollPanelHost column;
};

TEST_F(NoScrollColumn, PanelsStackUnderOneAnotherClearOfThePlaceHolder)
{
    Open(host);
    ASSERT_TRUE(column.AddPanel(&first)); // before the column exists: made with it
    ASSERT_TRUE(column.Create(0, 10, 300, host.m_hWnd, 1000));
    ASSERT_TRUE(column.AddPanel(&second));
    EXPECT_EQ(Placed(first.m_hWnd), (RECT{0, 0, 284, 50})) << "300 − 12 − 4 wide";
    EXPECT_EQ(Placed(second.m_hWnd), (RECT{0, 50, 284, 89}));
    EXPECT_EQ(Placed(column.m_hWnd), (RECT{0, 10, 300, 99}));
    EXPECT_EQ(first.GetDlgCtrlID(), 1000);
    EXPECT_EQ(second.GetDlgCtrlID(), 1001);
    EXPECT_EQ(Placed(column.placeHolder.m_hWnd), (RECT{288, 0, 300, 89}));
    column.SetWidth(200);
    EXPECT_EQ(Placed(second.m_hWnd), (RECT{0, 50, 184, 89}));
    EXPECT_EQ(Placed(column.placeHolder.m_hWnd), (RECT{188, 0, 200, 89}));
}

TEST_F(NoScrollColumn, APanelThatGrowsMovesTheOnesBelowAndTheColumnFollows)
{
    Open(host);
    ASSERT_TRUE(column.Create(0, 0, 300, host.m_hWnd, 1000));
    for (SizedPanel* p : {&first, &second, &third})
        ASSERT_TRUE(column.AddPanel(p));
    first.Grow(20);
    EXPECT_EQ(Placed(second.m_hWnd).top, 70);
    EXPECT_EQ(Placed(third.m_hWnd).top, 109);
    EXPECT_EQ(ColumnHeight(), 129);
}

TEST_F(NoScrollColumn, AddingAndReplacingPanels)
{
    Open(host);
    ASSERT_TRUE(column.Create(0, 0, 300, host.m_hWnd, 1000));
    EXPECT_FALSE(column.AddPanel(nullptr));
    for (SizedPanel* p : {&first, &second, &third})
        ASSERT_TRUE(column.AddPanel(p));
    EXPECT_TRUE(column.AddPanel(&second)) << "listed already";
    EXPECT_EQ(column.panels.size(), 3u);
    SizedPanel made(10);
    ASSERT_TRUE(made.CreatePanel(0, 0, 50, host.m_hWnd, 5));
    EXPECT_FALSE(column.AddPanel(&made)) << "a panel with a window";

    SizedPanel bottom(33);
    ASSERT_TRUE(column.ReplacePanels(&bottom));
    EXPECT_FALSE(first.m_hWnd);
    EXPECT_FALSE(third.m_hWnd);
    EXPECT_EQ(Placed(bottom.m_hWnd), (RECT{0, 0, 284, 33}));
    EXPECT_EQ(ColumnHeight(), 33);
    // Replacing again and again keeps the column answering: the ids start over.
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(column.ReplacePanels(i % 2 ? &first : &bottom));
    EXPECT_EQ(first.GetDlgCtrlID(), 1000);
    first.Grow(5);
    EXPECT_EQ(ColumnHeight(), 55);
    // The objects outlive their windows and can be shown again.
    ASSERT_TRUE(column.AddPanel(&third));
    EXPECT_EQ(Placed(third.m_hWnd).top, 55);
}

} // namespace
