// The skin-range test and the skin colour statistics.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "face/face_skin_region.h"
#include "face/skin_color_stats.h"
#include "face/skin_body_test.h"
#include "face/skin_color_stats_rows.h"
#include "face/skin_range_blocks.h"
#include "foundation/region_in_place.h"
#include "face/skin_lab.h"
#include "imageprocess/precalc_data.h"
#include "platform/system/processor.h"
#include "tests/face/face_builder_fixture.h"

namespace {

using facetest::FlatImage16;
using facetest::MaskAt;

class SkinColorStats : public facetest::FaceBuilderTest {
protected:
    static void LabOf(std::uint16_t r, std::uint16_t g, std::uint16_t b, float lab[3])
    {
        skinlab::EncodedToLab(r, g, b, ImageProcess::GetPrecalcData()->Curve16(ImageProcess::PCD_CURVE_LINEARIZE),
                              GetLabConversion(), lab);
    }
    static std::uint16_t Weight(std::uint32_t m)
    {
        return ImageProcess::GetPrecalcData()->Curve16(ImageProcess::PCD_CURVE_RANGE_WEIGHT)[m];
    }
    // A range whose plateau on each axis is [centre + from, centre + to] with ramps of `ramp`.
    static SKIN_COLOR_RANGE RangeAround(const std::int32_t centre[3], std::int32_t from, std::int32_t to,
                                        std::int32_t ramp)
    {
        SKIN_COLOR_RANGE r;
        std::int32_t* plateau[3][2] = {{&r.lLow, &r.lHigh}, {&r.uLow, &r.uHigh}, {&r.vLow, &r.vHigh}};
        std::int32_t* widths[3][2] = {{&r.lRise, &r.lFall}, {&r.uRise, &r.uFall}, {&r.vRise, &r.vFall}};
        std::int32_t* outer[3][2] = {{&r.lOuterLow, &r.lOuterHigh}, {&r.uOuterLow, &r.uOuterHigh},
                                     {&r.vOuterLow, &r.vOuterHigh}};
        for (int a = 0; a < 3; ++a) {
            *plateau[a][0] = centre[a] + from;
            *plateau[a][1] = centre[a] + to;
            *widths[a][0] = *widths[a][1] = ramp;
            *outer[a][0] = centre[a] + from - ramp;
            *outer[a][1] = centre[a] + to + ramp;
        }
        return r;
    }
    // The scaled Lab coordinates of a colour as the test rates them.
    static void Scaled(std::uint16_t r, std::uint16_t g, std::uint16_t b, std::int32_t out[3])
    {
        float lab[3], u, v;
        LabOf(r, g, b, lab);
        skinlab::RotateChroma(lab[1], lab[2], u, v);
        out[0] = static_cast<std::int32_t>(std::lround(lab[0] * 655.35f));
        out[1] = static_cast<std::int32_t>(std::lround(u * 163.835f));
        out[2] = static_cast<std::int32_t>(std::lround(v * 163.835f));
    }
};

TEST(SkinRangeMembership, PlateauEndsAreFullAndRiseStartIsNothing)
{
    const struct {
        std::int32_t x;
        std::uint32_t expected;
    } cases[] = {{100, 0}, {150, 32767}, {200, 65535}, {250, 65535}, {300, 65535}, {325, 32767}, {350, 0}, {99, 0},
                 {351, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SkinRangeMembership(c.x, 100, 200, 300, 350, 100, 50), c.expected) << c.x;
}

TEST_F(SkinColorStats, RangeTestWeighsMatchesAndLeavesTheRest)
{
    const CImageDataInfo image = FlatImage16(40, 30, 52000, 40000, 33000);
    std::int32_t centre[3];
    Scaled(52000, 40000, 33000, centre);
    const struct {
        const char* what;
        SKIN_COLOR_RANGE range;
        std::uint16_t expected;
    } cases[] = {
        {"on the plateau", RangeAround(centre, -10, 10, 100), static_cast<std::uint16_t>((Weight(65535) * 40000u + 32767) / 65535)},
        {"at the plateau start", RangeAround(centre, 0, 10, 100), static_cast<std::uint16_t>((Weight(65535) * 40000u + 32767) / 65535)},
        {"half way up the ramp", RangeAround(centre, 50, 60, 100), static_cast<std::uint16_t>((Weight(32767) * 40000u + 32767) / 65535)},
        {"at the rise start", RangeAround(centre, 100, 110, 100), 7},
        {"outside", RangeAround(centre, 500, 600, 100), 7},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        c.range.maskValue = 40000;
        CSelectedRegion out;
        out.Create(5, 5, 20, 10, 7);
        SKIN_COLOR_RANGE_PARAMS params{&c.range, GetLabConversion()};
        ASSERT_TRUE(RunTiledInRegion(SkinColorRangeTest, out, image, &params, nullptr));
        EXPECT_EQ(MaskAt(out, 5, 5), c.expected);
        EXPECT_EQ(MaskAt(out, 24, 14), c.expected);
    }
}

TEST_F(SkinColorStats, RangeTestOnlyLooksWhereTheLimitingRegionIsSet)
{
    CImageDataInfo grey(40, 30, 1, 1);
    for (std::int32_t y = 0; y < 30; ++y)
        std::fill_n(grey.GetPixelPtr(0, y), 40, 150);
    std::int32_t centre[3];
    Scaled(150 * 257, 150 * 257, 150 * 257, centre);
    const SKIN_COLOR_RANGE range = RangeAround(centre, -10, 10, 100);
    CSelectedRegion out, limit;
    out.Create(0, 0, 40, 30, 0);
    limit.Create(10, 10, 5, 5, 1);
    SKIN_COLOR_RANGE_PARAMS params{&range, GetLabConversion()};
    ASSERT_TRUE(RunTiledInRegion(SkinColorRangeTest, out, grey, &params, &limit));
    EXPECT_EQ(MaskAt(out, 12, 12), Weight(65535));
    EXPECT_EQ(MaskAt(out, 9, 12), 0);
    EXPECT_EQ(MaskAt(out, 30, 20), 0);
}

// A run rated at once (eight pixels at a time where the processor can) gives what rating its
// pixels one by one gives, over skin-like noise that falls on the plateaus, the ramps and
// outside, at every depth and layout, with and without a limit and a lightness screen, and for
// ramps of no width.
TEST_F(SkinColorStats, ARunRatesAsItsPixelsOneByOne)
{
    const auto* tables = ImageProcess::GetPrecalcData();
    const std::uint16_t* linearize = tables->Curve16(ImageProcess::PCD_CURVE_LINEARIZE);
    const std::uint16_t* weight = tables->Curve16(ImageProcess::PCD_CURVE_RANGE_WEIGHT);
    constexpr std::int32_t n = 203;
    std::mt19937 random(7);
    std::vector<std::uint16_t> limit(n);
    for (auto& v : limit)
        v = random() % 3 == 0 ? 0 : 1;
    for (const int channels : {1, 3, 4})
        for (const int depth : {1, 2}) {
            // Noise around a skin colour (blue, green, red, alpha), or around a grey; every third
            // run of sixteen pixels is far too dark, so whole blocks fall outside the range, and
            // every fifth has the colour's red and blue swapped, so whole blocks pass the lightness
            // screen with no pixel of a chroma in the range.
            const std::uint16_t blue = channels == 1 ? 36000 : 26000, green = channels == 1 ? 36000 : 32000,
                                red = channels == 1 ? 36000 : 45000;
            const std::uint32_t base[4] = {blue, green, red, 50000};
            std::int32_t centre[3];
            Scaled(red, green, blue, centre);
            SKIN_COLOR_RANGE flat = RangeAround(centre, -4000, 4000, 0);
            flat.maskValue = 50000;
            const SKIN_COLOR_RANGE ranges[] = {RangeAround(centre, -800, 800, 2500), RangeAround(centre, -50, 50, 6000),
                                               flat};
            std::vector<unsigned char> pixels(static_cast<std::size_t>(n) * channels * depth);
            for (std::int32_t i = 0; i < n * channels; ++i) {
                const bool dark = (i / (16 * channels)) % 3 == 2, swapped = (i / (16 * channels)) % 5 == 1;
                const int c = i % channels;
                const std::uint32_t level =
                    (base[swapped && (c == 0 || c == 2) ? 2 - c : c] - 6000 + random() % 12000) / (dark ? 8 : 1);
                if (depth == 2)
                    reinterpret_cast<std::uint16_t*>(pixels.data())[i] = static_cast<std::uint16_t>(level);
                else
                    pixels[i] = static_cast<unsigned char>(level >> 8);
            }
            for (const SKIN_COLOR_RANGE& range : ranges)
                for (const bool limited : {false, true}) {
                    SKIN_RANGE_SCREEN screen;
                    ASSERT_TRUE(MakeSkinRangeScreen(range, GetLabConversion(), linearize, screen));
                    std::vector<std::uint16_t> whole(n, 7), screened(n, 7), each(n, 7);
                    SKIN_RANGE_ROW row{pixels.data(), channels, depth, limited ? limit.data() : nullptr, whole.data(), n};
                    SkinRangeRow(range, GetLabConversion(), linearize, weight, row);
                    row.out = screened.data();
                    row.screen = &screen;
                    // Screened runs take sixteen pixels at a time where the processor can.
                    if (platform::ProcessorFeatures() & platform::kFeatureAVX512F) {
                        EXPECT_TRUE(CanTestBlocks16(row));
                    }
                    SkinRangeRow(range, GetLabConversion(), linearize, weight, row);
                    ASSERT_EQ(screened, whole);
                    for (std::int32_t x = 0; x < n; ++x) {
                        SKIN_RANGE_ROW one{pixels.data() + static_cast<std::ptrdiff_t>(x) * channels * depth, channels,
                                           depth, limited ? limit.data() + x : nullptr, each.data() + x, 1};
                        SkinRangeRow(range, GetLabConversion(), linearize, weight, one);
                    }
                    ASSERT_EQ(whole, each) << channels << " channels, " << depth << " bytes, limited " << limited;
                    EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](std::uint16_t v) { return v != 7; }), 10);
                }
        }
}

