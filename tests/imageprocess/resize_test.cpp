#include "imageprocess/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/pixel_sampling.h"
#include "foundation/selected_region.h"
#include "platform/system/processor.h"
#include "test_images.h"

using namespace ImageProcess;
using testimages::Get;
using testimages::Noise;
using testimages::SamePixels;

namespace {

// ---- the methods read straight from their formulas, one sample at a time ----

struct Axis {
    int length, outputs;
    double scale;
    double Centre(int i) const { return i * scale + (scale - 1.0) * 0.5; }
};

int AxisMethod(int method, double scale)
{
    if (method == 5 || (method == 6 && scale > 1.0))
        return scale <= 2.0 ? 3 : 4;
    return method;
}

// Filters one line of samples along an axis with a two-pass method.
std::vector<std::int64_t> FilterAxis(const std::vector<std::int64_t>& in, const Axis& axis, int method, int max)
{
    std::vector<std::int64_t> out(axis.outputs);
    for (int i = 0; i < axis.outputs; ++i) {
        const double t = axis.Centre(i);
        if (axis.length == axis.outputs) {
            out[i] = in[i];
        } else if (method == 3) {
            int i0 = static_cast<int>(std::floor(t)), i1 = i0 + 1;
            const long w0 = axis.scale <= 1 ? std::lround(std::nearbyint((i1 - t) * 65536))
                                            : std::lround(std::nearbyint((i1 - t) * 32768)) + 16384;
            if (i0 < 0)
                i0 += 1;
            else if (i1 >= axis.length)
                i1 -= 1;
            out[i] = (in[i0] * w0 + in[i1] * (65536 - w0) + 32768) >> 16;
        } else if (method == 4) {
            const int start = static_cast<int>(std::nearbyint(t - axis.scale * 0.5));
            const int end = static_cast<int>(std::floor(t + axis.scale * 0.5));
            const int count = std::max(end, start) - start + 1;
            std::int64_t sum = 0;
            for (int k = 0; k < count; ++k)
                sum += in[start + k];
            out[i] = static_cast<std::int64_t>(std::nearbyint(static_cast<float>(sum) * (1.0f / count)));
        } else { // Lanczos-3
            const int c = static_cast<int>(std::nearbyint(t));
            std::int64_t acc = 0, weights = 0;
            for (int j = std::max(0, c - 3); j <= std::min(axis.length - 1, c + 3); ++j) {
                const double x = std::fabs(t - j);
                const double px = 3.141592653589793 * x;
                const std::int64_t w =
                    x == 0 ? 1000 : (x < 3 ? std::llround(std::nearbyint(1000.0 * 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px))) : 0);
                acc += in[j] * w;
                weights += w;
            }
            out[i] = std::clamp<std::int64_t>(acc / weights, 0, max);
        }
    }
    return out;
}

