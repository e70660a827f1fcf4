// The key point tool on a headless view: placing by clicks up to the maximum, placing and
// dragging in one press, dragging placed points, cursors and the tips' layout.
#include "face_points_fixture.h"
#include "imageview/key_point_tool.h"
#include "imageview/navigator.h"

namespace viewtest {
namespace {

using CVCTRL::IMGWND_TOOL::CKeyPointTool;

// What the tool reported, decoded while its record is alive.
struct Report {
    int code;
    std::int64_t index;
    int x, y;
    friend bool operator==(const Report&, const Report&) = default;
};
std::vector<Report> g_reports;
void CaptureKeyPoint(CVCTRL::IImageWndTool*, int code, LPARAM parameter)
{
    if (code == CVCTRL::kToolChanged) {
        const auto* point = reinterpret_cast<const CKeyPointTool::KEYPOINT*>(parameter);
        g_reports.push_back({code, -1, point->x, point->y});
    } else if (code == CVCTRL::kToolChangeBegan) {
        g_reports.push_back({code, *reinterpret_cast<const std::int64_t*>(parameter), 0, 0});
    } else if (code == CVCTRL::kToolChangeEnded) {
        const auto* result = reinterpret_cast<const CKeyPointTool::DRAG_RESULT*>(parameter);
        g_reports.push_back({code, result->index, result->x, result->y});
    }
}

class KeyPoints : public PointToolView {
protected:
    void Show()
    {
        tool.m_callback = CaptureKeyPoint;
        g_reports.clear();
        ASSERT_NO_FATAL_FAILURE(ShowOneToOne(tool, Grey(300, 200), 400, 300, 96));
        tool.SetMaxKeyPoints(6);
    }
    // A click through the view: press and release at one place.
    void Click(LandmarkPoint at)
    {
        const POINT c = Client(at);
        Mouse(WM_LBUTTONDOWN, c.x, c.y);
        Mouse(WM_LBUTTONUP, c.x, c.y);
    }

