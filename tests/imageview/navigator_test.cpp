// The navigator (pan and zoom of a main view) and the frame tool of the navigator's small
// view, driven by direct calls on headless views.
#include <cmath>

#include "imageview/navigator.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

using CVCTRL::IMGWND_TOOL::CNavigator;
using CVCTRL::IMGWND_TOOL::CNaviRectTool;

class Navigator : public ViewTest {
protected:
    // A 400 × 300 view of an 800 × 600 image at fit, the navigator attached.
    void SetUpView()
    {
        MakeView(400, 300);
        view->AddTool(&navigator);
        ASSERT_TRUE(view->SetImage(Image(800, 600), nullptr, nullptr, nullptr));
        Settle();
    }
    void TearDown() override
    {
        if (view)
            view->RemoveAllTools();
        ViewTest::TearDown();
    }
    POINT Centre() const { return {view->m_originX + view->m_visibleWidth / 2, view->m_originY + view->m_visibleHeight / 2}; }

    CNavigator navigator;
};

TEST_F(Navigator, ClicksToggleBetweenTheWholePictureAndTheMagnificationUsedBefore)
{
    SetUpView();
    ASSERT_EQ(view->m_zoomMode, CVCTRL::kZoomFit);
    // In the margin, nothing happens.
    EXPECT_EQ(navigator.OnLClick(0, {2, 2}), 1);
    EXPECT_EQ(view->m_zoomMode, CVCTRL::kZoomFit);

    struct Step {
        const char* name;
        WPARAM flags;
        int mode;
        double scale;
    };
    const Step steps[] = {
        {"fit: below 1 goes to one to one", 0, CVCTRL::kZoomOneToOne, 1.0},
        {"one to one: back to fit", 0, CVCTRL::kZoomFit, 0.45},
        {"ctrl at fit: one to one", MK_CONTROL, CVCTRL::kZoomOneToOne, 1.0},
        {"ctrl at one to one: the toggle", MK_CONTROL, CVCTRL::kZoomFit, 0.45},
        {"shift at fit: the step", MK_SHIFT, CVCTRL::kZoomStepMode, 2.0},
        {"step: back to fit", 0, CVCTRL::kZoomFit, 0.45},
        {"fit after a larger step: that step", 0, CVCTRL::kZoomStepMode, 2.0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(navigator.OnLClick(s.flags, Centre()), 1) << s.name;
        EXPECT_EQ(view->m_zoomMode, s.mode) << s.name;
        EXPECT_NEAR(view->m_scale, s.scale, 0.02) << s.name;
    }
}

TEST_F(Navigator, StepNineThenTwoClicksGoesToFitAndBack)
{
    SetUpView();
    const int nine = 9;
    view->SetZoom(CVCTRL::kZoomStepMode, &nine, nullptr);
    navigator.OnLClick(0, Centre());
    EXPECT_EQ(view->m_zoomMode, CVCTRL::kZoomFit);
    navigator.OnLClick(0, Centre());
    EXPECT_EQ(view->m_zoomMode, CVCTRL::kZoomStepMode);
    EXPECT_EQ(view->m_zoomStep, 9);
    EXPECT_DOUBLE_EQ(view->m_scale, 4.0);
}

TEST_F(Navigator, ClickZoomOffAndNavigationLock)
{
    SetUpView();
    navigator.m_clickZoom = 0;
    EXPECT_EQ(navigator.OnLClick(0, Centre()), 1);
    EXPECT_EQ(view->m_zoomMode, CVCTRL::kZoomFit);
    navigator.m_clickZoom = 1;
    view->m_navigationLocked = 1;
    EXPECT_EQ(navigator.OnLClick(0, Centre()), 0);
    EXPECT_EQ(navigator.OnMouseWheel(0, 120, {0, 0}), 0);
    EXPECT_EQ(navigator.OnKeyDown(VK_LEFT, 1, 0), 0);
    EXPECT_EQ(navigator.OnSetCursor(Centre()), 0);
    view->m_navigationLocked = 0;
}

TEST_F(Navigator, DragsPanOnlyWhenThePictureDoesNotFit)
{
    SetUpView();
    EXPECT_EQ(navigator.OnLDragBegin(0, Centre()), 0) << "the whole picture shows";
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    const int x0 = view->m_scrollX, y0 = view->m_scrollY;
    view->m_pressPoint = {200, 150};
    ASSERT_EQ(navigator.OnLDragBegin(0, view->m_pressPoint), 1);
    navigator.OnLDragMove(0, {170, 140});
    EXPECT_EQ(view->m_scrollX, x0 + 30);
    EXPECT_EQ(view->m_scrollY, y0 + 10);
}

TEST_F(Navigator, WheelAndArrowsScroll)
{
    SetUpView();
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    struct Case {
        const char* name;
        WPARAM flags;
        std::int16_t delta;
        int dx, dy;
    };
    const Case cases[] = {
        {"up", 0, 120, 0, -20},   {"down", 0, -120, 0, 20},      {"shift: left", MK_SHIFT, 120, -20, 0},
        {"shift: right, whatever the delta", MK_SHIFT, -600, 20, 0},
    };
    for (const Case& c : cases) {
        const int x0 = view->m_scrollX, y0 = view->m_scrollY;
        EXPECT_EQ(navigator.OnMouseWheel(c.flags, c.delta, {0, 0}), 1) << c.name;
        EXPECT_EQ(view->m_scrollX - x0, c.dx) << c.name;
        EXPECT_EQ(view->m_scrollY - y0, c.dy) << c.name;
    }
    const int x0 = view->m_scrollX;
    EXPECT_EQ(navigator.OnKeyDown(VK_RIGHT, 1, 0), 1);
    EXPECT_EQ(view->m_scrollX, x0 + 20);
    // Plus and minus zoom but leave the key to other tools.
    EXPECT_EQ(navigator.OnKeyDown(187, 1, 0), 0);
    EXPECT_EQ(view->m_zoomMode, CVCTRL::kZoomStepMode);
    EXPECT_EQ(navigator.OnKeyDown(65, 1, 0), 0);
}

TEST_F(Navigator, CursorsFollowTheModeAndTheDrag)
{
    SetUpView();
    EXPECT_EQ(navigator.OnSetCursor({2, 2}), 0) << "fit, beside the picture";
    EXPECT_EQ(navigator.OnSetCursor(Centre()), 1);
    EXPECT_EQ(view->m_hCursor, CVCTRL::LoadViewCursor(1103));
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    EXPECT_EQ(navigator.OnSetCursor({2, 2}), 1);
    EXPECT_EQ(view->m_hCursor, CVCTRL::LoadViewCursor(1100));
    view->m_lDragging = 1;
    navigator.OnSetCursor({2, 2});
    EXPECT_EQ(view->m_hCursor, CVCTRL::LoadViewCursor(1102));
    view->m_lDragging = 0;
}

// The frame tool reports the point it is given in fractions of the image.
std::vector<std::pair<float, float>> g_reported;
void Capture(CVCTRL::IImageWndTool*, int code, LPARAM parameter)
{
    if (code == CVCTRL::kToolChanged) {
        const auto* uv = reinterpret_cast<const float*>(parameter);
        g_reported.emplace_back(uv[0], uv[1]);
    }
}

TEST_F(Navigator, TheFrameToolDrawsTheFrameAndReportsPoints)
{
    MakeView(200, 150);
    CNaviRectTool frame;
    frame.m_notifyWnd = host.m_hWnd;
    frame.m_callback = Capture;
    view->AddTool(&frame);
    ASSERT_TRUE(view->SetImage(Image(400, 300), nullptr, nullptr, nullptr));
    Settle();
    g_reported.clear();

    // The whole image shows in the main view: clicks are taken and do nothing.
    frame.UpdateFrame();
    const POINT centre{view->m_originX + view->m_visibleWidth / 2, view->m_originY + view->m_visibleHeight / 2};
    EXPECT_EQ(frame.OnLButtonDown(0, centre), 1);
    EXPECT_EQ(frame.OnLDragBegin(0, centre), 0);
    EXPECT_TRUE(g_reported.empty());

    const float part[4] = {0.25f, 0.5f, 0.5f, 0.25f};
    std::copy(part, part + 4, frame.m_frame);
    frame.UpdateFrame();
    const float ox = static_cast<float>(view->m_originX), oy = static_cast<float>(view->m_originY);
    const float vw = static_cast<float>(view->m_visibleWidth), vh = static_cast<float>(view->m_visibleHeight);
    const float l = std::nearbyint(vw * 0.25f) + ox, t = std::nearbyint(vh * 0.5f) + oy;
    EXPECT_FLOAT_EQ(frame.m_innerRect.left, l - 0.5f);
    EXPECT_FLOAT_EQ(frame.m_innerRect.top, t - 0.5f);
    EXPECT_FLOAT_EQ(frame.m_innerRect.right, l + std::nearbyint(vw * 0.5f) + 0.5f);
    EXPECT_FLOAT_EQ(frame.m_outerRect.left, l - 1.5f);
    EXPECT_FLOAT_EQ(frame.m_outerRect.bottom, t + std::nearbyint(vh * 0.25f) + 1.5f);

    EXPECT_EQ(frame.OnLButtonDown(0, centre), 1);
    EXPECT_EQ(frame.OnLDragBegin(0, centre), 1);
    frame.OnLDragMove(0, {view->m_originX, view->m_originY});
    ASSERT_EQ(g_reported.size(), 2u);
    EXPECT_NEAR(g_reported[0].first, 0.5f, 0.01f);
    EXPECT_NEAR(g_reported[0].second, 0.5f, 0.01f);
    EXPECT_NEAR(g_reported[1].first, 0.0f, 1e-6f);
    EXPECT_NEAR(g_reported[1].second, 0.0f, 1e-6f);
    view->RemoveAllTools();
}

} // namespace
} // namespace viewtest

