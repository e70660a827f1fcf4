// Both forms take the same single-precision steps in the same order (no fused multiply-adds):
// the linearised channel / 65535, the matrix row as (m0 r + m1 g) + m2 b, times the reciprocal
// white, the f(t) table index as t × 65535 + 0.5 truncated, then L*, u and v scaled and rounded
// half away from zero. The ramps divide in double precision, whose truncated quotient of
// integers this small is the integer one.
#include "face/skin_color_stats_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "face/skin_lab.h"
#include "face/skin_range_blocks.h"
#include "foundation/target_isa.h"
#include "imageprocess/hsv_batch.h"

namespace {

constexpr int kBlock = 8;

inline std::int32_t ScaleRound(float value, float scale)
{
    return static_cast<std::int32_t>(std::lround(value * scale));
}

void TestEach(const SKIN_COLOR_RANGE& r, const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* linearize,
              const std::uint16_t* weight, const SKIN_RANGE_ROW& row, std::int32_t first)
{
    const std::int32_t bytesPerPixel = row.channels * row.bytesPerChannel;
    for (std::int32_t x = first; x < row.n; ++x) {
        const std::uint32_t t = row.limit && row.limit[x] == 0 ? 0 : r.maskValue;
        if (t == 0)
            continue;
        std::uint32_t red, green, blue;
        skinlab::ReadPixel16(row.pixels + static_cast<std::ptrdiff_t>(x) * bytesPerPixel, row.channels,
                             row.bytesPerChannel, red, green, blue);
        float c[3];
        skinlab::EncodedToLab(red, green, blue, linearize, lab, c);
        float u, v;
        skinlab::RotateChroma(c[1], c[2], u, v);
        const std::uint32_t ml =
            SkinRangeMembership(ScaleRound(c[0], 655.35f), r.lOuterLow, r.lLow, r.lHigh, r.lOuterHigh, r.lRise, r.lFall);
        const std::uint32_t mu =
            SkinRangeMembership(ScaleRound(u, 163.835f), r.uOuterLow, r.uLow, r.uHigh, r.uOuterHigh, r.uRise, r.uFall);
        const std::uint32_t mv =
            SkinRangeMembership(ScaleRound(v, 163.835f), r.vOuterLow, r.vLow, r.vHigh, r.vOuterHigh, r.vRise, r.vFall);
        if (ml == 0 || mu == 0 || mv == 0)
            continue;
        row.out[x] = SkinRangeRated(weight, std::min({ml, mu, mv}), t);
    }
}

MORVANE_TARGET_BEGIN("avx2")

// One axis of the range as the blocks use it.
struct Axis {
    __m256i riseStart, plateauStart, plateauEnd, fallEnd;
    __m256d riseStartD, fallEndD, riseWidthD, fallWidthD;
    __m256i riseOn, fallOn; // all ones when the ramp has a width

    Axis(std::int32_t rs, std::int32_t ps, std::int32_t pe, std::int32_t fe, std::int32_t rw, std::int32_t fw)
        : riseStart(_mm256_set1_epi32(rs)), plateauStart(_mm256_set1_epi32(ps)), plateauEnd(_mm256_set1_epi32(pe)),
          fallEnd(_mm256_set1_epi32(fe)), riseStartD(_mm256_set1_pd(rs)), fallEndD(_mm256_set1_pd(fe)),
          riseWidthD(_mm256_set1_pd(rw > 0 ? rw : 1)), fallWidthD(_mm256_set1_pd(fw > 0 ? fw : 1)),
          riseOn(_mm256_set1_epi32(rw > 0 ? -1 : 0)), fallOn(_mm256_set1_epi32(fw > 0 ? -1 : 0))
    {
    }
};

// a <= b on 32-bit lanes.
inline __m256i LessEqual(__m256i a, __m256i b) { return _mm256_xor_si256(_mm256_cmpgt_epi32(a, b), _mm256_set1_epi32(-1)); }

// min(distance × 65535 / width, 65535) on four lanes, truncated.
inline __m128i Ramp(__m256d distance, __m256d width)
{
    const __m256d q = _mm256_div_pd(_mm256_mul_pd(distance, _mm256_set1_pd(65535.0)), width);
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_round_pd(q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                                             _mm256_set1_pd(65535.0)));
}

