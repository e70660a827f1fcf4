// The reshape drivers: on the astronaut's fitted face, on a group of three made from it (how
// far one face's warps reach), and on a synthetic picture for the work area, the step count and
// the order of faces.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/face_reshape_items.h"
#include "face/face_detection.h"
#include "imageprocess/color_profile.h"
#include "tests/app/astronaut_fixture.h"

namespace {

using apptest::Differences;
using healtest::Copy;

int steps = 0;
void CountStep()
{
    ++steps;
}

class ReshapeOnThePhoto : public apptest::OnTheAstronaut<ReshapeOnThePhoto> {
protected:
    // Runs the driver over the whole photo with one face built from the record.
    static CImageDataInfo Reshape(const ADJUST_PARAM_RESHAPE& record, FACE_RESHAPE_ITEMS& items)
    {
        MVQCalcFaceReshape(items, Face(), record);
        CImageDataInfo target(Photo().width, Photo().height, Photo());
        steps = 0;
        EXPECT_TRUE(MVQProcessReshape(target, Photo(), 0, 0, {items}, CountStep, nullptr));
        return target;
    }
};

TEST_F(ReshapeOnThePhoto, AnAllZeroRecordLeavesThePhotoUnchanged)
{
    ADJUST_PARAM_RESHAPE record;
    FACE_RESHAPE_ITEMS items;
    testsupport::DebugCapture capture;
    const CImageDataInfo result = Reshape(record, items);
    EXPECT_EQ(ReshapeMargin({items}), 0);
    EXPECT_TRUE(Differences(result, Photo()).empty());
    EXPECT_EQ(steps, 4);
    for (const char* line : {"[MVQProcessFace_Reshape] CircleSize: ", "[MVQProcessFace_Reshape] CircleMove: ",
                             "[MVQProcessFace_Reshape] RectCircleMove: ", "[MVQProcessFace_Reshape] USMSharpen: "})
        EXPECT_TRUE(capture.contains(line)) << line;
}

TEST_F(ReshapeOnThePhoto, SlimJawChangesPixelsOnlyWithinItsDiscs)
{
    ADJUST_PARAM_RESHAPE record;
    record.values.slim_jaw = 50;
    FACE_RESHAPE_ITEMS items;
    const CImageDataInfo result = Reshape(record, items);
    ASSERT_EQ(items.circleMoveCount, 2);
    EXPECT_EQ(items.circleSizeCount + items.rectCircleMoveCount, 0);
    EXPECT_EQ(steps, 4);
    const auto changed = Differences(result, Photo());
    EXPECT_GT(changed.size(), 100u);
    int outside = 0;
    for (const auto& [x, y] : changed) {
        bool inside = false;
        for (int k = 0; k < 2; ++k) {
            const CIRCLE_MOVE_ITEM& m = items.circleMove[k];
            const double s = std::min(0.5 * m.maxShift, m.radius) / std::hypot(m.direction.x, m.direction.y);
            const double fx = m.x + s * m.direction.x, fy = m.y + s * m.direction.y;
            inside = inside || std::hypot(x - fx, y - fy) < m.radius;
        }
        outside += inside ? 0 : 1;
    }
    EXPECT_EQ(outside, 0);
}

// A 16-bit picture of gentle texture with one circle move, one circle size and one capsule.
CImageDataInfo Texture()
{
    return healtest::MakeImage(160, 120, 3, 2, [](int x, int y, int c) {
        return static_cast<std::uint32_t>(20000 + 9000 * std::sin(x * 0.31 + c) + 7000 * std::cos(y * 0.23));
    });
}

FACE_RESHAPE_ITEMS SomeItems(int dx)
{
    FACE_RESHAPE_ITEMS items;
    items.Add(CIRCLE_SIZE_ITEM{60 + dx, 50, 14, 1.2, 100});
    CIRCLE_MOVE_ITEM move;
    move.x = 70 + dx, move.y = 60, move.direction = CVector(0, 1), move.radius = 12, move.maxShift = 9;
    move.amount = 100;
    items.Add(move);
    RECT_CIRCLE_MOVE_ITEM capsule;
    capsule.x0 = 50 + dx, capsule.y0 = 70, capsule.x1 = 80 + dx, capsule.y1 = 75, capsule.radius = 6;
    capsule.direction = CVector(1, 0), capsule.maxShift = 4, capsule.amount = 100;
    items.Add(capsule);
    return items;
}

TEST_F(ReshapeOnThePhoto, ATargetRectangleGetsThatPartOfTheWholeResult)
{
    const CImageDataInfo source = Texture();
    const std::vector<FACE_RESHAPE_ITEMS> faces = {SomeItems(0), SomeItems(25)};
    EXPECT_EQ(ReshapeMargin(faces), 14);
    CImageDataInfo whole(source.width, source.height, source);
    steps = 0;
    ASSERT_TRUE(MVQProcessReshape(whole, source, 0, 0, faces, CountStep, nullptr));
    EXPECT_EQ(steps, 8);
    EXPECT_FALSE(Differences(whole, source).empty());

    // A window well around every item: the same pixels as the whole run, up to the far tail
    // of the sharpening's blur, which sees the work area's edge (a few of 65535 levels).
    CImageDataInfo part(100, 70, source);
    ASSERT_TRUE(MVQProcessReshape(part, source, 25, 25, faces, nullptr, nullptr));
    CImageDataInfo expected(100, 70, source);
    ASSERT_TRUE(whole.CopyRect(expected, 0, 0, 25, 25, 100, 70));
    int worst = 0;
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(static_cast<int>(healtest::Sample(part, x, y, c)) -
                                                 static_cast<int>(healtest::Sample(expected, x, y, c))));
    EXPECT_LE(worst, 8);
    // Outside every item's reach the window is the source's own.
    EXPECT_EQ(healtest::Sample(part, 2, 2, 1), healtest::Sample(source, 27, 27, 1));
    EXPECT_EQ(healtest::Sample(part, 97, 67, 2), healtest::Sample(source, 122, 92, 2));
}

