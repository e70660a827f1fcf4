#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "foundation/pixel_sampling.h"
#include "imageprocess/pixel_op_batch.h"
#include "imageprocess/pixel_op_skin_batch.h"
#include "platform/system/processor.h"
#include "tests/imageprocess/pixel_op_fixture.h"

namespace {

using namespace ImageProcess;
using namespace pixeloptest;

using RowBatches = PixelOpTest;

// Hues on and around every boundary of the tables' segments, and anywhere else.
std::uint32_t AnyHue(std::mt19937& random)
{
    static const std::uint32_t edges[] = {0,     1,     5461,  5462,  9102,  9103,  10922, 10923, 21845,
                                          21846, 32768, 32769, 43690, 43691, 54613, 54614, 65535};
    if (random() % 3 == 0)
        return edges[random() % std::size(edges)];
    return random() % 65536;
}

std::uint32_t AnyLevel(std::mt19937& random)
{
    switch (random() % 5) {
    case 0: return 0;
    case 1: return 65535;
    case 2: return (random() % 17) * 65535 / 16; // on a grid line
    default: return random() % 65536;
    }
}

TEST(BatchForms, FollowTheProcessorFeatureMask)
{
    struct RealFeaturesAfterwards {
        ~RealFeaturesAfterwards() { platform::SetProcessorFeaturesForTesting(nullptr); }
    } restore;
    const struct {
        std::uint32_t mask;
        bool avx2, avx512;
    } cases[] = {
        {platform::kFeatureSSE41, false, false},
        {platform::kFeatureSSE41 | platform::kFeatureAVX | platform::kFeatureAVX2, true, false},
        {platform::kFeatureSSE41 | platform::kFeatureAVX2 | platform::kFeatureAVX512F, true, true},
    };
    for (const auto& c : cases) {
        platform::SetProcessorFeaturesForTesting(&c.mask);
        EXPECT_EQ(HasAVX2Batches(), c.avx2) << c.mask;
        EXPECT_EQ(HasAVX512Batches(), c.avx512) << c.mask;
    }
}

TEST_F(RowBatches, ExponentialGivesTheLibrarysResultBitForBit)
{
    if (!HasAVX2Batches())
        GTEST_SKIP() << "no AVX2 here";
    // Floats spread over every bit pattern, and the edges of the fast range and of the result.
    std::vector<float> x = {0.0f, -0.0f, 88.0f, -88.0f, std::nextafter(88.0f, 0.0f), std::nextafter(-88.0f, 0.0f),
                            88.72283f, 89.0f, -103.9f, -104.0f, 1e-30f, -1e-45f, -32.0f, 32.0f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4099) {
        const auto word = static_cast<std::uint32_t>(bits);
        float v;
        std::memcpy(&v, &word, sizeof v);
        x.push_back(v);
    }
    while (x.size() % kHSVBatch != 0)
        x.push_back(1.0f);
    std::vector<float> ours(x.size());
    pixel_ops::ExpAVX2(x.data(), ours.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float theirs = std::exp(x[i]);
        const bool same = std::isnan(theirs) ? std::isnan(ours[i]) : std::memcmp(&theirs, &ours[i], sizeof theirs) == 0;
        ASSERT_TRUE(same) << "exp(" << x[i] << "): " << ours[i] << " against " << theirs;
    }
}

TEST_F(RowBatches, TableStepsMatchTheirPixelFormForEveryAmount)
{
    if (!HasAVX2Batches())
        GTEST_SKIP() << "no AVX2 here";
    std::mt19937 random(5);
    for (int round = 0; round < 4000; ++round) {
        std::uint32_t h[kHSVBatch], s[kHSVBatch], v[kHSVBatch];
        for (int i = 0; i < kHSVBatch; ++i) {
            h[i] = AnyHue(random);
            s[i] = AnyLevel(random);
            v[i] = AnyLevel(random);
        }
        const bool vibrance = round % 2 == 0;
        const auto amount = static_cast<std::int32_t>(vibrance ? random() % 201 : 1 + random() % 100) -
                            (vibrance ? 100 : 0);
        std::uint32_t s2[kHSVBatch], v2[kHSVBatch];
        std::copy(s, s + kHSVBatch, s2);
        std::copy(v, v + kHSVBatch, v2);
        if (vibrance)
            pixel_ops::VibranceTableAVX2(h, s2, v2, amount, kHSVBatch);
        else
            pixel_ops::SaturationTableAVX2(h, s2, v2, amount, kHSVBatch);
        for (int i = 0; i < kHSVBatch; ++i) {
            std::uint32_t s1 = s[i], v1 = v[i];
            if (vibrance)
                ApplyVibranceTable(h[i], s1, v1, amount);
            else
                ApplySaturationTable(h[i], s1, v1, amount);
            ASSERT_EQ(s2[i], s1) << "hue " << h[i] << " s " << s[i] << " v " << v[i] << " amount " << amount;
            ASSERT_EQ(v2[i], v1) << "hue " << h[i] << " s " << s[i] << " v " << v[i] << " amount " << amount;
        }
    }
}

// The quotients the sixteen-pixel forms take without integer division, over their whole
// ranges. Div65535 rises with x, so meeting every quotient's first value and the value before
// it pins it everywhere in between.
TEST(ExactQuotients, HoldOverTheirWholeRanges)
{
    for (std::uint32_t x = 0; x <= pixel_ops::kHundredthsUpTo; ++x)
        if (pixel_ops::HundredthOf(x) != x / 100)
            FAIL() << "x / 100 at " << x;
    constexpr std::uint32_t kTop = 65535u * 65536u - 1u;
    for (std::uint32_t q = 0; q <= kTop / 65535; ++q) {
        const std::uint32_t first = q * 65535;
        ASSERT_EQ(Div65535(first), q);
        if (q > 0) {
            ASSERT_EQ(Div65535(first - 1), q - 1);
        }
    }
    ASSERT_EQ(Div65535(kTop), kTop / 65535);
}

// The sixteen-pixel adjustment's quotients from lowered float estimates, over every
// numerator and divisor they can meet.
TEST(ExactQuotients, SixteenPixelAdjustmentQuotientsHoldEverywhere)
{
    if (!HasAVX512Batches())
        GTEST_SKIP() << "no AVX-512 here";
    EXPECT_EQ(pixel_ops::AdjustQuotientMissesAVX512(), 0u);
}

// Rows long enough for several batch runs and a partial one, against the pixel form.
TEST_F(RowBatches, AdjustAndWhiteBalanceRowsMatchTheirPixelForm)
{
    const PIXEL_OP_ADJUST_PARAM adjusts[] = {
        {20, -10, 30, 25, 40, 35},     // all six controls
        {-100, 100, -70, -25, -40, -60}, // vibrance down, desaturation
        {0, 0, 0, 0, 100, 0},          // the saturation table alone
        {55, 0, 0, 0, 0, 0},           // white balance alone
    };
    for (const PIXEL_OP_ADJUST_PARAM& p : adjusts) {
        ExpectRowsMatchPixels<std::uint16_t>(PIXEL_OP_ADJUST, p, 600, 3);
        ExpectRowsMatchPixels<std::uint8_t>(PIXEL_OP_ADJUST, p, 300, 3);
    }
    PIXEL_OP_WB_PARAM balance;
    balance.temperature = -0.4f;
    balance.tint = 0.7f;
    ExpectRowsMatchPixels<std::uint16_t>(PIXEL_OP_WHITE_BALANCE, balance, 300, 3);
    ExpectRowsMatchPixels<std::uint8_t>(PIXEL_OP_WHITE_BALANCE, balance, 300, 3);
}

// Pixels whose hues lie on and around the tables' segment boundaries (and anywhere else),
// with saturations and values of every kind; then every 16-bit level as a saturation (at
// value 65535) and as a value (at saturation 65535).
template <typename Sample>
std::vector<RGB> AdjustColours(int count)
{
    constexpr std::uint32_t kFull = sizeof(Sample) == 1 ? 255 : 65535;
    std::mt19937 random(17);
    std::vector<RGB> colours;
    for (int i = 0; i < count; ++i) {
        RGB c;
        if (i % 2 == 0) {
            const std::uint32_t hue = (AnyHue(random) + random() % 7 + 65533) % 65536;
            std::uint16_t r, g, b;
            HSVToRGB16(hue, AnyLevel(random), AnyLevel(random), r, g, b);
            c = {r * kFull / 65535, g * kFull / 65535, b * kFull / 65535};
        } else {
            for (std::uint32_t& k : c)
                k = static_cast<std::uint32_t>(random() % (kFull + 1));
        }
        colours.push_back(c);
    }
    for (std::uint32_t level = 1; level <= kFull; ++level) {
        colours.push_back({kFull, kFull - level, kFull - level});
        colours.push_back({level, 0, level / 3});
    }
    return colours;
}

// The colours as a picture 512 pixels wide through type 0, against the pixel form.
template <typename Sample>
void ExpectAdjustRowsMatchPixels(const PIXEL_OP_ADJUST_PARAM& param, const std::vector<RGB>& colours)
{
    constexpr int kWidth = 512;
    const int height = static_cast<int>((colours.size() + kWidth - 1) / kWidth);
    CImageDataInfo image(kWidth, height, 3, sizeof(Sample));
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (int k = 0; k < 3; ++k)
            testimages::Set<Sample>(image, static_cast<int>(i % kWidth), static_cast<int>(i / kWidth), 2 - k,
                                    static_cast<Sample>(colours[i][k]));
    PIXEL_OP_ADJUST_PARAM run = param, prepared = param;
    ASSERT_TRUE(RunOne(image, PIXEL_OP_ADJUST, run));
    const PIXEL_OP op{PIXEL_OP_ADJUST, &prepared, nullptr};
    ASSERT_TRUE(PreparePixelOp(op));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
        RGB want = colours[i];
        if (sizeof(Sample) == 2)
            ApplyPixelOp16(want[0], want[1], want[2], x, y, op);
        else
            ApplyPixelOp8(want[0], want[1], want[2], x, y, op);
        ASSERT_EQ(PixelAt<Sample>(image, x, y), want)
            << "colour " << colours[i][0] << "," << colours[i][1] << "," << colours[i][2] << " controls "
            << param.temperature << " " << param.tint << " " << param.tone << " " << param.contrast << " "
            << param.saturation << " " << param.vibrance;
    }
}

