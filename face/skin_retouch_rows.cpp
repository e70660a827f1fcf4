// The retouch rows in two forms: pixel by pixel, and eight pixels at a time with AVX2 (24 or 32
// samples, the per-pixel values spread over their samples by lane permutes). Both take the
// same integer steps. Divisions by constants run as multiplies: x / 100 for any 32-bit x is
// (x * 0x51EB851F) >> 37, x / 7710 for x below 2^29 is (x * 2281736193) >> 44, and x / 65535
// for x below 65535 * 65536 is (x + 1 + (x >> 16)) >> 16.
#include "face/skin_retouch_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

#include "face/skin_retouch_wide.h"
#include "foundation/pixel_sampling.h"
#include "foundation/target_isa.h"
#include "foundation/tile_runner.h"
#include "imageprocess/hsv_batch.h"

namespace ImageProcess {

namespace {

constexpr std::uint32_t kDark = 7710; // 30 on an 8-bit scale: below it the base leans on B4
constexpr int kBlock = 8;             // pixels a vector step

// ---- Pixel by pixel -----------------------------------------------------------------------------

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

// The rounded mean of a pixel's first three samples.
inline std::uint32_t PixelMean(const std::uint16_t* p)
{
    return (std::uint32_t{p[0]} + p[1] + p[2] + 1) / 3;
}

void SmoothPixels(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row, std::int32_t first, std::int32_t last)
{
    for (std::int32_t x = first; x < last; ++x) {
        const std::uint32_t E1 = row.e1[x], E2 = row.e2[x], E3 = row.e3[x];
        const std::uint32_t J = PixelMean(row.b4 + static_cast<std::ptrdiff_t>(x) * row.channels);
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
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * row.channels;
        const std::uint32_t mean = PixelMean(row.samples + at);
        const std::int32_t green = k.shadow != 0 || k.highlight != 0 ? row.base[at + 1] : 0;
        for (std::int32_t c = 0; c < row.channels; ++c) {
            std::uint16_t& sample = row.samples[at + c];
            std::uint32_t w = Contrast(k, sample, mean);
            if (k.shadow != 0)
                w = ToneCurve(k.shadowCurve, SkinShadowWeight(k, green), k.shadow, k.shadowFactor, true, w);
            if (k.highlight != 0)
                w = ToneCurve(k.highlightCurve, SkinHighlightWeight(k, green), k.highlight, k.highlightFactor, false,
                              w);
            const std::uint32_t b = c < 3 ? row.tone[x] : 0; // a fourth channel stays as it is
            sample = static_cast<std::uint16_t>(Div65535(sample * (65535 - b) + w * b + 32767));
        }
    }
}

// ---- Eight pixels at a time ---------------------------------------------------------------------

MORVANE_TARGET_BEGIN("avx2")

// The AVX2 lanes: eight 32-bit integers; masks are whole lanes of ones.
struct Avx2Lanes {
    using V = __m256i;
    using M = __m256i;
    static constexpr int kLanes = 8;
    static V Set(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V LoadInts(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void StoreInts(std::int32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V Load(const std::uint16_t* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static void Store(std::uint16_t* p, V v)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
    }
    static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    static V MinU(V a, V b) { return _mm256_min_epu32(a, b); }
    static V MaxU(V a, V b) { return _mm256_max_epu32(a, b); }
    static M CmpGeU(V a, V b) { return _mm256_cmpeq_epi32(_mm256_max_epu32(a, b), a); }
    static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V Mul(V a, V b) { return _mm256_mullo_epi32(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    template <int N>
    static V Srli(V v)
    {
        return _mm256_srli_epi32(v, N);
    }
    template <int N>
    static V Slli(V v)
    {
        return _mm256_slli_epi32(v, N);
    }
    // The sample at index at[l] of a block's sample vectors s[0 .. channels - 1], in lane l.
    static V PixelSample(const V* s, int channels, V at)
    {
        V sample = Permute(s[0], at); // the permute reads the low three bits of the index
        for (int v = 1; v < channels; ++v)
            sample = Select(CmpGt(at, Set(8 * v - 1)), Permute(s[v], at), sample);
        return sample;
    }
    // 65535 for each pixel of a block where any of its first three samples is flagged, else 0.
    // far[v] flags the samples of vector v; firstSample holds each pixel's first sample.
    static V PixelAny(const M* far, int channels, V firstSample)
    {
        std::uint32_t flags = 0; // bit s: sample s
        for (int v = 0; v < channels; ++v)
            flags |= static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(far[v]))) << (8 * v);
        const std::uint32_t any = flags | (flags >> 1) | (flags >> 2); // bit s: any of s .. s + 2
        return Mul(And(_mm256_srlv_epi32(Set(any), firstSample), Set(1)), Set(65535));
    }
    // (x * magic) >> shift per lane, shift at least 32.
    template <std::uint32_t Magic, int Shift>
    static V MulShift(V x)
    {
        const V magic = Set(Magic);
        const V even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), Shift);
        const V odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), Shift);
        return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
    }
    static V Abs(V v) { return _mm256_abs_epi32(v); }
    static bool Any(V v) { return _mm256_testz_si256(v, v) == 0; }
    static V SignOf(V q, V y) { return _mm256_sign_epi32(q, y); }
    static V MinI(V a, V b) { return _mm256_min_epi32(a, b); }
    static V MaxI(V a, V b) { return _mm256_max_epi32(a, b); }
    static M CmpGt(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    static M CmpEq(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V Select(M m, V ifTrue, V ifFalse) { return _mm256_blendv_epi8(ifFalse, ifTrue, m); }
    static V ZeroWhere(M m, V v) { return _mm256_andnot_si256(m, v); }
    static V Permute(V v, V index) { return _mm256_permutevar8x32_epi32(v, index); }
    // curve[w] for w in 0..65535 from a curve of 65537 samples: the lower half of the 32-bit
    // pair at w.
    static V LookUp(const std::uint16_t* curve, V w)
    {
        return And(_mm256_i32gather_epi32(reinterpret_cast<const int*>(curve), w, 2), Set(0xFFFF));
    }
};

} // namespace
} // namespace ImageProcess

#include "face/skin_retouch_kernel.h"

namespace ImageProcess {
namespace {

MORVANE_TARGET_END

// The pixels the AVX2 form takes: whole blocks, only for three or four channels.
std::int32_t VectorPixels(std::int32_t pixels, std::int32_t channels)
{
    if (!HasAVX2Batches() || (channels != 3 && channels != 4))
        return 0;
    return pixels / kBlock * kBlock;
}

// The pixels the AVX-512 form takes: whole blocks of 16, only for three or four channels.
std::int32_t WidePixels(std::int32_t pixels, std::int32_t channels)
{
    static const bool has = IsCPUFeatureSupported(0x400);
    if (!has || (channels != 3 && channels != 4))
        return 0;
    return pixels / kSkinWideBlock * kSkinWideBlock;
}

} // namespace

void SkinEdgeRows(const SKIN_EDGE_ROW& row)
{
    const bool vectors = std::max({row.thresholds[0], row.thresholds[1], row.thresholds[2]}) <= 65535;
    const std::int32_t wide = vectors ? WidePixels(row.pixels, row.channels) : 0;
    if (wide > 0)
        SkinEdgeBlocksAVX512(row, wide / kSkinWideBlock);
    const std::int32_t vector = wide + (vectors ? VectorPixels(row.pixels - wide, row.channels) : 0);
    if (vector > wide) {
        SKIN_EDGE_ROW rest = row;
        for (const std::uint16_t*& p : rest.blurs)
            p += static_cast<std::ptrdiff_t>(wide) * row.channels;
        for (std::uint16_t*& p : rest.masks)
            p += wide;
        RetouchLanes<Avx2Lanes>::Edges(rest, (vector - wide) / kBlock);
    }
    for (int k = 0; k < 3; ++k)
        EdgePixels(row.blurs[k], row.blurs[k + 1], row.masks[k], vector, row.pixels, row.channels, row.thresholds[k]);
}

void SkinSmoothRow(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row)
{
    const std::int32_t wide = WidePixels(row.pixels, row.channels);
    if (wide > 0)
        SkinSmoothBlocksAVX512(k, row, wide / kSkinWideBlock);
    const std::int32_t vector = wide + VectorPixels(row.pixels - wide, row.channels);
    if (vector > wide) {
        SKIN_SMOOTH_ROW rest = row;
        const std::ptrdiff_t samples = static_cast<std::ptrdiff_t>(wide) * row.channels;
        for (const std::uint16_t** p : {&rest.source, &rest.b1, &rest.b2, &rest.b3, &rest.b4})
            *p += samples;
        for (const std::uint16_t** p : {&rest.e1, &rest.e2, &rest.e3, &rest.amount})
            *p += wide;
        rest.out += samples;
        rest.base += samples;
        RetouchLanes<Avx2Lanes>::Smooth(k, rest, (vector - wide) / kBlock);
    }
    SmoothPixels(k, row, vector, row.pixels);
}

void SkinToneRow(const SKIN_TONE_CONSTANTS& k, const SKIN_TONE_ROW& row)
{
    const std::int32_t wide = WidePixels(row.pixels, row.channels);
    if (wide > 0)
        SkinToneBlocksAVX512(k, row, wide / kSkinWideBlock);
    const std::int32_t vector = wide + VectorPixels(row.pixels - wide, row.channels);
    if (vector > wide) {
        SKIN_TONE_ROW rest = row;
        rest.samples += static_cast<std::ptrdiff_t>(wide) * row.channels;
        rest.base += static_cast<std::ptrdiff_t>(wide) * row.channels;
        rest.tone += wide;
        RetouchLanes<Avx2Lanes>::Tone(k, rest, (vector - wide) / kBlock);
    }
    TonePixels(k, row, vector, row.pixels);
}

} // namespace ImageProcess
