// The global adjustment with AVX-512, sixteen pixels to a register, in a few short stages over
// each run of pixels. Each lane repeats the per-pixel formulas operation for operation (no
// fused multiply-adds, the same float rounding), so the results are the same bit for bit; only
// the estimates that integer quotients start from may round otherwise (see Quotient).
// Only the code between the target pragmas is built for AVX-512, and it runs only when the
// processor reports the AVX-512 foundation.
//
// GCC 12 warns inside its own AVX-512 header, where some intrinsics start their result from
// an undefined register that the instruction overwrites whole; the warning is off here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "foundation/target_isa.h"
#include "imageprocess/pixel_op_batch.h"
#include "imageprocess/saturation_tables.h"

namespace ImageProcess::pixel_ops {

namespace {

// Values through a table of 16-bit entries in place with plain loads: built without AVX-512,
// so these stay scalar, which costs less than gathers.
void LookupEach(const std::uint16_t* table, std::uint32_t* values, std::size_t count)
{
    // Two values to a 64-bit load and store: fewer memory operations, which bound this loop.
    std::size_t i = 0;
#pragma GCC unroll 8
    for (; i + 2 <= count; i += 2) {
        std::uint64_t two;
        std::memcpy(&two, values + i, sizeof two);
        two = static_cast<std::uint64_t>(table[static_cast<std::uint32_t>(two)]) |
              static_cast<std::uint64_t>(table[two >> 32]) << 32;
        std::memcpy(values + i, &two, sizeof two);
    }
    if (i < count)
        values[i] = table[values[i]];
}

} // namespace

MORVANE_TARGET_EXACT_BEGIN("avx512f")

namespace {

constexpr int kLanes = 16;

// N vectors side by side: each statement of a step runs for every vector before the next
// statement starts, so that the processor's scheduler sees the independent latency chains of
// several vectors at once instead of one long chain after another.
#define MORVANE_EACH _Pragma("GCC unroll 8") for (int k = 0; k < N; ++k)
constexpr std::int32_t kCells = kSaturationGridSize * kSaturationGridSize;

__m512i Set(std::int32_t v) { return _mm512_set1_epi32(v); }
__m512 SetF(float v) { return _mm512_set1_ps(v); }

// Truncated quotients n / d of lanes whose true numerator may pass 2^32 (n holds it modulo
// 2^32) and whose true quotient lies below 2^17, given a float estimate of the quotient
// within a few units of 2^-24 of it, lowered by kEstimateBias (Below): the estimate then
// truncates to the quotient or one less, and the remainder, small enough for 32 bits however
// large n is, corrects it upward. The tests check every numerator and divisor the steps below
// can meet.
constexpr float kEstimateBias = 1.0f / 32.0f;

__m512 Below(__m512 estimate) { return _mm512_sub_ps(estimate, SetF(kEstimateBias)); }

__m512i Quotient(__m512i n, __m512 lowered, __m512i d)
{
    const __m512i q = _mm512_cvttps_epi32(lowered);
    const __m512i r = _mm512_sub_epi32(n, _mm512_mullo_epi32(q, d));
    return _mm512_mask_add_epi32(q, _mm512_cmpge_epi32_mask(r, d), q, Set(1));
}

// The HSV saturation (delta x 65535 + top / 2) / top of channels whose largest is top (at
// least 1) and whose spread is delta (at most top); the numerator stays below 2^32.
__m512i SaturationOf(__m512i delta, __m512i top)
{
    const __m512i halfTop = _mm512_srli_epi32(top, 1);
    const __m512 deltaF = _mm512_cvtepi32_ps(delta);
    return Quotient(_mm512_add_epi32(_mm512_mullo_epi32(delta, Set(65535)), halfTop),
                    Below(_mm512_div_ps(_mm512_add_ps(_mm512_mul_ps(deltaF, SetF(65535.0f)), _mm512_cvtepi32_ps(halfTop)),
                                        _mm512_cvtepi32_ps(top))),
                    top);
}

// The hue's part within its third of the circle, (n x 65535 + 3 delta) / (6 delta), for a
// spread delta of at least 1 and n of 0..delta.
__m512i HuePart(__m512i n, __m512i delta)
{
    const __m512 deltaF = _mm512_cvtepi32_ps(delta);
    return Quotient(_mm512_add_epi32(_mm512_mullo_epi32(n, Set(65535)), _mm512_mullo_epi32(delta, Set(3))),
                    Below(_mm512_div_ps(_mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(n), SetF(65535.0f)),
                                                      _mm512_mul_ps(deltaF, SetF(3.0f))),
                                        _mm512_mul_ps(deltaF, SetF(6.0f)))),
                    _mm512_mullo_epi32(delta, Set(6)));
}

// n / span for n of 0..65535 x span, given 1 / span as a float (the estimate's product and
// lowering fused into one rounding).
__m512i MixQuotient(__m512i n, __m512i span, __m512 inverse)
{
    return Quotient(n, _mm512_fmsub_ps(_mm512_cvtepi32_ps(n), inverse, SetF(kEstimateBias)), span);
}

// Lanes of 0..kHundredthsUpTo divided by 100, truncated: one float multiply (see
// HundredthOf).
__m512i DivideBy100(__m512i v) { return _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(v), SetF(kHundredth))); }

// Lanes of 0..65535 x 65535 + 32767 divided by 65535, truncated, as Div65535 does.
__m512i DivideBy65535(__m512i v)
{
    return _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(v, _mm512_srli_epi32(v, 16)), Set(1)), 16);
}

__m512 Apply(const COLOR_MATRIX& m, int i, __m512 a, __m512 b, __m512 c)
{
    return _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(SetF(m.columns[0][i]), a), _mm512_mul_ps(SetF(m.columns[1][i]), b)),
                         _mm512_mul_ps(SetF(m.columns[2][i]), c));
}

// The white balance of samples already through the curve into linear light: the cone-like
// space scaled by the gains, back, lifted by the darkest channel; the results are indices
// into the curve out of linear light.
template <int N>
[[gnu::always_inline]] inline void WhiteBalance(const ADJUST_STEP& step, __m512 scale, __m512i* r, __m512i* g,
                                                __m512i* b)
{
    const __m512 full = SetF(step.full);
    __m512 lr[N], lg[N], lb[N], q0[N], q1[N], q2[N], kk[N];
    MORVANE_EACH
    {
        lr[k] = _mm512_mul_ps(_mm512_cvtepi32_ps(r[k]), scale);
        lg[k] = _mm512_mul_ps(_mm512_cvtepi32_ps(g[k]), scale);
        lb[k] = _mm512_mul_ps(_mm512_cvtepi32_ps(b[k]), scale);
    }
    MORVANE_EACH q0[k] = _mm512_mul_ps(Apply(step.forward, 0, lr[k], lg[k], lb[k]), SetF(step.gains[0]));
    MORVANE_EACH q1[k] = _mm512_mul_ps(Apply(step.forward, 1, lr[k], lg[k], lb[k]), SetF(step.gains[1]));
    MORVANE_EACH q2[k] = _mm512_mul_ps(Apply(step.forward, 2, lr[k], lg[k], lb[k]), SetF(step.gains[2]));
    MORVANE_EACH kk[k] = _mm512_add_ps(
        _mm512_mul_ps(SetF(step.gains[3] - 1.0f), _mm512_min_ps(lr[k], _mm512_min_ps(lg[k], lb[k]))), SetF(1.0f));
    const auto out = [&](int k, int c) {
        const __m512 o = _mm512_min_ps(_mm512_max_ps(_mm512_mul_ps(Apply(step.inverse, c, q0[k], q1[k], q2[k]), kk[k]),
                                                     _mm512_setzero_ps()),
                                       SetF(1.0f));
        return _mm512_cvtps_epi32(_mm512_mul_ps(o, full));
    };
    MORVANE_EACH r[k] = out(k, 0);
    MORVANE_EACH g[k] = out(k, 1);
    MORVANE_EACH b[k] = out(k, 2);
}

