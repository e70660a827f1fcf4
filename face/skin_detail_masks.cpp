#include "face/skin_detail_masks.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "face/skin_lab.h"
#include "foundation/target_isa.h"
#include "imageprocess/hsv_batch.h"

namespace skindetail {
namespace {

// Red, green, blue of a blue-green-red pixel on the 16-bit scale (8-bit samples times 257).
template <typename T>
inline void ReadRGB(const T* p, std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue)
{
    constexpr std::uint32_t widen = sizeof(T) == 2 ? 1u : 257u;
    blue = p[0] * widen;
    green = p[1] * widen;
    red = p[2] * widen;
}

// The quotients below divide numerators under 2^33 in double precision, which truncates to
// the integer quotient and costs far less than a 64-bit division.
inline std::int64_t Quotient(double numerator, double divisor)
{
    return static_cast<std::int64_t>(numerator / divisor);
}

// Signed hue (reds around 0) of a colour as ImageProcess::RGBToHue16 gives it; 0 for a grey.
inline std::int64_t SignedHue(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    const std::uint32_t mx = std::max({red, green, blue}), delta = mx - std::min({red, green, blue});
    if (delta == 0)
        return 0;
    const double sixDelta = 6.0 * delta, half = 3.0 * delta;
    const auto q = [&](std::uint32_t n) { return Quotient(static_cast<double>(n * 65535u) + half, sixDelta); };
    std::int64_t hue;
    if (mx == red)
        hue = green >= blue ? q(green - blue) : (65536 - q(blue - green)) % 65536;
    else if (mx == green)
        hue = blue >= red ? 21845 + q(blue - red) : 21845 - q(red - blue);
    else
        hue = red >= green ? 43691 + q(red - green) : 43691 - q(green - red);
    hue %= 65536;
    return hue >= 32768 ? hue - 65536 : hue;
}

// Saturation of a colour; 0 for a grey.
inline std::int64_t Saturation(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    const std::uint32_t mx = std::max({red, green, blue}), delta = mx - std::min({red, green, blue});
    return delta == 0 ? 0 : Quotient((mx >> 1) + static_cast<double>(delta) * 65535.0, mx);
}

// Masks A and B, and C cleared, without a branch (see ContrastMasks16).
template <typename T, int C>
void ContrastMasks(const T* sharp, const T* coarse, const T* fine, const std::uint16_t* inside, std::int32_t from,
                   std::int32_t to, std::uint16_t* rowA, std::uint16_t* rowB, std::uint16_t* rowC)
{
    const auto luma = [](const T* p) {
        std::uint32_t r, g, bl;
        ReadRGB(p, r, g, bl);
        return static_cast<std::int32_t>(ImageProcess::Luma16(r, g, bl));
    };
    for (std::int32_t x = from; x < to; ++x) {
        const std::int32_t Y = luma(sharp + x * C), Yc = luma(coarse + x * C), Yf = luma(fine + x * C);
        const bool in = inside[x] != 0;
        // Darker than the coarse blur: mask A doubles the gap; only such pixels can be
        // reddish dark spots.
        rowA[x] = static_cast<std::uint16_t>(in && Yc > Y ? std::min(2 * (Yc - Y), 65535) : 0);
        // A spot at least a thirtieth darker than the fine blur is wholly in mask B.
        rowB[x] = static_cast<std::uint16_t>(in && Y < Yf && (Yf - Y) * 30 >= Yf ? 65535 : 0);
        rowC[x] = 0;
    }
}

template <typename T, int C>
void ReddishDarknessAt(const T* sharp, const T* coarse, const std::int32_t* pixels, std::int32_t count,
                       std::uint16_t* rowC)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t x = pixels[i];
        std::uint32_t r, g, bl, rc, gc, bc;
        ReadRGB(sharp + x * C, r, g, bl);
        ReadRGB(coarse + x * C, rc, gc, bc);
        const std::int64_t Y = ImageProcess::Luma16(r, g, bl), Yc = ImageProcess::Luma16(rc, gc, bc);
        rowC[x] = ReddishDarkness(r, g, bl, Y, rc, gc, bc, Yc);
    }
}

MORVANE_TARGET_BEGIN("avx2")

// Eight 16-bit blue-green-red pixels (24 samples) as three rows of eight 32-bit lanes.
inline void LoadPixels8(const std::uint16_t* p, __m256i& blue, __m256i& green, __m256i& red)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    // Channel k of pixel j is sample 3 j + k: the bytes of each channel's samples from each
    // of the three loads, the other lanes zero.
    const auto pick = [&](__m128i ma, __m128i mb, __m128i mc) {
        return _mm256_cvtepu16_epi32(
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ma), _mm_shuffle_epi8(b, mb)), _mm_shuffle_epi8(c, mc)));
    };
    constexpr char z = static_cast<char>(0x80);
    blue = pick(_mm_setr_epi8(0, 1, 6, 7, 12, 13, z, z, z, z, z, z, z, z, z, z),
                _mm_setr_epi8(z, z, z, z, z, z, 2, 3, 8, 9, 14, 15, z, z, z, z),
                _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, 4, 5, 10, 11));
    green = pick(_mm_setr_epi8(2, 3, 8, 9, 14, 15, z, z, z, z, z, z, z, z, z, z),
                 _mm_setr_epi8(z, z, z, z, z, z, 4, 5, 10, 11, z, z, z, z, z, z),
                 _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 0, 1, 6, 7, 12, 13));
    red = pick(_mm_setr_epi8(4, 5, 10, 11, z, z, z, z, z, z, z, z, z, z, z, z),
               _mm_setr_epi8(z, z, z, z, 0, 1, 6, 7, 12, 13, z, z, z, z, z, z),
               _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 2, 3, 8, 9, 14, 15));
}

