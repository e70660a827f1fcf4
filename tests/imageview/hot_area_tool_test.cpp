// The hot-area and text-overlay tools on a headless view: hovering, reports, the light over
// the hovered area, and texts that follow the picture without growing with the zoom.
#include "face_points_fixture.h"
#include "imageview/hot_area_tool.h"
#include "imageview/tool_geometry.h"

namespace viewtest {
namespace {

using CVCTRL::IMGWND_TOOL::CHotAreaTool;
using CVCTRL::IMGWND_TOOL::CShowTextTool;

std::vector<std::int64_t> g_released;
void CaptureRelease(CVCTRL::IImageWndTool*, int code, LPARAM parameter)
{
    if (code == CVCTRL::kToolChanged)
        g_released.push_back(*reinterpret_cast<const std::int64_t*>(parameter));
}

class HotAreas : public PointToolView {
protected:
    CHotAreaTool tool;
};

TEST_F(HotAreas, TheFirstAddedAreaWinsAndReleasesAreReportedOnlyOverAnArea)
{
    tool.m_callback = CaptureRelease;
    g_released.clear();
    ASSERT_NO_FATAL_FAILURE(ShowOneToOne(tool, Grey(300, 200), 400, 300, 96));
    tool.AddArea({50, 50, 50, 120});
    tool.AddArea({60, 40, 20, 80});
    EXPECT_TRUE(tool.m_areas.empty()) << "empty rectangles are ignored";
    tool.AddArea({20, 20, 120, 100});
    tool.AddArea({100, 60, 200, 150});
    ASSERT_EQ(tool.m_screenAreas.size(), 2u);
    EXPECT_EQ(tool.m_screenAreas[0], (RECT{view->m_originX + 20, view->m_originY + 20, view->m_originX + 120,
                                           view->m_originY + 100}));

    struct Step {
        const char* name;
        LandmarkPoint at; // image pixels
        std::int64_t hovered;
        int cursorHandled;
    };
    const Step steps[] = {
        {"in the first", {30, 30}, 0, 1},
        {"where both overlap: the first", {110, 80}, 0, 1},
        {"the second alone", {150, 120}, 1, 1},
        {"the first's right edge is outside it, the second's left edge inside", {120, 80}, 1, 1},
        {"outside both", {250, 180}, -1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        tool.OnMouseMove(0, Client(s.at));
        EXPECT_EQ(tool.m_hoveredArea, s.hovered);
        view->m_hCursor = 0;
        EXPECT_EQ(tool.OnSetCursor(Client(s.at)), s.cursorHandled);
        EXPECT_EQ(view->m_hCursor, s.cursorHandled ? platform::LoadCursor(IDC_HAND) : 0);
        g_released.clear();
        EXPECT_EQ(tool.OnLButtonUp(0, Client(s.at)), s.hovered >= 0 ? 1 : 0);
        EXPECT_EQ(g_released, s.hovered >= 0 ? std::vector<std::int64_t>{s.hovered} : std::vector<std::int64_t>{});
    }
    // A press is never passed on.
    EXPECT_EQ(tool.OnLButtonDown(0, Client({250, 180})), 1);
}

TEST_F(HotAreas, TheHoveredAreaIsLitAndAStaleIndexCountsAsNone)
{
    tool.m_callback = CaptureRelease;
    ASSERT_NO_FATAL_FAILURE(ShowOneToOne(tool, Grey(300, 200), 400, 300, 96));
    tool.AddArea({20, 20, 120, 100});
    tool.AddArea({150, 20, 250, 100});
    const POINT inSecond = Client({200, 60});
    Paint();
    const std::uint32_t bare = Pixel(inSecond.x, inSecond.y);
    tool.OnMouseMove(0, inSecond);
    Paint();
    // An eighth of white over grey 90.
    EXPECT_TRUE(Near(Pixel(inSecond.x, inSecond.y), 111, 111, 111, 2)) << Hex(Pixel(inSecond.x, inSecond.y));
    EXPECT_EQ(Pixel(view->m_originX + 70, view->m_originY + 60), bare) << "the other area stays";

    // The shell clears and adds its one area back: index 1 no longer exists.
    tool.ClearAreas();
    tool.AddArea({20, 20, 120, 100});
    EXPECT_EQ(tool.m_hoveredArea, 1);
    Paint();
    EXPECT_EQ(Pixel(inSecond.x, inSecond.y), bare);
    EXPECT_EQ(Pixel(view->m_originX + 70, view->m_originY + 60), bare);
    g_released.clear();
    EXPECT_EQ(tool.OnLButtonUp(0, inSecond), 0);
    EXPECT_TRUE(g_released.empty());
}

class TextOverlay : public PointToolView {
protected:
    CShowTextTool tool;
    // The box of the white pixels in the client area.
    RECT WhiteBox()
    {
        RECT box{10000, 10000, -1, -1};
        for (int y = 0; y < view->clientSize.cy; ++y)
            for (int x = 0; x < view->clientSize.cx; ++x) {
                const std::uint32_t p = Pixel(x, y);
                if (((p >> 16) & 0xFF) > 200 && (p & 0xFF) > 200) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
            }
        return box;
    }
};

TEST_F(TextOverlay, TextsFollowThePictureAndKeepTheirSizeWhenZooming)
{
    ASSERT_NO_FATAL_FAILURE(ShowOneToOne(tool, Grey(200, 150), 400, 300, 96));
    tool.AddText({20, 20, 180, 60}, 0, "nothing", 1);
    tool.AddText({20, 20, 180, 60}, 20, "", 1);
    tool.AddText({20, 20, 20, 60}, 20, "empty box", 1);
    EXPECT_TRUE(tool.m_items.empty());
    tool.AddText({20, 20, 180, 60}, 20, "Open a photo", 1);
    ASSERT_EQ(tool.m_items.size(), 1u);
    ASSERT_NE(tool.m_items[0]->layout, nullptr);
    EXPECT_EQ(tool.m_items[0]->screenRect.left, view->m_originX + 20);

    Paint();
    const RECT one = WhiteBox();
    ASSERT_GT(one.right, one.left);
    const int inBox = one.left - (view->m_originX + 20);
    // Centred in its box.
    EXPECT_NEAR((one.left + one.right) / 2.0, view->m_originX + 100, 3);
    EXPECT_NEAR((one.top + one.bottom) / 2.0, view->m_originY + 40, 4);

    const int twice = 7;
    view->SetZoom(CVCTRL::kZoomStepMode, &twice, nullptr);
    ASSERT_DOUBLE_EQ(view->m_scale, 2.0);
    Settle();
    Paint();
    const RECT two = WhiteBox();
    EXPECT_EQ(two.right - two.left, one.right - one.left);
    EXPECT_EQ(two.bottom - two.top, one.bottom - one.top);
    const auto& item = *tool.m_items[0];
    const POINT corner = CVCTRL::IMGWND_TOOL::ImageToClient(*view, 20, 20);
    EXPECT_EQ(item.screenRect.left, corner.x);
    EXPECT_EQ(item.screenRect.top, corner.y);
    EXPECT_EQ(two.left - item.screenRect.left, inBox) << "the text sits at the same place in its box";

    tool.RemoveAll();
    Paint();
    EXPECT_LT(WhiteBox().right, 0);
}

} // namespace
} // namespace viewtest
