#include <cmath>

#include "foundation/pixel_sampling.h"
#include "tests/imageprocess/pixel_op_fixture.h"

namespace {

using namespace ImageProcess;
using namespace pixeloptest;

using ToneOps = PixelOpTest;

std::uint32_t Luma(const RGB& c) { return (9798 * c[0] + 19235 * c[1] + 3735 * c[2] + 16384) >> 15; }

TEST_F(ToneOps, FullAmountsMapThroughTheirCurvesExactly)
{
    const struct {
        std::int32_t type;
        std::int32_t amount;
        int curve;
    } cases[] = {
        {PIXEL_OP_BRIGHTNESS, 1000, PCD_CURVE_BRIGHTEN}, {PIXEL_OP_BRIGHTNESS, -1000, PCD_CURVE_DARKEN},
        {PIXEL_OP_CONTRAST, 1000, PCD_CURVE_CONTRAST_UP}, {PIXEL_OP_CONTRAST, -1000, PCD_CURVE_CONTRAST_DOWN},
        {PIXEL_OP_DARKEN, 1000, PCD_CURVE_BOOST},
    };
    const RGB colours[] = {{0, 100, 65535}, {30000, 40000, 50000}, {65535, 1, 32768}};
    for (const auto& c : cases)
        for (const RGB& colour : colours) {
            const RGB out = Through<std::uint16_t>(colour, c.type, PIXEL_OP_AMOUNT_PARAM{false, c.amount, 0});
            const RGB out8 = Through<std::uint8_t>({colour[0] >> 8, colour[1] >> 8, colour[2] >> 8}, c.type,
                                                   PIXEL_OP_AMOUNT_PARAM{false, c.amount, 0});
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(out[k], Curve16(c.curve)[colour[k]]) << c.type << " " << c.amount;
                EXPECT_EQ(out8[k], Curve8(c.curve)[colour[k] >> 8]);
            }
        }
}

TEST_F(ToneOps, PartialAmountsBlendWithTheCurve)
{
    // Brightness 250: (c x 750 + 250 x curve16[c]) / 1000, truncated.
    const RGB colour{1234, 40000, 65000};
    const RGB out = Through<std::uint16_t>(colour, PIXEL_OP_BRIGHTNESS, PIXEL_OP_AMOUNT_PARAM{false, 250, 0});
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out[k], (colour[k] * 750 + 250 * Curve16(PCD_CURVE_BRIGHTEN)[colour[k]]) / 1000);
    // Shadows 400 rounds: (c x 600 + 400 x curve7[c] + 500) / 1000.
    const RGB lifted = Through<std::uint8_t>({10, 100, 200}, PIXEL_OP_SHADOWS, PIXEL_OP_AMOUNT_PARAM{true, 400, 0});
    const RGB in8{10, 100, 200};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(lifted[k], (in8[k] * 600 + 400 * Curve8(PCD_CURVE_TONE_UP_50)[in8[k]] + 500) / 1000);
}

TEST_F(ToneOps, NegativeDarkenDesaturatesByHowMuchTheLumaFell)
{
    // A grey pixel stays grey; a coloured one keeps its formula.
    for (std::uint32_t v : {0u, 9000u, 40000u, 65535u}) {
        const RGB out = Through<std::uint16_t>({v, v, v}, PIXEL_OP_DARKEN, PIXEL_OP_AMOUNT_PARAM{false, -800, 0});
        EXPECT_EQ(out[0], out[1]);
        EXPECT_EQ(out[1], out[2]);
    }
    const RGB in{50000, 20000, 8000};
    const RGB out = Through<std::uint16_t>(in, PIXEL_OP_DARKEN, PIXEL_OP_AMOUNT_PARAM{false, -800, 0});
    const std::uint16_t* deepen = Curve16(PCD_CURVE_DEEPEN);
    RGB c1;
    for (int k = 0; k < 3; ++k)
        c1[k] = (in[k] * 200 + 800 * deepen[in[k]]) / 1000;
    const std::uint32_t l1 = Luma(c1), w = (Luma(in) - l1) * 800 / 16383;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out[k], (l1 * w + c1[k] * (1000 - w) + 500) / 1000);
}

TEST_F(ToneOps, SaturationGoesToLumaGreyOrUpThroughCurve20)
{
    const RGB in{40000, 12000, 3000};
    const RGB grey = Through<std::uint16_t>(in, PIXEL_OP_SATURATION, PIXEL_OP_AMOUNT_PARAM{false, -1000, 0});
    EXPECT_EQ(grey, (RGB{Luma(in), Luma(in), Luma(in)}));

    const RGB up = Through<std::uint16_t>(in, PIXEL_OP_SATURATION, PIXEL_OP_AMOUNT_PARAM{false, 600, 0});
    std::uint16_t h, s, v, r, g, b;
    RGBToHSV16(in[0], in[1], in[2], h, s, v);
    HSVToRGB16(h, (s * 400u + 600u * Curve16(PCD_CURVE_BOOST)[s] + 500) / 1000, v, r, g, b);
    EXPECT_EQ(up, (RGB{r, g, b}));
}

