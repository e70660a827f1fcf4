// Small pictures for the kernel tests: images filled with repeatable noise, typed sample
// access, and whole-image comparison.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>

#include "foundation/image_data_info.h"

namespace testimages {

template <typename Sample>
Sample Get(const CImageDataInfo& image, int x, int y, int c)
{
    Sample v;
    std::memcpy(&v, image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride +
                        (static_cast<std::ptrdiff_t>(x) * image.channels + c) * static_cast<std::ptrdiff_t>(sizeof(Sample)),
                sizeof(Sample));
    return v;
}

template <typename Sample>
void Set(CImageDataInfo& image, int x, int y, int c, Sample v)
{
    std::memcpy(image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride +
                    (static_cast<std::ptrdiff_t>(x) * image.channels + c) * static_cast<std::ptrdiff_t>(sizeof(Sample)),
                &v, sizeof(Sample));
}

// Noise from `low` to `high` in every sample, padding included, so that reading padding
// cannot hide behind zeros.
inline CImageDataInfo Noise(int width, int height, int channels, int bytesPerChannel, unsigned seed, double low = 0,
                            double high = -1)
{
    CImageDataInfo image(width, height, channels, bytesPerChannel);
    std::mt19937 random(seed);
    if (high < low)
        high = bytesPerChannel == 1 ? 255 : (bytesPerChannel == 2 ? 65535 : 1);
    std::uniform_real_distribution<double> value(low, high);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < image.stride / bytesPerChannel; ++i) {
            unsigned char* at = image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride + i * bytesPerChannel;
            const double v = value(random);
            if (bytesPerChannel == 1) {
                *at = static_cast<std::uint8_t>(v);
            } else if (bytesPerChannel == 2) {
                const auto s = static_cast<std::uint16_t>(v);
                std::memcpy(at, &s, 2);
            } else {
                const auto f = static_cast<float>(v);
                std::memcpy(at, &f, 4);
            }
        }
    return image;
}

// Same size, format and pixel bytes (padding not compared).
inline bool SamePixels(const CImageDataInfo& a, const CImageDataInfo& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.bytesPerChannel != b.bytesPerChannel)
        return false;
    const size_t row = static_cast<size_t>(a.width) * a.channels * a.bytesPerChannel;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.GetData() + static_cast<std::ptrdiff_t>(y) * a.stride,
                        b.GetData() + static_cast<std::ptrdiff_t>(y) * b.stride, row) != 0)
            return false;
    return true;
}

} // namespace testimages
