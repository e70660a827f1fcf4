// The skin region: its colour ranges, the face area and body skin, the parts it loses, profile
// faces, and what a build writes.
#include <cmath>

#include <gtest/gtest.h>

#include "face/face_detection.h"
#include "face/face_rounding.h"
#include "face/face_skin_region.h"
#include "tests/face/part_regions_support.h"

namespace {

using facetest::FlatImage16;
using facetest::MaskAt;

int progressCalls = 0;
void CountProgress() { ++progressCalls; }

class SkinRegion : public facetest::FaceBuilderTest {
protected:
    // A face seen from the side on a skin-coloured photo, facing right or (mirrored) left.
    void FitProfile(CFace& face, bool facingLeft, std::int32_t mouthOpen)
    {
        if (!photo.IsValid())
            photo = FlatImage16(300, 300, 52000, 40000, 33000);
        // Eye, nose bridge, nose tip, mouth corner, lip front, chin.
        LandmarkPoint keys[6] = {{120, 100}, {150, 90}, {185, 140}, {140, 185}, {165, 185}, {150, 240}};
        if (facingLeft)
            for (LandmarkPoint& k : keys)
                k.x = 299 - k.x;
        ForgetNivraLibraryForTesting();
        FACE_DETECT_SCALE scale;
        face.InitFromKeyPoints(1, mouthOpen, keys, 6, photo, scale);
        ASSERT_EQ(face.fitted, 1);
        ASSERT_EQ(face.side, facingLeft ? 1 : 0);
    }
};

TEST(SkinTestBox, ScalesTheBoxAndAddsTheTolerances)
{
    EXPECT_DOUBLE_EQ(SKIN_TEST_SCALES[0], 163.835);
    EXPECT_EQ(SKIN_TEST_SCALES[1], 5898);
    EXPECT_EQ(SKIN_TEST_SCALES[2], 492);
    EXPECT_EQ(SKIN_TEST_SCALES[3], 983);
    const double box[6] = {40, 60, -2.5, 4, 10, 20};
    SKIN_COLOR_RANGE r;
    MakeSkinTestBox(SKIN_TEST_SCALES, r, box);
    const std::int32_t got[19] = {r.lLow,      r.lHigh,      r.uLow,      r.uHigh,      r.vLow,      r.vHigh,
                                  r.lRise,     r.lFall,      r.uRise,     r.uFall,      r.vRise,     r.vFall,
                                  r.lOuterLow, r.lOuterHigh, r.uOuterLow, r.uOuterHigh, r.vOuterLow, r.vOuterHigh,
                                  r.maskValue};
    const std::int32_t expected[19] = {26214, 39321, -410, 655,   1638,  3277,  5898,  5898,  492,  492,
                                       983,   983,   20316, 45219, -902,  1147,  655,   4260,  65535};
    for (int k = 0; k < 19; ++k)
        EXPECT_EQ(got[k], expected[k]) << "field " << k + 1;

    // 4.5 L* below the box's lightest end is half way up the ramp.
    const std::int32_t L = static_cast<std::int32_t>(std::lround((40 - 4.5) * 655.35));
    const std::uint32_t rating = SkinRangeMembership(L, r.lOuterLow, r.lLow, r.lHigh, r.lOuterHigh, r.lRise, r.lFall);
    EXPECT_NEAR(rating / 65535.0, 0.5, 0.001);
}

TEST_F(SkinRegion, BodySkinJoinsOnlyWhenThePhotoHasOneFace)
{
    for (const std::int32_t onlyOne : {0, 1}) {
        SCOPED_TRACE(onlyOne);
        CFace face;
        Fit(face);
        face.GenerateFaceRegion(nullptr, photo, onlyOne, nullptr);
        const CSelectedRegion& skin = face.partRegions[PART_FACE];
        ASSERT_TRUE(skin.IsValid());
        EXPECT_EQ(face.onlyOneFace, onlyOne);
        EXPECT_GT(MaskAt(skin, 430, 600), 60000); // cheek
        EXPECT_GT(MaskAt(skin, 500, 250), 60000); // forehead
        EXPECT_LT(MaskAt(skin, 420, 400), 20000); // the left eye and what surrounds it
        EXPECT_LT(MaskAt(skin, 580, 400), 20000);
        // The neck, well below the chin, is skin-coloured too.
        if (onlyOne)
            EXPECT_GT(MaskAt(skin, 500, 980), 60000);
        else
            EXPECT_EQ(MaskAt(skin, 500, 980), 0);
        EXPECT_EQ(face.faceRegionRect.x, skin.x);
        EXPECT_EQ(face.faceRegionRect.y, skin.y);
        EXPECT_EQ(face.faceRegionRect.width, skin.mask.width);
        EXPECT_EQ(face.faceRegionRect.height, skin.mask.height);
        EXPECT_GT(face.skinToneStats[9], 25.0);
    }
}

TEST_F(SkinRegion, AFaceAreaOutsideThePhotoGivesOneZeroPixelAtTheFacesCorner)
{
    CFace face;
    Fit(face);
    // The face lies right of x = 360: a 300 × 300 photo holds none of it.
    const CImageDataInfo small = FlatImage16(300, 300, 52000, 40000, 33000);
    face.partRegions[PART_FACE].Create(0, 0, 10, 10, 65535);
    face.GenerateFaceRegion(nullptr, small, 0, nullptr);
    const POINTS_RECT box = CalcPointsBoundingRect(face.frontalPoints, FRONTAL_SLOT_COUNT, 0);
    const CSelectedRegion& skin = face.partRegions[PART_FACE];
    ASSERT_TRUE(skin.IsValid());
    EXPECT_EQ(skin.GetRect(), (IntRect{box.left, box.top, box.left + 1, box.top + 1}));
    EXPECT_EQ(MaskAt(skin, box.left, box.top), 0);
    EXPECT_EQ(face.faceRegionRect.width, 1);
    EXPECT_EQ(face.faceRegionRect.x, box.left);
}

TEST_F(SkinRegion, TheFacesPartsAreCutOutAndATargetLeavesSlotZeroAlone)
{
    CFace face;
    Fit(face);
    // Blocks on the cheeks and chin stand in for the parts' regions.
    const struct {
        int slot;
        LandmarkPoint at;
        bool cutClosed;
        bool cutOpen;
    } parts[] = {{PART_EYEBROWS, {420, 560}, true, true},
                 {PART_EYES, {580, 560}, true, true},
                 {PART_NOSE_SIDES, {420, 640}, true, true},
                 {PART_LIPS, {580, 640}, true, false}}; // an open mouth cuts out its own outline
    for (const auto& part : parts)
        ASSERT_TRUE(face.partRegions[part.slot].Create(part.at.x - 5, part.at.y - 5, 11, 11, 65535));
    for (const std::int32_t open : {0, 1}) {
        SCOPED_TRACE(open);
        face.mouthOpen = open;
        face.GenerateFaceRegion(nullptr, photo, 0, nullptr);
        for (const auto& part : parts) {
            const bool cut = open ? part.cutOpen : part.cutClosed;
            EXPECT_EQ(MaskAt(face.partRegions[PART_FACE], part.at.x, part.at.y) == 0, cut) << part.slot;
        }
    }
    // An empty part slot (hidden eyebrows) cuts nothing.
    face.partRegions[PART_EYEBROWS].Clear();
    face.GenerateFaceRegion(nullptr, photo, 0, nullptr);
    EXPECT_GT(MaskAt(face.partRegions[PART_FACE], 420, 560), 60000);

    // Into a target: slot 0 and its rectangle stay; the target gains the neck.
    const IntRect before = face.partRegions[PART_FACE].GetRect();
    CSelectedRegion target;
    target.Create(1, 2, 3, 4, 5);
    face.GenerateFaceRegion(&target, photo, 1, nullptr);
    EXPECT_EQ(face.partRegions[PART_FACE].GetRect(), before);
    EXPECT_EQ(face.faceRegionRect.x, before.left);
    EXPECT_EQ(face.faceRegionRect.height, before.Height());
    EXPECT_GT(MaskAt(target, 500, 980), 60000);
    EXPECT_EQ(MaskAt(face.partRegions[PART_FACE], 500, 980), 0);
}

TEST_F(SkinRegion, ProgressIsCalledThreeTimesForAFrontalFaceAndFourForAProfile)
{
    CFace frontal;
    Fit(frontal);
    progressCalls = 0;
    frontal.GenerateFaceRegion(nullptr, photo, 1, CountProgress);
    EXPECT_EQ(progressCalls, 3);

    photo.Empty();
    CFace profile;
    FitProfile(profile, false, 0);
    progressCalls = 0;
    profile.GenerateFaceRegion(nullptr, photo, 0, CountProgress);
    EXPECT_EQ(progressCalls, 4);
    profile.GenerateFaceRegion(nullptr, photo, 0, nullptr); // no callback: nothing to call
}

TEST_F(SkinRegion, AProfileCoversTheCheekBehindTheJawLineFacingEitherWay)
{
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left);
        CFace face;
        FitProfile(face, left, 0);
        face.GenerateFaceRegion(nullptr, photo, 0, nullptr);
        const CSelectedRegion& skin = face.partRegions[PART_FACE];
        ASSERT_TRUE(skin.IsValid());
        const LandmarkPoint* Q = face.profilePoints;
        const double S = face.measures.faceSize;
        const double back = left ? 1.0 : -1.0;
        // Half way from the forehead to the jaw's end, pushed towards the back of the head.
        const CVector top = ToVector(Q[25]) + 2.0 * (ToVector(Q[0]) - ToVector(Q[1]));
        const CVector middle = (top + ToVector(Q[6])) * 0.5;
        const double reach = 0.25 * (top - ToVector(Q[6])).Length();
        EXPECT_GT(MaskAt(skin, static_cast<int>(middle.x + back * reach), static_cast<int>(middle.y)), 60000);
        // The eye is cut out; the nose and its sides are not.
        const CVector eye = (ToVector(Q[15]) + ToVector(Q[16])) * 0.5;
        EXPECT_LT(MaskAt(skin, static_cast<int>(eye.x), static_cast<int>(eye.y)), 30000);
        // Nothing in front of the face.
        EXPECT_EQ(MaskAt(skin, static_cast<int>(Q[24].x - back * 2 * S), Q[24].y), 0);
    }
}

TEST_F(SkinRegion, AProfileOutlineFollowsTheMouthPointsOfItsMouthState)
{
    // Moving a mouth point the outline of that mouth state does not use changes nothing.
    const struct {
        std::int32_t open;
        int slot;
        bool changes;
    } cases[] = {{0, 37, false}, {0, 44, false}, {0, 45, false}, {0, 41, true}, {0, 38, true},
                 {1, 41, false}, {1, 37, true},  {1, 44, true},  {1, 45, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << " slot " << c.slot);
        CFace face;
        FitProfile(face, false, c.open);
        // With the mouth closed the mouth cut-out is the lips' slot, left empty here.
        face.GenerateFaceRegion(nullptr, photo, 0, nullptr);
        CSelectedRegion before;
        before.x = face.partRegions[PART_FACE].x;
        before.y = face.partRegions[PART_FACE].y;
        before.mask = face.partRegions[PART_FACE].mask;
        face.profilePoints[c.slot].x += 25;
        face.profilePoints[c.slot].y += 10;
        face.CalcMeasures();
        face.GenerateFaceRegion(nullptr, photo, 0, nullptr);
        EXPECT_EQ(!facetest::SameRegion(before, face.partRegions[PART_FACE]), c.changes);
    }
}

} // namespace
