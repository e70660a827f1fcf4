// Eye-bag masks, their colour, and the nose sides.
#include <cmath>

#include <gtest/gtest.h>

#include "imageprocess/region_drawing.h"
#include "tests/face/part_regions_support.h"

namespace {

using facetest::IsMark;
using facetest::Mark;
using facetest::MaskAt;
using facetest::Moments;
using facetest::SameRegion;

class EyeBagNoseRegions : public facetest::FaceBuilderTest {
protected:
    // Darker towards the bottom, so that samples at different heights differ in colour.
    static CImageDataInfo GradientPhoto()
    {
        CImageDataInfo image = facetest::FlatImage16(1000, 1000, 0, 0, 0);
        for (std::int32_t y = 0; y < 1000; ++y)
            for (std::int32_t x = 0; x < 1000; ++x) {
                auto* p = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
                p[0] = static_cast<std::uint16_t>(30000 - 20 * y);
                p[1] = static_cast<std::uint16_t>(40000 - 20 * y);
                p[2] = static_cast<std::uint16_t>(60000 - 20 * y);
            }
        return image;
    }
    static void SetWholeSkin(CFace& face) { face.partRegions[PART_FACE].Create(0, 0, 1000, 1000, 65535); }
};

TEST_F(EyeBagNoseRegions, FrontalEyeBagsPerEyeTheirUnionsAndColours)
{
    CFace face;
    Fit(face);
    photo = GradientPhoto();
    SetWholeSkin(face);
    face.GenerateEyeBagRegions(photo);
    const struct {
        bool left;
        int bag, ring, heal;
    } eyes[] = {{true, PART_LEFT_EYE_BAG, PART_LEFT_EYE_BAG_RING, 0},
                {false, PART_RIGHT_EYE_BAG, PART_RIGHT_EYE_BAG_RING, 1}};
    for (const auto& e : eyes) {
        SCOPED_TRACE(e.left);
        CSelectedRegion bag, heal, ring;
        LandmarkPoint outline[11] = {};
        face.GenerateEyeBagAndCrowsFeet(bag, heal, ring, e.left, outline);
        EXPECT_TRUE(SameRegion(face.partRegions[e.bag], bag));
        EXPECT_TRUE(SameRegion(face.partRegions[e.ring], ring));
        EXPECT_TRUE(SameRegion(face.healAreas[e.heal], heal));
        // The colour under the bag is read at the lower outline's points 7 - 9.
        double colour[3], elsewhere[3];
        face.SampleEyeBagColor(colour, bag, photo, outline + 7);
        face.SampleEyeBagColor(elsewhere, bag, photo, outline);
        ASSERT_GT(std::abs(colour[0] - elsewhere[0]), 0.5);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(face.eyeBagStats[e.heal][i], colour[i]);
    }
    EXPECT_TRUE(facetest::IsUnionOf(face, PART_EYE_BAGS, PART_LEFT_EYE_BAG, PART_RIGHT_EYE_BAG));
    EXPECT_TRUE(facetest::IsUnionOf(face, PART_EYE_BAG_RINGS, PART_LEFT_EYE_BAG_RING, PART_RIGHT_EYE_BAG_RING));
}

TEST_F(EyeBagNoseRegions, AProfileFaceWritesOneEyeBagBelowItsEye)
{
    CFace face;
    facetest::FitProfile(face, photo = GradientPhoto(), 0);
    SetWholeSkin(face);
    for (int slot = PART_EYE_BAG_RINGS; slot <= PART_RIGHT_EYE_BAG; ++slot)
        Mark(face.partRegions[slot]);
    Mark(face.healAreas[0]);
    Mark(face.healAreas[1]);
    face.eyeBagStats[1][0] = -7;
    face.GenerateEyeBagRegions(photo);
    for (int slot : {PART_LEFT_EYE_BAG_RING, PART_RIGHT_EYE_BAG_RING, PART_LEFT_EYE_BAG, PART_RIGHT_EYE_BAG})
        EXPECT_TRUE(IsMark(face.partRegions[slot])) << slot;
    EXPECT_TRUE(IsMark(face.healAreas[1]));
    EXPECT_EQ(face.eyeBagStats[1][0], -7);
    EXPECT_GT(face.eyeBagStats[0][0], 0);

    const CSelectedRegion& bag = face.partRegions[PART_EYE_BAGS];
    const CSelectedRegion& ring = face.partRegions[PART_EYE_BAG_RINGS];
    const CSelectedRegion& heal = face.healAreas[0];
    ASSERT_TRUE(bag.IsValid() && ring.IsValid() && heal.IsValid());
    const LandmarkPoint* Q = face.profilePoints;
    const CVector up = face.measures.upAxis;
    const double S = face.measures.faceSize;
    const auto height = [&](double x, double y) { return (x - Q[15].x) * up.x + (y - Q[15].y) * up.y; };
    const facetest::MaskMoments h = Moments(heal), b = Moments(bag);
    EXPECT_LT(height(h.x, h.y), 0.0);
    EXPECT_LT(height(b.x, b.y), 0.0);
    EXPECT_LT(std::hypot(h.x - Q[15].x, h.y - Q[15].y), 1.5 * S);
    // The ring leaves the bag's core out and lies beside the eye, away from the nose tip.
    EXPECT_EQ(MaskAt(ring, static_cast<int>(h.x), static_cast<int>(h.y)), 0);
    const facetest::MaskMoments r = Moments(ring);
    EXPECT_LT((r.x - Q[15].x) * (Q[24].x - Q[15].x), 0.0);
}

TEST_F(EyeBagNoseRegions, AProfileFacingTheOtherWayMirrorsItsEyeBag)
{
    CFace face, mirrored;
    facetest::FitProfile(face, photo = GradientPhoto(), 0);
    SetWholeSkin(face);
    // The photo is 1000 wide: x becomes 999 - x.
    mirrored.profile = 1;
    mirrored.side = face.side == 0 ? 1 : 0;
    for (int k = 0; k < PROFILE_SLOT_COUNT; ++k)
        mirrored.profilePoints[k] = {999 - face.profilePoints[k].x, face.profilePoints[k].y};
    mirrored.CalcMeasures();
    SetWholeSkin(mirrored);
    face.GenerateEyeBagRegions(photo);
    mirrored.GenerateEyeBagRegions(photo);
    for (int slot : {PART_EYE_BAG_RINGS, PART_EYE_BAGS}) {
        const facetest::MaskMoments a = Moments(face.partRegions[slot]), b = Moments(mirrored.partRegions[slot]);
        ASSERT_GT(a.sum, 0) << slot;
        EXPECT_NEAR(b.sum / a.sum, 1.0, 0.02) << slot;
        EXPECT_NEAR(b.x, 999 - a.x, 1.0) << slot;
        EXPECT_NEAR(b.y, a.y, 1.0) << slot;
    }
}

TEST_F(EyeBagNoseRegions, WithoutSkinTheEyeBagsAreEmpty)
{
    for (const int profile : {0, 1}) {
        SCOPED_TRACE(profile);
        CFace face;
        if (profile)
            facetest::FitProfile(face, photo = facetest::FlatImage16(1000, 1000, 52000, 40000, 33000), 0);
        else
            Fit(face);
        face.skinToneStats[6] = 61;
        for (int slot = PART_EYE_BAG_RINGS; slot <= PART_RIGHT_EYE_BAG; ++slot)
            Mark(face.partRegions[slot]);
        Mark(face.healAreas[0]);
        Mark(face.healAreas[1]);
        face.GenerateEyeBagRegions(photo);
        for (int slot : {PART_EYE_BAG_RINGS, PART_EYE_BAGS})
            EXPECT_FALSE(face.partRegions[slot].IsValid()) << slot;
        EXPECT_FALSE(face.healAreas[0].IsValid());
        // Nothing to sample: the bright skin tone stands in.
        EXPECT_EQ(face.eyeBagStats[0][0], 61);
    }
}

TEST_F(EyeBagNoseRegions, NoseSidesAreTwoUnequalWedgesOrABandAndAWedge)
{
    const CImageDataInfo image = facetest::FlatImage16(300, 300, 30000, 30000, 30000);
    // Frontal: the left wedge reaches a third of the way to the tip, the right one half way.
    CFace frontal;
    frontal.measures.faceSize = 10;
    frontal.frontalPoints[53] = {100, 100};
    frontal.frontalPoints[56] = {70, 130};
    frontal.frontalPoints[57] = {100, 140};
    frontal.frontalPoints[58] = {130, 130};
    Mark(frontal.partRegions[PART_NOSE_SIDES]);
    frontal.GenerateNoseRegion(image);
    const POINT left[3] = {{70, 130}, {80, 120}, {100, 140}};
    const POINT right[3] = {{130, 130}, {115, 115}, {100, 140}};
    CSelectedRegion wedges[2], expected;
    ASSERT_TRUE(ImageProcess::GenerateRegionFromPolygon(wedges[0], left, 3));
    ASSERT_TRUE(ImageProcess::GenerateRegionFromPolygon(wedges[1], right, 3));
    const CSelectedRegion* both[2] = {&wedges[0], &wedges[1]};
    expected.CombineRegions(both, 2, CSelectedRegion::COMBINE_SUM);
    expected.FastGaussianBlur(5, true);
    EXPECT_TRUE(SameRegion(frontal.partRegions[PART_NOSE_SIDES], expected));

    // Profile: the nostril outline stroked at half the distance Q30 - Q31 and feathered by
    // the whole distance; the face sits at the photo's corner, so the result is clipped.
    CFace profile;
    profile.profile = 1;
    LandmarkPoint* Q = profile.profilePoints;
    Q[24] = {40, 10};
    Q[28] = {30, 2};
    Q[29] = {28, 10};
    Q[30] = {20, 16};
    Q[31] = {10, 16};
    Q[32] = {5, 12};
    profile.GenerateNoseRegion(image);
    CSelectedRegion band, wedge;
    ASSERT_TRUE(CFace::GenerateCurveRegion(band, Q + 28, 5.0));
    const LandmarkPoint corners[3] = {{20, 16}, {34, 10}, {5, 12}};
    ASSERT_TRUE(CFace::GenerateRegionFromClosedCurve(wedge, corners, 3));
    const CSelectedRegion* parts[2] = {&band, &wedge};
    expected.CombineRegions(parts, 2, CSelectedRegion::COMBINE_SUM);
    expected.FastGaussianBlur(10, true);
    expected.ClipTo(300, 300);
    EXPECT_EQ(profile.partRegions[PART_NOSE_SIDES].GetRect().left, 0);
    EXPECT_TRUE(SameRegion(profile.partRegions[PART_NOSE_SIDES], expected));
}

} // namespace
