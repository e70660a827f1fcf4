// The skin operation's CIELAB step eight pixels at a time. Each lane repeats the per-pixel
// formula operation for operation (no fused multiply-adds, the same rounding, the same order),
// and the exponentials give the C library's single-precision results bit for bit, so the
// results are the same bit for bit.
#include "imageprocess/pixel_op_skin_batch.h"
#include "foundation/target_isa.h"

#include <immintrin.h>

#include <cmath>

namespace ImageProcess::pixel_ops {

namespace {

MORVANE_TARGET_BEGIN("avx2")

constexpr int kLanes = kHSVBatch;

__m256i Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
__m256i Load(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void Store(std::uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
__m256 SetF(float v) { return _mm256_set1_ps(v); }
__m256 Clamp(__m256 v, float low, float high) { return _mm256_min_ps(_mm256_max_ps(v, SetF(low)), SetF(high)); }
__m256i ClampIndex(__m256i v, std::int32_t top)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(top));
}
__m256 Floats(__m256i v) { return _mm256_cvtepi32_ps(v); }
__m256 Negated(__m256 v) { return _mm256_xor_ps(v, SetF(-0.0f)); }

// Entries of a 16-bit table one by one: a 32-bit gather would read past its last entry.
__m256i Gather16(const std::uint16_t* table, __m256i index)
{
    alignas(32) std::uint32_t at[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    return _mm256_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]], table[at[4]], table[at[5]],
                             table[at[6]], table[at[7]]);
}

// 2^(i/32) for i = 0..31, rounded to double, as bit patterns less i in the lowest exponent
// bit's place: adding k << 47 for k = 32 q + i then gives 2^(k/32) = 2^q 2^(i/32).
struct EXP_TABLE {
    std::uint64_t entries[32];
    constexpr EXP_TABLE() : entries()
    {
        constexpr std::uint64_t powers[32] = {
            0x3ff0000000000000, 0x3ff059b0d3158574, 0x3ff0b5586cf9890f, 0x3ff11301d0125b51, 0x3ff172b83c7d517b,
            0x3ff1d4873168b9aa, 0x3ff2387a6e756238, 0x3ff29e9df51fdee1, 0x3ff306fe0a31b715, 0x3ff371a7373aa9cb,
            0x3ff3dea64c123422, 0x3ff44e086061892d, 0x3ff4bfdad5362a27, 0x3ff5342b569d4f82, 0x3ff5ab07dd485429,
            0x3ff6247eb03a5585, 0x3ff6a09e667f3bcd, 0x3ff71f75e8ec5f74, 0x3ff7a11473eb0187, 0x3ff82589994cce13,
            0x3ff8ace5422aa0db, 0x3ff93737b0cdc5e5, 0x3ff9c49182a3f090, 0x3ffa5503b23e255d, 0x3ffae89f995ad3ad,
            0x3ffb7f76f2fb5e47, 0x3ffc199bdd85529c, 0x3ffcb720dcef9069, 0x3ffd5818dcfba487, 0x3ffdfc97337b9b5f,
            0x3ffea4afa2a490da, 0x3fff50765b6e4540};
        for (std::uint64_t i = 0; i < 32; ++i)
            entries[i] = powers[i] - (i << 47);
    }
};
constexpr EXP_TABLE kExpTable;

__m256d SetD(double v) { return _mm256_set1_pd(v); }

// a / b truncated, and the low or high four lanes as doubles.
__m256d Quotient(__m256d a, __m256d b)
{
    return _mm256_round_pd(_mm256_div_pd(a, b), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}
__m256d Doubles(__m256i v, int half)
{
    return _mm256_cvtepi32_pd(half == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1));
}

