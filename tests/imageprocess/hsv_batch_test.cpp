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

// Rows of every channel count and sample size, widths that leave partial batches, and a mask
// with empty, partial and full values: each pixel as the single-pixel form gives it.
template <typename Sample, typename Param>
void ExpectRowsMatchPixels(std::int32_t type, const Param& param)
{
    constexpr std::uint32_t kFull = sizeof(Sample) == 1 ? 255 : 65535;
    std::mt19937 random(11);
    for (int channels : {1, 3, 4})
        for (bool masked : {false, true}) {
            const int width = 37, height = 5;
            CImageDataInfo image(width, height, channels, sizeof(Sample));
            CImageDataInfo before(width, height, channels, sizeof(Sample));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < channels; ++c) {
                        // Greys and near-greys now and then.
                        const int c0 = c == 0 || random() % 3 ? c : 0;
                        const auto v = static_cast<Sample>(c0 == c ? random() % (kFull + 1)
                                                                   : testimages::Get<Sample>(image, x, y, 0));
                        testimages::Set<Sample>(image, x, y, c, v);
                        testimages::Set<Sample>(before, x, y, c, v);
                    }
            CSelectedRegion region;
            region.Create(0, 0, width, height, 0);
            const std::uint16_t masks[] = {0, 1, 30000, 65534, 65535};
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    testimages::Set<std::uint16_t>(region.mask, x, y, 0, masks[random() % 5]);
            Param copy = param;
            ASSERT_TRUE(RunOne(image, type, copy, masked ? &region : nullptr));
            Param prepared = param;
            const PIXEL_OP op{type, &prepared, masked ? &region : nullptr};
            ASSERT_TRUE(PreparePixelOp(op));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    RGB in = PixelAt<Sample>(before, x, y);
                    if (sizeof(Sample) == 2)
                        ApplyPixelOp16(in[0], in[1], in[2], x, y, op);
                    else
                        ApplyPixelOp8(in[0], in[1], in[2], x, y, op);
                    const RGB old = PixelAt<Sample>(before, x, y);
                    const std::uint32_t m = masked ? testimages::Get<std::uint16_t>(region.mask, x, y, 0) : 65535;
                    const RGB out = PixelAt<Sample>(image, x, y);
                    for (int k = 0; k < 3; ++k) {
                        // One channel keeps what the kernel gives blue.
                        const std::uint32_t full = std::min<std::uint32_t>(channels == 1 ? in[2] : in[k], kFull);
                        const std::uint32_t want =
                            m == 0 ? old[k] : (m == 65535 ? full : (m * full + (65535 - m) * old[k] + 32767) / 65535);
                        ASSERT_EQ(out[k], want) << "channels " << channels << " at " << x << ',' << y;
                    }
                }
        }
}

TEST_F(HSVRows, SaturationAndCheekRowsMatchTheirPixelForm)
{
    ExpectRowsMatchPixels<std::uint16_t>(PIXEL_OP_SATURATION, PIXEL_OP_AMOUNT_PARAM{false, 500, 0});
    ExpectRowsMatchPixels<std::uint8_t>(PIXEL_OP_SATURATION, PIXEL_OP_AMOUNT_PARAM{false, 700, 0});
    ExpectRowsMatchPixels<std::uint16_t>(PIXEL_OP_CHEEK, PIXEL_OP_CHEEK_PARAM{300, 200, 0});
    ExpectRowsMatchPixels<std::uint8_t>(PIXEL_OP_CHEEK, PIXEL_OP_CHEEK_PARAM{-400, -500, 0});
}

} // namespace
