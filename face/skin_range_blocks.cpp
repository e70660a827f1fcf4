// Sixteen pixels to a block: the eight-pixel blocks' single-precision steps in the same order,
// without fused multiply-adds, so every value matches theirs and the pixel-by-pixel form's.
#include "face/skin_range_blocks.h"

#include <immintrin.h>

#include "face/skin_lab.h"
#include "foundation/target_isa.h"
#include "imageprocess/hsv_batch.h"

namespace {

constexpr int kBlock = 16;

// GCC 12 reports the undefined pass-through operand inside AVX-512 intrinsics as "may be used
// uninitialized" once they are inlined here; nothing of ours is read uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
MORVANE_TARGET_EXACT_BEGIN("avx512f")

inline __m512 Clamp(__m512 v, float low, float high)
{
    const __m512 upper = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, _mm512_set1_ps(high), _CMP_GT_OQ), v,
                                              _mm512_set1_ps(high));
    return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(upper, _mm512_set1_ps(low), _CMP_LT_OQ), upper,
                                _mm512_set1_ps(low));
}

// skinlab::LabTableIndex per lane.
inline __m512i TableIndex(__m512 t)
{
    const __m512 scaled = _mm512_add_ps(_mm512_mul_ps(t, _mm512_set1_ps(65535.0f)), _mm512_set1_ps(0.5f));
    const __mmask16 positive = _mm512_cmp_ps_mask(scaled, _mm512_setzero_ps(), _CMP_GT_OQ);
    const __mmask16 top = _mm512_cmp_ps_mask(scaled, _mm512_set1_ps(65535.0f), _CMP_GE_OQ);
    const __m512i index = _mm512_mask_blend_epi32(top, _mm512_cvttps_epi32(scaled), _mm512_set1_epi32(65535));
    return _mm512_maskz_mov_epi32(positive, index);
}

// std::lround of v × scale per lane (halves away from zero).
inline __m512i ScaleRound(__m512 v, float scale)
{
    const __m512 y = _mm512_mul_ps(v, _mm512_set1_ps(scale));
    const __m512 whole = _mm512_roundscale_ps(y, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512 part = _mm512_sub_ps(y, whole);
    const __m512 up = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(part, _mm512_set1_ps(0.5f), _CMP_GE_OQ),
                                          _mm512_set1_ps(1.0f));
    const __m512 down = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(part, _mm512_set1_ps(-0.5f), _CMP_LE_OQ),
                                            _mm512_set1_ps(1.0f));
    return _mm512_cvttps_epi32(_mm512_sub_ps(_mm512_add_ps(whole, up), down));
}

// Row k of the matrix times the linear channels.
inline __m512 Row(const LAB_CONVERSION_CONTEXT& lab, int k, __m512 lr, __m512 lg, __m512 lb)
{
    return _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(lab.rgbToXyz[0][k]), lr),
                                       _mm512_mul_ps(_mm512_set1_ps(lab.rgbToXyz[1][k]), lg)),
                         _mm512_mul_ps(_mm512_set1_ps(lab.rgbToXyz[2][k]), lb));
}

inline __m512 TableValue(const LAB_CONVERSION_CONTEXT& lab, int k, __m512 lr, __m512 lg, __m512 lb)
{
    const __m512 t = _mm512_mul_ps(Row(lab, k, lr, lg, lb), _mm512_set1_ps(lab.inverseWhiteScale[k]));
    return _mm512_i32gather_ps(TableIndex(t), lab.fTable, 4);
}

// The scaled values whose membership of one axis can be above 0: [low, high].
struct Domain {
    __m512i low, high;
    __mmask16 Holds(__m512i x) const
    {
        return static_cast<__mmask16>(~(_mm512_cmpgt_epi32_mask(low, x) | _mm512_cmpgt_epi32_mask(x, high)));
    }
};

// Where each channel's sixteen samples lie among a block's 48 (blue 0, green 1, red 2): in the
// first two vectors, and, for the lanes marked, in the third.
struct ChannelPick {
    __m512i firstTwo, third;
    __mmask16 fromThird;

    explicit ChannelPick(int c) : fromThird(0)
    {
        alignas(64) std::int32_t low[kBlock], high[kBlock];
        for (int j = 0; j < kBlock; ++j) {
            const int at = 3 * j + c;
            low[j] = at & 31;
            high[j] = at & 15;
            if (at >= 32)
                fromThird = static_cast<__mmask16>(fromThird | (1u << j));
        }
        firstTwo = _mm512_load_si512(low);
        third = _mm512_load_si512(high);
    }
    // The channel of sixteen three-channel pixels, from their samples widened to 32 bits.
    __m512i operator()(const __m512i (&samples)[3]) const
    {
        const __m512i part = _mm512_permutex2var_epi32(samples[0], firstTwo, samples[1]);
        return _mm512_mask_permutexvar_epi32(part, fromThird, third, samples[2]);
    }
};

} // namespace

