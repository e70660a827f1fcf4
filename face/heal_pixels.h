// How the healing passes read and write pixels: every colour is handled as 16-bit blue, green
// and red (8-bit samples widened by 257, a grey sample standing for all three), and a healed
// value is blended in under a 16-bit alpha.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"

namespace ImageProcess {

inline bool InImage(const CImageDataInfo& image, std::int64_t x, std::int64_t y)
{
    return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

// The pixel (x, y), which must lie inside the image (8 or 16 bits per channel).
inline void ReadPixel16(const CImageDataInfo& image, std::int64_t x, std::int64_t y, std::uint32_t bgr[3])
{
    const unsigned char* pixel = image.GetData() + y * image.stride + x * image.channels * image.bytesPerChannel;
    for (int c = 0; c < 3; ++c) {
        const int channel = image.channels >= 3 ? c : 0;
        bgr[c] = image.bytesPerChannel == 2 ? reinterpret_cast<const std::uint16_t*>(pixel)[channel]
                                            : pixel[channel] * 257u;
    }
}

// (alpha × value + (65535 − alpha) × old + 32767) / 65535; the same alpha serves 8-bit values.
inline std::uint32_t BlendValue(std::uint32_t value, std::uint32_t old, std::uint32_t alpha)
{
    return static_cast<std::uint32_t>((std::uint64_t{alpha} * value + std::uint64_t{65535 - alpha} * old + 32767) /
                                      65535);
}

// Writes a 16-bit result into one sample: 8-bit samples take its high byte; alpha 65535 copies.
template <typename Sample>
void PutHealed(Sample& sample, std::uint32_t value16, std::uint32_t alpha)
{
    std::uint32_t value = value16;
    if constexpr (sizeof(Sample) == 1)
        value >>= 8;
    sample = static_cast<Sample>(alpha >= 65535 ? value : BlendValue(value, sample, alpha));
}

} // namespace ImageProcess
