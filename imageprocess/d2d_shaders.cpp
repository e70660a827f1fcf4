#include "imageprocess/d2d_shaders.h"

// GCC 12 warns inside its own AVX-512 header, where some intrinsics start their result from
// an undefined register that the instruction overwrites whole; the warning is off here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "foundation/target_isa.h"
#include "imageprocess/hsv_batch.h"
#include "platform/gfx/shader_resources.h"

namespace ImageProcess::D2D {

namespace {

// sin in each lane as a graphics card computes it: reduced by π, then an odd polynomial, about
// 1e-7 off for arguments within ±1e6.
__m128 SinLanes(__m128 x)
{
    const __m128 k = _mm_round_ps(_mm_mul_ps(x, _mm_set1_ps(0.318309886f)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m128 r = _mm_sub_ps(x, _mm_mul_ps(k, _mm_set1_ps(3.140625f)));
    r = _mm_sub_ps(r, _mm_mul_ps(k, _mm_set1_ps(9.67653589793e-4f)));
    const __m128 r2 = _mm_mul_ps(r, r);
    __m128 s = _mm_set1_ps(-2.5052108e-8f);
    s = _mm_add_ps(_mm_mul_ps(s, r2), _mm_set1_ps(2.7557319e-6f));
    s = _mm_add_ps(_mm_mul_ps(s, r2), _mm_set1_ps(-1.9841270e-4f));
    s = _mm_add_ps(_mm_mul_ps(s, r2), _mm_set1_ps(8.3333333e-3f));
    s = _mm_add_ps(_mm_mul_ps(s, r2), _mm_set1_ps(-1.6666667e-1f));
    s = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(r, r2), s));
    // Odd multiples of π turn the sign.
    const __m128i odd = _mm_slli_epi32(_mm_cvtps_epi32(k), 31);
    return _mm_xor_ps(s, _mm_castsi128_ps(odd));
}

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

namespace {

// frac(sin(angle) × 43758.5453) in each lane; 0.5 where the angle is not finite.
__m128 UniformLanes(__m128 angle)
{
    alignas(16) float a[4];
    _mm_store_ps(a, angle);
    bool usual = true;
    for (float v : a)
        usual = usual && std::fabs(v) <= 1.0e6f;
    __m128 sine;
    if (usual) {
        sine = SinLanes(angle);
    } else {
        for (float& v : a)
            v = std::isfinite(v) ? std::sin(v) : 0.0f;
        sine = _mm_load_ps(a);
    }
    const __m128 s = _mm_mul_ps(sine, _mm_set1_ps(43758.5453f));
    const __m128 u = _mm_sub_ps(s, _mm_floor_ps(s));
    const __m128 finite = _mm_cmple_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), angle), _mm_set1_ps(3.4028235e38f));
    return _mm_blendv_ps(_mm_set1_ps(0.5f), u, finite);
}

// max(n / sqrt(|n|), −1) − sign(n) + 0.5 with n = 2u − 1, and 0.5 where n is 0.
__m128 NoiseLanes(__m128 u)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 n = _mm_sub_ps(_mm_add_ps(u, u), one);
    const __m128 isZero = _mm_cmpeq_ps(n, zero);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), n);
    const __m128 root = _mm_sqrt_ps(_mm_blendv_ps(magnitude, one, isZero));
    const __m128 sign = _mm_or_ps(_mm_and_ps(n, _mm_set1_ps(-0.0f)), one);
    const __m128 d = _mm_add_ps(_mm_sub_ps(_mm_max_ps(_mm_div_ps(n, root), _mm_set1_ps(-1.0f)), sign), half);
    return _mm_blendv_ps(d, half, isZero);
}

} // namespace

float DitherUniform(float qx, float qy)
{
    return _mm_cvtss_f32(UniformLanes(_mm_set1_ps(qx * 12.9898f + qy * 78.233f)));
}

