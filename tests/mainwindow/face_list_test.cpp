// The face list's strip and its arithmetic: cells by DPI, which cell a click lands in, the
// scroll steps and arrow buttons of the list, the strip's size for the faces, and the clicks
// that reach the application.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "mainwindow/face_list.h"
#include "mainwindow/face_list_geometry.h"
#include "mainwindow/thumbs_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "platform/shell/folders.h"
#include "platform/window/message_box_flags.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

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

// The application answering the delete question as the test says.
class AnsweringApp : public CMVMorvaneApp {
public:
    int ShowMessage(const std::string& text, UINT flags) override
    {
        questions.push_back(text);
        lastFlags = flags;
        return answer;
    }
    std::vector<std::string> questions;
    UINT lastFlags = 0;
    int answer = IDNO;
};

class FacePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, 400, 500}, "Host", 0, 0));
        for (int i = 0; i < 8; ++i) {
            app.m_faces.faces.push_back(new CFace);
            app.m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
        }
        app.m_faces.current = 0;
        ASSERT_TRUE(panel.Create(host.m_hWnd, CVCTRL::kDockLeft, false));
        platform::MoveWindow(panel.m_hWnd, 0, 0, CVCTRL::RectInParent(panel.m_hWnd).right, 400, true);
        platform::ShowWindow(panel.m_hWnd, SW_SHOW);
        platform::appkit::PumpPendingMessages();
    }
    void TearDown() override
    {
        host.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }
    int StripTop() { return CVCTRL::RectInParent(panel.m_list.m_thumbs.m_hWnd).top; }
    bool Shown(HWND window) { return platform::IsWindowVisible(window); }
    void Wheel(int delta)
    {
        platform::SendMessage(panel.m_list.m_hWnd, WM_MOUSEWHEEL, WPARAM(std::uint16_t(delta)) << 16, 0);
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    AnsweringApp app;
    CVCTRL::CD2DBaseWnd host;
    CLeftPanel panel;
};

TEST_F(FacePanel, LaysOutItsButtonsAndScrollsTheStripAStepAtATime)
{
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_hWnd), (RECT{0, 0, 86, 400}));
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_add.m_hWnd), (RECT{6, 6, 80, 26}));
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_delete.m_hWnd), (RECT{6, 30, 80, 50}));
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_list.m_hWnd), (RECT{6, 54, 80, 400}));
    EXPECT_EQ(platform::GetWindowText(panel.m_add.m_hWnd), localization::GetDictionary().GetText("IDS_ADD"));
    // Eight faces (620 px) in a 346-px list.
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_list.m_thumbs.m_hWnd), (RECT{0, 16, 74, 636}));
    EXPECT_FALSE(Shown(panel.m_list.m_up.m_hWnd));
    EXPECT_TRUE(Shown(panel.m_list.m_down.m_hWnd));

    platform::SendMessage(panel.m_list.m_hWnd, WM_COMMAND, CThumbList::kDownId, 0);
    EXPECT_EQ(panel.m_list.m_offset, -70);
    EXPECT_EQ(StripTop(), 16 - 70);
    EXPECT_TRUE(Shown(panel.m_list.m_up.m_hWnd));
    Wheel(-1200);
    EXPECT_EQ(panel.m_list.m_offset, -140) << "one step whatever the delta";
    Wheel(120);
    EXPECT_EQ(panel.m_list.m_offset, -66);
    for (int i = 0; i < 10; ++i)
        Wheel(-120);
    EXPECT_EQ(panel.m_list.m_offset, 346 - 620 - 32) << "stops where the strip meets the down button";
    EXPECT_FALSE(Shown(panel.m_list.m_down.m_hWnd));

    // Faces going while scrolled: the strip is pulled back so no space stays above the arrow.
    for (int i = 0; i < 4; ++i) {
        delete app.m_faces.faces.back();
        app.m_faces.faces.pop_back();
        app.m_faceData.pop_back();
    }
    panel.m_list.m_thumbs.FitToFaceCount();
    EXPECT_EQ(panel.m_list.m_offset, 0) << "four faces (308 px) fit";
    EXPECT_EQ(StripTop(), 16);
    EXPECT_FALSE(Shown(panel.m_list.m_up.m_hWnd));
    EXPECT_FALSE(Shown(panel.m_list.m_down.m_hWnd));
}

TEST_F(FacePanel, DeletesTheCurrentFaceOnlyAfterAYes)
{
    app.m_faces.current = 2;
    platform::SendMessage(panel.m_hWnd, WM_COMMAND, CLeftPanel::kDeleteId, 0);
    ASSERT_EQ(app.questions.size(), 1u);
    EXPECT_EQ(app.questions[0], localization::GetDictionary().GetText("IDS_MSG_DELETE_FACE"));
    EXPECT_EQ(app.lastFlags, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(app.m_faces.GetCount(), 8) << "No keeps the face";

    app.answer = IDYES;
    platform::SendMessage(panel.m_hWnd, WM_COMMAND, CLeftPanel::kDeleteId, 0);
    EXPECT_EQ(app.m_faces.GetCount(), 7);
    EXPECT_EQ(app.questions.size(), 2u);
}

TEST_F(FacePanel, AddGoesBackToPlacingKeyPoints)
{
    app.m_step = 2;
    app.m_highestStep = 2;
    platform::SendMessage(panel.m_hWnd, WM_COMMAND, CLeftPanel::kAddId, 0);
    EXPECT_EQ(app.m_step, 1);
    EXPECT_TRUE(app.questions.empty());
}

} // namespace