// Luma16 of eight pixels.
inline __m256i Luma8(const std::uint16_t* p)
{
    __m256i blue, green, red;
    LoadPixels8(p, blue, green, red);
    const __m256i sum = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(blue, _mm256_set1_epi32(3735)), _mm256_mullo_epi32(green, _mm256_set1_epi32(19235))),
        _mm256_add_epi32(_mm256_mullo_epi32(red, _mm256_set1_epi32(9798)), _mm256_set1_epi32(16384)));
    return _mm256_srli_epi32(sum, 15);
}

// Eight 32-bit lanes (each within 0..65535) as eight 16-bit samples in order.
inline __m128i Narrow8(__m256i v)
{
    return _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// Whole numbers in double lanes: the truncated quotient, which is the integer one for the
// non-negative numerators below 2^33 and small divisors met here.
inline __m256d Truncated(__m256d numerator, __m256d divisor)
{
    return _mm256_round_pd(_mm256_div_pd(numerator, divisor), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

inline __m256d Select(__m256d mask, __m256d yes, __m256d no) { return _mm256_blendv_pd(no, yes, mask); }

// SignedHue of four colours in double lanes.
inline __m256d SignedHue4(__m256d red, __m256d green, __m256d blue)
{
    const __m256d mx = _mm256_max_pd(_mm256_max_pd(red, green), blue);
    const __m256d delta = _mm256_sub_pd(mx, _mm256_min_pd(_mm256_min_pd(red, green), blue));
    const __m256d isRed = _mm256_cmp_pd(mx, red, _CMP_EQ_OQ);
    const __m256d isGreen = _mm256_andnot_pd(isRed, _mm256_cmp_pd(mx, green, _CMP_EQ_OQ));
    // Red largest: green - blue from 0 (65536 going down); green: blue - red from 21845;
    // blue: red - green from 43691.
    const __m256d difference =
        Select(isRed, _mm256_sub_pd(green, blue), Select(isGreen, _mm256_sub_pd(blue, red), _mm256_sub_pd(red, green)));
    const __m256d up = Select(isRed, _mm256_setzero_pd(), Select(isGreen, _mm256_set1_pd(21845), _mm256_set1_pd(43691)));
    const __m256d down =
        Select(isRed, _mm256_set1_pd(65536), Select(isGreen, _mm256_set1_pd(21845), _mm256_set1_pd(43691)));
    const __m256d n = _mm256_andnot_pd(_mm256_set1_pd(-0.0), difference);
    const __m256d grey = _mm256_cmp_pd(delta, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d sixDelta = Select(grey, _mm256_set1_pd(1), _mm256_mul_pd(delta, _mm256_set1_pd(6)));
    const __m256d q =
        Truncated(_mm256_add_pd(_mm256_mul_pd(n, _mm256_set1_pd(65535)), _mm256_mul_pd(delta, _mm256_set1_pd(3))), sixDelta);
    __m256d hue = Select(_mm256_cmp_pd(difference, _mm256_setzero_pd(), _CMP_GE_OQ), _mm256_add_pd(up, q),
                         _mm256_sub_pd(down, q));
    hue = Select(_mm256_cmp_pd(hue, _mm256_set1_pd(65536), _CMP_EQ_OQ), _mm256_setzero_pd(), hue);
    hue = Select(_mm256_cmp_pd(hue, _mm256_set1_pd(32768), _CMP_GE_OQ), _mm256_sub_pd(hue, _mm256_set1_pd(65536)), hue);
    return _mm256_andnot_pd(grey, hue);
}

// Saturation of four colours in double lanes.
inline __m256d Saturation4(__m256d red, __m256d green, __m256d blue)
{
    const __m256d mx = _mm256_max_pd(_mm256_max_pd(red, green), blue);
    const __m256d delta = _mm256_sub_pd(mx, _mm256_min_pd(_mm256_min_pd(red, green), blue));
    const __m256d grey = _mm256_cmp_pd(delta, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d half = _mm256_floor_pd(_mm256_mul_pd(mx, _mm256_set1_pd(0.5)));
    const __m256d s = Truncated(_mm256_add_pd(half, _mm256_mul_pd(delta, _mm256_set1_pd(65535))),
                                _mm256_max_pd(mx, _mm256_set1_pd(1)));
    return _mm256_andnot_pd(grey, s);
}

// (min(n, cap) × 65535 + cap / 2) / cap, the scalar form's scaling of a gap to 0..65535.
inline __m256d Scaled(__m256d n, double cap)
{
    return Truncated(_mm256_add_pd(_mm256_mul_pd(_mm256_min_pd(n, _mm256_set1_pd(cap)), _mm256_set1_pd(65535)),
                                   _mm256_set1_pd(std::floor(cap / 2))),
                     _mm256_set1_pd(cap));
}

// The listed four 16-bit blue-green-red pixels as channels in double lanes, gathered in
// registers (lanes assembled through memory would wait on their stores).
inline void LoadPixels4(const std::uint16_t* row, const std::int32_t* at, __m256d& blue, __m256d& green, __m256d& red)
{
    __m128i p[4];
    for (int k = 0; k < 4; ++k) {
        const std::uint16_t* pixel = row + 3 * at[k];
        std::int32_t blueGreen;
        std::memcpy(&blueGreen, pixel, 4);
        p[k] = _mm_insert_epi16(_mm_cvtsi32_si128(blueGreen), pixel[2], 2);
    }
    // b0 b1 g0 g1 r0 r1 . . and b2 b3 g2 g3 r2 r3 . ., then b0-3 g0-3 and r0-3.
    const __m128i low = _mm_unpacklo_epi16(p[0], p[1]), high = _mm_unpacklo_epi16(p[2], p[3]);
    const __m128i blueGreen = _mm_unpacklo_epi32(low, high), reds = _mm_unpackhi_epi32(low, high);
    blue = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(blueGreen));
    green = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_srli_si128(blueGreen, 8)));
    red = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(reds));
}

// Luma16 of four colours in double lanes (exact: every sum is a whole number below 2^31).
inline __m256d Luma4(__m256d blue, __m256d green, __m256d red)
{
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(blue, _mm256_set1_pd(3735)),
                                                    _mm256_mul_pd(green, _mm256_set1_pd(19235))),
                                      _mm256_add_pd(_mm256_mul_pd(red, _mm256_set1_pd(9798)), _mm256_set1_pd(16384)));
    return _mm256_floor_pd(_mm256_mul_pd(sum, _mm256_set1_pd(0x1p-15)));
}

