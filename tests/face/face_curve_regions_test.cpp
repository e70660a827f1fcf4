// The curve builders, the mouth mask and the eye surround.
#include <gtest/gtest.h>

#include "face/face_curve_regions.h"
#include "tests/face/face_builder_fixture.h"

namespace {

using facetest::MaskAt;

class CurveRegions : public facetest::FaceBuilderTest {};

long long MaskSum(const CSelectedRegion& region)
{
    long long sum = 0;
    for (std::int32_t y = 0; y < region.mask.height; ++y)
        for (std::int32_t x = 0; x < region.mask.width; ++x)
            sum += MaskAt(region, region.x + x, region.y + y);
    return sum;
}

TEST_F(CurveRegions, OpenAndClosedCurvesThroughTheSamePointsDiffer)
{
    const LandmarkPoint points[5] = {{10, 50}, {40, 10}, {80, 20}, {90, 70}, {40, 90}};
    CSelectedRegion open, closed;
    ASSERT_TRUE(CFace::GenerateRegionFromCurve(open, points, 5));
    ASSERT_TRUE(CFace::GenerateRegionFromClosedCurve(closed, points, 5));
    // Both hold the middle of the shape.
    EXPECT_EQ(MaskAt(open, 50, 45), 65535);
    EXPECT_EQ(MaskAt(closed, 50, 45), 65535);
    // The closing segment of the closed curve bulges out past the open one's straight edge.
    EXPECT_GT(MaskSum(closed), MaskSum(open));
    EXPECT_NE(open.GetRect(), closed.GetRect());
}

TEST_F(CurveRegions, AStrokedCurveIsABandOfTheGivenWidth)
{
    const LandmarkPoint points[5] = {{20, 50}, {40, 50}, {60, 50}, {80, 50}, {100, 50}};
    CSelectedRegion band;
    band.Create(0, 0, 1, 1, 7);
    ASSERT_TRUE(CFace::GenerateCurveRegion(band, points, 10.0));
    // Box of the points grown by half the width: (15, 45) to (105, 55) inclusive.
    EXPECT_EQ(band.GetRect(), (IntRect{15, 45, 106, 56}));
    EXPECT_EQ(MaskAt(band, 60, 50), 65535);
    EXPECT_EQ(MaskAt(band, 60, 53), 65535);
    // The band's edge (y = 50.5 - 5) runs through the middle of row 45.
    EXPECT_NEAR(MaskAt(band, 60, 45), 32768, 3000);
}

TEST_F(CurveRegions, MouthMaskIsTheLipsWhenClosedAndTheInnerMouthWhenOpen)
{
    CFace closed;
    Fit(closed);
    ASSERT_EQ(closed.mouthOpen, 0);
    // Lips far from the mouth points, so that a copy is told from a drawing.
    closed.partRegions[PART_LIPS].Create(100, 100, 20, 10, 65535);
    CSelectedRegion mask;
    closed.GenerateMouthMaskRegion(mask);
    EXPECT_EQ(MaskAt(mask, 110, 105), 65535);
    // The corner spots are there with a closed mouth too.
    for (int corner : {61, 62})
        EXPECT_GT(MaskAt(mask, closed.frontalPoints[corner].x, closed.frontalPoints[corner].y), 30000) << corner;

    facetest::DetectionLayout wide;
    wide.lipGap = 40;
    CFace open;
    Fit(open, wide);
    ASSERT_EQ(open.mouthOpen, 1);
    open.partRegions[PART_LIPS].Create(100, 100, 20, 10, 65535);
    open.GenerateMouthMaskRegion(mask);
    EXPECT_EQ(MaskAt(mask, 110, 105), 0);
    // The middle of the gap between the inner lips.
    const LandmarkPoint top = open.frontalPoints[65];
    EXPECT_EQ(MaskAt(mask, top.x, top.y + 20), 65535);
    for (int corner : {61, 62})
        EXPECT_GT(MaskAt(mask, open.frontalPoints[corner].x, open.frontalPoints[corner].y), 30000) << corner;
}

TEST_F(CurveRegions, ATinyFaceStillFeathersItsMouthMask)
{
    facetest::DetectionLayout tiny;
    tiny.leftOuter = {100, 100};
    tiny.rightOuter = {110, 100};
    tiny.nose = {105, 108};
    tiny.chin = {105, 124};
    tiny.lipGap = 4;
    CFace face;
    Fit(face, tiny);
    ASSERT_LT(face.measures.faceSize, 5);
    CSelectedRegion mask;
    face.GenerateMouthMaskRegion(mask);
    ASSERT_TRUE(mask.IsValid());
    // Feathered at radius 1 with growing: soft values, and a zero border around them.
    bool soft = false;
    for (std::int32_t y = 0; y < mask.mask.height; ++y)
        for (std::int32_t x = 0; x < mask.mask.width; ++x) {
            const std::uint16_t v = MaskAt(mask, mask.x + x, mask.y + y);
            soft = soft || (v > 0 && v < 65535);
        }
    EXPECT_TRUE(soft);
    EXPECT_EQ(MaskAt(mask, mask.x, mask.y), 0);
}

TEST_F(CurveRegions, EyeSurroundReachesFurtherBelowTheEyeThanAbove)
{
    CFace face;
    Fit(face);
    const LandmarkPoint* left = face.frontalPoints + 35;
    const LandmarkPoint* right = face.frontalPoints + 41;
    CSelectedRegion leftSurround, rightSurround;
    GenerateEyeSurroundRegion(leftSurround, left, true, face.measures.leftEyeWidth);
    GenerateEyeSurroundRegion(rightSurround, right, false, face.measures.rightEyeWidth);
    for (const auto& [eye, region] : {std::pair{left, &leftSurround}, {right, &rightSurround}}) {
        ASSERT_TRUE(region->IsValid());
        const int cx = (eye[0].x + eye[1].x) / 2, cy = (eye[0].y + eye[1].y) / 2;
        EXPECT_GT(MaskAt(*region, cx, cy), 60000);
        EXPECT_GT(MaskAt(*region, cx, cy + 12), MaskAt(*region, cx, cy - 12));
        // Out beyond the outer corner by about a sixth of the eye width.
        EXPECT_GT(MaskAt(*region, eye[0].x + (eye[0].x - eye[1].x) / 12, eye[0].y), 0);
    }
}

} // namespace
