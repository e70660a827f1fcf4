// The face list's strip and its arithmetic: cells by DPI, which cell a click lands in, the
// scroll steps and arrow buttons of the list, the strip's size for the faces, and the clicks
// that reach the application.
#include <gtest/gtest.h>

#include <memory>

#include "app/morvane_app.h"
#include "mainwindow/face_list_geometry.h"
#include "mainwindow/thumbs_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "uiframework/panel_geometry.h"

namespace {

FACE_LIST_GEOMETRY At(unsigned dpi)
{
    EXPECT_TRUE(platform::UseHeadlessBackend());
    return FaceListGeometry(CVCTRL::GetUIMetrics(dpi, dpi));
}

TEST(FaceListGeometry, CellsScaleWithTheDpi)
{
    struct Case {
        unsigned dpi;
        int thumbnail, border, cell, gap, panelWidth;
    };
    const Case cases[] = {
        {96, 72, 1, 74, 4, 86},
        {120, 90, 1, 92, 5, 92 + 2 * CVCTRL::ScaleValue(6, 120)},
        {144, 108, 2, 112, 6, 112 + 18},
    };
    for (const Case& c : cases) {
        const FACE_LIST_GEOMETRY g = At(c.dpi);
        EXPECT_EQ(g.thumbnail, c.thumbnail) << c.dpi;
        EXPECT_EQ(g.border, c.border) << c.dpi;
        EXPECT_EQ(g.cell, c.cell) << c.dpi;
        EXPECT_EQ(g.gap, c.gap) << c.dpi;
        EXPECT_EQ(FaceListPanelWidth(g), c.panelWidth) << c.dpi;
    }

    const FACE_LIST_GEOMETRY g = At(96);
    EXPECT_EQ(FaceStripHeight(g, 0), 0);
    EXPECT_EQ(FaceStripHeight(g, 5), 386);
    EXPECT_EQ(FaceCellRect(g, 2), (RECT{0, 156, 74, 230}));
    struct Hit {
        POINT point;
        int face;
    };
    const Hit hits[] = {
        {{0, 0}, 0},   {{73, 73}, 0}, {{10, 74}, -1}, {{10, 77}, -1}, {{10, 78}, 1},
        {{74, 80}, -1}, {{5, 385}, 4}, {{5, 386}, -1}, {{-1, 5}, -1},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(FaceCellAt(g, 5, h.point), h.face) << h.point.x << "," << h.point.y;
    EXPECT_EQ(FaceCellAt(g, 0, {5, 5}), -1) << "nothing to click without faces";
}

TEST(FaceListGeometry, ScrollStepsAndArrowsFollowTheStrip)
{
    const FACE_LIST_GEOMETRY g = At(96);
    EXPECT_EQ(FaceListScrollUp(g, -100), -26);
    EXPECT_EQ(FaceListScrollUp(g, -50), 0);
    EXPECT_EQ(FaceListScrollUp(g, 0), 0);

    // Five faces (386 px) in a 200-px list: 70 px down a step until the strip's bottom meets
    // the down button at 184.
    const int strip = 386, client = 200;
    EXPECT_EQ(FaceListScrollDown(g, 0, strip, client), -70);
    EXPECT_EQ(FaceListScrollDown(g, -140, strip, client), -210);
    EXPECT_EQ(FaceListScrollDown(g, -210, strip, client), -218);
    EXPECT_EQ(FaceListScrollDown(g, -218, strip, client), -218) << "the end stays";
    EXPECT_EQ(FaceListScrollDown(g, 0, 100, client), 0) << "a strip that fits never moves";

    struct Case {
        int offset, strip;
        FACE_LIST_LAYOUT expected;
    };
    const Case cases[] = {
        {0, 0, {0, false, false}},      // no faces: no arrows
        {0, 386, {0, false, true}},     // at the top of a long strip
        {-100, 386, {-100, true, true}}, // in the middle
        {-218, 386, {-218, true, false}}, // at the end
        {-218, 230, {-62, true, false}}, // faces deleted while scrolled: pulled back down
        {-50, 74, {0, false, false}},    // pulled all the way home
    };
    for (const Case& c : cases) {
        const FACE_LIST_LAYOUT layout = FaceListLayout(g, c.offset, c.strip, client);
        EXPECT_EQ(layout.offset, c.expected.offset) << c.offset << " " << c.strip;
        EXPECT_EQ(layout.showUp, c.expected.showUp) << c.offset << " " << c.strip;
        EXPECT_EQ(layout.showDown, c.expected.showDown) << c.offset << " " << c.strip;
    }
}

class FaceStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, 300, 500}, "Host", 0, 0));
        ASSERT_TRUE(strip.CreateWnd(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, {0, 16, 10, 26},
                                    "Faces", host.m_hWnd, 1002));
    }
    void TearDown() override
    {
        host.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }
    void AddFaces(int count)
    {
        for (int i = 0; i < count; ++i) {
            app.m_faces.faces.push_back(new CFace);
            app.m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
        }
        app.m_faces.current = 0;
    }
    void Click(int x, int y)
    {
        platform::SendMessage(strip.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        platform::SendMessage(strip.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        platform::appkit::PumpPendingMessages();
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    CMVMorvaneApp app;
    CVCTRL::CD2DBaseWnd host;
    CThumbsWnd strip;
};

TEST_F(FaceStrip, FitsItsFacesAndHandsClicksToTheApplication)
{
    strip.FitToFaceCount();
    EXPECT_EQ(CVCTRL::RectInParent(strip.m_hWnd), (RECT{0, 16, 74, 16})) << "no faces, no height";
    Click(5, 5);
    EXPECT_EQ(app.m_faces.current, -1);

    AddFaces(3);
    strip.FitToFaceCount();
    EXPECT_EQ(CVCTRL::RectInParent(strip.m_hWnd), (RECT{0, 16, 74, 16 + 230})) << "kept in place";
    platform::UpdateWindow(host.m_hWnd); // paints cells for every face without a thumbnail

    Click(10, 80);
    EXPECT_EQ(app.m_faces.current, 1) << "another face becomes current";
    Click(10, 76);
    EXPECT_EQ(app.m_faces.current, 1) << "a gap changes nothing";
    Click(10, 85);
    EXPECT_EQ(app.m_faces.current, 1) << "the current face only centres the view";
    Click(70, 229);
    EXPECT_EQ(app.m_faces.current, 2);
    Click(10, 240);
    EXPECT_EQ(app.m_faces.current, 2) << "below the last cell";
}

} // namespace