template <typename Sample>
CImageDataInfo Reference(const CImageDataInfo& src, int nw, int nh, int method)
{
    const int C = src.channels, sw = src.width, sh = src.height, max = sizeof(Sample) == 1 ? 255 : 65535;
    CImageDataInfo out(nw, nh, C, sizeof(Sample));
    const Axis ax{sw, nw, static_cast<double>(sw) / nw}, ay{sh, nh, static_cast<double>(sh) / nh};
    if (method <= 2) {
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                Sample pixel[4];
                if (method == 0) {
                    const int col = static_cast<int>((2LL * x + 1) * sw / (2LL * nw));
                    const int row = static_cast<int>((2LL * y + 1) * sh / (2LL * nh));
                    for (int c = 0; c < C; ++c)
                        pixel[c] = Get<Sample>(src, col, row, c);
                } else if (method == 1) {
                    if constexpr (sizeof(Sample) == 1)
                        SampleBilinearMirror8(sw, sh, C, src.stride, src.GetData(), ax.Centre(x), ay.Centre(y), pixel);
                    else
                        SampleBilinearMirror16(sw, sh, C, src.stride, src.GetData(), ax.Centre(x), ay.Centre(y), pixel);
                } else {
                    const auto tap = [](double t, double s, int length, int& i0, int& i1) {
                        i0 = static_cast<int>(std::floor(t));
                        i1 = i0 + 1;
                        const long w0 = s <= 1 ? std::lround(std::nearbyint((i1 - t) * 65536))
                                               : std::lround(std::nearbyint((i1 - t) * 32768)) + 16384;
                        if (i0 < 0)
                            i0 += 1;
                        else if (i1 >= length)
                            i1 -= 1;
                        return w0;
                    };
                    int x0, x1, y0, y1;
                    const std::uint32_t wx = tap(ax.Centre(x), ax.scale, sw, x0, x1);
                    const std::uint32_t wy = tap(ay.Centre(y), ay.scale, sh, y0, y1);
                    for (int c = 0; c < C; ++c) {
                        const std::uint32_t top = (Get<Sample>(src, x0, y0, c) * wx + Get<Sample>(src, x1, y0, c) * (65536 - wx) + 32768) >> 16;
                        const std::uint32_t bottom = (Get<Sample>(src, x0, y1, c) * wx + Get<Sample>(src, x1, y1, c) * (65536 - wx) + 32768) >> 16;
                        pixel[c] = static_cast<Sample>((top * wy + bottom * (65536 - wy) + 32768) >> 16);
                    }
                }
                for (int c = 0; c < C; ++c)
                    testimages::Set<Sample>(out, x, y, c, pixel[c]);
            }
        return out;
    }
    for (int c = 0; c < C; ++c) {
        std::vector<std::vector<std::int64_t>> rows(sh);
        for (int y = 0; y < sh; ++y) {
            std::vector<std::int64_t> line(sw);
            for (int x = 0; x < sw; ++x)
                line[x] = Get<Sample>(src, x, y, c);
            rows[y] = FilterAxis(line, ax, AxisMethod(method, ax.scale), max);
        }
        for (int x = 0; x < nw; ++x) {
            std::vector<std::int64_t> column(sh);
            for (int y = 0; y < sh; ++y)
                column[y] = rows[y][x];
            const auto result = FilterAxis(column, ay, AxisMethod(method, ay.scale), max);
            for (int y = 0; y < nh; ++y)
                testimages::Set<Sample>(out, x, y, c, static_cast<Sample>(result[y]));
        }
    }
    return out;
}

TEST(Resize, EveryMethodMatchesItsFormulaInBothDepths)
{
    struct Size {
        int sw, sh, nw, nh;
    };
    // Shrinking past 2 and below it, enlarging, one axis kept, many strips, whole factors.
    const Size sizes[] = {{97, 61, 23, 17}, {40, 33, 29, 19}, {13, 11, 41, 37}, {50, 20, 50, 47}, {31, 70, 80, 70},
                          {120, 90, 30, 45}, {64, 36, 32, 9}};
    for (int method = 0; method <= 6; ++method)
        for (const Size& s : sizes)
            for (int channels : {1, 3, 4}) {
                const unsigned seed = static_cast<unsigned>(method * 100 + channels + s.sw);
                const CImageDataInfo src8 = Noise(s.sw, s.sh, channels, 1, seed);
                const CImageDataInfo src16 = Noise(s.sw, s.sh, channels, 2, seed);
                CImageDataInfo out8, out16;
                ASSERT_TRUE(ResizeImage(src8, out8, s.nw, s.nh, method, nullptr));
                ASSERT_TRUE(ResizeImage(src16, out16, s.nw, s.nh, method, nullptr));
                EXPECT_TRUE(SamePixels(out8, Reference<std::uint8_t>(src8, s.nw, s.nh, method)))
                    << "8-bit method " << method << " " << s.sw << "x" << s.sh << " -> " << s.nw << "x" << s.nh
                    << " channels " << channels;
                EXPECT_TRUE(SamePixels(out16, Reference<std::uint16_t>(src16, s.nw, s.nh, method)))
                    << "16-bit method " << method << " " << s.sw << "x" << s.sh << " -> " << s.nw << "x" << s.nh
                    << " channels " << channels;
            }
}

CImageDataInfo Row8(std::initializer_list<int> values)
{
    CImageDataInfo row(static_cast<int>(values.size()), 1, 1, 1);
    int x = 0;
    for (int v : values)
        testimages::Set<std::uint8_t>(row, x++, 0, 0, static_cast<std::uint8_t>(v));
    return row;
}

std::vector<int> Values8(const CImageDataInfo& image)
{
    std::vector<int> values;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            values.push_back(Get<std::uint8_t>(image, x, y, 0));
    return values;
}