// Every processor path of the row form (the widest one and the AVX2 one where the machine
// has them) gives each pixel of type 0 as the pixel form does.
TEST_F(RowBatches, AdjustRowsMatchTheirPixelFormOnEveryProcessorPath)
{
    const PIXEL_OP_ADJUST_PARAM adjusts[] = {
        {20, -10, 30, 25, 40, 35},     {-100, 100, -70, -25, -40, -60}, {0, 0, 0, 0, 100, 0},
        {0, 0, 0, 0, 0, 100},          {0, 0, 0, 0, 7, -100},           {55, 0, 0, 0, 0, 0},
        {0, -35, 0, 0, -100, 0},       {0, 0, -19, 100, 0, 0},          {100, 100, 100, -100, 1, 1},
    };
    const std::vector<RGB> colours16 = AdjustColours<std::uint16_t>(2000), colours8 = AdjustColours<std::uint8_t>(700);
    const std::uint32_t all = platform::ProcessorFeatures();
    const std::uint32_t withoutAvx512 = all & ~platform::kFeatureAVX512F;
    struct RealFeaturesAfterwards {
        ~RealFeaturesAfterwards() { platform::SetProcessorFeaturesForTesting(nullptr); }
    } restore;
    for (const std::uint32_t* features : {&all, &withoutAvx512}) {
        platform::SetProcessorFeaturesForTesting(features);
        for (const PIXEL_OP_ADJUST_PARAM& p : adjusts) {
            ExpectAdjustRowsMatchPixels<std::uint16_t>(p, colours16);
            ExpectAdjustRowsMatchPixels<std::uint8_t>(p, colours8);
        }
    }
}