TEST_F(SkinColorStats, DefaultsComeFromTheBoxAndStayWithoutAFullRegion)
{
    const double box[6] = {40, 60, -2, 4, 10, 20};
    const CImageDataInfo image = FlatImage16(30, 30, 52000, 40000, 33000);
    CSelectedRegion soft;
    soft.Create(0, 0, 30, 30, 58981);
    double stats[12];
    std::fill_n(stats, 12, -1.0);
    ImageProcess::CalcSkinColorStats(stats, image, soft, box, 20, GetLabConversion());
    const double a = (1 + 15) * 0.7071067811865476, b = (15 - 1) * 0.7071067811865476;
    const double expected[9] = {47, a, b, 50, a, b, 53, a, b};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(stats[i], expected[i], 1e-12) << i;
    EXPECT_EQ(stats[9], -1.0);
}

TEST_F(SkinColorStats, OneColourGivesFourEqualStatisticsAtEveryDepth)
{
    // Box with a lightness range, and one without (measured with equal weights).
    const double boxes[2][6] = {{40, 80, -2, 4, 10, 20}, {50, 50, -2, 4, 10, 20}};
    CImageDataInfo image8(30, 30, 3, 1);
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 30; ++x) {
            unsigned char* p = image8.GetPixelPtr(x, y);
            p[0] = 130, p[1] = 160, p[2] = 200;
        }
    const CImageDataInfo image16 = FlatImage16(30, 30, 200 * 257, 160 * 257, 130 * 257);
    CSelectedRegion full;
    full.Create(-5, -5, 50, 50, 65535); // larger than the image: only the inside is read
    // The colour as the statistics decode it: sRGB transfer, then Lab.
    const auto decode = [](double x) { return x < 0.0404499 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); };
    float expected[3];
    skinlab::LinearToLab(static_cast<float>(decode(200 / 255.0)), static_cast<float>(decode(160 / 255.0)),
                         static_cast<float>(decode(130 / 255.0)), GetLabConversion(), expected);
    for (const auto& box : boxes)
        for (const CImageDataInfo* image : {static_cast<const CImageDataInfo*>(&image8), &image16}) {
            double stats[12] = {};
            ASSERT_TRUE(ImageProcess::MeasureSkinColors(stats, *image, full, box, GetLabConversion()));
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(stats[3 * k + i], expected[i], 0.05) << k << "," << i;
        }
}

