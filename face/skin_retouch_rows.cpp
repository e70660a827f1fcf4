// The retouch rows in two forms: pixel by pixel, and eight pixels at a time with AVX2 (24 or 32
// samples, the per-pixel values spread over their samples by lane permutes). Both take the
// same integer steps. Divisions by constants run as multiplies: x / 100 for any 32-bit x is
// (x * 0x51EB851F) >> 37, x / 7710 for x below 2^29 is (x * 2281736193) >> 44, and x / 65535
// for x below 65535 * 65536 is (x + 1 + (x >> 16)) >> 16.
#include "face/skin_retouch_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

#include "imageprocess/hsv_batch.h"

namespace ImageProcess {

namespace {

constexpr std::uint32_t kDark = 7710; // 30 on an 8-bit scale: below it the base leans on B4
constexpr int kBlock = 8;             // pixels a vector step

// ---- Pixel by pixel -----------------------------------------------------------------------------

inline std::uint32_t Div65535(std::uint32_t x) { return (x + 1 + (x >> 16)) >> 16; }

void EdgePixels(const std::uint16_t* __restrict p, const std::uint16_t* __restrict q, std::uint16_t* __restrict out,
                std::int32_t first, std::int32_t last, std::int32_t channels, std::uint32_t threshold)
{
    for (std::int32_t x = first; x < last; ++x) {
        const std::uint16_t* a = p + static_cast<std::ptrdiff_t>(x) * channels;
        const std::uint16_t* b = q + static_cast<std::ptrdiff_t>(x) * channels;
        std::uint32_t edge = 0;
        for (int c = 0; c < 3; ++c) {
            // Rounded quotient >= T is (max - min) 65535 + min / 2 >= T min: no division.
            const std::uint32_t mn = std::min(a[c], b[c]);
            const std::uint32_t mx = std::min<std::uint32_t>(std::max(a[c], b[c]), 2 * mn);
            const bool far = (mx - mn) * 65535u + (mn >> 1) >= threshold * mn;
            edge |= static_cast<std::uint32_t>(mn == 0) | static_cast<std::uint32_t>(far);
        }
        out[x] = static_cast<std::uint16_t>(edge * 65535u);
    }
}

// One detail band d, added with gain low + high percent: the part up to 100 % (low) fades out
// on edges, the excess above 100 % (high) does not. Divisions truncate as the signed fixed
// point always has; the edge fade is done on the magnitude so that it stays in 32 bits.
inline std::int32_t AddBand(std::int32_t low, std::int32_t high, std::int32_t d, std::uint32_t edge)
{
    const std::int32_t first = (low * d + 50) / 100;
    const std::uint32_t m = static_cast<std::uint32_t>(first < 0 ? -first : first) * (65535u - edge);
    std::int32_t add;
    if (first >= 0)
        add = static_cast<std::int32_t>(Div65535(m + 32767u));
    else
        add = m > 32767u ? -static_cast<std::int32_t>(Div65535(m - 32767u)) : 0;
    return add + (high * d + 50) / 100;
}

void SmoothPixels(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row, std::int32_t first, std::int32_t last)
{
    for (std::int32_t x = first; x < last; ++x) {
        const std::uint32_t E1 = row.e1[x], E2 = row.e2[x], E3 = row.e3[x], J = row.dark[x];
        for (std::int32_t c = 0; c < row.channels; ++c) {
            const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(x) * row.channels + c;
            const std::uint32_t A = c < 3 ? row.amount[x] : 0; // a fourth channel stays the source's
            const std::uint32_t B1 = row.b1[i], B2 = row.b2[i], B3 = row.b3[i], B4 = row.b4[i], S = row.source[i];
            const std::uint32_t t1 = Div65535(B1 * (65535u - E1) + B2 * E1 + 32767u);
            const std::uint32_t t2 = Div65535(t1 * (65535u - E2) + B3 * E2 + 32767u);
            const std::uint32_t xv = Div65535(t2 * (65535u - E3) + B4 * E3 + 32767u);
            const std::uint32_t base = J >= kDark ? xv : (xv * J + B4 * (kDark - J) + 3855u) / kDark;
            std::int32_t u = static_cast<std::int32_t>(base);
            u += AddBand(k.coarseLow, k.coarseHigh, static_cast<std::int32_t>(B2) - static_cast<std::int32_t>(B1), E1);
            u += AddBand(k.mediumLow, k.mediumHigh, static_cast<std::int32_t>(B4) - static_cast<std::int32_t>(B3), E3);
            u += (k.fine * (static_cast<std::int32_t>(S) - static_cast<std::int32_t>(B4)) + 50) / 100;
            const auto v = static_cast<std::uint32_t>(std::clamp(u, 0, 65535));
            const std::uint32_t r = Div65535(v * k.smoothing + S * (65535u - k.smoothing) + 32767u);
            row.out[i] = static_cast<std::uint16_t>(Div65535(r * A + S * (65535u - A) + 32767u));
            row.base[i] = static_cast<std::uint16_t>(base);
        }
    }
}

// Contrast around the pixel's mean m.
inline std::uint32_t Contrast(const SKIN_TONE_CONSTANTS& k, std::uint32_t v, std::uint32_t m)
{
    if (k.contrast == 0)
        return v;
    const std::uint32_t o = m < 32768 ? (v * m + 16384) >> 15 : 65535 - (((65535 - v) * (65535 - m) + 16384) >> 15);
    const auto amount = static_cast<std::uint32_t>(std::abs(k.contrast));
    const auto factor = static_cast<std::uint32_t>(k.contrastFactor);
    if (k.contrast > 0)
        return (o * amount + v * factor + 50) / 100;
    const auto away = 2 * static_cast<std::int32_t>(v) - static_cast<std::int32_t>(o); // may be below 0
    const std::int32_t t = static_cast<std::int32_t>(v * factor) + static_cast<std::int32_t>(amount) * away + 100;
    return static_cast<std::uint32_t>(std::clamp(t / 200, 0, 65535));
}

// One tone curve, blended in by the pixel's weight, then mixed with w by the slider: raising
// is (t a + w f + r) / d, lowering (w f + t a + r') / d'; the shadow and highlight steps
// differ only in where the slider's rounding falls.
inline std::uint32_t ToneCurve(const std::uint16_t* curve, std::uint32_t weight, std::int32_t amount,
                               std::int32_t factor, bool shadowRounding, std::uint32_t w)
{
    const auto a = static_cast<std::uint32_t>(std::abs(amount));
    const auto f = static_cast<std::uint32_t>(factor);
    const std::uint32_t blend = Div65535(std::uint32_t{curve[w]} * weight + w * (65535u - weight) + 32767);
    const bool hundredths = (amount > 0) != shadowRounding;
    return hundredths ? (blend * a + w * f + 50) / 100 : (blend * a + w * f + 100) / 200;
}

void TonePixels(const SKIN_TONE_CONSTANTS& k, const SKIN_TONE_ROW& row, std::int32_t first, std::int32_t last)
{
    for (std::int32_t x = first; x < last; ++x) {
        for (std::int32_t c = 0; c < row.channels; ++c) {
            std::uint16_t& sample = row.samples[static_cast<std::ptrdiff_t>(x) * row.channels + c];
            std::uint32_t w = Contrast(k, sample, row.mean[x]);
            if (k.shadow != 0)
                w = ToneCurve(k.shadowCurve, row.shadowWeight[x], k.shadow, k.shadowFactor, true, w);
            if (k.highlight != 0)
                w = ToneCurve(k.highlightCurve, row.highlightWeight[x], k.highlight, k.highlightFactor, false, w);
            const std::uint32_t b = c < 3 ? row.tone[x] : 0; // a fourth channel stays as it is
            sample = static_cast<std::uint16_t>(Div65535(sample * (65535 - b) + w * b + 32767));
        }
    }
}

// ---- Eight pixels at a time ---------------------------------------------------------------------

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

inline __m256i Load8(const std::uint16_t* p)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

inline void Store8(std::uint16_t* p, __m256i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

inline __m256i Set(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
inline __m256i Mul(__m256i a, __m256i b) { return _mm256_mullo_epi32(a, b); }
inline __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }

inline __m256i Div65535V(__m256i x)
{
    return _mm256_srli_epi32(Add(Add(x, Set(1)), _mm256_srli_epi32(x, 16)), 16);
}

// (x * magic) >> shift per 32-bit lane, shift at least 32.
template <std::uint32_t Magic, int Shift>
inline __m256i MulShift(__m256i x)
{
    const __m256i magic = Set(Magic);
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), Shift);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), Shift);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

