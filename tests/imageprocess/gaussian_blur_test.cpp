#include "imageprocess/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/selected_region.h"
#include "imageprocess/recursive_gaussian.h"
#include "platform/system/processor.h"
#include "test_images.h"

using namespace ImageProcess;
using testimages::Get;
using testimages::Noise;
using testimages::SamePixels;

namespace {

// ---- a plain reading of the filter: one line at a time, in doubles ----

template <typename GetSample>
std::vector<double> FilterLine(GetSample x, int length, int o0, int outputs, const GaussianCoefficients& c)
{
    const int s = std::max(o0 - c.t - 3, -3), e = o0 + outputs + c.t + 3;
    std::vector<double> w(e - s), y(e - s);
    const auto in = [&](int p) { return x(std::clamp(p, 0, length - 1)); };
    for (int p = s; p < e; ++p) {
        const int i = p - s;
        w[i] = i < 3 ? in(p) : c.B * in(p) + c.b1 * w[i - 1] + c.b2 * w[i - 2] + c.b3 * w[i - 3];
    }
    for (int p = e - 1; p >= o0; --p) {
        const int i = p - s;
        y[i] = p >= e - 3 ? w[i] : c.B * w[i] + c.b1 * y[i + 1] + c.b2 * y[i + 2] + c.b3 * y[i + 3];
    }
    return std::vector<double>(y.begin() + (o0 - s), y.begin() + (o0 - s) + outputs);
}

template <typename Sample>
Sample Narrow(double v)
{
    if constexpr (sizeof(Sample) == 4)
        return static_cast<float>(v);
    const double max = sizeof(Sample) == 1 ? 255.0 : 65535.0;
    return static_cast<Sample>(std::clamp(std::nearbyint(v), 0.0, max));
}

// Rows first (into samples of the image's type, as the intermediate holds them), then columns.
template <typename Sample>
std::vector<Sample> Reference(const CImageDataInfo& src, int x0, int y0, int width, int height, float radius)
{
    const GaussianCoefficients c = ComputeGaussianCoefficients(radius);
    const int C = src.channels;
    const int top = std::max(0, y0 - c.t), bottom = std::min(src.height, y0 + height + c.t);
    std::vector<Sample> band(static_cast<size_t>(bottom - top) * width * C);
    for (int r = top; r < bottom; ++r)
        for (int ch = 0; ch < C; ++ch) {
            const auto line = FilterLine([&](int p) { return static_cast<double>(Get<Sample>(src, p, r, ch)); },
                                         src.width, x0, width, c);
            for (int k = 0; k < width; ++k)
                band[(static_cast<size_t>(r - top) * width + k) * C + ch] = Narrow<Sample>(line[k]);
        }
    std::vector<Sample> out(static_cast<size_t>(width) * height * C);
    for (int k = 0; k < width; ++k)
        for (int ch = 0; ch < C; ++ch) {
            const auto line = FilterLine(
                [&](int p) { return static_cast<double>(band[(static_cast<size_t>(p) * width + k) * C + ch]); },
                bottom - top, y0 - top, height, c);
            for (int j = 0; j < height; ++j)
                out[(static_cast<size_t>(j) * width + k) * C + ch] = Narrow<Sample>(line[j]);
        }
    return out;
}

// The feature masks that pick each instruction set's workers, and what a machine needs for them.
struct InstructionSet {
    const char* name;
    std::uint32_t mask;
};
const InstructionSet kInstructionSets[] = {
    {"Sse", platform::kFeatureSSE41},
    {"Avx", platform::kFeatureSSE41 | platform::kFeatureAVX},
    {"Avx512", platform::kFeatureSSE41 | platform::kFeatureAVX | platform::kFeatureAVX512F},
    {"Avx512Bw",
     platform::kFeatureSSE41 | platform::kFeatureAVX | platform::kFeatureAVX512F | platform::kFeatureAVX512BW |
                     platform::kFeatureAVX512VL},
};

void PrintTo(const InstructionSet& set, std::ostream* os) { *os << set.name; }

bool MachineHas(const InstructionSet& set) { return (platform::ProcessorFeatures() & set.mask) == set.mask; }

// Runs every test once with each instruction set's workers the processor has.
class RecursiveGaussian : public ::testing::TestWithParam<InstructionSet> {
protected:
    void SetUp() override
    {
        if (!MachineHas(GetParam()))
            GTEST_SKIP() << "no " << GetParam().name << " here";
        platform::SetProcessorFeaturesForTesting(&GetParam().mask);
    }
    void TearDown() override { platform::SetProcessorFeaturesForTesting(nullptr); }
};

template <typename Sample>
void ExpectMatchesReference(int channels, int sourceW, int sourceH, int x, int y, int w, int h, float radius,
                            unsigned seed, double low = 0, double high = -1)
{
    const CImageDataInfo src = Noise(sourceW, sourceH, channels, sizeof(Sample), seed, low, high);
    CImageDataInfo dst(w, h, channels, sizeof(Sample));
    ASSERT_TRUE(OFGBImage(dst, src, x, y, radius, nullptr));
    const std::vector<Sample> expected = Reference<Sample>(src, x, y, w, h, radius);
    int mismatches = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < channels; ++c) {
                const Sample got = Get<Sample>(dst, i, j, c);
                const Sample want = expected[(static_cast<size_t>(j) * w + i) * channels + c];
                if (!(got == want) && ++mismatches < 5)
                    ADD_FAILURE() << "at " << i << "," << j << " channel " << c << ": " << +got << " vs " << +want;
            }
    EXPECT_EQ(mismatches, 0) << channels << " channels, radius " << radius;
}

