#include "uiframework/panel_host.h"

#include <gtest/gtest.h>

#include "platform/appkit/app.h"
#include "platform/window/activation.h"
#include "tests/uiframework/panel_fixture.h"

namespace {

using namespace CVCTRL;

class TestPanel : public CDockablePanel {
public:
    explicit TestPanel(int size = 100) : size96(size) {}
    int GetDefaultSize(const UI_METRICS* metrics) override { return metrics->ScaleX(size96); }
    bool Create(HWND parent, int newSide, bool newResizable) override
    {
        return !refuse && CDockablePanel::Create(parent, newSide, newResizable);
    }
    int size96;
    bool refuse = false;
};

class TestHost : public CPanelHost {
public:
    bool CreateCenterWnd() override
    {
        if (failCentre)
            return false;
        centre.colorIndex = 22;
        if (!centre.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 1, 1}, "Centre", m_hWnd, 1008))
            return false;
        SetCenterWnd(&centre);
        return true;
    }
    // Counts the layouts that ran (not those the running one turned away).
    void RecalcLayout(bool now = true) override
    {
        if (m_hWnd && !layoutRunning)
            ++layouts;
        CPanelHost::RecalcLayout(now);
    }
    CD2DBaseWnd centre;
    bool failCentre = false;
    int layouts = 0;
};

class PanelHost : public paneltest::PanelTest {
protected:
    void TearDown() override
    {
        platform::appkit::SetMainWnd(nullptr);
        PanelTest::TearDown();
    }
    // A top-level host with an 800 x 600 client area on a monitor of the DPI, the main
    // window and active.
    void OpenHost(unsigned dpi = 96)
    {
        platform::MonitorDescription primary{"ONE", {0, 0, 1600, 1200}, {0, 0, 1600, 1170}, true, 96, ""};
        platform::MonitorDescription second{"TWO", {1600, 0, 3200, 1200}, {1600, 0, 3200, 1170}, false, dpi, ""};
        platform::SetMonitors(dpi == 96 ? std::vector{primary} : std::vector{primary, second});
        const int left = dpi == 96 ? 10 : 1610;
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {left, 10, left + 800, 610}, "host", 0, 0));
        RECT client;
        platform::GetClientRect(host.m_hWnd, client);
        ASSERT_EQ(client, (RECT{0, 0, 800, 600}));
        platform::appkit::SetMainWnd(&host);
        platform::SetActiveWindow(host.m_hWnd);
        Pump();
    }
    // The four test panels docked: top and left fixed, bottom and right resizable.
    void DockAll(bool show)
    {
        host.DockPanel(kDockTop, &top, false);
        host.DockPanel(kDockBottom, &bottom, true);
        host.DockPanel(kDockLeft, &left, false);
        host.DockPanel(kDockRight, &right, true);
        if (show)
            for (int side = 0; side < kDockSideCount; ++side)
                host.ShowPanel(side);
        Pump();
    }
    // What the layout arithmetic says for the host as it is now.
    DOCK_LAYOUT Expected()
    {
        DOCK_LAYOUT_INPUT in;
        in.width = 800;
        in.height = 600;
        in.thickness = DockBarThickness(host.GetMetrics()->dpiX);
        for (int side = 0; side < kDockSideCount; ++side) {
            const CDockablePanel* panel = host.bars[side].panel;
            in.states[side] = host.bars[side].state;
            in.hasPanel[side] = panel && panel->m_hWnd;
            if (in.hasPanel[side]) {
                const RECT r = Placed(panel->m_hWnd);
                in.panelSizes[side] = {r.right - r.left, r.bottom - r.top};
            }
        }
        return CalcDockLayout(in);
    }
    void ExpectLaidOut(const char* what)
    {
        SCOPED_TRACE(what);
        const DOCK_LAYOUT expected = Expected();
        for (int side = 0; side < kDockSideCount; ++side) {
            EXPECT_EQ(Placed(host.bars[side].m_hWnd), expected.bars[side]) << "bar " << side;
            if (const CDockablePanel* panel = host.bars[side].panel) {
                EXPECT_EQ(Placed(panel->m_hWnd), expected.panels[side]) << "panel " << side;
            }
        }
        EXPECT_EQ(Placed(host.centre.m_hWnd), expected.centre);
    }
    POINT BarMiddle(int side)
    {
        RECT r{};
        platform::GetClientRect(host.bars[side].m_hWnd, r);
        return {r.right / 2, r.bottom / 2};
    }

    TestPanel top{40}, bottom{120}, left{200}, right{250};
    TestHost host;
};

