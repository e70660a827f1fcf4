// The face object: reset, scaled copies and moving the origin.
#include "face/face_model.h"

#include <cmath>

#include <gtest/gtest.h>

#include "foundation/wic_pixel_formats.h"
#include "tests/support/test_support.h"

namespace {

int HalfToEven(int v) { return static_cast<int>(std::nearbyint(v * 0.5)); }

void FillPoints(LandmarkPoint* points, int count, int x0, int y0)
{
    for (int k = 0; k < count; ++k)
        points[k] = {x0 + 3 * k, y0 + 2 * k};
}

TEST(FaceReset, KeepsTemplatesAndStatisticsButEmptiesRegionsAndThumbnail)
{
    CFace face;
    face.fitted = 1;
    face.profile = 1;
    face.mouthOpen = 1;
    face.side = 0;
    face.visibleParts = 1;
    FillPoints(face.frontalPoints, FRONTAL_SLOT_COUNT, 10, 20);
    face.frontalTemplate.midline = 0.7;
    face.profileTemplate.key = 0.5;
    face.skinToneStats[3] = 5;
    face.teethLevel = 9;
    face.onlyOneFace = 1;
    face.scale = 0.5;
    face.origin = {4, 5};
    face.measures.faceSize = 12;
    face.measures.leftSkinSamples.resize(14);
    ASSERT_TRUE(face.partRegions[PART_LIPS].Create(3, 4, 10, 10, 65535));
    face.contourRegions[13].x = 7;
    ASSERT_TRUE(face.healAreas[1].Create(0, 0, 4, 4, 1));
    ASSERT_TRUE(face.skinAvgImage1.New(8, 8, 3, 2));
    face.skinAvgOrigin = {3, 3};
    ASSERT_FALSE(Failed(face.thumbnail.Create(4, 4, GUID_WICPixelFormat32bppPBGRA)));

    face.Reset();
    EXPECT_EQ(face.fitted, 0);
    EXPECT_EQ(face.profile, 0);
    EXPECT_EQ(face.mouthOpen, 0);
    EXPECT_EQ(face.side, 1);
    EXPECT_EQ(face.visibleParts, 0xFFFF);
    EXPECT_EQ(face.frontalPoints[40], LandmarkPoint{});
    EXPECT_EQ(face.scale, 1.0);
    EXPECT_EQ(face.origin.x, 0);
    EXPECT_EQ(face.measures.faceSize, 0);
    EXPECT_TRUE(face.measures.leftSkinSamples.empty());
    EXPECT_FALSE(face.partRegions[PART_LIPS].IsValid());
    EXPECT_EQ(face.partRegions[PART_LIPS].x, 0);
    EXPECT_EQ(face.contourRegions[13].x, 0);
    EXPECT_FALSE(face.healAreas[1].IsValid());
    EXPECT_FALSE(face.skinAvgImage1.IsValid(false));
    EXPECT_EQ(face.skinAvgOrigin.x, 0);
    EXPECT_FALSE(face.thumbnail);
    // Kept.
    EXPECT_EQ(face.frontalTemplate.midline, 0.7);
    EXPECT_EQ(face.profileTemplate.key, 0.5);
    EXPECT_EQ(face.skinToneStats[3], 5);
    EXPECT_EQ(face.teethLevel, 9);
    EXPECT_EQ(face.onlyOneFace, 1);
}

TEST(FaceScale, ByExactlyOneOnlyResetsTheTargetKeepingItsFittedFlag)
{
    CFace source, target;
    source.fitted = 1;
    FillPoints(source.frontalPoints, FRONTAL_SLOT_COUNT, 100, 100);
    target.fitted = 1;
    target.scale = 0.25;
    FillPoints(target.frontalPoints, FRONTAL_SLOT_COUNT, 7, 7);
    testsupport::DebugCapture debug;
    CFace::Scale(source, target, 1.0);
    EXPECT_EQ(target.fitted, 1);
    EXPECT_EQ(target.scale, 1.0);
    for (const LandmarkPoint& p : target.frontalPoints)
        EXPECT_EQ(p, LandmarkPoint{});
    EXPECT_TRUE(debug.contains("[CFace::Scale] Time Cost: "));
}

TEST(FaceScale, RoundsHalvesToEvenAndLeavesTheSourceAlone)
{
    CFace source, target;
    source.fitted = 1;
    FillPoints(source.frontalPoints, FRONTAL_SLOT_COUNT, 100, 100);
    source.frontalPoints[10] = {101, 50};
    source.frontalPoints[11] = {103, 51};
    source.skinToneStats[11] = 3;
    ASSERT_TRUE(source.partRegions[PART_FACE].Create(40, 20, 10, 10, 65535));
    CFace::Scale(source, target, 0.5);
    EXPECT_EQ(target.frontalPoints[10], (LandmarkPoint{50, 25}));
    EXPECT_EQ(target.frontalPoints[11], (LandmarkPoint{52, 26}));
    EXPECT_EQ(target.scale, 0.5);
    EXPECT_EQ(target.fitted, 0); // the target's own flag
    EXPECT_EQ(target.skinToneStats[11], 3);
    ASSERT_TRUE(target.partRegions[PART_FACE].IsValid());
    EXPECT_EQ(target.partRegions[PART_FACE].x, 20);
    EXPECT_EQ(target.partRegions[PART_FACE].mask.width, 5);
    EXPECT_FALSE(target.partRegions[PART_LIPS].IsValid());
    EXPECT_GT(target.measures.faceSize, 0);
    EXPECT_EQ(source.frontalPoints[10], (LandmarkPoint{101, 50}));
}

TEST(FaceScale, ScalesFromTheOriginAndMovesTheCopyToTheScaledOrigin)
{
    CFace source, target;
    FillPoints(source.frontalPoints, FRONTAL_SLOT_COUNT, 100, 100);
    source.SetOrigin(40, 20);
    const LandmarkPoint before = source.frontalPoints[5];
    ASSERT_TRUE(source.partRegions[PART_FACE].Create(60, 40, 10, 10, 65535));
    source.contourRegions[0].x = 3; // empty: scaled into an empty target region
    ASSERT_TRUE(source.skinAvgImage1.New(10, 6, 3, 2));
    source.skinAvgOrigin = {50, 30};

    CFace::Scale(source, target, 0.5);
    EXPECT_EQ(target.origin.x, 20);
    EXPECT_EQ(target.origin.y, 10);
    EXPECT_EQ(source.origin.x, 40);
    EXPECT_EQ(source.origin.y, 20);
    EXPECT_EQ(source.frontalPoints[5], before);
    EXPECT_EQ(source.partRegions[PART_FACE].x, 60);
    // (p - origin) * f + f * origin.
    EXPECT_EQ(target.frontalPoints[5].x, HalfToEven(before.x - 40) + 20);
    EXPECT_EQ(target.partRegions[PART_FACE].x, 10 + 20);
    EXPECT_EQ(target.partRegions[PART_FACE].y, 10 + 10);
    EXPECT_EQ(target.contourRegions[0].x, 20); // emptied at (0, 0), then moved with the face
    EXPECT_FALSE(target.contourRegions[0].IsValid());
    EXPECT_EQ(target.skinAvgOrigin.x, 5 + 20);
    EXPECT_EQ(target.skinAvgOrigin.y, 5 + 10);
    EXPECT_EQ(target.skinAvgImage1.width, 5);
    EXPECT_EQ(target.skinAvgImage1.height, 3);
    EXPECT_FALSE(target.skinAvgImage2.IsValid(false));
}

TEST(FaceScale, ProfileFacesScaleTheirPointsInUse)
{
    const struct {
        int mouthOpen, moved;
    } cases[] = {{0, PROFILE_POINTS_MOUTH_CLOSED}, {1, PROFILE_POINTS_MOUTH_OPEN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mouthOpen);
        CFace source, target;
        source.profile = 1;
        source.mouthOpen = c.mouthOpen;
        FillPoints(source.profilePoints, PROFILE_SLOT_COUNT, 100, 200);
        CFace::Scale(source, target, 0.5);
        for (int k = 0; k < PROFILE_SLOT_COUNT; ++k) {
            const LandmarkPoint& p = source.profilePoints[k];
            const LandmarkPoint expected = k < c.moved ? LandmarkPoint{HalfToEven(p.x), HalfToEven(p.y)} : p;
            EXPECT_EQ(target.profilePoints[k], expected) << k;
        }
        source.SetOrigin(10, 10);
        for (int k = 0; k < PROFILE_SLOT_COUNT; ++k) {
            const LandmarkPoint p{100 + 3 * k, 200 + 2 * k};
            const LandmarkPoint expected = k < c.moved ? LandmarkPoint{p.x + 10, p.y + 10} : p;
            EXPECT_EQ(source.profilePoints[k], expected) << k;
        }
    }
}

TEST(FaceSetOrigin, ToTheCurrentOriginChangesNothing)
{
    CFace face;
    FillPoints(face.frontalPoints, FRONTAL_SLOT_COUNT, 100, 100);
    face.measures.faceSize = 123;
    face.SetOrigin(0, 0);
    EXPECT_EQ(face.measures.faceSize, 123);
    EXPECT_EQ(face.frontalPoints[0], (LandmarkPoint{100, 100}));
    face.SetOrigin(5, -5);
    EXPECT_NE(face.measures.faceSize, 123);
    EXPECT_EQ(face.frontalPoints[0], (LandmarkPoint{105, 95}));
}

TEST(FaceSetOrigin, MovesEveryRegionButEmptyPartSlots)
{
    CFace face;
    ASSERT_TRUE(face.partRegions[PART_CHEEKS].Create(10, 10, 4, 4, 65535));
    ASSERT_TRUE(face.healAreas[0].Create(1, 1, 4, 4, 65535));
    face.SetOrigin(7, 3);
    EXPECT_EQ(face.partRegions[PART_CHEEKS].x, 17);
    EXPECT_EQ(face.partRegions[PART_CHEEKS].y, 13);
    EXPECT_EQ(face.partRegions[PART_LIPS].x, 0);
    EXPECT_EQ(face.contourRegions[4].x, 7);
    EXPECT_EQ(face.contourRegions[4].y, 3);
    EXPECT_EQ(face.healAreas[0].x, 8);
    EXPECT_EQ(face.skinSampleRegions[2].x, 7);
    EXPECT_EQ(face.skinAvgOrigin.x, 7);
    EXPECT_EQ(face.origin.x, 7);
}

TEST(FacePointGroups, SetEveryPointToZero)
{
    LandmarkPoint frontal[FRONTAL_SLOT_COUNT], profile[PROFILE_SLOT_COUNT];
    FillPoints(frontal, FRONTAL_SLOT_COUNT, 1, 1);
    FillPoints(profile, PROFILE_SLOT_COUNT, 1, 1);
    CFace::InitFrontalPointGroups(frontal);
    CFace::InitProfilePointGroups(profile);
    for (const LandmarkPoint& p : frontal)
        EXPECT_EQ(p, LandmarkPoint{});
    for (const LandmarkPoint& p : profile)
        EXPECT_EQ(p, LandmarkPoint{});
}

} // namespace
