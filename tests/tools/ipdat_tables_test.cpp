#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "imageprocess/precalc_tables.h"
#include "imageprocess/raw_tone_model.h"
#include "tools/ipdat/ipdat_tables.h"

namespace {

using namespace ImageProcess;

const ipdat::Tables& Pack()
{
    static const ipdat::Tables tables = ipdat::BuildTables();
    return tables;
}

template <typename T>
std::vector<T> Table(std::uint32_t id)
{
    const std::vector<std::uint8_t>& bytes = Pack().at(id);
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T)); // the host is little-endian
    return values;
}

TEST(IpdatTables, PackHoldsExactlyTheCatalogue)
{
    std::size_t listed = 0;
    for (const PRECALC_TABLE_SPEC& spec : kPrecalcTablesRead) {
        ASSERT_TRUE(Pack().count(spec.id)) << spec.id;
        EXPECT_EQ(Pack().at(spec.id).size(), std::size_t{spec.elementSize} * spec.count) << spec.id;
        ++listed;
    }
    EXPECT_EQ(Pack().size(), listed);
}

TEST(IpdatTables, DerivedTablesFollowTheirDefinitions)
{
    const auto lab = Table<float>(kLabFunctionTableId);
    EXPECT_FLOAT_EQ(lab[0], 4.0f / 29.0f);
    EXPECT_FLOAT_EQ(lab[65535], 1.0f);
    EXPECT_NEAR(lab[8192], std::cbrt(8192.0 / 65535.0), 1e-7);
    EXPECT_NEAR(lab[100], 100.0 / 65535.0 / (3.0 * 36.0 / 841.0) + 4.0 / 29.0, 1e-7); // the linear toe

    const auto encode = Table<std::uint16_t>(PcdCurveId16(PCD_CURVE_ENCODE));
    const auto decode = Table<std::uint16_t>(PcdCurveId16(PCD_CURVE_LINEARIZE));
    const auto decode8 = Table<std::uint8_t>(PcdCurveId8(PCD_CURVE_LINEARIZE));
    const auto linear = Table<float>(PcdCurve32Id(PCD_CURVE32_DECODE));
    EXPECT_EQ(encode[32768], 48192); // (1.055 × 0.5^(1 / 2.4) − 0.055) × 65535
    EXPECT_EQ(encode[100], std::nearbyint(12.92 * 100.0)); // the linear toe
    EXPECT_EQ(decode8[128], 55); // ((128 / 255 + 0.055) / 1.055)^2.4 × 255 = 54.6
    EXPECT_NEAR(linear[32768], 0.21404, 1e-5);
    for (int i = 0; i < 65536; i += 97) {
        EXPECT_NEAR(decode[i], linear[i] * 65535.0, 0.5 + 1e-6);
        EXPECT_NEAR(decode[encode[i]], i, 2.0) << i; // linear to encoded and back
    }
}

TEST(IpdatTables, CurvesKeepBlackWhiteAndOrder)
{
    for (const PRECALC_TABLE_SPEC& spec : kPrecalcTablesRead) {
        if (spec.id < PcdCurveId8(0) || spec.id > PcdCurveId16(PCD_CURVE_COUNT - 1) || spec.id % 2 == 0)
            continue;
        const int k = static_cast<int>(spec.id - 201) / 2;
        const auto curve = Table<std::uint16_t>(spec.id);
        const bool falling = k == PCD_CURVE_WARP_FALLOFF;
        for (int i = 1; i < 65536; ++i)
            ASSERT_TRUE(falling ? curve[i] <= curve[i - 1] : curve[i] >= curve[i - 1]) << "curve " << k << " at " << i;
        if (falling) {
            EXPECT_EQ(curve[0], 65535);
            EXPECT_EQ(curve[65535], 0);
        } else {
            EXPECT_EQ(curve[0], k == PCD_CURVE_RANGE_WEIGHT ? 1 : 0) << k; // never 0: it divides
            EXPECT_EQ(curve[65535], 65535) << k;
        }
        if (Pack().count(PcdCurveId8(k))) {
            const auto curve8 = Table<std::uint8_t>(PcdCurveId8(k));
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR(curve8[i], curve[i * 257] / 257.0, 0.5 + 1e-9) << "curve " << k << " at " << i;
        }
    }
}

