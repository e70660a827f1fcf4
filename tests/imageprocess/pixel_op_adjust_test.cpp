#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/pixel_sampling.h"
#include "imageprocess/precalc_tables.h"
#include "imageprocess/region_drawing.h"
#include "imageprocess/saturation_tables.h"
#include "platform/imaging/codecs/codec.h"
#include "tests/imageprocess/pixel_op_fixture.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageProcess;
using namespace pixeloptest;

using AdjustOps = PixelOpTest;

TEST(SampleTableBilinear, WeighsFourCellsAndMirrorsAtTheEdges)
{
    // A 3 x 2 grid of two channels: cell (i, j) holds (10 i + j, -i).
    float grid[2][3][2];
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            grid[j][i][0] = static_cast<float>(10 * i + j);
            grid[j][i][1] = static_cast<float>(-i);
        }
    const struct {
        double x, y;
        float first, second;
    } cases[] = {
        {0, 0, 0, 0},         {1.5, 0, 15, -1.5},  {1.25, 0.5, 13, -1.25},
        {2.5, 0, 20, -2},     // column 3 mirrors to column 2: both halves read it
        {-0.5, 1, 1, 0},      // column -1 mirrors to column 0
        {0, 1.5, 1, 0},       // row 2 mirrors to row 1
    };
    for (const auto& c : cases) {
        float out[2];
        SampleTableBilinear(3, 2, 2, 3 * 2 * 4, &grid[0][0][0], c.x, c.y, out);
        EXPECT_NEAR(out[0], c.first, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(out[1], c.second, 1e-3) << c.x << "," << c.y;
    }
    // A negative stride reads the rows from the last one up.
    float out[2];
    SampleTableBilinear(3, 2, 2, -3 * 2 * 4, &grid[0][0][0], 2, 0, out);
    EXPECT_NEAR(out[0], 21, 1e-3);
}

TEST_F(AdjustOps, WhiteBalanceSamplesTheGridOnceAndIsDroppedWhenNeutral)
{
    PIXEL_OP_WB_PARAM neutral{0, 0};
    EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_WHITE_BALANCE, &neutral, nullptr}));

    PIXEL_OP_WB_PARAM corner{-3, -1};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_WHITE_BALANCE, &corner, nullptr}));
    EXPECT_EQ(corner.temperature, -1);
    const float* grid = GetPrecalcData()->WhiteBalanceGrid();
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(corner.gains[c], grid[255 * 4 + c]); // column 255 of row 0

    // Type 0 samples the same grid from its integer controls.
    PIXEL_OP_ADJUST_PARAM adjust{-100, -100, 0, 0, 0, 0};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_ADJUST, &adjust, nullptr}));
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(adjust.gains[c], corner.gains[c]);
}

TEST_F(AdjustOps, WhiteBalanceFollowsItsLinearLightFormula)
{
    PIXEL_OP_WB_PARAM wb{0.5f, 0.25f};
    ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_WHITE_BALANCE, &wb, nullptr}));
    const RGB in{40000, 30000, 20000};
    const RGB out = Through<std::uint16_t>(in, PIXEL_OP_WHITE_BALANCE, PIXEL_OP_WB_PARAM{0.5f, 0.25f});
    const double m10[3][3] = {{0.79069853, 0.31065881, -0.10509244},
                              {-0.10485426, 1.1183951, 0.0069101001},
                              {0.011298312, -0.043505181, 0.85077512}};
    const double m11[3][3] = {{1.2184247, -0.33248451, 0.15320702},
                              {0.11429632, 0.86266673, 0.0071118264},
                              {-0.010336056, 0.048528668, 1.1737278}};
    double l[3], q[3];
    for (int k = 0; k < 3; ++k)
        l[k] = Curve16(PCD_CURVE_LINEARIZE)[in[k]] / 65535.0;
    for (int i = 0; i < 3; ++i)
        q[i] = (m10[i][0] * l[0] + m10[i][1] * l[1] + m10[i][2] * l[2]) * wb.gains[i];
    const double k = (wb.gains[3] - 1) * std::min({l[0], l[1], l[2]}) + 1;
    for (int i = 0; i < 3; ++i) {
        const double o = std::clamp((m11[i][0] * q[0] + m11[i][1] * q[1] + m11[i][2] * q[2]) * k, 0.0, 1.0);
        EXPECT_NEAR(out[i], Curve16(PCD_CURVE_ENCODE)[std::lrint(o * 65535)], 8) << i;
    }
}

