#include "uiframework/sub_panel.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/shell/folders.h"
#include "tests/uiframework/panel_fixture.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

// A panel with the given footer, its row 20 px above the bottom, and a height set by the test.
class FooterPanel : public CSubPanel {
public:
    explicit FooterPanel(std::vector<std::uint32_t> commands = {}, IImageWndTool* tool = nullptr) : tool(tool)
    {
        footerCommands = std::move(commands);
    }
    int GetHeight(const UI_METRICS* metrics) override { return metrics->ScaleY(heightAt96); }
    IImageWndTool* GetTool() override { return tool; }
    void OnLayout(int width, int height, const UI_METRICS* metrics) override
    {
        CSubPanel::OnLayout(width, height, metrics);
        LayoutFooterRow(height - metrics->ScaleY(20), width - metrics->margin);
    }

    int heightAt96 = 120;
    IImageWndTool* tool;
};

class SubPanel : public paneltest::PanelTest {
protected:
    static void SetUpTestSuite() { LoadStringDictionaries(platform::ProgramFolder() / "dict"); }
};

TEST_F(SubPanel, TheFooterShowsItsCommandsLeftToRightWithALineBetweenNeighbours)
{
    struct Case {
        std::vector<std::uint32_t> commands;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{kCmdApply, kCmdReset, kCmdCancel}, {"Apply", "Reset", "Cancel"}},
        {{kCmdClose}, {"Close"}},
        {{kCmdReset, kCmdApply}, {"Reset", "Apply"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        paneltest::Host host;
        Open(host);
        FooterPanel panel(c.commands);
        ASSERT_TRUE(panel.Create(0, 0, 300, host.m_hWnd));
        EXPECT_EQ(platform::GetWindowLongPtr(panel.m_hWnd, GWLP_ID), 1000);
        EXPECT_FALSE(platform::IsWindowVisible(panel.m_hWnd));
        EXPECT_EQ(Placed(panel.m_hWnd), (RECT{0, 0, 300, 120}));
        platform::ShowWindow(panel.m_hWnd, SW_SHOW);
        const UI_METRICS* m = panel.GetMetrics();
        std::vector<RECT> buttons;
        std::vector<std::string> texts;
        for (std::uint32_t command : c.commands) {
            CTextPushButton* button = panel.FooterButton(command);
            ASSERT_TRUE(button->m_hWnd);
            buttons.push_back(Placed(button->m_hWnd));
            texts.push_back(button->GetWindowText());
        }
        EXPECT_EQ(texts, c.texts);
        const int separators = (panel.separators[0].m_hWnd ? 1 : 0) + (panel.separators[1].m_hWnd ? 1 : 0);
        EXPECT_EQ(separators, std::max<int>(0, int(c.commands.size()) - 1));
        if (!buttons.empty()) {
            EXPECT_EQ(buttons.back().right, 300 - m->margin);
        }
        for (std::size_t i = 0; i + 1 < buttons.size(); ++i) {
            // The line nearest the right sits between the rightmost two buttons.
            const RECT line = Placed(panel.separators[buttons.size() - 2 - i].m_hWnd);
            EXPECT_EQ(line.left, buttons[i].right + m->margin);
            EXPECT_EQ(line.right - line.left, m->lineWidth);
            EXPECT_EQ(buttons[i + 1].left, line.right + m->margin);
            EXPECT_EQ(line.top, buttons[i].top);
            EXPECT_EQ(line.bottom - line.top, m->rowHeight);
        }
        for (const RECT& b : buttons) {
            EXPECT_GT(b.right - b.left, 10);
            EXPECT_EQ(b.top, 100);
            EXPECT_EQ(b.bottom - b.top, m->rowHeight);
        }
    }
}

TEST_F(SubPanel, FooterCommandsAskTheHostToCloseAndCancelFlagsTheTool)
{
    paneltest::Host host;
    Open(host);
    IImageWndTool tool;
    FooterPanel plain({kCmdApply, kCmdReset, kCmdCancel});
    FooterPanel driving({kCmdCancel}, &tool);
    ASSERT_TRUE(plain.Create(0, 0, 300, host.m_hWnd));
    ASSERT_TRUE(driving.Create(0, 200, 300, host.m_hWnd));
    platform::ShowWindow(plain.m_hWnd, SW_SHOW);
    // A real click on Cancel of a panel without a tool only asks to close.
    const RECT cancel = Placed(plain.cancelButton.m_hWnd);
    Click(plain.m_hWnd, {cancel.left + 3, cancel.top + 3});
    EXPECT_EQ(host.closeRequests, std::vector<std::uintptr_t>{1000});
    plain.SendMessage(WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(host.closeRequests.size(), 1u) << "Reset is the derived panel's";
    plain.SendMessage(WM_COMMAND, kCmdApply, 0);
    plain.SendMessage(WM_COMMAND, kCmdClose, 0);
    EXPECT_EQ(host.closeRequests.size(), 3u);
    EXPECT_EQ(tool.m_state, 0);
    driving.SendMessage(WM_COMMAND, kCmdCancel, 0);
    EXPECT_EQ(tool.m_state, 1);
    EXPECT_EQ(host.closeRequests.size(), 4u);
    EXPECT_EQ(SendCloseRequest(driving.m_hWnd), 1) << "the host's answer";
}

TEST_F(SubPanel, CloseFromAWorkerThreadTakesEffectOnTheWindowThread)
{
    paneltest::Host host;
    Open(host);
    FooterPanel panel;
    ASSERT_TRUE(panel.Create(5, 7, 300, host.m_hWnd));
    panel.heightAt96 = 150;
    std::thread worker([&] { panel.Close(); });
    worker.join();
    EXPECT_EQ(Placed(panel.m_hWnd), (RECT{5, 7, 305, 127})) << "nothing happens off the window thread";
    Pump();
    EXPECT_EQ(Placed(panel.m_hWnd), (RECT{5, 7, 305, 157}));
    host.notices.clear();
    panel.Close(); // already at its height: only redrawn
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(SubPanel, CloseOnANestedSubPanelResizesTheOutermost)
{
    paneltest::Host host;
    Open(host, 144);
    FooterPanel outer, middle, inner;
    ASSERT_TRUE(outer.Create(0, 0, 300, host.m_hWnd));
    ASSERT_TRUE(middle.Create(0, 10, 280, outer.m_hWnd));
    ASSERT_TRUE(inner.Create(0, 10, 260, middle.m_hWnd));
    EXPECT_EQ(Placed(outer.m_hWnd).bottom, 180) << "120 at 144 DPI";
    outer.heightAt96 = 200;
    middle.heightAt96 = 10;
    inner.heightAt96 = 10;
    inner.Close();
    EXPECT_EQ(Placed(outer.m_hWnd), (RECT{0, 0, 300, 300}));
    EXPECT_EQ(Placed(middle.m_hWnd).bottom - Placed(middle.m_hWnd).top, 180);
    EXPECT_EQ(Placed(inner.m_hWnd).bottom - Placed(inner.m_hWnd).top, 180);
}

TEST_F(SubPanel, TheHelpButtonSitsInItsCornerAndCallsTheHandler)
{
    struct Case {
        int corner;
        bool left, top;
    };
    static int calls;
    calls = 0;
    paneltest::Host host;
    Open(host);
    for (const Case& c : {Case{1, true, true}, Case{2, false, true}, Case{3, true, false}, Case{4, false, false}}) {
        FooterPanel panel({kCmdClose});
        panel.helpCorner = c.corner;
        panel.helpHandler = [](CSubPanel*, WPARAM wParam, LPARAM) {
            if (LOWORD(wParam) == kCmdHelp)
                ++calls;
        };
        ASSERT_TRUE(panel.Create(0, 0, 300, host.m_hWnd)); // 300 × 120
        ASSERT_TRUE(panel.helpButton.m_hWnd);
        const UI_METRICS* m = panel.GetMetrics();
        const int side = m->rowHeight;
        const int x = c.left ? m->margin : 300 - m->margin - side, y = c.top ? m->margin : 120 - m->margin - side;
        EXPECT_EQ(Placed(panel.helpButton.m_hWnd), (RECT{x, y, x + side, y + side})) << c.corner;
        panel.SendMessage(WM_COMMAND, kCmdHelp, 0);
    }
    EXPECT_EQ(calls, 4);
    FooterPanel plain({kCmdClose});
    ASSERT_TRUE(plain.Create(0, 0, 300, host.m_hWnd));
    EXPECT_FALSE(plain.helpButton.m_hWnd) << "no corner, no button";
}

TEST_F(SubPanel, WithoutAWindowCloseAndLayoutDoNothing)
{
    FooterPanel panel({kCmdApply});
    panel.Close();
    panel.LayoutFooterRow(0, 100);
    EXPECT_FALSE(panel.applyButton.m_hWnd);
}

} // namespace