TEST(Resize, HalvingWithAutoAveragesNeighbourPairs)
{
    CImageDataInfo square(2, 2, 1, 1);
    const int a = 10, b = 21, c = 100, d = 7;
    testimages::Set<std::uint8_t>(square, 0, 0, 0, a);
    testimages::Set<std::uint8_t>(square, 1, 0, 0, b);
    testimages::Set<std::uint8_t>(square, 0, 1, 0, c);
    testimages::Set<std::uint8_t>(square, 1, 1, 0, d);
    CImageDataInfo out;
    ASSERT_TRUE(ResizeImage(square, out, 1, 1, RESAMPLE_AUTO, nullptr));
    EXPECT_EQ(Values8(out), std::vector<int>{(((a + b + 1) >> 1) + ((c + d + 1) >> 1) + 1) >> 1});
}

TEST(Resize, BoxesAtIntegerFactorsRoundTheirStartsToEven)
{
    // Boxes 0-2, 2-5, 6-8 and 8-11.
    const CImageDataInfo row = Row8({0, 3, 6, 30, 60, 90, 1, 2, 3, 100, 0, 200});
    for (int method : {RESAMPLE_BOX, RESAMPLE_AUTO}) {
        CImageDataInfo out;
        ASSERT_TRUE(ResizeImage(row, out, 4, 1, method, nullptr));
        EXPECT_EQ(Values8(out), (std::vector<int>{3, 46, 2, 76})) << method;
    }
}

TEST(Resize, AnAxisThatKeepsItsLengthIsCopiedByEveryTwoPassMethod)
{
    // Only the height changes; columns must not be mixed with their neighbours (the box used
    // to average every odd column with the one before it).
    const CImageDataInfo src = Noise(12, 6, 1, 1, 8);
    for (int method : {RESAMPLE_BILINEAR_SEPARABLE, RESAMPLE_BOX, RESAMPLE_AUTO, RESAMPLE_AUTO_LANCZOS}) {
        CImageDataInfo tall;
        ASSERT_TRUE(ResizeImage(src, tall, 12, 12, method, nullptr));
        CImageDataInfo column(1, 6, 1, 1), columnOut;
        for (int x = 0; x < 12; ++x) {
            src.CopyRect(column, 0, 0, x, 0, 1, 6);
            ASSERT_TRUE(ResizeImage(column, columnOut, 1, 12, method, nullptr));
            for (int y = 0; y < 12; ++y)
                ASSERT_EQ(Get<std::uint8_t>(tall, x, y, 0), Get<std::uint8_t>(columnOut, 0, y, 0)) << method << " x " << x;
        }
    }
}

TEST(Resize, SameSizeCopiesAndOneSidedChangesFilterOneAxis)
{
    const CImageDataInfo src = Noise(37, 23, 3, 2, 9);
    for (int method = 0; method <= 6; ++method) {
        CImageDataInfo same;
        ASSERT_TRUE(ResizeImage(src, same, 37, 23, method, nullptr));
        EXPECT_TRUE(SamePixels(src, same)) << method;
    }
    // Width only: the horizontal filter alone.
    CImageDataInfo wide;
    ASSERT_TRUE(ResizeImage(src, wide, 60, 23, RESAMPLE_AUTO_LANCZOS, nullptr));
    EXPECT_TRUE(SamePixels(wide, Reference<std::uint16_t>(src, 60, 23, RESAMPLE_AUTO_LANCZOS)));
}

TEST(Resize, LanczosKeepsAFlatImageExactly)
{
    // Every weighted sum is then an exact multiple of the weights' sum: a quotient one short
    // would show at once.
    for (int channels : {1, 3, 4})
        for (int bytes : {1, 2})
            for (int value : {1, 2, 127, 255, 12345, 40000, 65534, 65535}) {
                if (bytes == 1 && value > 255)
                    continue;
                CImageDataInfo flat(9, 7, channels, bytes), big;
                for (int y = 0; y < flat.height; ++y)
                    for (int x = 0; x < flat.width * channels; ++x) {
                        unsigned char* p = flat.GetPixelPtr(0, y);
                        if (bytes == 1)
                            p[x] = static_cast<std::uint8_t>(value);
                        else
                            reinterpret_cast<std::uint16_t*>(p)[x] = static_cast<std::uint16_t>(value);
                    }
                ASSERT_TRUE(ResizeImage(flat, big, 73, 61, RESAMPLE_AUTO_LANCZOS, nullptr));
                for (int y = 0; y < big.height; ++y)
                    for (int x = 0; x < big.width * channels; ++x) {
                        const unsigned char* p = big.GetPixelPtr(0, y);
                        const int got = bytes == 1 ? p[x] : reinterpret_cast<const std::uint16_t*>(p)[x];
                        ASSERT_EQ(got, value) << channels << " channels, " << bytes << " bytes, at " << x << ", " << y;
                    }
            }
}