// exp of four floats, worked in double precision: x 32/ln 2 = k + r with k whole and |r| at
// most 1/2, exp(x) = 2^(k/32) 2^(r/32), the second factor a cubic in r. These are the C
// library's steps and constants, and the result is its own for every |x| below 88 (checked
// against it over all such floats).
__m128 ExpFour(__m128 x)
{
    const __m256d shift = SetD(0x1.8p+52);
    const __m256d z = _mm256_mul_pd(SetD(0x1.71547652b82fep+5), _mm256_cvtps_pd(x));
    const __m256d shifted = _mm256_add_pd(z, shift);
    const __m256i k = _mm256_castpd_si256(shifted);
    const __m256d r = _mm256_sub_pd(z, _mm256_sub_pd(shifted, shift));
    const __m256i entry = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(kExpTable.entries),
                                                 _mm256_and_si256(k, _mm256_set1_epi64x(31)), 8);
    const __m256d scale = _mm256_castsi256_pd(_mm256_add_epi64(entry, _mm256_slli_epi64(k, 47)));
    const __m256d high = _mm256_add_pd(_mm256_mul_pd(SetD(0x1.c6af84b912394p-20), r), SetD(0x1.ebfce50fac4f3p-13));
    const __m256d low = _mm256_add_pd(_mm256_mul_pd(SetD(0x1.62e42ff0c52d6p-6), r), SetD(1.0));
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(high, _mm256_mul_pd(r, r)), low);
    return _mm256_cvtpd_ps(_mm256_mul_pd(y, scale));
}

// exp of the lanes selected by `lanes` (a movemask of the float lanes); the others give 0.
// A selected lane of 88 or more in size, or not a number, sends the eight to the library.
__m256 Exp(__m256 v, int lanes)
{
    const __m256 small = _mm256_cmp_ps(_mm256_andnot_ps(SetF(-0.0f), v), SetF(88.0f), _CMP_LT_OQ);
    if ((lanes & ~_mm256_movemask_ps(small)) != 0) {
        alignas(32) float values[kLanes];
        _mm256_store_ps(values, v);
        for (int k = 0; k < kLanes; ++k)
            values[k] = (lanes >> k & 1) != 0 ? std::exp(values[k]) : 0.0f;
        return _mm256_load_ps(values);
    }
    const __m256 e = _mm256_set_m128(ExpFour(_mm256_extractf128_ps(v, 1)), ExpFour(_mm256_castps256_ps128(v)));
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i selected = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(lanes), bits), bits);
    return _mm256_and_ps(e, _mm256_castsi256_ps(selected));
}

// a * x + b * y + c * z, summed in that order.
__m256 Dot(__m256 x, __m256 y, __m256 z, float a, float b, float c)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, SetF(a)), _mm256_mul_ps(y, SetF(b))),
                         _mm256_mul_ps(z, SetF(c)));
}

__m256 InverseF(__m256 f)
{
    const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(f, f), f);
    const __m256 line = _mm256_sub_ps(_mm256_mul_ps(SetF(0.12841855f), f), SetF(0.0177129f));
    return _mm256_blendv_ps(line, cube, _mm256_cmp_ps(cube, SetF(0.00885645f), _CMP_GT_OQ));
}

// Encoded sample (0..1) of a linear value through the encoding curve.
__m256 Encoded(const std::uint16_t* encode, __m256 linear)
{
    const __m256i at = ClampIndex(_mm256_cvtps_epi32(_mm256_mul_ps(linear, SetF(65535.0f))), 65535);
    return _mm256_div_ps(Floats(Gather16(encode, at)), SetF(65535.0f));
}

// Unsigned lanes divided by 65535 through the multiplier and shift exact for every 32-bit
// value.
__m256i DivideBy65535(__m256i v)
{
    const __m256i magic = _mm256_set1_epi32(static_cast<std::int32_t>(0x80008001u));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(v, magic), 47);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 32), magic), 47);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

// (w target + (65535 - w) c + 32767) / 65535 for w, target and c of 0..65535: the sum stays
// below 2^32.
__m256i Mix16(__m256i w, __m256i target, __m256i c)
{
    const __m256i rest = _mm256_sub_epi32(_mm256_set1_epi32(65535), w);
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(w, target), _mm256_mullo_epi32(rest, c)),
                                         _mm256_set1_epi32(32767));
    return DivideBy65535(sum);
}

MORVANE_TARGET_END

} // namespace

MORVANE_TARGET_BEGIN("avx2")