float DitherNoise(float u) { return _mm_cvtss_f32(NoiseLanes(_mm_set1_ps(u))); }

MORVANE_TARGET_EXACT_BEGIN("avx2")

namespace {

// The lanes of SinLanes, UniformLanes and NoiseLanes for two pixels at once: the same
// operations in the same order, so each lane comes out as the four-lane code's.
__m256 SinLanes8(__m256 x)
{
    const __m256 k = _mm256_round_ps(_mm256_mul_ps(x, _mm256_set1_ps(0.318309886f)),
                                     _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256 r = _mm256_sub_ps(x, _mm256_mul_ps(k, _mm256_set1_ps(3.140625f)));
    r = _mm256_sub_ps(r, _mm256_mul_ps(k, _mm256_set1_ps(9.67653589793e-4f)));
    const __m256 r2 = _mm256_mul_ps(r, r);
    __m256 s = _mm256_set1_ps(-2.5052108e-8f);
    s = _mm256_add_ps(_mm256_mul_ps(s, r2), _mm256_set1_ps(2.7557319e-6f));
    s = _mm256_add_ps(_mm256_mul_ps(s, r2), _mm256_set1_ps(-1.9841270e-4f));
    s = _mm256_add_ps(_mm256_mul_ps(s, r2), _mm256_set1_ps(8.3333333e-3f));
    s = _mm256_add_ps(_mm256_mul_ps(s, r2), _mm256_set1_ps(-1.6666667e-1f));
    s = _mm256_add_ps(r, _mm256_mul_ps(_mm256_mul_ps(r, r2), s));
    const __m256i odd = _mm256_slli_epi32(_mm256_cvtps_epi32(k), 31);
    return _mm256_xor_ps(s, _mm256_castsi256_ps(odd));
}

// UniformLanes for angles within ±1e6 (the caller checks).
__m256 UsualUniformLanes8(__m256 angle)
{
    const __m256 s = _mm256_mul_ps(SinLanes8(angle), _mm256_set1_ps(43758.5453f));
    return _mm256_sub_ps(s, _mm256_floor_ps(s));
}

__m256 NoiseLanes8(__m256 u)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
    const __m256 n = _mm256_sub_ps(_mm256_add_ps(u, u), one);
    const __m256 isZero = _mm256_cmp_ps(n, zero, _CMP_EQ_OQ);
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), n);
    const __m256 root = _mm256_sqrt_ps(_mm256_blendv_ps(magnitude, one, isZero));
    const __m256 sign = _mm256_or_ps(_mm256_and_ps(n, _mm256_set1_ps(-0.0f)), one);
    const __m256 d =
        _mm256_add_ps(_mm256_sub_ps(_mm256_max_ps(_mm256_div_ps(n, root), _mm256_set1_ps(-1.0f)), sign), half);
    return _mm256_blendv_ps(d, half, isZero);
}

