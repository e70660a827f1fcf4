// What the pixel-chain tests share: the library started once per test program (the kernels
// read its tables), pictures of a few pixels, and one-line runs of a chain.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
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

} // namespace pixeloptest