// 16-bit HSV of 16-bit RGB.
template <int N>
[[gnu::always_inline]] inline void ToHSV(const __m512i* r, const __m512i* g, const __m512i* b, __m512i* h, __m512i* s,
                                         __m512i* v)
{
    __m512i delta[N];
    __mmask16 grey[N];
    MORVANE_EACH
    {
        const __m512i maximum = _mm512_max_epu32(r[k], _mm512_max_epu32(g[k], b[k]));
        const __m512i minimum = _mm512_min_epu32(r[k], _mm512_min_epu32(g[k], b[k]));
        delta[k] = _mm512_sub_epi32(maximum, minimum);
        grey[k] = _mm512_cmpeq_epi32_mask(delta[k], _mm512_setzero_si512());
        v[k] = maximum;
    }
    // A black maximum counts as 1 (delta is 0 then).
    MORVANE_EACH s[k] = SaturationOf(delta[k], _mm512_max_epu32(v[k], Set(1)));
    // The hue from the two channels other than the largest: base +- (n x 65535 + 3 delta) / (6 delta).
    MORVANE_EACH
    {
        const __mmask16 redTop = _mm512_cmpeq_epi32_mask(v[k], r[k]);
        const __mmask16 greenTop = _mm512_mask_cmpeq_epi32_mask(static_cast<__mmask16>(~redTop), v[k], g[k]);
        const __m512i x = _mm512_mask_blend_epi32(redTop, _mm512_mask_blend_epi32(greenTop, r[k], b[k]), g[k]);
        const __m512i y = _mm512_mask_blend_epi32(redTop, _mm512_mask_blend_epi32(greenTop, g[k], r[k]), b[k]);
        const __m512i base = _mm512_mask_blend_epi32(redTop, _mm512_mask_blend_epi32(greenTop, Set(43691), Set(21845)),
                                                     _mm512_setzero_si512());
        const __m512i n = _mm512_abs_epi32(_mm512_sub_epi32(x, y));
        const __m512i q = HuePart(n, _mm512_max_epu32(delta[k], Set(1)));
        const __mmask16 below = _mm512_cmpgt_epi32_mask(y, x);
        const __m512i hue = _mm512_mask_sub_epi32(_mm512_add_epi32(base, q), below, base, q);
        h[k] = _mm512_maskz_and_epi32(static_cast<__mmask16>(~grey[k]), hue, Set(0xFFFF));
    }
}

// 16-bit RGB of 16-bit HSV.
template <int N>
[[gnu::always_inline]] inline void FromHSV(const __m512i* h, const __m512i* s, const __m512i* v, __m512i* r, __m512i* g,
                                           __m512i* b)
{
    __m512i chroma[N], m[N], edge[N], bit[N];
    MORVANE_EACH
    {
        chroma[k] = DivideBy65535(_mm512_add_epi32(_mm512_mullo_epi32(s[k], v[k]), Set(32767)));
        m[k] = _mm512_sub_epi32(v[k], chroma[k]);
    }
    MORVANE_EACH
    {
        const __m512i h3 = _mm512_mullo_epi32(h[k], Set(3));
        const __m512i sector = _mm512_min_epu32(_mm512_srli_epi32(_mm512_mullo_epi32(h[k], Set(6)), 16), Set(5));
        // The rising or falling edge of the sector: h3 - k x 32768, or (k + 1) x 32768 - h3 for odd k.
        const __mmask16 odd = _mm512_test_epi32_mask(sector, Set(1));
        const __m512i start = _mm512_slli_epi32(sector, 15);
        const __m512i t =
            _mm512_mask_sub_epi32(_mm512_sub_epi32(h3, start), odd, _mm512_add_epi32(start, Set(32768)), h3);
        edge[k] = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(chroma[k], t), Set(16384)), 15);
        // Which sectors give a channel the chroma and which the edge, as bit sets over k.
        bit[k] = _mm512_sllv_epi32(Set(1), sector);
    }
    const auto pick = [&](int k, int full, int part) {
        __m512i c = _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(bit[k], Set(full)), chroma[k]);
        c = _mm512_mask_mov_epi32(c, _mm512_test_epi32_mask(bit[k], Set(part)), edge[k]);
        return _mm512_and_si512(_mm512_add_epi32(c, m[k]), Set(0xFFFF));
    };
    MORVANE_EACH
    {
        r[k] = pick(k, 0x21, 0x12);
        g[k] = pick(k, 0x06, 0x09);
        b[k] = pick(k, 0x18, 0x24);
    }
}

// The cells one lane's bilinear lookup reads, for every pair and grid position (row j,
// column i): eight words, the saturations of cells (j, i), (j, i + 1), (j + 1, i), (j + 1, i
// + 1) and then their values, the next row and column mirrored back at the grid's edge. Each
// word holds the pair's first table in its low half and the second in its high half. Record
// pair x 289 + j x 17 + i starts at word 8 x (pair x 289 + j x 17 + i).
const std::uint32_t* PairRecords()
{
    static const std::vector<std::uint32_t> records = [] {
        const std::uint64_t* words = SaturationPairWords();
        std::vector<std::uint32_t> r(static_cast<std::size_t>(PAIR_COUNT) * kCells * 8);
        const auto at = [](std::int32_t k) { return std::min(k, kSaturationGridSize - 1); };
        for (std::int32_t p = 0; p < PAIR_COUNT; ++p)
            for (std::int32_t j = 0; j < kSaturationGridSize; ++j)
                for (std::int32_t i = 0; i < kSaturationGridSize; ++i) {
                    const std::int32_t cells[4] = {j * kSaturationGridSize + i, j * kSaturationGridSize + at(i + 1),
                                                   at(j + 1) * kSaturationGridSize + i,
                                                   at(j + 1) * kSaturationGridSize + at(i + 1)};
                    std::uint32_t* record = &r[8 * static_cast<std::size_t>(p * kCells + j * kSaturationGridSize + i)];
                    for (int c = 0; c < 4; ++c) {
                        const std::uint64_t word = words[p * kCells + cells[c]];
                        const auto field = [&](int shift) { return static_cast<std::uint32_t>(word >> shift) & 0xFFFFu; };
                        record[c] = field(0) | field(32) << 16;
                        record[4 + c] = field(16) | field(48) << 16;
                    }
                }
        return r;
    }();
    return records.data();
}

// A table step's grid points over a block of pixels, written by one pass over the block and
// read by the next: each lane's record as a byte offset and its four bilinear weights. The
// records' loads then take their addresses straight from memory, with no moves out of vector
// registers, and their latency no longer lies on one long chain with the division before
// them and the sums after. Lanes past the end of a chunk load as 0, a valid grid point.
constexpr std::size_t kGridBlock = 256;

struct GRID_BLOCK {
    alignas(64) std::uint32_t offset[kGridBlock];
    alignas(64) std::uint32_t weight[4][kGridBlock];
};