TEST(Resize, RowsMadeOneAtATimeMatchTheResizedImage)
{
    const struct {
        int width, height, channels, bytes, newWidth, newHeight, method;
    } cases[] = {
        {13, 9, 3, 2, 101, 70, RESAMPLE_AUTO_LANCZOS}, // enlarged eightfold, as the skin averages are
        {40, 30, 1, 2, 17, 45, RESAMPLE_AUTO_LANCZOS}, // one axis shrinks (a box), one grows
        {21, 11, 4, 1, 21, 30, RESAMPLE_AUTO},         // the width kept
        {9, 7, 3, 1, 9, 7, RESAMPLE_BILINEAR_SEPARABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.newWidth << " x " << c.newHeight);
        const CImageDataInfo src = Noise(c.width, c.height, c.channels, c.bytes, 21);
        CImageDataInfo whole;
        ASSERT_TRUE(ResizeImage(src, whole, c.newWidth, c.newHeight, c.method, nullptr));
        ResampleRowPlan plan;
        ASSERT_TRUE(plan.Prepare(src, c.newWidth, c.newHeight, c.method));
        ResampleRowCursor cursor(plan);
        const std::size_t pixel = static_cast<std::size_t>(c.channels) * c.bytes;
        std::vector<unsigned char> row(pixel * c.newWidth);
        // Whole rows, and a middle part of every row (a fresh cursor, rows skipped).
        for (int y = 0; y < c.newHeight; ++y) {
            cursor.Row(y, 0, c.newWidth, row.data());
            ASSERT_EQ(std::memcmp(row.data(), whole.GetPixelPtr(0, y), row.size()), 0) << "row " << y;
        }
        ResampleRowCursor parts(plan);
        const int from = c.newWidth / 3, to = c.newWidth - 1;
        for (int y = 1; y < c.newHeight; y += 2) {
            parts.Row(y, from, to, row.data());
            ASSERT_EQ(std::memcmp(row.data(), whole.GetPixelPtr(from, y), pixel * (to - from)), 0) << "part " << y;
        }
        // Parts that move and widen from row to row, as a region's rows do: from one output in
        // the middle outwards to either side at its own pace, shrinking at times, and the
        // whole row at the end.
        ResampleRowCursor moving(plan);
        for (int y = 0; y < c.newHeight; ++y) {
            const bool last = y + 1 == c.newHeight;
            const int middle = c.newWidth / 2;
            const int left = last ? 0 : std::max(0, middle - (y * 3) % 29);
            const int right = last ? c.newWidth : std::min(c.newWidth, middle + 1 + (y * 5) % 23);
            moving.Row(y, left, right, row.data());
            ASSERT_EQ(std::memcmp(row.data(), whole.GetPixelPtr(left, y), pixel * (right - left)), 0)
                << "moving part " << y << ": " << left << " to " << right;
        }
        // A plan reading this one's tables, for a source of the same size with other pixels.
        const CImageDataInfo other = Noise(c.width, c.height, c.channels == 1 ? 3 : 1, c.bytes, 22);
        CImageDataInfo otherWhole;
        ASSERT_TRUE(ResizeImage(other, otherWhole, c.newWidth, c.newHeight, c.method, nullptr));
        ResampleRowPlan like;
        ASSERT_TRUE(like.PrepareLike(other, plan));
        const std::size_t otherRow = static_cast<std::size_t>(other.channels) * c.bytes * c.newWidth;
        ResampleRowCursor likeRows(like);
        std::vector<unsigned char> likeRow(otherRow);
        for (int y = 0; y < c.newHeight; ++y) {
            likeRows.Row(y, 0, c.newWidth, likeRow.data());
            ASSERT_EQ(std::memcmp(likeRow.data(), otherWhole.GetPixelPtr(0, y), otherRow), 0) << "like, row " << y;
        }
    }
    ResampleRowPlan plan;
    EXPECT_FALSE(plan.Prepare(Noise(5, 5, 3, 1, 1), 10, 10, RESAMPLE_BILINEAR));
    EXPECT_FALSE(plan.Prepare(CImageDataInfo(), 10, 10, RESAMPLE_AUTO_LANCZOS));
}

