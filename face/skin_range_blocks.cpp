// Sixteen pixels to a block: the eight-pixel blocks' single-precision steps in the same order,
// without fused multiply-adds, so every value matches theirs and the pixel-by-pixel form's.
#include "face/skin_range_blocks.h"

#include <immintrin.h>

#include <algorithm>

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

// The f(t) table index per lane for row k of the matrix.
inline __m512i RowIndex(const LAB_CONVERSION_CONTEXT& lab, int k, __m512 lr, __m512 lg, __m512 lb)
{
    return TableIndex(_mm512_mul_ps(Row(lab, k, lr, lg, lb), _mm512_set1_ps(lab.inverseWhiteScale[k])));
}

// A span [low, high] of one axis's scaled values: those whose membership can be above 0, or
// those of its plateau.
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

// Gathers cost about the same whatever their mask, so the work is cut by whole blocks: a block
// goes on to its table values only while a lane passes the channel and index screens, to the
// membership tables only while a lane's three values lie in their domains, and reads an axis's
// table only while a lane lies on that axis's ramps. A run of blocks goes through in three
// passes (to the table indices, to the scaled values, to the values written), each over the
// blocks the one before kept: the blocks of a pass do not wait on each other, so their gathers
// overlap instead of each block waiting on its chain of them.
void TestBlocks16(const SKIN_COLOR_RANGE& r, const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* weight,
                  const SKIN_RANGE_ROW& row, std::int32_t blocks)
{
    const SKIN_RANGE_SCREEN& screen = *row.screen;
    const std::uint32_t t = r.maskValue;
    if (t == 0)
        return;
    // Each axis's domain is its table's span of scaled values.
    Domain domains[3];
    for (int k = 0; k < 3; ++k) {
        const auto entries = static_cast<std::int32_t>(screen.ramps[k].size());
        domains[k] = {_mm512_set1_epi32(screen.rampLow[k]), _mm512_set1_epi32(screen.rampLow[k] + entries - 1)};
    }
    const Domain plateaus[3] = {{_mm512_set1_epi32(r.lLow), _mm512_set1_epi32(r.lHigh)},
                                {_mm512_set1_epi32(r.uLow), _mm512_set1_epi32(r.uHigh)},
                                {_mm512_set1_epi32(r.vLow), _mm512_set1_epi32(r.vHigh)}};
    const __m512i screenLow = _mm512_set1_epi32(screen.low), screenHigh = _mm512_set1_epi32(screen.high);
    const __m512i channelLow = _mm512_set1_epi32(screen.channelLow);
    const __m512i channelHigh = _mm512_set1_epi32(screen.channelHigh);
    const float* linear = screen.linear.data();
    const bool wide = row.bytesPerChannel == 2 && row.channels == 3;
    const ChannelPick blue(0), green(1), red(2);
    const std::int32_t bytesPerPixel = row.channels * row.bytesPerChannel;
    // A full membership's weight in the upper half of 32 bits, as the weight gather leaves it.
    const __m512i fullWeight = _mm512_set1_epi32(static_cast<std::int32_t>(std::uint32_t{weight[65535]} << 16));
    const __m512i maskValue = _mm512_set1_epi32(static_cast<std::int32_t>(t));

    constexpr std::int32_t kRun = 16;
    alignas(64) std::int32_t indices[kRun][3][kBlock]; // f(t) table indices of X, Y, Z
    alignas(64) std::int32_t offsets[kRun][3][kBlock]; // scaled values less their domain's low end
    std::int32_t kept[kRun], tested[kRun]; // block numbers
    __mmask16 candidates[kRun], onRamp[kRun][3];
    for (std::int32_t run = 0; run < blocks; run += kRun) {
        const std::int32_t end = std::min(blocks, run + kRun);
        // The blocks with a lane inside the screens, and their lanes' table indices.
        std::int32_t keptCount = 0;
        for (std::int32_t block = run; block < end; ++block) {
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
            const __m512i yIndex = RowIndex(lab, 1, lr, lg, lb);
            if (static_cast<__mmask16>(_mm512_cmpgt_epi32_mask(screenLow, yIndex) |
                                       _mm512_cmpgt_epi32_mask(yIndex, screenHigh)) == 0xFFFF)
                continue;
            _mm512_store_si512(indices[keptCount][0], RowIndex(lab, 0, lr, lg, lb));
            _mm512_store_si512(indices[keptCount][1], yIndex);
            _mm512_store_si512(indices[keptCount][2], RowIndex(lab, 2, lr, lg, lb));
            kept[keptCount++] = block;
        }

        // Of those, the blocks with a candidate, and their lanes' places in the tables.
        std::int32_t testedCount = 0;
        for (std::int32_t i = 0; i < keptCount; ++i) {
            const __m512 fx = _mm512_i32gather_ps(_mm512_load_si512(indices[i][0]), lab.fTable, 4);
            const __m512 fy = _mm512_i32gather_ps(_mm512_load_si512(indices[i][1]), lab.fTable, 4);
            const __m512 fz = _mm512_i32gather_ps(_mm512_load_si512(indices[i][2]), lab.fTable, 4);
            const __m512 L =
                Clamp(_mm512_sub_ps(_mm512_mul_ps(_mm512_set1_ps(116.0f), fy), _mm512_set1_ps(16.0f)), 0.0f, 100.0f);
            const __m512 a = Clamp(_mm512_mul_ps(_mm512_set1_ps(500.0f), _mm512_sub_ps(fx, fy)), -200.0f, 200.0f);
            const __m512 b = Clamp(_mm512_mul_ps(_mm512_set1_ps(200.0f), _mm512_sub_ps(fy, fz)), -200.0f, 200.0f);
            const __m512 half = _mm512_set1_ps(skinlab::kHalfSqrt2);
            const __m512 u = _mm512_mul_ps(_mm512_sub_ps(a, b), half), v = _mm512_mul_ps(_mm512_add_ps(a, b), half);
            const __m512i scaled[3] = {ScaleRound(L, 655.35f), ScaleRound(u, 163.835f), ScaleRound(v, 163.835f)};
            const __mmask16 in =
                domains[0].Holds(scaled[0]) & domains[1].Holds(scaled[1]) & domains[2].Holds(scaled[2]);
            if (in == 0)
                continue;
            for (int k = 0; k < 3; ++k) {
                _mm512_store_si512(offsets[testedCount][k], _mm512_sub_epi32(scaled[k], domains[k].low));
                onRamp[testedCount][k] = static_cast<__mmask16>(in & ~plateaus[k].Holds(scaled[k]));
            }
            candidates[testedCount] = in;
            tested[testedCount++] = kept[i];
        }

        for (std::int32_t i = 0; i < testedCount; ++i) {
            const std::int32_t x0 = tested[i] * kBlock;
            // A candidate's membership is 65535 on an axis's plateau; the lanes on its ramps read
            // its table (inside the domain, so inside the table), the others are 0.
            __m512i axis[3];
            for (int k = 0; k < 3; ++k) {
                axis[k] = _mm512_maskz_mov_epi32(candidates[i], _mm512_set1_epi32(65535));
                if (onRamp[i][k])
                    axis[k] = _mm512_mask_i32gather_epi32(axis[k], onRamp[i][k], _mm512_load_si512(offsets[i][k]),
                                                          reinterpret_cast<const int*>(screen.ramps[k].data()), 4);
            }
            const __m512i m = _mm512_min_epu32(_mm512_min_epu32(axis[0], axis[1]), axis[2]);
            __mmask16 write = _mm512_test_epi32_mask(m, m);
            if (row.limit) {
                const __m512i limit =
                    _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.limit + x0)));
                write = _mm512_mask_test_epi32_mask(write, limit, limit);
            }
            // weight[m] is the upper half of the 32 bits from weight + m - 1: m is at least 1 in
            // the lanes written, so no read leaves the table. Full memberships need no read.
            const __mmask16 partial = _mm512_mask_cmpneq_epi32_mask(write, m, _mm512_set1_epi32(65535));
            __m512i pair = fullWeight;
            if (partial)
                pair = _mm512_mask_i32gather_epi32(pair, partial, _mm512_sub_epi32(m, _mm512_set1_epi32(1)),
                                                   reinterpret_cast<const int*>(weight), 2);
            // SkinRangeRated: (w t + 32767) / 65535 as (s + (s >> 16) + 1) >> 16, which is exact
            // for every s below 65535 × 65536; s is at most 65535² + 32767 (t is 16-bit).
            const __m512i s = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(pair, 16), maskValue),
                                               _mm512_set1_epi32(32767));
            const __m512i value = _mm512_srli_epi32(
                _mm512_add_epi32(_mm512_add_epi32(s, _mm512_srli_epi32(s, 16)), _mm512_set1_epi32(1)), 16);
            _mm512_mask_cvtepi32_storeu_epi16(row.out + x0, write, value);
        }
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
