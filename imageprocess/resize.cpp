#include "imageprocess/resize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/selected_region.h"
#include "foundation/target_isa.h"
#include "imageprocess/buffer_rows.h"
#include "imageprocess/hsv_batch.h"
#include "imageprocess/pixel_vectors.h"
#include "platform/system/processor.h"

namespace ImageProcess {
namespace {

namespace pv = pixel_vectors;

constexpr int kLanczosTaps = 7;
constexpr double kPi = 3.141592653589793;

using Rows = BufferRows<const unsigned char>;

// Methods 5 and 6 choose a filter per axis from its scale.
std::int32_t PassMethod(std::int32_t method, double scale)
{
    if (method == RESAMPLE_AUTO || (method == RESAMPLE_AUTO_LANCZOS && scale > 1.0))
        return scale <= 2.0 ? RESAMPLE_BILINEAR_SEPARABLE : RESAMPLE_BOX;
    return method;
}

struct BilinearPair {
    int i0, i1;
    unsigned int w0, w1;
};

BilinearPair MakeBilinearPair(double t, double scale, int length)
{
    BilinearPair pair;
    pair.i0 = static_cast<int>(std::floor(t));
    pair.i1 = pair.i0 + 1;
    // Shrinking keeps both weights between 16384 and 49152, so each output mixes its two
    // neighbours more evenly.
    const double w0 = scale <= 1.0 ? std::nearbyint((pair.i1 - t) * 65536.0)
                                   : std::nearbyint((pair.i1 - t) * 32768.0) + 16384.0;
    pair.w0 = static_cast<unsigned int>(std::clamp(w0, 0.0, 65536.0));
    pair.w1 = 65536u - pair.w0;
    if (pair.i0 < 0)
        pair.i0 += 1;
    else if (pair.i1 >= length)
        pair.i1 -= 1;
    pair.i0 = std::clamp(pair.i0, 0, length - 1);
    pair.i1 = std::clamp(pair.i1, 0, length - 1);
    return pair;
}

int LanczosWeight(double x)
{
    if (x == 0.0)
        return 1000;
    if (x >= 3.0)
        return 0;
    const double px = kPi * x;
    return static_cast<int>(std::nearbyint(1000.0 * 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px)));
}

// ---- loads and stores of eight consecutive samples as two registers of four int32 ----

template <typename Sample>
inline void Load8(const Sample* p, __m128i& lo, __m128i& hi)
{
    if constexpr (sizeof(Sample) == 1) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        lo = _mm_cvtepu8_epi32(v);
        hi = _mm_cvtepu8_epi32(_mm_srli_si128(v, 4));
    } else {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        lo = _mm_cvtepu16_epi32(v);
        hi = _mm_cvtepu16_epi32(_mm_srli_si128(v, 8));
    }
}

template <typename Sample>
inline void Store8(Sample* p, __m128i lo, __m128i hi)
{
    const __m128i words = _mm_packus_epi32(lo, hi);
    if constexpr (sizeof(Sample) == 1)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(words, words));
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), words);
}

template <typename Sample>
constexpr std::uint32_t kSampleMax = sizeof(Sample) == 1 ? 255u : 65535u;

// Box sums above this many samples could overflow 32 bits; they take a 64-bit road.
template <typename Sample>
constexpr int kBoxFastCount = sizeof(Sample) == 1 ? 8388608 : 32768;

// The box mean of a sum, as the fast road computes it: single precision times the reciprocal,
// rounded to nearest with ties to even, saturated.
template <typename Sample>
inline Sample BoxMean(std::int64_t sum, float reciprocal)
{
    const float mean = std::nearbyint(static_cast<float>(sum) * reciprocal);
    return static_cast<Sample>(std::clamp(mean, 0.0f, static_cast<float>(kSampleMax<Sample>)));
}

// ---- the Lanczos quotients ----
// The weighted sum over the weights' sum, truncated and held to the sample range: a negative
// sum gives 0 whatever its quotient, so only floor(acc / sum) of acc > 0 matters. The sum
// in single precision times the rounded reciprocal is within one of it while the quotient
// stays below 2^22 (three roundings of 2^-24 each), and one step each way against the exact
// remainder makes it the integer quotient.
inline std::int32_t LanczosQuotient(std::int32_t acc, float reciprocal, std::int32_t sum)
{
    const std::int32_t a = std::max(acc, 0);
    std::int32_t q = static_cast<std::int32_t>(static_cast<float>(a) * reciprocal);
    const std::int32_t r = a - q * sum;
    q += r < 0 ? -1 : (r >= sum ? 1 : 0);
    return q;
}

inline __m128i LanczosQuotients(__m128i acc, __m128 reciprocal, __m128i sum)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_max_epi32(acc, zero);
    const __m128i q = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(a), reciprocal));
    const __m128i r = _mm_sub_epi32(a, _mm_mullo_epi32(q, sum));
    const __m128i over = _mm_cmpgt_epi32(zero, r), under = _mm_cmpgt_epi32(r, _mm_sub_epi32(sum, _mm_set1_epi32(1)));
    return _mm_sub_epi32(_mm_add_epi32(q, over), under);
}

// ---- the horizontal filter: one row of new width from one source row ----

// Four consecutive samples as int32 lanes.
template <typename Sample>
inline __m128i LoadFour(const Sample* p)
{
    if constexpr (sizeof(Sample) == 1) {
        std::int32_t bytes;
        std::memcpy(&bytes, p, 4);
        return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
    } else {
        return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
}

// Boxes of N adjacent pixels, box i from pixel N i (an integer reduction): the sums and means
// of the general box loop, unrolled. Three-channel pixels load as four samples, and the last
// box, whose spill could pass the row's end, loads its pixels exactly.
template <typename Sample, int C, int N>
void UniformBoxRow(const Sample* source, Sample* out, int newWidth, __m128 reciprocal)
{
    static_assert(C == 3 || C == 4);
    const auto mean = [&](__m128i sum) { return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), reciprocal)); };
    for (int i = 0; i + 1 < newWidth; ++i) {
        const Sample* p = source + static_cast<std::ptrdiff_t>(i) * N * C;
        __m128i sum = LoadFour(p);
        for (int k = 1; k < N; ++k)
            sum = _mm_add_epi32(sum, LoadFour(p + k * C));
        pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C, mean(sum));
    }
    const Sample* p = source + static_cast<std::ptrdiff_t>(newWidth - 1) * N * C;
    __m128i sum = pv::Load<Sample, C>(p);
    for (int k = 1; k < N; ++k)
        sum = _mm_add_epi32(sum, pv::Load<Sample, C>(p + k * C));
    pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(newWidth - 1) * C, mean(sum));
}

// Outputs [start, end) of the row (every output is filtered on its own, so a part of a row is
// the same part of the whole row).
template <typename Sample, int C>
void HorizontalRow(const ResampleState& st, const unsigned char* source, std::int32_t sourceWidth, Sample* out,
                   std::int32_t end, std::int32_t start)
{
    switch (st.method) {
    case RESAMPLE_BILINEAR_SEPARABLE:
        for (int i = start; i < end; ++i) {
            const __m128i a = pv::Load<Sample, C>(reinterpret_cast<const Sample*>(source + st.passOffsets[2 * i]));
            const __m128i b = pv::Load<Sample, C>(reinterpret_cast<const Sample*>(source + st.passOffsets[2 * i + 1]));
            const __m128i r = pv::Interpolate(a, _mm_set1_epi32(static_cast<int>(st.passWeights[2 * i])), b,
                                              _mm_set1_epi32(static_cast<int>(st.passWeights[2 * i + 1])));
            pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C, r);
        }
        break;
    case RESAMPLE_BOX:
        if constexpr (C == 1) {
            // One sample a pixel: plain sums, whose means are those of the lanes.
            const auto* row = reinterpret_cast<const Sample*>(source);
            for (int i = start; i < end; ++i) {
                const Sample* p = row + st.boxStarts[i];
                std::int64_t sum = 0;
                for (int k = 0; k < st.boxCounts[i]; ++k)
                    sum += p[k];
                out[i] = BoxMean<Sample>(sum, _mm_cvtss_f32(st.boxReciprocals[i].lanes));
            }
            break;
        } else {
            const auto* row = reinterpret_cast<const Sample*>(source);
            if (st.uniformBox == 2 && start == 0) {
                UniformBoxRow<Sample, C, 2>(row, out, end, st.boxReciprocals[0].lanes);
                break;
            }
            if (st.uniformBox == 4 && start == 0) {
                UniformBoxRow<Sample, C, 4>(row, out, end, st.boxReciprocals[0].lanes);
                break;
            }
        }
        for (int i = start; i < end; ++i) {
            const int first = st.boxStarts[i], count = st.boxCounts[i];
            const auto* p = reinterpret_cast<const Sample*>(source) + static_cast<std::ptrdiff_t>(first) * C;
            if (count > kBoxFastCount<Sample>) {
                for (int c = 0; c < C; ++c) {
                    std::int64_t sum = 0;
                    for (int k = 0; k < count; ++k)
                        sum += p[static_cast<std::ptrdiff_t>(k) * C + c];
                    out[static_cast<std::ptrdiff_t>(i) * C + c] = BoxMean<Sample>(sum, _mm_cvtss_f32(st.boxReciprocals[i].lanes));
                }
                continue;
            }
            __m128i sum = _mm_setzero_si128();
            int k = 0;
            if constexpr (C == 3) {
                // Three-channel pixels load as four samples while the fourth still lies in the row.
                const int wide = std::min(count, sourceWidth - 1 - first);
                for (; k < wide; ++k)
                    sum = _mm_add_epi32(sum, LoadFour(p + 3 * k));
            }
            for (; k < count; ++k)
                sum = _mm_add_epi32(sum, pv::Load<Sample, C>(p + static_cast<std::ptrdiff_t>(k) * C));
            const __m128i mean = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), st.boxReciprocals[i].lanes));
            pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C, mean);
        }
        break;
    case RESAMPLE_AUTO_LANCZOS:
        if (C == 1 && st.lanczosFastQuotients) {
            // One sample a pixel: whole registers would hold a single lane.
            const auto* row = reinterpret_cast<const Sample*>(source);
            for (int i = start; i < end; ++i) {
                const int first = st.lanczosRanges[2 * i], taps = st.lanczosRanges[2 * i + 1] - first + 1;
                const int* weights = &st.lanczosWeights[static_cast<size_t>(i) * kLanczosTaps];
                std::int32_t acc = 0;
                for (int j = 0; j < taps; ++j)
                    acc += static_cast<std::int32_t>(row[first + j]) * weights[j];
                out[i] = static_cast<Sample>(std::min<std::int32_t>(
                    LanczosQuotient(acc, st.lanczosReciprocals[i], st.lanczosSums[i]), kSampleMax<Sample>));
            }
            break;
        }
        // A pixel's channels side by side in the lanes; the quotients in double precision, which
        // truncate to the integer ones (or from the reciprocal, see above), and the store holds
        // them to the sample's range.
        for (int i = start; i < end; ++i) {
            const int first = st.lanczosRanges[2 * i], last = st.lanczosRanges[2 * i + 1];
            const int* weights = &st.lanczosWeights[static_cast<size_t>(i) * kLanczosTaps];
            const auto* p = reinterpret_cast<const Sample*>(source) + static_cast<std::ptrdiff_t>(first) * C;
            __m128i acc = _mm_setzero_si128();
            if (C == 3 && last < sourceWidth - 1) {
                // Three-channel pixels load as four samples while the fourth still lies in
                // the row; its lane is never stored.
                for (int j = 0; j <= last - first; ++j)
                    acc = _mm_add_epi32(acc, _mm_mullo_epi32(LoadFour(p + j * C), _mm_set1_epi32(weights[j])));
            } else {
                for (int j = 0; j <= last - first; ++j)
                    acc = _mm_add_epi32(acc, _mm_mullo_epi32(pv::Load<Sample, C>(p + j * C), _mm_set1_epi32(weights[j])));
            }
            if (st.lanczosFastQuotients) {
                pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C,
                                     LanczosQuotients(acc, _mm_set1_ps(st.lanczosReciprocals[i]),
                                                      _mm_set1_epi32(st.lanczosSums[i])));
                continue;
            }
            const __m128d sum = _mm_set1_pd(st.lanczosSums[i]);
            const __m128i low = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(acc), sum));
            const __m128i high = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(_mm_srli_si128(acc, 8)), sum));
            pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C, _mm_unpacklo_epi64(low, high));
        }
        break;
    default:
        break;
    }
}

