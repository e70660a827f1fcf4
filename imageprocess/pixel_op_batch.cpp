// The AVX2 row-batch steps of the pixel chain. Each lane repeats its per-pixel formula
// operation for operation (no fused multiply-adds, the same rounding), so the results are
// the same bit for bit. Quotients of integers below 2^53 are taken as truncated double
// quotients, which are exact.
#include "imageprocess/pixel_op_batch.h"

#include <immintrin.h>

#include <array>

#include "foundation/target_isa.h"
#include "imageprocess/saturation_tables.h"

namespace ImageProcess::pixel_ops {

namespace {

constexpr int kCells = kSaturationGridSize * kSaturationGridSize;

} // namespace

const std::uint64_t* SaturationPairWords()
{
    static const auto words = [] {
        constexpr SATURATION_TABLE_ID pairs[PAIR_COUNT][2] = {
            {SATURATION_TABLE_VIBRANCE_WARM, SATURATION_TABLE_VIBRANCE_WARM},
            {SATURATION_TABLE_VIBRANCE_WARM, SATURATION_TABLE_VIBRANCE_OTHER},
            {SATURATION_TABLE_VIBRANCE_OTHER, SATURATION_TABLE_VIBRANCE_OTHER},
            {SATURATION_TABLE_VIBRANCE_REDUCE, SATURATION_TABLE_VIBRANCE_REDUCE},
            {SATURATION_TABLE_HUE_0, SATURATION_TABLE_HUE_0},
            {SATURATION_TABLE_HUE_60, SATURATION_TABLE_HUE_0},
            {SATURATION_TABLE_HUE_120_180, SATURATION_TABLE_HUE_60},
            {SATURATION_TABLE_HUE_120_180, SATURATION_TABLE_HUE_120_180},
            {SATURATION_TABLE_HUE_240, SATURATION_TABLE_HUE_120_180},
            {SATURATION_TABLE_HUE_0, SATURATION_TABLE_HUE_240},
        };
        const auto word = [](SATURATION_TABLE_ID id, int j, int i) {
            const SATURATION_CELL& c = GetSaturationTable(id)[j][i];
            return std::uint64_t{c.saturation} | std::uint64_t{c.value} << 16;
        };
        std::array<std::uint64_t, PAIR_COUNT * kCells> w{};
        for (int p = 0; p < PAIR_COUNT; ++p)
            for (int j = 0; j < kSaturationGridSize; ++j)
                for (int i = 0; i < kSaturationGridSize; ++i)
                    w[p * kCells + j * kSaturationGridSize + i] = word(pairs[p][0], j, i) | word(pairs[p][1], j, i) << 32;
        return w;
    }();
    return words.data();
}

namespace {

MORVANE_TARGET_BEGIN("avx2")

__m256i Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
__m256i Load(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void Store(std::uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
__m256i Set(std::int32_t v) { return _mm256_set1_epi32(v); }
__m256 SetF(float v) { return _mm256_set1_ps(v); }
__m256i Select(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }
// a <= v <= b, lane by lane (values below 2^31).
__m256i Within(__m256i v, std::int32_t a, std::int32_t b)
{
    return _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi32(Set(a), v), _mm256_cmpgt_epi32(v, Set(b))),
                               Set(-1));
}

// Entries of a table of 16-bit values, looked up one by one: a 32-bit gather would read past
// the table's last entry.
__m256i Gather16(const std::uint16_t* table, __m256i index)
{
    alignas(32) std::uint32_t at[kHSVBatch];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    return _mm256_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]], table[at[4]], table[at[5]],
                             table[at[6]], table[at[7]]);
}

// Truncated quotients of non-negative lanes n below 2^30 by d of 1..65535, given 1 / d as a
// float: the estimate is within one of the quotient, and one correction step each way makes
// it exact.
__m256i Quotient(__m256i n, __m256i d, __m256 inverse)
{
    __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), inverse));
    const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, d));
    q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), r));       // r < 0: one less
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(d, Set(1)))); // r >= d: one more
    return q;
}