void SkinLabAVX2(const SKIN_LAB_STEP& step, const std::int32_t* apply, const std::int32_t* target,
                 const std::uint32_t* targetMask, const std::uint32_t* refRed, const std::uint32_t* refGreen,
                 const std::uint32_t* refBlue, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                 std::size_t count)
{
    const LAB_CONVERSION_CONTEXT& lab = *step.lab;
    const __m256 scale = SetF(1.0f / 65535.0f), full = SetF(65535.0f), zero = _mm256_setzero_ps();
    std::uint32_t* const out[3] = {red, green, blue};
    const std::uint32_t* const refs[3] = {refRed, refGreen, refBlue};
    const float span = step.skin[1][0] - step.skin[0][0];
    for (std::size_t i = 0; i < count; i += kLanes) {
        const __m256i on = _mm256_xor_si256(_mm256_cmpeq_epi32(Load(apply + i), _mm256_setzero_si256()),
                                            _mm256_set1_epi32(-1));
        const int lanes = _mm256_movemask_ps(_mm256_castsi256_ps(on));
        if (lanes == 0)
            continue;
        __m256 colour[3], ref[3], linear[3];
        for (int c = 0; c < 3; ++c) {
            colour[c] = _mm256_mul_ps(Floats(Load(out[c] + i)), scale);
            const __m256i r = Load(refs[c] + i);
            ref[c] = Floats(r);
            linear[c] = _mm256_div_ps(Floats(Gather16(step.linearize, r)), full);
        }

        // The reference in CIELAB.
        __m256 f[3];
        for (int k = 0; k < 3; ++k) {
            const __m256 v = _mm256_mul_ps(Dot(linear[0], linear[1], linear[2], lab.rgbToXyz[0][k], lab.rgbToXyz[1][k],
                                               lab.rgbToXyz[2][k]),
                                           SetF(lab.inverseWhiteScale[k]));
            const __m256i at = ClampIndex(_mm256_cvtps_epi32(_mm256_mul_ps(v, full)), 65535);
            f[k] = _mm256_i32gather_ps(lab.fTable, at, 4);
        }
        const __m256 refL = Clamp(_mm256_sub_ps(_mm256_mul_ps(SetF(116.0f), f[1]), SetF(16.0f)), 0.0f, 100.0f);
        const __m256 refA = Clamp(_mm256_mul_ps(SetF(500.0f), _mm256_sub_ps(f[0], f[1])), -200.0f, 200.0f);
        const __m256 refB = Clamp(_mm256_mul_ps(SetF(200.0f), _mm256_sub_ps(f[1], f[2])), -200.0f, 200.0f);

        __m256 detail[3];
        for (int c = 0; c < 3; ++c) {
            const __m256 e = Exp(_mm256_mul_ps(SetF(-32.0f), _mm256_sub_ps(colour[c], _mm256_mul_ps(ref[c], scale))),
                                 lanes);
            detail[c] = _mm256_mul_ps(
                _mm256_sub_ps(_mm256_div_ps(SetF(1.0f), _mm256_add_ps(SetF(1.0f), e)), SetF(0.5f)), SetF(0.125f));
        }

        if (step.shine) {
            // The shine weight of the reference: full when bright and colourless enough.
            const __m256 el = _mm256_div_ps(_mm256_max_ps(_mm256_sub_ps(SetF(step.brightMark), refL), zero),
                                            SetF(step.sigmaL));
            const __m256 chroma = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(refA, refA), _mm256_mul_ps(refB, refB)));
            const __m256 over = _mm256_max_ps(_mm256_sub_ps(chroma, SetF(step.chromaMark)), zero);
            __m256 ec;
            if (step.sigmaC > 0.0f) {
                const __m256 q = _mm256_div_ps(over, SetF(step.sigmaC));
                ec = Exp(_mm256_mul_ps(Negated(q), q), lanes);
            } else {
                ec = _mm256_blendv_ps(SetF(1.0f), zero, _mm256_cmp_ps(over, zero, _CMP_GT_OQ));
            }
            const __m256 w = _mm256_mul_ps(
                _mm256_mul_ps(Exp(_mm256_mul_ps(Negated(el), el), lanes), ec), SetF(step.shineWeight));
            const __m256 shining = _mm256_and_ps(_mm256_cmp_ps(w, zero, _CMP_GT_OQ), _mm256_castsi256_ps(on));
            if (_mm256_movemask_ps(shining) != 0) {
                // The skin colour between references 1 and 2 at the reference's lightness.
                const __m256 rise = _mm256_sub_ps(_mm256_sub_ps(refL, SetF(10.0f)), SetF(step.skin[0][0]));
                const __m256 t =
                    span != 0.0f
                        ? Clamp(_mm256_div_ps(rise, SetF(span)), 0.0f, 1.0f)
                        : _mm256_and_ps(_mm256_cmp_ps(rise, zero, _CMP_GE_OQ), SetF(1.0f));
                const __m256 u = _mm256_sub_ps(SetF(1.0f), t);
                __m256 mix[3];
                for (int k = 0; k < 3; ++k)
                    mix[k] = _mm256_add_ps(_mm256_mul_ps(u, SetF(step.skin[0][k])), _mm256_mul_ps(t, SetF(step.skin[1][k])));
                const __m256 fy = _mm256_div_ps(_mm256_add_ps(mix[0], SetF(16.0f)), SetF(116.0f));
                const __m256 fx = _mm256_add_ps(fy, _mm256_div_ps(mix[1], SetF(500.0f)));
                const __m256 fz = _mm256_sub_ps(fy, _mm256_div_ps(mix[2], SetF(200.0f)));
                const __m256 y = _mm256_blendv_ps(_mm256_mul_ps(mix[0], SetF(0.00110706f)),
                                                  _mm256_mul_ps(_mm256_mul_ps(fy, fy), fy),
                                                  _mm256_cmp_ps(mix[0], SetF(8.0f), _CMP_GT_OQ));
                const __m256 xyz[3] = {InverseF(fx), y, InverseF(fz)};
                __m256 scaled[3];
                for (int k = 0; k < 3; ++k)
                    scaled[k] = Clamp(_mm256_mul_ps(xyz[k], SetF(lab.whiteScale[k])), 0.0f, 1.0f);
                const __m256 keep = _mm256_sub_ps(SetF(1.0f), w);
                for (int c = 0; c < 3; ++c) {
                    const __m256 l = Dot(scaled[0], scaled[1], scaled[2], lab.xyzToRgb[0][c], lab.xyzToRgb[1][c],
                                         lab.xyzToRgb[2][c]);
                    const __m256 moved = _mm256_add_ps(_mm256_mul_ps(colour[c], keep),
                                                       _mm256_mul_ps(_mm256_add_ps(Encoded(step.encode, l), detail[c]), w));
                    colour[c] = _mm256_blendv_ps(colour[c], moved, shining);
                }
            }
        }

        const __m256i which = Load(target + i);
        const __m256 first = _mm256_castsi256_ps(_mm256_cmpeq_epi32(which, _mm256_set1_epi32(1)));
        const __m256 second = _mm256_castsi256_ps(_mm256_cmpeq_epi32(which, _mm256_set1_epi32(2)));
        const __m256 lifting = _mm256_and_ps(_mm256_or_ps(first, second), _mm256_castsi256_ps(on));
        if (_mm256_movemask_ps(lifting) != 0) {
            const __m256 weight = _mm256_mul_ps(Floats(Load(targetMask + i)), SetF(step.darkCircles));
            const __m256 keep = _mm256_sub_ps(SetF(1.0f), weight);
            for (int c = 0; c < 3; ++c) {
                const __m256 goal = _mm256_blendv_ps(SetF(step.target[1][c]), SetF(step.target[0][c]), first);
                const __m256 moved =
                    _mm256_add_ps(_mm256_mul_ps(colour[c], keep), _mm256_mul_ps(_mm256_add_ps(goal, detail[c]), weight));
                colour[c] = _mm256_blendv_ps(colour[c], _mm256_max_ps(colour[c], moved), lifting);
            }
        }

        for (int c = 0; c < 3; ++c) {
            const __m256i v = _mm256_cvtps_epi32(_mm256_mul_ps(Clamp(colour[c], 0.0f, 1.0f), full));
            Store(out[c] + i, _mm256_blendv_epi8(Load(out[c] + i), v, on));
        }
    }
}