TEST_F(PanelHost, BarsPanelsAndCentreGoWhereTheLayoutSaysAt96And144Dpi)
{
    for (unsigned dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        OpenHost(dpi);
        const char* const names[] = {"TopBar", "BottomBar", "LeftBar", "RightBar"};
        for (int side = 0; side < kDockSideCount; ++side) {
            EXPECT_EQ(host.bars[side].GetWindowText(), names[side]);
            EXPECT_EQ(host.bars[side].GetDlgCtrlID(), 1000 + side);
            EXPECT_TRUE(platform::IsWindowVisible(host.bars[side].m_hWnd));
        }
        const int t = dpi == 96 ? 18 : 27;
        EXPECT_EQ(Placed(host.centre.m_hWnd), (RECT{t, t, 800 - t, 600 - t})) << "no panels";
        ExpectLaidOut("no panels");

        DockAll(true);
        for (int side = 0; side < kDockSideCount; ++side) {
            EXPECT_EQ(host.bars[side].state, kBarDocked);
            EXPECT_TRUE(platform::IsWindowVisible(host.bars[side].panel->m_hWnd));
        }
        EXPECT_EQ(Placed(top.m_hWnd).bottom - Placed(top.m_hWnd).top, dpi == 96 ? 40 : 60);
        ExpectLaidOut("all four docked");

        host.HidePanel(kDockBottom);
        Pump();
        EXPECT_FALSE(platform::IsWindowVisible(bottom.m_hWnd));
        EXPECT_EQ(Placed(host.centre.m_hWnd).bottom, 600 - t);
        ExpectLaidOut("bottom hidden");

        platform::MoveWindow(host.m_hWnd, dpi == 96 ? 10 : 1610, 10, 800, 600, true);
        ExpectLaidOut("same size again");
        host.DestroyWindow();
        for (CDockablePanel* panel : {&top, &bottom, &left, &right})
            EXPECT_FALSE(panel->m_hWnd) << "the panels go with the host";
    }
}

TEST_F(PanelHost, AClickDocksAndHidesAndHoverShowsOnlyWhileTheMainWindowIsActive)
{
    OpenHost();
    DockAll(false);
    CDockableBar& bar = host.bars[kDockBottom];
    const RECT centre = Placed(host.centre.m_hWnd);

    Click(bar.m_hWnd, BarMiddle(kDockBottom));
    EXPECT_EQ(bar.state, kBarDocked);
    EXPECT_TRUE(platform::IsWindowVisible(bottom.m_hWnd));
    EXPECT_EQ(Placed(host.centre.m_hWnd).bottom, 582 - 120);
    Click(bar.m_hWnd, BarMiddle(kDockBottom));
    EXPECT_EQ(bar.state, kBarHidden);
    EXPECT_FALSE(platform::IsWindowVisible(bottom.m_hWnd));
    EXPECT_EQ(Placed(host.centre.m_hWnd), centre);

    // Pointer in: shown over the centre window, which keeps its place.
    Move(host.centre.m_hWnd, {100, 100});
    Move(bar.m_hWnd, BarMiddle(kDockBottom));
    EXPECT_EQ(bar.state, kBarShownTemporarily);
    EXPECT_TRUE(platform::IsWindowVisible(bottom.m_hWnd));
    EXPECT_EQ(Placed(host.centre.m_hWnd), centre);
    EXPECT_EQ(Placed(bottom.m_hWnd), (RECT{0, 462, 800, 582}));
    const COLOR_SCHEME* scheme = host.GetColorScheme();
    const std::uint32_t centreColour = windowtest::Rgb(scheme->entries[22]);
    const std::uint32_t panelColour = windowtest::Rgb(scheme->entries[std::size_t(bottom.colorIndex)]);
    ASSERT_NE(centreColour, panelColour);
    EXPECT_EQ(Color(host.m_hWnd, 400, 520), panelColour) << "the panel lies over the centre window";
    // Over the panel it stays; away from both it goes at the next tick.
    Move(bottom.m_hWnd, {400, 60});
    Advance(600);
    EXPECT_EQ(bar.state, kBarShownTemporarily);
    Move(host.centre.m_hWnd, {100, 100});
    Advance(600);
    EXPECT_EQ(bar.state, kBarHidden);
    EXPECT_FALSE(platform::IsWindowVisible(bottom.m_hWnd));
    EXPECT_EQ(Color(host.m_hWnd, 400, 520), centreColour) << "the centre window is drawn again";

    // A click on a temporary panel's bar docks it.
    Move(bar.m_hWnd, BarMiddle(kDockBottom));
    ASSERT_EQ(bar.state, kBarShownTemporarily);
    Click(bar.m_hWnd, BarMiddle(kDockBottom));
    EXPECT_EQ(bar.state, kBarDocked);
    Move(host.centre.m_hWnd, {100, 100});
    Advance(600);
    EXPECT_EQ(bar.state, kBarDocked) << "the timer leaves a docked panel alone";
    Click(bar.m_hWnd, BarMiddle(kDockBottom));
    Move(host.centre.m_hWnd, {100, 100});

    // With another window active (a modal dialog) the pointer shows nothing.
    CD2DBaseWnd dialog;
    ASSERT_TRUE(dialog.CreateWnd(WS_VISIBLE, {1000, 800, 1200, 900}, "dialog", 0, 0));
    platform::SetActiveWindow(dialog.m_hWnd);
    Move(bar.m_hWnd, BarMiddle(kDockBottom));
    EXPECT_EQ(bar.state, kBarHidden);
    EXPECT_FALSE(platform::IsWindowVisible(bottom.m_hWnd));
    EXPECT_TRUE(bar.IsHot());
    Move(host.centre.m_hWnd, {100, 100});
    EXPECT_FALSE(bar.IsHot());

    // A bar without a panel ignores clicks and the pointer.
    host.DockPanel(kDockTop, nullptr, false);
    platform::SetActiveWindow(host.m_hWnd);
    Move(host.bars[kDockTop].m_hWnd, BarMiddle(kDockTop));
    Click(host.bars[kDockTop].m_hWnd, BarMiddle(kDockTop));
    EXPECT_EQ(host.bars[kDockTop].state, kBarHidden);
}