MORVANE_TARGET_BEGIN("avx2")

// The quotients of eight 32-bit sums by their weights' sums (`sums`, with `inverse` their
// reciprocals): with `fast` as LanczosQuotients makes them, else in double precision, which
// truncates to the integer ones; held below by 0 but not yet above.
inline __m256i LanczosQuotients8(__m256i acc, __m256i sums, __m256 inverse, bool fast)
{
    const __m256i zero = _mm256_setzero_si256();
    if (fast) {
        const __m256i a = _mm256_max_epi32(acc, zero);
        const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(a), inverse));
        const __m256i r = _mm256_sub_epi32(a, _mm256_mullo_epi32(q, sums));
        return _mm256_sub_epi32(_mm256_add_epi32(q, _mm256_cmpgt_epi32(zero, r)),
                                _mm256_cmpgt_epi32(r, _mm256_sub_epi32(sums, _mm256_set1_epi32(1))));
    }
    const auto half = [](__m128i n, __m128i d) {
        return _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(n), _mm256_cvtepi32_pd(d)));
    };
    const __m128i low = half(_mm256_castsi256_si128(acc), _mm256_castsi256_si128(sums));
    const __m128i upper = half(_mm256_extracti128_si256(acc, 1), _mm256_extracti128_si256(sums, 1));
    return _mm256_max_epi32(_mm256_set_m128i(upper, low), zero);
}

// The horizontal Lanczos and box filters of 16-bit samples eight outputs at a time, from the
// source row's channels laid out apart (`planes`: channel c's samples from c × planeLength,
// each less 32768 so that it fits a signed 16-bit lane). Each output's eight weights meet
// eight samples from its first tap in one pair-product instruction, and the weights' sum
// times 32768 added back gives the very sums of the whole samples; the quotients and means
// are those of the scalar filters. Writes the whole blocks of eight from the one holding output
// `from` up to output `to`, and returns where the outputs it wrote end (`from` when none).
template <int C>
int PairTapsRowAVX2(const ResampleState& st, const std::int16_t* planes, int planeLength, std::uint16_t* out,
                    int from, int to)
{
    const bool box = st.method == RESAMPLE_BOX;
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i zero = _mm256_setzero_si256(), high = _mm256_set1_epi32(65535);
    const int blocks = to / 8;
    if (blocks <= from / 8)
        return from;
    for (int b = from / 8; b < blocks; ++b) {
        const int i = b * 8;
        const __m256i sums = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(box ? &st.boxCounts[i] : &st.lanczosSums[i]));
        int firsts[8];
        alignas(32) float boxReciprocals[8];
        for (int k = 0; k < 8; ++k) {
            firsts[k] = box ? st.boxStarts[i + k] : st.lanczosRanges[2 * (i + k)];
            if (box)
                boxReciprocals[k] = _mm_cvtss_f32(st.boxReciprocals[i + k].lanes);
        }
        const auto* pairs = reinterpret_cast<const __m256i*>(&st.pairWeights[static_cast<size_t>(i) * 8]);
        alignas(32) std::uint16_t words[C][16];
        for (int c = 0; c < C; ++c) {
            const std::int16_t* plane = planes + static_cast<std::ptrdiff_t>(c) * planeLength;
            __m256i products[4];
            for (int p = 0; p < 4; ++p) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + firsts[2 * p]));
                const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + firsts[2 * p + 1]));
                products[p] = _mm256_madd_epi16(_mm256_set_m128i(b2, a), _mm256_loadu_si256(pairs + p));
            }
            // Lane by lane: outputs 0, 2, 4, 6 below and 1, 3, 5, 7 above, put in order.
            const __m256i folded = _mm256_hadd_epi32(_mm256_hadd_epi32(products[0], products[1]),
                                                     _mm256_hadd_epi32(products[2], products[3]));
            const __m256i acc = _mm256_add_epi32(_mm256_permutevar8x32_epi32(folded, order), _mm256_slli_epi32(sums, 15));
            __m256i q;
            if (box) {
                // The mean in single precision, rounded to nearest.
                q = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(acc), _mm256_load_ps(boxReciprocals)));
            } else {
                q = LanczosQuotients8(acc, sums, _mm256_loadu_ps(&st.lanczosReciprocals[i]), st.lanczosFastQuotients);
            }
            q = _mm256_min_epi32(_mm256_max_epi32(q, zero), high);
            const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
            if constexpr (C == 1)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
            else
                _mm_store_si128(reinterpret_cast<__m128i*>(words[c]), packed);
        }
        if constexpr (C > 1)
            for (int k = 0; k < 8; ++k)
                for (int c = 0; c < C; ++c)
                    out[static_cast<std::ptrdiff_t>(i + k) * C + c] = words[c][k];
    }
    return blocks * 8;
}

MORVANE_TARGET_END

// ---- the sixteen-output AVX-512 forms (byte and word lanes) ----

// The quotient floor(a / d) of every 0 <= a < 2^31 as a product: with l = ceil(log2 d), the
// multiplier m = ceil(2^(31 + l) / d) and the shift s = l - 1, it is the high half of a m
// shifted right by s, as m d - 2^(31 + l) < d <= 2^l (Granlund and Montgomery); m stays below
// 2^32. Made for divisors of at least 2.
struct DivisorMagic {
    std::uint32_t multiplier = 0, shift = 0;
};

DivisorMagic MagicFor(std::int32_t d)
{
    int l = 1;
    while ((std::int64_t{1} << l) < d)
        ++l;
    DivisorMagic magic;
    magic.multiplier = static_cast<std::uint32_t>(((std::uint64_t{1} << (31 + l)) + static_cast<std::uint64_t>(d) - 1) /
                                                  static_cast<std::uint64_t>(d));
    magic.shift = static_cast<std::uint32_t>(l - 1);
    return magic;
}

// The tables of PairTapsRowAVX512 (see ResampleState::pairBlocks) from the pair weights and
// each output's first tap, taps and divisor. False when memory runs out.
bool BuildPairBlocks(ResampleState& st, int outputs)
{
    const bool box = st.method == RESAMPLE_BOX;
    const int blocks = (outputs + 15) / 16;
    st.pairWindowed = st.pairNarrow = false;
    if (!st.pairBlocks.resize(static_cast<size_t>(blocks) * ResampleState::kPairBlockWords) ||
        !st.pairWindows.resize(static_cast<size_t>(blocks)))
        return false;
    std::fill(st.pairBlocks.begin(), st.pairBlocks.end(), std::int16_t{0});
    bool windowed = true, narrow = true;
    const auto put = [](std::int16_t* row, int d, std::uint32_t value) {
        row[2 * d] = static_cast<std::int16_t>(value & 0xFFFFu);
        row[2 * d + 1] = static_cast<std::int16_t>(value >> 16);
    };
    for (int b = 0; b < blocks; ++b) {
        const int count = std::min(16, outputs - 16 * b);
        const auto first = [&](int i) { return box ? st.boxStarts[i] : st.lanczosRanges[2 * i]; };
        int window = first(16 * b);
        for (int d = 1; d < count; ++d)
            window = std::min(window, first(16 * b + d));
        st.pairWindows[b] = window;
        std::int16_t* block = &st.pairBlocks[static_cast<size_t>(b) * ResampleState::kPairBlockWords];
        for (int d = 0; d < count; ++d) {
            const int i = 16 * b + d;
            const int offset = first(i) - window;
            const int taps = box ? st.boxCounts[i] : st.lanczosRanges[2 * i + 1] - first(i) + 1;
            windowed = windowed && offset + taps <= 64;
            narrow = narrow && offset + taps <= 32;
            const int position = std::min(offset, 64); // any position past the window goes unused
            block[2 * d] = static_cast<std::int16_t>(position);
            block[2 * d + 1] = static_cast<std::int16_t>(position + 1);
            for (int k = 0; k < 8; ++k)
                block[32 * (1 + k / 2) + 2 * d + k % 2] = st.pairWeights[static_cast<size_t>(i) * 8 + k];
            const std::int32_t sum = box ? st.boxCounts[i] : st.lanczosSums[i];
            put(block + 32 * 5, d, static_cast<std::uint32_t>(sum));
            if (box) {
                const float reciprocal = _mm_cvtss_f32(st.boxReciprocals[i].lanes);
                std::uint32_t bits;
                std::memcpy(&bits, &reciprocal, sizeof bits);
                put(block + 32 * 6, d, bits);
            } else {
                windowed = windowed && sum >= 2;
                const DivisorMagic magic = MagicFor(std::max(sum, 2));
                put(block + 32 * 6, d, magic.multiplier);
                put(block + 32 * 7, d, magic.shift);
            }
        }
    }
    st.pairWindowed = windowed;
    st.pairNarrow = windowed && narrow;
    return true;
}