// ReddishDarkness of four pixels, every step on all four and the tests applied at the end.
__m128i ReddishDarkness4(__m256d r, __m256d g, __m256d bl, __m256d Y, __m256d rc, __m256d gc, __m256d bc, __m256d Yc)
{
    const __m256d h = SignedHue4(r, g, bl), hc = SignedHue4(rc, gc, bc);
    __m256d none = _mm256_or_pd(_mm256_cmp_pd(h, _mm256_set1_pd(7282), _CMP_GE_OQ), _mm256_cmp_pd(h, hc, _CMP_GE_OQ));
    __m256d q = Scaled(_mm256_sub_pd(hc, h), 728);
    q = Truncated(_mm256_add_pd(_mm256_mul_pd(q, q), _mm256_set1_pd(32767)), _mm256_set1_pd(65535));
    const __m256d wh = Scaled(_mm256_sub_pd(_mm256_set1_pd(7282), h), 1820);
    const __m256d weight = _mm256_add_pd(_mm256_mul_pd(q, wh), _mm256_set1_pd(32767));
    none = _mm256_or_pd(none, _mm256_cmp_pd(weight, _mm256_set1_pd(65535), _CMP_LT_OQ));
    const __m256d s = Saturation4(r, g, bl), sc = Saturation4(rc, gc, bc);
    const __m256d ps = _mm256_and_pd(_mm256_cmp_pd(s, sc, _CMP_GT_OQ), Scaled(_mm256_sub_pd(s, sc), 13107));
    const __m256d pd = Scaled(_mm256_sub_pd(Yc, Y), 13107);
    __m256d value = _mm256_mul_pd(_mm256_min_pd(ps, pd), Truncated(weight, _mm256_set1_pd(65535)));
    value = _mm256_mul_pd(Truncated(_mm256_add_pd(value, _mm256_set1_pd(32767)), _mm256_set1_pd(65535)),
                          _mm256_set1_pd(4));
    value = _mm256_andnot_pd(none, _mm256_min_pd(value, _mm256_set1_pd(65535)));
    return _mm256_cvttpd_epi32(value);
}

MORVANE_TARGET_END

} // namespace

std::uint16_t ReddishDarkness(std::uint32_t r, std::uint32_t g, std::uint32_t bl, std::int64_t Y, std::uint32_t rc,
                              std::uint32_t gc, std::uint32_t bc, std::int64_t Yc)
{
    // Each test is made as soon as what it needs is known.
    const std::int64_t h = SignedHue(r, g, bl);
    if (h >= 7282)
        return 0;
    const std::int64_t hc = SignedHue(rc, gc, bc);
    if (h >= hc)
        return 0;
    std::int64_t q = (std::min<std::int64_t>(hc - h, 728) * 65535 + 364) / 728;
    q = (q * q + 32767) / 65535;
    const std::int64_t wh = (std::min<std::int64_t>(7282 - h, 1820) * 65535 + 910) / 1820;
    const std::int64_t weight = q * wh + 32767;
    if (weight < 65535)
        return 0;
    const std::int64_t s = Saturation(r, g, bl), sc = Saturation(rc, gc, bc);
    const std::int64_t ps = s > sc ? (std::min<std::int64_t>(s - sc, 13107) * 65535 + 6553) / 13107 : 0;
    const std::int64_t pd = (std::min<std::int64_t>(Yc - Y, 13107) * 65535 + 6553) / 13107;
    const std::int64_t value = (std::min(ps, pd) * (weight / 65535) + 32767) / 65535 * 4;
    return static_cast<std::uint16_t>(std::min<std::int64_t>(value, 65535));
}