// Unsigned 32-bit lanes divided by a constant through its multiplier and shift (those the
// compiler uses for the same division).
template <std::uint32_t Magic, int Shift>
__m256i DivideBy(__m256i v)
{
    const __m256i magic = Set(static_cast<std::int32_t>(Magic));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(v, magic), Shift);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 32), magic), Shift);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

__m256i DivideBy100(__m256i v) { return DivideBy<0x51EB851Fu, 37>(v); }
__m256i DivideBy1000(__m256i v) { return DivideBy<0x10624DD3u, 38>(v); }

// The four cells around a saturation and value on the 17 x 17 grid and their 16.16 weights.
struct GRID_POINT8 {
    __m256i i00, i10, i01, i11;
    __m256i w00, w10, w01, w11;
};

GRID_POINT8 GridPoint(__m256i saturation, __m256i value)
{
    const __m256 step = SetF(65535.0f / 16.0f);
    const __m256 x = _mm256_div_ps(_mm256_cvtepi32_ps(saturation), step);
    const __m256 y = _mm256_div_ps(_mm256_cvtepi32_ps(value), step);
    const __m256 fx0 = _mm256_floor_ps(x), fy0 = _mm256_floor_ps(y);
    const __m256 fx = _mm256_sub_ps(x, fx0), fy = _mm256_sub_ps(y, fy0);
    const __m256 ox = _mm256_sub_ps(SetF(1.0f), fx), oy = _mm256_sub_ps(SetF(1.0f), fy);
    const __m256 scale = SetF(65536.0f);
    GRID_POINT8 p;
    p.w00 = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(ox, oy), scale));
    p.w10 = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(fx, oy), scale));
    p.w01 = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(ox, fy), scale));
    p.w11 = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(fx, fy), scale));
    // Positions lie in 0..16; the cell after the last mirrors back onto it.
    const __m256i last = Set(kSaturationGridSize - 1);
    const __m256i x0 = _mm256_cvttps_epi32(fx0), y0 = _mm256_cvttps_epi32(fy0);
    const __m256i x1 = _mm256_min_epi32(_mm256_add_epi32(x0, Set(1)), last);
    const __m256i y1 = _mm256_min_epi32(_mm256_add_epi32(y0, Set(1)), last);
    const __m256i row0 = _mm256_mullo_epi32(y0, Set(kSaturationGridSize));
    const __m256i row1 = _mm256_mullo_epi32(y1, Set(kSaturationGridSize));
    p.i00 = _mm256_add_epi32(row0, x0);
    p.i10 = _mm256_add_epi32(row0, x1);
    p.i01 = _mm256_add_epi32(row1, x0);
    p.i11 = _mm256_add_epi32(row1, x1);
    return p;
}

struct TARGET8 {
    __m256i saturation, value;
};

// The bilinear targets of both tables of a pair (per lane) at a grid point.
void Targets(const GRID_POINT8& p, __m256i pair, TARGET8& first, TARGET8& second)
{
    const auto* words = reinterpret_cast<const long long*>(SaturationPairWords());
    const __m256i base = _mm256_mullo_epi32(pair, Set(kCells));
    // A 64-bit gather serves four lanes: lanes 0, 1, 4, 5 go first and 2, 3, 6, 7 second,
    // so that taking the halves apart puts every lane back in its place.
    const auto cells = [&](__m256i index, __m256i& a, __m256i& b) {
        const __m256i at = _mm256_permute4x64_epi64(_mm256_add_epi32(base, index), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256 low = _mm256_castsi256_ps(_mm256_i32gather_epi64(words, _mm256_castsi256_si128(at), 8));
        const __m256 high = _mm256_castsi256_ps(_mm256_i32gather_epi64(words, _mm256_extracti128_si256(at, 1), 8));
        a = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        b = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    __m256i a00, a10, a01, a11, b00, b10, b01, b11;
    cells(p.i00, a00, b00);
    cells(p.i10, a10, b10);
    cells(p.i01, a01, b01);
    cells(p.i11, a11, b11);
    // The truncated weights sum to at most 65536, so the sums stay below 2^32.
    const auto sum = [&](__m256i c00, __m256i c10, __m256i c01, __m256i c11, int shift) {
        const __m256i low = Set(0xFFFF);
        const auto field = [&](__m256i c) { return _mm256_and_si256(_mm256_srli_epi32(c, shift), low); };
        __m256i s = _mm256_mullo_epi32(p.w00, field(c00));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(p.w10, field(c10)));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(p.w01, field(c01)));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(p.w11, field(c11)));
        return _mm256_srli_epi32(_mm256_add_epi32(s, Set(32768)), 16);
    };
    first = {sum(a00, a10, a01, a11, 0), sum(a00, a10, a01, a11, 16)};
    second = {sum(b00, b10, b01, b11, 0), sum(b00, b10, b01, b11, 16)};
}