// Whole pairs of pixels of the row while their angles stay usual; how many pixels it did.
std::uint32_t DitherPairs(const platform::gfx::ShaderRow& row, const DITHER_CONSTANTS& k)
{
    const float py = (row.sceneY + k.offsetInSrc[1]) / k.srcSize[1];
    const __m256 angleY = _mm256_set1_ps(py * 78.233f);
    const __m256 channel = _mm256_set_ps(3.0f, 2.0f, 1.0f, 0.0f, 3.0f, 2.0f, 1.0f, 0.0f);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), level = _mm256_set1_ps(255.0f);
    const __m256 limit = _mm256_set1_ps(1.0e6f), sign = _mm256_set1_ps(-0.0f);
    float* p = row.pixels;
    std::uint32_t i = 0;
    for (; i + 2 <= row.count; i += 2, p += 8) {
        const __m256 c = _mm256_loadu_ps(p);
        const float px0 = (row.sceneX + static_cast<float>(i) + k.offsetInSrc[0]) / k.srcSize[0];
        const float px1 = (row.sceneX + static_cast<float>(i + 1) + k.offsetInSrc[0]) / k.srcSize[0];
        const __m256 qx = _mm256_div_ps(_mm256_add_ps(_mm256_setr_m128(_mm_set1_ps(px0), _mm_set1_ps(px1)), channel),
                                        _mm256_set1_ps(3.0f));
        const __m256 angle = _mm256_add_ps(_mm256_mul_ps(qx, _mm256_set1_ps(12.9898f)), angleY);
        // Angles beyond ±1e6 (and those not finite) take the four-lane code's other road.
        if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, angle), limit, _CMP_LE_OQ)) != 0xFF)
            break;
        const __m256 d = NoiseLanes8(UsualUniformLanes8(angle));
        const __m256 step = _mm256_floor_ps(_mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(c, level), d), _mm256_set1_ps(0.5f)));
        const __m256 q = _mm256_min_ps(_mm256_max_ps(_mm256_div_ps(step, level), zero), one);
        const __m256 r = _mm256_add_ps(c, _mm256_mul_ps(_mm256_set1_ps(0.75f), _mm256_sub_ps(q, c)));
        // Pure black and pure white are not dithered; alpha stays.
        const int black = _mm256_movemask_ps(_mm256_cmp_ps(c, zero, _CMP_EQ_OQ));
        const int white = _mm256_movemask_ps(_mm256_cmp_ps(c, one, _CMP_EQ_OQ));
        const bool keep0 = (black & 7) == 7 || (white & 7) == 7;
        const bool keep1 = (black & 0x70) == 0x70 || (white & 0x70) == 0x70;
        const __m256 keep = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
        const __m256 keepFirst = keep0 ? _mm256_castsi256_ps(_mm256_setr_epi32(-1, -1, -1, -1, 0, 0, 0, 0)) : zero;
        const __m256 keepSecond = keep1 ? _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1)) : zero;
        _mm256_storeu_ps(p, _mm256_blendv_ps(r, c, _mm256_or_ps(keep, _mm256_or_ps(keepFirst, keepSecond))));
    }
    return i;
}

} // namespace

MORVANE_TARGET_END

MORVANE_TARGET_EXACT_BEGIN("avx512f")

namespace {

// The same lanes again for four pixels at once.
__m512 SinLanes16(__m512 x)
{
    const __m512 k = _mm512_roundscale_ps(_mm512_mul_ps(x, _mm512_set1_ps(0.318309886f)),
                                          _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m512 r = _mm512_sub_ps(x, _mm512_mul_ps(k, _mm512_set1_ps(3.140625f)));
    r = _mm512_sub_ps(r, _mm512_mul_ps(k, _mm512_set1_ps(9.67653589793e-4f)));
    const __m512 r2 = _mm512_mul_ps(r, r);
    __m512 s = _mm512_set1_ps(-2.5052108e-8f);
    s = _mm512_add_ps(_mm512_mul_ps(s, r2), _mm512_set1_ps(2.7557319e-6f));
    s = _mm512_add_ps(_mm512_mul_ps(s, r2), _mm512_set1_ps(-1.9841270e-4f));
    s = _mm512_add_ps(_mm512_mul_ps(s, r2), _mm512_set1_ps(8.3333333e-3f));
    s = _mm512_add_ps(_mm512_mul_ps(s, r2), _mm512_set1_ps(-1.6666667e-1f));
    s = _mm512_add_ps(r, _mm512_mul_ps(_mm512_mul_ps(r, r2), s));
    const __m512i odd = _mm512_slli_epi32(_mm512_cvtps_epi32(k), 31);
    return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(s), odd));
}