// Whether the processor runs the AVX-512 forms with byte and word lanes and the VNNI pair
// products.
bool HasAVX512WordBatches()
{
    return platform::HasProcessorFeatures(platform::kFeatureAVX512F | platform::kFeatureAVX512BW |
                                          platform::kFeatureAVX512VL | platform::kFeatureAVX512VNNI);
}

// Word positions of the channels' samples when sixteen pixels of C channels, held channel by
// channel in two registers (16 words a channel: channels 0 and 1 in the first, from 32 on the
// second's), are laid out pixel by pixel: words [32 part, 32 part + 32) of the row.
template <int C>
constexpr std::array<std::int16_t, 32> InterleaveOrder(int part)
{
    std::array<std::int16_t, 32> order{};
    for (int j = 0; j < 32; ++j) {
        const int word = 32 * part + j;
        if (word >= 16 * C)
            break;
        const int pixel = word / C, c = word % C;
        order[j] = static_cast<std::int16_t>(16 * c + pixel);
    }
    return order;
}

alignas(64) constexpr std::array<std::int16_t, 32> kInterleave3First = InterleaveOrder<3>(0);
alignas(64) constexpr std::array<std::int16_t, 32> kInterleave3Second = InterleaveOrder<3>(1);
alignas(64) constexpr std::array<std::int16_t, 32> kInterleave4First = InterleaveOrder<4>(0);
alignas(64) constexpr std::array<std::int16_t, 32> kInterleave4Second = InterleaveOrder<4>(1);

// The bits [from, to) of a mask, 0 <= from <= to <= 64.
inline std::uint64_t BitRange(int from, int to)
{
    const std::uint64_t below = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return below & ~((std::uint64_t{1} << from) - 1);
}

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 warns inside its own AVX-512 header, where some intrinsics start their result from an
// undefined register that the instruction overwrites whole.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

MORVANE_TARGET_BEGIN("avx512f,avx512bw,avx512vl,avx512vnni")

// acc + the pair products of a and b (which wrap as those of the AVX2 forms do).
inline __m512i PairDot(__m512i acc, __m512i a, __m512i b) { return _mm512_dpwssd_epi32(acc, a, b); }

// floor(max(acc, 0) / d) per lane through the divisors' multipliers (`oddMultipliers`: the
// odd lanes' in the even lanes' places) and shifts (see DivisorMagic).
inline __m512i MagicQuotients(__m512i acc, __m512i multipliers, __m512i oddMultipliers, __m512i shifts)
{
    const __m512i a = _mm512_max_epi32(acc, _mm512_setzero_si512());
    const __m512i even = _mm512_mul_epu32(a, multipliers);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), oddMultipliers);
    // The products' high halves: dword 1 of each 64-bit product, the even lanes' and the odd ones'.
    const __m512i high = _mm512_permutex2var_epi32(
        even, _mm512_setr_epi32(1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29, 15, 31), odd);
    return _mm512_srlv_epi32(high, shifts);
}

// PairTapsRowAVX2 sixteen outputs at a time, each output's eight taps picked from a window of
// 64 samples by word permutes (the tables of ResampleState::pairBlocks, made with
// pairWindowed): register p holds tap pair p of every output, so the pair products add up
// each output's sum in its own lane, and the quotients come exact from the divisors'
// multipliers. Writes outputs [from, to) and no other; the planes must hold 64 samples from
// every block's window (padding past the last plane).
template <int C, bool Narrow>
void PairTapsRowAVX512(const ResampleState& st, const std::int16_t* planes, int planeLength, std::uint16_t* out,
                       int from, int to)
{
    const bool box = st.method == RESAMPLE_BOX;
    const __m512i two = _mm512_set1_epi16(2);
    for (int b = from / 16; b * 16 < to; ++b) {
        const int i = b * 16;
        const auto* block = reinterpret_cast<const __m512i*>(&st.pairBlocks[static_cast<size_t>(b) * ResampleState::kPairBlockWords]);
        const __m512i index0 = _mm512_load_si512(block);
        const __m512i index1 = _mm512_add_epi16(index0, two), index2 = _mm512_add_epi16(index1, two);
        const __m512i index3 = _mm512_add_epi16(index2, two);
        const __m512i w0 = _mm512_load_si512(block + 1), w1 = _mm512_load_si512(block + 2);
        const __m512i w2 = _mm512_load_si512(block + 3), w3 = _mm512_load_si512(block + 4);
        const __m512i restore = _mm512_slli_epi32(_mm512_load_si512(block + 5), 15);
        const __m512i divisors = _mm512_load_si512(block + 6), shifts = _mm512_load_si512(block + 7);
        const __m512i oddDivisors = _mm512_srli_epi64(divisors, 32);
        const std::int16_t* window = planes + st.pairWindows[b];
        __m256i words[C];
        for (int c = 0; c < C; ++c) {
            const std::int16_t* p = window + static_cast<std::ptrdiff_t>(c) * planeLength;
            const __m512i low = _mm512_loadu_si512(p), high = Narrow ? low : _mm512_loadu_si512(p + 32);
            // Every block's taps within its window's first 32 samples: one register serves.
            const auto pick = [&](__m512i index) {
                return Narrow ? _mm512_permutexvar_epi16(index, low) : _mm512_permutex2var_epi16(low, index, high);
            };
            __m512i acc = PairDot(restore, pick(index0), w0);
            acc = PairDot(acc, pick(index1), w1);
            acc = PairDot(acc, pick(index2), w2);
            acc = PairDot(acc, pick(index3), w3);
            // The box mean in single precision, rounded to nearest; both are at least 0, and
            // the narrowing holds them to 65535.
            const __m512i q = box ? _mm512_cvtps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(acc), _mm512_castsi512_ps(divisors)))
                                  : MagicQuotients(acc, divisors, oddDivisors, shifts);
            words[c] = _mm512_cvtusepi32_epi16(q);
        }
        // Outputs [lo, hi) of the block are written.
        const int lo = std::max(from - i, 0), hi = std::min(to - i, 16);
        std::uint16_t* target = out + static_cast<std::ptrdiff_t>(i) * C;
        if constexpr (C == 1) {
            _mm256_mask_storeu_epi16(target, static_cast<__mmask16>(BitRange(lo, hi)), words[0]);
        } else {
            const __m512i first = _mm512_inserti64x4(_mm512_castsi256_si512(words[0]), words[1], 1);
            const __m512i second = C == 4 ? _mm512_inserti64x4(_mm512_castsi256_si512(words[2]), words[C - 1], 1)
                                          : _mm512_zextsi256_si512(words[2]);
            const auto& order0 = C == 4 ? kInterleave4First : kInterleave3First;
            const auto& order1 = C == 4 ? kInterleave4Second : kInterleave3Second;
            const __m512i part0 = _mm512_permutex2var_epi16(first, _mm512_load_si512(order0.data()), second);
            const __m512i part1 = _mm512_permutex2var_epi16(first, _mm512_load_si512(order1.data()), second);
            const std::uint64_t mask = BitRange(lo * C, hi * C);
            if (lo == 0 && hi == 16) {
                _mm512_storeu_si512(target, part0);
                if constexpr (C == 4)
                    _mm512_storeu_si512(target + 32, part1);
                else
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 32), _mm512_castsi512_si256(part1));
            } else {
                _mm512_mask_storeu_epi16(target, static_cast<__mmask32>(mask), part0);
                _mm512_mask_storeu_epi16(target + 32, static_cast<__mmask32>(mask >> 32), part1);
            }
        }
    }
}

// Word positions that gather channel c of 32 pixels of C channels (C = 3) held in three
// registers: the first permute takes the samples in the first two registers (the rest keep
// their places, unused), the second keeps those and takes the rest from the third (from 32).
constexpr std::array<std::int16_t, 32> SplitOrder3(int c, int step)
{
    std::array<std::int16_t, 32> order{};
    for (int j = 0; j < 32; ++j) {
        const int word = 3 * j + c;
        order[j] = static_cast<std::int16_t>(step == 0 ? (word < 64 ? word : 0) : (word < 64 ? j : 32 + word - 64));
    }
    return order;
}