TEST_P(RecursiveGaussian, MatchesTheLineByLineFilterForEveryFormat)
{
    // Widths that leave partial groups at the end of strips, rectangles at the source's edges
    // and inside it, radii on each rule of the coefficients.
    for (int channels : {1, 3, 4}) {
        ExpectMatchesReference<std::uint8_t>(channels, 53, 41, 0, 0, 53, 41, 3.0f, 1);
        ExpectMatchesReference<std::uint16_t>(channels, 70, 45, 9, 5, 37, 30, 10.0f, 2);
        ExpectMatchesReference<float>(channels, 45, 38, 0, 3, 45, 35, 20.0f, 3, -0.5, 1.5);
    }
    ExpectMatchesReference<std::uint16_t>(3, 150, 20, 130, 0, 20, 20, 0.0f, 4);  // touching the right edge
    ExpectMatchesReference<std::uint8_t>(1, 40, 90, 0, 60, 40, 30, 37.5f, 5);    // warm-up longer than the band
    // Second passes of fewer lines than a group; first passes whose last whole block of eight
    // ends on the last sample of the line while the run goes on.
    ExpectMatchesReference<std::uint16_t>(1, 31, 40, 0, 4, 31, 30, 1.5f, 8);
    ExpectMatchesReference<std::uint8_t>(1, 45, 50, 14, 9, 31, 25, 7.5f, 9);
    // Large enough for the strip threads, which take the columns of each pass piece by piece;
    // neither side a whole number of pieces.
    ExpectMatchesReference<std::uint16_t>(1, 1000, 700, 5, 3, 990, 690, 12.0f, 6);
    ExpectMatchesReference<std::uint8_t>(3, 500, 420, 0, 0, 500, 420, 4.0f, 7);
}

INSTANTIATE_TEST_SUITE_P(InstructionSets, RecursiveGaussian, ::testing::ValuesIn(kInstructionSets),
                         [](const auto& info) { return info.param.name; });

