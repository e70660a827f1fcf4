// The detail masks' vector kernels against their scalar forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "face/skin_detail_masks.h"
#include "imageprocess/hsv_batch.h"
#include "platform/system/processor.h"

namespace {

// Rows of blue-green-red pixels: skin tones, a sharp row darker and redder here and there than
// its coarse blur, and the colours where the hue's cases meet (greys, ties, pure primaries,
// black and white).
struct Rows {
    std::vector<std::uint16_t> sharp, coarse, fine, inside;
};

Rows MakeRows(int width, unsigned seed)
{
    std::mt19937 random(seed);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto skin = [&](std::uint16_t* p) {
        const int r = uniform(8000, 65535), g = r * uniform(40, 95) / 100, b = g * uniform(50, 105) / 100;
        p[0] = static_cast<std::uint16_t>(std::min(b, 65535)), p[1] = static_cast<std::uint16_t>(g);
        p[2] = static_cast<std::uint16_t>(r);
    };
    const std::uint16_t edges[][3] = {{0, 0, 0},         {65535, 65535, 65535}, {30000, 30000, 30000}, {0, 0, 65535},
                                      {0, 65535, 0},     {65535, 0, 0},         {100, 40000, 40000},   {40000, 100, 40000},
                                      {40000, 40000, 1}, {1, 2, 65535},         {65535, 65534, 65535}, {0, 1, 0}};
    Rows rows;
    rows.sharp.resize(static_cast<std::size_t>(width) * 3);
    rows.coarse.resize(rows.sharp.size());
    rows.fine.resize(rows.sharp.size());
    rows.inside.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        std::uint16_t* s = &rows.sharp[3 * x];
        std::uint16_t* c = &rows.coarse[3 * x];
        std::uint16_t* f = &rows.fine[3 * x];
        skin(c);
        skin(f);
        switch (uniform(0, 5)) {
        case 0: // anything at all
            for (int k = 0; k < 3; ++k)
                s[k] = static_cast<std::uint16_t>(uniform(0, 65535)), c[k] = static_cast<std::uint16_t>(uniform(0, 65535));
            break;
        case 1: // a colour where the cases meet
            std::copy_n(edges[uniform(0, 11)], 3, s);
            std::copy_n(edges[uniform(0, 11)], 3, c);
            break;
        default: // a darker, redder spot on the coarse skin
            for (int k = 0; k < 3; ++k)
                s[k] = static_cast<std::uint16_t>(c[k] * uniform(55, 100) / 100);
            s[2] = static_cast<std::uint16_t>(std::min(65535, s[2] + uniform(0, 6000)));
            break;
        }
        rows.inside[x] = static_cast<std::uint16_t>(uniform(0, 3) == 0 ? 0 : uniform(1, 65535));
    }
    return rows;
}