    CKeyPointTool tool;
};

TEST_F(KeyPoints, ClicksPlacePointsUpToTheMaximumAndTheSeventhIsSwallowed)
{
    Show();
    for (int i = 0; i < 6; ++i)
        Click({30 + 40 * i, 50});
    ASSERT_EQ(tool.m_keyPoints.size(), 6u);
    ASSERT_EQ(g_reports.size(), 6u);
    EXPECT_EQ(g_reports[5], (Report{CVCTRL::kToolChanged, -1, 230, 50}));
    const auto& p = tool.m_keyPoints[2];
    EXPECT_EQ(p.screenX, view->m_originX + 110);
    EXPECT_EQ(p.hitRect, (RECT{p.screenX - 7, p.screenY - 7, p.screenX + 8, p.screenY + 8}));

    g_reports.clear();
    EXPECT_EQ(tool.OnLButtonDown(0, Client({100, 150})), 1);
    EXPECT_EQ(tool.OnLClick(0, Client({100, 150})), 1) << "not passed to later tools";
    EXPECT_EQ(tool.OnLButtonUp(0, Client({100, 150})), 1);
    EXPECT_EQ(tool.m_keyPoints.size(), 6u);
    EXPECT_TRUE(g_reports.empty());

    std::vector<POINT> points;
    tool.GetKeyPoints(points);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[1].x, 70);
    // A press on a placed point places nothing, even below the maximum.
    tool.ClearKeyPoints();
    tool.SetKeyPoints({{30, 50}});
    tool.OnLButtonDown(0, Client({33, 54}));
    EXPECT_EQ(tool.m_keyPoints.size(), 1u);
    EXPECT_EQ(tool.m_newPointPending, 0);
}

TEST_F(KeyPoints, PlacingAndDraggingInOnePressReportsTheNewPointOnceAtItsEnd)
{
    Show();
    const POINT press = Client({100, 100});
    Mouse(WM_LBUTTONDOWN, press.x, press.y, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, press.x + 10, press.y + 5, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, press.x + 30, press.y + 20, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, press.x + 30, press.y + 20);
    ASSERT_EQ(tool.m_keyPoints.size(), 1u);
    EXPECT_EQ(g_reports, (std::vector<Report>{{CVCTRL::kToolChangeBegan, 0, 0, 0},
                                              {CVCTRL::kToolChanged, -1, 130, 120}}));

    // Dragging the placed point: 103 at the start, 104 with where it ends, no 102.
    g_reports.clear();
    const POINT on = Client({130, 120});
    Mouse(WM_LBUTTONDOWN, on.x + 2, on.y - 3, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, on.x + 20, on.y, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, on.x - 40, on.y + 10, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, on.x - 40, on.y + 10);
    EXPECT_EQ(g_reports, (std::vector<Report>{{CVCTRL::kToolChangeBegan, 0, 0, 0},
                                              {CVCTRL::kToolChangeEnded, 0, 90, 130}}));
    EXPECT_EQ(tool.m_keyPoints.size(), 1u);
}

TEST_F(KeyPoints, CursorsFollowThePointerAndTheDrag)
{
    Show();
    tool.SetKeyPoints({{50, 50}});
    struct Case {
        const char* name;
        POINT at;
        bool dragging;
        int cursor;
    };
    const POINT on = Client({50, 50});
    const Case cases[] = {
        {"over empty picture", Client({150, 150}), false, 1105},
        {"over a point", {on.x + 7, on.y - 7}, false, 1100},
        {"just beyond its hit square", {on.x + 8, on.y}, false, 1105},
        {"over a point while dragging it", on, true, 1106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dragging) {
            ASSERT_EQ(tool.OnLDragBegin(0, c.at), 1);
        }
        EXPECT_EQ(tool.OnSetCursor(c.at), 1);
        EXPECT_EQ(view->m_hCursor, CVCTRL::LoadViewCursor(c.cursor));
    }
}

TEST_F(KeyPoints, TipsAreLaidOutBesideTheirPointsForTheDpi)
{
    Show();
    std::vector<CKeyPointTool::KEYPOINT_TIP> tips(8);
    for (int i = 0; i < 8; ++i) {
        tips[i].text = "Tip " + std::to_string(i);
        tips[i].placement = i % 4;
    }
    tips[1].text.clear();
    tool.SetTips(tips);
    ASSERT_EQ(tool.m_tips.size(), 6u);
    const auto& left = tool.m_tips[0];
    ASSERT_NE(left.layout, nullptr);
    EXPECT_EQ(left.layoutDpi, 96u);
    EXPECT_FLOAT_EQ(left.layout->GetMaxWidth(), 1000.0f);
    EXPECT_FLOAT_EQ(left.layout->GetMaxHeight(), 30.0f);
    EXPECT_EQ(left.layout->GetTextAlignment(), platform::gfx::TextAlignment::Trailing);
    EXPECT_EQ(left.layout->GetParagraphAlignment(), platform::gfx::ParagraphAlignment::Center);
    EXPECT_EQ(left.layout->GetWordWrapping(), platform::gfx::WordWrapping::NoWrap);
    EXPECT_EQ(tool.m_tips[1].layout, nullptr) << "an empty text has no layout";
    EXPECT_EQ(tool.m_tips[2].layout->GetTextAlignment(), platform::gfx::TextAlignment::Center);

    struct Case {
        int tip;
        float x, y;
    };
    // A point at (200, 100) at 96 DPI: the gap is 16 pixels.
    const Case cases[] = {{0, 200 - 16 - 1000, 100 - 15}, {1, 0, 0}, {2, 200 - 500, 100 - 16 - 30},
                          {3, 200 - 500, 100 + 16}};
    for (const Case& c : cases) {
        // Tip 1 stands for any other placement: the view's corner.
        CKeyPointTool::KEYPOINT_TIP tip = tool.m_tips[c.tip == 1 ? 0 : static_cast<std::size_t>(c.tip)];
        if (c.tip == 1)
            tip.placement = 7;
        const platform::gfx::PointF at = CKeyPointTool::TipOrigin(tip, 200, 100, 16);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.tip;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.tip;
    }
    EXPECT_FLOAT_EQ(CKeyPointTool::TipOrigin(tool.m_tips[5], 200, 100, 16).x, 216.0f);

    // Another DPI lays the tip out again, once.
    CKeyPointTool::KEYPOINT_TIP tip = tool.m_tips[0];
    const auto before = tip.layout;
    CKeyPointTool::UpdateTipLayout(tip, *CVCTRL::GetUIMetrics(96, 96));
    EXPECT_EQ(tip.layout, before);
    CKeyPointTool::UpdateTipLayout(tip, *CVCTRL::GetUIMetrics(192, 192));
    EXPECT_EQ(tip.layoutDpi, 192u);
    EXPECT_FLOAT_EQ(tip.layout->GetMaxWidth(), 2000.0f);
    EXPECT_FLOAT_EQ(tip.layout->GetMaxHeight(), 60.0f);
}

TEST_F(KeyPoints, EachPointShowsTheSkinIconWithItsOutlinedTipBeside)
{
    Show();
    std::vector<CKeyPointTool::KEYPOINT_TIP> tips(2);
    tips[0].text = "Left eye";
    tips[0].placement = CKeyPointTool::kTipLeft;
    tips[1].text = "Chin";
    tips[1].placement = CKeyPointTool::kTipBelow;
    tool.SetTips(tips);
    tool.SetKeyPoints({{180, 60}, {150, 130}});
    Paint();
    ASSERT_NE(tool.m_keyPointImage, nullptr) << "the build draws skins/skin_key_point[96].png beside the tests";
    const auto& p = tool.m_keyPoints[0];
    // The icon's middle: a dark dot inside a light ring inside a dark circle.
    auto dark = [](std::uint32_t c) { return ((c >> 16) & 0xFF) < 60 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60; };
    auto light = [](std::uint32_t c) { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200; };
    EXPECT_TRUE(dark(Pixel(p.screenX, p.screenY))) << Hex(Pixel(p.screenX, p.screenY));
    EXPECT_TRUE(light(Pixel(p.screenX + 5, p.screenY))) << Hex(Pixel(p.screenX + 5, p.screenY));
    EXPECT_TRUE(light(Pixel(p.screenX, p.screenY - 5)));
    EXPECT_TRUE(dark(Pixel(p.screenX - 7, p.screenY)));
    EXPECT_TRUE(Near(Pixel(p.screenX - 9, p.screenY), 90, 90, 90, 2));

    // The left tip ends 16 pixels left of its point: white text in a dark green halo.
    auto inked = [](std::uint32_t c) { return std::abs(static_cast<int>((c >> 8) & 0xFF) - 90) > 30; };
    int rightmost = -1, greens = 0;
    for (int y = p.screenY - 15; y < p.screenY + 15; ++y)
        for (int x = p.screenX - 200; x < p.screenX - 8; ++x) {
            const std::uint32_t c = Pixel(x, y);
            if (inked(c))
                rightmost = std::max(rightmost, x);
            greens += ((c >> 8) & 0xFF) > ((c >> 16) & 0xFF) + 40 ? 1 : 0;
        }
    EXPECT_LE(rightmost, p.screenX - 16 + 1);
    EXPECT_GE(rightmost, p.screenX - 16 - 4);
    EXPECT_GT(greens, 20);
    // The tip below starts 16 pixels under its point.
    const auto& q = tool.m_keyPoints[1];
    int topmost = 10000;
    for (int y = q.screenY + 8; y < q.screenY + 50; ++y)
        for (int x = q.screenX - 40; x < q.screenX + 40; ++x)
            if (inked(Pixel(x, y)))
                topmost = std::min(topmost, y);
    EXPECT_GE(topmost, q.screenY + 16);
    EXPECT_LE(topmost, q.screenY + 16 + 12);
}

} // namespace
} // namespace viewtest
