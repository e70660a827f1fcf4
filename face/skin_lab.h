// CIE L*a*b* of a skin colour back to an encoded working-space colour, in single precision as
// the skin stages compute it: the D50 white and the XYZ-to-working matrix of a Lab conversion
// set, then the tone-encoding curve. Shared by the skin-luma anchors of skin retouch and the
// targets of the red and yellow reduction, which must agree.
#pragma once

#include <cstdint>

#include "imageprocess/lab_conversion.h"

namespace ImageProcess {

// Encoded 16-bit red, green, blue of (L, a, b); `encode` is the 65536-entry tone-encoding curve.
void LabToEncodedRGB(float L, float a, float b, const LAB_CONVERSION_INFO& lab, const std::uint16_t* encode,
                     std::uint16_t rgb[3]);

// (3735 B + 19235 G + 9798 R + 16384) >> 15 of red, green, blue.
inline std::uint32_t Luma16(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return (3735u * blue + 19235u * green + 9798u * red + 16384u) >> 15;
}

} // namespace ImageProcess