TEST_F(ReshapeOnThePhoto, TheSecondFaceIsWarpedOnTheResultOfTheFirst)
{
    const CImageDataInfo source = Texture();
    FACE_RESHAPE_ITEMS first, second;
    CIRCLE_MOVE_ITEM move;
    move.x = 80, move.y = 60, move.direction = CVector(1, 0), move.radius = 15, move.maxShift = 6;
    move.amount = 100;
    first.Add(move);
    move.x = 86; // where the first move put the centre's content
    second.Add(move);
    CImageDataInfo both(source.width, source.height, source), one(source.width, source.height, source);
    ASSERT_TRUE(MVQProcessReshape(both, source, 0, 0, {first, second}, nullptr, nullptr));
    ASSERT_TRUE(MVQProcessReshape(one, source, 0, 0, {first}, nullptr, nullptr));
    CImageDataInfo twice(source.width, source.height, source);
    ASSERT_TRUE(MVQProcessReshape(twice, one, 0, 0, {second}, nullptr, nullptr));
    EXPECT_TRUE(Differences(both, twice).empty());
}

TEST_F(ReshapeOnThePhoto, ATargetOutsideTheSourceIsRefusedUntouched)
{
    const CImageDataInfo source = Texture();
    CImageDataInfo target(20, 20, source);
    healtest::Put(target, 3, 3, 0, 1234);
    EXPECT_FALSE(MVQProcessReshape(target, source, 400, 10, {SomeItems(0)}, nullptr, nullptr));
    EXPECT_EQ(healtest::Sample(target, 3, 3, 0), 1234u);
}

// Three people side by side: the astronaut's head in three narrow strips, so that one face's
// cheek lies 27 pixels from the next one's. The faces are found and fitted as the program does,
// left to right.
class ReshapeOnAGroup : public healtest::WithImageLibrary {
protected:
    static constexpr int kStrip = 120;