// Type 0 over 16-bit pixels of three and four samples, changed where they lie: every width
// up to a few vectors and past a chunk, with a region that starts inside the picture, leaves
// a whole chunk or a whole row out and holds empty, partial and full values, against the
// pixel form blended as the row loop blends; a fourth sample stays as it was. Each set of
// controls ends in a different step (the curve, the tables, the desaturation after the
// tables, the tables alone). One worker takes all three rows in one run.
TEST_F(RowBatches, AdjustRowsInPlaceMatchTheirPixelFormAtEveryWidth)
{
    const PIXEL_OP_ADJUST_PARAM adjusts[] = {
        {20, -10, 30, 25, 40, 35}, {-40, 60, 10, -30, 0, 0}, {15, 0, 0, 20, -45, 70}, {0, 0, 0, 0, 80, -30},
        {20, -10, 30, 25, 40, 0},  {-20, 10, 0, 30, 0, -35}};
    std::vector<int> widths;
    for (int w = 1; w <= 36; ++w)
        widths.push_back(w);
    for (int w : {47, 63, 64, 65, 255, 256, 257, 271, 529, 800, 1100, 1553, 2600})
        widths.push_back(w);
    std::mt19937 random(23);
    const std::uint32_t all = platform::ProcessorFeatures();
    const std::uint32_t withoutAvx512 = all & ~platform::kFeatureAVX512F;
    struct RealFeaturesAfterwards {
        ~RealFeaturesAfterwards()
        {
            platform::SetProcessorFeaturesForTesting(nullptr);
            platform::SetProcessorCountForTesting(0);
        }
    } restore;
    platform::SetProcessorCountForTesting(1);
    for (const std::uint32_t* features : {&all, &withoutAvx512}) {
        platform::SetProcessorFeaturesForTesting(features);
        for (const PIXEL_OP_ADJUST_PARAM& param : adjusts)
            for (int channels : {3, 4})
                for (int width : widths)
                    for (int masked = 0; masked < 2; ++masked) {
                        const int height = 3;
                        CImageDataInfo image(width, height, channels, 2), before(width, height, channels, 2);
                        for (int y = 0; y < height; ++y)
                            for (int x = 0; x < width; ++x)
                                for (int c = 0; c < channels; ++c) {
                                    // Greys, blacks and whites now and then.
                                    const std::uint32_t kind = random() % 8;
                                    const auto v = static_cast<std::uint16_t>(
                                        kind == 0 ? 0 : kind == 1 ? 65535
                                                     : kind == 2 && c > 0 ? testimages::Get<std::uint16_t>(image, x, y, 0)
                                                                          : random() % 65536);
                                    testimages::Set<std::uint16_t>(image, x, y, c, v);
                                    testimages::Set<std::uint16_t>(before, x, y, c, v);
                                }
                        // From x 1 on, past the right edge; the first 300 columns of it empty
                        // where the picture is wide enough to have a chunk after them, the
                        // first 1100 at one width (whole chunks left out before the first
                        // one worked on), a band of whole chunks in the middle of the
                        // widest, and the middle row at two widths.
                        CSelectedRegion region;
                        ASSERT_TRUE(region.Create(1, 0, width + 5, height, 0));
                        const std::uint16_t masks[] = {0, 1, 30000, 65534, 65535};
                        const auto empty = [&](int x, int y) {
                            return (width > 512 && x < 300) || (width == 1553 && x < 1100) ||
                                   (width > 2000 && x >= 600 && x < 2200) ||
                                   (y == 1 && (width == 800 || width == 1100));
                        };
                        for (int y = 0; y < height; ++y)
                            for (int x = 0; x < width + 5; ++x)
                                testimages::Set<std::uint16_t>(region.mask, x, y, 0,
                                                               empty(x, y) ? 0 : masks[random() % 5]);
                        PIXEL_OP_ADJUST_PARAM run = param, prepared = param;
                        ASSERT_TRUE(RunOne(image, PIXEL_OP_ADJUST, run, masked ? &region : nullptr));
                        const PIXEL_OP op{PIXEL_OP_ADJUST, &prepared, masked ? &region : nullptr};
                        ASSERT_TRUE(PreparePixelOp(op));
                        for (int y = 0; y < height; ++y)
                            for (int x = 0; x < width; ++x) {
                                const RGB old = PixelAt<std::uint16_t>(before, x, y);
                                RGB want = old;
                                ApplyPixelOp16(want[0], want[1], want[2], x, y, op);
                                const std::uint32_t m =
                                    !masked ? 65535 : x < 1 ? 0 : testimages::Get<std::uint16_t>(region.mask, x - 1, y, 0);
                                for (int k = 0; k < 3; ++k) {
                                    const std::uint32_t full = std::min<std::uint32_t>(want[k], 65535);
                                    want[k] = m == 0 ? old[k] : (m * full + (65535 - m) * old[k] + 32767) / 65535;
                                }
                                ASSERT_EQ(PixelAt<std::uint16_t>(image, x, y), want)
                                    << "channels " << channels << " width " << width << " masked " << masked << " at "
                                    << x << ',' << y << " controls " << param.temperature << ' ' << param.tint << ' '
                                    << param.tone << ' ' << param.contrast << ' ' << param.saturation << ' '
                                    << param.vibrance;
                                if (channels == 4) {
                                    ASSERT_EQ(testimages::Get<std::uint16_t>(image, x, y, 3),
                                              testimages::Get<std::uint16_t>(before, x, y, 3));
                                }
                            }
                    }
    }
}

