// The part-mask builders together: a failed drawing leaves empty slots, and on a real
// portrait every mask lies on its feature.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "tests/face/astronaut_face.h"
#include "tests/face/part_regions_support.h"
#include "tests/face/test_photos.h"
#include "tests/support/test_support.h"

namespace {

using facetest::Mark;
using facetest::MaskAt;
using facetest::Moments;

class PartRegions : public facetest::FaceBuilderTest {};

TEST_F(PartRegions, ABuilderWhoseDrawingFailsLeavesItsSlotsEmpty)
{
    // One point of each outline thrown so far away that no canvas can hold the shape.
    const struct {
        const char* what;
        std::function<void(CFace&, const CImageDataInfo&)> build;
        std::vector<int> moved;
        std::vector<int> slots;
    } cases[] = {
        {"eyebrows", [](CFace& f, const CImageDataInfo& i) { f.GenerateEyebrowRegions(i); }, {19, 27},
         {PART_EYEBROWS, PART_LEFT_EYEBROW, PART_RIGHT_EYEBROW}},
        {"eyes", [](CFace& f, const CImageDataInfo& i) { f.GenerateEyeRegions(i); }, {35, 41},
         {PART_EYES, PART_LEFT_EYE, PART_RIGHT_EYE, PART_IRISES, PART_LEFT_IRIS, PART_RIGHT_IRIS, PART_EYE_WHITES,
          PART_LEFT_EYE_WHITE, PART_RIGHT_EYE_WHITE}},
        {"eye bags", [](CFace& f, const CImageDataInfo& i) { f.GenerateEyeBagRegions(i); }, {35, 41},
         {PART_EYE_BAG_RINGS, PART_LEFT_EYE_BAG_RING, PART_RIGHT_EYE_BAG_RING, PART_EYE_BAGS, PART_LEFT_EYE_BAG,
          PART_RIGHT_EYE_BAG}},
        {"nose", [](CFace& f, const CImageDataInfo& i) { f.GenerateNoseRegion(i); }, {56}, {PART_NOSE_SIDES}},
        {"mouth", [](CFace& f, const CImageDataInfo& i) { f.GenerateMouthRegions(i); }, {61}, {PART_LIPS, PART_TEETH}},
    };
    facetest::DetectionLayout open;
    open.lipGap = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFace face;
        Fit(face, open);
        face.partRegions[PART_FACE].Create(0, 0, 1000, 1000, 65535);
        for (int slot = PART_CHEEKS; slot < FACE_PART_REGION_COUNT; ++slot)
            Mark(face.partRegions[slot]);
        Mark(face.healAreas[0]);
        Mark(face.healAreas[1]);
        for (int k : c.moved)
            face.frontalPoints[k] = {200000, 200000};
        c.build(face, photo);
        for (int slot : c.slots)
            EXPECT_FALSE(face.partRegions[slot].IsValid()) << slot;
        if (c.slots.front() == PART_EYE_BAG_RINGS) {
            EXPECT_FALSE(face.healAreas[0].IsValid());
            EXPECT_FALSE(face.healAreas[1].IsValid());
        }
    }
}

TEST_F(PartRegions, OnTheAstronautEveryMaskLiesOnItsFeature)
{
    CImageDataInfo image;
    CFace face;
    ASSERT_NO_FATAL_FAILURE(facetest::FitAstronaut(image, face));
    face.GenerateEyebrowRegions(image);
    face.GenerateEyeRegions(image);
    face.GenerateNoseRegion(image);
    face.GenerateMouthRegions(image);
    // The skin-restrict area stands in for the skin region the eye bags are limited to.
    ASSERT_TRUE(face.GenerateSkinRestrictRegion(face.partRegions[PART_FACE], image));
    face.GenerateEyeBagRegions(image);

    const LandmarkPoint* P = face.frontalPoints;
    const double S = face.measures.faceSize;
    const auto mean = [&](std::initializer_list<int> indices) {
        CVector sum;
        for (int k : indices)
            sum = sum + CVector(P[k].x, P[k].y);
        return sum * (1.0 / static_cast<double>(indices.size()));
    };
    const struct {
        int slot;
        CVector centre; // where the mask's weighted centre belongs
        double within;  // in face sizes
    } features[] = {
        {PART_LEFT_EYEBROW, mean({19, 20, 21, 22, 23, 24, 25, 26}), 0.15},
        {PART_RIGHT_EYEBROW, mean({27, 28, 29, 30, 31, 32, 33, 34}), 0.15},
        {PART_LEFT_EYE, mean({35, 36, 37, 38, 39, 40}), 0.1},
        {PART_RIGHT_EYE, mean({41, 42, 43, 44, 45, 46}), 0.1},
        {PART_LEFT_IRIS, mean({47}), 0.1},
        {PART_RIGHT_IRIS, mean({50}), 0.1},
        {PART_NOSE_SIDES, mean({53, 56, 57, 58}), 0.3},
        {PART_LIPS, mean({61, 62, 63, 64, 65, 66, 67, 78, 79, 80, 81, 82}), 0.15},
    };
    for (const auto& f : features) {
        SCOPED_TRACE(f.slot);
        const CSelectedRegion& region = face.partRegions[f.slot];
        ASSERT_TRUE(region.IsValid());
        const IntRect box = region.GetRect();
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= image.width && box.bottom <= image.height);
        const facetest::MaskMoments m = Moments(region);
        EXPECT_LT(std::hypot(m.x - f.centre.x, m.y - f.centre.y), f.within * S);
    }
    // Both corners of each eye are in its mask; the nose sides cover both wings' lower corners.
    for (int corner : {35, 36})
        EXPECT_GT(MaskAt(face.partRegions[PART_LEFT_EYE], P[corner].x, P[corner].y), 10000) << corner;
    for (int corner : {41, 42})
        EXPECT_GT(MaskAt(face.partRegions[PART_RIGHT_EYE], P[corner].x, P[corner].y), 10000) << corner;
    EXPECT_GT(MaskAt(face.partRegions[PART_NOSE_SIDES], (2 * P[56].x + P[57].x) / 3, (2 * P[56].y + P[57].y) / 3),
              5000);
    EXPECT_GT(MaskAt(face.partRegions[PART_NOSE_SIDES], (2 * P[58].x + P[57].x) / 3, (2 * P[58].y + P[57].y) / 3),
              5000);
    // Each eye bag lies under its eye, within the eye's width across.
    const CVector up = face.measures.upAxis, right = face.measures.rightAxis;
    for (const auto& [bag, eye] : {std::pair{PART_LEFT_EYE_BAG, 35}, {PART_RIGHT_EYE_BAG, 41}}) {
        SCOPED_TRACE(bag);
        const facetest::MaskMoments m = Moments(face.partRegions[bag]);
        ASSERT_GT(m.sum, 0);
        const CVector centre = mean({eye, eye + 1});
        const CVector offset{m.x - centre.x, m.y - centre.y};
        const double below = -(offset.x * up.x + offset.y * up.y);
        EXPECT_GT(below, 0.1 * S);
        EXPECT_LT(below, 0.8 * S);
        EXPECT_LT(std::abs(offset.x * right.x + offset.y * right.y), 0.5 * S);
    }
}

} // namespace
