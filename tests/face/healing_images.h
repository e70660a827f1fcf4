// Images for the healing tests: filled from a function of position and channel, compared
// pixel by pixel, and the image library started once for the weight curve.
#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "foundation/image_data_info.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/library_startup.h"

namespace healtest {

using Fill = std::function<std::uint32_t(int x, int y, int channel)>;

inline std::uint32_t Sample(const CImageDataInfo& image, int x, int y, int c)
{
    const unsigned char* p = image.GetPixelPtr(x, y) + c * image.bytesPerChannel;
    return image.bytesPerChannel == 2 ? *reinterpret_cast<const std::uint16_t*>(p) : *p;
}

inline void Put(CImageDataInfo& image, int x, int y, int c, std::uint32_t value)
{
    unsigned char* p = image.GetPixelPtr(x, y) + c * image.bytesPerChannel;
    if (image.bytesPerChannel == 2)
        *reinterpret_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(value);
    else
        *p = static_cast<std::uint8_t>(value);
}

inline CImageDataInfo MakeImage(int width, int height, int channels, int bytesPerChannel, const Fill& fill)
{
    CImageDataInfo image(width, height, channels, bytesPerChannel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                Put(image, x, y, c, fill(x, y, c));
    return image;
}

inline CImageDataInfo Copy(const CImageDataInfo& image)
{
    CImageDataInfo copy;
    copy = image;
    return copy;
}

// Luma of a pixel in 16-bit units (grey images: the one channel).
inline double Luma16(const CImageDataInfo& image, int x, int y)
{
    const double scale = image.bytesPerChannel == 2 ? 1.0 : 257.0;
    if (image.channels < 3)
        return Sample(image, x, y, 0) * scale;
    return (3735.0 * Sample(image, x, y, 0) + 19235.0 * Sample(image, x, y, 1) + 9798.0 * Sample(image, x, y, 2)) *
           scale / 32768.0;
}

// Starts the image library (its tables) for the tests of one suite.
class WithImageLibrary : public testing::Test {
protected:
    static void SetUpTestSuite() { ImageProcess::Initialize(&Configs()); }
    static void TearDownTestSuite() { ImageProcess::Release(); }
    static ImageProcess::IPConfigs& Configs()
    {
        static ImageProcess::IPConfigs configs;
        return configs;
    }
};

} // namespace healtest