// SkinRangeMembership on eight lanes: the rise first, then the fall, then the plateau.
inline __m256i Membership(__m256i x, const Axis& a)
{
    const __m256i rise = _mm256_andnot_si256(_mm256_cmpgt_epi32(a.riseStart, x), _mm256_cmpgt_epi32(a.plateauStart, x));
    const __m256i fall = _mm256_and_si256(_mm256_cmpgt_epi32(x, a.plateauEnd), LessEqual(x, a.fallEnd));
    const __m256i plateau = _mm256_and_si256(LessEqual(a.plateauStart, x), LessEqual(x, a.plateauEnd));
    // The ramp's distance and width per lane, the rise where it applies.
    const __m256d lowX = _mm256_cvtepi32_pd(_mm256_castsi256_si128(x));
    const __m256d highX = _mm256_cvtepi32_pd(_mm256_extracti128_si256(x, 1));
    const __m256d riseLow = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(rise)));
    const __m256d riseHigh = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(rise, 1)));
    const __m256d distLow = _mm256_blendv_pd(_mm256_sub_pd(a.fallEndD, lowX), _mm256_sub_pd(lowX, a.riseStartD), riseLow);
    const __m256d distHigh =
        _mm256_blendv_pd(_mm256_sub_pd(a.fallEndD, highX), _mm256_sub_pd(highX, a.riseStartD), riseHigh);
    const __m256d widthLow = _mm256_blendv_pd(a.fallWidthD, a.riseWidthD, riseLow);
    const __m256d widthHigh = _mm256_blendv_pd(a.fallWidthD, a.riseWidthD, riseHigh);
    // Lanes on neither ramp divide a harmless distance.
    const __m256d zero = _mm256_setzero_pd();
    const __m256i ramp = _mm256_set_m128i(Ramp(_mm256_max_pd(distHigh, zero), widthHigh),
                                          Ramp(_mm256_max_pd(distLow, zero), widthLow));
    __m256i m = _mm256_and_si256(plateau, _mm256_set1_epi32(65535));
    m = _mm256_blendv_epi8(m, _mm256_and_si256(ramp, a.fallOn), fall);
    return _mm256_blendv_epi8(m, _mm256_and_si256(ramp, a.riseOn), rise);
}

// skinlab::Clamp on eight lanes.
inline __m256 Clamp(__m256 v, float low, float high)
{
    const __m256 lo = _mm256_set1_ps(low), hi = _mm256_set1_ps(high);
    const __m256 upper = _mm256_blendv_ps(v, hi, _mm256_cmp_ps(v, hi, _CMP_GT_OQ));
    return _mm256_blendv_ps(upper, lo, _mm256_cmp_ps(v, lo, _CMP_LT_OQ));
}

// skinlab::LabTableIndex on eight lanes.
inline __m256i TableIndex(__m256 t)
{
    const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(t, _mm256_set1_ps(65535.0f)), _mm256_set1_ps(0.5f));
    const __m256 positive = _mm256_cmp_ps(scaled, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 top = _mm256_cmp_ps(scaled, _mm256_set1_ps(65535.0f), _CMP_GE_OQ);
    const __m256i index = _mm256_blendv_epi8(_mm256_cvttps_epi32(scaled), _mm256_set1_epi32(65535), _mm256_castps_si256(top));
    return _mm256_and_si256(index, _mm256_castps_si256(positive));
}

// std::lround of v × scale on eight lanes (halves away from zero).
inline __m256i ScaleRound(__m256 v, float scale)
{
    const __m256 y = _mm256_mul_ps(v, _mm256_set1_ps(scale));
    const __m256 whole = _mm256_round_ps(y, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256 part = _mm256_sub_ps(y, whole);
    const __m256 up = _mm256_and_ps(_mm256_cmp_ps(part, _mm256_set1_ps(0.5f), _CMP_GE_OQ), _mm256_set1_ps(1.0f));
    const __m256 down = _mm256_and_ps(_mm256_cmp_ps(part, _mm256_set1_ps(-0.5f), _CMP_LE_OQ), _mm256_set1_ps(1.0f));
    return _mm256_cvttps_epi32(_mm256_sub_ps(_mm256_add_ps(whole, up), down));
}

// The linearised channel / 65535 of eight pixels: gathered from the screen's table of those
// values when there is one, built in registers from the curve otherwise.
inline __m256 Linear(const std::uint16_t* linearize, const float* linear, __m256i c)
{
    if (linear)
        return _mm256_i32gather_ps(linear, c, 4);
    alignas(32) std::uint32_t v[kBlock];
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), c);
    const __m256i levels = _mm256_setr_epi32(linearize[v[0]], linearize[v[1]], linearize[v[2]], linearize[v[3]],
                                             linearize[v[4]], linearize[v[5]], linearize[v[6]], linearize[v[7]]);
    return _mm256_mul_ps(_mm256_cvtepi32_ps(levels), _mm256_set1_ps(1.0f / 65535.0f));
}

