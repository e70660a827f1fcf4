// The previous/next strip under the step pages: its height and the halves it gives its two
// buttons, the texts chosen by the step it is made in, and what its buttons ask of the
// application and the main window.
#include "mainwindow/prev_next_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/mainwindow/command_host_fixture.h"
#include "uiframework/panel_geometry.h"

namespace {

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

RECT RectIn(HWND window) { return CVCTRL::RectInParent(window); }

class PrevNextPanel : public steppaneltest::CommandHostTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWithHost(400, 300)); }
    // A panel made while the application is in the step.
    void MakePanel(CPrevNextPanel& panel, int step, int width = 300)
    {
        app.m_step = step;
        ASSERT_TRUE(panel.CreatePanel(0, 0, width, host.m_hWnd, 5));
        platform::appkit::PumpPendingMessages();
    }
    static void Click(HWND button)
    {
        platform::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        platform::SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        platform::appkit::PumpPendingMessages();
    }
};

TEST_F(PrevNextPanel, SharesItsWidthBetweenTwoButtonsUnderAGap)
{
    struct Case {
        int width;
        RECT previous, next;
    };
    // Odd remainders leave the last column empty rather than widening one button.
    const Case cases[] = {
        {300, {0, 6, 147, 36}, {153, 6, 300, 36}},
        {301, {0, 6, 147, 36}, {153, 6, 300, 36}},
        {302, {0, 6, 148, 36}, {154, 6, 302, 36}},
        {7, {0, 6, 0, 36}, {6, 6, 6, 36}},
    };
    for (const Case& c : cases) {
        const CPrevNextPanel::Layout layout = CPrevNextPanel::ComputeLayout(c.width, 30);
        EXPECT_EQ(layout.previous, c.previous) << c.width;
        EXPECT_EQ(layout.next, c.next) << c.width;
    }

    CPrevNextPanel panel;
    MakePanel(panel, 2, 301);
    EXPECT_EQ(RectIn(panel.m_hWnd), (RECT{0, 0, 301, 42})) << "a row and two gaps high";
    EXPECT_EQ(RectIn(panel.m_previous.m_hWnd), (RECT{0, 6, 147, 36}));
    EXPECT_EQ(RectIn(panel.m_next.m_hWnd), (RECT{153, 6, 300, 36}));
    panel.SetWidth(200);
    platform::appkit::PumpPendingMessages();
    EXPECT_EQ(RectIn(panel.m_next.m_hWnd), (RECT{103, 6, 200, 36})) << "the buttons follow a new width";
    panel.DestroyWindow();
}

TEST_F(PrevNextPanel, TakesItsTextsFromTheStepItIsMadeIn)
{
    for (int step : {1, 2, 3, 4}) {
        CPrevNextPanel panel;
        MakePanel(panel, step);
        const bool last = step == 4;
        EXPECT_EQ(platform::GetWindowText(panel.m_previous.m_hWnd), Text("IDS_PREVIOUS"));
        EXPECT_EQ(panel.m_previous.toolTipText, Text("IDS_TOOLTIP_PREVIOUS"));
        EXPECT_EQ(platform::GetWindowText(panel.m_next.m_hWnd), Text(last ? "IDS_SAVEAS" : "IDS_NEXT")) << step;
        EXPECT_EQ(panel.m_next.toolTipText, Text(last ? "IDS_SAVEAS" : "IDS_TOOLTIP_NEXT")) << step;
        EXPECT_NE(Text("IDS_NEXT"), std::string("IDS_NEXT")) << "the English texts are installed";
        panel.DestroyWindow();
    }
}

TEST_F(PrevNextPanel, ButtonsStepTheApplicationAndSaveAsInTheLastStep)
{
    CPrevNextPanel panel;
    MakePanel(panel, 4);
    Click(panel.m_next.m_hWnd);
    EXPECT_EQ(app.m_step, 4) << "the last step stays";
    EXPECT_EQ(std::count(host.commands.begin(), host.commands.end(), 103), 1) << "save as opens once";

    // Elsewhere next never asks to save, and both buttons skip as the pages do.
    struct Case {
        int step, highest;
        int button;
        int expected;
    };
    const Case cases[] = {
        {1, 1, CPrevNextPanel::kPreviousId, 1},
        {2, 2, CPrevNextPanel::kPreviousId, 0},
        {3, 3, CPrevNextPanel::kPreviousId, 2},
        {0, 2, CPrevNextPanel::kNextId, 2},
        {2, 2, CPrevNextPanel::kNextId, 3},
    };
    for (const Case& c : cases) {
        host.commands.clear();
        app.m_step = c.step;
        app.m_highestStep = c.highest;
        Click(c.button == CPrevNextPanel::kPreviousId ? panel.m_previous.m_hWnd : panel.m_next.m_hWnd);
        EXPECT_EQ(app.m_step, c.expected) << c.step << " " << c.button;
        EXPECT_EQ(std::count(host.commands.begin(), host.commands.end(), 103), 0) << c.step;
    }
    panel.DestroyWindow();
}

} // namespace