inline __m256i Div100V(__m256i x) { return MulShift<0x51EB851Fu, 37>(x); }

// Signed division by 100, truncated towards 0.
inline __m256i SignedDiv100V(__m256i y) { return _mm256_sign_epi32(Div100V(_mm256_abs_epi32(y)), y); }

// Where the lanes of a sample vector take their pixel: three or four samples a pixel.
inline __m256i Spread(__m256i pixels, int channels, int vector)
{
    static const std::int32_t three[3][8] = {{0, 0, 0, 1, 1, 1, 2, 2}, {2, 3, 3, 3, 4, 4, 4, 5}, {5, 5, 6, 6, 6, 7, 7, 7}};
    const __m256i index = channels == 3 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(three[vector]))
                                        : _mm256_setr_epi32(2 * vector, 2 * vector, 2 * vector, 2 * vector,
                                                            2 * vector + 1, 2 * vector + 1, 2 * vector + 1,
                                                            2 * vector + 1);
    return _mm256_permutevar8x32_epi32(pixels, index);
}

// The lanes of the first three channels (all of them for three-channel pixels).
inline __m256i ColourLanes(int channels)
{
    return channels == 3 ? Set(0xFFFFFFFFu) : _mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0);
}

void EdgeBlocks(const std::uint16_t* p, const std::uint16_t* q, std::uint16_t* out, std::int32_t blocks,
                std::int32_t channels, std::uint32_t threshold)
{
    const __m256i t = Set(threshold);
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(block) * kBlock * channels;
        std::uint32_t flags = 0;
        for (int v = 0; v < channels; ++v) {
            const __m256i a = Load8(p + at + 8 * v), b = Load8(q + at + 8 * v);
            const __m256i mn = _mm256_min_epu32(a, b);
            const __m256i mx = _mm256_min_epu32(_mm256_max_epu32(a, b), Add(mn, mn));
            const __m256i lhs = Add(Mul(Sub(mx, mn), Set(65535)), _mm256_srli_epi32(mn, 1));
            const __m256i far = _mm256_cmpeq_epi32(_mm256_max_epu32(lhs, Mul(t, mn)), lhs);
            const __m256i edge = _mm256_or_si256(far, _mm256_cmpeq_epi32(mn, _mm256_setzero_si256()));
            flags |= static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(edge))) << (8 * v);
        }
        const std::uint32_t any = flags | (flags >> 1) | (flags >> 2); // bit c k: any of c k .. c k + 2
        std::uint16_t* o = out + static_cast<std::ptrdiff_t>(block) * kBlock;
        for (int x = 0; x < kBlock; ++x)
            o[x] = static_cast<std::uint16_t>(((any >> (channels * x)) & 1u) * 65535u);
    }
}