TEST(RecursiveGaussianWorkers, EveryInstructionSetGivesTheSameBytes)
{
    // A larger picture split into many strips, every format, against the SSE4.1 workers.
    for (int bytes : {1, 2, 4})
        for (int channels : {1, 3, 4}) {
            const CImageDataInfo src = Noise(301, 97, channels, bytes, 11);
            CImageDataInfo withSse(301, 97, channels, bytes);
            platform::SetProcessorFeaturesForTesting(&kInstructionSets[0].mask);
            ASSERT_TRUE(OFGBImage(withSse, src, 0, 0, 6.5f, nullptr));
            for (const InstructionSet& set : kInstructionSets) {
                if (!MachineHas(set))
                    continue;
                CImageDataInfo out(301, 97, channels, bytes);
                platform::SetProcessorFeaturesForTesting(&set.mask);
                ASSERT_TRUE(OFGBImage(out, src, 0, 0, 6.5f, nullptr));
                EXPECT_TRUE(SamePixels(withSse, out)) << set.name << ", " << bytes << " bytes, " << channels << " channels";
            }
            platform::SetProcessorFeaturesForTesting(nullptr);
        }
}

TEST(RecursiveGaussianWorkers, KeptIntermediatesDoNotLeakIntoLaterBlurs)
{
    // Large enough for the intermediate to be kept; colour and one-channel blurs in turn, as
    // the retouch runs them, then every blur again: the second round reuses kept storage.
    struct Case {
        int width, height, channels, bytes;
        float radius;
    };
    const Case cases[] = {{1200, 640, 3, 2, 9.0f}, {1200, 1800, 1, 2, 30.0f}, {1200, 640, 3, 2, 3.0f},
                          {900, 2400, 1, 1, 12.0f}, {1200, 1800, 1, 2, 5.0f}};
    std::vector<CImageDataInfo> first;
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const CImageDataInfo src = Noise(c.width, c.height, c.channels, c.bytes, static_cast<unsigned>(20 + i));
            CImageDataInfo out(c.width, c.height, c.channels, c.bytes);
            ASSERT_TRUE(OFGBImage(out, src, 0, 0, c.radius, nullptr));
            if (round == 0)
                first.push_back(std::move(out));
            else
                EXPECT_TRUE(SamePixels(first[i], out)) << "case " << i;
        }
}

TEST(GaussianCoefficients, FollowTheRadius)
{
    struct Row {
        float radius;
        double sigma, q, B, b1, b2, b3;
    };
    const Row rows[] = {
        {0, 0.025, 0.114771, 0.840293, 0.170402, -0.011035, 0.000339836},
        {1, 0.25, 0.114771, 0.840293, 0.170402, -0.011035, 0.000339836},
        {2, 0.5, 0.114771, 0.840293, 0.170402, -0.011035, 0.000339836},
        {4, 1, 0.426966, 0.541422, 0.570436, -0.123131, 0.0112736},
        {10, 2.5, 1.50448, 0.159011, 1.45636, -0.760221, 0.144852},
        {20, 5, 3.97225, 0.0261832, 2.22555, -1.69071, 0.438972},
    };
    for (const Row& r : rows) {
        const GaussianCoefficients c = ComputeGaussianCoefficients(r.radius);
        EXPECT_EQ(c.t, static_cast<int>(std::ceil(r.radius)));
        EXPECT_NEAR(c.sigma, r.sigma, 1e-7) << r.radius;
        // The reference values carry six significant digits.
        for (const auto& [got, want] : {std::pair{c.q, r.q}, {c.B, r.B}, {c.b1, r.b1}, {c.b2, r.b2}, {c.b3, r.b3}})
            EXPECT_NEAR(got, want, 6e-6 * std::fabs(want)) << r.radius;
        EXPECT_NEAR(c.B + c.b1 + c.b2 + c.b3, 1.0, 1e-15);
    }
    // Below radius 2 the blur is the same smallest one: the stored single-precision constant.
    EXPECT_EQ(ComputeGaussianCoefficients(0.5f).q, 0.11477050185203552);
}