void PoresAVX2(const std::uint16_t* boost, const std::int32_t* pores, const std::uint32_t* level,
               const std::uint32_t* refRed, const std::uint32_t* refGreen, const std::uint32_t* refBlue,
               const std::uint32_t* refLuma, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
               std::size_t count)
{
    // The integer quotients are worked in double precision, where every product and sum is
    // exact (below 2^53) and the quotient, never nearer to the next whole number than 1/65535,
    // truncates to the integer one.
    std::uint32_t* const out[3] = {red, green, blue};
    const std::uint32_t* const refs[3] = {refRed, refGreen, refBlue};
    for (std::size_t i = 0; i < count; i += kLanes) {
        const __m256i amount = Load(pores + i);
        const __m256i r = Load(red + i), g = Load(green + i), b = Load(blue + i), m = Load(level + i);
        const __m256i luma = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(r, _mm256_set1_epi32(9798)),
                                              _mm256_mullo_epi32(g, _mm256_set1_epi32(19235))),
                             _mm256_add_epi32(_mm256_mullo_epi32(b, _mm256_set1_epi32(3735)), _mm256_set1_epi32(16384))),
            15);
        // Lanes with an amount whose luma is above their level (all values below 2^31).
        const __m256i moves = _mm256_and_si256(_mm256_cmpgt_epi32(luma, m),
                                               _mm256_cmpgt_epi32(amount, _mm256_setzero_si256()));
        if (_mm256_testz_si256(moves, moves))
            continue;
        const __m256i at = _mm256_and_si256(
            _mm256_min_epu32(_mm256_mullo_epi32(_mm256_sub_epi32(luma, m), _mm256_set1_epi32(6)), _mm256_set1_epi32(49151)),
            moves);
        const __m256i lift = _mm256_add_epi32(_mm256_mullo_epi32(amount, Gather16(boost, at)), _mm256_set1_epi32(500));
        const __m256d thousand = _mm256_set1_pd(1000.0), full = _mm256_set1_pd(65535.0);
        __m256d t[2], luma2[2], level2[2], keep[2];
        for (int h = 0; h < 2; ++h) {
            t[h] = Quotient(Doubles(lift, h), thousand);
            luma2[h] = Doubles(Load(refLuma + i), h);
            level2[h] = Doubles(m, h);
            keep[h] = _mm256_sub_pd(full, t[h]);
        }
        for (int c = 0; c < 3; ++c) {
            const __m256i sample = Load(out[c] + i), reference = Load(refs[c] + i);
            __m128i mixed[2];
            for (int h = 0; h < 2; ++h) {
                // The reference's colour at the level (0 without a reference luma), then the mix.
                const __m256d toward = _mm256_and_pd(
                    Quotient(_mm256_mul_pd(Doubles(reference, h), level2[h]), _mm256_max_pd(luma2[h], _mm256_set1_pd(1.0))),
                    _mm256_cmp_pd(luma2[h], _mm256_setzero_pd(), _CMP_NEQ_OQ));
                const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(t[h], toward), _mm256_mul_pd(keep[h], Doubles(sample, h))),
                                                  _mm256_set1_pd(32767.0));
                mixed[h] = _mm256_cvttpd_epi32(_mm256_min_pd(Quotient(sum, full), full));
            }
            const __m256i result = _mm256_set_m128i(mixed[1], mixed[0]);
            Store(out[c] + i, _mm256_blendv_epi8(sample, result, moves));
        }
    }
}