// SplitRow thirty-two columns at a time: the pixels' channels gathered by word permutes, the
// last columns through masks. The same columns of the next row (`stride` bytes on), most
// likely the next row asked for, are fetched into the cache meanwhile, a little at a time (a
// prefetch past the source's end does nothing).
template <int C>
void SplitRowAVX512(const std::uint16_t* source, int from, int to, std::int16_t* planes, int planeLength,
                    std::ptrdiff_t stride)
{
    static_assert(C == 1 || C == 3 || C == 4);
    alignas(64) static constexpr std::array<std::int16_t, 32> kOrders3[3][2] = {
        {SplitOrder3(0, 0), SplitOrder3(0, 1)}, {SplitOrder3(1, 0), SplitOrder3(1, 1)}, {SplitOrder3(2, 0), SplitOrder3(2, 1)}};
    alignas(64) static constexpr std::array<std::int16_t, 32> kOrder4 = {
        0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60};
    const __m512i flip = _mm512_set1_epi16(static_cast<short>(0x8000));
    for (int x = from; x < to; x += 32) {
        const int n = std::min(32, to - x);
        const std::uint16_t* p = source + static_cast<std::ptrdiff_t>(x) * C;
        for (int r = 0; r < C; ++r)
            _mm_prefetch(reinterpret_cast<const char*>(p + 32 * r) + stride, _MM_HINT_T1);
        __m512i in[C];
        for (int r = 0; r < C; ++r) {
            const int words = std::clamp(n * C - 32 * r, 0, 32);
            in[r] = words == 32 ? _mm512_loadu_si512(p + 32 * r)
                                : _mm512_maskz_loadu_epi16(static_cast<__mmask32>(BitRange(0, words)), p + 32 * r);
        }
        const auto mask = static_cast<__mmask32>(BitRange(0, n));
        for (int c = 0; c < C; ++c) {
            __m512i channel;
            if constexpr (C == 1) {
                channel = in[0];
            } else if constexpr (C == 3) {
                const __m512i firstTwo = _mm512_permutex2var_epi16(in[0], _mm512_load_si512(kOrders3[c][0].data()), in[1]);
                channel = _mm512_permutex2var_epi16(firstTwo, _mm512_load_si512(kOrders3[c][1].data()), in[2]);
            } else {
                // Pixels 0-15 from the first two registers, 16-31 from the last two.
                const __m512i order = _mm512_add_epi16(_mm512_set1_epi16(static_cast<short>(c)),
                                                       _mm512_load_si512(kOrder4.data()));
                channel = _mm512_mask_blend_epi16(0xFFFF0000u, _mm512_permutex2var_epi16(in[0], order, in[1]),
                                                  _mm512_permutex2var_epi16(in[2], order, in[3]));
            }
            std::int16_t* plane = planes + static_cast<std::ptrdiff_t>(c) * planeLength + x;
            if (n == 32)
                _mm512_storeu_si512(plane, _mm512_xor_si512(channel, flip));
            else
                _mm512_mask_storeu_epi16(plane, mask, _mm512_xor_si512(channel, flip));
        }
    }
}

// Calls block(s, mask) for the blocks of 32 samples from 0 to `samples`, the last one masked
// to the samples left.
template <typename Block>
void EachBlock32(int samples, const Block& block)
{
    int s = 0;
    for (; s + 32 <= samples; s += 32)
        block(s, ~__mmask32{0});
    if (s < samples)
        block(s, static_cast<__mmask32>(BitRange(0, samples - s)));
}

// LanczosColumns16AVX2 thirty-two samples at a time, the quotients exact from the divisor's
// multiplier; the last samples through masks. `Taps` rows (1 to 7).
template <int Taps>
void LanczosColumns16Block(const std::uint16_t* const* rows, const int* weights, int sum, DivisorMagic magic,
                           std::uint16_t* out, int samples)
{
    constexpr int kPairs = (Taps + 1) / 2;
    const __m512i flip = _mm512_set1_epi16(static_cast<short>(0x8000));
    const __m512i restore = _mm512_set1_epi32(sum * 32768);
    const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(magic.multiplier));
    const __m512i shift = _mm512_set1_epi32(static_cast<int>(magic.shift));
    __m512i pairs[kPairs];
    const std::uint16_t* taps[Taps];
    for (int k = 0; k < Taps; ++k)
        taps[k] = rows[k];
    for (int k = 0; k < Taps; k += 2) {
        const int second = k + 1 < Taps ? weights[k + 1] : 0;
        pairs[k / 2] = _mm512_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(second) << 16) |
                                                          (static_cast<std::uint32_t>(weights[k]) & 0xFFFFu)));
    }
    const auto block = [&](int s, __mmask32 mask) {
        const auto load = [&](int k) {
            return _mm512_xor_si512(mask == ~__mmask32{0} ? _mm512_loadu_si512(taps[k] + s)
                                                          : _mm512_maskz_loadu_epi16(mask, taps[k] + s),
                                    flip);
        };
        __m512i low = restore, high = restore;
        for (int k = 0; k < Taps; k += 2) {
            const __m512i first = load(k);
            // A missing last partner weighs 0.
            const __m512i next = k + 1 < Taps ? load(k + 1) : _mm512_setzero_si512();
            low = PairDot(low, _mm512_unpacklo_epi16(first, next), pairs[k / 2]);
            high = PairDot(high, _mm512_unpackhi_epi16(first, next), pairs[k / 2]);
        }
        // Samples 0-3, 8-11, ... below and 4-7, 12-15, ... above: packing them lane by lane
        // puts them back in order, held to 0..65535.
        const __m512i words = _mm512_packus_epi32(MagicQuotients(low, multiplier, multiplier, shift),
                                                  MagicQuotients(high, multiplier, multiplier, shift));
        if (mask == ~__mmask32{0})
            _mm512_storeu_si512(out + s, words);
        else
            _mm512_mask_storeu_epi16(out + s, mask, words);
    };
    EachBlock32(samples, block);
}

// The vertical box filter of 16-bit samples thirty-two at a time: the sums of `Count` rows
// in 32 bits and their means as BoxMeans makes them (single precision times the reciprocal,
// rounded to nearest, held to 65535), the last samples through masks.
template <int Count>
void BoxColumns16Block(const std::uint16_t* const* rows, float reciprocal, std::uint16_t* out, int samples)
{
    const __m512 scale = _mm512_set1_ps(reciprocal);
    const std::uint16_t* taps[Count];
    for (int k = 0; k < Count; ++k)
        taps[k] = rows[k];
    const auto block = [&](int s, __mmask32 mask) {
        __m512i low = _mm512_setzero_si512(), high = _mm512_setzero_si512();
        for (int k = 0; k < Count; ++k) {
            const __m512i words = mask == ~__mmask32{0} ? _mm512_loadu_si512(taps[k] + s)
                                                        : _mm512_maskz_loadu_epi16(mask, taps[k] + s);
            low = _mm512_add_epi32(low, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(words)));
            high = _mm512_add_epi32(high, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(words, 1)));
        }
        const auto mean = [&](__m512i sum) {
            return _mm512_cvtusepi32_epi16(_mm512_cvtps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(sum), scale)));
        };
        const __m512i words = _mm512_inserti64x4(_mm512_castsi256_si512(mean(low)), mean(high), 1);
        if (mask == ~__mmask32{0})
            _mm512_storeu_si512(out + s, words);
        else
            _mm512_mask_storeu_epi16(out + s, mask, words);
    };
    EachBlock32(samples, block);
}