TEST_F(PanelHost, ATemporaryPanelStaysWhileACaptureInsideItOrAnEdgeDragLasts)
{
    OpenHost();
    DockAll(false);
    CDockableBar& bar = host.bars[kDockRight];
    CD2DBaseWnd inner;
    ASSERT_TRUE(inner.CreateWnd(WS_CHILD | WS_VISIBLE, {20, 20, 60, 60}, "inner", right.m_hWnd, 1));
    CD2DBaseWnd deeper;
    ASSERT_TRUE(deeper.CreateWnd(WS_CHILD | WS_VISIBLE, {2, 2, 10, 10}, "deeper", inner.m_hWnd, 1));

    Move(bar.m_hWnd, BarMiddle(kDockRight));
    ASSERT_EQ(bar.state, kBarShownTemporarily);
    platform::SetCapture(deeper.m_hWnd);
    platform::InputPointer(platform::PointerButton::None, false, Screen(host.centre.m_hWnd, {50, 50}), paneltest::g_now);
    Advance(600);
    EXPECT_EQ(bar.state, kBarShownTemporarily) << "a window inside the panel holds the capture";
    platform::ReleaseCapture();
    right.dragging = 1;
    Advance(600);
    EXPECT_EQ(bar.state, kBarShownTemporarily) << "the edge is being dragged";
    right.dragging = 0;
    platform::SetCapture(host.centre.m_hWnd);
    Advance(600);
    EXPECT_EQ(bar.state, kBarHidden) << "the capture is held outside the panel";
    platform::ReleaseCapture();
}

TEST_F(PanelHost, DockPanelReplacesDetachesAndTakesInAPanelMadeElsewhere)
{
    OpenHost();
    TestPanel refused;
    refused.refuse = true;
    host.DockPanel(kDockLeft, &refused, false);
    EXPECT_EQ(host.bars[kDockLeft].panel, nullptr) << "a panel that could not be made";
    host.DockPanel(4, &left, false);
    host.DockPanel(-1, &left, false);
    EXPECT_FALSE(left.m_hWnd) << "no such side";

    // A panel made under the centre window moves under the host.
    ASSERT_TRUE(left.Create(host.centre.m_hWnd, kDockLeft, false));
    host.DockPanel(kDockLeft, &left, false);
    EXPECT_EQ(platform::GetParent(left.m_hWnd), host.m_hWnd);
    host.ShowPanel(kDockLeft);
    Pump();
    EXPECT_EQ(Placed(left.m_hWnd), (RECT{18, 18, 218, 582}));
    EXPECT_EQ(Placed(host.centre.m_hWnd).left, 218);
    // The panel lies just below its bar in the z-order.
    EXPECT_EQ(platform::GetWindow(host.bars[kDockLeft].m_hWnd, GW_HWNDNEXT), left.m_hWnd);

    // Another panel on a docked bar replaces the first and is shown at once.
    TestPanel other(150);
    host.DockPanel(kDockLeft, &other, false);
    Pump();
    EXPECT_FALSE(platform::IsWindowVisible(left.m_hWnd));
    EXPECT_TRUE(platform::IsWindowVisible(other.m_hWnd));
    EXPECT_EQ(Placed(host.centre.m_hWnd).left, 168);
    ExpectLaidOut("replaced");

    host.DockPanel(kDockLeft, nullptr, false);
    Pump();
    EXPECT_EQ(host.bars[kDockLeft].panel, nullptr);
    EXPECT_FALSE(platform::IsWindowVisible(other.m_hWnd));
    EXPECT_EQ(Placed(host.centre.m_hWnd).left, 18);
    host.DestroyWindow();
}