// The eight words of every lane's record as eight vectors, `at` holding the records' byte
// offsets: one 256-bit load per lane, two lanes to a register, and an 8 x 8 transpose in both
// halves at once.
[[gnu::always_inline]] inline void LoadRecords(const std::uint32_t* records, const std::uint32_t* at, __m512i out[8])
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(records);
    // Register j holds lanes j and j + 4 for j below 4, else lanes j + 4 and j + 8, so that the
    // last step below takes whole 128-bit quarters, in order.
    __m512i z[8];
    for (int j = 0; j < 8; ++j) {
        const int lane = j < 4 ? j : j + 4;
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at[lane]));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at[lane + 4]));
        z[j] = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
    }
    __m512i t[8], u[8];
    for (int j = 0; j < 8; j += 2) {
        t[j] = _mm512_unpacklo_epi32(z[j], z[j + 1]);
        t[j + 1] = _mm512_unpackhi_epi32(z[j], z[j + 1]);
    }
    for (int j = 0; j < 8; j += 4) {
        u[j] = _mm512_unpacklo_epi64(t[j], t[j + 2]);
        u[j + 1] = _mm512_unpackhi_epi64(t[j], t[j + 2]);
        u[j + 2] = _mm512_unpacklo_epi64(t[j + 1], t[j + 3]);
        u[j + 3] = _mm512_unpackhi_epi64(t[j + 1], t[j + 3]);
    }
    // u[c] holds word c (first 128 bits of each half) and word c + 4 (second) of lanes 0-3 and
    // 4-7, u[c + 4] the same of lanes 8-11 and 12-15: one quarter shuffle, which leaves its
    // sources as they are (a two-source permutation overwrites one), gathers each word.
    for (int c = 0; c < 4; ++c) {
        out[c] = _mm512_shuffle_i64x2(u[c], u[c + 4], _MM_SHUFFLE(2, 0, 2, 0));
        out[c + 4] = _mm512_shuffle_i64x2(u[c], u[c + 4], _MM_SHUFFLE(3, 1, 3, 1));
    }
}

// Both tables' targets of a pair, per lane, at a saturation and value, each component the
// weighted sum of the four cells around it.
struct TARGETS {
    __m512i firstS, firstV, secondS, secondV;
};

// Each lane's grid point at its saturation and value for the pair that `pair` (pair x 289)
// names, stored into the block at j.
template <int N>
[[gnu::always_inline]] inline void GridPoints(const __m512i* pair, const __m512i* s, const __m512i* v, GRID_BLOCK& grid,
                                              std::size_t j)
{
    const __m512 step = SetF(65535.0f / 16.0f);
    const __m512 scale = SetF(65536.0f);
    MORVANE_EACH
    {
        const __m512 x = _mm512_div_ps(_mm512_cvtepi32_ps(s[k]), step);
        const __m512 y = _mm512_div_ps(_mm512_cvtepi32_ps(v[k]), step);
        const __m512 fx0 = _mm512_roundscale_ps(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512 fy0 = _mm512_roundscale_ps(y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512 fx = _mm512_sub_ps(x, fx0), fy = _mm512_sub_ps(y, fy0);
        const __m512 ox = _mm512_sub_ps(SetF(1.0f), fx), oy = _mm512_sub_ps(SetF(1.0f), fy);
        // Scaling by 65536 before the product rounds the same (a power of two only moves the exponent).
        const __m512 ox16 = _mm512_mul_ps(ox, scale), fx16 = _mm512_mul_ps(fx, scale);
        const std::size_t at = j + static_cast<std::size_t>(k) * kLanes;
        _mm512_store_si512(grid.weight[0] + at, _mm512_cvttps_epi32(_mm512_mul_ps(ox16, oy)));
        _mm512_store_si512(grid.weight[1] + at, _mm512_cvttps_epi32(_mm512_mul_ps(fx16, oy)));
        _mm512_store_si512(grid.weight[2] + at, _mm512_cvttps_epi32(_mm512_mul_ps(ox16, fy)));
        _mm512_store_si512(grid.weight[3] + at, _mm512_cvttps_epi32(_mm512_mul_ps(fx16, fy)));
        // Positions lie in 0..16 (the records mirror the cell after the last), so the cell's
        // number is exact in floats.
        const __m512 cell = _mm512_add_ps(_mm512_mul_ps(fy0, SetF(static_cast<float>(kSaturationGridSize))), fx0);
        _mm512_store_si512(grid.offset + at, _mm512_slli_epi32(_mm512_add_epi32(pair[k], _mm512_cvttps_epi32(cell)), 5));
    }
}

// Both tables' targets of a pair, per lane, at the grid points stored in the block at j.
template <int N>
[[gnu::always_inline]] inline void Targets(const std::uint32_t* records, const GRID_BLOCK& grid, std::size_t j,
                                           TARGETS* t)
{
    __m512i w[N][4];
    MORVANE_EACH
    for (int c = 0; c < 4; ++c)
        w[k][c] = _mm512_load_si512(grid.weight[c] + j + static_cast<std::size_t>(k) * kLanes);
    __m512i cells[N][8];
    MORVANE_EACH
    LoadRecords(records, grid.offset + j + static_cast<std::size_t>(k) * kLanes, cells[k]);
    // The truncated weights sum to at most 65536, so the sums stay below 2^32. Each word holds
    // both tables' cells: the first table's sum is what the whole words' weighted sum (modulo
    // 2^32) leaves once the second's, shifted into place, is taken away.
    const auto sums = [&](int at, __m512i TARGETS::*first, __m512i TARGETS::*second) {
        __m512i whole[N], high[N];
        MORVANE_EACH
        {
            whole[k] = _mm512_mullo_epi32(w[k][0], cells[k][at]);
            high[k] = _mm512_mullo_epi32(w[k][0], _mm512_srli_epi32(cells[k][at], 16));
        }
        for (int c = 1; c < 4; ++c)
            MORVANE_EACH
            {
                whole[k] = _mm512_add_epi32(whole[k], _mm512_mullo_epi32(w[k][c], cells[k][at + c]));
                high[k] = _mm512_add_epi32(high[k], _mm512_mullo_epi32(w[k][c], _mm512_srli_epi32(cells[k][at + c], 16)));
            }
        MORVANE_EACH
        {
            const __m512i low = _mm512_sub_epi32(whole[k], _mm512_slli_epi32(high[k], 16));
            t[k].*first = _mm512_srli_epi32(_mm512_add_epi32(low, Set(32768)), 16);
            t[k].*second = _mm512_srli_epi32(_mm512_add_epi32(high[k], Set(32768)), 16);
        }
    };
    sums(0, &TARGETS::firstS, &TARGETS::secondS);
    sums(4, &TARGETS::firstV, &TARGETS::secondV);
}

// One table step: the target mixed from the pair's tables, (first (span - u) + second u) /
// span, and saturation and value moved toward it by amount percent; grey and black pixels kept.
template <int N>
[[gnu::always_inline]] inline void TableStep(const std::uint32_t* records, const GRID_BLOCK& grid, std::size_t j,
                                             __m512i* s, __m512i* v, const __m512i* u, const __m512i* span,
                                             const __m512* spanInverse, std::int32_t amount)
{
    TARGETS t[N];
    Targets<N>(records, grid, j, t);
    const __m512i amountV = Set(amount), restV = Set(100 - amount);
    const auto mix = [&](int k, __m512i a, __m512i b) {
        const __m512i n = _mm512_add_epi32(_mm512_mullo_epi32(a, _mm512_sub_epi32(span[k], u[k])),
                                           _mm512_mullo_epi32(b, u[k]));
        return MixQuotient(n, span[k], spanInverse[k]);
    };
    const auto toward = [&](__m512i target, __m512i c) {
        return DivideBy100(_mm512_add_epi32(_mm512_mullo_epi32(amountV, target), _mm512_mullo_epi32(restV, c)));
    };
    __m512i ts[N], tv[N];
    MORVANE_EACH
    {
        ts[k] = mix(k, t[k].firstS, t[k].secondS);
        tv[k] = mix(k, t[k].firstV, t[k].secondV);
    }
    MORVANE_EACH
    {
        const __mmask16 move = _mm512_test_epi32_mask(s[k], s[k]) & _mm512_test_epi32_mask(v[k], v[k]);
        const __m512i s2 = toward(ts[k], s[k]);
        const __m512i v2 = toward(tv[k], v[k]);
        s[k] = _mm512_mask_mov_epi32(s[k], move, s2);
        v[k] = _mm512_mask_mov_epi32(v[k], move, v2);
    }
}

// Per lane, entry k of a table of sixteen.
__m512i Pick(const std::int32_t (&table)[kLanes], __m512i k)
{
    return _mm512_permutexvar_epi32(k, _mm512_loadu_si512(table));
}

// The vibrance pairs by hue: the warm table up to 5461, mixed from it to the other one over
// 5462 to 9102, the other one from 9103 to 54613, mixed back from 54614 (u = 65536 - h).
struct VIBRANCE_SECTORS {
    std::int32_t pair[kLanes], from[kLanes], span[kLanes];
    float inverse[kLanes];
};

constexpr VIBRANCE_SECTORS kVibranceSectors = [] {
    VIBRANCE_SECTORS t{};
    const std::int32_t pairs[4] = {PAIR_WARM, PAIR_WARM_OTHER, PAIR_OTHER, PAIR_WARM_OTHER};
    const std::int32_t spans[4] = {1, 3640, 1, 10922};
    const std::int32_t from[4] = {0, 5462, 0, 65536};
    for (int k = 0; k < 4; ++k) {
        t.pair[k] = pairs[k] * kCells;
        t.span[k] = spans[k];
        t.from[k] = from[k];
        t.inverse[k] = 1.0f / static_cast<float>(spans[k]);
    }
    return t;
}();

// Each lane's pair (x 289), the hue's place u within its span, the span and its inverse.
template <int N>
struct SECTORS {
    __m512i pair[N], u[N], span[N];
    __m512 inverse[N];
};

template <int N>
[[gnu::always_inline]] inline void VibranceSectors(const __m512i* h, std::int32_t amount, SECTORS<N>& out)
{
    if (amount < 0) {
        MORVANE_EACH
        {
            out.pair[k] = Set(PAIR_REDUCE * kCells);
            out.u[k] = _mm512_setzero_si512();
            out.span[k] = Set(1);
            out.inverse[k] = SetF(1.0f);
        }
        return;
    }
    MORVANE_EACH
    {
        const __mmask16 rising = _mm512_cmpgt_epi32_mask(h[k], Set(5461));
        const __mmask16 other = _mm512_cmpgt_epi32_mask(h[k], Set(9102));
        const __mmask16 falling = _mm512_cmpgt_epi32_mask(h[k], Set(54613));
        const __m512i one = Set(1);
        const __m512i sector = _mm512_mask_add_epi32(
            _mm512_mask_add_epi32(_mm512_maskz_mov_epi32(rising, one), other, one, one), falling, Set(2), one);
        out.u[k] = _mm512_maskz_abs_epi32(static_cast<__mmask16>((rising & ~other) | falling),
                                          _mm512_sub_epi32(h[k], Pick(kVibranceSectors.from, sector)));
        out.pair[k] = Pick(kVibranceSectors.pair, sector);
        out.span[k] = Pick(kVibranceSectors.span, sector);
        out.inverse[k] = _mm512_permutexvar_ps(sector, _mm512_loadu_ps(kVibranceSectors.inverse));
    }
}

// The saturation pairs by hue in sixths of the circle: sector k = (6h - 1) >> 16 holds hues
// 1..10922, 10923..21845, 21846..32768, 32769..43690, 43691..54613 and 54614..65535, and hue 0
// gives -1 (entry 15). Sectors 2, 5 and hue 0 use one table; the others mix two with u =
// end - h.
struct SATURATION_SECTORS {
    std::int32_t pair[kLanes], end[kLanes], span[kLanes];
    float inverse[kLanes];
};

constexpr SATURATION_SECTORS kSaturationSectors = [] {
    SATURATION_SECTORS t{};
    for (int k = 0; k < kLanes; ++k) {
        t.pair[k] = PAIR_0 * kCells;
        t.span[k] = 1;
    }
    const std::int32_t pairs[5] = {PAIR_60_0, PAIR_120_60, PAIR_120, PAIR_240_120, PAIR_0_240};
    const std::int32_t ends[5] = {10922, 21845, 0, 43690, 54613};
    const std::int32_t spans[5] = {10922, 10922, 1, 10922, 10923};
    for (int k = 0; k < 5; ++k) {
        t.pair[k] = pairs[k] * kCells;
        t.end[k] = ends[k];
        t.span[k] = spans[k];
    }
    for (int k = 0; k < kLanes; ++k)
        t.inverse[k] = 1.0f / static_cast<float>(t.span[k]);
    return t;
}();

// The amount does not change the saturation sectors; it is there to match VibranceSectors.
template <int N>
[[gnu::always_inline]] inline void SaturationSectors(const __m512i* h, std::int32_t, SECTORS<N>& out)
{
    MORVANE_EACH
    {
        const __m512i sector = _mm512_srai_epi32(_mm512_sub_epi32(_mm512_mullo_epi32(h[k], Set(6)), Set(1)), 16);
        out.u[k] = _mm512_max_epi32(_mm512_sub_epi32(Pick(kSaturationSectors.end, sector), h[k]), _mm512_setzero_si512());
        out.pair[k] = Pick(kSaturationSectors.pair, sector);
        out.span[k] = Pick(kSaturationSectors.span, sector);
        out.inverse[k] = _mm512_permutexvar_ps(sector, _mm512_loadu_ps(kSaturationSectors.inverse));
    }
}

// c - ((luma - c) x saturation) / 100, the quotient truncated toward zero.
__m512i Desaturate(__m512i c, __m512i luma, std::int32_t saturation)
{
    const __m512i product = _mm512_mullo_epi32(_mm512_sub_epi32(luma, c), Set(saturation));
    const __m512i magnitude = DivideBy100(_mm512_abs_epi32(product));
    const __mmask16 negative = _mm512_cmplt_epi32_mask(product, _mm512_setzero_si512());
    const __m512i q = _mm512_mask_sub_epi32(magnitude, negative, _mm512_setzero_si512(), magnitude);
    return _mm512_sub_epi32(c, q);
}

// The lanes of the vector at i that lie within count (none past it).
__mmask16 Lanes(std::size_t i, std::size_t count)
{
    if (i >= count)
        return 0;
    return count - i >= kLanes ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << (count - i)) - 1);
}