void ContrastMasks16(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::uint16_t* fine,
                     const std::uint16_t* inside, std::int32_t from, std::int32_t to, std::uint16_t* rowA,
                     std::uint16_t* rowB, std::uint16_t* rowC)
{
    ContrastMasks<std::uint16_t, 3>(sharp, coarse, fine, inside, from, to, rowA, rowB, rowC);
}

void ReddishDarkness16(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::int32_t* pixels,
                       std::int32_t count, std::uint16_t* rowC)
{
    ReddishDarknessAt<std::uint16_t, 3>(sharp, coarse, pixels, count, rowC);
}

MORVANE_TARGET_BEGIN("avx2")

void ContrastMasks16AVX2(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::uint16_t* fine,
                         const std::uint16_t* inside, std::int32_t from, std::int32_t to, std::uint16_t* rowA,
                         std::uint16_t* rowB, std::uint16_t* rowC)
{
    const __m256i zero = _mm256_setzero_si256(), white = _mm256_set1_epi32(65535);
    std::int32_t x = from;
    for (; x + 8 <= to; x += 8) {
        const __m256i Y = Luma8(sharp + 3 * x), Yc = Luma8(coarse + 3 * x), Yf = Luma8(fine + 3 * x);
        const __m256i in = _mm256_xor_si256(
            _mm256_cvtepi16_epi32(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inside + x)),
                                                  _mm_setzero_si128())),
            _mm256_set1_epi32(-1));
        const __m256i below = _mm256_and_si256(in, _mm256_cmpgt_epi32(Yc, Y));
        const __m256i a = _mm256_and_si256(below, _mm256_min_epi32(_mm256_slli_epi32(_mm256_sub_epi32(Yc, Y), 1), white));
        const __m256i gap = _mm256_sub_epi32(Yf, Y);
        const __m256i spot = _mm256_andnot_si256(_mm256_cmpgt_epi32(Yf, _mm256_mullo_epi32(gap, _mm256_set1_epi32(30))),
                                                 _mm256_and_si256(in, _mm256_cmpgt_epi32(Yf, Y)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rowA + x), Narrow8(a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rowB + x), Narrow8(_mm256_and_si256(spot, white)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rowC + x), _mm256_castsi256_si128(zero));
    }
    ContrastMasks<std::uint16_t, 3>(sharp, coarse, fine, inside, x, to, rowA, rowB, rowC);
}

void ReddishDarkness16AVX2(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::int32_t* pixels,
                           std::int32_t count, std::uint16_t* rowC)
{
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256d blue, green, red, coarseBlue, coarseGreen, coarseRed;
        LoadPixels4(sharp, pixels + i, blue, green, red);
        LoadPixels4(coarse, pixels + i, coarseBlue, coarseGreen, coarseRed);
        alignas(16) std::int32_t values[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(values),
                        ReddishDarkness4(red, green, blue, Luma4(blue, green, red), coarseRed, coarseGreen, coarseBlue,
                                         Luma4(coarseBlue, coarseGreen, coarseRed)));
        for (int k = 0; k < 4; ++k)
            rowC[pixels[i + k]] = static_cast<std::uint16_t>(values[k]);
    }
    ReddishDarknessAt<std::uint16_t, 3>(sharp, coarse, pixels + i, count - i, rowC);
}

MORVANE_TARGET_END

// The AVX-512 form works on a row in chunks that stay in the first-level cache, in passes over
// each: the lumas and masks A and B of 32 pixels at a time, the pixels of mask A (the only ones
// where mask C can be set) packed together on the way; the hues of the packed pixels sixteen at
// a time, those that leave mask C a chance packed again; the rest of mask C on those; and mask
// C spread back to the chunk's pixels, 0 elsewhere. Every quotient is the integer one: a float
// estimate within one of it, made exact by its remainder (and checked over every input).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
MORVANE_TARGET_BEGIN("avx512f,avx512bw,popcnt")

namespace {

constexpr std::int32_t kChunk = 1024; // pixels per chunk, a whole number of blocks
constexpr std::int32_t kBlock = 32;   // pixels per block of the first pass

inline __m512i Set(std::int32_t v) { return _mm512_set1_epi32(v); }

// Word indices into two vectors of 32 samples (the second's are 32..63): the blue-green pairs
// and the red samples (paired with a word the caller clears) of a block's first sixteen
// three-channel pixels in its first two vectors of samples, and of its last sixteen in its
// last two; and the low words of two vectors of 32-bit lanes, in order.
struct WordIndices {
    std::uint16_t blueGreen[2][32], red[2][32], low[32];
    constexpr WordIndices() : blueGreen{}, red{}, low{}
    {
        for (int half = 0; half < 2; ++half)
            for (int i = 0; i < 16; ++i) {
                const int first = half == 0 ? 0 : 16; // sample 0, or sample 48 as the 16th of the second vector
                blueGreen[half][2 * i] = static_cast<std::uint16_t>(first + 3 * i);
                blueGreen[half][2 * i + 1] = static_cast<std::uint16_t>(first + 3 * i + 1);
                red[half][2 * i] = static_cast<std::uint16_t>(first + 3 * i + 2);
                red[half][2 * i + 1] = 0;
            }
        for (int j = 0; j < 32; ++j)
            low[j] = static_cast<std::uint16_t>(2 * j);
    }
};
constexpr WordIndices kWords;

inline __m512i LoadIndices(const std::uint16_t (&words)[32]) { return _mm512_loadu_si512(words); }

// The 3 × count samples (count ≤ 32) of `count` pixels in three vectors, zero past them.
inline void LoadSamples(const std::uint16_t* p, std::int32_t count, __m512i (&s)[3])
{
    if (count == kBlock) {
        for (int k = 0; k < 3; ++k)
            s[k] = _mm512_loadu_si512(p + 32 * k);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        const std::int32_t n = std::clamp(3 * count - 32 * k, 0, 32);
        const __mmask32 m = n == 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << n) - 1);
        s[k] = _mm512_maskz_loadu_epi16(m, p + 32 * k);
    }
}

