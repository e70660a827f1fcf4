#include "imageprocess/d2d_shaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/gfx/shader_resources.h"

namespace ImageProcess::D2D {

namespace {

// sin as a graphics card computes it: reduced by π, then an odd polynomial; about 1e-7 off.
float FastSin(float x)
{
    if (!(std::fabs(x) < 1.0e6f))
        return std::sin(x);
    const float k = std::nearbyint(x * 0.318309886f);
    float r = x - k * 3.140625f;
    r -= k * 9.67653589793e-4f;
    const float r2 = r * r;
    float s = -2.5052108e-8f;
    s = s * r2 + 2.7557319e-6f;
    s = s * r2 - 1.9841270e-4f;
    s = s * r2 + 8.3333333e-3f;
    s = s * r2 - 1.6666667e-1f;
    s = r + r * r2 * s;
    return (static_cast<std::int64_t>(k) & 1) ? -s : s;
}

float Saturate(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The table at v × 8192 with linear interpolation, clamped at its ends: a 1-D texture of 8193
// texels read at (v × 8192 + 0.5) ÷ 8193.
float Curve(const platform::gfx::ResourceTexture& texture, float v)
{
    return texture.Sample((v * 8192.0f + 0.5f) / 8193.0f);
}

template <class Constants>
Constants ReadConstants(const platform::gfx::ShaderRow& row)
{
    Constants k{};
    if (row.constants)
        std::memcpy(&k, row.constants, std::min<std::size_t>(row.constantSize, sizeof k));
    return k;
}

} // namespace

float DitherUniform(float qx, float qy)
{
    const float angle = qx * 12.9898f + qy * 78.233f;
    if (!std::isfinite(angle))
        return 0.5f;
    const float v = FastSin(angle) * 43758.5453f;
    return v - std::floor(v);
}

float DitherNoise(float u)
{
    const float n = 2.0f * u - 1.0f;
    if (n == 0.0f)
        return 0.5f;
    const float sign = n > 0.0f ? 1.0f : -1.0f;
    return std::max(n / std::sqrt(std::fabs(n)), -1.0f) - sign + 0.5f;
}

void DitherShader(const platform::gfx::ShaderRow& row)
{
    const auto k = ReadConstants<DITHER_CONSTANTS>(row);
    if (!k.enabled)
        return;
    const float py = (row.sceneY + k.offsetInSrc[1]) / k.srcSize[1];
    float* p = row.pixels;
    for (std::uint32_t i = 0; i < row.count; ++i, p += 4) {
        const bool black = p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f;
        const bool white = p[0] == 1.0f && p[1] == 1.0f && p[2] == 1.0f;
        if (black || white)
            continue;
        const float px = (row.sceneX + static_cast<float>(i) + k.offsetInSrc[0]) / k.srcSize[0];
        for (int c = 0; c < 3; ++c) {
            const float d = DitherNoise(DitherUniform((px + static_cast<float>(c)) / 3.0f, py));
            const float q = Saturate(std::floor(p[c] * 255.0f + d - 0.5f) / 255.0f);
            p[c] += 0.75f * (q - p[c]);
        }
    }
}

void RawExposureShader(const platform::gfx::ShaderRow& row)
{
    const auto k = ReadConstants<RAW_EXPOSURE_CONSTANTS>(row);
    const platform::gfx::ResourceTexture* tone = row.textures ? row.textures[1] : nullptr;
    const platform::gfx::ResourceTexture* gamma = row.textures ? row.textures[2] : nullptr;
    const bool enabled = k.enabled && tone && gamma;
    float* p = row.pixels;
    for (std::uint32_t i = 0; i < row.count; ++i, p += 4) {
        const float c[3] = {p[2], p[1], p[0]};
        p[3] = 1.0f;
        if (!enabled || (c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f)) {
            p[0] = c[0];
            p[2] = c[2];
            continue;
        }
        float t[3];
        for (int j = 0; j < 3; ++j)
            t[j] = std::min(Curve(*tone, c[j]), 1.0f);
        const float m = std::max({c[0], c[1], c[2]});
        int largest, smallest;
        if (m == c[0]) {
            largest = 0;
            smallest = c[2] < c[1] ? 2 : 1;
        } else if (m == c[1]) {
            largest = 1;
            smallest = c[2] < c[0] ? 2 : 0;
        } else {
            largest = 2;
            smallest = c[1] >= c[0] ? 0 : 1;
        }
        const int middle = 3 - largest - smallest;
        if (m != c[smallest]) {
            float s[3], tt[3];
            for (int j = 0; j < 3; ++j) {
                s[j] = std::max(c[j] * k.expMul, 0.001f);
                tt[j] = std::max(t[j], 0.00023123578f);
            }
            // Both ends clamped to the same floor leave no spread to follow: keep the pixel grey.
            const float spread = std::log(s[smallest] / s[largest]);
            if (spread != 0.0f) {
                const float power = std::log(tt[smallest] / tt[largest]) / spread;
                t[middle] = tt[largest] * std::pow(s[middle] / s[largest], power);
                t[smallest] = tt[smallest];
                t[largest] = tt[largest];
            }
        }
        for (int j = 0; j < 3; ++j)
            p[j] = Curve(*gamma, t[j]);
    }
}

void FillColorThresholdShader(const platform::gfx::ShaderRow& row)
{
    const auto k = ReadConstants<FILL_COLOR_THRESHOLD_CONSTANTS>(row);
    float* p = row.pixels;
    for (std::uint32_t i = 0; i < row.count; ++i, p += 4) {
        const bool high = p[0] > k.tHi || p[1] > k.tHi || p[2] > k.tHi;
        const bool low = p[0] < k.tLo && p[1] < k.tLo && p[2] < k.tLo;
        const float* color = low ? k.cLo : (high ? k.cHi : nullptr);
        if (color)
            std::copy(color, color + 3, p);
    }
}

void RegisterShaderResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::gfx::RegisterShaderResource("SHADER_DITHER_PS", DitherShader);
        platform::gfx::RegisterShaderResource("SHADER_RAWEXPOSURE_PS", RawExposureShader);
        platform::gfx::RegisterShaderResource("SHADER_FILLCOLORTHRESHOLD_PS", FillColorThresholdShader);
    });
}

} // namespace ImageProcess::D2D