namespace viewtest {
namespace {

// Ctrl+wheel notches in to 6:1 and back out, each sent to the view as the desktop sends it
// (screen coordinates): the picture point under the pointer when the wheel began stays under
// it within a screen pixel at every step where the picture's edges allow it there, also
// after steps the edges held back (fill of a tall picture leaves no room to the sides).
TEST_F(Navigator, CtrlWheelZoomsAboutThePointer)
{
    struct Road {
        const char* name;
        int width, height;
        int mode; // where the wheel starts: fit, or one to one centred on the picture
        POINT pointer;
    };
    const Road roads[] = {
        {"inside a large picture", 2000, 1500, CVCTRL::kZoomOneToOne, {330, 90}},
        {"inside a large picture, lower left", 2000, 1500, CVCTRL::kZoomOneToOne, {60, 250}},
        {"a face near the edge of a tall picture, from fit", 1200, 1500, CVCTRL::kZoomFit, {290, 150}},
        {"a face near the edge of a wide picture, from fit", 2400, 800, CVCTRL::kZoomFit, {200, 210}},
    };
    const int margin = 10; // at 96 DPI
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        MakeView(400, 300);
        view->AddTool(&navigator);
        ASSERT_TRUE(view->SetImage(Image(road.width, road.height), nullptr, nullptr, nullptr));
        Settle();
        view->SetZoom(road.mode, nullptr, nullptr);
        view->CenterOnImagePoint(road.width / 2, road.height / 2);
        const POINT a = road.pointer;
        const auto under = [&] {
            return std::pair{(a.x - view->m_originX) / view->m_scale + view->m_viewRect[0],
                             (a.y - view->m_originY) / view->m_scale + view->m_viewRect[1]};
        };
        // Can the scroll put picture point u under client coordinate c at the current scale?
        const auto room = [&](double u, int c, int zoomed, int client) {
            const double scroll = u * view->m_scale - c;
            return zoomed > client && scroll >= -margin && scroll <= zoomed - client + margin;
        };
        const auto [u, v] = under();
        POINT screen = a;
        platform::ClientToScreen(view->m_hWnd, screen);
        const std::int16_t in = 120, out = -120;
        int kept = 0;
        for (std::int16_t delta : {in, in, in, in, in, in, in, out, out, out, out, out}) {
            Send(WM_MOUSEWHEEL, MK_CONTROL | WPARAM(std::uint16_t(delta)) << 16, MakePointLParam(screen.x, screen.y));
            const auto [x, y] = under();
            if (room(u, a.x, view->m_zoomedWidth, 400)) {
                EXPECT_NEAR((x - u) * view->m_scale, 0, 1.0) << "scale " << view->m_scale;
                ++kept;
            }
            if (room(v, a.y, view->m_zoomedHeight, 300)) {
                EXPECT_NEAR((y - v) * view->m_scale, 0, 1.0) << "scale " << view->m_scale;
            }
        }
        EXPECT_GE(kept, 8) << "the road should mostly have room";
        view->RemoveAllTools();
        view.reset();
        host.DestroyWindow();
        Pump();
    }
}

} // namespace
} // namespace viewtest