// One image's sixteen pixels of a block's half: its blue-green pairs and red samples (with a
// zero above each) in 32-bit lanes, and its luma less 32768.
struct HalfPixels {
    __m512i blueGreen, red0, luma;
};

inline HalfPixels Half(const __m512i (&s)[3], int half, __m512i bgIndex, __m512i redIndex)
{
    const __m512i a = s[half], b = s[half + 1];
    HalfPixels p;
    p.blueGreen = _mm512_permutex2var_epi16(a, bgIndex, b);
    p.red0 = _mm512_maskz_permutex2var_epi16(0x55555555u, a, redIndex, b);
    // Luma16 as products of signed words: with s' = s - 32768 (the top bit flipped), the sum
    // 3735 b + 19235 g + 9798 r + 16384 is 3735 b' + 19235 g' + (9798 r' + 16384 × 1) + 2^30
    // (the weights add up to 32768), and 2^30 / 2^15 = 32768 leaves the shift exact.
    const __m512i bg = _mm512_madd_epi16(_mm512_xor_si512(p.blueGreen, Set(static_cast<std::int32_t>(0x80008000u))),
                                         Set(19235 << 16 | 3735));
    const __m512i r1 = _mm512_madd_epi16(_mm512_xor_si512(p.red0, Set(0x00018000)), Set(16384 << 16 | 9798));
    p.luma = _mm512_srai_epi32(_mm512_add_epi32(bg, r1), 15);
    return p;
}

// n / d truncated, for lanes whose true numerator may pass 2^32 (n holds it modulo 2^32) and
// whose true quotient q is below 2^17, given an estimate of it within one (|estimate - n/d|
// < 1, so it truncates to q - 1, q or q + 1): the remainder n - q0 d, between -d and 2d and so
// exact in 32 bits however large n is, corrects it either way.
inline __m512i Quotient(__m512i n, __m512 estimate, __m512i d)
{
    __m512i q = _mm512_cvttps_epi32(estimate);
    const __m512i r = _mm512_sub_epi32(n, _mm512_mullo_epi32(q, d));
    q = _mm512_mask_sub_epi32(q, _mm512_cmplt_epi32_mask(r, _mm512_setzero_si512()), q, Set(1));
    return _mm512_mask_add_epi32(q, _mm512_cmpge_epi32_mask(r, d), q, Set(1));
}

// v / 65535 truncated for v up to 65535² + 32767 (the callers' products plus 32767), exactly
// (checked over every such v).
inline __m512i DivideBy65535(__m512i v)
{
    return _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(v, _mm512_srli_epi32(v, 16)), Set(1)), 16);
}

// SignedHue of sixteen colours (channels 0..65535), with their largest channel and the gap
// down to the smallest.
inline __m512i Hue(__m512i red, __m512i green, __m512i blue, __m512i& mx, __m512i& delta)
{
    mx = _mm512_max_epi32(_mm512_max_epi32(red, green), blue);
    delta = _mm512_sub_epi32(mx, _mm512_min_epi32(_mm512_min_epi32(red, green), blue));
    // Red largest: green - blue from 0; green: blue - red from 21845; blue: red - green from
    // 43691; down from there (and below 0 for red) when the difference is negative. A grey is
    // red largest with a difference 0, so its hue comes out 0.
    const __mmask16 redTop = _mm512_cmpeq_epi32_mask(mx, red);
    const __mmask16 greenTop = _mm512_mask_cmpeq_epi32_mask(static_cast<__mmask16>(~redTop), mx, green);
    const __m512i x = _mm512_mask_blend_epi32(redTop, _mm512_mask_blend_epi32(greenTop, red, blue), green);
    const __m512i y = _mm512_mask_blend_epi32(redTop, _mm512_mask_blend_epi32(greenTop, green, red), blue);
    const __m512i base = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~redTop),
                                                _mm512_mask_blend_epi32(greenTop, Set(43691), Set(21845)));
    // q = (n × 65535 + 3 delta) / (6 delta), n ≤ delta, so q ≤ 10923. The float estimate: n ×
    // 65535 + 3 delta with two roundings, times an approximate reciprocal (relative error at
    // most 2^-14) with one: at most 2^-14 + 3 × 2^-24 relative, under 0.67 absolute.
    const __m512i n = _mm512_abs_epi32(_mm512_sub_epi32(x, y));
    const __m512i three = _mm512_add_epi32(delta, _mm512_add_epi32(delta, delta));
    const __m512i six = _mm512_max_epi32(_mm512_add_epi32(three, three), Set(6));
    const __m512 numerator = _mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(n), _mm512_set1_ps(65535.0f)),
                                           _mm512_cvtepi32_ps(three));
    const __m512i q = Quotient(_mm512_add_epi32(_mm512_sub_epi32(_mm512_slli_epi32(n, 16), n), three),
                               _mm512_mul_ps(numerator, _mm512_rcp14_ps(_mm512_cvtepi32_ps(six))), six);
    const __m512i h = _mm512_mask_sub_epi32(_mm512_add_epi32(base, q), _mm512_cmpgt_epi32_mask(y, x), base, q);
    return _mm512_mask_sub_epi32(h, _mm512_cmpge_epi32_mask(h, Set(32768)), h, Set(65536));
}

