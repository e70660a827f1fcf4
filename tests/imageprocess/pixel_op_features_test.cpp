#include <algorithm>
#include <cmath>

#include "foundation/pixel_sampling.h"
#include "tests/imageprocess/pixel_op_fixture.h"

namespace {

using namespace ImageProcess;
using namespace pixeloptest;

using FeatureOps = PixelOpTest;

struct Ycc {
    int y, cb, cr;
};

Ycc Encode(const RGB& c, double full)
{
    const double r = c[0] / full, g = c[1] / full, b = c[2] / full;
    const auto enc = [](double v, double lo, double scale, double offset) {
        return static_cast<int>(std::lrint(std::clamp(v, lo, 1.0) * scale + offset));
    };
    return {enc(0.299 * r + 0.587 * g + 0.114 * b, 0.0, 65535, 0),
            enc(-0.33747706 * r - 0.66252291 * g + b, -1.0, 32767, 32767),
            enc(r - 0.83738214 * g - 0.16261789 * b, -1.0, 32767, 32767)};
}

RGB Decode(const Ycc& c, double full)
{
    const double y = c.y / 65535.0, cb = (c.cb - 32767) / 32767.0, cr = (c.cr - 32767) / 32767.0;
    const auto dec = [&](double v) { return static_cast<std::uint32_t>(std::lrint(std::clamp(v, 0.0, 1.0) * full)); };
    return {dec(y + 0.70099825 * cr), dec(y - 0.17206568 * cb - 0.35706821 * cr), dec(y + 0.88600081 * cb)};
}

void ExpectNear(const RGB& a, const RGB& b, int tolerance)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(static_cast<double>(a[k]), static_cast<double>(b[k]), tolerance) << k;
}

TEST_F(FeatureOps, DetailAddsTheDetailImagesLumaWherePresent)
{
    // A detail image of one pixel at (1, 0), red sample 32768 + 3000.
    CImageDataInfo detail = Pixels<std::uint16_t>({{32768 + 3000, 0, 0}});
    CImageDataInfo image = Pixels<std::uint16_t>({{30000, 20000, 10000}, {30000, 20000, 10000}});
    PIXEL_OP_DETAIL_PARAM param{&detail, 1, 0, 600};
    ASSERT_TRUE(RunOne(image, PIXEL_OP_DETAIL, param));
    const Ycc in = Encode({30000, 20000, 10000}, 65535);
    ExpectNear(PixelAt<std::uint16_t>(image, 0), Decode(in, 65535), 1); // no detail pixel: Y' = Y
    ExpectNear(PixelAt<std::uint16_t>(image, 1), Decode({in.y + 1800, in.cb, in.cr}, 65535), 1);

    // A negative amount is kept but changes nothing; an unreadable detail image is dropped.
    CImageDataInfo broken;
    PIXEL_OP_DETAIL_PARAM negative{&broken, 4, 5, -300};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_DETAIL, &negative, nullptr}));
    EXPECT_EQ(negative.image, nullptr);
    EXPECT_EQ(negative.x, 0);
    const RGB colour{1234, 45678, 9000};
    EXPECT_EQ(Through<std::uint16_t>(colour, PIXEL_OP_DETAIL, PIXEL_OP_DETAIL_PARAM{nullptr, 0, 0, -300}), colour);
}

TEST_F(FeatureOps, LipsHueOnlyKeepsSaturationAndValue)
{
    PIXEL_OP_LIPS_PARAM param{0, 0, 0, 0, 0, 0, 120};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_LIPS, &param, nullptr}));
    // sRGB green lies toward yellow among the working space's wider primaries.
    EXPECT_GT(param.targetHue, 10923);
    EXPECT_LT(param.targetHue, 21845);
    const RGB in{50000, 20000, 10000};
    std::uint16_t h, s, v, r, g, b;
    RGBToHSV16(in[0], in[1], in[2], h, s, v);
    HSVToRGB16(param.targetHue, s, v, r, g, b);
    EXPECT_EQ(Through<std::uint16_t>(in, PIXEL_OP_LIPS, PIXEL_OP_LIPS_PARAM{0, 0, 0, 0, 0, 0, 120}), (RGB{r, g, b}));
}