// One channel of eight three-channel 16-bit pixels (their 24 samples in three vectors) as
// 32-bit lanes; `pick` holds, per vector, the shuffle that moves the channel's samples there to
// their places (the others to zero).
inline __m256i Deinterleaved(const __m128i (&parts)[3], const __m128i (&pick)[3])
{
    const __m128i samples = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(parts[0], pick[0]), _mm_shuffle_epi8(parts[1], pick[1])),
                                         _mm_shuffle_epi8(parts[2], pick[2]));
    return _mm256_cvtepu16_epi32(samples);
}

// The scaled values whose membership of one axis can be above 0 lie in [low, high].
struct Domain {
    __m256i low, high;

    Domain(std::int32_t rs, std::int32_t ps, std::int32_t pe, std::int32_t fe)
        : low(_mm256_set1_epi32(std::min({rs, ps, pe}))), high(_mm256_set1_epi32(std::max({fe, ps, pe})))
    {
    }
    // All ones in the lanes inside.
    __m256i Holds(__m256i x) const
    {
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(low, x), _mm256_cmpgt_epi32(x, high));
        return _mm256_xor_si256(outside, _mm256_set1_epi32(-1));
    }
};

// Row k of the matrix times the linear channels, per lane.
inline __m256 Row(const LAB_CONVERSION_CONTEXT& lab, int k, __m256 lr, __m256 lg, __m256 lb)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(lab.rgbToXyz[0][k]), lr),
                                       _mm256_mul_ps(_mm256_set1_ps(lab.rgbToXyz[1][k]), lg)),
                         _mm256_mul_ps(_mm256_set1_ps(lab.rgbToXyz[2][k]), lb));
}

// One f(t) table value per lane for row k of the matrix.
inline __m256 TableValue(const LAB_CONVERSION_CONTEXT& lab, int k, __m256 lr, __m256 lg, __m256 lb)
{
    return _mm256_i32gather_ps(lab.fTable, TableIndex(_mm256_mul_ps(Row(lab, k, lr, lg, lb), _mm256_set1_ps(lab.inverseWhiteScale[k]))), 4);
}