MORVANE_TARGET_END

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The most rows the vertical AVX-512 box filter adds up (the filtered rows' slots hold them
// all at once).
constexpr int kBoxColumnRows = 7;

// BoxColumns16Block for 1 to kBoxColumnRows rows.
void BoxColumns16AVX512(const std::uint16_t* const* rows, int count, float reciprocal, std::uint16_t* out, int samples)
{
    using Kernel = void (*)(const std::uint16_t* const*, float, std::uint16_t*, int);
    static constexpr Kernel kKernels[kBoxColumnRows] = {BoxColumns16Block<1>, BoxColumns16Block<2>, BoxColumns16Block<3>,
                                                        BoxColumns16Block<4>, BoxColumns16Block<5>, BoxColumns16Block<6>,
                                                        BoxColumns16Block<7>};
    kKernels[count - 1](rows, reciprocal, out, samples);
}

// The vertical Lanczos filter of 16-bit samples as LanczosColumns16AVX2 makes it, every sample
// (AVX-512 with byte and word lanes); false, nothing written, for a divisor the multipliers
// cannot take (below 2).
bool LanczosColumns16AVX512(const std::uint16_t* const* rows, const int* weights, int taps, int sum,
                            std::uint16_t* out, int samples)
{
    if (sum < 2 || taps < 1 || taps > kLanczosTaps)
        return false;
    const DivisorMagic magic = MagicFor(sum);
    using Kernel = void (*)(const std::uint16_t* const*, const int*, int, DivisorMagic, std::uint16_t*, int);
    static constexpr Kernel kKernels[] = {LanczosColumns16Block<1>, LanczosColumns16Block<2>, LanczosColumns16Block<3>,
                                          LanczosColumns16Block<4>, LanczosColumns16Block<5>, LanczosColumns16Block<6>,
                                          LanczosColumns16Block<7>};
    kKernels[taps - 1](rows, weights, sum, magic, out, samples);
    return true;
}

// Columns [from, to) of a 16-bit source row, channels apart and less 32768, as PairTapsRowAVX2
// reads them (the planes' padding after the row's last column stays as the caller made it).
template <int C>
void SplitRow(const std::uint16_t* source, int from, int to, std::int16_t* planes, int planeLength)
{
    for (int c = 0; c < C; ++c) {
        std::int16_t* plane = planes + static_cast<std::ptrdiff_t>(c) * planeLength;
        for (int x = from; x < to; ++x)
            plane[x] = static_cast<std::int16_t>(source[static_cast<std::ptrdiff_t>(x) * C + c] ^ 0x8000u);
    }
}

// ---- the vertical filter: one output row from filtered rows ----

// The horizontally filtered source rows an output row needs, computed once per strip and
// kept while later output rows may still need them. Rows are asked for in order, and no
// filter holds more than seven at once, so eight slots in arrival order suffice. Only the
// outputs the rows were asked for are filtered: a strip over part of the width (a region's
// box) leaves the rest of each row alone.
template <typename Sample, int C>
class FilteredRows {
public:
    FilteredRows(const ResampleState& rows, const Rows& source, std::int32_t sourceWidth, std::int32_t newWidth)
        : rows(rows), source(source), sourceWidth(sourceWidth), newWidth(newWidth)
    {
        if (!rows.identity)
            storage.resize(static_cast<size_t>(kSlots) * newWidth * C);
        // 16-bit rows whose outputs have at most eight taps each are filtered eight outputs at a
        // time from the row's channels apart.
        split = sizeof(Sample) == 2 && rows.pairTaps && HasAVX2Batches();
        // Sixteen at a time where the processor and the tables allow.
        wide = split && rows.pairWindowed && HasAVX512WordBatches();
        if (split)
            planes.resize(static_cast<size_t>(PlaneLength()) * C); // zeros: the padding
    }

    // Rows from here on hold outputs [from, to) too. Outputs beyond those filtered so far widen
    // the span to take both in; the rows already made get the new outputs added.
    void Cover(int from, int to)
    {
        if (rows.identity || from >= to || (first <= from && to <= last))
            return;
        const bool empty = first >= last;
        const int wideFirst = empty ? from : std::min(first, from), wideLast = empty ? to : std::max(last, to);
        for (int i = 0; i < kSlots && !empty; ++i) {
            if (tags[i] < 0)
                continue;
            if (wideFirst < first)
                Filter(i, tags[i], wideFirst, first);
            if (last < wideLast)
                Filter(i, tags[i], last, wideLast);
        }
        first = wideFirst;
        last = wideLast;
        SplitColumns(first, last, splitFrom, splitTo);
    }

    const Sample* Row(int r)
    {
        if (rows.identity)
            return reinterpret_cast<const Sample*>(source.Row(r));
        for (int i = 0; i < kSlots; ++i)
            if (tags[i] == r)
                return Slot(i);
        const int slot = next;
        next = (next + 1) % kSlots;
        tags[slot] = r;
        FilterSplit(slot, r, first, last, splitFrom, splitTo);
        return Slot(slot);
    }

private:
    static constexpr int kSlots = 8;
    Sample* Slot(int i) { return storage.data() + static_cast<size_t>(i) * newWidth * C; }
    // A split plane's samples: the row's and 64 after it, which the widest kernel's windows
    // may pass over.
    int PlaneLength() const { return sourceWidth + 64; }

    // The source columns [columnsFrom, columnsTo) that the blocks of eight holding outputs
    // [from, to) read when split (the outputs [from, to) themselves in the AVX-512 form): eight
    // from each output's first tap.
    void SplitColumns(int from, int to, int& columnsFrom, int& columnsTo) const
    {
        columnsFrom = sourceWidth;
        columnsTo = 0;
        if (!split)
            return;
        const int begin = wide ? from : from / 8 * 8, end = wide ? to : to / 8 * 8;
        for (int i = begin; i < end; ++i) {
            const int tap = rows.method == RESAMPLE_BOX ? rows.boxStarts[i] : rows.lanczosRanges[2 * i];
            columnsFrom = std::min(columnsFrom, tap);
            columnsTo = std::max(columnsTo, std::min(tap + 8, sourceWidth));
        }
    }

    void Filter(int slot, int r, int from, int to)
    {
        int columnsFrom, columnsTo;
        SplitColumns(from, to, columnsFrom, columnsTo);
        FilterSplit(slot, r, from, to, columnsFrom, columnsTo);
    }

    // Outputs [from, to) of source row r into the slot, the source columns [columnsFrom,
    // columnsTo) split for the blocks of eight (the blocks also rewrite the outputs before
    // `from` in the first one, to the same values) or, in the AVX-512 form, for the outputs
    // [from, to) alone, which it writes whole.
    void FilterSplit(int slot, int r, int from, int to, int columnsFrom, int columnsTo)
    {
        int done = from;
        if constexpr (sizeof(Sample) == 2) {
            if (split) {
                const auto* row = reinterpret_cast<const std::uint16_t*>(source.Row(r));
                if (wide) {
                    SplitRowAVX512<C>(row, columnsFrom, columnsTo, planes.data(), PlaneLength(), source.stride);
                } else {
                    SplitRow<C>(row, columnsFrom, columnsTo, planes.data(), PlaneLength());
                }
                if (wide) {
                    (rows.pairNarrow ? PairTapsRowAVX512<C, true> : PairTapsRowAVX512<C, false>)(
                        rows, planes.data(), PlaneLength(), Slot(slot), from, to);
                    done = to;
                } else {
                    done = PairTapsRowAVX2<C>(rows, planes.data(), PlaneLength(), Slot(slot), from, to);
                }
            }
        }
        HorizontalRow<Sample, C>(rows, source.Row(r), sourceWidth, Slot(slot), to, done);
    }

    const ResampleState& rows;
    Rows source;
    std::int32_t sourceWidth, newWidth;
    std::vector<Sample> storage;
    bool split = false;
    bool wide = false; // split, and filtered sixteen outputs at a time
    std::vector<std::int16_t> planes;
    int first = 0, last = 0;        // the outputs filtered: [first, last)
    int splitFrom = 0, splitTo = 0; // the source columns split for them
    int tags[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int next = 0;
};

template <typename Sample>
void InterpolateRows(const Sample* a, const Sample* b, std::uint32_t w0, std::uint32_t w1, Sample* out, int samples)
{
    const __m128i vw0 = _mm_set1_epi32(static_cast<int>(w0)), vw1 = _mm_set1_epi32(static_cast<int>(w1));
    int s = 0;
    for (; s + 8 <= samples; s += 8) {
        __m128i alo, ahi, blo, bhi;
        Load8(a + s, alo, ahi);
        Load8(b + s, blo, bhi);
        Store8(out + s, pv::Interpolate(alo, vw0, blo, vw1), pv::Interpolate(ahi, vw0, bhi, vw1));
    }
    for (; s < samples; ++s)
        out[s] = static_cast<Sample>((a[s] * w0 + b[s] * w1 + 32768u) >> 16);
}

template <typename Sample>
void AddRow(std::int32_t* sums, const Sample* row, int samples)
{
    int s = 0;
    for (; s + 8 <= samples; s += 8) {
        __m128i lo, hi;
        Load8(row + s, lo, hi);
        auto* acc = reinterpret_cast<__m128i*>(sums + s);
        _mm_storeu_si128(acc, _mm_add_epi32(_mm_loadu_si128(acc), lo));
        _mm_storeu_si128(acc + 1, _mm_add_epi32(_mm_loadu_si128(acc + 1), hi));
    }
    for (; s < samples; ++s)
        sums[s] += row[s];
}

template <typename Sample>
void BoxMeans(const std::int32_t* sums, float reciprocal, Sample* out, int samples)
{
    const __m128 vr = _mm_set1_ps(reciprocal);
    int s = 0;
    for (; s + 8 <= samples; s += 8) {
        const auto* acc = reinterpret_cast<const __m128i*>(sums + s);
        Store8(out + s, _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(acc)), vr)),
               _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(acc + 1)), vr)));
    }
    for (; s < samples; ++s)
        out[s] = BoxMean<Sample>(sums[s], reciprocal);
}

MORVANE_TARGET_BEGIN("avx2")

// Eight samples of one row as int32 lanes.
template <typename Sample>
inline __m256i LoadEight(const Sample* p)
{
    if constexpr (sizeof(Sample) == 1)
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    else
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The vertical Lanczos filter eight samples at a time: the weighted sum of the tap rows, its
// quotient by the weights' sum (in double precision, which truncates to the integer one) held
// to the sample range. Returns how many samples it wrote (whole blocks of eight).
// (Samples from `start` on, which is a multiple of 8.)
template <typename Sample>
int LanczosColumnsAVX2(const Sample* const* rows, const int* weights, int taps, int sum, float reciprocal, bool fast,
                       Sample* out, int samples, int start = 0)
{
    const __m256i high = _mm256_set1_epi32(kSampleMax<Sample>);
    const __m256 inverse = _mm256_set1_ps(reciprocal);
    const __m256i sums = _mm256_set1_epi32(sum);
    const int blocks = samples / 8;
    for (int b = start / 8; b < blocks; ++b) {
        const int s = b * 8;
        __m256i acc = _mm256_mullo_epi32(LoadEight(rows[0] + s), _mm256_set1_epi32(weights[0]));
        for (int k = 1; k < taps; ++k)
            acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(LoadEight(rows[k] + s), _mm256_set1_epi32(weights[k])));
        const __m256i q = _mm256_min_epi32(LanczosQuotients8(acc, sums, inverse, fast), high);
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
        if constexpr (sizeof(Sample) == 1)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + s), _mm_packus_epi16(words, words));
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + s), words);
    }
    return blocks * 8;
}

// The vertical Lanczos filter of 16-bit samples sixteen at a time: the tap rows in pairs, each
// sample less 32768 so that it fits a signed 16-bit lane, through pair products, and the
// weights' sum times 32768 added back, which gives the very sums of LanczosColumnsAVX2.
// Returns how many samples it wrote (whole blocks of sixteen).
int LanczosColumns16AVX2(const std::uint16_t* const* rows, const int* weights, int taps, int sum, float reciprocal,
                         bool fast, std::uint16_t* out, int samples)
{
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i restore = _mm256_set1_epi32(sum * 32768);
    const __m256i sums = _mm256_set1_epi32(sum);
    const __m256 inverse = _mm256_set1_ps(reciprocal);
    __m256i pairs[(kLanczosTaps + 1) / 2];
    for (int k = 0; k < taps; k += 2) {
        const int second = k + 1 < taps ? weights[k + 1] : 0;
        pairs[k / 2] = _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(second) << 16) |
                                                          (static_cast<std::uint32_t>(weights[k]) & 0xFFFFu)));
    }
    const int blocks = samples / 16;
    for (int b = 0; b < blocks; ++b) {
        const int s = b * 16;
        __m256i low = restore, high = restore;
        for (int k = 0; k < taps; k += 2) {
            const __m256i first = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + s)), flip);
            // A missing last partner has weight 0; any row serves.
            const __m256i next =
                _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1 < taps ? k + 1 : k] + s)), flip);
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(first, next), pairs[k / 2]));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(first, next), pairs[k / 2]));
        }
        // Samples 0-3 and 8-11 below, 4-7 and 12-15 above: packing them lane by lane puts
        // them back in order, held to 0..65535.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + s),
                            _mm256_packus_epi32(LanczosQuotients8(low, sums, inverse, fast),
                                                LanczosQuotients8(high, sums, inverse, fast)));
    }
    return blocks * 16;
}

MORVANE_TARGET_END

