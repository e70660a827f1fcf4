// Eyebrow, eye, iris and eye-white masks.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/face/part_regions_support.h"

namespace {

using facetest::IsMark;
using facetest::Mark;
using facetest::MaskAt;
using facetest::SameRegion;

class EyeRegions : public facetest::FaceBuilderTest {};

TEST_F(EyeRegions, HiddenEyebrowsLeaveTheirSlotsEmpty)
{
    const struct {
        const char* what;
        std::uint16_t visible;
        bool left, right;
    } cases[] = {
        {"both shown", 0xFFFF, true, true},
        {"right hidden", 0xFFFF & ~VISIBLE_RIGHT_EYEBROW, true, false},
        {"left hidden", 0xFFFF & ~VISIBLE_LEFT_EYEBROW, false, true},
        {"both hidden", 0xFFFF & ~(VISIBLE_LEFT_EYEBROW | VISIBLE_RIGHT_EYEBROW), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFace face;
        Fit(face);
        face.visibleParts = c.visible;
        for (int slot : {PART_EYEBROWS, PART_LEFT_EYEBROW, PART_RIGHT_EYEBROW})
            Mark(face.partRegions[slot]);
        face.GenerateEyebrowRegions(photo);
        const CSelectedRegion& both = face.partRegions[PART_EYEBROWS];
        const CSelectedRegion& left = face.partRegions[PART_LEFT_EYEBROW];
        const CSelectedRegion& right = face.partRegions[PART_RIGHT_EYEBROW];
        EXPECT_EQ(left.IsValid(), c.left);
        EXPECT_EQ(right.IsValid(), c.right);
        if (c.left != c.right) {
            EXPECT_TRUE(SameRegion(both, c.left ? left : right));
        }
        EXPECT_EQ(both.IsValid(), c.left || c.right);
        // Each brow (inner end to outer end at 40 - 50 above the eye corners) lies in its slot
        // and in the union.
        const LandmarkPoint inLeft{face.frontalPoints[35].x + 40, face.frontalPoints[35].y - 46};
        const LandmarkPoint inRight{face.frontalPoints[41].x - 40, face.frontalPoints[41].y - 46};
        EXPECT_EQ(MaskAt(left, inLeft.x, inLeft.y) > 30000, c.left);
        EXPECT_EQ(MaskAt(right, inRight.x, inRight.y) > 30000, c.right);
        EXPECT_EQ(MaskAt(both, inLeft.x, inLeft.y) > 30000, c.left);
        EXPECT_EQ(MaskAt(both, inRight.x, inRight.y) > 30000, c.right);
    }
}

TEST_F(EyeRegions, IrisesStayInsideTheEyesAndWhitesAreTheRest)
{
    // Left iris drawn far too tall: its upper edge point lies 30 pixels above a pupil whose
    // lids are 8 pixels away.
    facetest::DetectionLayout tall;
    tall.ringDiameters[2] = 60;
    CFace face;
    Fit(face, tall);
    face.GenerateEyeRegions(photo);
    const struct {
        int eye, iris, white, pupil;
    } sides[] = {{PART_LEFT_EYE, PART_LEFT_IRIS, PART_LEFT_EYE_WHITE, 47},
                 {PART_RIGHT_EYE, PART_RIGHT_IRIS, PART_RIGHT_EYE_WHITE, 50}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.eye);
        const CSelectedRegion& eye = face.partRegions[s.eye];
        const CSelectedRegion& iris = face.partRegions[s.iris];
        const CSelectedRegion& white = face.partRegions[s.white];
        ASSERT_TRUE(eye.IsValid() && iris.IsValid() && white.IsValid());
        const LandmarkPoint pupil = face.frontalPoints[s.pupil];
        EXPECT_GT(MaskAt(iris, pupil.x, pupil.y), 60000);
        EXPECT_LT(MaskAt(white, pupil.x, pupil.y), 5000);
        EXPECT_EQ(MaskAt(iris, pupil.x, pupil.y - 25), 0);
        for (std::int32_t y = eye.y - 40; y < eye.y + eye.mask.height + 40; ++y)
            for (std::int32_t x = eye.x - 10; x < eye.x + eye.mask.width + 10; ++x) {
                const int e = MaskAt(eye, x, y), i = MaskAt(iris, x, y);
                ASSERT_EQ(MaskAt(white, x, y), std::max(0, e - i)) << x << "," << y;
                // Cut to the eye before feathering: only the feather's fringe passes its edge.
                if (e == 0) {
                    ASSERT_LT(i, 2048) << x << "," << y;
                }
            }
    }
    EXPECT_TRUE(facetest::IsUnionOf(face, PART_EYES, PART_LEFT_EYE, PART_RIGHT_EYE));
    EXPECT_TRUE(facetest::IsUnionOf(face, PART_IRISES, PART_LEFT_IRIS, PART_RIGHT_IRIS));
    EXPECT_TRUE(facetest::IsUnionOf(face, PART_EYE_WHITES, PART_LEFT_EYE_WHITE, PART_RIGHT_EYE_WHITE));
}

TEST_F(EyeRegions, AProfileFaceWritesOnlyItsOneEyeAndBrow)
{
    CFace face;
    facetest::FitProfile(face, photo = facetest::FlatImage16(1000, 1000, 52000, 40000, 33000), 0);
    for (CSelectedRegion& region : face.partRegions)
        Mark(region);
    face.GenerateEyebrowRegions(photo);
    face.GenerateEyeRegions(photo);
    for (int slot = PART_EYEBROWS; slot <= PART_RIGHT_EYE_WHITE; ++slot) {
        const bool written = slot == PART_EYEBROWS || slot == PART_EYES || slot == PART_IRISES ||
                             slot == PART_EYE_WHITES;
        EXPECT_EQ(IsMark(face.partRegions[slot]), !written) << slot;
        EXPECT_TRUE(face.partRegions[slot].IsValid()) << slot;
    }
    const LandmarkPoint* Q = face.profilePoints;
    // The brow is feathered by half the distance Q8 - Q14, not by the face size.
    const double radius = 0.5 * std::hypot(Q[8].x - Q[14].x, Q[8].y - Q[14].y);
    ASSERT_GT(std::abs(radius - 0.3 * face.measures.faceSize), 1.0);
    CSelectedRegion brow;
    ASSERT_TRUE(CFace::GenerateRegionFromClosedCurve(brow, Q + 7, 8));
    brow.FastGaussianBlur(radius, true);
    brow.ClipTo(photo.width, photo.height);
    EXPECT_TRUE(SameRegion(face.partRegions[PART_EYEBROWS], brow));
    // Iris inside the eye, white the rest.
    EXPECT_GT(MaskAt(face.partRegions[PART_IRISES], Q[21].x, Q[21].y), 30000);
    const CSelectedRegion& eye = face.partRegions[PART_EYES];
    for (std::int32_t y = eye.y; y < eye.y + eye.mask.height; ++y)
        for (std::int32_t x = eye.x; x < eye.x + eye.mask.width; ++x)
            ASSERT_EQ(MaskAt(face.partRegions[PART_EYE_WHITES], x, y),
                      std::max(0, MaskAt(eye, x, y) - MaskAt(face.partRegions[PART_IRISES], x, y)));
}

} // namespace