// One table step over eight pixels: the target mixed from the pair's tables, (first (span -
// u) + second u) / span, and saturation and value moved toward it by amount percent; grey
// and black pixels kept.
void TableStep(std::uint32_t* saturation, std::uint32_t* value, __m256i pair, __m256i u, __m256i span,
               __m256 spanInverse, std::int32_t amount)
{
    const __m256i s = Load(saturation), v = Load(value);
    const GRID_POINT8 p = GridPoint(s, v);
    TARGET8 ta, tb;
    Targets(p, pair, ta, tb);
    const __m256i rest = _mm256_sub_epi32(span, u);
    const auto mix = [&](__m256i x, __m256i y) {
        return Quotient(_mm256_add_epi32(_mm256_mullo_epi32(x, rest), _mm256_mullo_epi32(y, u)), span, spanInverse);
    };
    const __m256i targetS = mix(ta.saturation, tb.saturation), targetV = mix(ta.value, tb.value);
    const __m256i amountV = Set(amount), restV = Set(100 - amount);
    const auto toward = [&](__m256i target, __m256i c) {
        return DivideBy100(_mm256_add_epi32(_mm256_mullo_epi32(amountV, target), _mm256_mullo_epi32(restV, c)));
    };
    const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi32(s, _mm256_setzero_si256()),
                                         _mm256_cmpeq_epi32(v, _mm256_setzero_si256()));
    Store(saturation, Select(keep, s, toward(targetS, s)));
    Store(value, Select(keep, v, toward(targetV, v)));
}

MORVANE_TARGET_END

} // namespace

MORVANE_TARGET_BEGIN("avx2")

void VibranceTableAVX2(const std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value,
                       std::int32_t amount, std::size_t count)
{
    if (amount == 0)
        return;
    const __m256i zero = _mm256_setzero_si256(), one = Set(1);
    for (std::size_t i = 0; i < count; i += kHSVBatch) {
        if (amount < 0) {
            TableStep(saturation + i, value + i, Set(PAIR_REDUCE), zero, one, SetF(1.0f), -amount);
            continue;
        }
        // The warm table up to 5461, the other one from 9103 to 54613, mixed in between.
        const __m256i h = Load(hue + i);
        const __m256i rising = Within(h, 5462, 9102);
        const __m256i falling = _mm256_cmpgt_epi32(h, Set(54613));
        const __m256i warm = _mm256_cmpgt_epi32(Set(5462), h);
        const __m256i pair = Select(warm, Set(PAIR_WARM),
                                    Select(_mm256_or_si256(rising, falling), Set(PAIR_WARM_OTHER), Set(PAIR_OTHER)));
        const __m256i u = Select(rising, _mm256_sub_epi32(h, Set(5462)),
                                 Select(falling, _mm256_sub_epi32(Set(65536), h), zero));
        const __m256i span = Select(rising, Set(3640), Select(falling, Set(10922), one));
        const __m256 inverse = _mm256_blendv_ps(
            _mm256_blendv_ps(SetF(1.0f), SetF(1.0f / 10922.0f), _mm256_castsi256_ps(falling)), SetF(1.0f / 3640.0f),
            _mm256_castsi256_ps(rising));
        TableStep(saturation + i, value + i, pair, u, span, inverse, amount);
    }
}