// Samples [offset, offset + samples) of one output row of the vertical filter (every sample
// is filtered on its own, so a part of a row is the same part of the whole row). `sums` holds
// a row of 32-bit sums (64-bit `wide` sums for boxes too tall for 32 bits). `wordBatches`:
// the AVX-512 forms may run.
template <typename Sample, int C>
void VerticalRow(const ResampleState& columns, FilteredRows<Sample, C>& filtered, int j, int offset, Sample* out,
                 int samples, std::int32_t* sums, std::vector<std::int64_t>& wide, bool wordBatches)
{
    const auto row = [&](int r) { return filtered.Row(r) + offset; };
    if (columns.identity) {
        std::memcpy(out, row(j), samples * sizeof(Sample));
        return;
    }
    switch (columns.method) {
    case RESAMPLE_BILINEAR_SEPARABLE: {
        const Sample* a = row(columns.passOffsets[2 * j]);
        const Sample* b = row(columns.passOffsets[2 * j + 1]);
        InterpolateRows(a, b, columns.passWeights[2 * j], columns.passWeights[2 * j + 1], out, samples);
        break;
    }
    case RESAMPLE_BOX: {
        const int start = columns.boxStarts[j], count = columns.boxCounts[j];
        const float reciprocal = _mm_cvtss_f32(columns.boxReciprocals[j].lanes);
        if (count > kBoxFastCount<Sample>) {
            wide.assign(static_cast<size_t>(samples), 0);
            for (int k = 0; k < count; ++k) {
                const Sample* tap = row(start + k);
                for (int s = 0; s < samples; ++s)
                    wide[s] += tap[s];
            }
            for (int s = 0; s < samples; ++s)
                out[s] = BoxMean<Sample>(wide[s], reciprocal);
            break;
        }
        if constexpr (sizeof(Sample) == 2) {
            if (wordBatches && count <= kBoxColumnRows) {
                const std::uint16_t* taps[kBoxColumnRows];
                for (int k = 0; k < count; ++k)
                    taps[k] = row(start + k);
                BoxColumns16AVX512(taps, count, reciprocal, out, samples);
                break;
            }
        }
        const Sample* first = row(start);
        for (int s = 0; s < samples; ++s)
            sums[s] = first[s];
        for (int k = 1; k < count; ++k)
            AddRow(sums, row(start + k), samples);
        BoxMeans(sums, reciprocal, out, samples);
        break;
    }
    case RESAMPLE_AUTO_LANCZOS: {
        const int first = columns.lanczosRanges[2 * j], last = columns.lanczosRanges[2 * j + 1];
        const int* weights = &columns.lanczosWeights[static_cast<size_t>(j) * kLanczosTaps];
        const int sum = columns.lanczosSums[j];
        const Sample* rows[kLanczosTaps];
        const int taps = last - first + 1;
        for (int k = 0; k < taps; ++k)
            rows[k] = row(first + k);
        int done = 0;
        if constexpr (sizeof(Sample) == 2) {
            if (wordBatches && columns.pairColumns &&
                LanczosColumns16AVX512(rows, weights, taps, sum, out, samples))
                break;
        }
        if (HasAVX2Batches()) {
            if constexpr (sizeof(Sample) == 2) {
                if (columns.pairColumns)
                    done = LanczosColumns16AVX2(rows, weights, taps, sum, columns.lanczosReciprocals[j],
                                                columns.lanczosFastQuotients, out, samples);
            }
            done = LanczosColumnsAVX2(rows, weights, taps, sum, columns.lanczosReciprocals[j],
                                      columns.lanczosFastQuotients, out, samples, done);
        }
        std::fill(sums + done, sums + samples, 0);
        for (int k = 0; k < taps; ++k) {
            const Sample* tap = rows[k];
            const int w = weights[k];
            for (int s = done; s < samples; ++s)
                sums[s] += static_cast<std::int32_t>(tap[s]) * w;
        }
        // The double quotient of 32-bit integers truncates to their integer quotient, and
        // unlike the integer division it runs on vectors.
        const double divisor = sum;
        for (int s = done; s < samples; ++s) {
            const auto quotient = static_cast<std::int32_t>(static_cast<double>(sums[s]) / divisor);
            out[s] = static_cast<Sample>(std::clamp<std::int32_t>(quotient, 0, kSampleMax<Sample>));
        }
        break;
    }
    default:
        break;
    }
}

// ---- one-pass methods: output rows straight from the source ----

