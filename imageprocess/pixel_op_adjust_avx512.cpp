// The global adjustment with AVX-512, sixteen pixels to a register, in a few short stages over
// each run of pixels. Each lane repeats the per-pixel formulas operation for operation (no
// fused multiply-adds, the same float rounding), so the results are the same bit for bit.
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
#include <cstring>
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
constexpr std::int32_t kCells = kSaturationGridSize * kSaturationGridSize;

__m512i Set(std::int32_t v) { return _mm512_set1_epi32(v); }
__m512 SetF(float v) { return _mm512_set1_ps(v); }

// Truncated quotients n / d of lanes whose true numerator may pass 2^32 (n holds it modulo
// 2^32) and whose true quotient lies below 2^17, given a float estimate of the quotient
// within a few units of 2^-24 of it: the estimate truncates to within one of the quotient,
// and the remainder, small enough for 32 bits however large n is, corrects it either way.
__m512i Quotient(__m512i n, __m512 estimate, __m512i d)
{
    __m512i q = _mm512_cvttps_epi32(estimate);
    const __m512i r = _mm512_sub_epi32(n, _mm512_mullo_epi32(q, d));
    q = _mm512_mask_sub_epi32(q, _mm512_cmplt_epi32_mask(r, _mm512_setzero_si512()), q, Set(1));
    q = _mm512_mask_add_epi32(q, _mm512_cmpge_epi32_mask(r, d), q, Set(1));
    return q;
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
void WhiteBalance(const ADJUST_STEP& step, __m512 scale, __m512i& r, __m512i& g, __m512i& b)
{
    const __m512 full = SetF(step.full);
    const auto linear = [&](__m512i c) { return _mm512_mul_ps(_mm512_cvtepi32_ps(c), scale); };
    const __m512 lr = linear(r), lg = linear(g), lb = linear(b);
    const __m512 q0 = _mm512_mul_ps(Apply(step.forward, 0, lr, lg, lb), SetF(step.gains[0]));
    const __m512 q1 = _mm512_mul_ps(Apply(step.forward, 1, lr, lg, lb), SetF(step.gains[1]));
    const __m512 q2 = _mm512_mul_ps(Apply(step.forward, 2, lr, lg, lb), SetF(step.gains[2]));
    const __m512 k =
        _mm512_add_ps(_mm512_mul_ps(SetF(step.gains[3] - 1.0f), _mm512_min_ps(lr, _mm512_min_ps(lg, lb))), SetF(1.0f));
    const auto out = [&](int c) {
        const __m512 o = _mm512_min_ps(_mm512_max_ps(_mm512_mul_ps(Apply(step.inverse, c, q0, q1, q2), k),
                                                     _mm512_setzero_ps()),
                                       SetF(1.0f));
        return _mm512_cvtps_epi32(_mm512_mul_ps(o, full));
    };
    r = out(0);
    g = out(1);
    b = out(2);
}

// 16-bit HSV of 16-bit RGB.
void ToHSV(__m512i r, __m512i g, __m512i b, __m512i& h, __m512i& s, __m512i& v)
{
    const __m512i maximum = _mm512_max_epu32(r, _mm512_max_epu32(g, b));
    const __m512i minimum = _mm512_min_epu32(r, _mm512_min_epu32(g, b));
    const __m512i delta = _mm512_sub_epi32(maximum, minimum);
    const __mmask16 grey = _mm512_cmpeq_epi32_mask(delta, _mm512_setzero_si512());

    // (delta x 65535 + maximum / 2) / maximum, below 2^32; a black maximum counts as 1 (delta is 0 then).
    const __m512i top = _mm512_max_epu32(maximum, Set(1));
    const __m512i halfTop = _mm512_srli_epi32(top, 1);
    const __m512 deltaF = _mm512_cvtepi32_ps(delta);
    const __m512 k65535 = SetF(65535.0f);
    s = Quotient(_mm512_add_epi32(_mm512_mullo_epi32(delta, Set(65535)), halfTop),
                 _mm512_div_ps(_mm512_add_ps(_mm512_mul_ps(deltaF, k65535), _mm512_cvtepi32_ps(halfTop)),
                               _mm512_cvtepi32_ps(top)),
                 top);

    // The hue from the two channels other than the largest: base +- (n x 65535 + 3 delta) / (6 delta).
    const __mmask16 redTop = _mm512_cmpeq_epi32_mask(maximum, r);
    const __mmask16 greenTop = _mm512_mask_cmpeq_epi32_mask(static_cast<__mmask16>(~redTop), maximum, g);
    const __m512i x = _mm512_mask_blend_epi32(redTop, _mm512_mask_blend_epi32(greenTop, r, b), g);
    const __m512i y = _mm512_mask_blend_epi32(redTop, _mm512_mask_blend_epi32(greenTop, g, r), b);
    const __m512i base =
        _mm512_mask_blend_epi32(redTop, _mm512_mask_blend_epi32(greenTop, Set(43691), Set(21845)), _mm512_setzero_si512());
    const __m512i n = _mm512_abs_epi32(_mm512_sub_epi32(x, y));
    const __m512i safeDelta = _mm512_max_epu32(delta, Set(1));
    const __m512 safeDeltaF = _mm512_cvtepi32_ps(safeDelta);
    const __m512i q = Quotient(_mm512_add_epi32(_mm512_mullo_epi32(n, Set(65535)), _mm512_mullo_epi32(safeDelta, Set(3))),
                               _mm512_div_ps(_mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(n), k65535),
                                                           _mm512_mul_ps(safeDeltaF, SetF(3.0f))),
                                             _mm512_mul_ps(safeDeltaF, SetF(6.0f))),
                               _mm512_mullo_epi32(safeDelta, Set(6)));
    const __mmask16 below = _mm512_cmpgt_epi32_mask(y, x);
    const __m512i hue = _mm512_mask_sub_epi32(_mm512_add_epi32(base, q), below, base, q);
    h = _mm512_maskz_and_epi32(static_cast<__mmask16>(~grey), hue, Set(0xFFFF));
    v = maximum;
}

