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

template <typename T, int C>
void DetailMaskPixels(const T* sharp, const T* coarse, const T* fine, const std::uint16_t* inside, std::int32_t from,
                      std::int32_t to, std::uint16_t* rowA, std::uint16_t* rowB, std::uint16_t* rowC,
                      std::int32_t* darker)
{
    constexpr bool kWide = sizeof(T) == 2 && C == 3;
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
