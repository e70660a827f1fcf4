// Skin colour boxes and the skin-restrict area.
#include <gtest/gtest.h>

#include "face/skin_lab.h"
#include "imageprocess/precalc_data.h"
#include "tests/face/face_builder_fixture.h"

namespace {

using facetest::FlatImage16;
using facetest::MaskAt;

class SkinBoxes : public facetest::FaceBuilderTest {
protected:
    static void LabOf(std::uint16_t r, std::uint16_t g, std::uint16_t b, float lab[3])
    {
        skinlab::EncodedToLab(r, g, b, ImageProcess::GetPrecalcData()->Curve16(ImageProcess::PCD_CURVE_LINEARIZE),
                              GetLabConversion(), lab);
    }
};

TEST_F(SkinBoxes, OneColourGivesABoxOfEightByTwoByTwoAroundIt)
{
    // The default face is over 128 rows high (sampled scaled down); the small one is not.
    facetest::DetectionLayout small;
    small.leftOuter = {100, 100};
    small.rightOuter = {150, 100};
    small.nose = {125, 130};
    small.chin = {125, 160};
    for (const facetest::DetectionLayout& layout : {facetest::DetectionLayout{}, small}) {
        CFace face;
        Fit(face, layout);
        float lab[3];
        LabOf(52000, 40000, 33000, lab);
        float u, v;
        skinlab::RotateChroma(lab[1], lab[2], u, v);
        ASSERT_GE(v, 10.0f);
        double skin[6], warm[6];
        face.CalcSkinColorBoxes(skin, warm, photo);
        const double expected[6] = {lab[0] - 4.0, lab[0] + 4.0, u - 1.0, u + 1.0, v - 1.0, v + 1.0};
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(skin[i], expected[i], 1e-4) << i;
            EXPECT_EQ(warm[i], skin[i]) << i;
        }
        const std::uint32_t luma = (3735 * 33000 + 19235 * 40000 + 9798 * 52000 + 16384) >> 15;
        EXPECT_EQ(face.skinBoxCounts[0], static_cast<std::int32_t>(luma));
        EXPECT_EQ(face.skinBoxCounts[1], static_cast<std::int32_t>(luma));
    }
}

TEST_F(SkinBoxes, GreySkinLeavesTheWarmBoxEmptyAndDarkSkinBothBoxes)
{
    const double empty[6] = {100, 0, 200, -200, 200, -200};
    const struct {
        const char* what;
        std::uint16_t level;
        bool skinEmpty;
    } cases[] = {{"grey", 40000, false}, {"dark grey (L below 25)", 1500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        photo = FlatImage16(1000, 1000, c.level, c.level, c.level);
        CFace face;
        Fit(face);
        double skin[6], warm[6];
        face.CalcSkinColorBoxes(skin, warm, photo);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(warm[i], empty[i]) << i;
            if (c.skinEmpty) {
                EXPECT_EQ(skin[i], empty[i]) << i;
            }
        }
        // The luma range is widened by every sample, dark ones too.
        EXPECT_EQ(face.skinBoxCounts[0], face.skinBoxCounts[1]);
        EXPECT_NEAR(face.skinBoxCounts[0], c.level, 1);
    }
}

TEST_F(SkinBoxes, AFacePartlyOutsideThePhotoSamplesWhatLiesInside)
{
    facetest::DetectionLayout edge;
    edge.leftOuter = {-40, 400};
    edge.rightOuter = {160, 400};
    edge.nose = {60, 572};
    edge.chin = {60, 1100};
    CFace face;
    Fit(face, edge);
    double skin[6], warm[6];
    face.CalcSkinColorBoxes(skin, warm, photo);
    EXPECT_NEAR(skin[1] - skin[0], 8.0, 1e-4);
}

TEST_F(SkinBoxes, SkinRestrictAreaCoversFaceAndForeheadAndStopsAtTheJaw)
{
    CFace face;
    Fit(face);
    CSelectedRegion area;
    ASSERT_TRUE(face.GenerateSkinRestrictRegion(area, photo));
    const double S = face.measures.faceSize;
    const LandmarkPoint nose = face.frontalPoints[53], chin = face.frontalPoints[9];
    EXPECT_EQ(MaskAt(area, nose.x, nose.y), 65535);
    EXPECT_EQ(MaskAt(area, 500, static_cast<int>(400 - 2 * S)), 65535); // forehead
    EXPECT_EQ(MaskAt(area, chin.x, chin.y + 5), 0);
    // The arc over the forehead: a half circle on the raised ends of the jaw line.
    const LandmarkPoint left = face.frontalPoints[0], right = face.frontalPoints[18];
    const double arcTop = left.y - 3 * S - 0.5 * (right.x - left.x);
    EXPECT_EQ(MaskAt(area, 500, static_cast<int>(arcTop + 5)), 65535);
    EXPECT_EQ(MaskAt(area, 500, static_cast<int>(arcTop - 5)), 0);
    EXPECT_EQ(MaskAt(area, left.x + 3, static_cast<int>(arcTop + 5)), 0);
    EXPECT_GE(area.x, 0);
    EXPECT_LE(area.GetRect().bottom, photo.height);

    CFace sideways;
    sideways.profile = 1;
    CSelectedRegion untouched;
    untouched.Create(3, 4, 5, 6, 7);
    EXPECT_FALSE(sideways.GenerateSkinRestrictRegion(untouched, photo));
    EXPECT_EQ(untouched.GetRect(), (IntRect{3, 4, 8, 10}));
}

} // namespace