// Noise with runs of black and white among it, which push Lanczos sums below 0 and past
// 65535 (the quotients' clamps).
CImageDataInfo Harsh(int width, int height, int channels, unsigned seed)
{
    CImageDataInfo image = Noise(width, height, channels, 2, seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + 2 * y) % 5 < 2)
                for (int c = 0; c < channels; ++c)
                    testimages::Set<std::uint16_t>(image, x, y, c, (x / 2 + y + c) % 2 == 0 ? 0 : 65535);
    return image;
}

// Every row of `plan` made through cursors three ways is that row of `image`: whole rows; a
// part starting mid-row; parts that move and widen as a region's rows do.
void ExpectRowsOfImage(const ResampleRowPlan& plan, const CImageDataInfo& image)
{
    const int width = image.width;
    const std::size_t pixel = static_cast<std::size_t>(image.channels) * image.bytesPerChannel;
    std::vector<unsigned char> row(pixel * width);
    ResampleRowCursor whole(plan), parts(plan), moving(plan);
    const auto expect = [&](ResampleRowCursor& cursor, int y, int from, int to) {
        cursor.Row(y, from, to, row.data());
        ASSERT_EQ(std::memcmp(row.data(), image.GetPixelPtr(from, y), pixel * (to - from)), 0)
            << "row " << y << ", " << from << " to " << to;
    };
    for (int y = 0; y < image.height; ++y) {
        expect(whole, y, 0, width);
        const int from = std::min(width - 1, 1 + width / 3);
        expect(parts, y, from, std::max(from + 1, width - 2));
        const int middle = width / 2;
        expect(moving, y, std::max(0, middle - (y * 7) % 37), std::min(width, middle + 1 + (y * 5) % 41));
    }
}

// The sixteen-sample AVX-512 forms of the 16-bit filters (where the processor has them) give
// the bytes of the AVX2 and scalar forms, which the processor-feature override brings back:
// Lanczos enlargements (both axes or one, 1, 3 and 4 channels, odd sizes), boxes narrow
// enough for the wide form's windows (of 32 samples or 64) and too wide for them, and rows
// made in parts.
TEST(Resize, TheAVX512FormsGiveTheNarrowerFormsBytes)
{
    const struct {
        int width, height, channels, newWidth, newHeight, method;
    } cases[] = {
        {13, 9, 3, 101, 70, RESAMPLE_AUTO_LANCZOS},  // enlarged eightfold
        {37, 23, 1, 105, 67, RESAMPLE_AUTO_LANCZOS}, // nearly threefold, as the skin averages
        {19, 17, 4, 83, 65, RESAMPLE_AUTO_LANCZOS},
        {61, 5, 3, 173, 5, RESAMPLE_AUTO_LANCZOS},   // the width alone
        {7, 29, 3, 7, 95, RESAMPLE_AUTO_LANCZOS},    // the height alone
        {1, 3, 3, 33, 17, RESAMPLE_AUTO_LANCZOS},    // a single column
        {40, 31, 1, 17, 95, RESAMPLE_AUTO_LANCZOS},  // the width shrinks by boxes
        {107, 43, 3, 30, 12, RESAMPLE_AUTO_LANCZOS}, // boxes of 3 and 4, as the skin statistics
        {101, 39, 4, 37, 14, RESAMPLE_BOX},
        {131, 23, 1, 47, 9, RESAMPLE_AUTO},
        {203, 21, 3, 29, 5, RESAMPLE_BOX},           // boxes of 7: past the windows
        {47, 13, 3, 31, 9, RESAMPLE_BOX},            // boxes of 1 and 2
        {23, 7, 4, 61, 9, RESAMPLE_BOX},             // boxes enlarging
        {97, 41, 3, 333, 41, RESAMPLE_AUTO_LANCZOS},
        {146, 141, 3, 414, 400, RESAMPLE_AUTO_LANCZOS}, // the skin averages' enlargement, a tenth
    };
    const std::uint32_t all = platform::ProcessorFeatures();
    const std::uint32_t narrower = all & ~platform::kFeatureAVX512F;
    struct RealFeaturesAfterwards {
        ~RealFeaturesAfterwards() { platform::SetProcessorFeaturesForTesting(nullptr); }
    } restore;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.channels << " channels to "
                                        << c.newWidth << " x " << c.newHeight << ", method " << c.method);
        for (const CImageDataInfo& src : {Noise(c.width, c.height, c.channels, 2, 31), Harsh(c.width, c.height, c.channels, 32)}) {
            CImageDataInfo images[2];
            for (int form = 0; form < 2; ++form) {
                platform::SetProcessorFeaturesForTesting(form == 0 ? &all : &narrower);
                ASSERT_TRUE(ResizeImage(src, images[form], c.newWidth, c.newHeight, c.method, nullptr));
                ResampleRowPlan plan;
                ASSERT_TRUE(plan.Prepare(src, c.newWidth, c.newHeight, c.method));
                ExpectRowsOfImage(plan, images[form]);
            }
            platform::SetProcessorFeaturesForTesting(nullptr);
            EXPECT_TRUE(SamePixels(images[0], images[1]));
            if (c.method != RESAMPLE_BOX) {
                EXPECT_TRUE(SamePixels(images[0], Reference<std::uint16_t>(src, c.newWidth, c.newHeight, c.method)));
            }
        }
    }
}