__m512 NoiseLanes16(__m512 u)
{
    const __m512 one = _mm512_set1_ps(1.0f), half = _mm512_set1_ps(0.5f);
    const __m512 n = _mm512_sub_ps(_mm512_add_ps(u, u), one);
    const __mmask16 isZero = _mm512_cmp_ps_mask(n, _mm512_setzero_ps(), _CMP_EQ_OQ);
    const __m512 magnitude = _mm512_abs_ps(n);
    const __m512 root = _mm512_sqrt_ps(_mm512_mask_blend_ps(isZero, magnitude, one));
    const __m512i signBit = _mm512_and_si512(_mm512_castps_si512(n), _mm512_set1_epi32(static_cast<int>(0x80000000u)));
    const __m512 sign = _mm512_castsi512_ps(_mm512_or_si512(signBit, _mm512_castps_si512(one)));
    const __m512 d = _mm512_add_ps(_mm512_sub_ps(_mm512_max_ps(_mm512_div_ps(n, root), _mm512_set1_ps(-1.0f)), sign), half);
    return _mm512_mask_blend_ps(isZero, d, half);
}

// Whole groups of four pixels while their angles stay usual; how many pixels it did.
std::uint32_t DitherQuads(const platform::gfx::ShaderRow& row, const DITHER_CONSTANTS& k)
{
    const float py = (row.sceneY + k.offsetInSrc[1]) / k.srcSize[1];
    const __m512 angleY = _mm512_set1_ps(py * 78.233f);
    const __m512 channel = _mm512_setr_ps(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f), level = _mm512_set1_ps(255.0f);
    const __m512 limit = _mm512_set1_ps(1.0e6f);
    // The four pixels' places along the row, divided in one register (each lane rounds as the
    // scalar division), then spread over their pixels' lanes.
    const __m128 sceneX = _mm_set1_ps(row.sceneX), offsetX = _mm_set1_ps(k.offsetInSrc[0]);
    const __m128 sizeX = _mm_set1_ps(k.srcSize[0]);
    const __m512i spread = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    float* p = row.pixels;
    std::uint32_t i = 0;
    for (; i + 4 <= row.count; i += 4, p += 16) {
        const __m512 c = _mm512_loadu_ps(p);
        const __m128 at = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(static_cast<int>(i)), _mm_setr_epi32(0, 1, 2, 3)));
        const __m128 px = _mm_div_ps(_mm_add_ps(_mm_add_ps(sceneX, at), offsetX), sizeX);
        const __m512 places = _mm512_permutexvar_ps(spread, _mm512_castps128_ps512(px));
        const __m512 qx = _mm512_div_ps(_mm512_add_ps(places, channel), _mm512_set1_ps(3.0f));
        const __m512 angle = _mm512_add_ps(_mm512_mul_ps(qx, _mm512_set1_ps(12.9898f)), angleY);
        if (_mm512_cmp_ps_mask(_mm512_abs_ps(angle), limit, _CMP_LE_OQ) != 0xFFFF)
            break;
        const __m512 sine = _mm512_mul_ps(SinLanes16(angle), _mm512_set1_ps(43758.5453f));
        const __m512 u = _mm512_sub_ps(sine, _mm512_roundscale_ps(sine, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        const __m512 d = NoiseLanes16(u);
        const __m512 step = _mm512_roundscale_ps(_mm512_sub_ps(_mm512_add_ps(_mm512_mul_ps(c, level), d),
                                                               _mm512_set1_ps(0.5f)),
                                                 _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512 q = _mm512_min_ps(_mm512_max_ps(_mm512_div_ps(step, level), zero), one);
        const __m512 r = _mm512_add_ps(c, _mm512_mul_ps(_mm512_set1_ps(0.75f), _mm512_sub_ps(q, c)));
        // Pure black and pure white pixels, and every alpha, stay as they are.
        const unsigned black = _mm512_cmp_ps_mask(c, zero, _CMP_EQ_OQ), white = _mm512_cmp_ps_mask(c, one, _CMP_EQ_OQ);
        unsigned keep = 0x8888;
        for (int j = 0; j < 4; ++j) {
            const unsigned lanes = 7u << (4 * j);
            if ((black & lanes) == lanes || (white & lanes) == lanes)
                keep |= 0xFu << (4 * j);
        }
        _mm512_storeu_ps(p, _mm512_mask_blend_ps(static_cast<__mmask16>(keep), r, c));
    }
    return i;
}

} // namespace