TEST(IpdatTables, CurvePairsAndLaddersHoldTheirPromises)
{
    auto curve = [](int k) { return Table<std::uint16_t>(PcdCurveId16(k)); };
    const auto brighten = curve(PCD_CURVE_BRIGHTEN), darken = curve(PCD_CURVE_DARKEN);
    const auto toneA = curve(PCD_CURVE_SKIN_TONE_A), toneB = curve(PCD_CURVE_SKIN_TONE_B);
    const auto deepen = curve(PCD_CURVE_DEEPEN);
    const auto deepen8 = Table<std::uint8_t>(PcdCurveId8(PCD_CURVE_DEEPEN));
    const auto up50 = curve(PCD_CURVE_TONE_UP_50), up100 = curve(PCD_CURVE_TONE_UP_100);
    const auto contrastUp = curve(PCD_CURVE_CONTRAST_UP), contrastDown = curve(PCD_CURVE_CONTRAST_DOWN);
    std::vector<std::vector<std::uint16_t>> down;
    for (int k : {PCD_CURVE_TONE_DOWN_20, PCD_CURVE_TONE_DOWN_40, PCD_CURVE_TONE_DOWN_60, PCD_CURVE_TONE_DOWN_100})
        down.push_back(curve(k));
    for (int i = 0; i < 65536; ++i) {
        ASSERT_NEAR(darken[brighten[i]], i, 2.0) << i; // inverse pairs
        ASSERT_NEAR(toneB[toneA[i]], i, 2.0) << i;
        ASSERT_LE(deepen[i], i);
        ASSERT_LE(i - deepen[i], 16383);
        ASSERT_TRUE(i <= up50[i] && up50[i] <= up100[i]) << i;
        ASSERT_TRUE(i >= down[0][i] && down[0][i] >= down[1][i] && down[1][i] >= down[2][i] && down[2][i] >= down[3][i]);
        ASSERT_TRUE(i < 32768 ? contrastUp[i] <= i && contrastDown[i] >= i : contrastUp[i] >= i && contrastDown[i] <= i) << i;
    }
    // Darkening by curve 21 weighs its colour loss by the luma drop over 16383 (8-bit: 63):
    // the curve must never raise a sample nor lower it further.
    for (int i = 0; i < 256; ++i) {
        ASSERT_LE(deepen8[i], i);
        ASSERT_LE(i - deepen8[i], 63);
    }
    const auto weight = curve(PCD_CURVE_WHITENESS);
    EXPECT_EQ(weight[24575], 0);
    EXPECT_NEAR(weight[40959], 32768, 2); // a skin pixel exactly at its tone bound: half weight
    EXPECT_EQ(weight[57345], 65535);
}

TEST(IpdatTables, LogLuminanceGivesEveryStop4096Codes)
{
    const auto log = Table<std::uint16_t>(kLogLuminanceTableId);
    EXPECT_EQ(log[0], 0);
    EXPECT_EQ(log[65535], 65535);
    for (int i = 1; i < 65536; ++i)
        ASSERT_GE(log[i], log[i - 1]);
    EXPECT_NEAR(log[2000] - log[1000], 4096, 1);
    EXPECT_NEAR(log[65535] - log[32768], 4096, 1);
}

TEST(IpdatTables, FakeRawLevelsDevelopBackToTheEncodedLevel)
{
    struct Case {
        int k;
        double exposure;
    };
    for (const Case c : {Case{PCD_CURVE32_FAKE_RAW, 1.0}, Case{PCD_CURVE32_FAKE_RAW_WIDE, std::log2(7.2416573)}}) {
        const auto levels = Table<float>(PcdCurve32Id(c.k));
        const double s = std::exp2(c.exposure);
        const double coefficient = ImageProcess::FilmicWhiteCoefficient(std::min(s, 7.2416573));
        EXPECT_EQ(levels[0], 0.0f);
        EXPECT_NEAR(levels[65535], 1.0f, 1e-6);
        for (int j = 1; j < 65536; ++j) {
            ASSERT_GE(levels[j], levels[j - 1]);
            if (j % 251 == 0) {
                const double developed = ImageProcess::SRGBEncode(std::min(ImageProcess::FilmicCurve(levels[j] * s, coefficient), 1.0));
                ASSERT_NEAR(developed * 65535.0, j, 0.05) << c.k << " at " << j;
            }
        }
    }
    EXPECT_NEAR(ImageProcess::FilmicWhiteCoefficient(1.0), 1.81, 1e-6);
    EXPECT_NEAR(ImageProcess::FilmicWhiteCoefficient(2.0), 2.195, 1e-6);
}

TEST(IpdatTables, WhiteBalanceGridIsNeutralAtItsCentreAndKeepsGreyLuminance)
{
    const auto grid = Table<float>(kWhiteBalanceTableId);
    auto cell = [&](int x, int y, int c) { return grid[(static_cast<std::size_t>(y) * 256 + x) * 4 + c]; };
    for (int c = 0; c < 4; ++c) {
        const double centre = (cell(127, 127, c) + cell(128, 127, c) + cell(127, 128, c) + cell(128, 128, c)) / 4.0;
        EXPECT_NEAR(centre, 1.0, 0.01) << c;
    }
    EXPECT_GT(cell(0, 128, 0), 1.0f); // warmest column: more red, less blue
    EXPECT_LT(cell(0, 128, 2), 1.0f);
    EXPECT_LT(cell(128, 255, 1), cell(128, 0, 1)); // magenta tint: less green
    for (int y = 0; y < 256; y += 15)
        for (int x = 0; x < 256; x += 15) {
            ASSERT_GT(cell(x, y, 3), 0.0f);
            ASSERT_LE(cell(x, y, 3), 1.0f);
        }
}

TEST(IpdatTables, NoiseTileIsCentredAndSeamless)
{
    const auto tile = Table<std::uint16_t>(kSkinNoiseTileId);
    constexpr int n = kSkinNoiseTileSide;
    double mean = 0.0;
    for (auto v : tile)
        mean += v;
    mean /= tile.size();
    double square = 0.0;
    for (auto v : tile)
        square += (v - mean) * (v - mean);
    EXPECT_NEAR(mean, 32767.0, 50.0);
    EXPECT_NEAR(std::sqrt(square / tile.size()), 6000.0, 100.0);
    // Neighbours across the tile's edge are as alike as neighbours inside it.
    double inside = 0.0, across = 0.0;
    for (int y = 0; y < n; ++y) {
        inside += std::abs(tile[y * n + 256] - tile[y * n + 255]);
        across += std::abs(tile[y * n] - tile[y * n + n - 1]);
    }
    EXPECT_NEAR(across / inside, 1.0, 0.15);
}

} // namespace