// 16-bit RGB of 16-bit HSV.
void FromHSV(__m512i h, __m512i s, __m512i v, __m512i& r, __m512i& g, __m512i& b)
{
    const __m512i chroma = DivideBy65535(_mm512_add_epi32(_mm512_mullo_epi32(s, v), Set(32767)));
    const __m512i m = _mm512_sub_epi32(v, chroma);
    const __m512i h3 = _mm512_mullo_epi32(h, Set(3));
    const __m512i sector = _mm512_min_epu32(_mm512_srli_epi32(_mm512_mullo_epi32(h, Set(6)), 16), Set(5));
    // The rising or falling edge of the sector: h3 - k x 32768, or (k + 1) x 32768 - h3 for odd k.
    const __mmask16 odd = _mm512_test_epi32_mask(sector, Set(1));
    const __m512i start = _mm512_slli_epi32(sector, 15);
    const __m512i t = _mm512_mask_sub_epi32(_mm512_sub_epi32(h3, start), odd, _mm512_add_epi32(start, Set(32768)), h3);
    const __m512i edge = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(chroma, t), Set(16384)), 15);
    // Which sectors give a channel the chroma and which the edge, as bit sets over k.
    const __m512i bit = _mm512_sllv_epi32(Set(1), sector);
    const auto pick = [&](int full, int part) {
        __m512i c = _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(bit, Set(full)), chroma);
        c = _mm512_mask_mov_epi32(c, _mm512_test_epi32_mask(bit, Set(part)), edge);
        return _mm512_and_si512(_mm512_add_epi32(c, m), Set(0xFFFF));
    };
    r = pick(0x21, 0x12);
    g = pick(0x06, 0x09);
    b = pick(0x18, 0x24);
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

// The eight words of every lane's record as eight vectors: one 256-bit load per lane, two
// lanes to a register, and an 8 x 8 transpose in both halves at once.
void LoadRecords(const std::uint32_t* records, __m512i index, __m512i out[8])
{
    // Byte offsets of the records, so that each lane needs no scaling of its own.
    alignas(64) std::uint32_t at[kLanes];
    _mm512_store_si512(at, _mm512_slli_epi32(index, 5));
    const auto* bytes = reinterpret_cast<const unsigned char*>(records);
    __m512i z[8];
    for (int j = 0; j < 8; ++j) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at[j]));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at[j + 8]));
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
    // 8-11, u[c + 4] the same of lanes 4-7 and 12-15.
    const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i second = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    for (int c = 0; c < 4; ++c) {
        out[c] = _mm512_permutex2var_epi64(u[c], first, u[c + 4]);
        out[c + 4] = _mm512_permutex2var_epi64(u[c], second, u[c + 4]);
    }
}