MORVANE_TARGET_END

void DitherShader(const platform::gfx::ShaderRow& row)
{
    const auto k = ReadConstants<DITHER_CONSTANTS>(row);
    if (!k.enabled)
        return;
    // Four pixels a step where the processor has AVX-512, two where it has AVX2, then one
    // pixel per step, its three channels in the lanes of one register (lane 3 is alpha).
    static const int width = HasAVX512Batches() ? 4 : (HasAVX2Batches() ? 2 : 1);
    const std::uint32_t done = width == 4 ? DitherQuads(row, k) : (width == 2 ? DitherPairs(row, k) : 0);
    const float py = (row.sceneY + k.offsetInSrc[1]) / k.srcSize[1];
    const __m128 angleY = _mm_set1_ps(py * 78.233f);
    const __m128 channel = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), level = _mm_set1_ps(255.0f);
    float* p = row.pixels + 4 * static_cast<std::size_t>(done);
    for (std::uint32_t i = done; i < row.count; ++i, p += 4) {
        const __m128 c = _mm_loadu_ps(p);
        // Pure black and pure white are not dithered.
        if ((_mm_movemask_ps(_mm_cmpeq_ps(c, zero)) & 7) == 7 || (_mm_movemask_ps(_mm_cmpeq_ps(c, one)) & 7) == 7)
            continue;
        const float px = (row.sceneX + static_cast<float>(i) + k.offsetInSrc[0]) / k.srcSize[0];
        // q_k = ((p.x + k) / 3, p.y)
        const __m128 qx = _mm_div_ps(_mm_add_ps(_mm_set1_ps(px), channel), _mm_set1_ps(3.0f));
        const __m128 d = NoiseLanes(UniformLanes(_mm_add_ps(_mm_mul_ps(qx, _mm_set1_ps(12.9898f)), angleY)));
        // q = saturate(floor(c × 255 + d − 0.5) / 255); r = c + 0.75 (q − c)
        const __m128 step = _mm_floor_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(c, level), d), _mm_set1_ps(0.5f)));
        const __m128 q = _mm_min_ps(_mm_max_ps(_mm_div_ps(step, level), zero), one);
        const __m128 r = _mm_add_ps(c, _mm_mul_ps(_mm_set1_ps(0.75f), _mm_sub_ps(q, c)));
        _mm_storeu_ps(p, _mm_blend_ps(r, c, 8));
    }
}

void RawExposureShader(const platform::gfx::ShaderRow& row)
{
    const auto k = ReadConstants<RAW_EXPOSURE_CONSTANTS>(row);
    const platform::gfx::ResourceTexture* tone = row.textures ? row.textures[1] : nullptr;
    const platform::gfx::ResourceTexture* gamma = row.textures ? row.textures[2] : nullptr;
    const bool enabled = k.enabled && tone && gamma;
    float* p = row.pixels;
    if (!enabled) {
        // Off (as in every paint of a photo that is not raw), the shader only exchanges red
        // and blue and makes the pixel opaque: one shuffle and one blend per pixel.
        const __m128 one = _mm_set1_ps(1.0f);
        for (std::uint32_t i = 0; i < row.count; ++i, p += 4) {
            const __m128 c = _mm_loadu_ps(p);
            _mm_storeu_ps(p, _mm_blend_ps(_mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 1, 2)), one, 8));
        }
        return;
    }
    for (std::uint32_t i = 0; i < row.count; ++i, p += 4) {
        const float c[3] = {p[2], p[1], p[0]};
        p[3] = 1.0f;
        if (c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f) {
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