TEST(SkinDetailMasks, VectorKernelsGiveTheScalarValues)
{
    if (!ImageProcess::HasAVX2Batches())
        GTEST_SKIP() << "no AVX2";
    // Widths and starts that leave tails after whole blocks of eight and four.
    const struct {
        int width, from, to;
    } cases[] = {{3001, 0, 3001}, {45, 3, 44}, {7, 1, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const Rows rows = MakeRows(c.width, static_cast<unsigned>(c.width));
        std::vector<std::uint16_t> a(c.width, 7), b(c.width, 7), cm(c.width, 7);
        std::vector<std::uint16_t> a2 = a, b2 = b, c2 = cm;
        skindetail::ContrastMasks16(rows.sharp.data(), rows.coarse.data(), rows.fine.data(), rows.inside.data(), c.from,
                                    c.to, a.data(), b.data(), cm.data());
        skindetail::ContrastMasks16AVX2(rows.sharp.data(), rows.coarse.data(), rows.fine.data(), rows.inside.data(),
                                        c.from, c.to, a2.data(), b2.data(), c2.data());
        EXPECT_EQ(a, a2);
        EXPECT_EQ(b, b2);
        EXPECT_EQ(cm, c2);
        // Mask C at every pixel darker than the coarse blur, inside or not.
        std::vector<std::int32_t> darker;
        for (int x = c.from; x < c.to; ++x) {
            const auto luma = [&](const std::vector<std::uint16_t>& row) {
                return (3735u * row[3 * x] + 19235u * row[3 * x + 1] + 9798u * row[3 * x + 2] + 16384u) >> 15;
            };
            if (luma(rows.coarse) > luma(rows.sharp))
                darker.push_back(x);
        }
        skindetail::ReddishDarkness16(rows.sharp.data(), rows.coarse.data(), darker.data(),
                                      static_cast<std::int32_t>(darker.size()), cm.data());
        skindetail::ReddishDarkness16AVX2(rows.sharp.data(), rows.coarse.data(), darker.data(),
                                          static_cast<std::int32_t>(darker.size()), c2.data());
        EXPECT_EQ(cm, c2);
        if (c.width > 1000) {
            // The long row reaches every weight: none, some and the most.
            EXPECT_GT(std::count_if(cm.begin(), cm.end(), [](std::uint16_t v) { return v > 0 && v < 65535; }), 100);
            EXPECT_GT(std::count(cm.begin(), cm.end(), std::uint16_t{0}), 100);
        }
    }
}

// The three masks of a row as the scalar forms give them: A and B, then C at every pixel of A.
void ScalarMasks(const Rows& rows, int from, int to, std::vector<std::uint16_t>& a, std::vector<std::uint16_t>& b,
                 std::vector<std::uint16_t>& c)
{
    skindetail::ContrastMasks16(rows.sharp.data(), rows.coarse.data(), rows.fine.data(), rows.inside.data(), from, to,
                                a.data(), b.data(), c.data());
    std::vector<std::int32_t> listed;
    for (int x = from; x < to; ++x)
        if (a[x] != 0)
            listed.push_back(x);
    skindetail::ReddishDarkness16(rows.sharp.data(), rows.coarse.data(), listed.data(),
                                  static_cast<std::int32_t>(listed.size()), c.data());
}

TEST(SkinDetailMasks, Avx512FormGivesTheScalarValues)
{
    if (!ImageProcess::HasAVX512BWBatches())
        GTEST_SKIP() << "no AVX-512 BW";
    // Rows shorter than one block of 32, tails after whole blocks, and rows over several chunks
    // of 1024 pixels starting anywhere.
    const struct {
        int width, from, to;
    } cases[] = {{3001, 0, 3001}, {45, 3, 44}, {7, 1, 6}, {1, 0, 1}, {64, 0, 64}, {1056, 0, 1056}, {2600, 17, 2583},
                 {4100, 1023, 4099}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const Rows rows = MakeRows(c.width, static_cast<unsigned>(c.width) + 7u);
        std::vector<std::uint16_t> a(c.width, 7), b(c.width, 7), cm(c.width, 7);
        std::vector<std::uint16_t> a2 = a, b2 = b, c2 = cm;
        ScalarMasks(rows, c.from, c.to, a, b, cm);
        skindetail::DetailMasks16AVX512(rows.sharp.data(), rows.coarse.data(), rows.fine.data(), rows.inside.data(),
                                        c.from, c.to, a2.data(), b2.data(), c2.data());
        EXPECT_EQ(a, a2);
        EXPECT_EQ(b, b2);
        EXPECT_EQ(cm, c2);
        if (c.width > 2000) {
            // Every mask takes both its values, and mask C values between.
            EXPECT_GT(std::count(b.begin(), b.end(), std::uint16_t{65535}), 100);
            EXPECT_GT(std::count_if(cm.begin(), cm.end(), [](std::uint16_t v) { return v > 0 && v < 65535; }), 100);
            EXPECT_GT(std::count_if(a.begin(), a.end(), [](std::uint16_t v) { return v > 0 && v < 65535; }), 100);
        }
    }
}

TEST(SkinDetailMasks, DetailMaskPixelsGivesTheSameValuesWithoutAvx512)
{
    const int width = 2100, from = 5, to = 2090;
    const Rows rows = MakeRows(width, 11u);
    const auto masks = [&](std::vector<std::uint16_t>& a, std::vector<std::uint16_t>& b, std::vector<std::uint16_t>& c) {
        a.assign(width, 7), b.assign(width, 7), c.assign(width, 7);
        std::vector<std::int32_t> darker(width);
        skindetail::DetailMaskPixels<std::uint16_t, 3>(rows.sharp.data(), rows.coarse.data(), rows.fine.data(),
                                                       rows.inside.data(), from, to, a.data(), b.data(), c.data(),
                                                       darker.data());
    };
    std::vector<std::uint16_t> a, b, c, a2, b2, c2;
    masks(a, b, c);
    const std::uint32_t without = platform::ProcessorFeatures() & ~platform::kFeatureAVX512BW;
    platform::SetProcessorFeaturesForTesting(&without);
    masks(a2, b2, c2);
    platform::SetProcessorFeaturesForTesting(nullptr);
    EXPECT_EQ(a, a2);
    EXPECT_EQ(b, b2);
    EXPECT_EQ(c, c2);
    std::vector<std::uint16_t> a3(width, 7), b3(width, 7), c3(width, 7);
    ScalarMasks(rows, from, to, a3, b3, c3);
    EXPECT_EQ(c, c3);
}

} // namespace