// Saturation of sixteen colours from their largest channel and the gap down to the smallest.
inline __m512i Saturation(__m512i mx, __m512i delta)
{
    // (mx / 2 + delta × 65535) / mx, below 2^32 and at most 65535, 0 for a grey. The reciprocal
    // after one Newton step is within about 2^-23 relative, the estimate within 2^-21: under
    // 0.04 absolute.
    const __m512i top = _mm512_max_epi32(mx, Set(1));
    const __m512 topF = _mm512_cvtepi32_ps(top);
    __m512 inverse = _mm512_rcp14_ps(topF);
    inverse = _mm512_mul_ps(inverse, _mm512_fnmadd_ps(topF, inverse, _mm512_set1_ps(2.0f)));
    const __m512i n = _mm512_add_epi32(_mm512_srli_epi32(mx, 1), _mm512_sub_epi32(_mm512_slli_epi32(delta, 16), delta));
    return Quotient(n, _mm512_mul_ps(_mm512_cvtepu32_ps(n), inverse), top);
}

// The first half of ReddishDarkness on sixteen packed pixels (blue | green << 16 and red |
// (Yc - Y) << 16 of the sharp pixel, blue | green << 16 and red of the coarse one): the hues,
// and the pixels where the value can be above 0 (the sharp hue below 7282 and the coarse
// one's). In their place, what the second half needs: mx | delta << 16 of either colour,
// h | hc << 16 (as 16-bit words), and Yc - Y.
inline __mmask16 Hues16(__m512i (&pixels)[4])
{
    const __m512i word = Set(0xFFFF);
    __m512i mx, delta, mxc, deltac;
    const __m512i h = Hue(_mm512_and_si512(pixels[1], word), _mm512_srli_epi32(pixels[0], 16),
                          _mm512_and_si512(pixels[0], word), mx, delta);
    const __m512i hc = Hue(pixels[3], _mm512_srli_epi32(pixels[2], 16), _mm512_and_si512(pixels[2], word), mxc, deltac);
    pixels[0] = _mm512_or_si512(mx, _mm512_slli_epi32(delta, 16));
    pixels[1] = _mm512_srli_epi32(pixels[1], 16);
    pixels[2] = _mm512_or_si512(mxc, _mm512_slli_epi32(deltac, 16));
    pixels[3] = _mm512_or_si512(_mm512_and_si512(h, word), _mm512_slli_epi32(hc, 16));
    return _mm512_cmplt_epi32_mask(h, Set(7282)) & _mm512_cmplt_epi32_mask(h, hc);
}

// The second half of ReddishDarkness on sixteen pixels as Hues16 leaves them, where the
// value can be above 0.
inline __m512i Reddish16(const __m512i (&pixels)[4])
{
    const __m512i word = Set(0xFFFF);
    const __m512i h = _mm512_srai_epi32(_mm512_slli_epi32(pixels[3], 16), 16), hc = _mm512_srai_epi32(pixels[3], 16);
    // (min(x, 728) × 65535 + 364) / 728 is 90 x + (15 x + 364) / 728, and that small quotient
    // is (t × 23046) >> 24 for t ≤ 11284 (23046 × 728 - 2^24 = 272, 11284 × 272 < 2^24); the
    // same for 1820: 36 y + (15 y + 910) / 1820, (t × 147493) >> 28 for t ≤ 28210 (the error
    // 1804 × 28210 < 2^28, the product below 2^32). Both checked over their ranges.
    const __m512i x = _mm512_min_epi32(_mm512_sub_epi32(hc, h), Set(728));
    const __m512i scaledX = _mm512_add_epi32(
        _mm512_mullo_epi32(x, Set(90)),
        _mm512_srli_epi32(_mm512_mullo_epi32(_mm512_add_epi32(_mm512_mullo_epi32(x, Set(15)), Set(364)), Set(23046)),
                          24));
    const __m512i q = DivideBy65535(_mm512_add_epi32(_mm512_mullo_epi32(scaledX, scaledX), Set(32767)));
    const __m512i y = _mm512_min_epi32(_mm512_sub_epi32(Set(7282), h), Set(1820));
    const __m512i wh = _mm512_add_epi32(
        _mm512_mullo_epi32(y, Set(36)),
        _mm512_srli_epi32(_mm512_mullo_epi32(_mm512_add_epi32(_mm512_mullo_epi32(y, Set(15)), Set(910)), Set(147493)),
                          28));
    // The weight's quotient; 0 exactly where the scalar form's weight is below 65535, and the
    // value below is 0 there too.
    const __m512i weight = DivideBy65535(_mm512_add_epi32(_mm512_mullo_epi32(q, wh), Set(32767)));
    // (min(v, 13107) × 65535 + 6553) / 13107 is 5 min(v, 13107), 65535 being 5 × 13107: the
    // smaller of the saturation's and the darkness's.
    const __m512i s = Saturation(_mm512_and_si512(pixels[0], word), _mm512_srli_epi32(pixels[0], 16));
    const __m512i sc = Saturation(_mm512_and_si512(pixels[2], word), _mm512_srli_epi32(pixels[2], 16));
    const __m512i least = _mm512_min_epi32(
        _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(s, sc), _mm512_setzero_si512()), pixels[1]), Set(13107));
    const __m512i value = DivideBy65535(
        _mm512_add_epi32(_mm512_mullo_epi32(_mm512_mullo_epi32(least, Set(5)), weight), Set(32767)));
    return _mm512_min_epi32(_mm512_slli_epi32(value, 2), word);
}

