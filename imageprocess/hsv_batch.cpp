// The batch HSV conversions: an AVX2 form chosen at run time, the pixel-by-pixel one otherwise.
//
// Divisions: a quotient of integers below 2^53 taken in double precision and truncated is
// the exact integer quotient (the rounding error stays below the distance to the next
// integer), so the hue and saturation quotients run as packed double divisions. The division
// by 65535 of a 32-bit number is a multiply by 0x80008001 and a shift by 47.
#include "imageprocess/hsv_batch.h"

#include <immintrin.h>

#include "foundation/pixel_sampling.h"
#include "foundation/target_isa.h"
#include "platform/system/processor.h"

namespace ImageProcess {

namespace {

void RGBToHSV16Each(const std::uint32_t* red, const std::uint32_t* green, const std::uint32_t* blue,
                    std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value)
{
    for (int i = 0; i < kHSVBatch; ++i) {
        std::uint16_t h, s, v;
        RGBToHSV16(red[i], green[i], blue[i], h, s, v);
        hue[i] = h;
        saturation[i] = s;
        value[i] = v;
    }
}

void HSVToRGB16Each(const std::uint32_t* hue, const std::uint32_t* saturation, const std::uint32_t* value,
                    std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue)
{
    for (int i = 0; i < kHSVBatch; ++i) {
        std::uint16_t r, g, b;
        HSVToRGB16(hue[i], saturation[i], value[i], r, g, b);
        red[i] = r;
        green[i] = g;
        blue[i] = b;
    }
}

MORVANE_TARGET_BEGIN("avx2")

// Truncated n / d of four pairs of non-negative 32-bit lanes given as doubles, into 32 bits.
__m128i QuotientAVX2(__m256d n, __m256d d) { return _mm256_cvttpd_epi32(_mm256_div_pd(n, d)); }

__m256i Quotient8AVX2(__m256d nLow, __m256d dLow, __m256d nHigh, __m256d dHigh)
{
    return _mm256_set_m128i(QuotientAVX2(nHigh, dHigh), QuotientAVX2(nLow, dLow));
}

__m256d LowHalf(__m256i v) { return _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)); }
__m256d HighHalf(__m256i v) { return _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)); }

inline void RGBToHSV16AVX2(const std::uint32_t* red, const std::uint32_t* green, const std::uint32_t* blue,
                    std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value)
{
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(red));
    const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(green));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blue));
    const __m256i maximum = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
    const __m256i minimum = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
    const __m256i delta = _mm256_sub_epi32(maximum, minimum);
    const __m256i grey = _mm256_cmpeq_epi32(delta, _mm256_setzero_si256());

    // (delta x 65535 + maximum / 2) / maximum, with 1 for a black maximum (delta is 0 then).
    const __m256i top = _mm256_max_epi32(maximum, _mm256_set1_epi32(1));
    const __m256d k65535 = _mm256_set1_pd(65535.0);
    const __m256i halfTop = _mm256_srli_epi32(top, 1);
    const __m256i s = Quotient8AVX2(_mm256_add_pd(_mm256_mul_pd(LowHalf(delta), k65535), LowHalf(halfTop)),
                                    LowHalf(top),
                                    _mm256_add_pd(_mm256_mul_pd(HighHalf(delta), k65535), HighHalf(halfTop)),
                                    HighHalf(top));

    // The hue from the two channels other than the largest: base +- (n x 65535 + 3 delta) / (6 delta).
    const __m256i redTop = _mm256_cmpeq_epi32(maximum, r);
    const __m256i greenTop = _mm256_andnot_si256(redTop, _mm256_cmpeq_epi32(maximum, g));
    const __m256i x = _mm256_blendv_epi8(_mm256_blendv_epi8(r, b, greenTop), g, redTop);
    const __m256i y = _mm256_blendv_epi8(_mm256_blendv_epi8(g, r, greenTop), b, redTop);
    const __m256i base = _mm256_blendv_epi8(
        _mm256_blendv_epi8(_mm256_set1_epi32(43691), _mm256_set1_epi32(21845), greenTop), _mm256_setzero_si256(),
        redTop);
    const __m256i difference = _mm256_sub_epi32(x, y);
    const __m256i n = _mm256_abs_epi32(difference);
    const __m256i safeDelta = _mm256_max_epi32(delta, _mm256_set1_epi32(1));
    const __m256d k3 = _mm256_set1_pd(3.0), k6 = _mm256_set1_pd(6.0);
    const __m256i q = Quotient8AVX2(
        _mm256_add_pd(_mm256_mul_pd(LowHalf(n), k65535), _mm256_mul_pd(LowHalf(safeDelta), k3)),
        _mm256_mul_pd(LowHalf(safeDelta), k6),
        _mm256_add_pd(_mm256_mul_pd(HighHalf(n), k65535), _mm256_mul_pd(HighHalf(safeDelta), k3)),
        _mm256_mul_pd(HighHalf(safeDelta), k6));
    const __m256i below = _mm256_cmpgt_epi32(y, x);
    const __m256i signedQ = _mm256_sub_epi32(_mm256_xor_si256(q, below), below); // -q where y > x
    const __m256i h = _mm256_andnot_si256(grey, _mm256_and_si256(_mm256_add_epi32(base, signedQ),
                                                                   _mm256_set1_epi32(0xFFFF)));

    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hue), h);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(saturation), s);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(value), maximum);
}