inline __m256i AddBandV(std::int32_t low, std::int32_t high, __m256i d, __m256i edge)
{
    const __m256i first = SignedDiv100V(Add(Mul(Set(static_cast<std::uint32_t>(low)), d), Set(50)));
    const __m256i m = Mul(_mm256_abs_epi32(first), Sub(Set(65535), edge));
    const __m256i raised = Div65535V(Add(m, Set(32767)));
    const __m256i small = _mm256_cmpeq_epi32(_mm256_srli_epi32(m, 15), _mm256_setzero_si256()); // m <= 32767
    const __m256i lowered = _mm256_andnot_si256(small, Sub(_mm256_setzero_si256(), Div65535V(Sub(m, Set(32767)))));
    __m256i add = _mm256_blendv_epi8(raised, lowered, _mm256_cmpgt_epi32(_mm256_setzero_si256(), first));
    if (high != 0)
        add = Add(add, SignedDiv100V(Add(Mul(Set(static_cast<std::uint32_t>(high)), d), Set(50))));
    return add;
}

void SmoothBlocks(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row, std::int32_t blocks)
{
    const int channels = row.channels;
    const __m256i colour = ColourLanes(channels);
    const __m256i smoothing = Set(k.smoothing), keep = Set(65535u - k.smoothing);
    const __m256i full = Set(65535), half = Set(32767), dark = Set(kDark);
    const __m256i fine = Set(static_cast<std::uint32_t>(k.fine));
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::ptrdiff_t px = static_cast<std::ptrdiff_t>(block) * kBlock;
        const __m256i e1 = Load8(row.e1 + px), e2 = Load8(row.e2 + px), e3 = Load8(row.e3 + px);
        const __m256i j = Load8(row.dark + px), a = Load8(row.amount + px);
        for (int v = 0; v < channels; ++v) {
            const std::ptrdiff_t i = px * channels + 8 * v;
            const __m256i E1 = Spread(e1, channels, v), E2 = Spread(e2, channels, v), E3 = Spread(e3, channels, v);
            const __m256i J = Spread(j, channels, v);
            const __m256i A = _mm256_and_si256(Spread(a, channels, v), colour);
            const __m256i B1 = Load8(row.b1 + i), B2 = Load8(row.b2 + i), B3 = Load8(row.b3 + i);
            const __m256i B4 = Load8(row.b4 + i), S = Load8(row.source + i);
            const __m256i t1 = Div65535V(Add(Add(Mul(B1, Sub(full, E1)), Mul(B2, E1)), half));
            const __m256i t2 = Div65535V(Add(Add(Mul(t1, Sub(full, E2)), Mul(B3, E2)), half));
            const __m256i xv = Div65535V(Add(Add(Mul(t2, Sub(full, E3)), Mul(B4, E3)), half));
            const __m256i lit = _mm256_cmpgt_epi32(J, Sub(dark, Set(1))); // J >= kDark
            const __m256i dim = _mm256_min_epi32(J, dark);
            const __m256i leaned =
                MulShift<2281736193u, 44>(Add(Add(Mul(xv, dim), Mul(B4, Sub(dark, dim))), Set(3855)));
            const __m256i base = _mm256_blendv_epi8(leaned, xv, lit);
            __m256i u = Add(base, AddBandV(k.coarseLow, k.coarseHigh, Sub(B2, B1), E1));
            u = Add(u, AddBandV(k.mediumLow, k.mediumHigh, Sub(B4, B3), E3));
            u = Add(u, SignedDiv100V(Add(Mul(fine, Sub(S, B4)), Set(50))));
            const __m256i clamped = _mm256_min_epi32(_mm256_max_epi32(u, _mm256_setzero_si256()), full);
            const __m256i r = Div65535V(Add(Add(Mul(clamped, smoothing), Mul(S, keep)), half));
            Store8(row.out + i, Div65535V(Add(Add(Mul(r, A), Mul(S, Sub(full, A))), half)));
            Store8(row.base + i, base);
        }
    }
}

