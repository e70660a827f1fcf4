// Skin averages, the masked median and the teeth level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "face/face_statistics.h"
#include "imageprocess/hsv_batch.h"
#include "imageprocess/precalc_data.h"
#include "platform/system/processor.h"
#include "tests/face/face_builder_fixture.h"
#include "tests/face/part_regions_support.h"

namespace {

using facetest::FlatImage16;
using facetest::MaskAt;

class FaceStatistics : public facetest::FaceBuilderTest {
protected:
    static void Set(CImageDataInfo& image, std::int32_t x, std::int32_t y, std::uint16_t r, std::uint16_t g,
                    std::uint16_t b)
    {
        auto* p = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
        p[0] = b, p[1] = g, p[2] = r;
    }
    static std::uint16_t Max(const CSelectedRegion& region)
    {
        std::uint16_t m = 0;
        for (std::int32_t y = 0; y < region.mask.height; ++y)
            for (std::int32_t x = 0; x < region.mask.width; ++x)
                m = std::max(m, MaskAt(region, region.x + x, region.y + y));
        return m;
    }
};

TEST_F(FaceStatistics, MedianTakesTheMaskedWindowOrKeepsThePixel)
{
    // One 8-bit channel, values 10 × (x + 1) + y.
    CImageDataInfo source(6, 4, 1, 1);
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 6; ++x)
            source.GetPixelPtr(x, y)[0] = static_cast<unsigned char>(10 * (x + 1) + y);
    // Region box over source columns 0..3, rows 0..3 (moved by offset 1, 0); its mask is set
    // only in its column 1 (source column 1, values 21 and 22) rows 1 and 2.
    CSelectedRegion region;
    region.Create(-1, 0, 4, 4, 0);
    for (int row : {1, 2})
        reinterpret_cast<std::uint16_t*>(region.mask.GetPixelPtr(1, row))[0] = 65535;
    CImageDataInfo output;
    ASSERT_TRUE(ImageProcess::MVMorvane::CalcImageMidValue(output, source, 0, 1, &region, 1, 0));
    const auto at = [&](int x, int y) { return output.GetPixelPtr(x, y)[0]; };
    EXPECT_EQ(at(1, 1), 22); // samples 21, 22: index 1 of two
    EXPECT_EQ(at(2, 0), 21); // one sample
    EXPECT_EQ(at(3, 3), 43); // no masked sample in the window: its own value
    EXPECT_EQ(at(5, 2), 62); // outside the region's box: its own value
    EXPECT_EQ(output.channels, 1);

    // Without a region, the plain 3 × 3 median.
    ASSERT_TRUE(ImageProcess::MVMorvane::CalcImageMidValue(output, source, 0, 1, nullptr, 0, 0));
    EXPECT_EQ(at(2, 1), 31);
    EXPECT_FALSE(ImageProcess::MVMorvane::CalcImageMidValue(output, source, 0, 0, nullptr, 0, 0));
}