// Most pixels of a photo are not skin: a block goes on to its lightness only while a lane's
// table index lies inside the screen, to its chroma only while a lane's L* can rate above 0,
// and on to the ramps only while a lane's three values all can.
void TestBlocks(const SKIN_COLOR_RANGE& r, const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* linearize,
                const std::uint16_t* weight, const SKIN_RANGE_ROW& row, std::int32_t blocks)
{
    const Axis axes[3] = {{r.lOuterLow, r.lLow, r.lHigh, r.lOuterHigh, r.lRise, r.lFall},
                          {r.uOuterLow, r.uLow, r.uHigh, r.uOuterHigh, r.uRise, r.uFall},
                          {r.vOuterLow, r.vLow, r.vHigh, r.vOuterHigh, r.vRise, r.vFall}};
    const Domain domains[3] = {{r.lOuterLow, r.lLow, r.lHigh, r.lOuterHigh},
                               {r.uOuterLow, r.uLow, r.uHigh, r.uOuterHigh},
                               {r.vOuterLow, r.vLow, r.vHigh, r.vOuterHigh}};
    const std::int32_t bytesPerPixel = row.channels * row.bytesPerChannel;
    const std::uint32_t t = r.maskValue;
    if (t == 0)
        return;
    const __m256i screenLow = _mm256_set1_epi32(row.screen ? row.screen->low : 0);
    const __m256i screenHigh = _mm256_set1_epi32(row.screen ? row.screen->high : 65535);
    const __m256i channelLow = _mm256_set1_epi32(row.screen ? row.screen->channelLow : 0);
    const __m256i channelHigh = _mm256_set1_epi32(row.screen ? row.screen->channelHigh : 65535);
    // Sixteen-bit pixels of three channels are read as three vectors and sorted into channels.
    const bool wide = row.bytesPerChannel == 2 && row.channels == 3;
    __m128i pick[3][3];
    for (int c = 0; c < 3; ++c)
        for (int part = 0; part < 3; ++part) {
            alignas(16) std::int8_t bytes[16];
            for (int j = 0; j < kBlock; ++j) {
                const int from = 3 * j + c; // the sample's place among the block's 24
                const bool here = from / 8 == part;
                bytes[2 * j] = static_cast<std::int8_t>(here ? 2 * (from % 8) : -1);
                bytes[2 * j + 1] = static_cast<std::int8_t>(here ? 2 * (from % 8) + 1 : -1);
            }
            pick[c][part] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
        }
    const float* linear = row.screen && row.screen->linear.size() == 65536 ? row.screen->linear.data() : nullptr;
    // The screen's tables of each axis's membership over its domain, when they were made.
    const bool tabled = row.screen && row.screen->Tabled();
    const __m256i last[3] = {
        _mm256_set1_epi32(tabled ? static_cast<std::int32_t>(row.screen->ramps[0].size()) - 1 : 0),
        _mm256_set1_epi32(tabled ? static_cast<std::int32_t>(row.screen->ramps[1].size()) - 1 : 0),
        _mm256_set1_epi32(tabled ? static_cast<std::int32_t>(row.screen->ramps[2].size()) - 1 : 0)};
    alignas(32) std::uint32_t rating[kBlock];
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::int32_t x0 = block * kBlock;
        bool any = !row.limit;
        if (row.limit)
            for (int i = 0; i < kBlock; ++i)
                any |= row.limit[x0 + i] != 0;
        if (!any)
            continue;
        __m256i r8, g8, b8;
        if (wide) {
            const auto* first = reinterpret_cast<const __m128i*>(row.pixels + static_cast<std::ptrdiff_t>(x0) * bytesPerPixel);
            const __m128i parts[3] = {_mm_loadu_si128(first), _mm_loadu_si128(first + 1), _mm_loadu_si128(first + 2)};
            b8 = Deinterleaved(parts, pick[0]);
            g8 = Deinterleaved(parts, pick[1]);
            r8 = Deinterleaved(parts, pick[2]);
        } else {
            alignas(32) std::uint32_t red[kBlock], green[kBlock], blue[kBlock];
            for (int i = 0; i < kBlock; ++i)
                skinlab::ReadPixel16(row.pixels + static_cast<std::ptrdiff_t>(x0 + i) * bytesPerPixel, row.channels,
                                     row.bytesPerChannel, red[i], green[i], blue[i]);
            r8 = _mm256_load_si256(reinterpret_cast<const __m256i*>(red));
            g8 = _mm256_load_si256(reinterpret_cast<const __m256i*>(green));
            b8 = _mm256_load_si256(reinterpret_cast<const __m256i*>(blue));
        }
        if (row.screen) {
            const __m256i brightest = _mm256_max_epi32(_mm256_max_epi32(r8, g8), b8);
            const __m256i darkest = _mm256_min_epi32(_mm256_min_epi32(r8, g8), b8);
            const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(channelLow, brightest),
                                                    _mm256_cmpgt_epi32(darkest, channelHigh));
            if (_mm256_testc_si256(outside, _mm256_set1_epi32(-1)))
                continue;
        }
        const __m256 lr = Linear(linearize, linear, r8), lg = Linear(linearize, linear, g8),
                     lb = Linear(linearize, linear, b8);
        const __m256i yIndex = TableIndex(_mm256_mul_ps(Row(lab, 1, lr, lg, lb), _mm256_set1_ps(lab.inverseWhiteScale[1])));
        if (row.screen) {
            const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(screenLow, yIndex), _mm256_cmpgt_epi32(yIndex, screenHigh));
            if (_mm256_testc_si256(outside, _mm256_set1_epi32(-1)))
                continue;
        }
        const __m256 fy = _mm256_i32gather_ps(lab.fTable, yIndex, 4);
        const __m256 L = Clamp(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(116.0f), fy), _mm256_set1_ps(16.0f)), 0.0f,
                               100.0f);
        const __m256i xl = ScaleRound(L, 655.35f);
        __m256i candidates = domains[0].Holds(xl);
        if (_mm256_testz_si256(candidates, candidates))
            continue;
        const __m256 fx = TableValue(lab, 0, lr, lg, lb), fz = TableValue(lab, 2, lr, lg, lb);
        const __m256 a = Clamp(_mm256_mul_ps(_mm256_set1_ps(500.0f), _mm256_sub_ps(fx, fy)), -200.0f, 200.0f);
        const __m256 b = Clamp(_mm256_mul_ps(_mm256_set1_ps(200.0f), _mm256_sub_ps(fy, fz)), -200.0f, 200.0f);
        const __m256 half = _mm256_set1_ps(skinlab::kHalfSqrt2);
        const __m256 u = _mm256_mul_ps(_mm256_sub_ps(a, b), half), v = _mm256_mul_ps(_mm256_add_ps(a, b), half);
        const __m256i xu = ScaleRound(u, 163.835f), xv = ScaleRound(v, 163.835f);
        candidates = _mm256_and_si256(candidates, _mm256_and_si256(domains[1].Holds(xu), domains[2].Holds(xv)));
        if (_mm256_testz_si256(candidates, candidates))
            continue;
        __m256i m;
        if (tabled) {
            // Outside its domain a lane's index is held at the table's end; the candidates
            // mask sets such lanes to 0, as their membership is.
            const __m256i scaled[3] = {xl, xu, xv};
            __m256i axis[3];
            for (int k = 0; k < 3; ++k) {
                const __m256i index = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(scaled[k], domains[k].low),
                                                                        _mm256_setzero_si256()),
                                                       last[k]);
                axis[k] = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row.screen->ramps[k].data()), index, 4);
            }
            m = _mm256_and_si256(_mm256_min_epu32(_mm256_min_epu32(axis[0], axis[1]), axis[2]), candidates);
        } else {
            m = _mm256_min_epu32(_mm256_min_epu32(Membership(xl, axes[0]), Membership(xu, axes[1])),
                                 Membership(xv, axes[2]));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(rating), m);
        for (int i = 0; i < kBlock; ++i)
            if (rating[i] != 0 && (!row.limit || row.limit[x0 + i] != 0))
                row.out[x0 + i] = SkinRangeRated(weight, rating[i], t);
    }
}