TEST_F(ToneOps, RedEyeGreysOnlyReddishPixels)
{
    const struct {
        RGB in;
        std::int32_t amount;
        RGB expected;
    } cases[] = {
        {{255, 0, 0}, 100, {0, 0, 0}},          // darkest non-red channel at full amount
        {{255, 0, 0}, 50, {43, 43, 43}},        // (0 x 50 + 85 x 50 + 50) / 100
        {{100, 100, 200}, 100, {100, 100, 200}}, // R <= G, R <= B: Cr below its zero
        {{120, 120, 120}, 100, {120, 120, 120}}, // grey: Cr encodes to 32767
        {{200, 80, 60}, 70, {(60 * 70 + 113 * 30 + 50) / 100, (60 * 70 + 113 * 30 + 50) / 100,
                             (60 * 70 + 113 * 30 + 50) / 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Through<std::uint8_t>(c.in, PIXEL_OP_REDEYE, PIXEL_OP_REDEYE_PARAM{c.amount, 0}), c.expected)
            << c.in[0] << "," << c.in[1] << "," << c.in[2];
    PIXEL_OP_REDEYE_PARAM over{250, 7};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_REDEYE, &over, nullptr}));
    EXPECT_EQ(over.amount, 100);
    EXPECT_EQ(over.rest, 0);
}

TEST_F(ToneOps, CheekTurnsHueAndScalesSaturation)
{
    PIXEL_OP_CHEEK_PARAM turn{0, 1000, 0};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_CHEEK, &turn, nullptr}));
    EXPECT_EQ(turn.hueShift, 3641);
    const RGB in{50000, 20000, 10000};
    std::uint16_t h, s, v, r, g, b;
    RGBToHSV16(in[0], in[1], in[2], h, s, v);
    HSVToRGB16((h + 3641) % 65536, (s * 1000u + 500) / 1000, v, r, g, b);
    EXPECT_EQ(Through<std::uint16_t>(in, PIXEL_OP_CHEEK, PIXEL_OP_CHEEK_PARAM{0, 1000, 0}), (RGB{r, g, b}));

    // A negative shift wraps below hue 0; a negative saturation scales by the rest.
    const RGB red{60000, 1000, 0};
    RGBToHSV16(red[0], red[1], red[2], h, s, v);
    HSVToRGB16((h + 65536 - 1820) % 65536, (s * 600 + 500) / 1000, v, r, g, b);
    EXPECT_EQ(Through<std::uint16_t>(red, PIXEL_OP_CHEEK, PIXEL_OP_CHEEK_PARAM{-400, -500, 0}), (RGB{r, g, b}));
}

TEST_F(ToneOps, FillWritesTheColourOrBlendsByOpacity)
{
    EXPECT_EQ(Through<std::uint16_t>({1, 2, 3}, PIXEL_OP_FILL, PIXEL_OP_FILL_PARAM{0.25, 0.5, 1.0, 1.0}),
              (RGB{16384, 32768, 65535}));
    EXPECT_EQ(Through<std::uint8_t>({1, 2, 3}, PIXEL_OP_FILL, PIXEL_OP_FILL_PARAM{0.25, 0.5, 1.0, 1.0}),
              (RGB{64, 128, 255}));
    // Opacity 0.5 is 32768 (ties to even): white over black gives 32768.
    EXPECT_EQ(Through<std::uint16_t>({0, 0, 0}, PIXEL_OP_FILL, PIXEL_OP_FILL_PARAM{1, 1, 1, 0.5}),
              (RGB{32768, 32768, 32768}));
}

TEST_F(ToneOps, ColorBalanceShiftsMidGreyMostAndBlackNotAtAll)
{
    PIXEL_OP_BALANCE_PARAM red{360, 0, 1};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_COLOR_BALANCE, &red, nullptr}));
    EXPECT_EQ(red.hue, 0);
    EXPECT_EQ(red.shiftRed8, 170);
    EXPECT_EQ(red.shiftGreen8, -85);
    EXPECT_EQ(red.shiftBlue8, -85);
    EXPECT_EQ(red.shiftRed16, 43690);
    const PIXEL_OP_BALANCE_PARAM param{0, 0, 1};
    EXPECT_EQ(Through<std::uint8_t>({128, 128, 128}, PIXEL_OP_COLOR_BALANCE, param), (RGB{255, 44, 44}));
    EXPECT_EQ(Through<std::uint8_t>({0, 0, 0}, PIXEL_OP_COLOR_BALANCE, param), (RGB{0, 0, 0}));
    EXPECT_EQ(Through<std::uint8_t>({255, 255, 255}, PIXEL_OP_COLOR_BALANCE, param), (RGB{255, 255, 255}));
    // Amount moves every channel together by strength x amount x 0.8.
    PIXEL_OP_BALANCE_PARAM lift{90, 1, 0.5};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_COLOR_BALANCE, &lift, nullptr}));
    EXPECT_NEAR(lift.shiftRed16 + lift.shiftGreen16 + lift.shiftBlue16, 3 * 0.4 * 65535, 2);
    PIXEL_OP_BALANCE_PARAM none{100, 1, 0};
    EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_COLOR_BALANCE, &none, nullptr}));
}

} // namespace
