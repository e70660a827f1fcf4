// The cheek region: its outline points, the cut to the skin region, the profile cheek, and the
// cheeks (with the contour shading) on a real portrait.
#include <cmath>

#include <gtest/gtest.h>

#include "face/face_cheek_region.h"
#include "tests/face/astronaut_face.h"
#include "tests/face/region_checks.h"

namespace {

using facetest::MaskAt;

class CheekRegion : public facetest::FaceBuilderTest {};

TEST_F(CheekRegion, OutlineMidpointsAndThePushedOutCornerTruncateTowardsZero)
{
    struct Case {
        LandmarkPoint q0, X, far;
        LandmarkPoint m1, m3, m5;
    };
    const Case cases[] = {
        {{90, 150}, {100, 200}, {60, 140}, {95, 175}, {77, 175}, {75, 145}},
        // Negative coordinates truncate towards zero, not downwards.
        {{-3, -5}, {0, 0}, {-6, -2}, {-1, -2}, {-3, 0}, {-4, -3}},
    };
    for (const Case& c : cases) {
        LandmarkPoint outline[6];
        cheek::Outline(c.q0, c.X, c.far, outline);
        const LandmarkPoint expected[6] = {c.q0, c.m1, c.X, c.m3, c.far, c.m5};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(outline[i], expected[i]) << c.q0.x << " point " << i;
    }
}

TEST_F(CheekRegion, FrontalCheeksMeetTheMouthLineBelowTheOuterEyeCorners)
{
    CFace face;
    Fit(face);
    const LandmarkPoint* P = face.frontalPoints;
    ASSERT_EQ(P[61].y, P[62].y);
    for (bool left : {true, false}) {
        LandmarkPoint outline[6];
        ASSERT_TRUE(cheek::FrontalOutline(face, left, outline));
        const LandmarkPoint& corner = P[left ? 35 : 41];
        EXPECT_EQ(outline[2], (LandmarkPoint{corner.x, P[61].y})) << left;
        const LandmarkPoint& contour = P[left ? 2 : 16];
        EXPECT_EQ(outline[4], (LandmarkPoint{(contour.x + corner.x) / 2, (contour.y + corner.y) / 2})) << left;
    }
}

TEST_F(CheekRegion, IsCutToTheSkinRegionAndEmptyWithoutIt)
{
    CFace face;
    Fit(face);
    const LandmarkPoint* P = face.frontalPoints;
    // Skin over the left half of the face only.
    face.partRegions[PART_FACE] = facetest::SoftEllipse(300, 300, P[53].x - 300, 700, 5);
    face.GenerateCheekRegion();
    const CSelectedRegion& cheeks = face.partRegions[PART_CHEEKS];
    ASSERT_TRUE(cheeks.IsValid());
    EXPECT_TRUE(facetest::WithinRegion(cheeks, face.partRegions[PART_FACE]));
    for (bool left : {true, false}) {
        LandmarkPoint outline[6];
        ASSERT_TRUE(cheek::FrontalOutline(face, left, outline));
        const std::uint16_t core = MaskAt(cheeks, (outline[0].x + outline[2].x + outline[4].x) / 3,
                                          (outline[0].y + outline[2].y + outline[4].y) / 3);
        if (left) {
            EXPECT_GT(core, 30000);
        } else {
            EXPECT_EQ(core, 0);
        }
    }

    face.partRegions[PART_FACE].Clear();
    face.GenerateCheekRegion();
    EXPECT_FALSE(cheeks.IsValid());
}

TEST_F(CheekRegion, MouthCornersAboveEachOtherLeaveTheCheeksEmpty)
{
    CFace face;
    Fit(face);
    ASSERT_TRUE(face.partRegions[PART_FACE].Create(0, 0, 1000, 1000, 65535));
    face.GenerateCheekRegion();
    ASSERT_TRUE(face.partRegions[PART_CHEEKS].IsValid());
    face.frontalPoints[62] = {face.frontalPoints[61].x, face.frontalPoints[61].y + 30};
    LandmarkPoint outline[6];
    EXPECT_FALSE(cheek::FrontalOutline(face, true, outline));
    EXPECT_FALSE(cheek::FrontalOutline(face, false, outline));
    face.GenerateCheekRegion();
    EXPECT_FALSE(face.partRegions[PART_CHEEKS].IsValid()); // the old cheeks are gone too
}

TEST_F(CheekRegion, AProfileCheekReachesTwiceTheFaceSizeBeyondTheEyeAndIgnoresTheSkin)
{
    CFace face;
    face.fitted = 1;
    face.profile = 1;
    LandmarkPoint* Q = face.profilePoints;
    Q[4] = {300, 500};  // chin
    Q[25] = {300, 300}; // nose bridge: face size 40, upright
    Q[15] = {280, 330}; // eye corner
    Q[16] = {295, 332};
    Q[18] = {300, 330};
    Q[33] = {290, 440}; // mouth corner
    face.CalcMeasures();
    ASSERT_DOUBLE_EQ(face.measures.faceSize, 40.0);
    LandmarkPoint outline[6];
    ASSERT_TRUE(cheek::ProfileOutline(face, outline));
    EXPECT_EQ(outline[0], (LandmarkPoint{293, 368}));
    EXPECT_EQ(outline[2], (LandmarkPoint{280, 440})); // below the eye corner, level with the mouth
    EXPECT_EQ(outline[4], (LandmarkPoint{200, 330})); // 2 × 40 away from Q18
    face.GenerateCheekRegion();
    EXPECT_GT(MaskAt(face.partRegions[PART_CHEEKS], 260, 380), 30000);

    face.profilePoints[18] = face.profilePoints[15];
    EXPECT_FALSE(cheek::ProfileOutline(face, outline));
    face.GenerateCheekRegion();
    EXPECT_FALSE(face.partRegions[PART_CHEEKS].IsValid());
}

TEST_F(CheekRegion, TheAstronautsCheeksAndShadingLieOnHerFace)
{
    CImageDataInfo image;
    CFace face;
    ASSERT_NO_FATAL_FAILURE(facetest::FitAstronaut(image, face));
    // The skin-restrict area (inside the jaw, up over the forehead) stands in for the skin.
    ASSERT_TRUE(face.GenerateSkinRestrictRegion(face.partRegions[PART_FACE], image));
    face.GenerateCheekRegion();
    face.GenerateFaceContourRegions();

    const LandmarkPoint* P = face.frontalPoints;
    const FACE_MEASURES& m = face.measures;
    const CSelectedRegion& cheeks = face.partRegions[PART_CHEEKS];
    ASSERT_TRUE(cheeks.IsValid());
    // Each cheek's core is fully covered: below the outer eye corner, above the mouth corner.
    for (bool left : {true, false}) {
        const LandmarkPoint& eye = P[left ? 35 : 41];
        const LandmarkPoint& mouth = P[left ? 61 : 62];
        const LandmarkPoint core{(2 * eye.x + mouth.x) / 3, (eye.y + 2 * mouth.y) / 3};
        EXPECT_GT(MaskAt(cheeks, core.x, core.y), 40000) << left;
    }
    // Not between the eyes, on the pupils, on the lips or on the chin.
    const LandmarkPoint between{(P[36].x + P[42].x) / 2, (P[36].y + P[42].y) / 2};
    for (const LandmarkPoint& off : {between, P[47], P[50], P[9], P[65], P[80]})
        EXPECT_LT(MaskAt(cheeks, off.x, off.y), 16384) << off.x << "," << off.y;
    // Centred across the face and below the eyes: one cheek on either side.
    const CVector centre = facetest::RegionCentre(cheeks);
    const CVector eyes{(P[35].x + P[41].x) / 2.0, (P[35].y + P[41].y) / 2.0};
    EXPECT_LT(std::abs((centre - eyes).x * m.rightAxis.x + (centre - eyes).y * m.rightAxis.y), m.faceSize);
    EXPECT_LT((centre - eyes).x * m.upAxis.x + (centre - eyes).y * m.upAxis.y, 0.0);

    for (int j = 0; j < FACE_CONTOUR_REGION_COUNT; ++j) {
        EXPECT_TRUE(face.contourRegions[j].IsValid()) << j;
        EXPECT_TRUE(facetest::WithinRegion(face.contourRegions[j], face.partRegions[PART_FACE])) << j;
    }
}

} // namespace