TEST_F(SkinColorStats, ASmallFaceIsMeasuredAtFullResolution)
{
    // One full pixel of another colour: measured as it stands unless the image is scaled.
    CImageDataInfo image = FlatImage16(200, 200, 20000, 20000, 20000);
    auto* odd = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(101, 101));
    odd[0] = 33000, odd[1] = 40000, odd[2] = 52000;
    CSelectedRegion one;
    one.Create(100, 100, 3, 3, 0);
    reinterpret_cast<std::uint16_t*>(one.mask.GetPixelPtr(1, 1))[0] = 65535;
    const double box[6] = {40, 80, -2, 4, 10, 20};
    double small[12] = {}, large[12] = {};
    ImageProcess::CalcSkinColorStats(small, image, one, box, 39, GetLabConversion());
    ImageProcess::CalcSkinColorStats(large, image, one, box, 400, GetLabConversion());
    EXPECT_GT(small[10], 10.0); // the warm pixel's a*
    EXPECT_NE(large[10], small[10]);
}

} // namespace

namespace {

TEST(LabTableIndex, StaysInsideTheTable)
{
    const struct {
        float t;
        std::int32_t index;
    } cases[] = {{0.0f, 0}, {1.0f, 65535}, {0.5f, 32768}, {-0.25f, 0}, {1.75f, 65535}, {NAN, 0}, {INFINITY, 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(skinlab::LabTableIndex(c.t), c.index) << c.t;
}

// The screen keeps the table indices whose lightness can rate and leaves out the dark and
// bright ends, its channel bounds keep every grey whose index it keeps, and a range no
// lightness reaches leaves none.
TEST_F(SkinColorStats, TheLightnessScreenKeepsWhatCanRate)
{
    const LAB_CONVERSION_CONTEXT& lab = GetLabConversion();
    const std::uint16_t* linearize = ImageProcess::GetPrecalcData()->Curve16(ImageProcess::PCD_CURVE_LINEARIZE);
    const double box[6] = {40, 60, -2, 4, 10, 20};
    SKIN_COLOR_RANGE range;
    MakeSkinTestBox(SKIN_TEST_SCALES, range, box);
    SKIN_RANGE_SCREEN screen;
    ASSERT_TRUE(MakeSkinRangeScreen(range, lab, linearize, screen));
    EXPECT_GT(screen.low, 0);
    EXPECT_LT(screen.high, 65535);
    for (std::int32_t index = 0; index < 65536; ++index) {
        const auto L = static_cast<std::int32_t>(std::lround((116.0f * lab.fTable[index] - 16.0f) * 655.35f));
        if (L > range.lOuterLow && L < range.lOuterHigh) {
            ASSERT_GE(index, screen.low);
            ASSERT_LE(index, screen.high);
        }
    }
    EXPECT_GT(screen.channelLow, 0);
    EXPECT_LT(screen.channelHigh, 65535);
    for (std::int32_t level = 0; level < 65536; ++level) {
        float c[3];
        LabOf(static_cast<std::uint16_t>(level), static_cast<std::uint16_t>(level), static_cast<std::uint16_t>(level), c);
        const auto L = static_cast<std::int32_t>(std::lround(c[0] * 655.35f));
        if (L > range.lOuterLow && L < range.lOuterHigh) {
            ASSERT_GE(level, screen.channelLow);
            ASSERT_LE(level, screen.channelHigh);
        }
    }
    SKIN_COLOR_RANGE beyond = range;
    beyond.lOuterLow = beyond.lLow = 70000;
    beyond.lHigh = beyond.lOuterHigh = 80000;
    ASSERT_TRUE(MakeSkinRangeScreen(beyond, lab, linearize, screen));
    EXPECT_GT(screen.low, screen.high);
}

// The body test over a whole photo gives the range test's values less the face area, its box
// that of what is left, with and without a face area, and an empty box when nothing rates.
TEST_F(SkinColorStats, TheBodyTestIsTheRangeTestLessTheFaceArea)
{
    constexpr std::int32_t w = 90, h = 70;
    CImageDataInfo image(w, h, 3, 2);
    std::mt19937 random(3);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // A skin-coloured middle in a dark frame, with noise.
            const bool inside = x > 12 && x < 75 && y > 9 && y < 60;
            auto* p = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
            const std::uint32_t base[3] = {26000, 32000, 45000};
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint16_t>((base[c] - 5000 + random() % 10000) / (inside ? 1 : 9));
        }
    std::int32_t centre[3];
    Scaled(45000, 32000, 26000, centre);
    const SKIN_COLOR_RANGE range = RangeAround(centre, -600, 600, 2000), none = RangeAround(centre, 9000, 9100, 10);
    CSelectedRegion face, noFace;
    face.Create(30, 20, 25, 30, 0);
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 25; ++x)
            reinterpret_cast<std::uint16_t*>(face.mask.GetData() + y * face.mask.stride)[x] =
                static_cast<std::uint16_t>(random() % 3 == 0 ? 65535 : random() % 40000);
    const struct {
        const SKIN_COLOR_RANGE* range;
        const CSelectedRegion* area;
    } cases[] = {{&range, &face}, {&range, &noFace}, {&none, &face}};
    for (const auto& c : cases) {
        SKIN_COLOR_RANGE_PARAMS params{c.range, GetLabConversion()};
        CSelectedRegion expected;
        ASSERT_TRUE(expected.Create(0, 0, w, h, 0));
        ASSERT_TRUE(RunTiledInRegion(SkinColorRangeTest, expected, image, &params, nullptr));
        const CSelectedRegion* outside[1] = {c.area};
        ASSERT_TRUE(SubtractRegionsInPlace(expected, outside, 1));
        SKIN_BODY_TEST got;
        ASSERT_TRUE(RunSkinBodyTest(got, image, params, *c.area));
        if (c.range == &none) {
            EXPECT_TRUE(got.box.IsEmpty());
            continue;
        }
        ASSERT_EQ(got.box, expected.GetRect());
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint16_t value = reinterpret_cast<const std::uint16_t*>(got.mask.GetData() + y * got.mask.stride)[x];
                const bool inBox = x >= got.box.left && x < got.box.right && y >= got.box.top && y < got.box.bottom;
                ASSERT_EQ(value, inBox ? MaskAt(expected, x, y) : 0) << x << ", " << y;
            }
    }
}

} // namespace