TEST(Resize, EdgeCasesOfTheFilters)
{
    // Enlarging one pixel: both taps name it, every output repeats it.
    CImageDataInfo one = Row8({77});
    CImageDataInfo big;
    ASSERT_TRUE(ResizeImage(one, big, 5, 3, RESAMPLE_BILINEAR, nullptr));
    EXPECT_EQ(Values8(big), std::vector<int>(15, 77));

    // Nearest neighbour halving picks the odd pixels.
    CImageDataInfo half;
    ASSERT_TRUE(ResizeImage(Row8({0, 1, 2, 3, 4, 5, 6, 7}), half, 4, 1, RESAMPLE_NEAREST, nullptr));
    EXPECT_EQ(Values8(half), (std::vector<int>{1, 3, 5, 7}));

    // Lanczos overshoot at a step clamps to the sample range instead of wrapping.
    CImageDataInfo stepped;
    ASSERT_TRUE(ResizeImage(Row8({0, 0, 0, 255, 255, 255}), stepped, 24, 1, RESAMPLE_AUTO_LANCZOS, nullptr));
    const std::vector<int> values = Values8(stepped);
    for (int i = 0; i < 8; ++i) {
        EXPECT_LT(values[i], 64) << i;        // a negative lobe stays at 0, not 256 - n
        EXPECT_GT(values[23 - i], 191) << i;  // an overshoot stays at 255
    }
    // At 16 bits, black and white in turn ring past both ends in every block of outputs, along
    // both axes.
    for (int channels : {1, 3}) {
        CImageDataInfo turns(12, 9, channels, 2), rung;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                for (int c = 0; c < channels; ++c)
                    testimages::Set<std::uint16_t>(turns, x, y, c, static_cast<std::uint16_t>((x + y + c) % 2 * 65535));
        ASSERT_TRUE(ResizeImage(turns, rung, 40, 30, RESAMPLE_AUTO_LANCZOS, nullptr));
        EXPECT_TRUE(SamePixels(rung, Reference<std::uint16_t>(turns, 40, 30, RESAMPLE_AUTO_LANCZOS))) << channels;
    }
}

TEST(Resize, AHugeBoxSaturatesInsteadOfWrapping)
{
    // 40000 white samples in one box: the sum leaves 32 bits' comfortable range and the mean
    // must still be white, not the low 16 bits of 65536.
    CImageDataInfo line(40000, 1, 1, 2);
    for (int x = 0; x < 40000; ++x)
        testimages::Set<std::uint16_t>(line, x, 0, 0, 65535);
    CImageDataInfo dot;
    ASSERT_TRUE(ResizeImage(line, dot, 1, 1, RESAMPLE_BOX, nullptr));
    EXPECT_EQ(Get<std::uint16_t>(dot, 0, 0, 0), 65535);
    CImageDataInfo column(1, 40000, 1, 2);
    for (int y = 0; y < 40000; ++y)
        testimages::Set<std::uint16_t>(column, 0, y, 0, 65535);
    ASSERT_TRUE(ResizeImage(column, dot, 1, 1, RESAMPLE_BOX, nullptr));
    EXPECT_EQ(Get<std::uint16_t>(dot, 0, 0, 0), 65535);
}