TEST(GaussianBlur, ConstantImagesAndTinyImagesStayAsTheyAre)
{
    CImageDataInfo flat(33, 21, 3, 2);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            for (int c = 0; c < 3; ++c)
                testimages::Set<std::uint16_t>(flat, x, y, c, static_cast<std::uint16_t>(1000 * c + 777));
    CImageDataInfo out(33, 21, 3, 2);
    ASSERT_TRUE(FastGaussianBlurImage(flat, out, 0, 0, 12.0, nullptr));
    EXPECT_TRUE(SamePixels(flat, out));

    const CImageDataInfo one = Noise(1, 1, 4, 1, 9);
    CImageDataInfo oneOut(1, 1, 4, 1);
    ASSERT_TRUE(FastGaussianBlurImage(one, oneOut, 0, 0, 5.0, nullptr));
    EXPECT_TRUE(SamePixels(one, oneOut));
}

TEST(GaussianBlur, RadiusZeroStillSoftensAStep)
{
    CImageDataInfo step(8, 1, 1, 1);
    for (int x = 0; x < 8; ++x)
        testimages::Set<std::uint8_t>(step, x, 0, 0, x < 4 ? 0 : 200);
    CImageDataInfo out(8, 1, 1, 1);
    ASSERT_TRUE(FastGaussianBlurImage(step, out, 0, 0, 0.0, nullptr));
    EXPECT_GT(Get<std::uint8_t>(out, 3, 0, 0), 0);
    EXPECT_LT(Get<std::uint8_t>(out, 4, 0, 0), 200);
}

TEST(GaussianBlur, ResultDependsOnlyOnTheWarmUpNeighbourhood)
{
    // t = 5: the rows pass reads t + 3 columns beyond the rectangle, the columns pass t rows.
    CImageDataInfo src = Noise(60, 60, 1, 2, 21);
    CImageDataInfo before(10, 10, 1, 2), after(10, 10, 1, 2);
    ASSERT_TRUE(FastGaussianBlurImage(src, before, 25, 25, 5.0, nullptr));
    for (const auto& [x, y] : {std::pair{16, 30}, std::pair{43, 30}, std::pair{30, 19}, std::pair{30, 40}})
        testimages::Set<std::uint16_t>(src, x, y, 0, static_cast<std::uint16_t>(Get<std::uint16_t>(src, x, y, 0) ^ 0x8000));
    ASSERT_TRUE(FastGaussianBlurImage(src, after, 25, 25, 5.0, nullptr));
    EXPECT_TRUE(SamePixels(before, after));
    testimages::Set<std::uint16_t>(src, 17, 30, 0, static_cast<std::uint16_t>(Get<std::uint16_t>(src, 17, 30, 0) ^ 0x8000));
    ASSERT_TRUE(FastGaussianBlurImage(src, after, 25, 25, 5.0, nullptr));
    EXPECT_FALSE(SamePixels(before, after));
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> progressCalls;
void RecordProgress(std::uint32_t position, std::uint32_t range) { progressCalls.emplace_back(position, range); }

TEST(GaussianBlur, ReportsOnceBetweenThePasses)
{
    const CImageDataInfo src = Noise(64, 64, 3, 1, 3);
    CImageDataInfo out(64, 64, 3, 1);
    progressCalls.clear();
    ASSERT_TRUE(OFGBImage(out, src, 0, 0, 4.0f, RecordProgress));
    ASSERT_EQ(progressCalls.size(), 1u);
    EXPECT_EQ(progressCalls[0], std::make_pair(1u, 2u));
}

TEST(GaussianBlur, RefusesWhatItCannotBlurAndLeavesTheDestination)
{
    const CImageDataInfo src = Noise(20, 20, 3, 1, 5);
    CImageDataInfo dst = Noise(10, 10, 3, 1, 6);
    CImageDataInfo keep(10, 10, 3, 1);
    keep = dst;
    const CImageDataInfo empty;
    CImageDataInfo grey(10, 10, 1, 1);
    EXPECT_FALSE(FastGaussianBlurImage(empty, dst, 0, 0, 2.0, nullptr));
    EXPECT_FALSE(FastGaussianBlurImage(src, dst, 15, 0, 2.0, nullptr));   // reaches past the right edge
    EXPECT_FALSE(FastGaussianBlurImage(src, dst, -1, 0, 2.0, nullptr));   // starts left of it
    EXPECT_FALSE(FastGaussianBlurImage(src, grey, 0, 0, 2.0, nullptr));   // another format
    EXPECT_FALSE(FastGaussianBlurImage(src, dst, 0, 0, -1.0, nullptr));   // a negative radius
    EXPECT_FALSE(FastGaussianBlurImage(src, dst, 0, 0, NAN, nullptr));
    EXPECT_TRUE(SamePixels(dst, keep));
}

CSelectedRegion Square(int x, int y, int side, std::uint16_t value)
{
    CSelectedRegion region;
    EXPECT_TRUE(region.Create(x, y, side, side, value));
    return region;
}

TEST(Feathering, GrowingMovesTheRegionByTheCeilingOfTheRadius)
{
    struct Case {
        double radius;
        int x, y, side;
    };
    for (const Case& c : {Case{2.2, 97, 47, 16}, Case{3.0, 97, 47, 16}, Case{0.0, 100, 50, 10}}) {
        CSelectedRegion region = Square(100, 50, 10, 65535);
        ASSERT_TRUE(region.FastGaussianBlur(c.radius, true)) << c.radius;
        EXPECT_EQ(region.x, c.x);
        EXPECT_EQ(region.y, c.y);
        EXPECT_EQ(region.mask.width, c.side);
        EXPECT_EQ(region.mask.height, c.side);
    }
}

TEST(Feathering, ARegionAtTheLowEndOfTheRangeCannotGrowPastIt)
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t x, y;
        bool grows;
    };
    for (const Case& c : {Case{kMin, 0, false}, Case{0, kMin + 2, false}, Case{kMin + 3, kMin + 3, true}}) {
        CSelectedRegion region = Square(c.x, c.y, 4, 65535);
        EXPECT_EQ(region.FastGaussianBlur(2.5, true), c.grows) << c.x << ", " << c.y;
        if (c.grows) {
            EXPECT_EQ(region.x, kMin);
            EXPECT_EQ(region.mask.width, 10);
        }
    }
}