// curve[w] for w in 0..65535, reading only inside the curve: the 32-bit pair at w - 1 (at 0
// for w = 0) holds curve[w] in its upper half (in its lower half for w = 0).
inline __m256i LookUp(const std::uint16_t* curve, __m256i w)
{
    const __m256i zero = _mm256_cmpeq_epi32(w, _mm256_setzero_si256());
    const __m256i at = _mm256_max_epi32(Sub(w, Set(1)), _mm256_setzero_si256());
    const __m256i pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(curve), at, 2);
    return _mm256_blendv_epi8(_mm256_srli_epi32(pair, 16), _mm256_and_si256(pair, Set(0xFFFF)), zero);
}

inline __m256i ToneCurveV(const std::uint16_t* curve, __m256i weight, std::int32_t amount, std::int32_t factor,
                          bool shadowRounding, __m256i w)
{
    const __m256i a = Set(static_cast<std::uint32_t>(std::abs(amount)));
    const __m256i f = Set(static_cast<std::uint32_t>(factor));
    const __m256i blend = Div65535V(Add(Add(Mul(LookUp(curve, w), weight), Mul(w, Sub(Set(65535), weight))), Set(32767)));
    const __m256i sum = Add(Mul(blend, a), Mul(w, f));
    const bool hundredths = (amount > 0) != shadowRounding;
    return hundredths ? Div100V(Add(sum, Set(50))) : Div100V(_mm256_srli_epi32(Add(sum, Set(100)), 1));
}