TEST_F(AdjustOps, ToneLadderHitsItsCurvesExactly)
{
    const struct {
        std::int32_t tone;
        int curve;
    } cases[] = {{50, PCD_CURVE_TONE_UP_50},    {100, PCD_CURVE_TONE_UP_100},  {-20, PCD_CURVE_TONE_DOWN_20},
                 {-40, PCD_CURVE_TONE_DOWN_40}, {-60, PCD_CURVE_TONE_DOWN_60}, {-100, PCD_CURVE_TONE_DOWN_100}};
    const RGB in{3000, 33000, 61000};
    for (const auto& c : cases) {
        const RGB out = Through<std::uint16_t>(in, PIXEL_OP_ADJUST, PIXEL_OP_ADJUST_PARAM{0, 0, c.tone});
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out[k], Curve16(c.curve)[in[k]]) << c.tone;
    }
    // Between rungs: tone -70 is 30/40 of the way from curve 12 to curve 13.
    const RGB mid = Through<std::uint16_t>(in, PIXEL_OP_ADJUST, PIXEL_OP_ADJUST_PARAM{0, 0, -70});
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(mid[k], (Curve16(PCD_CURVE_TONE_DOWN_60)[in[k]] * 30u + Curve16(PCD_CURVE_TONE_DOWN_100)[in[k]] * 10u) / 40);
}

TEST_F(AdjustOps, SaturationMinus100LeavesEveryPixelOfThePortraitGrey)
{
    const auto frame = testsupport::DecodePhoto(testsupport::PhotoFixture("astronaut.png"), platform::codecs::Container::Png);
    ASSERT_NE(frame, nullptr);
    std::uint32_t width = 0, height = 0;
    ASSERT_EQ(frame->GetSize(width, height), S_OK);
    platform::PixelFormat format{};
    ASSERT_EQ(frame->GetPixelFormat(format), S_OK);
    ASSERT_TRUE(format == platform::PixelFormat::Format24bppRGB || format == platform::PixelFormat::Format24bppBGR);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3);
    ASSERT_EQ(frame->CopyPixels(nullptr, width * 3, static_cast<std::uint32_t>(bytes.size()), bytes.data()), S_OK);
    const bool bgr = format == platform::PixelFormat::Format24bppBGR;
    CImageDataInfo photo(static_cast<int>(width), static_cast<int>(height), 3, 2);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t v = bytes[(static_cast<std::size_t>(y) * width + x) * 3 + (bgr ? c : 2 - c)];
                testimages::Set<std::uint16_t>(photo, static_cast<int>(x), static_cast<int>(y), c,
                                               static_cast<std::uint16_t>(v * 257));
            }
    CImageDataInfo original;
    original = photo;

    // Saturation -100 after a tone and contrast change: grey everywhere.
    PIXEL_OP_ADJUST_PARAM adjust{0, 0, 30, 20, -100, 0};
    ASSERT_TRUE(RunOne(photo, PIXEL_OP_ADJUST, adjust));
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            const RGB p = PixelAt<std::uint16_t>(photo, x, y);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
        }

    // Cheek colour over an ellipse on the face: no pixel changes where the mask is 0.
    photo = original;
    CSelectedRegion face;
    ASSERT_TRUE(GenerateRegionFromEllipse(face, platform::PixelRect{180, 70, 140, 180}));
    PIXEL_OP_CHEEK_PARAM cheek{600, 800, 0};
    ASSERT_TRUE(RunOne(photo, PIXEL_OP_CHEEK, cheek, &face));
    int changed = 0;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            const bool inside = x >= face.x && y >= face.y && x < face.x + face.mask.width &&
                                y < face.y + face.mask.height &&
                                testimages::Get<std::uint16_t>(face.mask, x - face.x, y - face.y, 0) != 0;
            const bool same = PixelAt<std::uint16_t>(photo, x, y) == PixelAt<std::uint16_t>(original, x, y);
            if (!inside) {
                ASSERT_TRUE(same) << x << "," << y;
            }
            changed += same ? 0 : 1;
        }
    EXPECT_GT(changed, 10000);
}

TEST_F(AdjustOps, TablesLeaveGreyAndBlackAlone)
{
    for (auto [s, v] : {std::pair{0u, 30000u}, std::pair{30000u, 0u}})
        for (std::uint32_t hue : {0u, 20000u, 50000u}) {
            std::uint32_t s1 = s, v1 = v, s2 = s, v2 = v;
            ApplySaturationTable(hue, s1, v1, 100);
            ApplyVibranceTable(hue, s2, v2, -70);
            EXPECT_EQ(s1, s);
            EXPECT_EQ(v1, v);
            EXPECT_EQ(s2, s);
            EXPECT_EQ(v2, v);
        }
}