MORVANE_TARGET_END

} // namespace

namespace {

// The first value in [0, 65536) where `above` holds, 65536 when none; `above` must hold for
// every value after one where it holds.
template <typename Above>
std::int32_t FirstWhere(Above above)
{
    std::int32_t from = 0, to = 65536;
    while (from < to) {
        const std::int32_t middle = (from + to) / 2;
        if (above(middle))
            to = middle;
        else
            from = middle + 1;
    }
    return from;
}

// The channel bounds of a screen whose index bounds are set. The table index of Y/Yn, taken in
// the blocks' steps, rises with each linearised channel when the lightness row has no negative
// weight, so it lies between the indices of the grey of the darkest channel and of the grey of
// the brightest; both rise with the grey's level, so each bound is found by halving.
void SetChannelBounds(const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* linearize, SKIN_RANGE_SCREEN& screen)
{
    screen.linear.clear();
    const float m0 = lab.rgbToXyz[0][1], m1 = lab.rgbToXyz[1][1], m2 = lab.rgbToXyz[2][1];
    const float white = lab.inverseWhiteScale[1];
    if (!linearize || !(m0 >= 0.0f && m1 >= 0.0f && m2 >= 0.0f && white > 0.0f) ||
        !std::is_sorted(linearize, linearize + 65536))
        return;
    screen.linear.resize(65536);
    for (std::int32_t level = 0; level < 65536; ++level)
        screen.linear[level] = static_cast<float>(linearize[level]) * (1.0f / 65535.0f);
    const auto index = [&](std::int32_t level) {
        const float l = screen.linear[level];
        return skinlab::LabTableIndex(((m0 * l + m1 * l) + m2 * l) * white);
    };
    screen.channelLow = FirstWhere([&](std::int32_t level) { return index(level) >= screen.low; });
    screen.channelHigh = FirstWhere([&](std::int32_t level) { return index(level) > screen.high; }) - 1;
}

// Each axis's membership for every scaled value of its domain (the values between the least
// and the greatest of its ramp and plateau ends), when no domain is wider than a table may be.
void SetRampTables(const SKIN_COLOR_RANGE& r, SKIN_RANGE_SCREEN& screen)
{
    constexpr std::int64_t kMaxEntries = std::int64_t{1} << 18;
    const std::int32_t axes[3][6] = {{r.lOuterLow, r.lLow, r.lHigh, r.lOuterHigh, r.lRise, r.lFall},
                                     {r.uOuterLow, r.uLow, r.uHigh, r.uOuterHigh, r.uRise, r.uFall},
                                     {r.vOuterLow, r.vLow, r.vHigh, r.vOuterHigh, r.vRise, r.vFall}};
    for (std::vector<std::uint32_t>& ramp : screen.ramps)
        ramp.clear();
    for (const auto& a : axes) {
        const std::int64_t low = std::min({a[0], a[1], a[2]}), high = std::max({a[3], a[1], a[2]});
        if (high - low + 1 > kMaxEntries)
            return;
    }
    for (int k = 0; k < 3; ++k) {
        const auto& a = axes[k];
        const std::int32_t low = std::min({a[0], a[1], a[2]}), high = std::max({a[3], a[1], a[2]});
        screen.rampLow[k] = low;
        screen.ramps[k].resize(static_cast<std::size_t>(std::int64_t{high} - low + 1));
        for (std::int32_t x = low; x <= high; ++x)
            screen.ramps[k][static_cast<std::size_t>(std::int64_t{x} - low)] =
                SkinRangeMembership(x, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}

// The run from pixel `x` on.
SKIN_RANGE_ROW RowFrom(const SKIN_RANGE_ROW& row, std::int32_t x)
{
    SKIN_RANGE_ROW rest = row;
    rest.pixels += static_cast<std::ptrdiff_t>(x) * row.channels * row.bytesPerChannel;
    if (rest.limit)
        rest.limit += x;
    rest.out += x;
    rest.n -= x;
    return rest;
}

} // namespace

bool MakeSkinRangeScreen(const SKIN_COLOR_RANGE& r, const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* linearize,
                         SKIN_RANGE_SCREEN& screen)
{
    if (!lab.fTable || !std::is_sorted(lab.fTable, lab.fTable + 65536))
        return false;
    // The scaled lightness of an index rises with it, so the indices that can rate form one run;
    // its ends are found with a margin of two steps on either side.
    const std::int64_t low = std::int64_t{std::min({r.lOuterLow, r.lLow, r.lHigh})} - 2;
    const std::int64_t high = std::int64_t{std::max({r.lOuterHigh, r.lLow, r.lHigh})} + 2;
    const auto lightness = [&](std::int32_t index) {
        return ScaleRound(skinlab::Clamp(116.0f * lab.fTable[index] - 16.0f, 0.0f, 100.0f), 655.35f);
    };
    // The first index at or above `low`, then the first above `high`.
    const std::int32_t first = FirstWhere([&](std::int32_t index) { return lightness(index) >= low; });
    const std::int32_t last = FirstWhere([&](std::int32_t index) { return lightness(index) > high; }) - 1;
    screen.low = first;
    screen.high = last;
    screen.channelLow = 0;
    screen.channelHigh = 65535;
    SetChannelBounds(lab, linearize, screen);
    SetRampTables(r, screen);
    return true;
}

void SkinRangeRow(const SKIN_COLOR_RANGE& range, const LAB_CONVERSION_CONTEXT& lab, const std::uint16_t* linearize,
                  const std::uint16_t* weight, const SKIN_RANGE_ROW& row)
{
    // Sixteen pixels at a time where the run allows, then eight, then one by one.
    std::int32_t done = 0;
    if (CanTestBlocks16(row) && row.n >= 16) {
        TestBlocks16(range, lab, weight, row, row.n / 16);
        done = row.n / 16 * 16;
    }
    const std::int32_t blocks = ImageProcess::HasAVX2Batches() ? (row.n - done) / kBlock : 0;
    if (blocks > 0)
        TestBlocks(range, lab, linearize, weight, RowFrom(row, done), blocks);
    TestEach(range, lab, linearize, weight, row, done + blocks * kBlock);
}