TEST_F(FaceStatistics, SlidingMedianMatchesSortingEveryWindow)
{
    // Noise (wide-ranging, so the window's median jumps about, or at 16 bits also narrow, so
    // that values repeat) under a sparse mask placed partly off the source, at 8 and 16 bits
    // and several radii.
    std::mt19937 random(5);
    const struct {
        std::int32_t bytes;
        std::uint32_t low, range;
    } noises[] = {{1, 0, 256}, {2, 0, 65536}, {2, 30000, 40}};
    for (const auto& [bytes, low, range] : noises) {
        CImageDataInfo source(23, 17, 3, bytes);
        for (std::int32_t y = 0; y < source.height; ++y)
            for (std::int32_t x = 0; x < source.width; ++x)
                for (std::int32_t c = 0; c < 3; ++c) {
                    const std::uint32_t v = low + random() % range;
                    if (bytes == 2)
                        reinterpret_cast<std::uint16_t*>(source.GetPixelPtr(x, y))[c] = static_cast<std::uint16_t>(v);
                    else
                        source.GetPixelPtr(x, y)[c] = static_cast<unsigned char>(v);
                }
        CSelectedRegion region;
        region.Create(-4, 3, 20, 20, 0);
        for (std::int32_t y = 0; y < 20; ++y)
            for (std::int32_t x = 0; x < 20; ++x)
                reinterpret_cast<std::uint16_t*>(region.mask.GetPixelPtr(x, y))[0] = random() % 4 ? 65535 : 0;
        const auto value = [&](std::int32_t x, std::int32_t y) -> std::uint32_t {
            const unsigned char* p = source.GetPixelPtr(x, y);
            return bytes == 2 ? reinterpret_cast<const std::uint16_t*>(p)[1] : p[1];
        };
        for (const std::int32_t radius : {1, 3, 6}) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, range " << range << ", radius " << radius);
            CImageDataInfo output;
            ASSERT_TRUE(ImageProcess::MVMorvane::CalcImageMidValue(output, source, 1, radius, &region, 2, 0));
            for (std::int32_t y = 0; y < source.height; ++y)
                for (std::int32_t x = 0; x < source.width; ++x) {
                    // The region lies at (-2, 3) in source coordinates.
                    std::vector<std::uint32_t> samples;
                    const bool inBox = x >= -2 && x < 18 && y >= 3 && y < 23;
                    for (std::int32_t j = y - radius; j <= y + radius && inBox; ++j)
                        for (std::int32_t i = x - radius; i <= x + radius; ++i)
                            if (i >= 0 && j >= 0 && i < source.width && j < source.height && i >= -2 && i < 18 &&
                                j >= 3 && MaskAt(region, i - 2, j) != 0)
                                samples.push_back(value(i, j));
                    std::sort(samples.begin(), samples.end());
                    const std::uint32_t expected = samples.empty() ? value(x, y) : samples[samples.size() / 2];
                    const unsigned char* at = output.GetPixelPtr(x, y);
                    const std::uint32_t got = bytes == 2 ? *reinterpret_cast<const std::uint16_t*>(at) : *at;
                    ASSERT_EQ(got, expected) << x << ", " << y;
                }
        }
    }
}

TEST_F(FaceStatistics, VectorMedianMatchesTheHistogramBitForBit)
{
    if (!ImageProcess::HasAVX512BWBatches())
        GTEST_SKIP() << "no AVX-512 byte-and-word instructions here";
    // Sources from one pixel to wider than two 64-pixel blocks (and not a multiple of them),
    // one or three channels; values drawn often from the ends of the range, so that kept
    // samples equal the stand-in for left-out ones and values repeat.
    const struct {
        std::int32_t width, height, channels;
    } sources[] = {{1, 1, 1}, {3, 40, 1}, {40, 3, 1}, {67, 29, 1}, {131, 23, 3}};
    // Region boxes as fractions of the source: inside it, off its corner, over all its borders.
    const struct {
        const char* what;
        double x, y, w, h;
    } boxes[] = {{"inside", 0.1, 0.2, 0.7, 0.6},
                 {"off the corner", 0.4, -0.3, 1.0, 1.0},
                 {"over", -0.2, -0.1, 1.5, 1.3}};
    const struct {
        const char* what;
        int keepOneIn; // 0: nothing kept
    } patterns[] = {{"none kept", 0}, {"sparse", 9}, {"half", 2}, {"all kept", 1}};
    std::mt19937 random(11);
    for (const auto& [width, height, channels] : sources)
        for (const std::int32_t bytes : {1, 2}) {
            const std::uint32_t top = bytes == 2 ? 65535 : 255;
            CImageDataInfo source(width, height, channels, bytes);
            for (std::int32_t y = 0; y < height; ++y)
                for (std::int32_t x = 0; x < width * channels; ++x) {
                    const std::uint32_t pick = random() % 8;
                    const std::uint32_t v = pick == 0   ? 0
                                            : pick == 1 ? top
                                            : pick == 2 ? top - 1
                                                        : random() % (top + 1);
                    if (bytes == 2)
                        reinterpret_cast<std::uint16_t*>(source.GetPixelPtr(0, y))[x] = static_cast<std::uint16_t>(v);
                    else
                        source.GetPixelPtr(0, y)[x] = static_cast<unsigned char>(v);
                }
            std::vector<CSelectedRegion> regions(1); // the first: no region
            std::vector<std::string> names{"no region"};
            for (const auto& box : boxes)
                for (const auto& pattern : patterns) {
                    CSelectedRegion& region = regions.emplace_back();
                    const auto w = std::max<std::int32_t>(1, static_cast<std::int32_t>(box.w * width));
                    const auto h = std::max<std::int32_t>(1, static_cast<std::int32_t>(box.h * height));
                    // Created one pixel right of and one above where it is used (offset -1, 1).
                    region.Create(static_cast<std::int32_t>(box.x * width) + 1,
                                  static_cast<std::int32_t>(box.y * height) - 1, w, h, 0);
                    for (std::int32_t y = 0; y < h; ++y)
                        for (std::int32_t x = 0; x < w; ++x)
                            if (pattern.keepOneIn != 0 && random() % pattern.keepOneIn == 0)
                                reinterpret_cast<std::uint16_t*>(region.mask.GetPixelPtr(x, y))[0] =
                                    static_cast<std::uint16_t>(1 + random() % 65535);
                    names.push_back(std::string(box.what) + ", " + pattern.what);
                }
            for (std::size_t r = 0; r < regions.size(); ++r)
                for (const std::int32_t radius : {1, 2, 3, 4, 5, 7, 8}) {
                    SCOPED_TRACE(testing::Message() << width << " x " << height << " x " << channels << ", " << bytes
                                                    << " bytes, " << names[r] << ", radius " << radius);
                    const CSelectedRegion* region = r == 0 ? nullptr : &regions[r];
                    CImageDataInfo vector, histogram;
                    ASSERT_TRUE(ImageProcess::MVMorvane::CalcImageMidValue(vector, source, channels - 1, radius, region,
                                                                           -1, 1));
                    const std::uint32_t without = platform::ProcessorFeatures() & ~platform::kFeatureAVX512BW;
                    platform::SetProcessorFeaturesForTesting(&without);
                    const bool made = ImageProcess::MVMorvane::CalcImageMidValue(histogram, source, channels - 1,
                                                                                 radius, region, -1, 1);
                    platform::SetProcessorFeaturesForTesting(nullptr);
                    ASSERT_TRUE(made);
                    for (std::int32_t y = 0; y < height; ++y)
                        ASSERT_EQ(std::memcmp(vector.GetPixelPtr(0, y), histogram.GetPixelPtr(0, y),
                                              static_cast<std::size_t>(width) * bytes),
                                  0)
                            << "row " << y;
                }
        }
}

