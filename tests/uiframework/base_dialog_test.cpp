// The base dialog: DPI changes, the remembered placement and its restoring, the client size
// helper across monitors, and the context framework windows inside it share.
#include "uiframework/base_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/appkit/button.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/base_wnd.h"

namespace {

using namespace CVCTRL;

class LayoutDialog : public CBaseDialog {
public:
    LayoutDialog() : CBaseDialog(platform::appkit::kEmptyDialogTemplate, nullptr) {}
    int OnInitDialog() override
    {
        const int result = CBaseDialog::OnInitDialog();
        button.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, {0, 0, 10, 10}, this, IDOK);
        return result;
    }
    void OnLayout(int width, int height, const UI_METRICS* metrics) override
    {
        layouts.push_back({width, height, metrics->dpiX});
        changingAtLayout.push_back(button.m_hWnd && IsDpiChanging(button.m_hWnd));
    }
    platform::appkit::CButton button;
    std::vector<windowtest::Layout> layouts;
    std::vector<bool> changingAtLayout;
};

class BaseDialog : public windowtest::FrameworkWindowTest {
protected:
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        FrameworkWindowTest::TearDown();
    }
    // Runs the dialog and calls the check once inside its modal loop.
    static void Inside(CBaseDialog& dialog, const std::function<void(CBaseDialog&)>& check)
    {
        platform::appkit::SetModalIdleHook([&](HWND) {
            check(dialog);
            dialog.EndDialog(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        platform::appkit::SetModalIdleHook({});
    }
};

TEST_F(BaseDialog, ADpiChangeToTheSameDpiIsLoggedAndLeavesTheDialogWhereItIs)
{
    LayoutDialog dialog;
    Inside(dialog, [](CBaseDialog& d) {
        testsupport::DebugCapture log;
        RECT before, after;
        platform::GetWindowRect(d.m_hWnd, before);
        RECT suggested{0, 0, 900, 900};
        EXPECT_EQ(d.SendMessage(WM_DPICHANGED, MAKELPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested)), 0);
        platform::GetWindowRect(d.m_hWnd, after);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(log.contains("[CBaseDialog::OnDPIChanged] DPI-X: 96, DPI-Y: 96.\n"));
    });
}

TEST_F(BaseDialog, ADpiChangeMovesTheDialogAndIsAnsweredToControlsMeanwhile)
{
    LayoutDialog dialog;
    Inside(dialog, [&](CBaseDialog& d) {
        testsupport::DebugCapture log;
        bool changingSeen = false;
        dialog.layouts.clear();
        RECT suggested{100, 100, 400, 300};
        // A control asks while the move runs (through 0x406).
        platform::appkit::CButton& button = dialog.button;
        EXPECT_EQ(d.SendMessage(WM_DPICHANGED, MAKELPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)), 0);
        changingSeen = !dialog.layouts.empty() && dialog.layouts.back().dpi == 144 && dialog.changingAtLayout.back();
        RECT after;
        platform::GetWindowRect(d.m_hWnd, after);
        EXPECT_EQ(after, suggested);
        EXPECT_TRUE(changingSeen);
        EXPECT_EQ(d.context.dpiX, 144u);
        EXPECT_FALSE(IsDpiChanging(button.m_hWnd)) << "only while the change runs";
        EXPECT_TRUE(log.contains("DPI-X: 144, DPI-Y: 144."));
    });
}

TEST_F(BaseDialog, MovesRememberTheNormalPlacementAt96Dpi)
{
    platform::SetMonitors({{"HIGH", {0, 0, 2400, 1600}, {0, 0, 2400, 1560}, true, 144, ""}});
    LayoutDialog dialog;
    Inside(dialog, [](CBaseDialog& d) {
        ASSERT_EQ(d.context.dpiX, 144u);
        platform::MoveWindow(d.m_hWnd, 300, 150, 600, 450, true);
        EXPECT_EQ(d.placementLeft, 200);
        EXPECT_EQ(d.placementTop, 100);
        EXPECT_EQ(d.placementWidth, 400);
        EXPECT_EQ(d.placementHeight, 300);
        platform::ShowWindow(d.m_hWnd, SW_HIDE);
        platform::MoveWindow(d.m_hWnd, 0, 0, 900, 900, true);
        EXPECT_EQ(d.placementWidth, 400) << "a hidden dialog's moves are not remembered";
        platform::ShowWindow(d.m_hWnd, SW_SHOW);
        platform::ShowWindow(d.m_hWnd, SW_MAXIMIZE);
        EXPECT_EQ(d.placementWidth, 400) << "nor a maximised one's";
        EXPECT_EQ(d.placementMaximized, 1);
    });
}