TEST_F(FeatureOps, LipsNegativeSaturationAppliesItsRestTwice)
{
    const RGB in{50000, 20000, 10000};
    std::uint16_t h, s, v, r, g, b;
    RGBToHSV16(in[0], in[1], in[2], h, s, v);
    const std::uint32_t s1 = (s * 500u + 500) / 1000, s2 = (s1 * 500 + 500) / 1000;
    HSVToRGB16(h, s2, v, r, g, b);
    EXPECT_EQ(Through<std::uint16_t>(in, PIXEL_OP_LIPS, PIXEL_OP_LIPS_PARAM{0, 0, 0, 0, -500, 0, 0}), (RGB{r, g, b}));
    std::uint16_t h2, quarter, v2;
    RGBToHSV16(r, g, b, h2, quarter, v2);
    EXPECT_NEAR(quarter, s / 4.0, 64);
}

TEST_F(FeatureOps, IrisHue360IsRedYetCountsAsAColour)
{
    PIXEL_OP_IRIS_PARAM full{nullptr, 0, 0, 0, 0, 0, 0, false, 360, 800};
    PIXEL_OP_IRIS_PARAM zero{nullptr, 0, 0, 0, 0, 0, 0, false, 0, 800};
    PIXEL_OP_IRIS_PARAM one{nullptr, 0, 0, 0, 0, 0, 0, false, 1, 800};
    EXPECT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_IRIS, &full, nullptr}));
    EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_IRIS, &zero, nullptr}));
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_IRIS, &one, nullptr}));
    EXPECT_EQ(full.targetHue, 0);
    EXPECT_GT(full.shiftRed, 0); // a red tint
    EXPECT_LT(full.shiftGreen, 0);
    EXPECT_NEAR(full.shiftRed, one.shiftRed, 300);

    // The tint is full at mid-grey and nothing at black and white.
    const PIXEL_OP_IRIS_PARAM tint{nullptr, 0, 0, 0, 0, 0, 0, false, 360, 800};
    const RGB grey = Through<std::uint16_t>({32768, 32768, 32768}, PIXEL_OP_IRIS, tint);
    EXPECT_NEAR(static_cast<double>(grey[0]), 32768.0 + full.shiftRed, 2);
    EXPECT_EQ(Through<std::uint16_t>({0, 0, 0}, PIXEL_OP_IRIS, tint), (RGB{0, 0, 0}));
    EXPECT_EQ(Through<std::uint16_t>({65535, 65535, 65535}, PIXEL_OP_IRIS, tint), (RGB{65535, 65535, 65535}));
}

TEST_F(FeatureOps, IrisColorizeTakesTheTargetHueAndSaturation)
{
    PIXEL_OP_IRIS_PARAM param{nullptr, 0, 0, 0, 0, 0, 0, true, 200, 600};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_IRIS, &param, nullptr}));
    const RGB out = Through<std::uint16_t>({20000, 30000, 25000}, PIXEL_OP_IRIS,
                                           PIXEL_OP_IRIS_PARAM{nullptr, 0, 0, 0, 0, 0, 0, true, 200, 600});
    std::uint16_t h, s, l;
    RGBToHSL16(out[0], out[1], out[2], h, s, l);
    EXPECT_NEAR(h, param.targetHue, 200);
    EXPECT_NEAR(s, param.targetSaturation, 600);
}