TEST(Resize, BottomUpSourcesReadTheirRowsInOrder)
{
    const CImageDataInfo src = Noise(30, 20, 3, 1, 10);
    std::vector<unsigned char> bottomUp(static_cast<size_t>(src.stride) * 20);
    for (int y = 0; y < 20; ++y)
        std::memcpy(&bottomUp[static_cast<size_t>(19 - y) * src.stride], src.GetData() + y * src.stride, src.stride);
    for (int method = 0; method <= 6; ++method) {
        CImageDataInfo expected, got(11, 7, 3, 1);
        ASSERT_TRUE(ResizeImage(src, expected, 11, 7, method, nullptr));
        ASSERT_TRUE(ResampleBuffer8(30, 20, 3, -src.stride, bottomUp.data(), 11, 7, got.GetData(),
                                    static_cast<size_t>(got.stride) * 7, method, nullptr));
        EXPECT_TRUE(SamePixels(expected, got)) << method;
    }
}

TEST(Resize, RefusesBadInputWithoutTouchingTheDestination)
{
    const CImageDataInfo src = Noise(10, 10, 3, 1, 11);
    CImageDataInfo dst = Noise(4, 4, 3, 1, 12);
    CImageDataInfo before(4, 4, 3, 1);
    before = dst;
    EXPECT_FALSE(ResizeImage(CImageDataInfo(), dst, 5, 5, 2, nullptr));
    EXPECT_FALSE(ResizeImage(src, dst, 0, 5, 2, nullptr));
    EXPECT_FALSE(ResizeImage(src, dst, 5, -1, 2, nullptr));
    EXPECT_FALSE(ResizeImage(src, dst, 5, 5, 7, nullptr));
    EXPECT_FALSE(ResizeImage(Noise(10, 10, 3, 4, 13), dst, 5, 5, 2, nullptr));
    EXPECT_TRUE(SamePixels(dst, before));

    std::vector<unsigned char> out(100);
    EXPECT_FALSE(ResampleBuffer8(10, 10, 3, src.stride, src.GetData(), 5, 3, out.data(), 100, 2, nullptr)); // 100 % 3
    EXPECT_FALSE(ResampleBuffer8(10, 10, 3, src.stride, src.GetData(), 5, 5, out.data(), 70, 2, nullptr));  // 14 < 15
    EXPECT_FALSE(ResampleBuffer8(10, 10, 3, src.stride, src.GetData(), 5, 5, nullptr, 100, 2, nullptr));
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> reports;
void Record(std::uint32_t position, std::uint32_t range) { reports.emplace_back(position, range); }

TEST(Resize, ProgressFollowsTheOutputRowsOfTheLastStrip)
{
    const CImageDataInfo src = Noise(20, 20, 1, 1, 14);
    CImageDataInfo out;
    reports.clear();
    platform::SetProcessorCountForTesting(1); // one strip, run inline
    ASSERT_TRUE(ResizeImage(src, out, 10, 10, RESAMPLE_AUTO, Record));
    platform::SetProcessorCountForTesting(0);
    ASSERT_EQ(reports.size(), 10u);
    EXPECT_EQ(reports.front(), std::make_pair(0u, 10u));
    EXPECT_EQ(reports.back(), std::make_pair(9u, 10u));
}

TEST(RegionScale, MovesAndSizesByTheFactor)
{
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(3, 5, 10, 7, 65535));
    CSelectedRegion half;
    ASSERT_TRUE(region.Scale(half, 0.5));
    EXPECT_EQ(half.x, 1);
    EXPECT_EQ(half.y, 2);
    EXPECT_EQ(half.mask.width, 6);  // ceil(1.5 + 5) - 1
    EXPECT_EQ(half.mask.height, 4); // ceil(2.5 + 3.5) - 2
    EXPECT_EQ(Get<std::uint16_t>(half.mask, 2, 2, 0), 65535);

    CSelectedRegion untouched;
    ASSERT_TRUE(untouched.Create(7, 7, 2, 2, 9));
    EXPECT_FALSE(region.Scale(untouched, 0.0));
    EXPECT_FALSE(CSelectedRegion().Scale(untouched, 2.0));
    EXPECT_EQ(untouched.x, 7);
    EXPECT_EQ(untouched.mask.width, 2);
}

} // namespace