// Both tables' targets of a pair, per lane, at a saturation and value, each component the
// weighted sum of the four cells around it. `pair` holds each lane's pair x 289.
struct TARGETS {
    __m512i firstS, firstV, secondS, secondV;
};

TARGETS Targets(const std::uint32_t* records, __m512i pair, __m512i s, __m512i v)
{
    const __m512 step = SetF(65535.0f / 16.0f);
    const __m512 x = _mm512_div_ps(_mm512_cvtepi32_ps(s), step);
    const __m512 y = _mm512_div_ps(_mm512_cvtepi32_ps(v), step);
    const __m512 fx0 = _mm512_roundscale_ps(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 fy0 = _mm512_roundscale_ps(y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 fx = _mm512_sub_ps(x, fx0), fy = _mm512_sub_ps(y, fy0);
    const __m512 ox = _mm512_sub_ps(SetF(1.0f), fx), oy = _mm512_sub_ps(SetF(1.0f), fy);
    // Scaling by 65536 before the product rounds the same (a power of two only moves the exponent).
    const __m512 scale = SetF(65536.0f);
    const __m512 ox16 = _mm512_mul_ps(ox, scale), fx16 = _mm512_mul_ps(fx, scale);
    const __m512i w[4] = {_mm512_cvttps_epi32(_mm512_mul_ps(ox16, oy)), _mm512_cvttps_epi32(_mm512_mul_ps(fx16, oy)),
                          _mm512_cvttps_epi32(_mm512_mul_ps(ox16, fy)), _mm512_cvttps_epi32(_mm512_mul_ps(fx16, fy))};
    // Positions lie in 0..16 (the records mirror the cell after the last), so the cell's
    // number is exact in floats.
    const __m512 cell = _mm512_add_ps(_mm512_mul_ps(fy0, SetF(static_cast<float>(kSaturationGridSize))), fx0);
    const __m512i index = _mm512_add_epi32(pair, _mm512_cvttps_epi32(cell));
    __m512i cells[8];
    LoadRecords(records, index, cells);
    // The truncated weights sum to at most 65536, so the sums stay below 2^32. Each word holds
    // both tables' cells: the first table's sum is what the whole words' weighted sum (modulo
    // 2^32) leaves once the second's, shifted into place, is taken away.
    const auto sums = [&](const __m512i* c, __m512i& first, __m512i& second) {
        __m512i whole = _mm512_mullo_epi32(w[0], c[0]);
        __m512i high = _mm512_mullo_epi32(w[0], _mm512_srli_epi32(c[0], 16));
        for (int k = 1; k < 4; ++k) {
            whole = _mm512_add_epi32(whole, _mm512_mullo_epi32(w[k], c[k]));
            high = _mm512_add_epi32(high, _mm512_mullo_epi32(w[k], _mm512_srli_epi32(c[k], 16)));
        }
        const __m512i low = _mm512_sub_epi32(whole, _mm512_slli_epi32(high, 16));
        first = _mm512_srli_epi32(_mm512_add_epi32(low, Set(32768)), 16);
        second = _mm512_srli_epi32(_mm512_add_epi32(high, Set(32768)), 16);
    };
    TARGETS t;
    sums(cells, t.firstS, t.secondS);
    sums(cells + 4, t.firstV, t.secondV);
    return t;
}

// One table step: the target mixed from the pair's tables, (first (span - u) + second u) /
// span, and saturation and value moved toward it by amount percent; grey and black pixels kept.
// Inlined into each caller, so that nothing passes through memory.
[[gnu::always_inline]] inline void TableStep(const std::uint32_t* records, __m512i& s, __m512i& v, __m512i pair,
                                             __m512i u, __m512i span, __m512 spanInverse, std::int32_t amount)
{
    const TARGETS t = Targets(records, pair, s, v);
    const __m512i rest = _mm512_sub_epi32(span, u);
    const auto mix = [&](__m512i a, __m512i b) {
        const __m512i n = _mm512_add_epi32(_mm512_mullo_epi32(a, rest), _mm512_mullo_epi32(b, u));
        return Quotient(n, _mm512_mul_ps(_mm512_cvtepi32_ps(n), spanInverse), span);
    };
    const __m512i amountV = Set(amount), restV = Set(100 - amount);
    const auto toward = [&](__m512i target, __m512i c) {
        return DivideBy100(_mm512_add_epi32(_mm512_mullo_epi32(amountV, target), _mm512_mullo_epi32(restV, c)));
    };
    const __mmask16 move = _mm512_test_epi32_mask(s, s) & _mm512_test_epi32_mask(v, v);
    const __m512i s2 = toward(mix(t.firstS, t.secondS), s);
    const __m512i v2 = toward(mix(t.firstV, t.secondV), v);
    s = _mm512_mask_mov_epi32(s, move, s2);
    v = _mm512_mask_mov_epi32(v, move, v2);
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

void Vibrance(const std::uint32_t* records, __m512i h, __m512i& s, __m512i& v, std::int32_t amount)
{
    if (amount < 0) {
        TableStep(records, s, v, Set(PAIR_REDUCE * kCells), _mm512_setzero_si512(), Set(1), SetF(1.0f), -amount);
        return;
    }
    const __mmask16 rising = _mm512_cmpgt_epi32_mask(h, Set(5461));
    const __mmask16 other = _mm512_cmpgt_epi32_mask(h, Set(9102));
    const __mmask16 falling = _mm512_cmpgt_epi32_mask(h, Set(54613));
    const __m512i one = Set(1);
    const __m512i k = _mm512_mask_add_epi32(_mm512_mask_add_epi32(_mm512_maskz_mov_epi32(rising, one), other,
                                                                  one, one),
                                            falling, Set(2), one);
    const __m512i u = _mm512_maskz_abs_epi32(static_cast<__mmask16>((rising & ~other) | falling),
                                             _mm512_sub_epi32(h, Pick(kVibranceSectors.from, k)));
    TableStep(records, s, v, Pick(kVibranceSectors.pair, k), u, Pick(kVibranceSectors.span, k),
              _mm512_permutexvar_ps(k, _mm512_loadu_ps(kVibranceSectors.inverse)), amount);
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

void Saturation(const std::uint32_t* records, __m512i h, __m512i& s, __m512i& v, std::int32_t amount)
{
    const __m512i k = _mm512_srai_epi32(_mm512_sub_epi32(_mm512_mullo_epi32(h, Set(6)), Set(1)), 16);
    const __m512i u = _mm512_max_epi32(_mm512_sub_epi32(Pick(kSaturationSectors.end, k), h), _mm512_setzero_si512());
    TableStep(records, s, v, Pick(kSaturationSectors.pair, k), u, Pick(kSaturationSectors.span, k),
              _mm512_permutexvar_ps(k, _mm512_loadu_ps(kSaturationSectors.inverse)), amount);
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

// The lanes of the vector at i that lie within count.
__mmask16 Lanes(std::size_t i, std::size_t count)
{
    return count - i >= kLanes ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << (count - i)) - 1);
}

__m512i Load(const std::uint32_t* p, __mmask16 lanes) { return _mm512_maskz_loadu_epi32(lanes, p); }
void Store(std::uint32_t* p, __mmask16 lanes, __m512i v) { _mm512_mask_storeu_epi32(p, lanes, v); }

// Pixels per stage: each stage runs over a whole chunk before the next starts, so the
// processor overlaps the long latency chains of neighbouring vectors within a stage.
constexpr std::size_t kChunk = 256;

} // namespace

void AdjustAVX512(const ADJUST_STEP& step, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                  std::size_t count)
{
    const bool hsv = step.saturation > 0 || step.vibrance != 0;
    const std::uint32_t* records = PairRecords();
    alignas(64) std::uint32_t hue[kChunk], saturation[kChunk], value[kChunk];
    for (std::size_t start = 0; start < count; start += kChunk) {
        const std::size_t n = std::min(kChunk, count - start);
        std::uint32_t* const r = red + start;
        std::uint32_t* const g = green + start;
        std::uint32_t* const b = blue + start;
        if (step.whiteBalance) {
            for (std::uint32_t* c : {r, g, b})
                LookupEach(step.linearize, c, n);
            const __m512 scale = SetF(1.0f / step.full);
            for (std::size_t i = 0; i < n; i += kLanes) {
                const __mmask16 lanes = Lanes(i, n);
                __m512i rv = Load(r + i, lanes), gv = Load(g + i, lanes), bv = Load(b + i, lanes);
                WhiteBalance(step, scale, rv, gv, bv);
                Store(r + i, lanes, rv);
                Store(g + i, lanes, gv);
                Store(b + i, lanes, bv);
            }
        }
        if (step.curve)
            for (std::uint32_t* c : {r, g, b})
                LookupEach(step.curve, c, n);
        if (hsv) {
            const __m512i widen = Set(static_cast<std::int32_t>(step.widen));
            const bool wide = step.widen != 1;
            for (std::size_t i = 0; i < n; i += kLanes) {
                const __mmask16 lanes = Lanes(i, n);
                __m512i rv = Load(r + i, lanes), gv = Load(g + i, lanes), bv = Load(b + i, lanes);
                if (wide) {
                    rv = _mm512_mullo_epi32(rv, widen);
                    gv = _mm512_mullo_epi32(gv, widen);
                    bv = _mm512_mullo_epi32(bv, widen);
                }
                __m512i h, s, v;
                ToHSV(rv, gv, bv, h, s, v);
                Store(hue + i, lanes, h);
                Store(saturation + i, lanes, s);
                Store(value + i, lanes, v);
            }
            const auto tableStep = [&](const auto& apply) {
                for (std::size_t i = 0; i < n; i += kLanes) {
                    const __mmask16 lanes = Lanes(i, n);
                    __m512i s = Load(saturation + i, lanes), v = Load(value + i, lanes);
                    apply(Load(hue + i, lanes), s, v);
                    Store(saturation + i, lanes, s);
                    Store(value + i, lanes, v);
                }
            };
            if (step.vibrance != 0)
                tableStep([&](__m512i h, __m512i& s, __m512i& v) { Vibrance(records, h, s, v, step.vibrance); });
            if (step.saturation > 0)
                tableStep([&](__m512i h, __m512i& s, __m512i& v) { Saturation(records, h, s, v, step.saturation); });
            const __m128i narrow = _mm_cvtsi32_si128(static_cast<int>(step.narrow));
            for (std::size_t i = 0; i < n; i += kLanes) {
                const __mmask16 lanes = Lanes(i, n);
                __m512i rv, gv, bv;
                FromHSV(Load(hue + i, lanes), Load(saturation + i, lanes), Load(value + i, lanes), rv, gv, bv);
                Store(r + i, lanes, _mm512_srl_epi32(rv, narrow));
                Store(g + i, lanes, _mm512_srl_epi32(gv, narrow));
                Store(b + i, lanes, _mm512_srl_epi32(bv, narrow));
            }
        }
        if (step.saturation < 0) {
            for (std::size_t i = 0; i < n; i += kLanes) {
                const __mmask16 lanes = Lanes(i, n);
                const __m512i rv = Load(r + i, lanes), gv = Load(g + i, lanes), bv = Load(b + i, lanes);
                const __m512i luma = _mm512_srli_epi32(
                    _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(rv, Set(9798)), _mm512_mullo_epi32(gv, Set(19235))),
                                     _mm512_add_epi32(_mm512_mullo_epi32(bv, Set(3735)), Set(16384))),
                    15);
                Store(r + i, lanes, Desaturate(rv, luma, step.saturation));
                Store(g + i, lanes, Desaturate(gv, luma, step.saturation));
                Store(b + i, lanes, Desaturate(bv, luma, step.saturation));
            }
        }
    }
}

MORVANE_TARGET_END

} // namespace ImageProcess::pixel_ops

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
