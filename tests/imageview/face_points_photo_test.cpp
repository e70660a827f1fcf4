// The face point tool on the astronaut portrait with the face that detection and the face
// model give it: the markers sit on the face's points, and a first drag of an eyebrow point
// carries the whole eyebrow by exactly the drag.
#include "face_points_fixture.h"
#include "imageprocess/color_profile.h"
#include "imageview/tool_geometry.h"
#include "tests/face/astronaut_face.h"

namespace viewtest {
namespace {

using namespace CVCTRL::IMGWND_TOOL;

class FacePointsOnAPhoto : public PointToolView {
protected:
    void SetUp() override
    {
        PointToolView::SetUp();
        ImageProcess::ColorProfile::Initialize();
    }
    CFacePointTool tool;
    CImageDataInfo photo;
    CFace face;
};

TEST_F(FacePointsOnAPhoto, MarkersSitOnTheEyeCornersAndAFirstEyebrowDragMovesAllOfIt)
{
    ASSERT_NO_FATAL_FAILURE(facetest::FitAstronaut(photo, face));
    ASSERT_NO_FATAL_FAILURE(ShowOneToOne(tool, &photo, 600, 560, 96));
    // Four times, so that the markers of the small face stand apart.
    const int four = 9;
    view->SetZoom(CVCTRL::kZoomStepMode, &four, nullptr);
    view->CenterOnImagePoint(225, 115);
    Settle();
    ASSERT_DOUBLE_EQ(view->m_scale, 4.0);
    tool.SetFacePoints(face.profile, face.mouthOpen, face.frontalPoints, 0xFFFF);
    Paint();

    const LandmarkPoint* points = face.frontalPoints;
    for (int slot : {FRONTAL_LEFT_EYE + EYE_OUTER_CORNER, FRONTAL_LEFT_EYE + EYE_INNER_CORNER,
                     FRONTAL_RIGHT_EYE + EYE_OUTER_CORNER, FRONTAL_RIGHT_EYE + EYE_INNER_CORNER}) {
        SCOPED_TRACE(slot);
        const POINT c = ImageToClient(*view, points[slot].x, points[slot].y);
        EXPECT_EQ(tool.m_frontalScreenPoints[slot].x, c.x);
        EXPECT_EQ(tool.m_frontalScreenPoints[slot].y, c.y);
        EXPECT_TRUE(IsDarkGreen(Pixel(c.x, c.y))) << Hex(Pixel(c.x, c.y));
        // The marker's corners: its white border, 5 pixels out on both axes.
        for (POINT d : {POINT{-5, -5}, POINT{5, -5}, POINT{-5, 5}, POINT{5, 5}})
            EXPECT_TRUE(IsWhite(Pixel(c.x + d.x, c.y + d.y))) << d.x << "," << d.y;
    }

    const int slot = FRONTAL_LEFT_BROW + 3;
    const LandmarkPoint from = points[slot];
    ASSERT_EQ(tool.OnLDragBegin(0, ImageToClient(*view, from.x, from.y)), 1);
    ASSERT_EQ(tool.m_dragGroup, kGroupLeftBrow);
    tool.OnLDragMove(0, ImageToClient(*view, from.x + 6, from.y - 4));
    const POINT to = ImageToClient(*view, from.x + 12, from.y - 8);
    tool.OnLDragMove(0, to);
    int release = 1;
    tool.OnLDragEnd(0, to, &release);
    for (int i = 0; i < 8; ++i) {
        const LandmarkPoint before = points[FRONTAL_LEFT_BROW + i];
        EXPECT_EQ(tool.m_frontalPoints[FRONTAL_LEFT_BROW + i], (LandmarkPoint{before.x + 12, before.y - 8})) << i;
    }
    for (int s = FRONTAL_RIGHT_BROW; s < FRONTAL_SLOT_COUNT; ++s)
        EXPECT_EQ(tool.m_frontalPoints[s], points[s]) << s;
}

} // namespace
} // namespace viewtest
