// Eight-pixel AVX2 forms of the skin operation's steps for its row batches: the CIELAB step
// (shine pulled toward the face's skin colour, dark circles lifted toward their target) and
// the integer mixes of the wrinkle and shadow steps, with the same values as the per-pixel
// forms, lane by lane. Call them only when HasAVX2Batches() holds; runs are whole multiples
// of kHSVBatch long.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imageprocess/hsv_batch.h"
#include "imageprocess/lab_conversion.h"

namespace ImageProcess::pixel_ops {

// What the step reads besides the pixels, all of 16-bit samples.
struct SKIN_LAB_STEP {
    const LAB_CONVERSION_CONTEXT* lab = nullptr;
    const std::uint16_t* linearize = nullptr; // 65536 entries each
    const std::uint16_t* encode = nullptr;
    bool shine = false;
    float shineWeight = 0; // the shine amount, 0..1
    float sigmaL = 1;
    float sigmaC = 0;
    float brightMark = 0;
    float chromaMark = 0;
    float skin[2][3] = {};   // CIELAB references 1 and 2 (the shine's mix runs between them)
    float target[2][3] = {}; // dark-circle targets, encoded red, green, blue in 0..1
    float darkCircles = 0;   // mask value to weight
};

// Lanes whose `apply` is not 0 take the step against their reference colour; `target` is 0
// (no dark circle), 1 or 2 (the first or second target) with its mask value in `targetMask`.
// Other lanes keep their colour.
void SkinLabAVX2(const SKIN_LAB_STEP& step, const std::int32_t* apply, const std::int32_t* target,
                 const std::uint32_t* targetMask, const std::uint32_t* refRed, const std::uint32_t* refGreen,
                 const std::uint32_t* refBlue, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                 std::size_t count);

// The pores step over a run: lanes whose amount `pores` (0..1000) is above 0 and whose luma
// is above their smoothed luma `level` move toward their reference colour at that luma (0
// where the reference luma is 0) by (pores boost[6 (luma - level), at most 49151] + 500) /
// 1000, limited to 65535.
void PoresAVX2(const std::uint16_t* boost, const std::int32_t* pores, const std::uint32_t* level,
               const std::uint32_t* refRed, const std::uint32_t* refGreen, const std::uint32_t* refBlue,
               const std::uint32_t* refLuma, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
               std::size_t count);

// exp of each value, bit for bit the C library's single-precision result, as the CIELAB step
// takes it.
void ExpAVX2(const float* x, float* out, std::size_t count);

// Each 16-bit channel c toward curve[c] by its lane's weight w of 0..65535:
// (w curve[c] + (65535 - w) c + 32767) / 65535. A weight of 0 keeps the pixel.
void TowardCurveAVX2(const std::uint16_t* curve, const std::uint32_t* weight, std::uint32_t* red,
                     std::uint32_t* green, std::uint32_t* blue, std::size_t count);

// Saturations s above their reference's move toward it by the lane's weight w of 0..65535:
// (w reference + (65535 - w) s + 32767) / 65535.
void LimitSaturationAVX2(const std::uint32_t* weight, const std::uint32_t* reference, std::uint32_t* saturation,
                         std::size_t count);

} // namespace ImageProcess::pixel_ops