__m512i Load(const std::uint32_t* p, __mmask16 lanes) { return _mm512_maskz_loadu_epi32(lanes, p); }
void Store(std::uint32_t* p, __mmask16 lanes, __m512i v) { _mm512_mask_storeu_epi32(p, lanes, v); }

// Pixels per stage: each stage runs over a whole chunk before the next starts, so the
// processor overlaps the long latency chains of neighbouring vectors within a stage. Rows go
// in longer chunks: each stage's tables (the curves of 128 KB, the records) then stay in the
// cache over more pixels before the next stage's push them out.
constexpr std::size_t kChunk = 256;
constexpr std::size_t kRowChunk = 2048;

// Vectors side by side in each stage (see MORVANE_EACH).
constexpr int kTogether = 4;
constexpr std::size_t kStride = kTogether * kLanes;
static_assert(kChunk % kStride == 0 && kRowChunk % kStride == 0, "the HSV arrays hold whole strides");

// The lanes of the N vectors from i on that lie within count.
template <int N>
void LanesAt(std::size_t i, std::size_t count, __mmask16* lanes)
{
    MORVANE_EACH lanes[k] = Lanes(i + k * kLanes, count);
}

template <int N>
void LoadN(const std::uint32_t* p, const __mmask16* lanes, __m512i* out)
{
    MORVANE_EACH out[k] = Load(p + k * kLanes, lanes[k]);
}

template <int N>
void StoreN(std::uint32_t* p, const __mmask16* lanes, const __m512i* in)
{
    MORVANE_EACH Store(p + k * kLanes, lanes[k], in[k]);
}