TEST(Feathering, EdgesContinueWithoutGrowingAndFadeWithIt)
{
    CSelectedRegion kept = Square(5, 5, 12, 65535);
    ASSERT_TRUE(kept.FastGaussianBlur(4.0, false));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(Get<std::uint16_t>(kept.mask, x, y, 0), 65535);

    CSelectedRegion grown = Square(5, 5, 12, 65535);
    ASSERT_TRUE(grown.FastGaussianBlur(4.0, true));
    EXPECT_LT(Get<std::uint16_t>(grown.mask, 0, 0, 0), 1000);
    EXPECT_LT(Get<std::uint16_t>(grown.mask, 19, 10, 0), 1000);
    EXPECT_GT(Get<std::uint16_t>(grown.mask, 10, 10, 0), 65000);
}

TEST(Feathering, AnEmptyMaskGrowsIntoZerosButDoesNotBlurAlone)
{
    const CSelectedRegion empty;
    CSelectedRegion out = Square(1, 2, 3, 7);
    ASSERT_TRUE(FastGaussianBlurRegion(empty, out, 1.5, true));
    EXPECT_EQ(out.x, -2);
    EXPECT_EQ(out.y, -2);
    ASSERT_EQ(out.mask.width, 4);
    EXPECT_EQ(Get<std::uint16_t>(out.mask, 1, 1, 0), 0);

    CSelectedRegion untouched = Square(1, 2, 3, 7);
    EXPECT_FALSE(FastGaussianBlurRegion(empty, untouched, 1.5, false));
    EXPECT_EQ(untouched.x, 1);
    EXPECT_EQ(untouched.mask.width, 3);
}

} // namespace