void SaturationTableAVX2(const std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value,
                         std::int32_t amount, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += kHSVBatch) {
        const __m256i h = Load(hue + i);
        // 0 degrees and 300 to 360 on one table, 120 to 180 on another; mixed in between.
        __m256i pair = Set(PAIR_0), u = _mm256_setzero_si256(), span = Set(1);
        __m256 inverse = SetF(1.0f);
        const auto segment = [&](std::int32_t from, std::int32_t to, std::int32_t segmentPair, std::int32_t length) {
            const __m256i in = Within(h, from, to);
            pair = Select(in, Set(segmentPair), pair);
            u = Select(in, _mm256_sub_epi32(Set(to), h), u);
            span = Select(in, Set(length), span);
            inverse = _mm256_blendv_ps(inverse, SetF(1.0f / static_cast<float>(length)), _mm256_castsi256_ps(in));
        };
        segment(1, 10922, PAIR_60_0, 10922);
        segment(10923, 21845, PAIR_120_60, 10922);
        segment(32769, 43690, PAIR_240_120, 10922);
        segment(43691, 54613, PAIR_0_240, 10923);
        pair = Select(Within(h, 21846, 32768), Set(PAIR_120), pair);
        TableStep(saturation + i, value + i, pair, u, span, inverse, amount);
    }
}

void CurveBlendAVX2(const std::uint16_t* curve, std::uint32_t rest, std::uint32_t amount, std::uint32_t* saturation,
                    std::size_t count)
{
    const __m256i restV = Set(static_cast<std::int32_t>(rest)), amountV = Set(static_cast<std::int32_t>(amount));
    for (std::size_t i = 0; i < count; i += kHSVBatch) {
        const __m256i s = Load(saturation + i);
        __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(s, restV), Set(500));
        if (curve)
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(amountV, Gather16(curve, s)));
        Store(saturation + i, DivideBy1000(sum));
    }
}

void LookupAVX2(const std::uint16_t* table, std::uint32_t* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += kHSVBatch)
        Store(values + i, Gather16(table, Load(values + i)));
}

namespace {

// Output component i of m applied to (a, b, c), summed as COLOR_MATRIX::Apply does.
__m256 Apply(const COLOR_MATRIX& m, int i, __m256 a, __m256 b, __m256 c)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(SetF(m.columns[0][i]), a), _mm256_mul_ps(SetF(m.columns[1][i]), b)),
                         _mm256_mul_ps(SetF(m.columns[2][i]), c));
}

__m256 Clamp01(__m256 v) { return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), SetF(1.0f)); }

} // namespace

void WhiteBalanceAVX2(const WHITE_BALANCE_STEP& step, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                      std::size_t count)
{
    const __m256 scale = SetF(1.0f / step.full), full = SetF(step.full);
    for (std::size_t i = 0; i < count; i += kHSVBatch) {
        const auto linear = [&](const std::uint32_t* c) {
            return _mm256_mul_ps(_mm256_cvtepi32_ps(Gather16(step.linearize, Load(c + i))), scale);
        };
        const __m256 lr = linear(red), lg = linear(green), lb = linear(blue);
        const __m256 q0 = _mm256_mul_ps(Apply(step.forward, 0, lr, lg, lb), SetF(step.gains[0]));
        const __m256 q1 = _mm256_mul_ps(Apply(step.forward, 1, lr, lg, lb), SetF(step.gains[1]));
        const __m256 q2 = _mm256_mul_ps(Apply(step.forward, 2, lr, lg, lb), SetF(step.gains[2]));
        const __m256 k = _mm256_add_ps(
            _mm256_mul_ps(SetF(step.gains[3] - 1.0f), _mm256_min_ps(lr, _mm256_min_ps(lg, lb))), SetF(1.0f));
        const auto out = [&](int c) {
            const __m256 o = Clamp01(_mm256_mul_ps(Apply(step.inverse, c, q0, q1, q2), k));
            return Gather16(step.encode, _mm256_cvtps_epi32(_mm256_mul_ps(o, full)));
        };
        Store(red + i, out(0));
        Store(green + i, out(1));
        Store(blue + i, out(2));
    }
}

void LightWeightsAVX2(const double* sums, std::int32_t lighting, std::int32_t* weights, std::size_t count)
{
    const __m256d scale = _mm256_set1_pd(1.0 / 65536.0), base = _mm256_set1_pd(lighting);
    const __m256d low = _mm256_set1_pd(-32768.0), high = _mm256_set1_pd(32768.0);
    for (std::size_t i = 0; i < count; i += 4) {
        const __m256d w = _mm256_add_pd(_mm256_floor_pd(_mm256_mul_pd(_mm256_loadu_pd(sums + i), scale)), base);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(weights + i),
                         _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(w, low), high)));
    }
}