// Rows stored bottom up go through type 0 in one run of rows as the same rows stored top
// down do (a width of a few chunks and a tail).
TEST_F(RowBatches, AdjustRowsStoredBottomUpMatchTopDown)
{
    constexpr int kWidth = 1100, kHeight = 4;
    CImageDataInfo image = testimages::Noise(kWidth, kHeight, 3, 2, 41);
    const std::size_t rowBytes = static_cast<std::size_t>(image.stride);
    std::vector<unsigned char> flipped(rowBytes * kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(flipped.data() + rowBytes * static_cast<std::size_t>(kHeight - 1 - y),
                    image.GetData() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    PIXEL_OP_ADJUST_PARAM run{20, -10, 30, 25, 40, 35}, prepared = run;
    const PIXEL_OP op{PIXEL_OP_ADJUST, &prepared, nullptr};
    ASSERT_TRUE(PreparePixelOp(op));
    ASSERT_TRUE(ApplyPixelOpRows16(kHeight, 3, -image.stride, flipped.data(), IntRect{0, 0, kWidth, kHeight}, op,
                                   nullptr));
    ASSERT_TRUE(RunOne(image, PIXEL_OP_ADJUST, run));
    for (int y = 0; y < kHeight; ++y)
        EXPECT_EQ(std::memcmp(flipped.data() + rowBytes * static_cast<std::size_t>(kHeight - 1 - y),
                              image.GetData() + rowBytes * static_cast<std::size_t>(y), 6 * kWidth),
                  0)
            << "row " << y;
}

// Per-channel kernels run unmasked rows through their tables in place.
TEST_F(RowBatches, TableRowsMatchTheirPixelForm)
{
    ExpectRowsMatchPixels<std::uint16_t>(PIXEL_OP_BRIGHTNESS, PIXEL_OP_AMOUNT_PARAM{false, -400, 0});
    ExpectRowsMatchPixels<std::uint8_t>(PIXEL_OP_CONTRAST, PIXEL_OP_AMOUNT_PARAM{false, 300, 0});
    ExpectRowsMatchPixels<std::uint16_t>(PIXEL_OP_FILL, PIXEL_OP_FILL_PARAM{0.8, 0.3, 0.2, 0.4});
    ExpectRowsMatchPixels<std::uint8_t>(PIXEL_OP_COLOR_BALANCE, PIXEL_OP_BALANCE_PARAM{200, -0.6, 0.9});
}

// The skin operation's lighting over area masks that reach past the picture's edges, with and
// without the steps before it (references covering part of the picture).
template <typename Sample>
void ExpectSkinRowsMatchPixels(bool local)
{
    constexpr std::uint32_t kFull = sizeof(Sample) == 1 ? 255 : 65535;
    std::mt19937 random(3);
    CImageDataInfo colours(200, 3, 3, sizeof(Sample)), pores(200, 3, 1, sizeof(Sample));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 200; ++x) {
            for (int c = 0; c < 3; ++c)
                testimages::Set<Sample>(colours, x, y, c, static_cast<Sample>(random() % (kFull + 1)));
            testimages::Set<Sample>(pores, x, y, 0, static_cast<Sample>(random() % (kFull + 1)));
        }
    // References without luma, and with a luma of 1 (blue alone), far below the pixels'.
    for (int y = 0; y < 3; ++y)
        for (int c = 0; c < 3; ++c) {
            testimages::Set<Sample>(colours, 0, y, c, 0);
            testimages::Set<Sample>(colours, 1, y, c, static_cast<Sample>(c == 0 ? 5 : 0));
        }
    CSelectedRegion shadow, wrinkles, spare, areas[2];
    shadow.Create(0, 0, 300, 3, 20000);
    wrinkles.Create(0, 0, 300, 3, 40000);
    spare.Create(0, 0, 1, 1, 0);
    areas[0].Create(-20, 1, 400, 4, 0);
    areas[1].Create(150, -1, 100, 3, 0);
    for (CSelectedRegion& area : areas)
        for (int y = 0; y < area.mask.height; ++y)
            for (int x = 0; x < area.mask.width; ++x)
                testimages::Set<std::uint16_t>(area.mask, x, y, 0, static_cast<std::uint16_t>(random() % 65536));

    PIXEL_OP_SKIN_PARAM p;
    p.lighting = -250;
    p.areaShadow[1] = -700;
    p.areaHighlight[3] = 900;
    p.areaRegions[1][0] = &areas[0];
    p.areaRegions[3][1] = &areas[1];
    p.poreImage = &pores;
    p.colourImage = &colours;
    p.imageX = 50;
    p.shadowRegion = &shadow;
    p.wrinkleRegion = &wrinkles;
    p.spareRegion = &spare;
    if (local) {
        p.pores = 600;
        p.wrinkles = 500;
        p.shadow = 300;
    }
    ExpectRowsMatchPixels<Sample>(PIXEL_OP_SKIN, p, 300, 3);
}

TEST_F(RowBatches, SkinRowsMatchTheirPixelForm)
{
    for (bool local : {false, true}) {
        ExpectSkinRowsMatchPixels<std::uint16_t>(local);
        ExpectSkinRowsMatchPixels<std::uint8_t>(local);
    }
}

} // namespace
