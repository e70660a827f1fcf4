// Both forms take the same single-precision steps in the same order (no fused multiply-adds):
// channel / 65535, the matrix row as (m0 r + m1 g) + m2 b, times the reciprocal white, times
// 65535, rounded to nearest even and held to the f(t) table.
#include "face/skin_lab_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "face/skin_lab.h"
#include "foundation/target_isa.h"
#include "imageprocess/hsv_batch.h"

namespace ImageProcess {

namespace {

constexpr int kBlock = 8;

void AmountsEach(const LAB_CONVERSION_INFO& lab, float ar, float br, const SKIN_LAB_ROW& row, std::int32_t first)
{
    const float brMagnitude = std::fabs(br);
    for (std::int32_t i = first; i < row.n; ++i) {
        const float unit[3] = {row.red[i] / 65535.0f, row.green[i] / 65535.0f, row.blue[i] / 65535.0f};
        float f[3];
        for (int k = 0; k < 3; ++k) {
            const float v = lab.rgbToXyz[0][k] * unit[0] + lab.rgbToXyz[1][k] * unit[1] + lab.rgbToXyz[2][k] * unit[2];
            const auto index = static_cast<std::int32_t>(
                skinlab::Clamp(std::nearbyint(v * lab.inverseWhiteScale[k] * 65535.0f), 0.0f, 65535.0f));
            f[k] = lab.fTable[index];
        }
        const float L = skinlab::Clamp(116.0f * f[1] - 16.0f, 0.0f, 100.0f);
        const float a = skinlab::Clamp(500.0f * (f[0] - f[1]), -200.0f, 200.0f);
        const float b = skinlab::Clamp(200.0f * (f[1] - f[2]), -200.0f, 200.0f);
        row.L[i] = L;
        row.a[i] = a;
        row.b[i] = b;
        const float dr = (a - ar) - (std::fabs(b) - brMagnitude);
        const float dy = (b - br) - (a - ar);
        const auto redLevel = static_cast<std::int32_t>(skinlab::Clamp(std::nearbyint(dr * 6553.5f), 0.0f, 65535.0f));
        const auto yellowLevel = static_cast<std::int32_t>(skinlab::Clamp(std::nearbyint(dy * 3276.75f), 0.0f, 65535.0f));
        const std::uint32_t red = row.weight[i] * static_cast<std::uint32_t>(redLevel) / 65535u;
        const std::uint32_t yellow = row.weight[i] * static_cast<std::uint32_t>(yellowLevel) / 65535u;
        row.redExcess[i] = dr >= 0.0f ? red : 0;
        row.yellowExcess[i] = dy >= 0.0f ? yellow : 0;
    }
}

// n x 65535 / d rounded down, for 0 < n < d <= 65535: the double quotient of integers this small
// truncates to the integer one.
inline std::uint32_t GateLevel(std::uint32_t n, std::uint32_t d)
{
    return static_cast<std::uint32_t>(static_cast<double>(n * 65535u) / static_cast<double>(d));
}

void GateEach(std::uint32_t h, std::uint32_t top, const SKIN_GATE_ROW& row, std::int32_t first)
{
    for (std::int32_t i = first; i < row.n; ++i) {
        const std::uint16_t* p = row.pixels + static_cast<std::ptrdiff_t>(i) * row.channels;
        const std::uint32_t luma = Luma16(p[2], p[1], p[0]);
        std::uint32_t g = 0;
        if (luma <= h)
            g = 65535;
        else if (luma < top)
            g = GateLevel(top - luma, top - h);
        const std::uint32_t red = (g * row.redExcess[i] + 32768) >> 16;
        const std::uint32_t yellow = (g * row.yellowExcess[i] + 16384) >> 15;
        if (row.red != nullptr)
            row.red[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(red, 65535));
        if (row.yellow != nullptr)
            row.yellow[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(yellow, 65535));
    }
}

MORVANE_TARGET_BEGIN("avx2")

inline __m256 Unit(const std::uint16_t* p)
{
    const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return _mm256_div_ps(_mm256_cvtepi32_ps(v), _mm256_set1_ps(65535.0f));
}

inline __m256 Clamp(__m256 v, float low, float high)
{
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(low)), _mm256_set1_ps(high));
}

inline __m256 Nearest(__m256 v) { return _mm256_round_ps(v, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC); }

// weight x level / 65535 rounded down; the product stays below 65535 x 65536.
inline __m256i Scaled(__m256i weight, __m256i level)
{
    const __m256i x = _mm256_mullo_epi32(weight, level);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 16)), 16);
}