// Three channel arrays of a chunk: red, green and blue, or hue, saturation and value.
struct PLANES {
    std::uint32_t* r;
    std::uint32_t* g;
    std::uint32_t* b;
};

// The N vectors from i on of all three arrays; inlined, so that the vectors stay in registers.
template <int N>
[[gnu::always_inline]] inline void LoadPlanes(const PLANES& c, std::size_t i, const __mmask16* lanes, __m512i* r, __m512i* g, __m512i* b)
{
    LoadN<N>(c.r + i, lanes, r);
    LoadN<N>(c.g + i, lanes, g);
    LoadN<N>(c.b + i, lanes, b);
}

template <int N>
[[gnu::always_inline]] inline void StorePlanes(const PLANES& c, std::size_t i, const __mmask16* lanes, const __m512i* r, const __m512i* g,
                 const __m512i* b)
{
    StoreN<N>(c.r + i, lanes, r);
    StoreN<N>(c.g + i, lanes, g);
    StoreN<N>(c.b + i, lanes, b);
}

// The white balance in place over a chunk already through the curve into linear light.
void WhiteBalanceStage(const ADJUST_STEP& step, const PLANES& c, std::size_t n)
{
    constexpr int N = kTogether;
    const __m512 scale = SetF(1.0f / step.full);
    for (std::size_t i = 0; i < n; i += kStride) {
        __mmask16 lanes[N];
        LanesAt<N>(i, n, lanes);
        __m512i rv[N], gv[N], bv[N];
        LoadPlanes<N>(c, i, lanes, rv, gv, bv);
        WhiteBalance<N>(step, scale, rv, gv, bv);
        StorePlanes<N>(c, i, lanes, rv, gv, bv);
    }
}

// The chunk into HSV (widened), through the vibrance and saturation tables. The HSV arrays
// hold n rounded up to kStride: lanes past n are written as black (0, a valid grid point), so
// that the table steps run over whole vectors without working out lane masks.
template <typename Slots>
void HSVStage(const ADJUST_STEP& step, const PLANES& c, const PLANES& hsv, std::size_t n, Slots& slots)
{
    constexpr int N = kTogether;
    const __mmask16 whole[N] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const std::uint32_t* records = PairRecords();
    const __m512i widen = Set(static_cast<std::int32_t>(step.widen));
    const bool wide = step.widen != 1;
    for (std::size_t i = 0; i < n; i += kStride) {
        __mmask16 lanes[N];
        LanesAt<N>(i, n, lanes);
        __m512i rv[N], gv[N], bv[N];
        LoadPlanes<N>(c, i, lanes, rv, gv, bv);
        if (wide) {
            MORVANE_EACH
            {
                rv[k] = _mm512_mullo_epi32(rv[k], widen);
                gv[k] = _mm512_mullo_epi32(gv[k], widen);
                bv[k] = _mm512_mullo_epi32(bv[k], widen);
            }
        }
        __m512i h[N], s[N], v[N];
        ToHSV<N>(rv, gv, bv, h, s, v);
        StorePlanes<N>(hsv, i, whole, h, s, v);
        slots.InToHSV();
    }
    slots.AfterToHSV();
    // Each table step in blocks: the grid points of a block first, then its targets.
    GRID_BLOCK grid;
    const auto tableStep = [&](const auto& sectors, std::int32_t amount, auto stage) {
        for (std::size_t start = 0; start < n; start += kGridBlock) {
            const std::size_t end = std::min(n, start + kGridBlock);
            for (std::size_t i = start; i < end; i += kStride) {
                __m512i h[N], s[N], v[N];
                LoadPlanes<N>(hsv, i, whole, h, s, v);
                SECTORS<N> by;
                sectors(h, amount, by);
                GridPoints<N>(by.pair, s, v, grid, i - start);
                slots.template InGrid<decltype(stage)::value>();
            }
            // One vector at a time: its chain is short now, and more side by side would spill.
            for (std::size_t i = start; i < end; i += kLanes) {
                __m512i h[1], s[1], v[1];
                LoadPlanes<1>(hsv, i, whole, h, s, v);
                SECTORS<1> by;
                sectors(h, amount, by);
                TableStep<1>(records, grid, i - start, s, v, by.u, by.span, by.inverse, std::abs(amount));
                StoreN<1>(hsv.g + i, whole, s);
                StoreN<1>(hsv.b + i, whole, v);
                slots.template InTargets<decltype(stage)::value>();
            }
        }
    };
    if (step.vibrance != 0) {
        tableStep([](const __m512i* h, std::int32_t amount, auto& by) { VibranceSectors(h, amount, by); },
                  step.vibrance, std::integral_constant<int, 0>{});
        slots.AfterVibrance();
    }
    if (step.saturation > 0)
        tableStep([](const __m512i* h, std::int32_t amount, auto& by) { SaturationSectors(h, amount, by); },
                  step.saturation, std::integral_constant<int, 1>{});
}

// No other work inside the HSV stage's loops.
struct NO_SLOTS {
    void InToHSV() {}
    void AfterToHSV() {}
    template <int>
    void InGrid() {}
    template <int>
    void InTargets() {}
    void AfterVibrance() {}
};

// The chunk back out of HSV, narrowed, handed to `put` (vector index i, its lanes, and the
// channels) N vectors at a time.
template <typename Put>
[[gnu::always_inline]] inline void FromHSVStage(const ADJUST_STEP& step, const PLANES& hsv, std::size_t n,
                                                const Put& put)
{
    constexpr int N = kTogether;
    const __m128i narrow = _mm_cvtsi32_si128(static_cast<int>(step.narrow));
    for (std::size_t i = 0; i < n; i += kStride) {
        __mmask16 lanes[N];
        LanesAt<N>(i, n, lanes);
        __m512i h[N], s[N], v[N], rv[N], gv[N], bv[N];
        LoadPlanes<N>(hsv, i, lanes, h, s, v);
        FromHSV<N>(h, s, v, rv, gv, bv);
        MORVANE_EACH
        {
            rv[k] = _mm512_srl_epi32(rv[k], narrow);
            gv[k] = _mm512_srl_epi32(gv[k], narrow);
            bv[k] = _mm512_srl_epi32(bv[k], narrow);
        }
        put(i, lanes, rv, gv, bv);
    }
}

// Each channel moved away from (or toward) the luma, handed to `put` as FromHSVStage does.
template <typename Put>
[[gnu::always_inline]] inline void DesaturateStage(const ADJUST_STEP& step, const PLANES& c, std::size_t n,
                                                   const Put& put)
{
    constexpr int N = kTogether;
    for (std::size_t i = 0; i < n; i += kStride) {
        __mmask16 lanes[N];
        LanesAt<N>(i, n, lanes);
        __m512i rv[N], gv[N], bv[N];
        LoadPlanes<N>(c, i, lanes, rv, gv, bv);
        MORVANE_EACH
        {
            const __m512i luma = _mm512_srli_epi32(
                _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(rv[k], Set(9798)), _mm512_mullo_epi32(gv[k], Set(19235))),
                                 _mm512_add_epi32(_mm512_mullo_epi32(bv[k], Set(3735)), Set(16384))),
                15);
            rv[k] = Desaturate(rv[k], luma, step.saturation);
            gv[k] = Desaturate(gv[k], luma, step.saturation);
            bv[k] = Desaturate(bv[k], luma, step.saturation);
        }
        put(i, lanes, rv, gv, bv);
    }
}

// A table index the compiler cannot see through: it keeps the vectorizer from building the
// lookups below out of element extracts and inserts, which cost more than plain loads.
[[gnu::always_inline]] inline std::size_t Opaque(std::size_t index)
{
    __asm__("" : "+r"(index));
    return index;
}

// The same for a pointer.
template <typename T>
[[gnu::always_inline]] inline T* Opaque(T* p)
{
    __asm__("" : "+r"(p));
    return p;
}