void ExpAVX2(const float* x, float* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += kLanes)
        _mm256_storeu_ps(out + i, Exp(_mm256_loadu_ps(x + i), 0xff));
}

void TowardCurveAVX2(const std::uint16_t* curve, const std::uint32_t* weight, std::uint32_t* red,
                     std::uint32_t* green, std::uint32_t* blue, std::size_t count)
{
    std::uint32_t* const channels[3] = {red, green, blue};
    for (std::size_t i = 0; i < count; i += kLanes) {
        const __m256i w = Load(weight + i);
        if (_mm256_testz_si256(w, w))
            continue;
        for (std::uint32_t* channel : channels) {
            const __m256i c = Load(channel + i);
            Store(channel + i, Mix16(w, Gather16(curve, c), c));
        }
    }
}

void LimitSaturationAVX2(const std::uint32_t* weight, const std::uint32_t* reference, std::uint32_t* saturation,
                         std::size_t count)
{
    for (std::size_t i = 0; i < count; i += kLanes) {
        const __m256i w = Load(weight + i), r = Load(reference + i), s = Load(saturation + i);
        // A weight of 0 gives the saturation back.
        const __m256i moves = _mm256_cmpgt_epi32(s, r);
        if (_mm256_testz_si256(moves, moves))
            continue;
        Store(saturation + i, _mm256_blendv_epi8(s, Mix16(w, r, s), moves));
    }
}

MORVANE_TARGET_END

} // namespace ImageProcess::pixel_ops
