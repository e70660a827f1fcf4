// The navigator section bound to a headless main view: its zoom controls reach the view, the
// view's zoom reaches them, the small copy follows the view's picture, and the controls sit
// in one row in the title bar.
#include <cmath>
#include <string>

#include <cstring>

#include "imageview/navi_panel.h"
#include "uiframework/panel_geometry.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

using CVCTRL::CNaviPanel;

class NaviPanel : public ViewTest {
protected:
    // A main view 300 high (400 wide unless told) and, under it, the section with zoom controls bound to it.
    void MakePanel(unsigned dpi = 96, int width = 400)
    {
        MakeView(width, 300, dpi);
        view->m_notifyNavigators = 1;
        panel = std::make_unique<CNaviPanel>();
        panel->zoomControls = 1;
        ASSERT_TRUE(panel->CreateSection(330, "navigator", host.m_hWnd, 1000));
        panel->m_view = view.get();
        Pump();
    }
    void Show(int width, int height, const CImageDataInfo* mask = nullptr)
    {
        ASSERT_TRUE(view->SetImage(Image(width, height), nullptr, nullptr, mask));
        Settle();
        Advance(CVCTRL::kNaviRefreshDelay);
        panel->subPanel.view.m_zoomCacheReady.Wait(-1);
        Pump();
    }
    void TearDown() override
    {
        panel.reset();
        ViewTest::TearDown();
    }
    void Click(CVCTRL::CBaseWnd& control)
    {
        platform::SendMessage(control.m_hWnd, WM_LBUTTONDOWN, 0, MakePointLParam(2, 2));
        platform::SendMessage(control.m_hWnd, WM_LBUTTONUP, 0, MakePointLParam(2, 2));
        Settle();
    }
    CVCTRL::CImageWnd& Small() { return panel->subPanel.view; }

    std::unique_ptr<CNaviPanel> panel;
};