template <typename Sample, int C>
void OnePassRow(const ResampleState& st, const Rows& source, std::int32_t sourceWidth, std::int32_t sourceHeight,
                const unsigned char* sourcePixels, std::int32_t sourceStride, std::int32_t y, Sample* out,
                std::int32_t newWidth, std::int32_t newHeight, const std::vector<int>& nearestColumns)
{
    constexpr std::ptrdiff_t kPixel = sizeof(Sample) * C;
    switch (st.method) {
    case RESAMPLE_NEAREST: {
        const std::int64_t row = ((2 * std::int64_t{y} + 1) * sourceHeight) / (2 * std::int64_t{newHeight});
        const unsigned char* line = source.Row(row);
        for (int i = 0; i < newWidth; ++i)
            std::memcpy(out + static_cast<std::ptrdiff_t>(i) * C, line + nearestColumns[i] * kPixel, kPixel);
        break;
    }
    case RESAMPLE_BILINEAR_SAMPLED:
        for (int i = 0; i < newWidth; ++i) {
            Sample* pixel = out + static_cast<std::ptrdiff_t>(i) * C;
            if constexpr (sizeof(Sample) == 1)
                SampleBilinearMirror8(sourceWidth, sourceHeight, C, sourceStride, sourcePixels, st.xCentres[i],
                                      st.yCentres[y], pixel);
            else
                SampleBilinearMirror16(sourceWidth, sourceHeight, C, sourceStride, sourcePixels, st.xCentres[i],
                                       st.yCentres[y], pixel);
        }
        break;
    case RESAMPLE_BILINEAR: {
        const unsigned char* top = source.Row(st.bilinearYIndices[2 * y]);
        const unsigned char* bottom = source.Row(st.bilinearYIndices[2 * y + 1]);
        const __m128i wy0 = _mm_set1_epi32(static_cast<int>(st.bilinearYWeights[2 * y]));
        const __m128i wy1 = _mm_set1_epi32(static_cast<int>(st.bilinearYWeights[2 * y + 1]));
        for (int i = 0; i < newWidth; ++i) {
            const std::ptrdiff_t x0 = st.bilinearXIndices[2 * i] * kPixel, x1 = st.bilinearXIndices[2 * i + 1] * kPixel;
            const __m128i wx0 = _mm_set1_epi32(static_cast<int>(st.bilinearXWeights[2 * i]));
            const __m128i wx1 = _mm_set1_epi32(static_cast<int>(st.bilinearXWeights[2 * i + 1]));
            const __m128i upper = pv::Interpolate(pv::Load<Sample, C>(reinterpret_cast<const Sample*>(top + x0)), wx0,
                                                  pv::Load<Sample, C>(reinterpret_cast<const Sample*>(top + x1)), wx1);
            const __m128i lower =
                pv::Interpolate(pv::Load<Sample, C>(reinterpret_cast<const Sample*>(bottom + x0)), wx0,
                                pv::Load<Sample, C>(reinterpret_cast<const Sample*>(bottom + x1)), wx1);
            pv::Store<Sample, C>(out + static_cast<std::ptrdiff_t>(i) * C, pv::Interpolate(upper, wy0, lower, wy1));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

// Output rows of a separable method, or parts of them, made from the source rows they need.
struct ResampleRowCursor::Maker {
    virtual ~Maker() = default;
    virtual void Row(std::int32_t y, std::int32_t from, std::int32_t to, void* out) = 0;
};

namespace {

template <typename Sample, int C>
class SeparableRows final : public ResampleRowCursor::Maker {
public:
    SeparableRows(const ResampleState& rows, const ResampleState& columns, const Rows& source,
                  std::int32_t sourceWidth, std::int32_t newWidth)
        : columns(columns), filtered(rows, source, sourceWidth, newWidth), sums(static_cast<size_t>(newWidth) * C),
          wordBatches(HasAVX512WordBatches())
    {
    }

    void Make(std::int32_t y, std::int32_t from, std::int32_t to, Sample* out)
    {
        filtered.Cover(from, to);
        VerticalRow<Sample, C>(columns, filtered, y, from * C, out, (to - from) * C, sums.data(), wide, wordBatches);
    }
    void Row(std::int32_t y, std::int32_t from, std::int32_t to, void* out) override
    {
        Make(y, from, to, static_cast<Sample*>(out));
    }

private:
    const ResampleState& columns;
    // The filtered rows hold samples of the image's type, rounded like any output.
    FilteredRows<Sample, C> filtered;
    std::vector<std::int32_t> sums;
    std::vector<std::int64_t> wide;
    bool wordBatches; // the AVX-512 forms run
};

// What the row worker reads: the tables of a one-pass method, or those of the two axes of
// a separable method.
struct ResamplePasses {
    const ResampleState* rows = nullptr;    // one-pass methods, or the horizontal filter
    const ResampleState* columns = nullptr; // the vertical filter of a separable method
};

template <typename Sample, int C>
void RunStrip(const ResamplePasses& passes, const TILE_JOB2& job, TileProgressCallback progress)
{
    const IntRect& strip = job.strip;
    const Rows source = MakeBufferRows<const unsigned char>(job.pixelsB, job.heightB, job.strideB);
    const int stripHeight = strip.bottom - strip.top;
    const auto report = [&](int y) {
        if (progress != nullptr)
            progress(static_cast<std::uint32_t>(y - strip.top), static_cast<std::uint32_t>(stripHeight));
    };

    if (passes.columns != nullptr) {
        // Separable: each output row from the horizontally filtered source rows it needs.
        SeparableRows<Sample, C> rows(*passes.rows, *passes.columns, source, job.widthB, job.width);
        for (int y = strip.top; y < strip.bottom; ++y) {
            rows.Make(y, 0, job.width, reinterpret_cast<Sample*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride));
            report(y);
        }
        return;
    }

    const ResampleState& st = *passes.rows;
    std::vector<int> nearestColumns;
    if (st.method == RESAMPLE_NEAREST) {
        nearestColumns.resize(static_cast<size_t>(job.width));
        for (int i = 0; i < job.width; ++i)
            nearestColumns[i] = static_cast<int>(((2 * std::int64_t{i} + 1) * job.widthB) / (2 * std::int64_t{job.width}));
    }
    for (int y = strip.top; y < strip.bottom; ++y) {
        auto* out = reinterpret_cast<Sample*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride);
        OnePassRow<Sample, C>(st, source, job.widthB, job.heightB, job.pixelsB, job.strideB, y, out, job.width,
                              job.height, nearestColumns);
        report(y);
    }
}

template <typename Sample>
bool ResampleRows(TILE_JOB2* job, void* userData, TileProgressCallback progress)
{
    const ResamplePasses& passes = *static_cast<const ResamplePasses*>(userData);
    switch (job->channels) {
    case 1: RunStrip<Sample, 1>(passes, *job, progress); break;
    case 3: RunStrip<Sample, 3>(passes, *job, progress); break;
    case 4: RunStrip<Sample, 4>(passes, *job, progress); break;
    default: break;
    }
    return true;
}

bool IsSeparable(std::int32_t method)
{
    return method == RESAMPLE_BILINEAR_SEPARABLE || method == RESAMPLE_BOX || method == RESAMPLE_AUTO ||
           method == RESAMPLE_AUTO_LANCZOS;
}

// Scales, offsets, centres and method of one state; false when memory runs out.
bool PrepareState(ResampleState& st, std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t newWidth,
                  std::int32_t newHeight, std::int32_t method, bool vertical)
{
    st.scaleX = static_cast<double>(sourceWidth) / newWidth;
    st.scaleY = static_cast<double>(sourceHeight) / newHeight;
    st.offsetX = (st.scaleX - 1.0) * 0.5;
    st.offsetY = (st.scaleY - 1.0) * 0.5;
    st.method = method;
    st.vertical = vertical;
    if (!st.xCentres.resize(static_cast<size_t>(newWidth)) || !st.yCentres.resize(static_cast<size_t>(newHeight)))
        return false;
    for (int i = 0; i < newWidth; ++i)
        st.xCentres[i] = i * st.scaleX + st.offsetX;
    for (int j = 0; j < newHeight; ++j)
        st.yCentres[j] = j * st.scaleY + st.offsetY;
    return true;
}

// Both axes' tables of a separable method: the horizontal filter names its taps by byte
// offset (`unit` bytes a pixel), the vertical one by row.
bool PrepareSeparable(ResampleState& rows, ResampleState& columns, std::int32_t sourceWidth, std::int32_t sourceHeight,
                      std::int32_t newWidth, std::int32_t newHeight, std::int32_t method, std::int32_t unit)
{
    if (!PrepareState(rows, sourceWidth, sourceHeight, newWidth, newHeight, method, false))
        return false;
    rows.method = PassMethod(method, rows.scaleX);
    return PrepareState(columns, sourceWidth, sourceHeight, newWidth, newHeight, PassMethod(method, rows.scaleY), true) &&
           ResampleState::BuildWeights(sourceWidth, sourceHeight, newWidth, newHeight, 1, unit, columns) &&
           ResampleState::BuildWeights(sourceWidth, sourceHeight, newWidth, newHeight, 1, unit, rows);
}

template <typename Sample>
bool ResampleBuffer(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                    std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t newWidth,
                    std::int32_t newHeight, unsigned char* destinationPixels, std::size_t destinationBytes,
                    std::int32_t method, TileProgressCallback progress)
{
    constexpr std::int64_t kSample = sizeof(Sample);
    if (destinationPixels == nullptr || destinationBytes == 0 || newWidth <= 0 || newHeight <= 0 ||
        destinationBytes % static_cast<std::size_t>(newHeight) != 0)
        return false;
    const std::size_t destinationStride = destinationBytes / static_cast<std::size_t>(newHeight);
    if (channels != 1 && channels != 3 && channels != 4)
        return false;
    const std::int64_t rowBytes = kSample * channels * newWidth;
    if (destinationStride < static_cast<std::size_t>(rowBytes) ||
        destinationStride > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    if (sourcePixels == nullptr || sourceWidth <= 0 || sourceHeight <= 0 ||
        std::abs(std::int64_t{sourceStride}) < kSample * channels * sourceWidth)
        return false;
    if (method < RESAMPLE_NEAREST || method > RESAMPLE_AUTO_LANCZOS)
        return false;
    const auto stride = static_cast<std::int32_t>(destinationStride);
    const std::int64_t pixelBytes = kSample * channels;

    const Rows source = MakeBufferRows(sourcePixels, sourceHeight, sourceStride);
    if (newWidth == sourceWidth && newHeight == sourceHeight) {
        for (int y = 0; y < sourceHeight; ++y)
            std::memcpy(destinationPixels + static_cast<std::ptrdiff_t>(y) * stride, source.Row(y),
                        static_cast<size_t>(pixelBytes * sourceWidth));
        return true;
    }

    const auto run = sizeof(Sample) == 1 ? RunTiled8x8 : RunTiled16x16;
    const TileWorker2 worker = sizeof(Sample) == 1 ? ResampleRows8 : ResampleRows16;
    auto* const source0 = const_cast<unsigned char*>(sourcePixels); // the runner hands it on, never writes it
    const auto unit = static_cast<std::int32_t>(pixelBytes);

    ResampleState rows, columns;
    ResamplePasses passes{&rows, nullptr};
    if (IsSeparable(method)) {
        if (!PrepareSeparable(rows, columns, sourceWidth, sourceHeight, newWidth, newHeight, method, unit))
            return false;
        passes.columns = &columns;
    } else if (!PrepareState(rows, sourceWidth, sourceHeight, newWidth, newHeight, method, false) ||
               !ResampleState::BuildWeights(sourceWidth, sourceHeight, newWidth, newHeight, stride, unit, rows)) {
        return false;
    }
    return run(worker, true, newWidth, newHeight, channels, stride, destinationPixels, sourceWidth, sourceHeight,
               channels, sourceStride, source0, 0, 0, &passes, nullptr, 0, 0, progress);
}

} // namespace

bool ResampleState::BuildWeights(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t newWidth,
                                 std::int32_t newHeight, std::int32_t rowStride, std::int32_t offsetUnit,
                                 ResampleState& st)
{
    st.identity = false;
    st.pairTaps = false;
    st.pairColumns = false;
    st.pairWindowed = false;
    if (st.method == RESAMPLE_BILINEAR) {
        if (!st.bilinearXWeights.resize(2 * static_cast<size_t>(newWidth)) ||
            !st.bilinearXIndices.resize(2 * static_cast<size_t>(newWidth)) ||
            !st.bilinearYWeights.resize(2 * static_cast<size_t>(newHeight)) ||
            !st.bilinearYIndices.resize(2 * static_cast<size_t>(newHeight)))
            return false;
        for (int i = 0; i < newWidth; ++i) {
            const BilinearPair p = MakeBilinearPair(st.xCentres[i], st.scaleX, sourceWidth);
            st.bilinearXIndices[2 * i] = p.i0;
            st.bilinearXIndices[2 * i + 1] = p.i1;
            st.bilinearXWeights[2 * i] = p.w0;
            st.bilinearXWeights[2 * i + 1] = p.w1;
        }
        for (int j = 0; j < newHeight; ++j) {
            const BilinearPair p = MakeBilinearPair(st.yCentres[j], st.scaleY, sourceHeight);
            st.bilinearYIndices[2 * j] = p.i0;
            st.bilinearYIndices[2 * j + 1] = p.i1;
            st.bilinearYWeights[2 * j] = p.w0;
            st.bilinearYWeights[2 * j + 1] = p.w1;
        }
        return true;
    }
    if (st.method != RESAMPLE_BILINEAR_SEPARABLE && st.method != RESAMPLE_BOX && st.method != RESAMPLE_AUTO_LANCZOS)
        return true;

    const bool vertical = st.vertical;
    const int length = vertical ? sourceHeight : sourceWidth;
    const int outputs = vertical ? newHeight : newWidth;
    const double scale = vertical ? st.scaleY : st.scaleX;
    const double* centres = vertical ? st.yCentres.data() : st.xCentres.data();
    // An axis that keeps its length maps every position to itself under all three filters.
    st.identity = length == outputs;

    switch (st.method) {
    case RESAMPLE_BILINEAR_SEPARABLE: {
        if (!st.passWeights.resize(2 * static_cast<size_t>(outputs)) ||
            !st.passOffsets.resize(2 * static_cast<size_t>(outputs)))
            return false;
        const int unit = vertical ? rowStride : offsetUnit;
        for (int i = 0; i < outputs; ++i) {
            const BilinearPair p = MakeBilinearPair(centres[i], scale, length);
            st.passWeights[2 * i] = p.w0;
            st.passWeights[2 * i + 1] = p.w1;
            st.passOffsets[2 * i] = p.i0 * unit;
            st.passOffsets[2 * i + 1] = p.i1 * unit;
        }
        return true;
    }
    case RESAMPLE_BOX: {
        if (!st.boxStarts.resize(static_cast<size_t>(outputs)) || !st.boxCounts.resize(static_cast<size_t>(outputs)) ||
            !st.boxReciprocals.resize(static_cast<size_t>(outputs)))
            return false;
        const double half = scale * 0.5;
        for (int i = 0; i < outputs; ++i) {
            int start = i, count = 1;
            if (!st.identity) {
                const double t = centres[i];
                start = static_cast<int>(std::nearbyint(t - half));
                const int end = static_cast<int>(std::floor(t + half));
                count = std::max(end, start) - start + 1;
                // The centre formula keeps boxes inside; the clamps only guard against rounding.
                start = std::clamp(start, 0, length - 1);
                count = std::clamp(count, 1, length - start);
            }
            st.boxStarts[i] = start;
            st.boxCounts[i] = count;
            st.boxReciprocals[i].lanes = _mm_set1_ps(1.0f / static_cast<float>(count));
        }
        st.uniformBox = st.identity ? 0 : st.boxCounts[0];
        for (int i = 0; i < outputs && st.uniformBox != 0; ++i)
            if (st.boxCounts[i] != st.uniformBox || st.boxStarts[i] != i * st.uniformBox)
                st.uniformBox = 0;
        // Boxes of n whole samples each have faster rows of their own.
        st.pairTaps = !vertical && !st.identity && st.uniformBox == 0;
        for (int i = 0; i < outputs && st.pairTaps; ++i)
            st.pairTaps = st.boxCounts[i] <= 8;
        if (st.pairTaps) {
            if (!st.pairWeights.resize(static_cast<size_t>(outputs) * 8))
                return false;
            for (int i = 0; i < outputs; ++i)
                for (int k = 0; k < 8; ++k)
                    st.pairWeights[static_cast<size_t>(i) * 8 + k] = k < st.boxCounts[i] ? 1 : 0;
            if (!BuildPairBlocks(st, outputs))
                return false;
        }
        return true;
    }
    default: { // Lanczos-3
        st.taps = kLanczosTaps;
        if (!st.lanczosWeights.resize(static_cast<size_t>(outputs) * kLanczosTaps) ||
            !st.lanczosSums.resize(static_cast<size_t>(outputs)) ||
            !st.lanczosReciprocals.resize(static_cast<size_t>(outputs)) ||
            !st.lanczosRanges.resize(2 * static_cast<size_t>(outputs)) ||
            (!vertical && !st.pairWeights.resize(static_cast<size_t>(outputs) * 8)))
            return false;
        // The pair products pay off where few source samples feed many outputs: enlargements.
        // A reduction reads every source sample once, and the plain rows do that faster.
        st.pairTaps = !vertical && outputs > length;
        st.pairColumns = vertical && outputs > length;
        bool fast = true;
        for (int i = 0; i < outputs; ++i) {
            const double t = centres[i];
            const int c = static_cast<int>(std::nearbyint(t));
            int first = std::max(0, c - 3);
            int last = std::min(length - 1, c + 3);
            if (first > last)
                first = last = std::clamp(c, 0, length - 1);
            int* weights = &st.lanczosWeights[static_cast<size_t>(i) * kLanczosTaps];
            std::fill(weights, weights + kLanczosTaps, 0);
            int sum = 0;
            for (int j = first; j <= last; ++j) {
                weights[j - first] = LanczosWeight(std::fabs(t - j));
                sum += weights[j - first];
            }
            if (sum <= 0) {
                // Cannot happen with the centre formula (the nearest tap alone outweighs the
                // rest); kept so that no table can divide by zero.
                std::fill(weights, weights + kLanczosTaps, 0);
                first = last = std::clamp(c, 0, length - 1);
                weights[0] = sum = 1000;
            }
            st.lanczosSums[i] = sum;
            st.lanczosReciprocals[i] = 1.0f / static_cast<float>(sum);
            std::int64_t positive = 0;
            for (int k = 0; k < kLanczosTaps; ++k)
                positive += std::max(weights[k], 0);
            fast = fast && positive * 65535 < (std::int64_t{sum} << 22);
            st.lanczosRanges[2 * i] = first;
            st.lanczosRanges[2 * i + 1] = last;
            if (st.pairTaps) {
                std::int16_t* pairs = &st.pairWeights[static_cast<size_t>(i) * 8];
                for (int k = 0; k < kLanczosTaps; ++k)
                    pairs[k] = static_cast<std::int16_t>(weights[k]);
                pairs[7] = 0;
            }
        }
        st.lanczosFastQuotients = fast;
        return !st.pairTaps || BuildPairBlocks(st, outputs);
    }
    }
}

bool ResampleRows8(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, unsigned char*,
                   std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                   TileProgressCallback progress)
{
    return ResampleRows<std::uint8_t>(job, userData, progress);
}

bool ResampleRows16(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    unsigned char*, std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t,
                    std::int32_t, TileProgressCallback progress)
{
    return ResampleRows<std::uint16_t>(job, userData, progress);
}

bool ResampleBuffer8(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                     std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t newWidth,
                     std::int32_t newHeight, unsigned char* destinationPixels, std::size_t destinationBytes,
                     std::int32_t method, TileProgressCallback progress)
{
    return ResampleBuffer<std::uint8_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, newWidth,
                                        newHeight, destinationPixels, destinationBytes, method, progress);
}

bool ResampleBuffer16(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                      std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t newWidth,
                      std::int32_t newHeight, unsigned char* destinationPixels, std::size_t destinationBytes,
                      std::int32_t method, TileProgressCallback progress)
{
    return ResampleBuffer<std::uint16_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, newWidth,
                                         newHeight, destinationPixels, destinationBytes, method, progress);
}

bool ResampleRowPlan::SetSource(const CImageDataInfo& source)
{
    if (!source.IsValid(true) || (source.bytesPerChannel != 1 && source.bytesPerChannel != 2))
        return false;
    pixels = const_cast<CImageDataInfo&>(source).GetData();
    sourceWidth = source.width;
    sourceHeight = source.height;
    sourceStride = source.stride;
    channels = source.channels;
    bytesPerChannel = source.bytesPerChannel;
    return true;
}

bool ResampleRowPlan::Prepare(const CImageDataInfo& source, std::int32_t width, std::int32_t height,
                              std::int32_t method_)
{
    shared = nullptr;
    if (width <= 0 || height <= 0 || !IsSeparable(method_) || !SetSource(source))
        return false;
    newWidth = width;
    newHeight = height;
    method = method_;
    return PrepareSeparable(rows, columns, sourceWidth, sourceHeight, newWidth, newHeight, method,
                            channels * bytesPerChannel);
}

bool ResampleRowPlan::PrepareLike(const CImageDataInfo& source, const ResampleRowPlan& model)
{
    if (model.newWidth <= 0 || source.width != model.sourceWidth || source.height != model.sourceHeight)
        return false;
    // Only the horizontal two-tap filter names its taps in bytes, which hang on the pixel's size.
    const bool sameUnit = source.channels * source.bytesPerChannel == model.channels * model.bytesPerChannel;
    if (!sameUnit && model.Rows().method == RESAMPLE_BILINEAR_SEPARABLE)
        return Prepare(source, model.newWidth, model.newHeight, model.method);
    shared = nullptr;
    if (!SetSource(source))
        return false;
    newWidth = model.newWidth;
    newHeight = model.newHeight;
    method = model.method;
    shared = model.shared != nullptr ? model.shared : &model;
    return true;
}

ResampleRowCursor::ResampleRowCursor(const ResampleRowPlan& plan)
{
    const Rows source = MakeBufferRows(plan.pixels, plan.sourceHeight, plan.sourceStride);
    const auto make = [&]<typename Sample, int C>() -> std::unique_ptr<Maker> {
        return std::make_unique<SeparableRows<Sample, C>>(plan.Rows(), plan.Columns(), source, plan.sourceWidth,
                                                          plan.newWidth);
    };
    const bool wide = plan.bytesPerChannel == 2;
    switch (plan.channels) {
    case 1: maker = wide ? make.operator()<std::uint16_t, 1>() : make.operator()<std::uint8_t, 1>(); break;
    case 3: maker = wide ? make.operator()<std::uint16_t, 3>() : make.operator()<std::uint8_t, 3>(); break;
    case 4: maker = wide ? make.operator()<std::uint16_t, 4>() : make.operator()<std::uint8_t, 4>(); break;
    default: break;
    }
}

ResampleRowCursor::~ResampleRowCursor() = default;

void ResampleRowCursor::Row(std::int32_t y, std::int32_t from, std::int32_t to, void* out)
{
    if (maker)
        maker->Row(y, from, to, out);
}

bool ResizeImage(const CImageDataInfo& source, CImageDataInfo& destination, std::int32_t newWidth,
                 std::int32_t newHeight, std::int32_t method, TileProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::ResizeImage");
    if (&source == &destination || !source.IsValid(true) || newWidth <= 0 || newHeight <= 0)
        return false;
    // Float images are never resized by the program; refusing them beats producing bytes.
    if (source.bytesPerChannel != 1 && source.bytesPerChannel != 2)
        return false;
    if (method < RESAMPLE_NEAREST || method > RESAMPLE_AUTO_LANCZOS)
        return false;
    if (!destination.New(newWidth, newHeight, source.channels, source.bytesPerChannel))
        return false;
    const auto kernel = source.bytesPerChannel == 2 ? ResampleBuffer16 : ResampleBuffer8;
    return kernel(source.width, source.height, source.channels, source.stride, source.GetData(), newWidth, newHeight,
                  destination.GetData(), static_cast<std::size_t>(destination.stride) * newHeight, method, progress);
}

} // namespace ImageProcess

bool CSelectedRegion::Scale(CSelectedRegion& destination, double factor, std::int32_t shiftX,
                            std::int32_t shiftY) const
{
    if (!IsValid() || !std::isfinite(factor) || factor <= 0.0)
        return false;
    const double fromX = static_cast<double>(std::int64_t{x} + shiftX);
    const double fromY = static_cast<double>(std::int64_t{y} + shiftY);
    const double left = std::floor(fromX * factor), top = std::floor(fromY * factor);
    const double right = std::ceil(fromX * factor + mask.width * factor);
    const double bottom = std::ceil(fromY * factor + mask.height * factor);
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    if (std::fabs(left) > kLimit || std::fabs(top) > kLimit || right - left > kLimit || bottom - top > kLimit)
        return false;
    CSelectedRegionMask scaled;
    if (!ImageProcess::ResizeImage(mask, scaled, static_cast<std::int32_t>(right - left),
                                   static_cast<std::int32_t>(bottom - top), ImageProcess::RESAMPLE_AUTO, nullptr) ||
        !scaled.IsValid(true))
        return false;
    destination.x = static_cast<std::int32_t>(left);
    destination.y = static_cast<std::int32_t>(top);
    destination.mask.Swap(scaled);
    return true;
}