// Masks A, B and C over [from, from + count), count ≤ kChunk.
void DetailMasksChunk(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::uint16_t* fine,
                      const std::uint16_t* inside, std::int32_t from, std::int32_t count, std::uint16_t* rowA,
                      std::uint16_t* rowB, std::uint16_t* rowC)
{
    // The packed pixels of mask A (see ReddishDarkness16), each list with room for a vector
    // past its end; then their mask C.
    alignas(64) std::int32_t packed[4][kChunk + 16];
    alignas(64) std::int32_t values[kChunk + 32];
    __mmask32 darker[kChunk / kBlock];
    const __m512i bgIndex[2] = {LoadIndices(kWords.blueGreen[0]), LoadIndices(kWords.blueGreen[1])};
    const __m512i redIndex[2] = {LoadIndices(kWords.red[0]), LoadIndices(kWords.red[1])};
    const __m512i lowWords = LoadIndices(kWords.low);
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    std::int32_t listed = 0;
    for (std::int32_t block = 0; block * kBlock < count; ++block) {
        const std::int32_t x = from + block * kBlock, n = std::min(kBlock, count - block * kBlock);
        const __mmask32 valid = n == kBlock ? ~__mmask32{0} : static_cast<__mmask32>((1u << n) - 1);
        __m512i s[3], c[3], f[3];
        LoadSamples(sharp + 3 * x, n, s);
        LoadSamples(coarse + 3 * x, n, c);
        LoadSamples(fine + 3 * x, n, f);
        const __mmask32 in = _mm512_test_epi16_mask(_mm512_maskz_loadu_epi16(valid, inside + x),
                                                    _mm512_set1_epi16(-1));
        __m512i a[2];
        __mmask16 below[2], spot[2];
        for (int half = 0; half < 2; ++half) {
            const HalfPixels p = Half(s, half, bgIndex[half], redIndex[half]);
            const HalfPixels pc = Half(c, half, bgIndex[half], redIndex[half]);
            const HalfPixels pf = Half(f, half, bgIndex[half], redIndex[half]);
            const auto inHalf = static_cast<__mmask16>(in >> (16 * half));
            // Mask A: twice the gap below the coarse luma (the lumas' offsets cancel).
            const __m512i gap = _mm512_sub_epi32(pc.luma, p.luma);
            below[half] = _mm512_mask_cmpgt_epi32_mask(inHalf, pc.luma, p.luma);
            a[half] = _mm512_maskz_min_epi32(below[half], _mm512_slli_epi32(gap, 1), Set(65535));
            // Mask B: (Yf - Y) × 30 ≥ Yf where Y < Yf.
            const __m512i fineGap = _mm512_mullo_epi32(_mm512_sub_epi32(pf.luma, p.luma), Set(30));
            spot[half] = _mm512_mask_cmpge_epi32_mask(_mm512_mask_cmpgt_epi32_mask(inHalf, pf.luma, p.luma), fineGap,
                                                      _mm512_add_epi32(pf.luma, Set(32768)));
            // The pixels of mask A packed for mask C.
            const __m512i lists[4] = {p.blueGreen, _mm512_or_si512(p.red0, _mm512_slli_epi32(gap, 16)), pc.blueGreen,
                                      pc.red0};
            const __m512i order = _mm512_maskz_compress_epi32(below[half], iota);
            for (int k = 0; k < 4; ++k)
                _mm512_storeu_si512(packed[k] + listed, _mm512_permutexvar_epi32(order, lists[k]));
            listed += _mm_popcnt_u32(below[half]);
        }
        darker[block] = _mm512_kunpackw(below[1], below[0]);
        _mm512_mask_storeu_epi16(rowA + x, valid, _mm512_permutex2var_epi16(a[0], lowWords, a[1]));
        _mm512_mask_storeu_epi16(rowB + x, valid,
                                 _mm512_maskz_mov_epi16(_mm512_kunpackw(spot[1], spot[0]), _mm512_set1_epi16(-1)));
    }
    for (int k = 0; k < 4; ++k)
        _mm512_storeu_si512(packed[k] + listed, _mm512_setzero_si512());
    // Mask C in two steps: the hues of every listed pixel, the rest only where they leave
    // mask C a chance (about a third of them), packed again in place.
    __mmask16 some[kChunk / 16];
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < listed; i += 16) {
        __m512i pixels[4];
        for (int k = 0; k < 4; ++k)
            pixels[k] = _mm512_load_si512(packed[k] + i);
        const __mmask16 m = Hues16(pixels);
        some[i / 16] = m;
        const __m512i order = _mm512_maskz_compress_epi32(m, iota);
        for (int k = 0; k < 4; ++k)
            _mm512_storeu_si512(packed[k] + kept, _mm512_permutexvar_epi32(order, pixels[k]));
        kept += _mm_popcnt_u32(m);
    }
    for (int k = 0; k < 4; ++k)
        _mm512_storeu_si512(packed[k] + kept, _mm512_setzero_si512());
    alignas(64) std::int32_t keptValues[kChunk + 16];
    for (std::int32_t i = 0; i < kept; i += 16) {
        const __m512i pixels[4] = {_mm512_load_si512(packed[0] + i), _mm512_load_si512(packed[1] + i),
                                   _mm512_load_si512(packed[2] + i), _mm512_load_si512(packed[3] + i)};
        _mm512_store_si512(keptValues + i, Reddish16(pixels));
    }
    std::int32_t i = 0;
    for (std::int32_t next = 0; i < listed; i += 16) {
        _mm512_store_si512(values + i, _mm512_maskz_expand_epi32(some[i / 16], _mm512_loadu_si512(keptValues + next)));
        next += _mm_popcnt_u32(some[i / 16]);
    }
    _mm512_store_si512(values + i, _mm512_setzero_si512());
    std::int32_t next = 0;
    for (std::int32_t block = 0; block * kBlock < count; ++block) {
        const std::int32_t x = from + block * kBlock, n = std::min(kBlock, count - block * kBlock);
        const __mmask32 valid = n == kBlock ? ~__mmask32{0} : static_cast<__mmask32>((1u << n) - 1);
        const auto low = static_cast<__mmask16>(darker[block]), high = static_cast<__mmask16>(darker[block] >> 16);
        const __m512i lowValues = _mm512_maskz_expand_epi32(low, _mm512_loadu_si512(values + next));
        next += _mm_popcnt_u32(low);
        const __m512i highValues = _mm512_maskz_expand_epi32(high, _mm512_loadu_si512(values + next));
        next += _mm_popcnt_u32(high);
        _mm512_mask_storeu_epi16(rowC + x, valid, _mm512_permutex2var_epi16(lowValues, lowWords, highValues));
    }
}

} // namespace

