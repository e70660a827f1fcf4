// The skin's Lab colour and its red and yellow excess for runs of pixels, eight at a time with
// AVX2 where the processor has it and pixel by pixel otherwise, with the same values either way.
#pragma once

#include <cstdint>

#include "imageprocess/lab_conversion.h"

namespace ImageProcess {

// From linear red, green and blue (16-bit, through the linearising curve) of `n` pixels: L*
// (0..100), a* and b* (-200..200), and the red and yellow excess over the reference chroma
// (ar, br) on a 0..65535 scale, times the pixel's weight (0..65535).
struct SKIN_LAB_ROW {
    const std::uint16_t* red;
    const std::uint16_t* green;
    const std::uint16_t* blue;
    const std::uint32_t* weight;
    float* L;
    float* a;
    float* b;
    std::uint32_t* redExcess;
    std::uint32_t* yellowExcess;
    std::int32_t n;
};
void SkinLabAmounts(const LAB_CONVERSION_INFO& lab, float ar, float br, const SKIN_LAB_ROW& row);

// The red and yellow amounts of `n` pixels (blue, green, red; `channels` samples a pixel) gated
// by their luma: in full up to luma h, fading to 0 at `top`; the red amount then halved, both
// held to 65535. An output may be null.
struct SKIN_GATE_ROW {
    const std::uint16_t* pixels;
    std::int32_t channels;
    const std::uint32_t* redExcess;
    const std::uint32_t* yellowExcess;
    std::uint16_t* red;
    std::uint16_t* yellow;
    std::int32_t n;
};
void SkinGateAmounts(std::uint32_t h, std::uint32_t top, const SKIN_GATE_ROW& row);

} // namespace ImageProcess
