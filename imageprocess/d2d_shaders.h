// The pixel shaders of the display effects, as the program's shader resources: the constant
// buffers they read and the functions that compute them over rows of premultiplied float
// samples. RegisterShaderResources makes them known as "SHADER_DITHER_PS",
// "SHADER_RAWEXPOSURE_PS" and "SHADER_FILLCOLORTHRESHOLD_PS".
#pragma once

#include <cstdint>

#include "platform/gfx/effect_impl.h"

namespace ImageProcess::D2D {

struct DITHER_CONSTANTS {
    float offsetInSrc[2];
    float srcSize[2];
    std::uint32_t enabled;
};
static_assert(sizeof(DITHER_CONSTANTS) == 20);

// Texture slots 1 (tone curve) and 2 (display curve) hold 8193 texels each.
struct RAW_EXPOSURE_CONSTANTS {
    std::uint32_t enabled;
    std::uint32_t isFakeRaw;
    float expMul;
};
static_assert(sizeof(RAW_EXPOSURE_CONSTANTS) == 12);

struct FILL_COLOR_THRESHOLD_CONSTANTS {
    float cLo[4];
    float cHi[4];
    float tLo;
    float tHi;
};
static_assert(sizeof(FILL_COLOR_THRESHOLD_CONSTANTS) == 40);

// Moves each colour toward the 8-bit level that a triangular noise, fixed to the pixel's place
// in the whole picture, rounds it to.
void DitherShader(const platform::gfx::ShaderRow& row);
// Exposure, tone curve with hue kept, display curve; channels 1 and 3 change places, alpha 1.
void RawExposureShader(const platform::gfx::ShaderRow& row);
// Clipped highlights and shadows in marker colours.
void FillColorThresholdShader(const platform::gfx::ShaderRow& row);

// The triangular noise offset of one uniform number u in [0, 1): between −0.5 and 1.5,
// centred on 0.5 (0.5 exactly where 2u − 1 is 0).
float DitherNoise(float u);
// The uniform number of a point: frac(sin(dot(q, (12.9898, 78.233))) × 43758.5453).
float DitherUniform(float qx, float qy);

// Adds the three shaders to the program's shader resources; later calls do nothing.
void RegisterShaderResources();

} // namespace ImageProcess::D2D
