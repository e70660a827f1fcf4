// What the pixel-chain tests share: the library started once per test program (the kernels
// read its tables), pictures of a few pixels, and one-line runs of a chain.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "foundation/selected_region.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/pixel_ops.h"
#include "imageprocess/precalc_data.h"
#include "tests/imageprocess/test_images.h"

namespace pixeloptest {

class PixelOpTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static ImageProcess::IPConfigs configs;
        ASSERT_EQ(ImageProcess::Initialize(&configs), S_OK);
    }
    static void TearDownTestSuite() { ImageProcess::Release(); }

    static const std::uint16_t* Curve16(int k) { return ImageProcess::GetPrecalcData()->Curve16(k); }
    static const std::uint8_t* Curve8(int k) { return ImageProcess::GetPrecalcData()->Curve8(k); }
};

// Red, green, blue.
using RGB = std::array<std::uint32_t, 3>;

// A one-row picture of the given colours (blue, green, red in memory).
template <typename Sample>
inline CImageDataInfo Pixels(std::initializer_list<RGB> colours, int channels = 3)
{
    CImageDataInfo image(static_cast<int>(colours.size()), 1, channels, sizeof(Sample));
    int x = 0;
    for (const RGB& c : colours) {
        if (channels == 1) {
            testimages::Set<Sample>(image, x, 0, 0, static_cast<Sample>(c[0]));
        } else {
            for (int k = 0; k < 3; ++k)
                testimages::Set<Sample>(image, x, 0, k, static_cast<Sample>(c[2 - k]));
            if (channels == 4)
                testimages::Set<Sample>(image, x, 0, 3, static_cast<Sample>(77));
        }
        ++x;
    }
    return image;
}

template <typename Sample>
inline RGB PixelAt(const CImageDataInfo& image, int x, int y = 0)
{
    if (image.channels == 1) {
        const std::uint32_t v = testimages::Get<Sample>(image, x, y, 0);
        return {v, v, v};
    }
    return {testimages::Get<Sample>(image, x, y, 2), testimages::Get<Sample>(image, x, y, 1),
            testimages::Get<Sample>(image, x, y, 0)};
}

// One entry of `type` with `param` (and a region) over the whole picture.
template <typename Param>
inline bool RunOne(CImageDataInfo& image, std::int32_t type, Param& param, CSelectedRegion* region = nullptr)
{
    ImageProcess::PIXEL_OP op{type, &param, region};
    return image.ApplyPixelOps(&op, 1, nullptr);
}

// A colour through one entry, at the sample size of Sample; `param` is prepared again for
// every colour from a fresh copy.
template <typename Sample, typename Param>
inline RGB Through(RGB colour, std::int32_t type, const Param& param)
{
    CImageDataInfo image = Pixels<Sample>({colour});
    Param copy = param;
    EXPECT_TRUE(RunOne(image, type, copy));
    return PixelAt<Sample>(image, 0);
}

// Rows of every channel count and sample size, widths that leave partial batches, and a mask
// with empty, partial and full values: each pixel as the single-pixel form gives it.
template <typename Sample, typename Param>
inline void ExpectRowsMatchPixels(std::int32_t type, const Param& param, int width = 37, int height = 5)
{
    constexpr std::uint32_t kFull = sizeof(Sample) == 1 ? 255 : 65535;
    std::mt19937 random(11);
    using ImageProcess::PIXEL_OP;
    for (int channels : {1, 3, 4})
        for (bool masked : {false, true}) {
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
            ASSERT_TRUE(ImageProcess::PreparePixelOp(op));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    RGB in = PixelAt<Sample>(before, x, y);
                    if (sizeof(Sample) == 2)
                        ImageProcess::ApplyPixelOp16(in[0], in[1], in[2], x, y, op);
                    else
                        ImageProcess::ApplyPixelOp8(in[0], in[1], in[2], x, y, op);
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

} // namespace pixeloptest