TEST_F(PanelHost, ALayoutStartedInsideALayoutDoesNothingAndAFailedCentreFailsCreation)
{
    OpenHost();
    DockAll(true);
    const RECT centre = Placed(host.centre.m_hWnd);
    host.layoutRunning = 1;
    platform::SetWindowPos(left.m_hWnd, 0, 0, 0, 300, 100, SWP_NOMOVE | SWP_NOZORDER);
    host.RecalcLayout();
    EXPECT_EQ(Placed(host.centre.m_hWnd), centre);
    host.layoutRunning = 0;
    host.RecalcLayout();
    EXPECT_EQ(Placed(host.centre.m_hWnd).left, 18 + 300);
    ExpectLaidOut("after the guard cleared");

    TestHost failing;
    failing.failCentre = true;
    EXPECT_FALSE(failing.CreateWnd(WS_VISIBLE, {10, 10, 410, 310}, "failing", 0, 0));
    EXPECT_FALSE(failing.m_hWnd);
}

TEST_F(PanelHost, ADpiChangeRescalesEachPanelOnceAndLaysOutOnce)
{
    OpenHost();
    left.minTrackSize = {100, 1};
    left.maxTrackSize = {600, INT_MAX};
    host.DockPanel(kDockLeft, &left, true);
    host.DockPanel(kDockTop, &top, false);
    host.ShowPanel(kDockLeft);
    host.ShowPanel(kDockTop);
    Pump();
    platform::SetWindowPos(left.m_hWnd, 0, 0, 0, 250, 10, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    host.layouts = 0;
    RECT suggested{10, 10, 1210, 910};
    host.SendMessage(WM_DPICHANGED, MAKELPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(host.layouts, 1);
    EXPECT_FALSE(IsDpiChanging(host.m_hWnd));
    EXPECT_EQ(Placed(left.m_hWnd), (RECT{27, 27 + 60, 27 + 375, 900 - 27}));
    EXPECT_EQ(Placed(top.m_hWnd), (RECT{0, 27, 1200, 27 + 60}));
    EXPECT_EQ(Placed(host.centre.m_hWnd), (RECT{27 + 375, 27 + 60, 1200 - 27, 900 - 27}));
    EXPECT_EQ(Placed(host.bars[kDockBottom].m_hWnd), (RECT{0, 900 - 27, 1200, 900}));

    host.layouts = 0;
    RECT same{10, 10, 1210, 910};
    EXPECT_EQ(host.SendMessage(WM_DPICHANGED, MAKELPARAM(144, 144), reinterpret_cast<LPARAM>(&same)), 1);
    EXPECT_EQ(host.layouts, 0) << "the same DPI again changes nothing";
    EXPECT_EQ(host.layoutRunning, 0);
}

TEST_F(PanelHost, BarsDrawTheirArrowHotWhenPointedAtAndTheirSeparators)
{
    OpenHost();
    host.DockPanel(kDockLeft, &left, false);
    host.ShowPanel(kDockLeft);
    Pump();
    const COLOR_SCHEME* scheme = host.GetColorScheme();
    auto rgb = [&](std::size_t entry) { return windowtest::Rgb(scheme->entries[entry]); };
    // The left bar (0..18 wide, 18..582 high): arrow 7 wide round its middle, line at x = 15.
    const int middle = 300;
    EXPECT_EQ(Color(host.m_hWnd, 8, middle), rgb(2));
    EXPECT_EQ(Color(host.m_hWnd, 2, middle), rgb(18));
    EXPECT_EQ(Color(host.m_hWnd, 15, middle), rgb(27));
    EXPECT_EQ(Color(host.m_hWnd, 16, middle), rgb(18));
    Move(host.bars[kDockLeft].m_hWnd, {8, middle - 18});
    Pump();
    EXPECT_EQ(Color(host.m_hWnd, 8, middle), rgb(42)) << "hot";
    // The bottom bar has no panel: no arrow, the bracket while hidden.
    EXPECT_EQ(Color(host.m_hWnd, 400, 591), rgb(18));
    EXPECT_EQ(Color(host.m_hWnd, 400, 584), rgb(27));
    EXPECT_EQ(Color(host.m_hWnd, 15, 582), rgb(27)) << "the bracket's leg";
}

} // namespace