// Values of a chunk through a table of 16-bit entries into other arrays: plain loads, which
// cost less than gathers, and no store into the array being read.
void LookupInto(const std::uint16_t* table, const std::uint32_t* from, std::uint32_t* to, std::size_t count)
{
#pragma GCC unroll 8
    for (std::size_t i = 0; i < count; ++i)
        to[i] = table[Opaque(from[i])];
}

// All three arrays of `from` through the table into `to`.
void LookupPlanes(const std::uint16_t* table, const PLANES& from, const PLANES& to, std::size_t n)
{
    LookupInto(table, from.r, to.r, n);
    LookupInto(table, from.g, to.g, n);
    LookupInto(table, from.b, to.b, n);
}

// --- Rows of interleaved 16-bit pixels --------------------------------------------------

// Where the samples of sixteen interleaved pixels go. Unpacking, lane i of channel c of
// Channels-sample pixels is sample Channels x i + c of them. Packing three channels, sample
// k of the 48 is channel k % 3 of pixel k / 3: register j of three takes blue and green by
// one two-source permutation (green's lanes offset by 16) and red into its places after.
struct INTERLEAVING {
    std::int32_t unpack3[3][kLanes], unpack4[3][kLanes];
    std::int32_t pack3[3][kLanes];
    std::uint16_t red3[3];
    std::int32_t pack4[4][kLanes], pixel4[4][kLanes];
};

constexpr INTERLEAVING kInterleaving = [] {
    INTERLEAVING t{};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kLanes; ++i) {
            t.unpack3[c][i] = 3 * i + c;
            t.unpack4[c][i] = 4 * i + c;
        }
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < kLanes; ++l) {
            const int k = kLanes * j + l;
            t.pack3[j][l] = k / 3 + (k % 3 == 1 ? kLanes : 0);
            if (k % 3 == 2)
                t.red3[j] = static_cast<std::uint16_t>(t.red3[j] | 1u << l);
        }
    // Four channels: sample l of register j is channel l % 4 of pixel 4j + l / 4.
    for (int j = 0; j < 4; ++j)
        for (int l = 0; l < kLanes; ++l) {
            t.pixel4[j][l] = 4 * j + l / 4;
            t.pack4[j][l] = 4 * j + l / 4 + (l % 4 == 1 ? kLanes : 0);
        }
    return t;
}();

__m512i Indices(const std::int32_t (&table)[kLanes]) { return _mm512_loadu_si512(table); }

// Sixteen pixels' blue, green and red samples, each widened to 32 bits.
template <int Channels>
[[gnu::always_inline]] inline void GetPixels(const std::uint16_t* p, __m512i& b, __m512i& g, __m512i& r)
{
    const auto widen = [&](int j) {
        return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16 * j)));
    };
    __m512i* out[3] = {&b, &g, &r};
    if constexpr (Channels == 3) {
        // Samples 0-31 in w0 and w1, 32-47 in w2.
        const __m512i w0 = widen(0), w1 = widen(1), w2 = widen(2);
        for (int c = 0; c < 3; ++c) {
            const __m512i index = Indices(kInterleaving.unpack3[c]);
            const __mmask16 third = _mm512_cmpge_epi32_mask(index, Set(32));
            *out[c] = _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(w0, index, w1), third, index, w2);
        }
    } else {
        // Pixels 0-7 in w0 and w1, 8-15 in w2 and w3, at the same places.
        const __m512i w0 = widen(0), w1 = widen(1), w2 = widen(2), w3 = widen(3);
        for (int c = 0; c < 3; ++c) {
            const __m512i index = Indices(kInterleaving.unpack4[c]);
            *out[c] = _mm512_mask_blend_epi32(0xFF00, _mm512_permutex2var_epi32(w0, index, w1),
                                              _mm512_permutex2var_epi32(w2, index, w3));
        }
    }
}

// Sixteen pixels' results written over them, each limited to 0..65535 as a signed value (as
// Limit does); with a mask, m x result + (65535 - m) x old, rounded, over 65535 (as Blend
// does, which leaves the pixel as it was where m is 0). A fourth sample stays as it was.
template <int Channels, bool Masked>
[[gnu::always_inline]] inline void PutPixels(std::uint16_t* p, const std::uint16_t* mask, __m512i b, __m512i g,
                                             __m512i r)
{
    const __m512i top = Set(65535);
    b = _mm512_max_epi32(b, _mm512_setzero_si512());
    g = _mm512_max_epi32(g, _mm512_setzero_si512());
    r = _mm512_max_epi32(r, _mm512_setzero_si512());
    if constexpr (Masked) {
        const __m512i m = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask)));
        const __m512i rest = _mm512_sub_epi32(top, m);
        __m512i ob, og, orr;
        GetPixels<Channels>(p, ob, og, orr);
        const auto blend = [&](__m512i v, __m512i old) {
            v = _mm512_min_epi32(v, top);
            return DivideBy65535(
                _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(m, v), _mm512_mullo_epi32(rest, old)), Set(32767)));
        };
        b = blend(b, ob);
        g = blend(g, og);
        r = blend(r, orr);
    }
    const auto narrowStore = [&](int j, __m512i v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16 * j), _mm512_cvtusepi32_epi16(v));
    };
    if constexpr (Channels == 3) {
        for (int j = 0; j < 3; ++j) {
            const __m512i index = Indices(kInterleaving.pack3[j]);
            narrowStore(j, _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(b, index, g), kInterleaving.red3[j],
                                                         index, r));
        }
    } else {
        for (int j = 0; j < 4; ++j) {
            __m512i v = _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(b, Indices(kInterleaving.pack4[j]), g),
                                                      0x4444, Indices(kInterleaving.pixel4[j]), r);
            v = _mm512_mask_mov_epi32(
                v, 0x8888, _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16 * j))));
            narrowStore(j, v);
        }
    }
}

// The kTogether vectors from i on written over their pixels, those with lanes in the chunk.
template <int Channels, bool Masked>
[[gnu::always_inline]] inline void PutVectors(std::uint16_t* pixels, const std::uint16_t* mask, std::size_t i,
                                              const __mmask16* lanes, const __m512i* rv, const __m512i* gv,
                                              const __m512i* bv)
{
    constexpr int N = kTogether;
    MORVANE_EACH
    if (lanes[k])
        PutPixels<Channels, Masked>(pixels + Channels * (i + k * kLanes), Masked ? mask + i + k * kLanes : nullptr,
                                    bv[k], gv[k], rv[k]);
}

// Pixels' samples through a table into channel arrays (blue first in memory).
template <int Channels>
void LookupPixels(const std::uint16_t* table, const std::uint16_t* p, const PLANES& c, std::size_t count)
{
#pragma GCC unroll 4
    for (std::size_t i = 0; i < count; ++i, p += Channels) {
        c.b[i] = table[Opaque(p[0])];
        c.g[i] = table[Opaque(p[1])];
        c.r[i] = table[Opaque(p[2])];
    }
}

