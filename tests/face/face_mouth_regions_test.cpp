// Lips and teeth masks and the teeth level.
#include <algorithm>
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "face/face_statistics.h"
#include "imageprocess/region_drawing.h"
#include "tests/face/part_regions_support.h"

namespace {

using facetest::IsMark;
using facetest::Mark;
using facetest::MaskAt;
using facetest::SameRegion;

class MouthRegions : public facetest::FaceBuilderTest {
protected:
    void SetUp() override { photo = facetest::FlatImage16(1000, 1000, 60000, 60000, 60000); }

    void FitMouth(CFace& face, bool open)
    {
        facetest::DetectionLayout layout;
        layout.lipGap = open ? 40 : 0;
        Fit(face, layout);
        ASSERT_EQ(face.mouthOpen, open ? 1 : 0);
    }

    static void Row(POINT (&row)[7], const CFace& face, std::initializer_list<int> indices)
    {
        std::transform(indices.begin(), indices.end(), row, [&](int k) {
            return POINT{face.frontalPoints[k].x, face.frontalPoints[k].y};
        });
    }
};

TEST_F(MouthRegions, ClosedMouthsHaveLipsOnlyOpenMouthsTeethBetweenThem)
{
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        CFace face;
        FitMouth(face, open);
        Mark(face.partRegions[PART_LIPS]);
        Mark(face.partRegions[PART_TEETH]);
        face.teethLevel = 1234;
        face.GenerateMouthRegions(photo);
        const CSelectedRegion& lips = face.partRegions[PART_LIPS];
        const CSelectedRegion& teeth = face.partRegions[PART_TEETH];
        const LandmarkPoint upperLip{face.frontalPoints[65].x, face.frontalPoints[65].y + 7};
        const LandmarkPoint gap{face.frontalPoints[70].x, face.frontalPoints[70].y + 20};
        EXPECT_GT(MaskAt(lips, upperLip.x, upperLip.y), 60000);
        EXPECT_FALSE(IsMark(lips));
        if (open) {
            EXPECT_LT(MaskAt(lips, gap.x, gap.y), 10000);
            EXPECT_GT(MaskAt(teeth, gap.x, gap.y), 50000);
            EXPECT_LT(MaskAt(teeth, upperLip.x, upperLip.y - 12), 10000);
            // A white photo: the brightest teeth pixel is the photo's luma.
            EXPECT_NEAR(face.teethLevel, 60000, 600);
        } else {
            EXPECT_GT(MaskAt(lips, gap.x, gap.y - 20), 60000);
            EXPECT_FALSE(teeth.IsValid());
            EXPECT_EQ(face.teethLevel, 1234);
        }
    }
}

TEST_F(MouthRegions, CrossedInnerRowsGiveTheSameMouth)
{
    CFace face, crossed;
    FitMouth(face, true);
    FitMouth(crossed, true);
    for (int k = 0; k < 5; ++k)
        std::swap(crossed.frontalPoints[68 + k], crossed.frontalPoints[73 + k]);
    face.GenerateMouthRegions(photo);
    crossed.GenerateMouthRegions(photo);
    EXPECT_TRUE(SameRegion(face.partRegions[PART_LIPS], crossed.partRegions[PART_LIPS]));
    EXPECT_TRUE(SameRegion(face.partRegions[PART_TEETH], crossed.partRegions[PART_TEETH]));
    EXPECT_EQ(face.teethLevel, crossed.teethLevel);
}

TEST_F(MouthRegions, FeatherRadiiFollowTheFaceSizeButNeverFallBelowOne)
{
    const struct {
        double faceSize;
        bool open;
        double lipRadius, teethRadius;
    } cases[] = {{5, false, 1.0, 1.0}, {5, true, 1.0, 1.0}, {80, true, 8.0, 3.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faceSize);
        CFace face;
        FitMouth(face, c.open);
        face.measures.faceSize = c.faceSize;
        face.GenerateMouthRegions(photo);
        POINT upperOuter[7], lowerOuterBack[7], upperInnerBack[7], lowerInner[7];
        Row(upperOuter, face, {61, 63, 64, 65, 66, 67, 62});
        Row(lowerOuterBack, face, {62, 82, 81, 80, 79, 78, 61});
        Row(upperInnerBack, face, {62, 72, 71, 70, 69, 68, 61});
        Row(lowerInner, face, {61, 73, 74, 75, 76, 77, 62});
        CSelectedRegion lips, teeth;
        if (c.open) {
            CSelectedRegion upper, lower;
            ASSERT_TRUE(ImageProcess::GenerateRegionFromTwoConnectedCurves(upper, upperOuter, 7, upperInnerBack, 7,
                                                                           0.7f, 0.7f));
            ASSERT_TRUE(ImageProcess::GenerateRegionFromTwoConnectedCurves(lower, lowerInner, 7, lowerOuterBack, 7,
                                                                           0.7f, 0.7f));
            const CSelectedRegion* both[2] = {&upper, &lower};
            lips.CombineRegions(both, 2, CSelectedRegion::COMBINE_SUM);
            ASSERT_TRUE(ImageProcess::GenerateRegionFromTwoConnectedCurves(teeth, upperInnerBack, 7, lowerInner, 7,
                                                                           0.7f, 0.7f));
            teeth.FastGaussianBlur(c.lipRadius, true);
            std::uint32_t level;
            CalcTeethLevel(teeth, photo, level);
            teeth.FastGaussianBlur(c.teethRadius, true);
        } else {
            ASSERT_TRUE(ImageProcess::GenerateRegionFromTwoConnectedCurves(lips, upperOuter, 7, lowerOuterBack, 7,
                                                                           0.7f, 0.7f));
        }
        lips.FastGaussianBlur(c.lipRadius, true);
        EXPECT_TRUE(SameRegion(face.partRegions[PART_LIPS], lips));
        EXPECT_TRUE(SameRegion(face.partRegions[PART_TEETH], teeth));
    }
}

TEST_F(MouthRegions, ProfileMouthsOpenAndClosed)
{
    for (const int open : {0, 1}) {
        SCOPED_TRACE(open);
        CFace face;
        facetest::FitProfile(face, photo, open);
        face.GenerateMouthRegions(photo);
        const CSelectedRegion& lips = face.partRegions[PART_LIPS];
        const CSelectedRegion& teeth = face.partRegions[PART_TEETH];
        ASSERT_TRUE(lips.IsValid());
        EXPECT_EQ(teeth.IsValid(), open == 1);
        const LandmarkPoint* Q = face.profilePoints;
        // Every outline runs out of the mouth corner and back to it.
        EXPECT_GT(MaskAt(lips, Q[33].x, Q[33].y), 3000);
        const facetest::MaskMoments l = facetest::Moments(lips);
        const double S = face.measures.faceSize;
        EXPECT_LT(std::hypot(l.x - (Q[33].x + Q[36].x) / 2.0, l.y - (Q[33].y + Q[36].y) / 2.0), S);
        if (open) {
            const facetest::MaskMoments t = facetest::Moments(teeth);
            EXPECT_LT(std::hypot(t.x - l.x, t.y - l.y), 0.5 * S);
            EXPECT_GT(face.teethLevel, 50000);
        }
    }
}

} // namespace
