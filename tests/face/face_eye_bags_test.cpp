// Eye bags, heal areas, crow's feet and the colour under the eye bags.
#include <gtest/gtest.h>

#include "face/skin_lab.h"
#include "imageprocess/precalc_data.h"
#include "tests/face/face_builder_fixture.h"

namespace {

using facetest::FlatImage16;
using facetest::MaskAt;

class EyeBags : public facetest::FaceBuilderTest {
protected:
    static float LightnessOfGrey(std::uint16_t level)
    {
        float lab[3];
        skinlab::EncodedToLab(level, level, level,
                              ImageProcess::GetPrecalcData()->Curve16(ImageProcess::PCD_CURVE_LINEARIZE),
                              GetLabConversion(), lab);
        return lab[0];
    }
    // The grey level whose L* is nearest the target.
    static std::uint16_t GreyOfLightness(float target)
    {
        std::uint32_t low = 0, high = 65535;
        while (low < high) {
            const std::uint32_t mid = (low + high) / 2;
            if (LightnessOfGrey(static_cast<std::uint16_t>(mid)) < target)
                low = mid + 1;
            else
                high = mid;
        }
        return static_cast<std::uint16_t>(low);
    }
    static void SetGrey(CImageDataInfo& image, std::int32_t x, std::int32_t y, std::uint16_t level)
    {
        auto* p = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
        p[0] = p[1] = p[2] = level;
    }
};

TEST_F(EyeBags, HealAreaIsHardEyeBagSoftAndCrowsFeetStayOutOfBoth)
{
    CFace face;
    Fit(face);
    // Face region: everything above row 700.
    face.partRegions[PART_FACE].Create(0, 0, 1000, 700, 65535);
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "left eye" : "right eye");
        CSelectedRegion bag, heal, crows;
        LandmarkPoint points[11] = {};
        EXPECT_TRUE(face.GenerateEyeBagAndCrowsFeet(bag, heal, crows, side, points));
        ASSERT_TRUE(heal.IsValid() && bag.IsValid() && crows.IsValid());
        const LandmarkPoint* eye = face.frontalPoints + (side ? 35 : 41);
        bool full = false;
        for (std::int32_t y = 0; y < heal.mask.height; ++y)
            for (std::int32_t x = 0; x < heal.mask.width; ++x) {
                const std::uint16_t v = MaskAt(heal, heal.x + x, heal.y + y);
                ASSERT_TRUE(v == 0 || v == 65535);
                full = full || v == 65535;
            }
        EXPECT_TRUE(full);
        // Under the eye: the heal area's box lies below the eye's corners.
        EXPECT_GT(heal.y + heal.mask.height / 2, std::max(eye[0].y, eye[1].y));
        // The eye bag fades out softly, far beyond the heal area.
        EXPECT_GT(bag.mask.height, heal.mask.height + static_cast<int>(face.measures.faceSize / 2));
        bool crowsWeight = false;
        for (std::int32_t y = 0; y < crows.mask.height; ++y)
            for (std::int32_t x = 0; x < crows.mask.width; ++x) {
                const std::int32_t ix = crows.x + x, iy = crows.y + y;
                crowsWeight = crowsWeight || MaskAt(crows, ix, iy) > 0;
                if (MaskAt(bag, ix, iy) == 65535 || iy >= 700) {
                    ASSERT_EQ(MaskAt(crows, ix, iy), 0) << ix << "," << iy;
                }
            }
        EXPECT_TRUE(crowsWeight);
        // The outline: lower curve from the upper one's end back to its start.
        EXPECT_NE(points[6], points[7]);
    }
}

TEST_F(EyeBags, ColourIsTheMeanOfTheSamplesLessAnOutlier)
{
    const struct {
        const char* what;
        float lightness[3];
        bool inside[3];
        double expected;
    } cases[] = {
        {"the third lies 6 from the mean", {50, 52, 60}, {true, true, true}, 51},
        {"all within 5 of the mean", {50, 52, 56}, {true, true, true}, (50 + 52 + 56) / 3.0},
        {"two samples: no outlier test", {50, 60, 0}, {true, true, false}, 55},
        {"one sample", {60, 0, 0}, {true, false, false}, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImageDataInfo image = FlatImage16(100, 100, 30000, 30000, 30000);
        CFace face;
        face.measures.faceSize = 16;
        CSelectedRegion bag;
        bag.Create(10, 10, 20, 20, 65535);
        LandmarkPoint samples[3];
        for (int k = 0; k < 3; ++k) {
            samples[k] = c.inside[k] ? LandmarkPoint{12 + 5 * k, 15} : LandmarkPoint{60, 60};
            if (c.inside[k])
                SetGrey(image, samples[k].x, samples[k].y, GreyOfLightness(c.lightness[k]));
        }
        double colour[3];
        face.SampleEyeBagColor(colour, bag, image, samples);
        EXPECT_NEAR(colour[0], c.expected, 0.01);
        EXPECT_NEAR(colour[1], 0, 0.05);
    }
}

TEST_F(EyeBags, WithoutARegionOrSamplesTheColourIsTheBrightSkin)
{
    const CImageDataInfo image = FlatImage16(100, 100, 30000, 30000, 30000);
    CFace face;
    face.measures.faceSize = 10;
    face.skinToneStats[6] = 70, face.skinToneStats[7] = 8, face.skinToneStats[8] = 9;
    CSelectedRegion bag, none;
    bag.Create(10, 10, 20, 20, 65535);
    const LandmarkPoint outside[3] = {{5, 5}, {40, 40}, {-3, 12}};
    for (const CSelectedRegion* region : {&none, &bag}) {
        double colour[3];
        face.SampleEyeBagColor(colour, *region, image, outside);
        EXPECT_EQ(colour[0], 70);
        EXPECT_EQ(colour[1], 8);
        EXPECT_EQ(colour[2], 9);
    }
}

TEST_F(EyeBags, LargeFacesAreSampledOnACropScaledToSixteenPixels)
{
    // Left half of the eye bag's box dark, right half light; the sample sits on the dark side
    // next to the edge, and moves over it when the crop is halved.
    CImageDataInfo image = FlatImage16(64, 64, 0, 0, 0);
    const std::uint16_t dark = GreyOfLightness(50), light = GreyOfLightness(60);
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 64; ++x)
            SetGrey(image, x, y, x < 32 ? dark : light);
    CSelectedRegion bag;
    bag.Create(0, 0, 64, 64, 65535);
    const LandmarkPoint samples[3] = {{31, 10}, {100, 0}, {100, 0}};
    const struct {
        double faceSize;
        double lightness;
    } cases[] = {{16, 50}, {32, 60}};
    for (const auto& c : cases) {
        CFace face;
        face.measures.faceSize = c.faceSize;
        double colour[3];
        face.SampleEyeBagColor(colour, bag, image, samples);
        EXPECT_NEAR(colour[0], c.lightness, 0.01) << c.faceSize;
    }
}

} // namespace
