#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/pixel_sampling.h"
#include "imageprocess/hsv_batch.h"
#include "tests/imageprocess/pixel_op_fixture.h"

namespace {

using namespace ImageProcess;
using namespace pixeloptest;

// Channel values that stress the conversions: greys, black, white, ties between channels and
// random colours.
std::vector<std::uint32_t> Channels(std::mt19937& random, int count)
{
    std::vector<std::uint32_t> values(static_cast<std::size_t>(count));
    for (auto& v : values) {
        switch (random() % 4) {
        case 0: v = random() % 2 ? 0 : 65535; break;
        case 1: v = random() % 16; break;
        default: v = random() % 65536; break;
        }
    }
    return values;
}

TEST(HSVBatch, MatchesThePixelConversionsBothWays)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint32_t> r = Channels(random, kHSVBatch), g = Channels(random, kHSVBatch),
                                   b = Channels(random, kHSVBatch);
        for (int i = 0; i < kHSVBatch; ++i) { // ties and greys
            if (random() % 4 == 0)
                g[i] = r[i];
            if (random() % 8 == 0)
                b[i] = r[i];
        }
        std::uint32_t h[kHSVBatch], s[kHSVBatch], v[kHSVBatch];
        RGBToHSV16Batch(r.data(), g.data(), b.data(), h, s, v, kHSVBatch);
        for (int i = 0; i < kHSVBatch; ++i) {
            std::uint16_t h1, s1, v1;
            RGBToHSV16(r[i], g[i], b[i], h1, s1, v1);
            ASSERT_EQ(h[i], h1) << r[i] << ' ' << g[i] << ' ' << b[i];
            ASSERT_EQ(s[i], s1) << r[i] << ' ' << g[i] << ' ' << b[i];
            ASSERT_EQ(v[i], v1);
        }
        // Back from any 32-bit triple, saturations beyond 65535 and hues beyond a turn included.
        for (int i = 0; i < kHSVBatch; ++i) {
            h[i] = round % 3 == 0 ? static_cast<std::uint32_t>(random()) : h[i];
            s[i] = round % 5 == 0 ? static_cast<std::uint32_t>(random()) : s[i];
        }
        std::uint32_t r2[kHSVBatch], g2[kHSVBatch], b2[kHSVBatch];
        HSVToRGB16Batch(h, s, v, r2, g2, b2, kHSVBatch);
        for (int i = 0; i < kHSVBatch; ++i) {
            std::uint16_t r1, g1, b1;
            HSVToRGB16(h[i], s[i], v[i], r1, g1, b1);
            ASSERT_EQ(r2[i], r1) << h[i] << ' ' << s[i] << ' ' << v[i];
            ASSERT_EQ(g2[i], g1) << h[i] << ' ' << s[i] << ' ' << v[i];
            ASSERT_EQ(b2[i], b1) << h[i] << ' ' << s[i] << ' ' << v[i];
        }
    }
}

using HSVRows = PixelOpTest;

TEST_F(HSVRows, SaturationAndCheekRowsMatchTheirPixelForm)
{
    ExpectRowsMatchPixels<std::uint16_t>(PIXEL_OP_SATURATION, PIXEL_OP_AMOUNT_PARAM{false, 500, 0});
    ExpectRowsMatchPixels<std::uint8_t>(PIXEL_OP_SATURATION, PIXEL_OP_AMOUNT_PARAM{false, 700, 0});
    ExpectRowsMatchPixels<std::uint16_t>(PIXEL_OP_CHEEK, PIXEL_OP_CHEEK_PARAM{300, 200, 0});
    ExpectRowsMatchPixels<std::uint8_t>(PIXEL_OP_CHEEK, PIXEL_OP_CHEEK_PARAM{-400, -500, 0});
}

} // namespace