TEST_F(FaceStatistics, TeethLevelIsTheBrightestMaskedLumaAndWhitenessWeighsTheMask)
{
    const std::uint16_t* table = ImageProcess::GetPrecalcData()->Curve16(ImageProcess::PCD_CURVE_WHITENESS);
    CImageDataInfo image = FlatImage16(20, 10, 60000, 58000, 56000);    // white teeth
    for (std::int32_t x = 10; x < 20; ++x)
        for (std::int32_t y = 0; y < 10; ++y)
            Set(image, x, y, 60000, 30000, 10000); // middle below 62.5 % of the largest
    Set(image, 0, 0, 65535, 65535, 65535);         // brightest, but outside the mask
    CSelectedRegion teeth;
    teeth.Create(0, 0, 20, 10, 65535);
    reinterpret_cast<std::uint16_t*>(teeth.mask.GetPixelPtr(0, 0))[0] = 0;
    std::uint32_t level = 99;
    ASSERT_TRUE(CalcTeethLevel(teeth, image, level));
    EXPECT_EQ(level, (3735u * 56000 + 19235u * 58000 + 9798u * 60000 + 16384) >> 15);
    const std::uint32_t ratio = 58000u * 65535 / 60000;
    const std::uint32_t g = (ratio - 40959) * 65535 / 24576;
    EXPECT_EQ(MaskAt(teeth, 5, 5), table[g]);
    EXPECT_EQ(MaskAt(teeth, 15, 5), table[0]);

    // The 8-bit twin weighs its teeth alike.
    CImageDataInfo image8(20, 10, 3, 1);
    for (std::int32_t y = 0; y < 10; ++y)
        for (std::int32_t x = 0; x < 20; ++x) {
            const auto* p = reinterpret_cast<const std::uint16_t*>(image.GetPixelPtr(x, y));
            unsigned char* q = image8.GetPixelPtr(x, y);
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<unsigned char>(p[c] / 257);
        }
    CSelectedRegion teeth8;
    teeth8.Create(0, 0, 20, 10, 65535);
    ASSERT_TRUE(CalcTeethLevel(teeth8, image8, level));
    EXPECT_NEAR(MaskAt(teeth8, 5, 5), MaskAt(teeth, 5, 5), 65535 * 0.03);
    EXPECT_GT(MaskAt(teeth8, 5, 5), MaskAt(teeth8, 15, 5));
}

