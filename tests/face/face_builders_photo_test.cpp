// The region builders and skin measures on a face fitted on a real portrait.
#include <gtest/gtest.h>

#include "face/face_statistics.h"
#include "tests/face/astronaut_face.h"
#include "tests/face/face_builder_fixture.h"

namespace {

using facetest::MaskAt;

class BuildersOnAPhoto : public facetest::FaceBuilderTest {};

TEST_F(BuildersOnAPhoto, TheAstronautsSkinAreaEyeBagsAndSkinTones)
{
    CImageDataInfo image;
    CFace face;
    ASSERT_NO_FATAL_FAILURE(facetest::FitAstronaut(image, face));
    const double S = face.measures.faceSize;
    const CVector up = face.measures.upAxis;
    const LandmarkPoint* P = face.frontalPoints;
    const auto along = [&](const LandmarkPoint& p, double k) {
        return LandmarkPoint{static_cast<int>(p.x + k * up.x), static_cast<int>(p.y + k * up.y)};
    };

    // The skin-restrict area: face and forehead, not below the jaw.
    CSelectedRegion area;
    ASSERT_TRUE(face.GenerateSkinRestrictRegion(area, image));
    const LandmarkPoint between{(P[35].x + P[41].x) / 2, (P[35].y + P[41].y) / 2};
    for (const LandmarkPoint& inside : {P[53], between, along(between, 1.5 * S), along(P[9], 0.3 * S)})
        EXPECT_EQ(MaskAt(area, inside.x, inside.y), 65535) << inside.x << "," << inside.y;
    EXPECT_EQ(MaskAt(area, along(P[9], -0.3 * S).x, along(P[9], -0.3 * S).y), 0);

    // The skin boxes hold skin: lighter than 25, warm.
    face.CalcSkinColorBoxes(face.skinBox1, face.skinBox2, image);
    EXPECT_GE(face.skinBox1[0], 25.0);
    EXPECT_LT(face.skinBox1[0], face.skinBox1[1]);
    EXPECT_LE(face.skinBox1[1] - face.skinBox1[0], 75.0);
    EXPECT_GT(face.skinBox1[5], 10.0);
    EXPECT_LE(face.skinBoxCounts[0], face.skinBoxCounts[1]);

    // Heal areas under the eyes (the skin-restrict area standing in for the face region).
    face.partRegions[PART_FACE] = std::move(area);
    for (bool side : {true, false}) {
        CSelectedRegion bag, heal, crows;
        LandmarkPoint points[11];
        face.GenerateEyeBagAndCrowsFeet(bag, heal, crows, side, points);
        ASSERT_TRUE(heal.IsValid());
        const LandmarkPoint* eye = P + (side ? 35 : 41);
        const double cx = heal.x + heal.mask.width / 2.0, cy = heal.y + heal.mask.height / 2.0;
        const double ex = (eye[0].x + eye[1].x) / 2.0, ey = (eye[0].y + eye[1].y) / 2.0;
        // Below the eye along the face's up axis, and within its width across.
        EXPECT_LT((cx - ex) * up.x + (cy - ey) * up.y, 0.0) << side;
        EXPECT_LT(std::abs(cx - ex), face.measures.faceSize) << side;
        double colour[3];
        face.SampleEyeBagColor(colour, bag, image, points + 7);
        EXPECT_GT(colour[0], 25.0);
    }

    // Skin tones from dark to bright.
    face.CalcSkinToneStats(image);
    EXPECT_LE(face.skinToneStats[0], face.skinToneStats[3]);
    EXPECT_LE(face.skinToneStats[3], face.skinToneStats[6]);
    EXPECT_GT(face.skinToneStats[9], 25.0);
    EXPECT_GT(face.skinToneStats[10], 0.0); // skin is reddish
}

} // namespace