TEST_F(AdjustOps, TablesReachTheirGridCellsAtFullAmount)
{
    // On the grid (saturation column 8, value row 8) the target is the cell itself.
    const std::uint32_t s = 32768, v = 32768; // 8 x 4095.9375 = 32767.5, within a cell's weight
    const struct {
        SATURATION_TABLE_ID table;
        std::uint32_t hue;
        bool vibrance;
        std::int32_t amount;
    } cases[] = {{SATURATION_TABLE_HUE_120_180, 27000, false, 100},
                 {SATURATION_TABLE_HUE_0, 60000, false, 100},
                 {SATURATION_TABLE_VIBRANCE_WARM, 3000, true, 100},
                 {SATURATION_TABLE_VIBRANCE_OTHER, 30000, true, 100},
                 {SATURATION_TABLE_VIBRANCE_REDUCE, 30000, true, -100}};
    for (const auto& c : cases) {
        std::uint32_t s1 = s, v1 = v;
        if (c.vibrance)
            ApplyVibranceTable(c.hue, s1, v1, c.amount);
        else
            ApplySaturationTable(c.hue, s1, v1, c.amount);
        const SATURATION_CELL cell = GetSaturationTable(c.table)[8][8];
        EXPECT_NEAR(s1, cell.saturation, 4) << c.table;
        EXPECT_NEAR(v1, cell.value, 4) << c.table;
    }
}

TEST_F(AdjustOps, SaturationTargetIsContinuousAroundTheHueCircle)
{
    // From one hue unit to the next the target may move by a fraction of the largest
    // difference between tables, never by a step (formerly at 240 and 300 degrees).
    for (auto [s, v] : {std::pair{20000u, 30000u}, std::pair{50000u, 60000u}, std::pair{65535u, 65535u}}) {
        std::uint32_t previousS = 0, previousV = 0;
        for (std::uint32_t hue = 0; hue <= 65536; ++hue) {
            std::uint32_t s1 = s, v1 = v;
            ApplySaturationTable(hue % 65536, s1, v1, 100);
            if (hue > 0) {
                ASSERT_LE(std::abs(static_cast<int>(s1) - static_cast<int>(previousS)), 8) << hue;
                ASSERT_LE(std::abs(static_cast<int>(v1) - static_cast<int>(previousV)), 8) << hue;
            }
            previousS = s1;
            previousV = v1;
        }
    }
    // The 240-to-300-degree sector runs from the 240-degree table to the 0-degree table.
    const std::uint32_t s = 32768, v = 32768;
    std::uint32_t sa = s, va = v, sb = s, vb = v;
    ApplySaturationTable(43690, sa, va, 100);
    ApplySaturationTable(54613, sb, vb, 100);
    EXPECT_NEAR(sa, GetSaturationTable(SATURATION_TABLE_HUE_240)[8][8].saturation, 4);
    EXPECT_NEAR(sb, GetSaturationTable(SATURATION_TABLE_HUE_0)[8][8].saturation, 4);
}

TEST_F(AdjustOps, AdjustPreparationSplitsToneIntoLadderSegments)
{
    const struct {
        std::int32_t tone;
        std::int32_t weight, rest;
    } cases[] = {{1, 1, 49}, {49, 49, 1}, {50, 0, 50}, {75, 25, 25}, {-19, 19, 1}, {-20, 0, 20},
                 {-45, 5, 15}, {-60, 0, 40}, {-100, 40, 0}, {-300, 40, 0}};
    for (const auto& c : cases) {
        PIXEL_OP_ADJUST_PARAM p{0, 0, c.tone, -150};
        ASSERT_TRUE(PreparePixelOp(PIXEL_OP{PIXEL_OP_ADJUST, &p, nullptr}));
        EXPECT_EQ(p.toneWeight, c.weight) << c.tone;
        EXPECT_EQ(p.toneRest, c.rest) << c.tone;
        EXPECT_EQ(p.contrast, -100);
        EXPECT_EQ(p.contrastRest, 0);
    }
    PIXEL_OP_ADJUST_PARAM none{};
    EXPECT_FALSE(PreparePixelOp(PIXEL_OP{PIXEL_OP_ADJUST, &none, nullptr}));
}

} // namespace