TEST_F(BaseDialog, RestoringTheSizeScalesToTheParentsMonitorWithinItsWorkArea)
{
    platform::SetMonitors({{"SMALL", {0, 0, 1000, 800}, {0, 0, 900, 700}, true, 120, ""}});
    LayoutDialog dialog;
    Inside(dialog, [](CBaseDialog& d) {
        d.placementWidth = 800;
        d.placementHeight = 600;
        d.placementMaximized = 0;
        EXPECT_TRUE(d.RestoreWindowSize());
        RECT rect;
        platform::GetWindowRect(d.m_hWnd, rect);
        EXPECT_EQ(rect.right - rect.left, 900) << "1000 limited to the work area";
        EXPECT_EQ(rect.bottom - rect.top, 700) << "750 limited to the work area";
        EXPECT_EQ(d.placementWidth, 800) << "restoring does not remember";
        d.placementWidth = d.placementHeight = 0;
        RECT before;
        platform::GetWindowRect(d.m_hWnd, before);
        EXPECT_FALSE(d.RestoreWindowSize());
        platform::GetWindowRect(d.m_hWnd, rect);
        EXPECT_EQ(rect, before);
    });
}

TEST_F(BaseDialog, SetDialogClientSizeKeepsTheFrameAndRecentresOnceAcrossMonitors)
{
    TwoMonitors(); // 96 DPI at 0..1024, 144 DPI at 1024..2048
    LayoutDialog dialog;
    Inside(dialog, [](CBaseDialog& d) {
        platform::MoveWindow(d.m_hWnd, 100, 100, 300, 200, true);
        RECT window, client;
        platform::GetClientRect(d.m_hWnd, client);
        SetDialogClientSize(&d, client.right, client.bottom);
        platform::GetWindowRect(d.m_hWnd, window);
        EXPECT_EQ(window, (RECT{100, 100, 400, 300})) << "the same client size leaves it be";

        SetDialogClientSize(&d, 500, 300);
        platform::GetWindowRect(d.m_hWnd, window);
        platform::GetClientRect(d.m_hWnd, client);
        EXPECT_EQ(client.right, 500);
        EXPECT_EQ(client.bottom, 300);
        EXPECT_EQ(window.left, 100);
        EXPECT_EQ(window.top, 100);

        // At the primary monitor's right edge, growing would put it mostly on the other one.
        platform::MoveWindow(d.m_hWnd, 800, 100, 200, 100, true);
        RECT before;
        platform::GetWindowRect(d.m_hWnd, before);
        platform::GetClientRect(d.m_hWnd, client);
        SetDialogClientSize(&d, client.right + 600, client.bottom);
        platform::GetWindowRect(d.m_hWnd, window);
        const int w = window.right - window.left;
        EXPECT_EQ(w, 800);
        const int cx = (before.left + before.right - 1) / 2;
        EXPECT_EQ(window.left, static_cast<int>(std::floor(cx - (w - 1) / 2.0)));
        const int cy = (before.top + before.bottom - 1) / 2, h = window.bottom - window.top;
        EXPECT_EQ(window.top, static_cast<int>(std::floor(cy - (h - 1) / 2.0)));
    });
}

TEST_F(BaseDialog, FrameworkWindowsInsideADialogShareItsContext)
{
    platform::SetMonitors({{"HIGH", {0, 0, 2400, 1600}, {0, 0, 2400, 1560}, true, 144, ""}});
    LayoutDialog dialog;
    Inside(dialog, [](CBaseDialog& d) {
        windowtest::CountingWnd inner;
        ASSERT_TRUE(inner.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, "inner", d.m_hWnd, 5));
        EXPECT_EQ(inner.GetContextInUse(), &d.context);
        EXPECT_EQ(GetDisplayContext(&inner), &d.context);
        EXPECT_EQ(inner.GetMetrics()->dpiX, 144u);
    });
}

} // namespace