// Unsigned 32-bit lanes divided by 65535.
__m256i DivideBy65535AVX2(__m256i v)
{
    const __m256i magic = _mm256_set1_epi32(static_cast<int>(0x80008001u));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(v, magic), 47);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 32), magic), 47);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

inline void HSVToRGB16AVX2(const std::uint32_t* hue, const std::uint32_t* saturation, const std::uint32_t* value,
                    std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue)
{
    const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hue));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(saturation));
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(value));
    const __m256i chroma = DivideBy65535AVX2(_mm256_add_epi32(_mm256_mullo_epi32(s, v), _mm256_set1_epi32(32767)));
    const __m256i m = _mm256_sub_epi32(v, chroma);
    const __m256i h3 = _mm256_mullo_epi32(h, _mm256_set1_epi32(3));
    const __m256i sector = _mm256_min_epu32(_mm256_srli_epi32(_mm256_mullo_epi32(h, _mm256_set1_epi32(6)), 16),
                                            _mm256_set1_epi32(5));
    // The rising or falling edge of the sector: h3 - k x 32768, or (k + 1) x 32768 - h3 for odd k.
    const __m256i odd = _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_and_si256(sector, _mm256_set1_epi32(1)));
    const __m256i start = _mm256_slli_epi32(sector, 15);
    const __m256i rising = _mm256_sub_epi32(h3, start);
    const __m256i falling = _mm256_sub_epi32(_mm256_add_epi32(start, _mm256_set1_epi32(32768)), h3);
    const __m256i t = _mm256_blendv_epi8(rising, falling, odd);
    const __m256i x = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(chroma, t), _mm256_set1_epi32(16384)), 15);
    // Which sectors give a channel the chroma and which the edge, as bit sets over k.
    const __m256i bit = _mm256_sllv_epi32(_mm256_set1_epi32(1), sector);
    const auto pick = [&](int full, int part) {
        const __m256i isFull = _mm256_cmpgt_epi32(_mm256_and_si256(bit, _mm256_set1_epi32(full)), _mm256_setzero_si256());
        const __m256i isPart = _mm256_cmpgt_epi32(_mm256_and_si256(bit, _mm256_set1_epi32(part)), _mm256_setzero_si256());
        const __m256i c = _mm256_or_si256(_mm256_and_si256(chroma, isFull), _mm256_and_si256(x, isPart));
        return _mm256_and_si256(_mm256_add_epi32(c, m), _mm256_set1_epi32(0xFFFF));
    };
    const __m256i r = pick(0x21, 0x12), g = pick(0x06, 0x09), b = pick(0x18, 0x24);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(red), r);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(green), g);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue), b);
}

MORVANE_TARGET_END

bool HasAVX2() { return HasAVX2Batches(); }

} // namespace

bool HasAVX512Batches() { return platform::HasProcessorFeatures(platform::kFeatureAVX512F); }

bool HasAVX512BWBatches()
{
    return platform::HasProcessorFeatures(platform::kFeatureAVX512F | platform::kFeatureAVX512BW);
}

bool HasAVX2Batches() { return platform::HasProcessorFeatures(platform::kFeatureAVX2); }

void RGBToHSV16Batch(const std::uint32_t* red, const std::uint32_t* green, const std::uint32_t* blue,
                     std::uint32_t* hue, std::uint32_t* saturation, std::uint32_t* value, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += kHSVBatch) {
        if (HasAVX2())
            RGBToHSV16AVX2(red + i, green + i, blue + i, hue + i, saturation + i, value + i);
        else
            RGBToHSV16Each(red + i, green + i, blue + i, hue + i, saturation + i, value + i);
    }
}

void HSVToRGB16Batch(const std::uint32_t* hue, const std::uint32_t* saturation, const std::uint32_t* value,
                     std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += kHSVBatch) {
        if (HasAVX2())
            HSVToRGB16AVX2(hue + i, saturation + i, value + i, red + i, green + i, blue + i);
        else
            HSVToRGB16Each(hue + i, saturation + i, value + i, red + i, green + i, blue + i);
    }
}

} // namespace ImageProcess