TEST_F(FeatureOps, EyeWhitesFollowTheMapThroughCurve7Twice)
{
    const std::uint16_t* curve7 = Curve16(PCD_CURVE_TONE_UP_50);
    const std::uint16_t* whites = Curve16(PCD_CURVE_WHITES);
    // Find a map level whose doubly curved value is exactly 32768, if the curve has one.
    int level = -1;
    for (int m = 0; m < 65536 && level < 0; ++m)
        if (curve7[curve7[m]] == 32768)
            level = m;
    const RGB in{30000, 40000, 50000};
    for (int m : {0, 20000, 65535, level}) {
        if (m < 0)
            continue;
        CImageDataInfo map = Pixels<std::uint16_t>({{0, static_cast<std::uint32_t>(m), 0}});
        CImageDataInfo image = Pixels<std::uint16_t>({in, in});
        PIXEL_OP_WHITES_PARAM param{&map, 1, 0, 700, 0, Curve8(PCD_CURVE_WHITES), whites};
        ASSERT_TRUE(RunOne(image, PIXEL_OP_EYE_WHITES, param));
        EXPECT_EQ(PixelAt<std::uint16_t>(image, 0), in); // no map pixel there
        const std::uint64_t d = curve7[curve7[m]];
        RGB expected;
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t c = in[k];
            std::uint64_t t = d >= 32768 ? (2 * d - 65535) * whites[c] / 65535 + (65535 - d) * c / 32767
                                         : ((c * c / 65535) * (65535 - 2 * d)) / 65535 + c * d / 32767;
            t = std::min<std::uint64_t>(t, 65535);
            expected[k] = static_cast<std::uint32_t>((c * 300 + t * 700 + 500) / 1000);
        }
        EXPECT_EQ(PixelAt<std::uint16_t>(image, 1), expected) << m;
        if (m == level) {
            EXPECT_EQ(PixelAt<std::uint16_t>(image, 1), in); // mid-range keeps the pixel
        }
    }
    PIXEL_OP_WHITES_PARAM noCurve{nullptr, 0, 0, 500, 0, nullptr, whites};
    EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_EYE_WHITES, &noCurve, nullptr}));
    PIXEL_OP_WHITES_PARAM low{nullptr, 0, 0, -5000, 0, Curve8(PCD_CURVE_WHITES), whites};
    EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_EYE_WHITES, &low, nullptr}));
    EXPECT_EQ(low.amount, -1000);
}

TEST_F(FeatureOps, TeethLevelZeroReadsAsWhite)
{
    const RGB in{40000, 38000, 30000};
    const RGB out = Through<std::uint16_t>(in, PIXEL_OP_TEETH, PIXEL_OP_TEETH_PARAM{500, 0, 0});
    EXPECT_EQ(out, Through<std::uint16_t>(in, PIXEL_OP_TEETH, PIXEL_OP_TEETH_PARAM{500, 0, 65535}));
    const std::uint32_t luma = (9798 * in[0] + 19235 * in[1] + 3735 * in[2] + 16384) >> 15;
    const std::uint32_t grey = (4 * (65535 + 2) + 65535 + 11 * luma) >> 4;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out[k], (in[k] * 500 + 500 * grey + 500) / 1000);
    const RGB in8{160, 150, 120};
    EXPECT_EQ(Through<std::uint8_t>(in8, PIXEL_OP_TEETH, PIXEL_OP_TEETH_PARAM{500, 0, 0}),
              Through<std::uint8_t>(in8, PIXEL_OP_TEETH, PIXEL_OP_TEETH_PARAM{500, 0, 255}));

    // Brightening lifts luma through curve 18 and keeps the chroma.
    const Ycc c = Encode(in, 65535);
    const int y = (c.y * 400 + 600 * Curve16(PCD_CURVE_LIFT)[c.y] + 500) / 1000;
    ExpectNear(Through<std::uint16_t>(in, PIXEL_OP_TEETH, PIXEL_OP_TEETH_PARAM{0, 600, 0}), Decode({y, c.cb, c.cr}, 65535), 1);
}

} // namespace