TEST_F(FaceStatistics, SkinMasksMarkDarkSpotsAndOnlyRedderOnesInMaskC)
{
    const struct {
        const char* what;
        std::uint16_t skin[3], spot[3];
        bool inC;
    } cases[] = {
        {"grey spot on grey", {40000, 40000, 40000}, {30000, 30000, 30000}, false},
        {"redder, more saturated dark spot", {52000, 40000, 33000}, {42000, 26000, 22000}, true},
        {"yellower dark spot", {52000, 40000, 33000}, {40000, 34000, 20000}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImageDataInfo image = FlatImage16(80, 80, c.skin[0], c.skin[1], c.skin[2]);
        for (std::int32_t y = 38; y < 42; ++y)
            for (std::int32_t x = 38; x < 42; ++x)
                Set(image, x, y, c.spot[0], c.spot[1], c.spot[2]);
        CSelectedRegion face;
        face.Create(10, 10, 60, 60, 65535);
        CImageDataInfo median, scratch, fine;
        CSelectedRegion a, b, cMask;
        // Face size 30: r0 = 2.4 (full scale); face size 100: r0 = 8 (scaled by a half).
        for (double S : {30.0, 100.0}) {
            ASSERT_TRUE(GenerateSkinAvgs(image, face, median, &scratch, fine, a, b, cMask, 0.08 * S, 0.6 * S, 0.1 * S));
            EXPECT_EQ(median.width, 60);
            EXPECT_EQ(fine.height, 60);
            EXPECT_EQ(a.GetRect(), (IntRect{10, 10, 70, 70}));
            EXPECT_GT(MaskAt(a, 40, 40), 0) << S;
            EXPECT_GT(MaskAt(b, 40, 40), 0) << S;
            EXPECT_EQ(MaskAt(b, 15, 15), 0) << S;
            EXPECT_EQ(Max(cMask) > 0, c.inC) << S;
            // Without the scratch image kept, the coarse blur is made only where the masks read it.
            CImageDataInfo median2, fine2;
            CSelectedRegion a2, b2, c2;
            ASSERT_TRUE(GenerateSkinAvgs(image, face, median2, nullptr, fine2, a2, b2, c2, 0.08 * S, 0.6 * S, 0.1 * S));
            EXPECT_TRUE(facetest::SameRegion(a, a2) && facetest::SameRegion(b, b2) && facetest::SameRegion(cMask, c2))
                << S;
            for (std::int32_t y = 0; y < median.height; ++y)
                ASSERT_EQ(std::memcmp(median.GetPixelPtr(0, y), median2.GetPixelPtr(0, y), median.width * 2), 0) << S;
        }
    }
}

TEST_F(FaceStatistics, SkinAveragesOfARegionPartlyOutsideThePhotoCoverTheInsidePart)
{
    const CImageDataInfo image = FlatImage16(50, 40, 52000, 40000, 33000);
    CSelectedRegion face;
    face.Create(-10, 20, 30, 30, 65535);
    CImageDataInfo median, scratch, fine;
    CSelectedRegion a, b, c;
    // Made at the box's size, the averages are given at that size, asked for reduced or not.
    std::int32_t width = -1, height = -1;
    ASSERT_TRUE(GenerateSkinAvgs(image, face, median, &scratch, fine, a, b, c, 2, 15, 2.5, &width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    ASSERT_TRUE(GenerateSkinAvgs(image, face, median, &scratch, fine, a, b, c, 2, 15, 2.5));
    EXPECT_EQ(a.GetRect(), (IntRect{0, 20, 20, 40}));
    EXPECT_EQ(median.width, 20);
    EXPECT_EQ(Max(a), 0);
    CSelectedRegion empty;
    EXPECT_FALSE(GenerateSkinAvgs(image, empty, median, &scratch, fine, a, b, c, 2, 15, 2.5));
    EXPECT_EQ(median.width, 20);
}

} // namespace