void DetailMasks16AVX512(const std::uint16_t* sharp, const std::uint16_t* coarse, const std::uint16_t* fine,
                         const std::uint16_t* inside, std::int32_t from, std::int32_t to, std::uint16_t* rowA,
                         std::uint16_t* rowB, std::uint16_t* rowC)
{
    for (std::int32_t x = from; x < to; x += kChunk)
        DetailMasksChunk(sharp, coarse, fine, inside, x, std::min(kChunk, to - x), rowA, rowB, rowC);
}

MORVANE_TARGET_END
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <typename T, int C>
void DetailMaskPixels(const T* sharp, const T* coarse, const T* fine, const std::uint16_t* inside, std::int32_t from,
                      std::int32_t to, std::uint16_t* rowA, std::uint16_t* rowB, std::uint16_t* rowC,
                      std::int32_t* darker)
{
    constexpr bool kWide = sizeof(T) == 2 && C == 3;
    if constexpr (kWide) {
        if (ImageProcess::HasAVX512BWBatches())
            return DetailMasks16AVX512(sharp, coarse, fine, inside, from, to, rowA, rowB, rowC);
    }
    const bool vectors = kWide && ImageProcess::HasAVX2Batches();
    if constexpr (kWide) {
        if (vectors)
            ContrastMasks16AVX2(sharp, coarse, fine, inside, from, to, rowA, rowB, rowC);
        else
            ContrastMasks16(sharp, coarse, fine, inside, from, to, rowA, rowB, rowC);
    } else {
        ContrastMasks<T, C>(sharp, coarse, fine, inside, from, to, rowA, rowB, rowC);
    }
    // Mask C only where A is set (inside and darker than the coarse blur).
    std::int32_t count = 0;
    for (std::int32_t x = from; x < to; ++x) {
        darker[count] = x;
        count += rowA[x] != 0 ? 1 : 0;
    }
    if constexpr (kWide) {
        if (vectors)
            return ReddishDarkness16AVX2(sharp, coarse, darker, count, rowC);
    }
    ReddishDarknessAt<T, C>(sharp, coarse, darker, count, rowC);
}

template void DetailMaskPixels<std::uint8_t, 3>(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                                const std::uint16_t*, std::int32_t, std::int32_t, std::uint16_t*,
                                                std::uint16_t*, std::uint16_t*, std::int32_t*);
template void DetailMaskPixels<std::uint8_t, 4>(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                                const std::uint16_t*, std::int32_t, std::int32_t, std::uint16_t*,
                                                std::uint16_t*, std::uint16_t*, std::int32_t*);
template void DetailMaskPixels<std::uint16_t, 3>(const std::uint16_t*, const std::uint16_t*, const std::uint16_t*,
                                                 const std::uint16_t*, std::int32_t, std::int32_t, std::uint16_t*,
                                                 std::uint16_t*, std::uint16_t*, std::int32_t*);
template void DetailMaskPixels<std::uint16_t, 4>(const std::uint16_t*, const std::uint16_t*, const std::uint16_t*,
                                                 const std::uint16_t*, std::int32_t, std::int32_t, std::uint16_t*,
                                                 std::uint16_t*, std::uint16_t*, std::int32_t*);

} // namespace skindetail