// One chunk of a row, a whole number of vectors long (at most kRowChunk).
template <int Channels, bool Masked>
void AdjustRowChunk(const ADJUST_STEP& step, std::uint16_t* pixels, const std::uint16_t* mask, std::size_t n)
{
    constexpr int N = kTogether;
    alignas(64) std::uint32_t first[3][kRowChunk], second[3][kRowChunk];
    const PLANES a{first[0], first[1], first[2]};
    PLANES c{second[0], second[1], second[2]};
    // Into c: through the curve into linear light, the white balance and the curve out of
    // it; or through the curve alone; or as they are.
    if (step.whiteBalance) {
        LookupPixels<Channels>(step.linearize, pixels, a, n);
        WhiteBalanceStage(step, a, n);
        if (step.curve) {
            LookupPlanes(step.curve, a, c, n);
        } else {
            c = a;
        }
    } else if (step.curve) {
        LookupPixels<Channels>(step.curve, pixels, c, n);
    } else {
        for (std::size_t i = 0; i < n; i += kLanes) {
            __m512i bv, gv, rv;
            GetPixels<Channels>(pixels + Channels * i, bv, gv, rv);
            Store(c.r + i, 0xFFFF, rv);
            Store(c.g + i, 0xFFFF, gv);
            Store(c.b + i, 0xFFFF, bv);
        }
    }
    const auto put = [&](std::size_t i, const __mmask16* lanes, const __m512i* rv, const __m512i* gv,
                         const __m512i* bv) { PutVectors<Channels, Masked>(pixels, mask, i, lanes, rv, gv, bv); };
    const auto keep = [&](std::size_t i, const __mmask16* lanes, const __m512i* rv, const __m512i* gv,
                          const __m512i* bv) {
        StorePlanes<N>(c, i, lanes, rv, gv, bv);
    };
    const bool hsv = step.saturation > 0 || step.vibrance != 0;
    const bool desaturate = step.saturation < 0;
    if (hsv) {
        NO_SLOTS none;
        HSVStage(step, c, a, n, none);
        if (desaturate)
            FromHSVStage(step, a, n, keep);
        else
            FromHSVStage(step, a, n, put);
    }
    if (desaturate) {
        DesaturateStage(step, c, n, put);
    } else if (!hsv) {
        for (std::size_t i = 0; i < n; i += kStride) {
            __mmask16 lanes[N];
            LanesAt<N>(i, n, lanes);
            __m512i rv[N], gv[N], bv[N];
            LoadPlanes<N>(c, i, lanes, rv, gv, bv);
            put(i, lanes, rv, gv, bv);
        }
    }
}

// Whether the mask leaves out all of n pixels (a whole number of vectors).
bool MaskEmpty(const std::uint16_t* mask, std::size_t n)
{
    __m256i any = _mm256_setzero_si256();
    for (std::size_t i = 0; i < n; i += kLanes)
        any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i)));
    return _mm256_testz_si256(any, any);
}

// The rows' chunks when the white balance, the curve and the table steps all run: the scalar
// lookups of the next chunk go in slices inside the vector loops of this chunk (its HSV
// stage and its way back out), so that the processor runs their loads beside the vector
// arithmetic. The samples through the curve into linear light during the HSV conversion and
// the vibrance step; then the white balance on its own; then the curve out of linear light
// during the saturation step and the conversion back (this chunk's curved planes are free
// once the conversion into HSV has read them). Whatever the slices leave runs on its own.
// The first chunk of a run of rows has none before it to overlap with, hence short chunks.
constexpr std::size_t kPipeChunk = 512;
static_assert(kPipeChunk % kStride == 0, "the HSV arrays hold whole strides");

// The next chunk's lookups and white balance, in the slots HSVStage and the conversion back
// offer (Feed there, the rest where the phase ends): the pixels of `pixels` through the curve
// into linear light, the white balance, the curve out of it into `curved`.
template <int Channels>
struct NEXT_CHUNK {
    // Pixels of the next chunk per loop step of this one: per four vectors in the HSV
    // conversions and the grid passes, per vector in the targets passes (index 0 the vibrance
    // step, 1 the saturation step). Measured best of a few spreads; packing two lookups to a
    // 64-bit load and store came out slower here.
    static constexpr std::size_t kToHSV = 16, kGrid[2] = {16, 16}, kTargets[2] = {8, 8}, kFromHSV = 16;

    const ADJUST_STEP* step;
    const std::uint16_t* pixels;
    PLANES linear, curved;
    std::size_t n, done;
    bool curving;

    template <std::size_t Count>
    [[gnu::always_inline]] inline void Feed()
    {
        if constexpr (Count != 0) {
            if (done + Count > n)
                return;
            // Each slice's addresses from one opaque base per array: the compiler would
            // otherwise keep every store's address as an induction variable of its own,
            // moved in and out of vector registers.
            if (!curving) {
                const std::uint16_t* table = step->linearize;
                const std::uint16_t* p = Opaque(pixels + Channels * done);
                std::uint32_t* r = Opaque(linear.r + done);
                std::uint32_t* g = Opaque(linear.g + done);
                std::uint32_t* b = Opaque(linear.b + done);
#pragma GCC unroll 16
                for (std::size_t i = 0; i < Count; ++i) {
                    b[i] = table[Opaque(p[Channels * i])];
                    g[i] = table[Opaque(p[Channels * i + 1])];
                    r[i] = table[Opaque(p[Channels * i + 2])];
                }
            } else {
                const std::uint16_t* table = step->curve;
                const std::uint32_t* fr = Opaque(linear.r + done);
                const std::uint32_t* fg = Opaque(linear.g + done);
                const std::uint32_t* fb = Opaque(linear.b + done);
                std::uint32_t* r = Opaque(curved.r + done);
                std::uint32_t* g = Opaque(curved.g + done);
                std::uint32_t* b = Opaque(curved.b + done);
#pragma GCC unroll 16
                for (std::size_t i = 0; i < Count; ++i) {
                    r[i] = table[Opaque(fr[i])];
                    g[i] = table[Opaque(fg[i])];
                    b[i] = table[Opaque(fb[i])];
                }
            }
            done += Count;
        }
    }
    void Rest()
    {
        if (done >= n)
            return;
        const PLANES from{linear.r + done, linear.g + done, linear.b + done};
        if (!curving)
            LookupPixels<Channels>(step->linearize, pixels + Channels * done, from, n - done);
        else
            LookupPlanes(step->curve, from, PLANES{curved.r + done, curved.g + done, curved.b + done}, n - done);
        done = n;
    }
    void Switch()
    {
        if (curving)
            return;
        Rest();
        WhiteBalanceStage(*step, linear, n);
        done = 0;
        curving = true;
    }
    void Finish()
    {
        Switch();
        Rest();
    }
    [[gnu::always_inline]] void InToHSV() { Feed<kToHSV>(); }
    void AfterToHSV()
    {
        if (step->vibrance == 0)
            Switch();
    }
    template <int Stage>
    [[gnu::always_inline]] void InGrid()
    {
        Feed<kGrid[Stage]>();
    }
    template <int Stage>
    [[gnu::always_inline]] void InTargets()
    {
        Feed<kTargets[Stage]>();
    }
    void AfterVibrance() { Switch(); }
    [[gnu::always_inline]] void InFromHSV() { Feed<kFromHSV>(); }
};

