// The measures derived from a face's points.
#include <cmath>

#include <gtest/gtest.h>

#include "face/face_model.h"

namespace {

TEST(FrontalMeasures, AxesOfAnUprightFaceAreExact)
{
    CFace face;
    face.frontalPoints[35] = {100, 200};
    face.frontalPoints[41] = {200, 200};
    face.CalcMeasures();
    EXPECT_EQ(face.measures.rightAxis.x, 1);
    EXPECT_EQ(face.measures.rightAxis.y, 0);
    EXPECT_EQ(face.measures.upAxis.x, 0);
    EXPECT_EQ(face.measures.upAxis.y, -1);
}

TEST(FrontalMeasures, FaceSizeIsTheLargerEyeWidth)
{
    CFace face;
    face.frontalPoints[35] = {100, 200};
    face.frontalPoints[36] = {140, 200};
    face.frontalPoints[41] = {200, 200};
    face.frontalPoints[42] = {156, 200};
    face.CalcMeasures();
    EXPECT_EQ(face.measures.leftEyeWidth, 40);
    EXPECT_EQ(face.measures.rightEyeWidth, 44);
    EXPECT_EQ(face.measures.faceSize, 44);
}

TEST(FrontalMeasures, MidlineStartsAtTheTemplateFractionFromTheSideCorner)
{
    const struct {
        int side;
        double dx;
    } cases[] = {{0, 0}, {1, 20}};
    for (const auto& c : cases) {
        CFace face;
        face.side = c.side;
        face.frontalTemplate.midline = 0.4;
        face.frontalPoints[35] = {100, 200};
        face.frontalPoints[41] = {200, 200};
        face.frontalPoints[9] = {140, 400};
        face.CalcMeasures();
        const double length = std::hypot(c.dx, 200);
        EXPECT_NEAR(face.measures.midlineDir.x, -c.dx / length, 1e-12) << c.side;
        EXPECT_NEAR(face.measures.midlineDir.y, 200 / length, 1e-12) << c.side;
    }
}

TEST(FrontalMeasures, IntegerMeansTruncateTowardsZero)
{
    CFace face;
    LandmarkPoint* p = face.frontalPoints;
    p[55] = {-3, 5};
    p[53] = {0, 0};
    p[61] = {-7, 10};
    p[6] = {0, 1};
    p[35] = {-10, -10};
    face.CalcMeasures();
    EXPECT_EQ(face.measures.leftNoseMid, (LandmarkPoint{-1, 2}));
    ASSERT_EQ(face.measures.leftSkinSamples.size(), 14u);
    ASSERT_EQ(face.measures.rightSkinSamples.size(), 14u);
    const auto& left = face.measures.leftSkinSamples;
    EXPECT_EQ(left[0], p[53]);
    EXPECT_EQ(left[7], (LandmarkPoint{-2, 4}));   // (P61 + 2 P6) / 3 = (-7, 12) / 3
    EXPECT_EQ(left[10], (LandmarkPoint{-9, -5}));  // (3 P35 + P61) / 4 = (-37, -20) / 4
    EXPECT_EQ(left[11], (LandmarkPoint{-7, 5}));   // (3 P61 + P35) / 4 = (-31, 20) / 4
    EXPECT_EQ(left[13], (LandmarkPoint{-1, 2}));   // (P2 + P55) / 2
}

TEST(ProfileMeasures, FaceSizeIsAFifthOfBridgeToChin)
{
    CFace face;
    face.profile = 1;
    face.profilePoints[25] = {300, 100};
    face.profilePoints[4] = {300, 250};
    face.CalcMeasures();
    EXPECT_EQ(face.measures.faceSize, 30);
    EXPECT_EQ(face.measures.leftEyeWidth, 30);
    EXPECT_EQ(face.measures.upAxis.y, -1);
    EXPECT_EQ(face.measures.rightAxis.x, 1);
    EXPECT_EQ(face.measures.rightAxis.y, 0);
    EXPECT_EQ(face.measures.profileSkinSamples.size(), 7u);
}

TEST(ProfileMeasures, MouthReferenceDependsOnTheMouth)
{
    for (const int open : {0, 1}) {
        CFace face;
        face.profile = 1;
        face.mouthOpen = open;
        face.profilePoints[33] = {100, 100};
        face.profilePoints[38] = {100, 110};
        face.profilePoints[43] = {80, 110};
        face.CalcMeasures();
        const CVector expected = open ? CVector(10, -10) * (1 / std::sqrt(200.0)) : CVector(0, -1);
        EXPECT_NEAR(face.measures.profileMouthDir.x, expected.x, 1e-12) << open;
        EXPECT_NEAR(face.measures.profileMouthDir.y, expected.y, 1e-12) << open;
    }
}

TEST(Measures, RefitAsProfileKeepsTheFrontalLists)
{
    CFace face;
    face.frontalPoints[53] = {50, 60};
    face.CalcMeasures();
    face.profile = 1;
    face.profilePoints[28] = {10, 10};
    face.CalcMeasures();
    ASSERT_EQ(face.measures.leftSkinSamples.size(), 14u);
    EXPECT_EQ(face.measures.leftSkinSamples[0], (LandmarkPoint{50, 60}));
    EXPECT_EQ(face.measures.profileSkinSamples[0], (LandmarkPoint{5, 5}));
}

TEST(Measures, CoincidingPointsGiveNoNotANumber)
{
    for (const int layout : {0, 1}) {
        CFace face;
        face.profile = layout;
        face.CalcMeasures();
        const FACE_MEASURES& m = face.measures;
        for (const CVector& v : {m.upAxis, m.rightAxis, m.midlineDir, m.mouthDir, m.profileMouthDir}) {
            EXPECT_FALSE(std::isnan(v.x)) << layout;
            EXPECT_FALSE(std::isnan(v.y)) << layout;
        }
    }
}

} // namespace
