// A face from one detection's points.
#include <cmath>

#include <gtest/gtest.h>

#include "face/face_model.h"
#include "imageprocess/color_profile.h"
#include "tests/face/synthetic_face.h"

namespace {

using facetest::DetectionLayout;
using facetest::MakeDetection;

class FitFromDetection : public testing::Test {
protected:
    void SetUp() override
    {
        ImageProcess::ColorProfile::Initialize();
        ASSERT_TRUE(photo.New(1000, 1000, 3, 1));
    }
    CImageDataInfo photo;
};

TEST_F(FitFromDetection, PlacesTheDetectorPointsAndTheIrisEdges)
{
    CFace face;
    const std::vector<LandmarkPoint> points = MakeDetection({});
    ASSERT_EQ(face.InitFromLandmarks(points, photo), 1);
    EXPECT_EQ(face.fitted, 1);
    EXPECT_EQ(face.profile, 0);
    for (int k = 0; k < DETECTOR_POINT_COUNT; ++k) {
        const int slot = FrontalSlotOfDetectorPoint(k);
        if (slot >= 0) {
            EXPECT_EQ(face.frontalPoints[slot], points[k]) << "detector point " << k;
        }
    }
    // Ring diameters 20, 22, 18, 21: radius 11, along the centre template's iris offsets.
    const LandmarkPoint left = face.frontalPoints[47], right = face.frontalPoints[50];
    EXPECT_EQ(face.frontalPoints[48], (LandmarkPoint{left.x + 11, left.y}));
    EXPECT_EQ(face.frontalPoints[49], (LandmarkPoint{left.x, left.y - 11}));
    EXPECT_EQ(face.frontalPoints[51], (LandmarkPoint{right.x - 11, right.y}));
    EXPECT_EQ(face.frontalPoints[52], (LandmarkPoint{right.x, right.y - 11}));
    EXPECT_EQ(face.side, 0);
    EXPECT_NEAR(face.frontalTemplate.keyTurn, 0, 1e-12);
    EXPECT_NEAR(face.frontalTemplate.keyVertical, 0, 1e-3);
    EXPECT_EQ(face.measures.rightAxis.x, 1);
    EXPECT_EQ(face.measures.upAxis.y, -1);
    EXPECT_GT(face.measures.faceSize, 0);
    EXPECT_TRUE(face.thumbnail);
}

TEST_F(FitFromDetection, SideFollowsTheTurn)
{
    const struct {
        int noseX;
        double turn;
        int side;
    } cases[] = {{500, 0, 0}, {400, -1, 1}, {350, -0.5, 1}, {600, 1, 0}, {450, -0.5, 1}, {700, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noseX);
        DetectionLayout layout;
        layout.nose.x = c.noseX;
        CFace face;
        ASSERT_EQ(face.InitFromLandmarks(MakeDetection(layout), photo), 1);
        EXPECT_EQ(face.side, c.side);
        // At the ring's side keys the blend may move the pose onto the ring's edge.
        if (c.turn > -1 && c.turn < 1) {
            EXPECT_NEAR(face.frontalTemplate.keyTurn, c.turn, 1e-12);
        } else {
            EXPECT_EQ(face.frontalTemplate.keyTurn < 0, c.turn < 0);
        }
    }
}

TEST_F(FitFromDetection, MouthOpensBeyondATenthOfTheFaceScale)
{
    // S = 200 × 0.281368821 = 56.27 at the centre pose: 0.1 S = 5.63.
    const struct {
        int gap;
        int open;
    } cases[] = {{0, 0}, {5, 0}, {6, 1}, {30, 1}};
    for (const auto& c : cases) {
        DetectionLayout layout;
        layout.lipGap = c.gap;
        CFace face;
        ASSERT_EQ(face.InitFromLandmarks(MakeDetection(layout), photo), 1);
        EXPECT_EQ(face.mouthOpen, c.open) << c.gap;
    }
}

TEST_F(FitFromDetection, RefusesWhatCannotBeAFace)
{
    std::vector<LandmarkPoint> tooFew = MakeDetection({});
    tooFew.pop_back();
    DetectionLayout sameCorners;
    sameCorners.rightOuter = sameCorners.leftOuter;
    const std::vector<LandmarkPoint> profile(3, LandmarkPoint{10, 10});
    CImageDataInfo noPhoto;
    const struct {
        const char* what;
        std::vector<LandmarkPoint> points;
        const CImageDataInfo* image;
    } cases[] = {
        {"86 points", tooFew, &photo},
        {"coinciding outer eye corners", MakeDetection(sameCorners), &photo},
        {"a profile detection", profile, &photo},
        {"no points", {}, &photo},
        {"an invalid image", MakeDetection({}), &noPhoto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFace face;
        face.frontalPoints[3] = {7, 7};
        face.mouthOpen = 1;
        EXPECT_EQ(face.InitFromLandmarks(c.points, *c.image), 0);
        EXPECT_EQ(face.fitted, 0);
        EXPECT_EQ(face.profile, 0);
        EXPECT_EQ(face.mouthOpen, 1);
        EXPECT_EQ(face.frontalPoints[3], (LandmarkPoint{7, 7}));
        EXPECT_FALSE(face.thumbnail);
    }
}

TEST(MapDetectorLandmarks, RadiusIsHalfTheLargestRingDiameter)
{
    DetectionLayout layout;
    const struct {
        int d[4];
        double radius;
    } cases[] = {{{20, 22, 18, 21}, 11}, {{0, 0, 0, 0}, 0}, {{9, 3, 4, 5}, 4.5}};
    for (const auto& c : cases) {
        for (int k = 0; k < 4; ++k)
            layout.ringDiameters[k] = c.d[k];
        LandmarkPoint slots[FRONTAL_SLOT_COUNT];
        slots[48] = {-5, -5};
        double radius = -1;
        MapDetectorLandmarks(slots, radius, MakeDetection(layout));
        EXPECT_EQ(radius, c.radius);
        EXPECT_EQ(slots[48], (LandmarkPoint{-5, -5})); // iris edge slots are the fit's to compute
    }
}

} // namespace
