// CIE L*a*b* of skin colours, both ways, in single precision as the skin code computes them.
// Forward: each channel through the linearising curve, the working-RGB-to-XYZ matrix and the
// reciprocal D50 white of the Lab conversion record, then its f(t) table; L* within 0..100, a*
// and b* within -200..200; also the rotated chroma axes u = (a* - b*)/sqrt2, v = (a* + b*)/sqrt2.
// Back: the D50 white and the XYZ-to-working matrix, then the tone-encoding curve (the skin-luma
// anchors of skin retouch and the targets of the red and yellow reduction, which must agree).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imageprocess/lab_conversion.h"

namespace ImageProcess {

// Encoded 16-bit red, green, blue of (L, a, b); `encode` is the 65536-entry tone-encoding curve.
// Inline: the red and yellow reduction calls it twice for every skin pixel.
inline void LabToEncodedRGB(float L, float a, float b, const LAB_CONVERSION_INFO& lab, const std::uint16_t* encode,
                            std::uint16_t rgb[3])
{
    const float fy = L * 0.00862069f + 0.13793103f;
    const float fx = fy + a * 0.002f;
    const float fz = fy - b * 0.005f;
    auto inverse = [](float f) {
        const float cube = f * f * f;
        return cube > 0.008856452f ? cube : 0.12841855f * f - 0.017712904f;
    };
    float xyz[3] = {inverse(fx), L > 8.0f ? fy * fy * fy : L * 0.0011070565f, inverse(fz)};
    for (int i = 0; i < 3; ++i)
        xyz[i] = std::clamp(xyz[i] * lab.whiteScale[i], 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        const float linear = lab.xyzToRgb[0][i] * xyz[0] + lab.xyzToRgb[1][i] * xyz[1] + lab.xyzToRgb[2][i] * xyz[2];
        const auto level = static_cast<std::uint32_t>(std::nearbyint(std::clamp(linear, 0.0f, 1.0f) * 65535.0f));
        rgb[i] = encode[level];
    }
}

// (3735 B + 19235 G + 9798 R + 16384) >> 15 of red, green, blue.
inline std::uint32_t Luma16(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return (3735u * blue + 19235u * green + 9798u * red + 16384u) >> 15;
}

} // namespace ImageProcess

namespace skinlab {

constexpr float kHalfSqrt2 = 0.70710677f;

// Index of the f(t) table for t (0..1 nominal), clamped to the table.
inline std::int32_t LabTableIndex(float t)
{
    const float scaled = t * 65535.0f + 0.5f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 65535.0f)
        return 65535;
    return static_cast<std::int32_t>(scaled);
}

inline float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// Lab of linear red, green, blue (0..1).
inline void LinearToLab(float r, float g, float b, const LAB_CONVERSION_CONTEXT& lab, float out[3])
{
    const float X = (lab.rgbToXyz[0][0] * r + lab.rgbToXyz[1][0] * g + lab.rgbToXyz[2][0] * b) * lab.inverseWhiteScale[0];
    const float Y = (lab.rgbToXyz[0][1] * r + lab.rgbToXyz[1][1] * g + lab.rgbToXyz[2][1] * b) * lab.inverseWhiteScale[1];
    const float Z = (lab.rgbToXyz[0][2] * r + lab.rgbToXyz[1][2] * g + lab.rgbToXyz[2][2] * b) * lab.inverseWhiteScale[2];
    const float fx = lab.fTable[LabTableIndex(X)];
    const float fy = lab.fTable[LabTableIndex(Y)];
    const float fz = lab.fTable[LabTableIndex(Z)];
    out[0] = Clamp(116.0f * fy - 16.0f, 0.0f, 100.0f);
    out[1] = Clamp(500.0f * (fx - fy), -200.0f, 200.0f);
    out[2] = Clamp(200.0f * (fy - fz), -200.0f, 200.0f);
}

// Lab of a 16-bit encoded pixel through the 16-bit linearising curve.
inline void EncodedToLab(std::uint32_t red, std::uint32_t green, std::uint32_t blue, const std::uint16_t* linearize,
                         const LAB_CONVERSION_CONTEXT& lab, float out[3])
{
    constexpr float k = 1.0f / 65535.0f;
    LinearToLab(linearize[red] * k, linearize[green] * k, linearize[blue] * k, lab, out);
}

// The channels of pixel `p` (blue, green, red order; one channel stands for all three) on the
// 16-bit scale; 8-bit samples are widened by 257.
inline void ReadPixel16(const unsigned char* p, std::int32_t channels, std::int32_t bytesPerChannel,
                        std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue)
{
    if (bytesPerChannel == 2) {
        const auto* q = reinterpret_cast<const std::uint16_t*>(p);
        blue = q[0];
        green = channels >= 3 ? q[1] : q[0];
        red = channels >= 3 ? q[2] : q[0];
    } else {
        blue = p[0] * 257u;
        green = (channels >= 3 ? p[1] : p[0]) * 257u;
        red = (channels >= 3 ? p[2] : p[0]) * 257u;
    }
}

// u and v from a* and b*.
inline void RotateChroma(float a, float b, float& u, float& v)
{
    u = (a - b) * kHalfSqrt2;
    v = (a + b) * kHalfSqrt2;
}

} // namespace skinlab