void LightingAVX2(const LIGHTING_STEP& step, const std::int32_t* weight, std::uint32_t* red, std::uint32_t* green,
                  std::uint32_t* blue, std::size_t count)
{
    const __m256 scale = SetF(1.0f / step.full), full = SetF(step.full);
    const __m256 minusOne = SetF(-1.0f), half = SetF(32767.0f);
    for (std::size_t i = 0; i < count; i += kHSVBatch) {
        const __m256i w = Load(weight + i);
        const __m256i none = _mm256_cmpeq_epi32(w, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(none) == -1)
            continue;
        const __m256i r0 = Load(red + i), g0 = Load(green + i), b0 = Load(blue + i);
        const __m256 r = _mm256_mul_ps(_mm256_cvtepi32_ps(r0), scale);
        const __m256 g = _mm256_mul_ps(_mm256_cvtepi32_ps(g0), scale);
        const __m256 b = _mm256_mul_ps(_mm256_cvtepi32_ps(b0), scale);
        // Full-range YCbCr, encoded as the per-pixel form encodes it.
        const __m256 y = Clamp01(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(SetF(0.299f), r), _mm256_mul_ps(SetF(0.587f), g)),
                                               _mm256_mul_ps(SetF(0.114f), b)));
        const auto clampChroma = [&](__m256 v) { return _mm256_min_ps(_mm256_max_ps(v, minusOne), SetF(1.0f)); };
        const __m256 cb = clampChroma(
            _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(SetF(-0.33747706f), r), _mm256_mul_ps(SetF(0.66252291f), g)), b));
        const __m256 cr = clampChroma(
            _mm256_sub_ps(_mm256_sub_ps(r, _mm256_mul_ps(SetF(0.83738214f), g)), _mm256_mul_ps(SetF(0.16261789f), b)));
        const __m256i yEncoded = _mm256_cvtps_epi32(_mm256_mul_ps(y, SetF(65535.0f)));
        const __m256i cbEncoded = _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(cb, half), half));
        const __m256i crEncoded = _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(cr, half), half));

        // The luma through the curve of the weight's sign.
        const __m256i brighter = _mm256_cmpgt_epi32(w, _mm256_setzero_si256());
        const __m256i curve = Select(brighter, Gather16(step.brighten, yEncoded), Gather16(step.darken, yEncoded));
        const __m256i amount = _mm256_abs_epi32(w);
        const __m256i sum = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(yEncoded, _mm256_sub_epi32(Set(32768), amount)),
                             _mm256_mullo_epi32(amount, curve)),
            Set(16384));
        const __m256i y2 = _mm256_min_epi32(_mm256_srai_epi32(sum, 15), Set(65535));

        // Back to RGB.
        const __m256 yf = _mm256_mul_ps(_mm256_cvtepi32_ps(y2), SetF(1.0f / 65535.0f));
        const __m256 cbf = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(cbEncoded, Set(32767))), SetF(1.0f / 32767.0f));
        const __m256 crf = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(crEncoded, Set(32767))), SetF(1.0f / 32767.0f));
        const auto encode = [&](__m256 v) { return _mm256_cvtps_epi32(_mm256_mul_ps(Clamp01(v), full)); };
        const __m256i r2 = encode(_mm256_add_ps(yf, _mm256_mul_ps(SetF(0.70099825f), crf)));
        const __m256i g2 = encode(
            _mm256_sub_ps(_mm256_sub_ps(yf, _mm256_mul_ps(SetF(0.17206568f), cbf)), _mm256_mul_ps(SetF(0.35706821f), crf)));
        const __m256i b2 = encode(_mm256_add_ps(yf, _mm256_mul_ps(SetF(0.88600081f), cbf)));
        Store(red + i, Select(none, r0, r2));
        Store(green + i, Select(none, g0, g2));
        Store(blue + i, Select(none, b0, b2));
    }
}

MORVANE_TARGET_END

} // namespace ImageProcess::pixel_ops