    static void SetUpTestSuite()
    {
        WithImageLibrary::SetUpTestSuite();
        if (!testsupport::FixturesMissingReason().empty())
            return; // each test is skipped (SetUp)
        CImageDataInfo astronaut;
        ASSERT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture("astronaut.png"), astronaut));
        CImageDataInfo& group = Group();
        ASSERT_TRUE(group.New(3 * kStrip, 320, astronaut.channels, astronaut.bytesPerChannel));
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(astronaut.CopyRect(group, k * kStrip, 0, 225 - kStrip / 2, 0, kStrip, 320));
        FACE_DETECT_SCALE scale;
        ForgetNivraLibraryForTesting();
        LoadNivraLibrary(scale);
        std::vector<FACE_DETECT_RESULT> found;
        const int count = DetectFaces(scale, group, ImageProcess::ColorProfile::GetStandardProfile(0), found);
        ForgetNivraLibraryForTesting();
        ASSERT_EQ(count, 3);
        for (const FACE_DETECT_RESULT& result : found) {
            auto face = std::make_unique<CFace>();
            ASSERT_EQ(face->InitFromLandmarks(result.points, group), 1);
            Faces().push_back(std::move(face));
        }
        std::sort(Faces().begin(), Faces().end(),
                  [](const auto& a, const auto& b) { return a->frontalPoints[9].x < b->frontalPoints[9].x; });
    }
    static void TearDownTestSuite()
    {
        Faces().clear();
        WithImageLibrary::TearDownTestSuite();
    }
    void SetUp() override { MORVANE_SKIP_WITHOUT_FIXTURES(); }
    static CImageDataInfo& Group()
    {
        static CImageDataInfo group;
        return group;
    }
    static std::vector<std::unique_ptr<CFace>>& Faces()
    {
        static std::vector<std::unique_ptr<CFace>> faces;
        return faces;
    }
};

// How far a pixel lies from a capsule's segment.
double FromSegment(const RECT_CIRCLE_MOVE_ITEM& c, double x, double y)
{
    const double ex = c.x1 - c.x0, ey = c.y1 - c.y0, length2 = ex * ex + ey * ey;
    const double t = length2 > 0 ? std::clamp(((x - c.x0) * ex + (y - c.y0) * ey) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - c.x0 - t * ex, y - c.y0 - t * ey);
}

// Slimming the left face moves its cheeks through two capsules, each reaching its radius from
// its segment (which lies half a radius outside the contour); the middle face is touched only
// where they reach, the right one not at all.
TEST_F(ReshapeOnAGroup, SlimFaceOnTheLeftFaceChangesPixelsOnlyInsideItsTwoCapsules)
{
    ADJUST_PARAM_RESHAPE record;
    record.values.slim_face = 100;
    std::vector<FACE_RESHAPE_ITEMS> items(3);
    MVQCalcFaceReshape(items[0], *Faces()[0], record);
    ASSERT_EQ(items[0].rectCircleMoveCount, 2);
    ASSERT_EQ(items[0].circleSizeCount + items[0].circleMoveCount, 0);
    CImageDataInfo result(Group().width, Group().height, Group());
    ASSERT_TRUE(MVQProcessReshape(result, Group(), 0, 0, items, nullptr, nullptr));

    const auto changed = Differences(result, Group());
    ASSERT_GT(changed.size(), 1000u);
    int outside = 0, middleFace = 0, rightFace = 0;
    double reach[2] = {0, 0}; // the farthest change from each segment, in radii
    const LandmarkPoint* middle = Faces()[1]->frontalPoints;
    const LandmarkPoint* third = Faces()[2]->frontalPoints;
    for (const auto& [x, y] : changed) {
        bool inside = false;
        for (int k = 0; k < 2; ++k) {
            const RECT_CIRCLE_MOVE_ITEM& c = items[0].rectCircleMove[k];
            const double d = FromSegment(c, x, y);
            if (d < c.radius + 1e-6) { // a pixel on the rim may fall either way
                inside = true;
                reach[k] = std::max(reach[k], d / c.radius);
            }
        }
        outside += inside ? 0 : 1;
        middleFace += x > middle[2].x ? 1 : 0;
        rightFace += x >= third[0].x && x <= third[18].x ? 1 : 0;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(rightFace, 0);
    // Each capsule is used to its rim: the warp is as wide as its radius, no narrower.
    EXPECT_GT(reach[0], 0.9);
    EXPECT_GT(reach[1], 0.9);
    // At this spacing the second capsule crosses the gap into the middle face's cheek.
    EXPECT_GT(middleFace, 0);
}

} // namespace