// The whole vectors of each row of a run (whole pixels), chunk after chunk as NEXT_CHUNK
// describes; a row's last chunk feeds the first of the next row.
template <int Channels, bool Masked>
void AdjustRowsPipelined(const ADJUST_STEP& step, const ROW_RUN& run, std::size_t whole)
{
    // The nine arrays a cache line apart more than their length, so that no two lie a whole
    // number of 4 KB apart (the processor takes loads and stores that far apart for the same
    // address until it has compared them whole).
    constexpr std::size_t kPad = 16;
    alignas(64) std::uint32_t space[9][kPipeChunk + kPad];
    const PLANES a{space[0], space[1], space[2]};
    const PLANES c{space[3], space[4], space[5]};
    const PLANES h{space[6], space[7], space[8]};
    struct AT {
        std::size_t row, start;
    };
    // The first chunk at or after `at` that the mask does not leave out (a chunk it leaves
    // out stays as it is); past the last row when there is none.
    const auto next = [&](AT at) {
        for (; at.row < run.rows; ++at.row, at.start = 0) {
            if constexpr (Masked) {
                const std::uint16_t* mask = run.MaskRow(at.row);
                while (at.start < whole && MaskEmpty(mask + at.start, std::min(kPipeChunk, whole - at.start)))
                    at.start += kPipeChunk;
            }
            if (at.start < whole)
                break;
        }
        return at;
    };
    const auto length = [&](AT at) { return at.row < run.rows ? std::min(kPipeChunk, whole - at.start) : 0; };
    const auto pixelsAt = [&](AT at) { return at.row < run.rows ? run.Row(at.row) + Channels * at.start : nullptr; };
    AT at = next({0, 0});
    std::size_t n = length(at);
    if (n == 0)
        return;
    LookupPixels<Channels>(step.linearize, pixelsAt(at), a, n);
    WhiteBalanceStage(step, a, n);
    LookupPlanes(step.curve, a, c, n);
    while (n != 0) {
        const AT after = next({at.row, at.start + kPipeChunk});
        const std::size_t m = length(after);
        NEXT_CHUNK<Channels> slots{&step, pixelsAt(after), a, c, m, 0, false};
        HSVStage(step, c, h, n, slots);
        slots.Switch();
        std::uint16_t* pixels = pixelsAt(at);
        const std::uint16_t* mask = Masked ? run.MaskRow(at.row) + at.start : nullptr;
        const auto put = [&](std::size_t i, const __mmask16* lanes, const __m512i* rv, const __m512i* gv,
                             const __m512i* bv) {
            PutVectors<Channels, Masked>(pixels, mask, i, lanes, rv, gv, bv);
            slots.InFromHSV();
        };
        FromHSVStage(step, h, n, put);
        slots.Finish();
        at = after;
        n = m;
    }
}

template <int Channels, bool Masked>
void AdjustRowsOf(const ADJUST_STEP& step, const ROW_RUN& run, std::size_t count)
{
    // Whole vectors in place; the last few pixels of each row through a buffer of one vector.
    const std::size_t whole = count / kLanes * kLanes;
    const bool pipelined =
        step.whiteBalance && step.curve && step.saturation >= 0 && (step.saturation > 0 || step.vibrance != 0);
    if (pipelined)
        AdjustRowsPipelined<Channels, Masked>(step, run, whole);
    for (std::size_t y = 0; y < run.rows; ++y) {
        std::uint16_t* pixels = run.Row(y);
        const std::uint16_t* mask = Masked ? run.MaskRow(y) : nullptr;
        if (!pipelined) {
            for (std::size_t start = 0; start < whole; start += kRowChunk) {
                const std::size_t n = std::min(kRowChunk, whole - start);
                // A chunk the mask leaves out stays as it is.
                if (Masked && MaskEmpty(mask + start, n))
                    continue;
                AdjustRowChunk<Channels, Masked>(step, pixels + Channels * start, Masked ? mask + start : nullptr, n);
            }
        }
        if (whole == count)
            continue;
        const std::size_t rest = count - whole;
        std::uint16_t buffer[kLanes * Channels] = {}, maskBuffer[kLanes] = {};
        std::memcpy(buffer, pixels + Channels * whole, rest * Channels * sizeof(std::uint16_t));
        if constexpr (Masked)
            std::memcpy(maskBuffer, mask + whole, rest * sizeof(std::uint16_t));
        AdjustRowChunk<Channels, Masked>(step, buffer, maskBuffer, kLanes);
        std::memcpy(pixels + Channels * whole, buffer, rest * Channels * sizeof(std::uint16_t));
    }
}

} // namespace

void AdjustAVX512(const ADJUST_STEP& step, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                  std::size_t count)
{
    constexpr int N = kTogether;
    const bool hsv = step.saturation > 0 || step.vibrance != 0;
    alignas(64) std::uint32_t hue[kChunk], saturation[kChunk], value[kChunk];
    alignas(64) std::uint32_t spare[3][kChunk];
    for (std::size_t start = 0; start < count; start += kChunk) {
        const std::size_t n = std::min(kChunk, count - start);
        const PLANES c{red + start, green + start, blue + start};
        const PLANES s{spare[0], spare[1], spare[2]};
        if (step.whiteBalance) {
            LookupPlanes(step.linearize, c, s, n);
            WhiteBalanceStage(step, s, n);
            if (step.curve) {
                LookupPlanes(step.curve, s, c, n);
            } else {
                std::memcpy(c.r, s.r, n * sizeof(std::uint32_t));
                std::memcpy(c.g, s.g, n * sizeof(std::uint32_t));
                std::memcpy(c.b, s.b, n * sizeof(std::uint32_t));
            }
        } else if (step.curve) {
            for (std::uint32_t* channel : {c.r, c.g, c.b})
                LookupEach(step.curve, channel, n);
        }
        const auto keep = [&](std::size_t i, const __mmask16* lanes, const __m512i* rv, const __m512i* gv,
                              const __m512i* bv) {
            StorePlanes<N>(c, i, lanes, rv, gv, bv);
        };
        if (hsv) {
            const PLANES h{hue, saturation, value};
            NO_SLOTS none;
            HSVStage(step, c, h, n, none);
            FromHSVStage(step, h, n, keep);
        }
        if (step.saturation < 0)
            DesaturateStage(step, c, n, keep);
    }
}

void AdjustRowsAVX512(const ADJUST_STEP& step, const ROW_RUN& run, std::int32_t channels, std::size_t count)
{
    if (channels == 3)
        run.mask ? AdjustRowsOf<3, true>(step, run, count) : AdjustRowsOf<3, false>(step, run, count);
    else
        run.mask ? AdjustRowsOf<4, true>(step, run, count) : AdjustRowsOf<4, false>(step, run, count);
}

std::uint64_t AdjustQuotientMissesAVX512()
{
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    std::uint64_t misses = 0;
    // q is the truncated n / d when n - q d, modulo 2^32, lies in 0..d - 1 (n and q d below 2^32).
    const auto count = [&](__m512i n, __m512i q, __m512i d, __mmask16 lanes) {
        const __m512i r = _mm512_sub_epi32(n, _mm512_mullo_epi32(q, d));
        misses += static_cast<std::uint64_t>(__builtin_popcount(_mm512_mask_cmpge_epu32_mask(lanes, r, d)));
    };
    for (std::int32_t top = 1; top <= 65535; ++top) {
        const __m512i d = Set(top);
        for (std::int32_t first = 0; first <= top; first += kLanes) {
            const __m512i delta = _mm512_add_epi32(Set(first), lane);
            const __mmask16 lanes = _mm512_cmple_epi32_mask(delta, d);
            count(_mm512_add_epi32(_mm512_mullo_epi32(delta, Set(65535)), Set(top / 2)), SaturationOf(delta, d), d, lanes);
            const __m512i six = Set(6 * top);
            count(_mm512_add_epi32(_mm512_mullo_epi32(delta, Set(65535)), Set(3 * top)), HuePart(delta, d), six, lanes);
        }
    }
    // Every span of the sectors with its inverse as the tables hold them (entries past the
    // vibrance sectors are 0 and unused).
    const auto spans = [&](const std::int32_t* span, const float* inverse) {
        for (int k = 0; k < kLanes; ++k) {
            if (span[k] == 0)
                continue;
            const __m512i d = Set(span[k]);
            const std::int64_t last = std::int64_t{65535} * span[k];
            for (std::int64_t first = 0; first <= last; first += kLanes) {
                const __m512i n = _mm512_add_epi32(Set(static_cast<std::int32_t>(first)), lane);
                const __mmask16 lanes = _mm512_cmple_epi32_mask(n, Set(static_cast<std::int32_t>(last)));
                count(n, MixQuotient(n, d, SetF(inverse[k])), d, lanes);
            }
        }
    };
    spans(kVibranceSectors.span, kVibranceSectors.inverse);
    spans(kSaturationSectors.span, kSaturationSectors.inverse);
    return misses;
}

#undef MORVANE_EACH

MORVANE_TARGET_END

} // namespace ImageProcess::pixel_ops

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