void TestBlocks16(const SKIN_COLOR_RANGE& r, const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* weight,
                  const SKIN_RANGE_ROW& row, std::int32_t blocks)
{
    const SKIN_RANGE_SCREEN& screen = *row.screen;
    const std::uint32_t t = r.maskValue;
    if (t == 0)
        return;
    // Each axis's domain is its table's span of scaled values.
    Domain domains[3];
    __m512i last[3];
    for (int k = 0; k < 3; ++k) {
        const auto entries = static_cast<std::int32_t>(screen.ramps[k].size());
        domains[k] = {_mm512_set1_epi32(screen.rampLow[k]), _mm512_set1_epi32(screen.rampLow[k] + entries - 1)};
        last[k] = _mm512_set1_epi32(entries - 1);
    }
    const __m512i screenLow = _mm512_set1_epi32(screen.low), screenHigh = _mm512_set1_epi32(screen.high);
    const __m512i channelLow = _mm512_set1_epi32(screen.channelLow);
    const __m512i channelHigh = _mm512_set1_epi32(screen.channelHigh);
    const float* linear = screen.linear.data();
    const bool wide = row.bytesPerChannel == 2 && row.channels == 3;
    const ChannelPick blue(0), green(1), red(2);
    const std::int32_t bytesPerPixel = row.channels * row.bytesPerChannel;
    alignas(64) std::uint32_t rating[kBlock];
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::int32_t x0 = block * kBlock;
        if (row.limit) {
            const __m256i limit = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.limit + x0));
            if (_mm256_testz_si256(limit, limit))
                continue;
        }
        const unsigned char* first = row.pixels + static_cast<std::ptrdiff_t>(x0) * bytesPerPixel;
        __m512i r16, g16, b16;
        if (wide) {
            const auto* parts = reinterpret_cast<const __m256i*>(first);
            const __m512i samples[3] = {_mm512_cvtepu16_epi32(_mm256_loadu_si256(parts)),
                                        _mm512_cvtepu16_epi32(_mm256_loadu_si256(parts + 1)),
                                        _mm512_cvtepu16_epi32(_mm256_loadu_si256(parts + 2))};
            b16 = blue(samples);
            g16 = green(samples);
            r16 = red(samples);
        } else {
            alignas(64) std::uint32_t red[kBlock], green[kBlock], blue[kBlock];
            for (int i = 0; i < kBlock; ++i)
                skinlab::ReadPixel16(first + static_cast<std::ptrdiff_t>(i) * bytesPerPixel, row.channels,
                                     row.bytesPerChannel, red[i], green[i], blue[i]);
            r16 = _mm512_load_si512(red);
            g16 = _mm512_load_si512(green);
            b16 = _mm512_load_si512(blue);
        }
        const __m512i brightest = _mm512_max_epi32(_mm512_max_epi32(r16, g16), b16);
        const __m512i darkest = _mm512_min_epi32(_mm512_min_epi32(r16, g16), b16);
        if (static_cast<__mmask16>(_mm512_cmpgt_epi32_mask(channelLow, brightest) |
                                   _mm512_cmpgt_epi32_mask(darkest, channelHigh)) == 0xFFFF)
            continue;
        const __m512 lr = _mm512_i32gather_ps(r16, linear, 4), lg = _mm512_i32gather_ps(g16, linear, 4),
                     lb = _mm512_i32gather_ps(b16, linear, 4);
        const __m512i yIndex = TableIndex(_mm512_mul_ps(Row(lab, 1, lr, lg, lb), _mm512_set1_ps(lab.inverseWhiteScale[1])));
        if (static_cast<__mmask16>(_mm512_cmpgt_epi32_mask(screenLow, yIndex) |
                                   _mm512_cmpgt_epi32_mask(yIndex, screenHigh)) == 0xFFFF)
            continue;
        const __m512 fy = _mm512_i32gather_ps(yIndex, lab.fTable, 4);
        const __m512 L = Clamp(_mm512_sub_ps(_mm512_mul_ps(_mm512_set1_ps(116.0f), fy), _mm512_set1_ps(16.0f)), 0.0f,
                               100.0f);
        const __m512i xl = ScaleRound(L, 655.35f);
        __mmask16 candidates = domains[0].Holds(xl);
        if (candidates == 0)
            continue;
        const __m512 fx = TableValue(lab, 0, lr, lg, lb), fz = TableValue(lab, 2, lr, lg, lb);
        const __m512 a = Clamp(_mm512_mul_ps(_mm512_set1_ps(500.0f), _mm512_sub_ps(fx, fy)), -200.0f, 200.0f);
        const __m512 b = Clamp(_mm512_mul_ps(_mm512_set1_ps(200.0f), _mm512_sub_ps(fy, fz)), -200.0f, 200.0f);
        const __m512 half = _mm512_set1_ps(skinlab::kHalfSqrt2);
        const __m512 u = _mm512_mul_ps(_mm512_sub_ps(a, b), half), v = _mm512_mul_ps(_mm512_add_ps(a, b), half);
        const __m512i scaled[3] = {xl, ScaleRound(u, 163.835f), ScaleRound(v, 163.835f)};
        candidates &= domains[1].Holds(scaled[1]) & domains[2].Holds(scaled[2]);
        if (candidates == 0)
            continue;
        // Outside its domain a lane's index is held at the table's end; such lanes are not
        // candidates, and their membership is 0.
        __m512i axis[3];
        for (int k = 0; k < 3; ++k) {
            const __m512i index = _mm512_min_epi32(
                _mm512_max_epi32(_mm512_sub_epi32(scaled[k], domains[k].low), _mm512_setzero_si512()), last[k]);
            axis[k] = _mm512_i32gather_epi32(index, reinterpret_cast<const int*>(screen.ramps[k].data()), 4);
        }
        _mm512_store_si512(rating, _mm512_maskz_mov_epi32(candidates, _mm512_min_epu32(_mm512_min_epu32(axis[0], axis[1]),
                                                                                         axis[2])));
        for (int i = 0; i < kBlock; ++i)
            if (rating[i] != 0 && (!row.limit || row.limit[x0 + i] != 0))
                row.out[x0 + i] = SkinRangeRated(weight, rating[i], t);
    }
}

MORVANE_TARGET_END
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool CanTestBlocks16(const SKIN_RANGE_ROW& row)
{
    return ImageProcess::HasAVX512Batches() && row.screen && row.screen->linear.size() == 65536 && row.screen->Tabled();
}