inline __m256i ContrastV(const SKIN_TONE_CONSTANTS& k, __m256i v, __m256i m)
{
    if (k.contrast == 0)
        return v;
    const __m256i full = Set(65535);
    const __m256i darker = _mm256_srli_epi32(Add(Mul(v, m), Set(16384)), 15);
    const __m256i lighter = Sub(full, _mm256_srli_epi32(Add(Mul(Sub(full, v), Sub(full, m)), Set(16384)), 15));
    const __m256i o = _mm256_blendv_epi8(lighter, darker, _mm256_cmpgt_epi32(Set(32768), m));
    const __m256i amount = Set(static_cast<std::uint32_t>(std::abs(k.contrast)));
    const __m256i factor = Set(static_cast<std::uint32_t>(k.contrastFactor));
    if (k.contrast > 0)
        return Div100V(Add(Add(Mul(o, amount), Mul(v, factor)), Set(50)));
    const __m256i t = Add(Add(Mul(v, factor), Mul(amount, Sub(Add(v, v), o))), Set(100));
    const __m256i w = _mm256_min_epi32(Div100V(_mm256_srli_epi32(t, 1)), full);
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), t), w); // below 0: 0
}

void ToneBlocks(const SKIN_TONE_CONSTANTS& k, const SKIN_TONE_ROW& row, std::int32_t blocks)
{
    const int channels = row.channels;
    const __m256i colour = ColourLanes(channels);
    const __m256i full = Set(65535);
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::ptrdiff_t px = static_cast<std::ptrdiff_t>(block) * kBlock;
        const __m256i tone = Load8(row.tone + px), mean = Load8(row.mean + px);
        const __m256i shadowWeight = k.shadow != 0 ? Load8(row.shadowWeight + px) : _mm256_setzero_si256();
        const __m256i highlightWeight = k.highlight != 0 ? Load8(row.highlightWeight + px) : _mm256_setzero_si256();
        for (int v = 0; v < channels; ++v) {
            std::uint16_t* s = row.samples + px * channels + 8 * v;
            const __m256i p = Load8(s);
            __m256i w = ContrastV(k, p, Spread(mean, channels, v));
            if (k.shadow != 0)
                w = ToneCurveV(k.shadowCurve, Spread(shadowWeight, channels, v), k.shadow, k.shadowFactor, true, w);
            if (k.highlight != 0)
                w = ToneCurveV(k.highlightCurve, Spread(highlightWeight, channels, v), k.highlight,
                               k.highlightFactor, false, w);
            const __m256i b = _mm256_and_si256(Spread(tone, channels, v), colour);
            Store8(s, Div65535V(Add(Add(Mul(p, Sub(full, b)), Mul(w, b)), Set(32767))));
        }
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The pixels the vector form takes: whole blocks, only for three or four channels.
std::int32_t VectorPixels(std::int32_t pixels, std::int32_t channels)
{
    if (!HasAVX2Batches() || (channels != 3 && channels != 4))
        return 0;
    return pixels / kBlock * kBlock;
}

} // namespace

void SkinEdgeRow(const std::uint16_t* p, const std::uint16_t* q, std::uint16_t* out, std::int32_t pixels,
                 std::int32_t channels, std::uint32_t threshold)
{
    const std::int32_t vector = VectorPixels(pixels, channels);
    if (vector > 0)
        EdgeBlocks(p, q, out, vector / kBlock, channels, threshold);
    EdgePixels(p, q, out, vector, pixels, channels, threshold);
}

void SkinPixelMeans(const std::uint16_t* samples, std::uint16_t* means, std::int32_t pixels, std::int32_t channels)
{
    for (std::int32_t x = 0; x < pixels; ++x) {
        const std::uint16_t* p = samples + static_cast<std::ptrdiff_t>(x) * channels;
        means[x] = static_cast<std::uint16_t>((std::uint32_t{p[0]} + p[1] + p[2] + 1) / 3);
    }
}

void SkinSmoothRow(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row)
{
    const std::int32_t vector = VectorPixels(row.pixels, row.channels);
    if (vector > 0)
        SmoothBlocks(k, row, vector / kBlock);
    SmoothPixels(k, row, vector, row.pixels);
}

void SkinToneRow(const SKIN_TONE_CONSTANTS& k, const SKIN_TONE_ROW& row)
{
    const std::int32_t vector = VectorPixels(row.pixels, row.channels);
    if (vector > 0)
        ToneBlocks(k, row, vector / kBlock);
    TonePixels(k, row, vector, row.pixels);
}

} // namespace ImageProcess
