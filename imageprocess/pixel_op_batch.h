// Eight-pixel AVX2 forms of the chain's heavier per-pixel steps, for the row batches of the
// kernels: the same values as the per-pixel formulas, lane by lane. Call them only when
// HasAVX2Batches() holds; runs are whole multiples of kHSVBatch long.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imageprocess/color_matrix.h"
#include "imageprocess/hsv_batch.h"

namespace ImageProcess::pixel_ops {

// ApplyVibranceTable and ApplySaturationTable over runs of 16-bit HSV pixels.
void VibranceTableAVX2(const std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value,
                       std::int32_t amount, std::size_t count);
void SaturationTableAVX2(const std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value,
                         std::int32_t amount, std::size_t count);

// Saturations moved toward a curve by per mille amounts: (s rest + amount curve[s] + 500) /
// 1000 for s of 0..65535 (a null curve counts as all zeros).
void CurveBlendAVX2(const std::uint16_t* curve, std::uint32_t rest, std::uint32_t amount, std::uint32_t* saturation,
                    std::size_t count);

// Values through a table of 16-bit entries, in place.
void LookupAVX2(const std::uint16_t* table, std::uint32_t* values, std::size_t count);

// The white balance in linear light: samples 0..full through `linearize` (scaled by 1 / full)
// into the cone-like space, scaled by gains 0..2, lifted by the darkest channel through gain
// 3, back through `inverse` and out through `encode` (both curves of full + 1 entries).
struct WHITE_BALANCE_STEP {
    const std::uint16_t* linearize = nullptr;
    const std::uint16_t* encode = nullptr;
    float full = 65535.0f;
    COLOR_MATRIX forward;
    COLOR_MATRIX inverse;
    float gains[4] = {};
};
void WhiteBalanceAVX2(const WHITE_BALANCE_STEP& step, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                      std::size_t count);

// The skin operation's lighting weights from sums of area masks times their amounts (exact
// integers held as doubles): floor(sum / 65536) + lighting, limited to -32768..32768.
void LightWeightsAVX2(const double* sums, std::int32_t lighting, std::int32_t* weights, std::size_t count);

// The luma relighting of the skin operation: where weight is not 0, the pixel's full-range
// luma moves by |weight| / 32768 toward `brighten` (weight above 0) or `darken`, its chroma
// kept. Samples are 0..full.
struct LIGHTING_STEP {
    const std::uint16_t* brighten = nullptr;
    const std::uint16_t* darken = nullptr;
    float full = 65535.0f;
};
void LightingAVX2(const LIGHTING_STEP& step, const std::int32_t* weight, std::uint32_t* red, std::uint32_t* green,
                  std::uint32_t* blue, std::size_t count);

} // namespace ImageProcess::pixel_ops