TEST_F(NaviPanel, ZoomControlsReachTheView)
{
    MakePanel();
    Show(2000, 1600);
    // Each control in turn, from fit: the view's mode and step afterwards.
    struct Case {
        const char* name;
        CVCTRL::CBaseWnd* control;
        int mode;
        int step;
    };
    const Case cases[] = {
        {"fill", &panel->fillButton, CVCTRL::kZoomFill, -1},
        {"one to one", &panel->oneToOneButton, CVCTRL::kZoomOneToOne, -1},
        {"fit", &panel->fitButton, CVCTRL::kZoomFit, -1},
        {"step button (1:2 first)", &panel->stepButton, CVCTRL::kZoomStepMode, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(*c.control);
        EXPECT_EQ(view->m_zoomMode, c.mode);
        if (c.step >= 0) {
            EXPECT_EQ(view->m_zoomStep, c.step);
        }
    }
    // A step chosen in the list zooms the view to it and names it on the step button.
    panel->stepList.selGroup = 0;
    panel->stepList.selIndex = 9;
    panel->stepList.UpdateText();
    Settle();
    EXPECT_EQ(view->m_zoomMode, CVCTRL::kZoomStepMode);
    EXPECT_EQ(view->m_zoomStep, 9);
    EXPECT_EQ(panel->stepButton.GetWindowText(), CVCTRL::CImageWnd::GetZoomText(CVCTRL::kZoomStepMode, 9));
    EXPECT_TRUE(panel->stepButton.GetCheck());
    // Zoom in and out step the view by one.
    platform::SendMessage(panel->m_hWnd, WM_COMMAND, CVCTRL::kNaviZoomInId, LPARAM(panel->zoomInButton.m_hWnd));
    Settle();
    EXPECT_EQ(view->m_zoomStep, 10);
    platform::SendMessage(panel->m_hWnd, WM_COMMAND, CVCTRL::kNaviZoomOutId, LPARAM(panel->zoomOutButton.m_hWnd));
    platform::SendMessage(panel->m_hWnd, WM_COMMAND, CVCTRL::kNaviZoomOutId, LPARAM(panel->zoomOutButton.m_hWnd));
    Settle();
    EXPECT_EQ(view->m_zoomStep, 8);
    // ... and the view's own step reached the list and the step button.
    EXPECT_EQ(panel->stepList.selIndex, 8);
    EXPECT_EQ(panel->stepButton.GetWindowText(), CVCTRL::CImageWnd::GetZoomText(CVCTRL::kZoomStepMode, 8));
}

TEST_F(NaviPanel, TheViewsZoomReachesTheControlsWithoutZoomingBack)
{
    MakePanel();
    Show(2000, 1600);
    const auto checked = [&] {
        return std::string(panel->fitButton.GetCheck() ? "fit " : "") + (panel->fillButton.GetCheck() ? "fill " : "") +
               (panel->oneToOneButton.GetCheck() ? "1:1 " : "") + (panel->stepButton.GetCheck() ? "step " : "");
    };
    EXPECT_EQ(checked(), "fit ");
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    Settle();
    EXPECT_EQ(checked(), "1:1 ");
    const int step = 3;
    view->SetZoom(CVCTRL::kZoomStepMode, &step, nullptr);
    Settle();
    EXPECT_EQ(checked(), "step ");
    EXPECT_EQ(panel->stepList.selIndex, 3);
    EXPECT_EQ(panel->stepButton.GetWindowText(), CVCTRL::CImageWnd::GetZoomText(CVCTRL::kZoomStepMode, 3));
    // The frame of the visible part, in fractions of the image.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(panel->rectTool.m_frame[i], view->m_viewRect[i] / (i % 2 ? 1600.0f : 2000.0f)) << i;
    // Back at fit the step button, unchecked, still names the step a click goes back to.
    view->SetZoom(CVCTRL::kZoomFit, nullptr, nullptr);
    Settle();
    EXPECT_EQ(checked(), "fit ");
    EXPECT_EQ(panel->stepList.selIndex, 3);
    EXPECT_EQ(panel->stepButton.GetWindowText(), CVCTRL::CImageWnd::GetZoomText(CVCTRL::kZoomStepMode, 3));
    Click(panel->stepButton);
    EXPECT_EQ(view->m_zoomMode, CVCTRL::kZoomStepMode);
    EXPECT_EQ(view->m_zoomStep, 3);
    view->SetZoom(CVCTRL::kZoomFit, nullptr, nullptr);
    Settle();
    // A view change the list follows never zooms the view back: with the view at fit, a report
    // of step 11 moves the list and the step button's text, not the view.
    const float rect[4] = {0, 0, 2000, 1600};
    panel->OnViewChanged(rect, 2000, 1600, CVCTRL::kZoomStepMode, 11);
    Settle();
    EXPECT_EQ(panel->stepList.selIndex, 11);
    EXPECT_EQ(panel->stepButton.GetWindowText(), CVCTRL::CImageWnd::GetZoomText(CVCTRL::kZoomStepMode, 11));
    EXPECT_EQ(view->m_zoomMode, CVCTRL::kZoomFit);
}

TEST_F(NaviPanel, ControlsSitInOneRowOfTheTitleBarAndTheBodyScalesWithTheDpi)
{
    for (const unsigned dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        // Wide enough for the dictionary keys the buttons show without the language files.
        MakePanel(dpi, 800);
        const CVCTRL::UI_METRICS* m = panel->GetMetrics();
        const int top = (m->titleHeight - m->controlHeight - 3) / 2 + 3;
        int right = panel->titleRect.left;
        for (CVCTRL::CBaseWnd* control :
             std::initializer_list<CVCTRL::CBaseWnd*>{&panel->fitButton, &panel->fillButton, &panel->oneToOneButton,
                                                      &panel->stepButton, &panel->stepList, &panel->zoomInButton,
                                                      &panel->zoomOutButton}) {
            const RECT r = CVCTRL::RectInParent(control->m_hWnd);
            EXPECT_EQ(r.top, top);
            EXPECT_EQ(r.bottom - r.top, m->controlHeight);
            EXPECT_GT(r.left, right) << control->GetWindowText();
            EXPECT_GT(r.right, r.left);
            right = r.right;
        }
        // Text buttons are as wide as their texts.
        const RECT fit = CVCTRL::RectInParent(panel->fitButton.m_hWnd);
        EXPECT_EQ(fit.right - fit.left, panel->fitButton.CalcTextWidth(m, nullptr));
        EXPECT_LE(right, panel->textRect.left);
        // The body: 220 pixels at 96 DPI, the small view filling it; the section opens.
        const RECT body = CVCTRL::RectInParent(panel->subPanel.m_hWnd);
        EXPECT_EQ(body.bottom - body.top, m->ScaleY(220));
        EXPECT_EQ(Small().clientSize.cy, m->ScaleY(220));
        EXPECT_EQ(Small().m_blockSize, 4);
        EXPECT_EQ(Small().focusable, 0);
        EXPECT_EQ(panel->body.collapsed, 0);
        panel.reset();
        view.reset();
        host.DestroyWindow();
        Pump();
    }
}

TEST_F(NaviPanel, TheSmallCopyFollowsTheViewsPicture)
{
    MakePanel();
    // Taller than 200 pixels: resampled to 200 high after the refresh delay, not before.
    ASSERT_TRUE(view->SetImage(Image(1000, 800), nullptr, nullptr, nullptr));
    Settle();
    EXPECT_FALSE(Small().HasImage());
    Advance(CVCTRL::kNaviRefreshDelay - 1);
    EXPECT_FALSE(Small().HasImage());
    Advance(1);
    EXPECT_TRUE(Small().HasImage());
    EXPECT_EQ(Small().m_imageWidth, 250);
    EXPECT_EQ(Small().m_imageHeight, 200);
    EXPECT_EQ(Small().m_zoomMode, CVCTRL::kZoomFit);

    // Cleared: the small view is empty at once.
    view->ClearImage(true);
    Pump();
    EXPECT_FALSE(Small().HasImage());

    // A 150-pixel-high photo with a mask is copied as it is, mask included; the next photo
    // without a mask shows without one.
    CImageDataInfo mask;
    ASSERT_TRUE(mask.New(300, 150, 1, 1));
    Show(300, 150, &mask);
    ASSERT_TRUE(Small().HasImage());
    EXPECT_EQ(Small().m_imageWidth, 300);
    EXPECT_EQ(Small().m_imageHeight, 150);
    EXPECT_EQ(std::memcmp(panel->smallImage.GetPixelPtr(0, 149), images.back()->GetPixelPtr(0, 149), 300 * 3), 0);
    EXPECT_NE(Small().m_mask, nullptr);
    Show(320, 160);
    EXPECT_EQ(Small().m_imageWidth, 320);
    EXPECT_EQ(Small().m_mask, nullptr);
}

TEST_F(NaviPanel, FramePointsScrollTheViewAndLockingDisablesTheSection)
{
    MakePanel();
    Show(2000, 1600);
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    Settle();
    // A point in fractions of the image centres the view on it (halves to even).
    const float uv[2] = {0.25f, 0.5f};
    EXPECT_EQ(platform::SendMessage(panel->m_hWnd, CVCTRL::WM_IMGWNDTOOL_NOTIFY, CVCTRL::kToolChanged, LPARAM(uv)), 0);
    Settle();
    EXPECT_FLOAT_EQ(view->m_viewRect[0] + view->m_viewRect[2] / 2, 500.0f);
    EXPECT_FLOAT_EQ(view->m_viewRect[1] + view->m_viewRect[3] / 2, 800.0f);

    view->NotifyNavigators(CVCTRL::kNaviLocked);
    for (CVCTRL::CBaseWnd* w : std::initializer_list<CVCTRL::CBaseWnd*>{
             &panel->fitButton, &panel->stepList, &panel->zoomOutButton, &panel->subPanel})
        EXPECT_FALSE(platform::IsWindowEnabled(w->m_hWnd)) << w->GetWindowText();
    view->NotifyNavigators(CVCTRL::kNaviUnlocked);
    for (CVCTRL::CBaseWnd* w : std::initializer_list<CVCTRL::CBaseWnd*>{
             &panel->fitButton, &panel->stepList, &panel->zoomOutButton, &panel->subPanel})
        EXPECT_TRUE(platform::IsWindowEnabled(w->m_hWnd)) << w->GetWindowText();
}

} // namespace
} // namespace viewtest