void AmountsBlocks(const LAB_CONVERSION_INFO& lab, float ar, float br, const SKIN_LAB_ROW& row, std::int32_t blocks)
{
    const __m256 vAr = _mm256_set1_ps(ar), vBr = _mm256_set1_ps(br), brMagnitude = _mm256_set1_ps(std::fabs(br));
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(block) * kBlock;
        const __m256 r = Unit(row.red + i), g = Unit(row.green + i), b = Unit(row.blue + i);
        __m256 f[3];
        for (int k = 0; k < 3; ++k) {
            const __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(lab.rgbToXyz[0][k]), r),
                                                         _mm256_mul_ps(_mm256_set1_ps(lab.rgbToXyz[1][k]), g)),
                                           _mm256_mul_ps(_mm256_set1_ps(lab.rgbToXyz[2][k]), b));
            const __m256 scaled = _mm256_mul_ps(_mm256_mul_ps(v, _mm256_set1_ps(lab.inverseWhiteScale[k])),
                                                _mm256_set1_ps(65535.0f));
            const __m256i index = _mm256_cvttps_epi32(Clamp(Nearest(scaled), 0.0f, 65535.0f));
            f[k] = _mm256_i32gather_ps(lab.fTable, index, 4);
        }
        const __m256 L = Clamp(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(116.0f), f[1]), _mm256_set1_ps(16.0f)), 0.0f,
                               100.0f);
        const __m256 a = Clamp(_mm256_mul_ps(_mm256_set1_ps(500.0f), _mm256_sub_ps(f[0], f[1])), -200.0f, 200.0f);
        const __m256 bb = Clamp(_mm256_mul_ps(_mm256_set1_ps(200.0f), _mm256_sub_ps(f[1], f[2])), -200.0f, 200.0f);
        _mm256_storeu_ps(row.L + i, L);
        _mm256_storeu_ps(row.a + i, a);
        _mm256_storeu_ps(row.b + i, bb);
        const __m256 aOff = _mm256_sub_ps(a, vAr);
        const __m256 dr = _mm256_sub_ps(aOff, _mm256_sub_ps(_mm256_andnot_ps(signBit, bb), brMagnitude));
        const __m256 dy = _mm256_sub_ps(_mm256_sub_ps(bb, vBr), aOff);
        const __m256i redLevel = _mm256_cvttps_epi32(Clamp(Nearest(_mm256_mul_ps(dr, _mm256_set1_ps(6553.5f))), 0.0f, 65535.0f));
        const __m256i yellowLevel =
            _mm256_cvttps_epi32(Clamp(Nearest(_mm256_mul_ps(dy, _mm256_set1_ps(3276.75f))), 0.0f, 65535.0f));
        const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.weight + i));
        const __m256i redOn = _mm256_castps_si256(_mm256_cmp_ps(dr, _mm256_setzero_ps(), _CMP_GE_OQ));
        const __m256i yellowOn = _mm256_castps_si256(_mm256_cmp_ps(dy, _mm256_setzero_ps(), _CMP_GE_OQ));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.redExcess + i),
                            _mm256_and_si256(Scaled(weight, redLevel), redOn));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.yellowExcess + i),
                            _mm256_and_si256(Scaled(weight, yellowLevel), yellowOn));
    }
}

inline void Store8(std::uint16_t* p, __m256i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

void GateBlocks(std::uint32_t h, std::uint32_t top, const SKIN_GATE_ROW& row, std::int32_t blocks)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i vH = _mm256_set1_epi32(static_cast<int>(h)), vTop = _mm256_set1_epi32(static_cast<int>(top));
    const __m256d span = _mm256_set1_pd(static_cast<double>(top > h ? top - h : 1));
    const __m256d scale = _mm256_set1_pd(65535.0);
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(block) * kBlock;
        // Sample c of each pixel: a 32-bit read at the sample keeps it in its lower half.
        const __m256i at = _mm256_mullo_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(static_cast<int>(i))),
                                              _mm256_set1_epi32(row.channels));
        const int* base = reinterpret_cast<const int*>(row.pixels);
        const __m256i b = _mm256_and_si256(_mm256_i32gather_epi32(base, at, 2), low16);
        const __m256i g = _mm256_and_si256(_mm256_i32gather_epi32(base, _mm256_add_epi32(at, _mm256_set1_epi32(1)), 2), low16);
        const __m256i r = _mm256_and_si256(_mm256_i32gather_epi32(base, _mm256_add_epi32(at, _mm256_set1_epi32(2)), 2), low16);
        const __m256i luma = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(b, _mm256_set1_epi32(3735)),
                                                               _mm256_mullo_epi32(g, _mm256_set1_epi32(19235))),
                                              _mm256_mullo_epi32(r, _mm256_set1_epi32(9798))),
                             _mm256_set1_epi32(16384)),
            15);
        const __m256i distance = _mm256_sub_epi32(vTop, luma);
        const __m128i low = _mm256_cvttpd_epi32(
            _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(distance)), scale), span));
        const __m128i high = _mm256_cvttpd_epi32(
            _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(distance, 1)), scale), span));
        const __m256i fading = _mm256_set_m128i(high, low);
        const __m256i full = _mm256_cmpgt_epi32(_mm256_add_epi32(vH, _mm256_set1_epi32(1)), luma); // luma <= h
        const __m256i band = _mm256_cmpgt_epi32(vTop, luma);                                      // luma < top
        const __m256i gate = _mm256_blendv_epi8(_mm256_and_si256(fading, band), low16, full);
        const __m256i redExcess = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.redExcess + i));
        const __m256i yellowExcess = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.yellowExcess + i));
        const __m256i red = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(gate, redExcess), _mm256_set1_epi32(32768)), 16);
        const __m256i yellow =
            _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(gate, yellowExcess), _mm256_set1_epi32(16384)), 15);
        if (row.red != nullptr)
            Store8(row.red + i, _mm256_min_epu32(red, low16));
        if (row.yellow != nullptr)
            Store8(row.yellow + i, _mm256_min_epu32(yellow, low16));
    }
}

MORVANE_TARGET_END

} // namespace

void SkinGateAmounts(std::uint32_t h, std::uint32_t top, const SKIN_GATE_ROW& row)
{
    const std::int32_t blocks = HasAVX2Batches() ? row.n / kBlock : 0;
    if (blocks > 0)
        GateBlocks(h, top, row, blocks);
    GateEach(h, top, row, blocks * kBlock);
}

void SkinLabAmounts(const LAB_CONVERSION_INFO& lab, float ar, float br, const SKIN_LAB_ROW& row)
{
    const std::int32_t blocks = HasAVX2Batches() ? row.n / kBlock : 0;
    if (blocks > 0)
        AmountsBlocks(lab, ar, br, row, blocks);
    AmountsEach(lab, ar, br, row, blocks * kBlock);
}

} // namespace ImageProcess
